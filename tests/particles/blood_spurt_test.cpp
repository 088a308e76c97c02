// The blood spurt: the spurt's velocity scales and the spray's plain launch, a droplet's size,
// fade and fall, the launch clamp, the splat predicted on the terrain (its fraction, time and
// normal, a segment of no length), the splat taken one time in four and scheduled as a timed
// decal, and the system going once its droplets are gone (at once without a resource).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/RandomR250.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemBloodSpurt.h"
#include "platform/math/Math.h"

namespace {

// A spurt over flat ground at height 0 (or no ground) instead of the world's terrain.
class GroundSpurt : public ParticleSystemBloodSpurt {
public:
    bool ground = true;
    int probes = 0;

protected:
    bool ProbeTerrain(const Vec3& from, const Vec3& to, Vec3& point) override {
        ++probes;
        if (!ground || from.y < 0.0f || to.y > 0.0f || from.y == to.y) return false;
        const float t = from.y / (from.y - to.y);
        point = from + (to - from) * t;
        return true;
    }
};

ParticleSystemBloodSpurt::Tuning Plain(int spurts, int sprays) {
    ParticleSystemBloodSpurt::Tuning tuning;
    tuning.spurt = {0xFF800000u, spurts, 0.1f, 0.5f, 1.0f, 2.0f, 0.0f, 1.0f};
    tuning.spray = {0xFF800000u, sprays, 0.1f, 0.5f, 1.0f, 3.0f, 0.0f, 1.0f};
    return tuning;
}

class BloodSpurtTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Clock.SetPaused(false);
        m_Clock.Reset(0.0);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        ReseedParticleRandom();
    }
    void TearDown() override {
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
    }
    GroundSpurt* Spurt(const ParticleSystemBloodSpurt::Tuning& tuning) {
        auto* spurt = new GroundSpurt;
        spurt->SetTuning(tuning);
        return spurt;
    }

    GameTime m_Clock{true};
    GameObjectList m_Objects;
};

TEST_F(BloodSpurtTest, SpurtScalesRiseToTheWholeAndTheSprayFliesAtItsLaunchVelocity) {
    struct Case {
        int count;
        float firstScale;
    };
    for (const Case& c : {Case{10, 0.55f}, Case{1, 1.0f}, Case{4, 0.625f}}) {
        SCOPED_TRACE(c.count);
        GroundSpurt* spurt = Spurt(Plain(c.count, 3));
        spurt->ground = false;
        spurt->Launch({0, 5, 0}, {1, 0, 0});
        const auto& droplets = spurt->GetSpurt();
        ASSERT_EQ(droplets.GetLiveCount(), size_t(c.count));
        // "Random" 0: along the direction × "LaunchVel" (2) × the scale; the scales step by
        // a half over the count up to 1.
        std::vector<float> scales;
        for (size_t i = droplets.GetFirstLive(); i < droplets.GetSize(); ++i) {
            EXPECT_EQ(droplets[i].m_Velocity.y, 0.0f);
            EXPECT_EQ(droplets[i].m_Velocity.z, 0.0f);
            scales.push_back(droplets[i].m_Velocity.x / 2.0f);
        }
        std::sort(scales.begin(), scales.end());
        EXPECT_NEAR(scales.front(), c.firstScale, 1e-6f);
        EXPECT_NEAR(scales.back(), 1.0f, 1e-6f);
        for (size_t i = 1; i < scales.size(); ++i) EXPECT_NEAR(scales[i] - scales[i - 1], 0.5f / float(c.count), 1e-6f);
        const auto& spray = spurt->GetSpray();
        ASSERT_EQ(spray.GetLiveCount(), 3u);
        for (size_t i = spray.GetFirstLive(); i < spray.GetSize(); ++i)
            EXPECT_EQ(spray[i].m_Velocity, (Vec3{3, 0, 0}));
    }
}

TEST_F(BloodSpurtTest, LaunchCountsAreClampedAndNoneBelowOne) {
    struct Case {
        int spurts, sprays;
        size_t liveSpurts, liveSprays;
    };
    for (const Case& c : {Case{5000, 0, 1024, 0}, Case{0, -3, 0, 0}, Case{-1, 2000, 0, 1024}}) {
        SCOPED_TRACE(c.spurts);
        GroundSpurt* spurt = Spurt(Plain(c.spurts, c.sprays));
        spurt->ground = false;
        spurt->Launch({0, 5, 0}, {0, 1, 0});
        EXPECT_EQ(spurt->GetSpurt().GetLiveCount(), c.liveSpurts);
        EXPECT_EQ(spurt->GetSpray().GetLiveCount(), c.liveSprays);
    }
}

TEST_F(BloodSpurtTest, AHalfAgedDropletIsBetweenItsSizesFadedByTheSquareAndFallen) {
    GroundSpurt* spurt = Spurt(Plain(1, 0));
    spurt->ground = false;
    spurt->Launch({0, 5, 0}, {0, 0, 0});
    // Fifteen frames of 1/30 s: half its life of 1 s.
    for (int i = 0; i < 15; ++i) {
        m_Clock.Advance();
        spurt->Process();
    }
    const auto& droplets = spurt->GetSpurt();
    ASSERT_EQ(droplets.GetLiveCount(), 1u);
    const ParticleMoving& p = droplets[droplets.GetFirstLive()];
    EXPECT_NEAR(p.m_Width, 0.3f, 1e-5f);
    EXPECT_NEAR(p.m_Height, 0.3f, 1e-5f);
    // 255 × (1 - 0.25) = 191.25, truncated.
    EXPECT_EQ(p.m_Colour, 0xBF800000u);
    // Gravity 1 is 10 units/s per second; the move takes the new velocity.
    EXPECT_NEAR(p.m_Velocity.y, -5.0f, 1e-4f);
    // Each frame moves by its new velocity: 10 × (1/30)² × (1 + 2 + … + 15) lower.
    EXPECT_NEAR(p.m_Position.y, 5.0f - 10.0f * 120.0f / 900.0f, 1e-4f);
}

TEST_F(BloodSpurtTest, TheSplatLandsWhereTheFallingDropMeetsTheGround) {
    struct Case {
        const char* what;
        Vec3 from, velocity;
        bool hit;
        double ahead;
    };
    for (const Case& c : {
             // The first half second falls 1.25: the ground at 0.8 of it.
             Case{"at rest one above", {0, 1, 0}, {0, 0, 0}, true, 0.4},
             // The first segment has no length and meets nothing; the second falls 2.5.
             Case{"no first segment", {0, 1, 0}, {0, 2.5f, 0}, true, 0.5 * (1.0 + 0.4)},
             // 1.25 + 3.75 in the second: the ground far below both.
             Case{"too high", {0, 100, 0}, {0, 0, 0}, false, 0.0},
         }) {
        SCOPED_TRACE(c.what);
        GroundSpurt* spurt = Spurt(Plain(0, 0));
        Vec3 point, normal;
        double ahead = -1.0;
        EXPECT_EQ(spurt->PredictSplat(c.from, c.velocity, point, normal, ahead), c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(ahead, c.ahead, 1e-6);
        EXPECT_LE(ahead, 1.0);
        EXPECT_NEAR(point.y, 0.0f, 1e-6f);
        EXPECT_NEAR(normal.x, 0.0f, 1e-6f);
        EXPECT_NEAR(normal.y, 1.0f, 1e-6f);
        EXPECT_NEAR(normal.z, 0.0f, 1e-6f);
    }
}

TEST_F(BloodSpurtTest, OneLaunchInFourSchedulesASplatAndLeavesTheGamesSequenceAlone) {
    const RandomR250Generator before = GlobalRandomR250();
    const uint64_t splats = ParticleSystemBloodSpurt::GetSplatCount();
    constexpr int kLaunches = 400;
    for (int i = 0; i < kLaunches; ++i) Spurt(Plain(2, 2))->Launch({0, 1, 0}, {0, 0, 0});
    const uint64_t made = ParticleSystemBloodSpurt::GetSplatCount() - splats;
    EXPECT_GT(made, uint64_t(kLaunches / 8));
    EXPECT_LT(made, uint64_t(kLaunches / 2));
    RandomR250Generator after = GlobalRandomR250();
    RandomR250Generator untouched = before;
    EXPECT_EQ(after.Next(), untouched.Next());
}

TEST_F(BloodSpurtTest, ItGoesInTheFirstFrameWithNoDropletLeft) {
    const size_t live = ParticleSystemBloodSpurt::GetLiveCount();
    // Without the shared resource: no droplets, gone at its first frame.
    auto* bare = new ParticleSystemBloodSpurt;
    bare->Launch({0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(bare->GetSpurt().GetLiveCount() + bare->GetSpray().GetLiveCount(), 0u);
    GroundSpurt* spurt = Spurt(Plain(3, 3));
    spurt->ground = false;
    spurt->Launch({0, 5, 0}, {0, 1, 0});
    EXPECT_EQ(ParticleSystemBloodSpurt::GetLiveCount(), live + 2);

    m_Clock.Advance();
    bare->Process();
    spurt->Process();
    EventQueue::Instance().ProcessUntil(m_Clock.GetGameTime());
    EXPECT_EQ(ParticleSystemBloodSpurt::GetLiveCount(), live + 1);
    // "Life" 1: the droplets die in the frame their age reaches 1 s, and the system with them.
    int frames = 1;
    while (ParticleSystemBloodSpurt::GetLiveCount() > live && frames < 60) {
        m_Clock.Advance();
        spurt->Process();
        EventQueue::Instance().ProcessUntil(m_Clock.GetGameTime());
        ++frames;
    }
    EXPECT_EQ(ParticleSystemBloodSpurt::GetLiveCount(), live);
    EXPECT_NEAR(frames, 30, 1);
}

}  // namespace
