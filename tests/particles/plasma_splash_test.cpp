// The splash of a plasma bolt or a fireball: the ground map's fineness by the nearest player,
// the spray thrown up and landing on the map, the spray shrinking near the camera, the flash's
// life and size by the scale, the end once light, flash and spray are over, and the tuning's
// derived map height and spread.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/ObjectRegistry.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "tests/particles/ResourceTeardown.h"
#include "particles/resources/ResourceParticlePlasmaSplash.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemPlasmaSplash.h"
#include "render/scene/RenCamera.h"
#include "resources/ResourceManager.h"
#include "world/PlayerTransformList.h"
#include "world/WorldObjectLight.h"

namespace {

class PlasmaSplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReseedParticleRandom();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameTime::SetRealTimeSource(&Stopwatch);
        s_Seconds = 0;
        m_Clock.Reset(0.0);
        m_Clock.SetPaused(false);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        SetParticleHost({});
        m_Look = new ResourceParticlePlasmaSplash;
        m_Look->SetName("Splash_Test");
        m_Ref.Set(m_Look);
        m_Camera.MakeCurrent();
        CameraAt({0, 1000, 0});
    }
    void TearDown() override {
        SetParticleHost({});
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        m_Ref.Release();
        delete m_Look;
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        GameTime::SetRealTimeSource(nullptr);
        DestroyTuningAndResources();
    }
    void CameraAt(const Vec3& eye) {
        Matrix44 world;
        world.m[3][0] = eye.x;
        world.m[3][1] = eye.y;
        world.m[3][2] = eye.z;
        Matrix44 view;
        ASSERT_TRUE(MatrixInverse(view, nullptr, world));
        m_Camera.SetView(view);
    }
    void Frame(ParticleSystemPlasmaSplash& splash, double seconds = 1.0 / 60.0) {
        s_Seconds += seconds;
        m_Clock.Advance();
        splash.Process();
    }
    static long double Stopwatch() { return s_Seconds; }
    static inline long double s_Seconds = 0;
    GameTime m_Clock;
    GameObjectList m_Objects;
    RenCamera m_Camera;
    ResourceParticlePlasmaSplash* m_Look = nullptr;
    ResourcePtr<ResourceParticlePlasmaSplash> m_Ref;
};

TEST_F(PlasmaSplashTest, TheGroundMapIsFinerTheNearerAPlayer) {
    const struct {
        const char* what;
        int maxSize, minSize;
        float range;
        bool player;
        float distance;  // from the splash's 10-unit box
        int cells;
    } cases[] = {
        {"no player", 16, 2, 100, false, 0, 16},
        {"a player 50 away", 16, 2, 100, true, 50, 9},
        {"a player beyond the range", 16, 2, 100, true, 300, 2},
        {"at most 32", 100, 2, 100, false, 0, 32},
        {"at least 1", 0, 0, 100, true, 50, 1},
        {"no range: the far size", 16, 2, 0, true, 50, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_Look->m_MaxMapSize = c.maxSize;
        m_Look->m_MinMapSize = c.minSize;
        m_Look->m_MaxLODRange = c.range;
        Matrix44 player;
        player.m[3][0] = 5.0f + c.distance;
        auto entry = PlayerTransformList::Instance().End();
        if (c.player) entry = PlayerTransformList::Instance().AddTransform(&player);
        EXPECT_EQ(ParticleSystemPlasmaSplash::MapCells(*m_Look, {0, 0, 0}, 1.0f), c.cells);
        PlayerTransformList::Instance().RemoveEntry(entry);
    }
}

// Without a normal the spray goes up, and the map below (nothing in the way here: the rays'
// ends, four map heights down) stops each particle where it passes it.
TEST_F(PlasmaSplashTest, WithoutANormalTheSprayGoesUpAndLandsOnTheMap) {
    m_Look->m_Number = 40;
    auto* splash = new ParticleSystemPlasmaSplash;
    splash->Start(m_Ref, {0, 0, 0}, 1.0f, nullptr);
    ASSERT_EQ(splash->GetSpray().size(), 40u);
    for (const ParticleMovingLife& p : splash->GetSpray()) EXPECT_GE(p.m_Velocity.y, 0.0f);
    ASSERT_TRUE(splash->HasGroundMap());
    const int n = splash->GetMapCells();
    EXPECT_EQ(splash->GetMap().size(), size_t((n + 1) * (n + 1)));
    EXPECT_EQ(splash->GetMapOrigin(), (Vec3{0, 10, 0}));
    for (int i = 0; i < 240; ++i) Frame(*splash);
    for (const ParticleMovingLife& p : splash->GetSpray()) {
        EXPECT_EQ(p.m_Velocity, (Vec3{0, 0, 0}));
        EXPECT_NEAR(p.m_Position.y, -30.0f, 1e-3f);
    }

    // Off a wall, the spray leaves along its normal and no map is laid.
    auto* wall = new ParticleSystemPlasmaSplash;
    const Vec3 normal{1, 0, 0};
    wall->Start(m_Ref, {0, 0, 0}, 1.0f, &normal);
    EXPECT_FALSE(wall->HasGroundMap());
    EXPECT_TRUE(wall->GetMap().empty());
    for (const ParticleMovingLife& p : wall->GetSpray()) EXPECT_GE(p.m_Velocity.x, 0.0f);
}

// The map's points row by row (rows along z, columns along x), each ray's end as the fan's
// arithmetic gives it to the bit; a second start lays a new map in place of the first.
TEST_F(PlasmaSplashTest, TheMapHoldsEachRaysEndRowByRow) {
    m_Look->m_Number = 0;
    m_Look->m_MaxMapSize = m_Look->m_MinMapSize = 5;  // a fifth is no exact binary fraction
    auto* splash = new ParticleSystemPlasmaSplash;
    struct Case {
        Vec3 position;
        float scale;
    };
    for (const Case& c : {Case{{3.5f, -2.0f, 7.25f}, 1.7f}, Case{{-40.0f, 6.0f, 0.3f}, 0.45f}}) {
        splash->Start(m_Ref, c.position, c.scale, nullptr);
        const int n = splash->GetMapCells();
        ASSERT_EQ(n, 5);
        ASSERT_EQ(splash->GetMap().size(), size_t((n + 1) * (n + 1)));
        const float height = m_Look->GetCollisionHeight() * c.scale;
        const float extent = m_Look->GetCollisionSpread();
        const Vec3 origin = c.position + Vec3{0, height, 0};
        EXPECT_EQ(splash->GetMapOrigin(), origin);
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j) {
                const float ai = (2.0f * float(i) / float(n) - 1.0f) * extent;
                const float aj = (2.0f * float(j) / float(n) - 1.0f) * extent;
                const Vec3 end = origin + Vec3{aj * 4.0f * height, -4.0f * height, ai * 4.0f * height};
                EXPECT_EQ(splash->GetMap()[size_t(i * (n + 1) + j)], end) << "row " << i << ", column " << j;
            }
    }
}

TEST_F(PlasmaSplashTest, TheSprayShrinksNearTheCamera) {
    const std::pair<float, float> cases[] = {{4.0f, 0.55f}, {8.0f, 1.0f}, {20.0f, 1.0f}, {0.0f, 0.1f}};
    for (auto [distance, size] : cases) {
        SCOPED_TRACE(distance);
        CameraAt({0, 0, distance});
        auto* splash = new ParticleSystemPlasmaSplash;
        const Vec3 up{0, 1, 0};
        splash->Start(m_Ref, {0, 0, 0}, 1.0f, &up);
        Frame(*splash);
        ASSERT_FALSE(splash->GetSpray().empty());
        for (const ParticleMovingLife& p : splash->GetSpray()) EXPECT_NEAR(p.m_Width, size, 1e-4f);
    }
}

// At scale 4 the flash starts four times as large and lasts twice as long; the splash goes once
// its light time is over, the flash is done and the spray is gone.
TEST_F(PlasmaSplashTest, TheFlashFollowsTheScaleAndTheSplashEndsWhenAllIsOver) {
    m_Look->m_FlashLife = 0.1f;
    m_Look->m_LightLife = 0.5f;
    m_Look->m_MinLife = m_Look->m_MaxLife = 0.25f;
    auto* splash = new ParticleSystemPlasmaSplash;
    const Vec3 up{0, 1, 0};
    splash->Start(m_Ref, {0, 0, 0}, 4.0f, &up);
    EXPECT_EQ(splash->GetFlash().m_Width, 4.0f * m_Look->m_Flash.startSize);
    ASSERT_NE(splash->GetLight(), nullptr);
    int flashFrames = 0;
    int frames = 0;
    for (; frames < 200 && !splash->IsFinished(); ++frames) {
        Frame(*splash, 0.01);
        if (splash->GetFlash().m_Colour >> 24) ++flashFrames;
    }
    EXPECT_NEAR(flashFrames, 20, 1);  // 0.1 s x the root of 4
    EXPECT_TRUE(splash->GetSpray().empty());
    // Finished before the light time is out, it waits for it (a second at this scale).
    int lightFrames = 0;
    for (; lightFrames < 200 && splash->GetLight()->IsOn(); ++lightFrames) Frame(*splash, 0.01);
    EXPECT_NEAR(frames + lightFrames, 100, 2);
}

TEST_F(PlasmaSplashTest, AnEmptyTuningShowsNothing) {
    auto* splash = new ParticleSystemPlasmaSplash;
    splash->Start(ResourcePtr<ResourceParticlePlasmaSplash>(), {0, 0, 0}, 1.0f, nullptr);
    Frame(*splash);
    EXPECT_TRUE(splash->GetSpray().empty());
    EXPECT_EQ(splash->GetLight(), nullptr);
    ParticleBucket lists[5];
    splash->CollectParticles(lists, 0);
    for (const auto& list : lists) EXPECT_TRUE(list.empty());
}

// The map height and spread follow the launch at every read; a gravity of 0 lays it out as 1.
TEST_F(PlasmaSplashTest, TheTuningDerivesTheMapHeightAndSpread) {
    const struct {
        float up, out, gravity;
        float height, spread;
    } cases[] = {{10, 10, 1, 10, 1}, {20, 10, 1, 40, 0.5f}, {10, 10, 0, 10, 1}};
    for (const auto& c : cases) {
        ResourceParticlePlasmaSplash look;
        look.m_VelUp = c.up;
        look.m_VelOut = c.out;
        look.m_Gravity = c.gravity;
        look.DeriveCollision();
        EXPECT_FLOAT_EQ(look.GetCollisionHeight(), c.height);
        EXPECT_FLOAT_EQ(look.GetCollisionSpread(), c.spread);
        EXPECT_EQ(look.m_Gravity, c.gravity);  // kept as written
    }
}

}  // namespace
