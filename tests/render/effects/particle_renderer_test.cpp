// The particle renderer on the recording device, with the particle classes of the game: depth
// buckets by one shift, the lists each pass draws and their order, batches per type run, buffers
// running out mid-bucket, the constants and end states, and the faults: a particle that fits no
// batch, a system gone between Prepare and Render, a device reset in the middle of a fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "particles/systems/Particle.h"
#include "particles/systems/ParticleSystemActor.h"
#include "particles/systems/ParticleType.h"
#include "platform/math/Math.h"
#include "render/device/RenBuffers.h"
#include "render/scene/ParticleManager.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderManager.h"
#include "render/states/FixedRenderObjects.h"
#include "tests/render/DeviceFixture.h"

namespace {

// A type that writes its name into the call log when a batch of it begins.
class NamedType : public ParticleTypeSimpleTexture {
public:
    NamedType(DeviceFixture& fixture, std::string name, uint32_t destBlend = 6)
        : m_Fixture(fixture), m_Name(std::move(name)) {
        m_DestBlend = destBlend;
    }
    bool BeginBatch(bool fogged) override {
        m_Fixture.Log(m_Name + " batch");
        return ParticleTypeSimpleTexture::BeginBatch(fogged);
    }

private:
    DeviceFixture& m_Fixture;
    std::string m_Name;
};

// A system of n particles of one type, its box a point at depth z in front of the camera.
std::unique_ptr<ParticleSystemActor> System(float z, ParticleType* type, int count,
                                            eParticleRenderTargets target = PARTICLERENDERTARGET_SCREEN) {
    auto system = std::make_unique<ParticleSystemActor>();
    system->m_BoxMinimum = system->m_BoxMaximum = {0, 0, z};
    system->m_RenderTarget = target;
    system->m_Particles.resize(static_cast<size_t>(count));
    for (Particle& p : system->m_Particles) {
        p.m_Position = {0, 0, z};
        p.m_Type = type;
    }
    return system;
}

// A system that files its particles into list 3, which no pass draws.
class ListThreeSystem : public ParticleSystemActor {
public:
    void CollectParticles(ParticleBucket* lists, int32_t) override {
        for (Particle& p : m_Particles) lists[3].push_back(&p);
    }
};

class ParticleRendererTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        CreateFixedRenderObjects();
        Start();
        ASSERT_EQ(Rec().BeginScene(), gfx::kOk);
        camera.MakeCurrent();
        FrameViewProjection = camera.GetView() * camera.GetProjection();
        FrameViewProjectionTransposed = MatrixTranspose(FrameViewProjection);
        ParticleManager::SetDepthRange(100);
        ParticleVertexDecl().Set();
    }
    void TearDown() override {
        ParticleManager::ResetForTests();
        RenAtmosphere::DestroyInstance();
        DeviceFixture::TearDown();
        DestroyFixedRenderObjects();
    }
    std::vector<std::string> Only(const std::string& word) const {
        std::vector<std::string> out;
        for (const std::string& e : Entries())
            if (e.find(word) != std::string::npos) out.push_back(e);
        return out;
    }
    std::vector<float> Vertex(uint32_t reg, uint32_t count = 1) {
        std::vector<float> out(count * 4);
        Rec().GetVertexShaderConstantF(reg, out.data(), count);
        return out;
    }

    RenCamera camera;  // at the origin, looking along +z
};

TEST_F(ParticleRendererTest, DepthsFallIntoBucketsByOneShift) {
    struct Case {
        int32_t range;
        float depth;
        int shift, bucket;
    };
    const Case cases[] = {
        {100, 70.0f, 2, 17},     {100, 500.0f, 2, 31}, {100, -5.0f, 2, 0},       {32, 62.0f, 1, 31},
        {63, 61.0f, 1, 30},      {31, 20.0f, 0, 20},   {100, NAN, 2, 31},        {100, INFINITY, 2, 31},
        {100, -INFINITY, 2, 31}, {100, 1e30f, 2, 31},  {1000000, 1e6f, 15, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.range) + " " + std::to_string(c.depth));
        EXPECT_EQ(ParticleManager::ShiftOf(c.range), c.shift);
        EXPECT_EQ(ParticleManager::BucketOf(c.depth, c.shift), c.bucket);
    }
}

TEST_F(ParticleRendererTest, WithoutSystemsTheRangeBecomes32AndNothingIsDrawn) {
    ParticleManager manager;
    ParticleManager::SetDepthRange(0);
    manager.Prepare();
    manager.Render();
    EXPECT_EQ(ParticleManager::GetDepthRange(), 32);
    EXPECT_TRUE(Only("DrawIndexedPrimitive").empty());
    EXPECT_TRUE(Only("SetStreamSource").empty());
    for (int l = 0; l < kParticleListCount; ++l)
        for (int b = 0; b < ParticleManager::kBucketCount; ++b) EXPECT_TRUE(ParticleManager::GetBucket(l, b).empty());
}

TEST_F(ParticleRendererTest, SystemsAreCollectedByDepthAndTheRangeFollowsTheFarthest) {
    ParticleManager manager;
    NamedType smoke(*this, "smoke");
    auto near = System(-5.0f, &smoke, 1), middle = System(70.0f, &smoke, 2), far = System(500.0f, &smoke, 3);
    for (auto* s : {near.get(), middle.get(), far.get()}) s->RegisterWithParticleManager(manager);
    manager.Prepare();
    EXPECT_EQ(ParticleManager::GetBucket(0, 0).size(), 1u);
    EXPECT_EQ(ParticleManager::GetBucket(0, 17).size(), 2u);
    EXPECT_EQ(ParticleManager::GetBucket(0, 31).size(), 3u);
    EXPECT_EQ(ParticleManager::GetDepthRange(), 500);
}

TEST_F(ParticleRendererTest, EachPassDrawsItsListsFarthestFirstAndTheAdditiveListLast) {
    ParticleManager manager;
    NamedType farSmoke(*this, "far smoke"), nearSmoke(*this, "near smoke"), sparks(*this, "sparks", 2),
        glow(*this, "glow"), heat(*this, "heat"), hidden(*this, "hidden");
    auto a = System(80.0f, &farSmoke, 2), b = System(10.0f, &nearSmoke, 2), c = System(90.0f, &sparks, 1),
         d = System(20.0f, &glow, 1, PARTICLERENDERTARGET_GLOW), e = System(20.0f, &heat, 1, PARTICLERENDERTARGET_DISTORT);
    ListThreeSystem f;
    f.m_Particles.resize(1);
    f.m_Particles[0].m_Type = &hidden;
    for (ParticleSystemActor* s : {a.get(), b.get(), c.get(), d.get(), e.get(), static_cast<ParticleSystemActor*>(&f)})
        s->RegisterWithParticleManager(manager);

    struct Case {
        const char* pass;
        bool glow, distortion;
        bool wanted;  // the frame flag of a glow or distortion pass
        std::vector<std::string> batches;
    };
    const std::vector<Case> cases = {
        // Sparks (destination blend ONE) are the farthest, yet drawn after every list-0 particle.
        {"screen", false, false, false, {"far smoke batch", "near smoke batch", "sparks batch"}},
        {"glow", true, false, true, {"glow batch"}},
        {"distortion", false, true, true, {"heat batch"}},
        {"glow not asked for", true, false, false, {}},
        {"distortion not asked for", false, true, false, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pass);
        ParticleManager::s_GlowPass = k.glow;
        ParticleManager::s_DistortionPass = k.distortion;
        ParticleGlowPassWanted = ParticleDistortPassWanted = k.wanted;
        system->Log().Clear();
        manager.Prepare();
        manager.Render();
        EXPECT_EQ(Only(" batch"), k.batches);
        EXPECT_EQ(Only("DrawIndexedPrimitive").size(), k.batches.size());
        if (k.distortion && k.wanted) {
            EXPECT_EQ(manager.GetListMode(), 2);
        }
        if (k.glow && k.wanted) {
            EXPECT_EQ(manager.GetListMode(), 4);
        }
    }
    // One batch per run of a type: the three screen batches follow one another in the buffers.
    ParticleManager::s_GlowPass = ParticleManager::s_DistortionPass = false;
    system->Log().Clear();
    manager.Prepare();
    manager.Render();
    EXPECT_EQ(Only("DrawIndexedPrimitive"),
              (std::vector<std::string>{"DrawIndexedPrimitive 4 0 0 8 0 4", "DrawIndexedPrimitive 4 0 8 8 12 4",
                                        "DrawIndexedPrimitive 4 0 0 4 0 2"}));
}

TEST_F(ParticleRendererTest, RunningOutMidBucketDrawsSwapsThePairsAndGoesOnWithTheSameParticle) {
    ParticleManager manager;
    NamedType dust(*this, "dust");
    auto storm = System(40.0f, &dust, 2100);
    storm->RegisterWithParticleManager(manager);
    RenVertexBuffer* first = ParticleManager::GetVertexBuffer(0);
    RenVertexBuffer* spare = ParticleManager::GetVertexBuffer(1);
    manager.Prepare();
    manager.Render();
    // 8192 vertices hold 2047 quads before the next would reach the end.
    EXPECT_EQ(Only("DrawIndexedPrimitive"),
              (std::vector<std::string>{"DrawIndexedPrimitive 4 0 0 8188 0 4094", "DrawIndexedPrimitive 4 0 0 212 0 106"}));
    // Two flushes: the pairs swapped twice, each draw from the pair it was written into.
    EXPECT_EQ(ParticleManager::GetVertexBuffer(0), first);
    EXPECT_EQ(ParticleManager::GetVertexBuffer(1), spare);
}

// The indices a draw reads are each quad's own (quad q: 4q + 0, 1, 2, 2, 1, 3) in both pairs'
// index buffers; they are written once, and again when the buffers' indices may have changed.
TEST_F(ParticleRendererTest, TheIndexBuffersHoldEachQuadsIndicesWrittenOnceAndAgainAfterAReset) {
    ParticleManager manager;
    NamedType dust(*this, "dust");
    auto storm = System(40.0f, &dust, 2100);
    storm->RegisterWithParticleManager(manager);
    auto holdsThePattern = [](int pair) {
        RenIndexBuffer* buffer = ParticleManager::GetIndexBuffer(pair);
        const uint32_t count = buffer->GetIndexCount();
        const auto* indices = static_cast<const uint16_t*>(buffer->LockRange(0, count, gfx::kLockReadOnly));
        if (!indices) return ::testing::AssertionFailure() << "pair " << pair << " does not lock";
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        constexpr uint16_t kCorner[6] = {0, 1, 2, 2, 1, 3};
        for (uint32_t i = 0; i < count && result; ++i)
            if (indices[i] != uint16_t(i / 6 * 4 + kCorner[i % 6]))
                result = ::testing::AssertionFailure() << "pair " << pair << " index " << i << " is " << indices[i];
        buffer->Unlock();
        return result;
    };
    const std::vector<std::string> draws = {"DrawIndexedPrimitive 4 0 0 8188 0 4094",
                                            "DrawIndexedPrimitive 4 0 0 212 0 106"};
    manager.Prepare();
    manager.Render();
    EXPECT_EQ(Only("DrawIndexedPrimitive"), draws);
    EXPECT_TRUE(holdsThePattern(0));
    EXPECT_TRUE(holdsThePattern(1));
    const uint64_t versions[2] = {ParticleManager::GetIndexBuffer(0)->GetContentVersion(),
                                  ParticleManager::GetIndexBuffer(1)->GetContentVersion()};
    system->Log().Clear();
    manager.Prepare();
    manager.Render();
    EXPECT_EQ(Only("DrawIndexedPrimitive"), draws);
    EXPECT_EQ(ParticleManager::GetIndexBuffer(0)->GetContentVersion(), versions[0]) << "written again";
    EXPECT_EQ(ParticleManager::GetIndexBuffer(1)->GetContentVersion(), versions[1]) << "written again";

    // A reset, then a buffer whose indices were written over (as a buffer made anew holds none):
    // the next pass draws each quad's own indices again.
    RenderDevice::Instance().ReleaseForReset();
    RenderDevice::Instance().RestoreAfterReset();
    ParticleVertexDecl().Set();
    for (int pair = 0; pair < 2; ++pair) {
        system->Log().Clear();
        RenIndexBuffer* buffer = ParticleManager::GetIndexBuffer(pair);
        auto* indices = static_cast<uint16_t*>(buffer->Lock(0));
        ASSERT_NE(indices, nullptr);
        std::fill(indices, indices + buffer->GetIndexCount(), uint16_t{0});
        buffer->Unlock();
        manager.Prepare();
        manager.Render();
        EXPECT_EQ(Only("DrawIndexedPrimitive"), draws);
        EXPECT_TRUE(holdsThePattern(0));
        EXPECT_TRUE(holdsThePattern(1));
    }
}

TEST_F(ParticleRendererTest, RenderUploadsItsConstantsAndLeavesItsEndStates) {
    ParticleManager manager;
    camera.SetView(MatrixLookAtLH({3, 4, -10}, {0, 0, 0}, {0, 1, 0}));
    camera.SetProjection(MatrixPerspectiveFovLH(1.0f, 1.0f, 1.0f, 1000.0f));
    FrameViewProjectionTransposed = MatrixTranspose(camera.GetView() * camera.GetProjection());
    RenLight sun{RenLight::kDirectional, {0, -1, 0}, {}, 0, 0, {}, {1, 0.5f, 0.25f, 1}, {}, false};
    sun.SetMultiplier(2.0f);
    RenAtmosphere::Instance().m_MainLight = &sun;
    RenAtmosphere::Instance().m_InScatteringModifier = 0.5f;
    manager.Prepare();
    manager.Render();

    const Matrix44& t = FrameViewProjectionTransposed;
    const std::vector<float> transposed(&t.m[0][0], &t.m[0][0] + 16);
    EXPECT_EQ(Vertex(0), (std::vector<float>{0.5f, 0, 1, 2}));
    EXPECT_EQ(Vertex(1, 4), transposed);
    EXPECT_EQ(Vertex(5), (std::vector<float>{0, 1, 0, 0}));
    EXPECT_EQ(Vertex(7), (std::vector<float>{1, 0.5f, 0.25f, 0}));
    const Vec3 eye = camera.GetPosition();
    EXPECT_EQ(Vertex(8), (std::vector<float>{eye.x, eye.y, eye.z, 1}));
    EXPECT_EQ(Vertex(9), (std::vector<float>{0, 0, 0, 1}));
    const Vec4 axes[3] = {Vec4Normalize({t.m[0][0], t.m[0][1], t.m[0][2], 0}),
                          Vec4Normalize({t.m[1][0], t.m[1][1], t.m[1][2], 0}),
                          Vec4Normalize({-t.m[2][0], -t.m[2][1], -t.m[2][2], 0})};
    EXPECT_EQ(Vertex(20, 3), (std::vector<float>{axes[0].x, axes[0].y, axes[0].z, 0, axes[1].x, axes[1].y, axes[1].z,
                                                 0, axes[2].x, axes[2].y, axes[2].z, 0}));
    const Matrix44& v = camera.GetView();
    EXPECT_EQ(Vertex(28, 3), std::vector<float>(&v.m[0][0], &v.m[0][0] + 12));
    // The right axis is the camera's own.
    EXPECT_NEAR(Vec3Dot({axes[0].x, axes[0].y, axes[0].z}, {v.m[0][0], v.m[1][0], v.m[2][0]}), 1.0f, 1e-5f);

    const std::vector<std::string> states = Only("SetRenderState");
    ASSERT_GE(states.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(states.end() - 4, states.end()),
              (std::vector<std::string>{"SetRenderState 14 1", "SetRenderState 27 0", "SetRenderState 15 0",
                                        "SetRenderState 22 3"}));
    RenAtmosphere::Instance().m_MainLight = nullptr;
}

// A particle that reports full before writing anything: no batch can ever take it.
class HugeParticle : public Particle {
public:
    bool WriteQuads(ParticleQuadWriter&) override { return true; }
};

TEST_F(ParticleRendererTest, AParticleThatFitsNoBatchIsSkippedOnce) {
    ParticleManager manager;
    NamedType dust(*this, "dust");
    struct Mixed : ParticleSystemActor {
        HugeParticle huge;
        void CollectParticles(ParticleBucket* lists, int32_t) override {
            lists[0].push_back(&huge);
            lists[0].push_back(&m_Particles[0]);
            lists[0].push_back(&m_Particles[1]);
        }
    } mixed;
    mixed.m_Particles.resize(2);
    for (Particle& p : mixed.m_Particles) p.m_Type = &dust;
    mixed.huge.m_Type = &dust;
    mixed.RegisterWithParticleManager(manager);
    const uint32_t skipped = ParticleManager::GetSkippedCount();
    manager.Prepare();
    manager.Render();
    EXPECT_EQ(ParticleManager::GetSkippedCount(), skipped + 1);
    // The huge one is skipped on empty buffers, and the run after it drawn.
    EXPECT_EQ(Only("DrawIndexedPrimitive"), (std::vector<std::string>{"DrawIndexedPrimitive 4 0 0 8 0 4"}));
}

TEST_F(ParticleRendererTest, ASystemGoneBetweenPrepareAndRenderLeavesNothingInTheBuckets) {
    ParticleManager manager;
    NamedType smoke(*this, "smoke"), ash(*this, "ash");
    auto staying = System(40.0f, &smoke, 2), going = System(40.0f, &ash, 3), after = System(40.0f, &smoke, 1);
    for (auto* s : {staying.get(), going.get(), after.get()}) s->RegisterWithParticleManager(manager);
    manager.Prepare();
    EXPECT_EQ(ParticleManager::GetBucket(0, 10).size(), 6u);
    going.reset();  // destroyed: it removes itself
    EXPECT_EQ(ParticleManager::GetBucket(0, 10).size(), 3u);
    for (RenParticle* p : ParticleManager::GetBucket(0, 10)) EXPECT_EQ(p->GetParticleType(), &smoke);
    manager.Render();
    EXPECT_EQ(Only(" batch"), (std::vector<std::string>{"smoke batch"}));
}

// A system that, as it hands its particles over, ends another system's drawing.
class EndingSystem : public ParticleSystemActor {
public:
    void CollectParticles(ParticleBucket* lists, int32_t pass) override {
        if (victim) victim->UnregisterFromParticleManager();
        ParticleSystemActor::CollectParticles(lists, pass);
    }
    ParticleSystemActor* victim = nullptr;
};

TEST_F(ParticleRendererTest, TheCollectionFollowsTheRegisteredSystemsAsTheyComeAndGoEvenMidWalk) {
    ParticleManager manager;
    NamedType smoke(*this, "smoke"), ash(*this, "ash");
    auto first = System(40.0f, &smoke, 1), second = System(40.0f, &smoke, 2), third = System(40.0f, &ash, 4);
    const auto collected = [&] {
        ParticleManager::SetDepthRange(100);  // depth 40 in bucket 10 every time
        manager.Prepare();
        return ParticleManager::GetBucket(0, 10).size();
    };
    first->RegisterWithParticleManager(manager);
    second->RegisterWithParticleManager(manager);
    EXPECT_EQ(collected(), 3u);
    third->RegisterWithParticleManager(manager);
    first->UnregisterFromParticleManager();
    EXPECT_EQ(collected(), 6u);
    second->UnregisterFromParticleManager();
    third->UnregisterFromParticleManager();

    // Whichever of the two the walk meets first, the one ended mid-walk draws nothing, and the
    // walk neither visits it after its end nor loses the system that ended it.
    auto ender = std::make_unique<EndingSystem>();
    ender->m_BoxMinimum = ender->m_BoxMaximum = {0, 0, 40.0f};
    ender->m_Particles.resize(1);
    ender->m_Particles[0].m_Position = {0, 0, 40.0f};
    ender->m_Particles[0].m_Type = &smoke;
    for (ParticleSystemActor* victim : {first.get(), third.get()}) {
        SCOPED_TRACE(victim == first.get() ? "first" : "third");
        victim->RegisterWithParticleManager(manager);
        ender->RegisterWithParticleManager(manager);
        ender->victim = victim;
        EXPECT_EQ(collected(), 1u);
        EXPECT_EQ(manager.GetSystems().count(victim), 0u);
        ender->victim = nullptr;
        EXPECT_EQ(collected(), 1u);
        ender->UnregisterFromParticleManager();
    }
}

// A particle that resets the device while its quad is being written: a loss in mid-frame.
class ResettingParticle : public Particle {
public:
    bool WriteQuads(ParticleQuadWriter& writer) override {
        if (armed) {
            armed = false;
            RenderDevice::Instance().ReleaseForReset();
            RenderDevice::Instance().RestoreAfterReset();
        }
        return Particle::WriteQuads(writer);
    }
    bool armed = true;
};

TEST_F(ParticleRendererTest, AResetMidFillUnlocksFirstAndTheNextFlushUsesTheRemadeBuffers) {
    ParticleManager manager;
    NamedType smoke(*this, "smoke");
    struct Resetting : ParticleSystemActor {
        ResettingParticle particle;
        void CollectParticles(ParticleBucket* lists, int32_t) override { lists[0].push_back(&particle); }
    } system;
    system.particle.m_Type = &smoke;
    system.RegisterWithParticleManager(manager);
    manager.Prepare();
    manager.Render();  // the fill in progress is dropped with the old buffers
    EXPECT_TRUE(Only("DrawIndexedPrimitive").empty());
    ASSERT_NE(ParticleManager::GetVertexBuffer(0)->GetBuffer(), nullptr);
    manager.Prepare();
    manager.Render();
    EXPECT_EQ(Only("DrawIndexedPrimitive"), (std::vector<std::string>{"DrawIndexedPrimitive 4 0 0 4 0 2"}));
}

}  // namespace
