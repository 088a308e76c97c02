// The dust ring: launching paced by the spawn time, the catch-up after an idle second, the
// radial launch velocity, and the bounds of an empty ring.
#include <gtest/gtest.h>

#include <cmath>

#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemDustRing.h"

namespace {

class DustRingTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Clock.SetPaused(false);
        m_Clock.Reset(0.0);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        ReseedParticleRandom();
        m_Ring = new ParticleSystemDustRing;
        ParticleSystemDustRing::Tuning tuning;
        tuning.rate = 100.0f;
        tuning.life = 2.0f;
        tuning.velUp = 1.0f;
        tuning.velOut = 10.0f;
        m_Ring->SetTuning(tuning);
    }
    void TearDown() override {
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
    }
    // One frame of 1/30 s: the clock moves on, the owner calls Start (when it does), the ring runs.
    void Frame(bool start, float size = 0.5f) {
        m_Clock.Advance();
        if (start) m_Ring->Start({0, 0, 0}, {0, 1, 0}, size);
        m_Ring->Process();
    }
    void Frames(int count, bool start, float size = 0.5f) {
        for (int i = 0; i < count; ++i) Frame(start, size);
    }

    GameTime m_Clock{true};
    GameObjectList m_Objects;
    ParticleSystemDustRing* m_Ring = nullptr;
};

TEST_F(DustRingTest, RateTimesSizeParticlesASecondWithTheFractionCarried) {
    Frames(30, true);
    // The first call only catches the clock up; the other 29 frames launch 50 a second.
    EXPECT_NEAR(double(m_Ring->GetLiveCount()), 50.0 * 29.0 / 30.0, 1.0);
}

TEST_F(DustRingTest, ACallAfterAnIdleGapLaunchesNothingAndTheNextOneFrame) {
    Frames(3, true);
    Frames(45, false);  // 1.5 s without a call; the particles of life 2 live on
    const size_t before = m_Ring->GetLiveCount();
    ASSERT_GT(before, 0u);
    Frame(true);
    EXPECT_EQ(m_Ring->GetLiveCount(), before);
    Frame(true);
    EXPECT_NEAR(double(m_Ring->GetLiveCount() - before), 50.0 / 30.0, 1.0);
    // A size of 0 or less launches nothing.
    const size_t now = m_Ring->GetLiveCount();
    Frame(true, 0.0f);
    Frame(true, -1.0f);
    EXPECT_EQ(m_Ring->GetLiveCount(), now);
}

TEST_F(DustRingTest, ParticlesLeaveOutwardsAtVelOutAndUpwardsAtVelUp) {
    Frames(3, true, 10.0f);
    ASSERT_GT(m_Ring->GetLiveCount(), 10u);
    const auto& pool = m_Ring->GetParticles();
    for (size_t i = pool.GetFirstLive(); i < pool.GetSize(); ++i) {
        const Vec3 v = pool[i].m_Velocity;
        EXPECT_NEAR(v.x * v.x + v.z * v.z, 100.0f, 1e-2f);
        EXPECT_FLOAT_EQ(v.y, 1.0f);
    }
}

TEST_F(DustRingTest, AParticleFadesInAndOutAndAnEmptyRingKeepsAUnitBox) {
    Frames(2, true);
    ASSERT_GT(m_Ring->GetLiveCount(), 0u);
    // Full alpha at half its life of 2 s.
    Frames(29, false);
    const auto& pool = m_Ring->GetParticles();
    const ParticleMoving& p = pool[pool.GetFirstLive()];
    EXPECT_NEAR(p.m_Time, 1.0f, 0.05f);
    EXPECT_GE(p.m_Colour >> 24, 0xFDu);
    Frames(40, false);
    EXPECT_EQ(m_Ring->GetLiveCount(), 0u);
    float minimum[3], maximum[3];
    m_Ring->GetWorldBox(minimum, maximum);
    EXPECT_EQ(minimum[0], -1.0f);
    EXPECT_EQ(minimum[1], -1.0f);
    EXPECT_EQ(maximum[2], 1.0f);
}

TEST_F(DustRingTest, ADirectionAlongTheNormalIsDrawnAgainOrSkipped) {
    // A zero normal's radial part is the draw itself; a normal of enormous length makes every
    // radial part non-finite: the particles are skipped rather than launched at infinity.
    Frame(true);
    m_Clock.Advance();
    m_Ring->Start({0, 0, 0}, {0, 1e30f, 0}, 1.0f);
    const auto& pool = m_Ring->GetParticles();
    for (size_t i = pool.GetFirstLive(); i < pool.GetSize(); ++i)
        EXPECT_TRUE(std::isfinite(pool[i].m_Velocity.x) && std::isfinite(pool[i].m_Velocity.z));
}

}  // namespace
