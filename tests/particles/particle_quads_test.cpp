// The particle classes as the renderer reads them: the list each render target and blend files a
// particle into, a switched-off system adding nothing, the quads a run writes and the batches it
// opens per type, and a system leaving its manager when it goes.
#include <gtest/gtest.h>

#include <vector>

#include "particles/systems/Particle.h"
#include "particles/systems/ParticleSystemActor.h"
#include "particles/systems/ParticleType.h"
#include "render/scene/ParticleManager.h"

namespace {

TEST(ParticleClassesTest, EachParticleGoesToTheListOfItsTargetAndBlend) {
    ParticleTypeSimpleTexture blended, additive;
    blended.m_DestBlend = BLEND_INVSRCALPHA;
    additive.m_DestBlend = BLEND_ONE;
    struct Case {
        eParticleRenderTargets target;
        const ParticleType* type;
        int list;
    };
    const Case cases[] = {
        {PARTICLERENDERTARGET_SCREEN, &blended, 0},  {PARTICLERENDERTARGET_SCREEN, &additive, 1},
        {PARTICLERENDERTARGET_DISTORT, &additive, 2}, {PARTICLERENDERTARGET_GLOW, &blended, 4},
        {PARTICLERENDERTARGET_GLOW, &additive, 4},   {PARTICLERENDERTARGET_SCREEN, nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ParticleSystemActor::ListOf(c.target, c.type), c.list);

    ParticleSystemActor system;
    system.m_Particles.resize(3);
    system.m_Particles[1].m_Type = &additive;
    ParticleBucket lists[kParticleListCount];
    system.CollectParticles(lists, 0);
    EXPECT_EQ(lists[0], (ParticleBucket{&system.m_Particles[0], &system.m_Particles[2]}));
    EXPECT_EQ(lists[1], (ParticleBucket{&system.m_Particles[1]}));
    system.m_Visible = false;
    ParticleBucket none[kParticleListCount];
    system.CollectParticles(none, 0);
    for (const ParticleBucket& b : none) EXPECT_TRUE(b.empty());
}

TEST(ParticleClassesTest, ARunWritesQuadsAndOpensABatchPerTypeChange) {
    ParticleTypeSimpleTexture smoke, fire;
    std::vector<Particle> particles(4);
    const ParticleType* kinds[4] = {&smoke, &smoke, &fire, &smoke};
    for (size_t i = 0; i < 4; ++i) {
        particles[i].m_Type = const_cast<ParticleType*>(kinds[i]);
        particles[i].m_Position = {float(i), 2.0f, 3.0f};
        particles[i].m_Width = 2.0f;
        particles[i].m_Height = 4.0f;
    }
    ParticleBucket run;
    for (Particle& p : particles) run.push_back(&p);
    std::vector<ParticleVertex> vertices(64);
    std::vector<uint16_t> indices(64);
    ParticleManager manager;
    ParticleBatch* first = new ParticleBatch;
    first->firstParticle = run[0];
    ParticleQuadWriter writer;
    writer.batch = first;
    writer.vertices = reinterpret_cast<uint8_t*>(vertices.data());
    writer.indices = indices.data();
    writer.position = run.data();
    writer.end = run.data() + run.size();
    writer.vertexLimit = writer.vertices + vertices.size() * sizeof(ParticleVertex);
    writer.indexLimit = writer.indices + indices.size();
    writer.manager = &manager;
    EXPECT_FALSE(run[0]->WriteQuads(writer));
    EXPECT_EQ(writer.position, writer.end);
    EXPECT_EQ(writer.vertexCount, 16u);
    // Quad 2 (the fire particle): indices raised by 8, corners at plus or minus half its size.
    EXPECT_EQ(std::vector<uint16_t>(indices.begin() + 12, indices.begin() + 18),
              (std::vector<uint16_t>{8, 9, 10, 10, 9, 11}));
    EXPECT_EQ(vertices[8].position.x, 2.0f);
    EXPECT_EQ(vertices[8].corner.x, -1.0f);
    EXPECT_EQ(vertices[11].corner.y, 2.0f);
    // The open batch is the last smoke run, after the fire run: minimum 12, start 18.
    EXPECT_EQ(writer.batch->firstParticle, run[3]);
    EXPECT_EQ(writer.batch->minVertexIndex, 12u);
    EXPECT_EQ(writer.batch->startIndex, 18u);
    EXPECT_EQ(writer.batch->vertexCount, 4u);
    EXPECT_EQ(first->vertexCount, 8u);
    EXPECT_EQ(first->primitiveCount, 4u);
    delete writer.batch;

    // Limits: a run stops before the quad that would reach them, taking nothing of it.
    ParticleBatch second;
    writer.batch = &second;
    writer.position = run.data();
    writer.vertices = reinterpret_cast<uint8_t*>(vertices.data());
    writer.indices = indices.data();
    writer.vertexCount = 0;
    writer.vertexLimit = writer.vertices + 8 * sizeof(ParticleVertex);  // room for one quad only
    EXPECT_TRUE(run[0]->WriteQuads(writer));
    EXPECT_EQ(writer.position, run.data() + 1);
}

TEST(ParticleClassesTest, ASystemLeavesItsManagerWhenItGoesOrMoves) {
    ParticleManager first, second;
    {
        ParticleSystemActor system;
        system.RegisterWithParticleManager(first);
        EXPECT_EQ(first.GetSystems().size(), 1u);
        system.RegisterWithParticleManager(second);
        EXPECT_TRUE(first.GetSystems().empty());
        EXPECT_EQ(second.GetSystems().size(), 1u);
    }
    EXPECT_TRUE(second.GetSystems().empty());
}

}  // namespace
