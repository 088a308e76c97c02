// The particle records and the one quad writer: the vertex layout, billboards, camera-facing
// lines and 3-D quads, the batches a run opens and the limits it stops at; the depth order and
// the random texture flip; the unlit light term and the falloff texels; and the system actor in
// the zone tree: its process group, its manager following its zone, and no drawing outside
// every zone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "core/RandomR250.h"
#include "game/objects/Processable.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticleCounters.h"
#include "particles/systems/ParticleGlobals.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemActor.h"
#include "particles/systems/ParticleType.h"
#include "render/device/ShaderPrograms.h"
#include "render/post/PostProcessDistortion.h"
#include "render/scene/ParticleManager.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "world/WorldObjectContext.h"

namespace {

// A run of particles written into buffers of room for `quads` quads.
struct QuadRun {
    // A quad takes four vertices and six indices, the two triangles sharing two corners.
    explicit QuadRun(size_t quads) : vertices(quads * 4), indices(quads * 6) {}
    // Returns what WriteQuads returns: true if it stopped for lack of room. The writer holds raw
    // pointers into the vectors of this struct, so they must not be resized until its results have
    // been read. WriteQuads is called on the first particle, so an empty run has nothing to call
    // it on and reports false.
    bool Write(const std::vector<Particle*>& particles) {
        run.assign(particles.begin(), particles.end());
        first = std::make_unique<ParticleBatch>();
        first->firstParticle = run.empty() ? nullptr : run[0];
        writer = {};
        writer.batch = first.get();
        writer.vertices = reinterpret_cast<uint8_t*>(vertices.data());
        writer.indices = indices.data();
        writer.position = run.data();
        writer.end = run.data() + run.size();
        writer.vertexLimit = writer.vertices + vertices.size() * sizeof(ParticleVertex);
        writer.indexLimit = writer.indices + indices.size();
        writer.manager = &manager;
        return run.empty() ? false : run[0]->WriteQuads(writer);
    }
    // A closed record belongs to the manager; the open one to the run.
    ~QuadRun() {
        // If the run never changed batch, the writer still points at the first record and the
        // unique_ptr frees it. Otherwise the first record was closed and handed over, so the
        // pointer lets go of it to avoid a double delete, and the record still open is deleted
        // here.
        if (writer.batch == first.get()) return;
        (void)first.release();
        delete writer.batch;
    }
    std::vector<ParticleVertex> vertices;
    std::vector<uint16_t> indices;
    ParticleBucket run;
    std::unique_ptr<ParticleBatch> first;
    ParticleQuadWriter writer;
    ParticleManager manager;
};

void ExpectVec(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST(ParticleRecordsTest, TheVertexIsFortyBytesInItsFiveSlots) {
    // Three floats, a packed colour and three pairs of floats make 12 + 4 + 8 + 8 + 8 = 40 bytes.
    // Padding or a reordered field would shift the later slots, and the writer fills its buffer as
    // raw bytes, so the offsets are pinned one by one.
    EXPECT_EQ(sizeof(ParticleVertex), 40u);
    EXPECT_EQ(offsetof(ParticleVertex, position), 0u);
    EXPECT_EQ(offsetof(ParticleVertex, colour), 12u);
    EXPECT_EQ(offsetof(ParticleVertex, texCoord), 16u);
    EXPECT_EQ(offsetof(ParticleVertex, corner), 24u);
    EXPECT_EQ(offsetof(ParticleVertex, rotation), 32u);
    const Particle p;
    EXPECT_EQ(p.m_Colour, 0xFFFFFFFFu);
    // The rotation is kept as a sine and a negated cosine. Angle zero is therefore 0 and -1, and a
    // new particle is unrotated without a call to SetRotation.
    EXPECT_EQ(p.m_RotationSine, 0.0f);
    EXPECT_EQ(p.m_RotationMinusCosine, -1.0f);
    EXPECT_EQ(p.m_Scale, 1.0f);
    EXPECT_FALSE(p.m_IsLine || p.m_Is3D);
    EXPECT_TRUE(Particle3D().m_Is3D);
    EXPECT_TRUE(ParticleLine().m_IsLine);
}

TEST(ParticleRecordsTest, ABillboardLinesAndQuadsWriteTheirCornersInQuadOrder) {
    Particle board;
    board.m_Position = {1, 2, 3};
    board.m_Width = 2.0f, board.m_Height = 4.0f;
    board.m_U0 = 0.1f, board.m_V0 = 0.2f, board.m_U1 = 0.3f, board.m_V1 = 0.4f;
    board.SetRotation(0.5f);
    ParticleVertex quad[4];
    board.FillQuad(quad, {0, 0, 0});
    // The corners are half the width of 2 and half the height of 4 away from the centre, left to
    // right, with the -y pair first. They travel in their own slot: the four positions stay at the
    // centre.
    const Vec2 offsets[4] = {{-1, -2}, {1, -2}, {-1, 2}, {1, 2}};
    const Vec2 uvs[4] = {{0.1f, 0.2f}, {0.3f, 0.2f}, {0.1f, 0.4f}, {0.3f, 0.4f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ExpectVec(quad[i].position, board.m_Position, "at the centre");
        EXPECT_EQ(quad[i].corner.x, offsets[i].x);
        EXPECT_EQ(quad[i].corner.y, offsets[i].y);
        EXPECT_EQ(quad[i].texCoord.x, uvs[i].x);
        EXPECT_EQ(quad[i].texCoord.y, uvs[i].y);
        EXPECT_FLOAT_EQ(quad[i].rotation.x, std::sin(0.5f));
        EXPECT_FLOAT_EQ(quad[i].rotation.y, -std::cos(0.5f));
    }

    // A line along x, seen from the origin at z = 5: its side is along -y, half a width long.
    ParticleLine line;
    line.m_Position = {0, 0, 5};
    line.m_End = {4, 0, 5};
    line.m_Direction = {1, 0, 0};
    // The side matches the direction crossed with the vector from the eye to the start: (1,0,0) x
    // (0,0,5) is (0,-5,0), which becomes (0,-0.5,0) at half a width long.
    line.m_HalfWidth = 0.5f;
    line.m_Colour = 0xFF112233u;
    line.m_U0 = 0.0f, line.m_V0 = 0.0f, line.m_U1 = 1.0f, line.m_V1 = 1.0f;
    line.m_Is3D = true;  // the line flag wins
    line.FillQuad(quad, {0, 0, 0});
    ExpectVec(quad[0].position, {0, -0.5f, 5}, "start + W");
    ExpectVec(quad[1].position, {4, -0.5f, 5}, "end + W");
    ExpectVec(quad[2].position, {0, 0.5f, 5}, "start - W");
    ExpectVec(quad[3].position, {4, 0.5f, 5}, "end - W");
    // Texture coordinates run backwards along a line: the start takes U1 and the end U0, and the
    // +W side takes V1.
    const Vec2 lineUvs[4] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad[i].texCoord.x, lineUvs[i].x) << i;
        EXPECT_EQ(quad[i].texCoord.y, lineUvs[i].y) << i;
        EXPECT_EQ(quad[i].colour, 0xFF112233u);
        // A line's positions are already its final corners, so the corner offset has to be zero or
        // the quad would be widened twice.
        EXPECT_EQ(quad[i].corner.x, 0.0f);
    }
    // The eye on the line: no side, and no NaN.
    line.FillQuad(quad, {-3, 0, 5});
    for (const ParticleVertex& v : quad)
        EXPECT_TRUE(std::isfinite(v.position.y) && v.position.y == 0.0f);

    Particle3D flat;
    flat.m_Position = {0, 0, 0}, flat.m_Corner1 = {1, 0, 0}, flat.m_Corner2 = {0, 1, 0},
    flat.m_Corner3 = {1, 1, 0};
    // Four different colours show which corner each vertex was taken from.
    flat.m_Colour = 1, flat.m_Colour1 = 2, flat.m_Colour2 = 3, flat.m_Colour3 = 4;
    flat.FillQuad(quad, {0, 0, -10});
    const Vec3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        ExpectVec(quad[i].position, corners[i], "its own corner");
        EXPECT_EQ(quad[i].colour, uint32_t(i + 1));
        // This particle keeps its default texture range of 0 to 1, so the billboard's 0.1 stands
        // for the low edge and its 0.3 for the high one.
        EXPECT_EQ(quad[i].texCoord.x, uvs[i].x == 0.1f ? 0.0f : 1.0f);
    }
}

TEST(ParticleRecordsTest, ARunBatchesByTypeAndStopsShortOfTheLimits) {
    // Both are of the same class, so a batch is split by the type object a particle points at and
    // not by its class.
    ParticleTypeSimpleTexture smoke, fire;
    // The run holds pointers into this vector, so its size is fixed before they are taken.
    std::vector<Particle> pool(6);
    std::vector<Particle*> all;
    for (Particle& p : pool) all.push_back(&p);
    struct Case {
        const char* name;
        size_t room;             // quads the buffers hold
        std::vector<int> kinds;  // 0 smoke, 1 fire
        bool full;
        uint32_t written;  // quads
        bool reopened;     // the open record is a later one than the first
        uint32_t openVertices, openFirstVertex;
    };
    // The writer stops with one quad of room unused: with room for 4 and exactly 4 waiting it
    // writes 3 and reports that it is full. In the alternating case each change of type opens a
    // new record, so the last one holds 4 vertices and starts at vertex 12.
    const Case cases[] = {
        {"one type", 16, {0, 0, 0, 0}, false, 4, false, 16, 0},
        {"alternating", 16, {0, 1, 0, 1}, false, 4, true, 4, 12},
        {"room for 3 quads", 3, {0, 0, 0, 0, 0}, true, 2, false, 8, 0},
        {"room for 4 quads, 4 waiting", 4, {0, 0, 0, 0}, true, 3, false, 12, 0},
        {"empty", 4, {}, false, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Particle*> run;
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            // The cases share the pool, so the type is set anew each time.
            pool[i].m_Type = c.kinds[i] ? &fire : &smoke;
            run.push_back(all[i]);
        }
        QuadRun r(c.room);
        EXPECT_EQ(r.Write(run), c.full);
        EXPECT_EQ(r.writer.vertexCount, 4 * c.written);
        // The position is left at the first particle not written, which is where a later run would
        // have to carry on.
        EXPECT_EQ(size_t(r.writer.position - r.run.data()), size_t(c.written));
        EXPECT_EQ(r.writer.batch != r.first.get(), c.reopened);
        // A new record's first vertex and index follow the counts of the one before it.
        EXPECT_EQ(r.writer.batch->vertexCount, c.openVertices);
        EXPECT_EQ(r.writer.batch->minVertexIndex, c.openFirstVertex);
        // Six indices go with every four vertices, so a record that starts at vertex 12 starts at
        // index 18.
        EXPECT_EQ(r.writer.batch->startIndex, c.openFirstVertex / 4 * 6);
        if (c.reopened) {
            EXPECT_EQ(r.first->vertexCount, 4u);
        }
        // The triangles are 0,1,2 and 2,1,3, which share the edge from 1 to 2 and fit the corner
        // order of FillQuad.
        if (c.written) {
            EXPECT_EQ(std::vector<uint16_t>(r.indices.begin(), r.indices.begin() + 6),
                      (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
        }
        // The second quad uses vertices 4 to 7 even when it opens a new record, as in the
        // alternating case, so indices count from the start of the buffer and not from the start
        // of the batch.
        if (c.written > 1) {
            EXPECT_EQ(std::vector<uint16_t>(r.indices.begin() + 6, r.indices.begin() + 12),
                      (std::vector<uint16_t>{4, 5, 6, 6, 5, 7}));
        }
    }
}

TEST(ParticleRecordsTest, DepthsSortFarFirstAndTheFlipTakesOneDrawOfItsTwoBits) {
    Particle near, far;
    near.m_Depth = 4.0f;
    far.m_Depth = 9.0f;
    std::vector<Particle*> order{&near, &far};
    // The comparison takes pointers and puts the greater depth first, so distant particles are
    // drawn before the ones in front of them.
    std::sort(order.begin(), order.end(), CompareParticleDepth);
    EXPECT_EQ(order[0], &far);

    for (int i = 0; i < 8; ++i) {
        // Drawing from a copy predicts the bits without moving the global generator. If the flip
        // makes exactly one draw, both end at the same index.
        RandomR250Generator copy = GlobalRandomR250();
        const uint32_t bits = copy.Next();
        ParticleMoving p;
        p.RandomFlipTexture(0.1f, 0.2f, 0.3f, 0.4f);
        EXPECT_EQ(GlobalRandomR250().GetIndex(), copy.GetIndex()) << "one draw";
        // A set bit keeps the order and a clear bit swaps it; bit 0 decides for U and bit 1 for V.
        // Bits ending in 01 leave U running from 0.1 to 0.3 and turn V round to run from 0.4 to
        // 0.2.
        EXPECT_EQ(p.m_U0, bits & 1u ? 0.1f : 0.3f);
        EXPECT_EQ(p.m_U1, bits & 1u ? 0.3f : 0.1f);
        EXPECT_EQ(p.m_V0, bits & 2u ? 0.2f : 0.4f);
        EXPECT_EQ(p.m_V1, bits & 2u ? 0.4f : 0.2f);
    }
}

TEST(ParticleTypesTest, TheUnlitLightTermAndTheFalloffTexels) {
    ParticleTypeSimpleTexture unlit;
    EXPECT_EQ(unlit.m_SrcBlend, uint32_t(BLEND_SRCALPHA));
    EXPECT_EQ(unlit.m_DestBlend, uint32_t(BLEND_ONE));
    RenAtmosphere& atmosphere = RenAtmosphere::Instance();
    // With no main light the colour part of the term must be black, and the missing light must not
    // be read.
    atmosphere.m_MainLight = nullptr;
    const Vec4 none = unlit.LightTerm();
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
    {
        RenLight sun{RenLight::kDirectional, {0, -1, 0},   {}, 0,    0,
                     {0, 0, 0, 0},           {1, 1, 1, 1}, {}, false};
        sun.SetMultiplier(1.0f);
        atmosphere.m_MainLight = &sun;
        const Vec4 term = unlit.LightTerm();
        EXPECT_FLOAT_EQ(term.x, 1.0f);
        EXPECT_FLOAT_EQ(term.y, 1.0f);
        EXPECT_FLOAT_EQ(term.z, 1.0f);
        EXPECT_FLOAT_EQ(term.w, 1.0f);
        // Red alone weighs 0.299 in the grey.
        unlit.m_DiffuseColour = 0xFFFF0000u;
        EXPECT_NEAR(unlit.LightTerm().x, 0.299f, 1e-5f);
        // The light is local to this block and the atmosphere is a singleton that outlives it, so
        // its pointer is cleared before the light goes out of scope.
        atmosphere.m_MainLight = nullptr;
    }
    RenAtmosphere::DestroyInstance();

    struct Texel {
        Vec3 p;
        gfx::Colour4 expected;
    };
    // The colour is the unit direction from the centre, scaled from -1..1 to 0..1, and the alpha
    // is 1 less the square of twice the distance, held at 0. At x = 0.75 the distance is 0.25, so
    // the alpha is 1 - 0.5 x 0.5 = 0.75. The far corner would give 1 - 3 = -2 and is held at 0.
    // The centre has no direction and takes +z.
    const Texel texels[] = {
        {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 1.0f, 1.0f}},  // the centre: straight on
        {{0.75f, 0.5f, 0.5f}, {1.0f, 0.5f, 0.5f, 0.75f}},
        {{0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f, 0.0f}},
        {{0.0f, 0.0f, 0.0f},
         {0.5f - 0.5f / std::sqrt(3.0f), 0.5f - 0.5f / std::sqrt(3.0f),
          0.5f - 0.5f / std::sqrt(3.0f), 0.0f}},
    };
    for (const Texel& t : texels) {
        const gfx::Colour4 c = ParticleTypeSimpleTextureLit::FalloffTexel(t.p);
        EXPECT_NEAR(c.r, t.expected.r, 1e-5f);
        EXPECT_NEAR(c.g, t.expected.g, 1e-5f);
        EXPECT_NEAR(c.b, t.expected.b, 1e-5f);
        EXPECT_NEAR(c.a, t.expected.a, 1e-5f);
    }
}

TEST(ParticleTypesTest, TheListRuleAndTheBlendNames) {
    ParticleTypeSimpleTexture type;
    struct Case {
        int list;
        uint32_t dest;
        int expected;
    };
    // A type that blends additively moves from list 0 to list 1; from lists 2 and 4 it stays where
    // it was asked to go.
    const Case cases[] = {{0, BLEND_ONE, 1},
                          {0, BLEND_INVSRCALPHA, 0},
                          {4, BLEND_ONE, 4},
                          {4, BLEND_INVSRCALPHA, 4},
                          {2, BLEND_ONE, 2}};
    for (const Case& c : cases) {
        type.m_DestBlend = c.dest;
        EXPECT_EQ(ParticleType::ListFor(c.list, &type), c.expected) << c.list << " " << c.dest;
    }
}

TEST(ParticleGlobalsTest, TheResetPutsEveryRunWideStateBackAsARunStartsIt) {
    ResetParticleGlobalsForTests();
    // The first number of each generator is kept, so the second reset can be shown to restart both
    // sequences from the same place.
    const uint32_t gameFirst = RandomR250();
    const uint32_t ownFirst = ParticleRandomR250();
    EXPECT_NE(gameFirst, ownFirst);  // two generators, not one sequence read twice

    // Dirty everything the particles share across a run.
    for (int i = 0; i < 300; ++i) RandomR250(), ParticleRandomR250();
    ParticleGlowPassWanted = ParticleDistortPassWanted = true;
    ParticleManager::s_GlowPass = true;
    ParticleManager::SetDepthRange(900);
    ParticleCounters::Get() = {5, 4, 3, 2, 1};
    // These two are alive across the reset on purpose, to show that types made earlier no longer
    // count afterwards.
    auto stale = std::make_unique<ParticleTypeSimpleTexture>();
    auto staleLit = std::make_unique<ParticleTypeSimpleTextureLit>();
    // At least one instance has to be counted here, or the zero expected after the reset would
    // prove nothing.
    ASSERT_GE(ParticleTypeSimpleTexture::GetInstanceCount(), 1);

    ResetParticleGlobalsForTests();
    EXPECT_EQ(RandomR250(), gameFirst);
    EXPECT_EQ(ParticleRandomR250(), ownFirst);
    EXPECT_FALSE(ParticleGlowPassWanted || ParticleDistortPassWanted || ParticleManager::s_GlowPass);
    EXPECT_EQ(ParticleManager::GetDepthRange(), ParticleManager::kBucketCount);
    EXPECT_EQ(ParticleCounters::Get().totalParticles + ParticleCounters::Get().genericParticles, 0u);
    EXPECT_EQ(ParticleTypeSimpleTexture::GetInstanceCount(), 0);
    EXPECT_EQ(ParticleTypeSimpleTexture::GetPixelShader(), nullptr);
    EXPECT_EQ(ParticleTypeSimpleTextureLit::GetInstanceCount(), 0);
    EXPECT_EQ(ParticleTypeSimpleTextureLit::GetPointShader(), nullptr);
    EXPECT_EQ(RenPixelShader::Current(), nullptr);

    // A type made after the reset is counted alone; the ends of the ones made before it neither
    // lower its count nor take its programs with them.
    {
        ParticleTypeSimpleTexture fresh;
        ParticleTypeSimpleTextureLit freshLit;
        RenPixelShader* program = ParticleTypeSimpleTexture::GetPixelShader();
        RenPixelShader* point = ParticleTypeSimpleTextureLit::GetPointShader();
        ASSERT_NE(program, nullptr);
        // The old types end while the fresh ones are in use. If their destructors still lowered
        // the count, it would reach zero and the programs would be released under the fresh types.
        stale.reset();
        staleLit.reset();
        EXPECT_EQ(ParticleTypeSimpleTexture::GetInstanceCount(), 1);
        EXPECT_EQ(ParticleTypeSimpleTexture::GetPixelShader(), program);
        EXPECT_EQ(ParticleTypeSimpleTextureLit::GetInstanceCount(), 1);
        EXPECT_EQ(ParticleTypeSimpleTextureLit::GetPointShader(), point);
    }
    // The last counted type takes the shared programs with it, so the pointers must be null again
    // and not left dangling.
    EXPECT_EQ(ParticleTypeSimpleTexture::GetInstanceCount(), 0);
    EXPECT_EQ(ParticleTypeSimpleTexture::GetPixelShader(), nullptr);
    EXPECT_EQ(ParticleTypeSimpleTextureLit::GetPointShader(), nullptr);
}

TEST(ParticleHostTest, WithoutAHostTheDefaultsAndWithOneItsAnswers) {
    // An empty host has no callbacks, so each query falls back to its own default.
    SetParticleHost({});
    EXPECT_EQ(ParticleEffectQuality(), 2);
    EXPECT_EQ(ParticleDynamicLights(), 4);
    EXPECT_EQ(ParticlePipeline(), 0);
    EXPECT_EQ(ParticleLoadFactor(), 0.0f);
    // The callbacks are given by position: quality, lights, pipeline, load. Each answer differs
    // from its default, so a callback that was ignored would show.
    SetParticleHost({[] { return 0; }, [] { return 1; }, [] { return 3; }, [] { return 0.75f; }});
    EXPECT_EQ(ParticleEffectQuality(), 0);
    EXPECT_EQ(ParticleDynamicLights(), 1);
    EXPECT_EQ(ParticlePipeline(), 3);
    EXPECT_EQ(ParticleLoadFactor(), 0.75f);
    // The host is global, so it is emptied again for the tests that follow.
    SetParticleHost({});
}

// The zone tree: a root and one child zone inside it.
class ParticleActorTest : public ::testing::Test {
protected:
    // The child covers 0 to 10 on each axis inside a root of -100 to 100, so a box can lie in
    // both, in the root alone or in neither.
    void SetUp() override {
        m_Root = Zone(nullptr, {-100, -100, -100}, {100, 100, 100});
        m_Child = Zone(m_Root, {0, 0, 0}, {10, 10, 10});
        WorldObjectContext::SetRoot(m_Root);
        ProcessLists::SetCurrent(&m_Lists);
    }
    // Systems left in the zones are deleted while the root still exists. The child is not deleted
    // here, as AddChild gave it to the root.
    void TearDown() override {
        ProcessLists::SetCurrent(nullptr);
        m_Root->DeleteAllObjects();
        delete m_Root;
        WorldObjectContext::SetRoot(nullptr);
    }
    static WorldObjectContext* Zone(WorldObjectContext* parent, const Vec3& minimum,
                                    const Vec3& maximum) {
        auto* zone = new WorldObjectContext;
        zone->GetWorldBox().Set(minimum, maximum);
        if (parent) parent->AddChild(zone);
        return zone;
    }
    // Asks the zone's own manager, so a test can see both that a system has joined one zone and
    // that it has left another.
    static bool Holds(WorldObjectContext* zone, ParticleSystemActor* system) {
        return zone->GetRenderScene().GetParticleManager().GetSystems().count(system) != 0;
    }

    ProcessLists m_Lists;
    WorldObjectContext* m_Root = nullptr;
    WorldObjectContext* m_Child = nullptr;
};

TEST_F(ParticleActorTest, ASystemIsInTheParticleGroupAndItsZonesManagerFollowsItsBox) {
    auto* system = new ParticleSystemActor;
    EXPECT_EQ(system->GetProcessGroup(), 2);
    EXPECT_TRUE(system->IsActive());
    EXPECT_EQ(m_Lists.GetCount(2), 1u);

    // ResetBounds shrinks the box to one point and GrowBounds stretches it to take in another,
    // here -50 to -40, which is in the root and outside the child.
    system->ResetBounds({-50, -50, -50});
    system->GrowBounds({-40, -40, -40});
    system->PostProcess();
    ASSERT_EQ(system->GetContext(), m_Root);
    EXPECT_TRUE(Holds(m_Root, system));
    EXPECT_EQ(system->GetParticleManager(), &m_Root->GetRenderScene().GetParticleManager());

    // Its particles moved into the child zone.
    system->ResetBounds({2, 2, 2});
    system->GrowBounds({3, 3, 3});
    // The zone is chosen again in PostProcess, from the bounds as they are then, so the box must
    // be set before the call. A box from 2 to 3 lies in both zones, and the inner one wins.
    system->PostProcess();
    ASSERT_EQ(system->GetContext(), m_Child);
    EXPECT_TRUE(Holds(m_Child, system));
    EXPECT_FALSE(Holds(m_Root, system));

    // A system's destructor must take it out of both its manager and its process list, as either
    // would otherwise keep a dead pointer.
    delete system;
    EXPECT_TRUE(m_Child->GetRenderScene().GetParticleManager().GetSystems().empty());
    EXPECT_EQ(m_Lists.GetCount(2), 0u);
}

TEST_F(ParticleActorTest, OutsideEveryZoneASystemIsProcessedButNeverCollected) {
    auto* system = new ParticleSystemActor;
    // The system has live particles, so it is its place and not an empty list that keeps it out of
    // the managers.
    system->m_Particles.resize(2);
    system->ResetBounds({500, 500, 500});
    system->PostProcess();
    EXPECT_EQ(system->GetContext(), nullptr);
    EXPECT_EQ(system->GetParticleManager(), nullptr);
    EXPECT_TRUE(system->IsRegistered());
    EXPECT_TRUE(m_Root->GetRenderScene().GetParticleManager().GetSystems().empty());
    delete system;
}

// A system with a second pass of its own.
class ShimmerSystem : public ParticleSystemActor {
public:
    // The list receives pointers into the system's own particles, so they hold only as long as
    // that vector is not resized.
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override {
        m_Flag = flag;
        for (Particle& p : m_Particles) list.push_back(&p);
    }
    int32_t m_Flag = 0;
};

TEST_F(ParticleActorTest, LiveGlowAndDistortionParticlesRaiseTheirFrameFlagsAndTheSecondPassIsCollected) {
    struct Case {
        eParticleRenderTargets target;
        size_t particles;
        bool glow, distort;
    };
    const Case cases[] = {
        {PARTICLERENDERTARGET_GLOW, 1, true, false},
        {PARTICLERENDERTARGET_DISTORT, 2, false, true},
        {PARTICLERENDERTARGET_GLOW, 0, false, false},  // nothing live
        {PARTICLERENDERTARGET_SCREEN, 3, false, false},
    };
    for (const Case& c : cases) {
        // The flags are global and PostProcess is expected only to raise them, so they are lowered
        // before each case; otherwise the glow of the first would show in the second.
        ParticleManager::ResetForTests();
        auto* system = new ParticleSystemActor;
        system->m_RenderTarget = c.target;
        system->m_Particles.resize(c.particles);
        system->PostProcess();
        EXPECT_EQ(ParticleGlowPassWanted, c.glow) << c.target << " " << c.particles;
        EXPECT_EQ(ParticleDistortPassWanted, c.distort) << c.target << " " << c.particles;
        delete system;
    }
    ParticleManager::ResetForTests();

    // The system is declared before the effect, so the effect, which keeps a pointer to it, is
    // destroyed first.
    ShimmerSystem shimmer;
    shimmer.m_Particles.resize(2);
    PostProcessEffectDistortionParticles effect;
    effect.systems.insert(&shimmer);
    effect.Apply(nullptr);
    EXPECT_EQ(effect.GetCollected(), (ParticleBucket{&shimmer.m_Particles[0], &shimmer.m_Particles[1]}));
    EXPECT_EQ(shimmer.m_Flag, 1);
    // Appending would leave four pointers after the second call, with each particle collected
    // twice.
    effect.Apply(nullptr);  // rebuilt, not appended
    EXPECT_EQ(effect.GetCollected().size(), 2u);
}

TEST_F(ParticleActorTest, AZoneGoneFirstLeavesItsSystemsNoPointerToItsManager) {
    auto* system = new ParticleSystemActor;
    {
        auto* scratch = new ParticleManager;
        // The system is registered directly, without a zone, so the manager can be deleted while
        // the system lives on.
        system->RegisterWithParticleManager(*scratch);
        delete scratch;
    }
    // The manager has to clear the pointer in the systems it still holds when it ends, since a
    // system goes back to its manager in its own destructor.
    EXPECT_EQ(system->GetParticleManager(), nullptr);
    delete system;  // would touch the dead manager otherwise (ASan)
}

}  // namespace
