// The burning flare: its strength over the four burn times, the flame and smoke it emits on its
// own clock, their lives, sizes, climb and fades, the light only with dynamic lights, the end,
// and a flare read back past its first burn time catching up at once.
#include <gtest/gtest.h>

#include <cmath>

#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "tests/particles/ResourceTeardown.h"
#include "particles/resources/ResourceParticleFlare.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemFlare.h"
#include "resources/ResourceManager.h"
#include "world/WorldObjectLight.h"

namespace {

class FlareTest : public ::testing::Test {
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
        SetParticleHost({nullptr, [] { return 0; }, nullptr, nullptr});  // no lights unless asked
        m_Resource = new ResourceParticleFlare;  // "Flare_Resource"
        m_Resource->DeclareVariables();
        m_Resource->m_SmokeLife = 1.0f;
    }
    void TearDown() override {
        SetParticleHost({});
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        GameTime::SetRealTimeSource(nullptr);
        DestroyTuningAndResources();
    }
    void Step(double seconds) {
        s_Seconds += seconds;
        m_Clock.Advance();
    }
    static long double Stopwatch() { return s_Seconds; }
    static inline long double s_Seconds = 0;
    GameTime m_Clock;
    GameObjectList m_Objects;
    ResourceParticleFlare* m_Resource = nullptr;
};

TEST_F(FlareTest, TheStrengthRampsUpHoldsAndRampsDown) {
    const struct {
        float time, strength;
    } cases[] = {{0.5f, 0.0f}, {1.0f, 0.0f}, {1.5f, 0.5f}, {2.0f, 1.0f}, {3.9f, 1.0f}, {4.5f, 0.5f}, {5.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ParticleSystemFlare::Strength(*m_Resource, c.time), c.strength) << c.time;
    // Equal burn times skip the ramp.
    m_Resource->m_BurnTime1 = m_Resource->m_BurnTime0;
    EXPECT_FLOAT_EQ(ParticleSystemFlare::Strength(*m_Resource, 1.0f), 1.0f);
}

TEST_F(FlareTest, NothingIsEmittedAtTheFirstBurnTimeAndDueParticlesStrictlyBeforeTheClock) {
    m_Resource->m_FlareRate = 8.0f;  // one every 0.125 s
    m_Resource->m_FlareLife = 100.0f;
    ParticleSystemFlare flare;
    ASSERT_EQ(flare.GetResource(), m_Resource);
    Matrix44 carrier;
    flare.SetMatrix(&carrier);
    flare.SetTime(0.9f);
    Step(0.1);  // the clock reaches 1.0: strength 0
    flare.Process();
    EXPECT_TRUE(flare.GetFlames().empty());
    EXPECT_TRUE(flare.GetSmoke().empty());
    // At full strength the flames due strictly before the clock: 1.0 ... 1.875 at 2.0, then
    // 2.0 and 2.125 at 2.25 (the one due at 2.25 waits).
    const struct {
        float from;
        size_t laid;
    } frames[] = {{1.9f, 8}, {2.15f, 2}};
    size_t count = 0;
    for (const auto& f : frames) {
        flare.SetTime(f.from);
        Step(0.1);
        flare.Process();
        count += f.laid;
        EXPECT_EQ(flare.GetFlames().size(), count) << f.from;
    }
}

TEST_F(FlareTest, AWeakFlameLivesShorterAndClimbsLess) {
    m_Resource->m_FlareRate = 0.1f;  // one flame, the next due at 11 s
    m_Resource->m_FlareLife = 2.0f;
    ParticleSystemFlare flare;
    Matrix44 carrier;
    flare.SetMatrix(&carrier);
    flare.SetTime(1.45f);
    Step(0.1);  // 1.55: one flame due at 1.0, born at strength 0.55
    flare.Process();
    ASSERT_EQ(flare.GetFlames().size(), 1u);
    const float kp = flare.GetFlames().front().m_Velocity.x;
    EXPECT_NEAR(kp, 0.55f, 1e-5f);
    // It lives 2 x 0.55 s (half way at age 0.55) and climbs less than 2 x 0.55 units.
    EXPECT_NEAR(flare.GetFlames().front().m_Position.y, 0.55f, 1e-5f);
    float highest = 0.0f;
    int frames = 0;
    for (; frames < 20 && !flare.GetFlames().empty(); ++frames) {
        highest = std::max(highest, flare.GetFlames().front().m_Position.y);
        Step(0.1);
        flare.Process();
    }
    EXPECT_EQ(frames, 6);  // ages 0.65 ... 1.05 drawn, 1.15 past its life
    EXPECT_LT(highest, 2.0f * kp);
}

TEST_F(FlareTest, SmokeFadesInAndOutAndTheFlareEndsWhenEmpty) {
    m_Resource->m_SmokeRate = 2.0f;
    ParticleSystemFlare flare;
    Matrix44 carrier;
    flare.SetMatrix(&carrier);
    flare.SetTime(1.05f);
    Step(0.05);  // 1.1: one puff due at 1.0, aged 0.1 then updated
    flare.Process();
    ASSERT_EQ(flare.GetSmoke().size(), 1u);
    const struct {
        float u;
        uint32_t alpha;
    } fades[] = {{0.0f, 0u}, {0.5f, 255u}, {0.25f, 191u}};
    for (const auto& f : fades) {
        const double a = double(4.0f * f.u * (1.0f - f.u)) * 4278190080.0;
        EXPECT_EQ(uint32_t(a) >> 24, f.alpha) << f.u;
    }
    EXPECT_EQ(flare.GetSmoke().front().m_Colour >> 24, 91u);  // coloured at age 0.1: 4u(1 - u) = 0.36
    int frames = 0;
    while (!flare.IsFinished() && frames < 400) {
        Step(0.05);
        flare.Process();
        ++frames;
        if (flare.GetTime() > 5.0f && !flare.GetSmoke().empty()) {
            EXPECT_FALSE(flare.IsFinished());
        }
    }
    EXPECT_TRUE(flare.IsFinished());
    EXPECT_GT(flare.GetTime(), 5.0f);
}

TEST_F(FlareTest, WithoutAMatrixNothingIsEmittedAndALoadPastTheStartCatchesUp) {
    ParticleSystemFlare flare;
    flare.SetTime(2.0f);
    Step(0.1);
    flare.Process();
    EXPECT_TRUE(flare.GetFlames().empty());

    flare.DeclareVariables();
    FindMember<PQVariableFloat>(flare.GetVariableSet(), "Time")->FromString("3", true);
    flare.ReadVariables();
    Matrix44 carrier;
    flare.SetMatrix(&carrier);
    Step(0.1);
    flare.Process();  // every flame due from 1.0 to 3.1 at 10 a second, the old ones gone at once
    EXPECT_FALSE(flare.GetFlames().empty());
    EXPECT_LE(flare.GetFlames().size(), 11u);
    EXPECT_FALSE(flare.GetSmoke().empty());
}

TEST_F(FlareTest, TheLightIsMadeOnlyWithDynamicLightsAndFollowsTheBurn) {
    {
        ParticleSystemFlare dark;
        EXPECT_EQ(dark.GetLight(), nullptr);
    }
    SetParticleHost({nullptr, [] { return 2; }, nullptr, nullptr});
    ParticleSystemFlare flare;
    ASSERT_NE(flare.GetLight(), nullptr);
    Matrix44 carrier;
    flare.SetMatrix(&carrier);
    Step(0.1);
    flare.Process();  // before the first burn time: off
    EXPECT_FALSE(flare.GetLight()->IsOn());
    flare.SetTime(2.5f);
    Step(0.1);
    flare.Process();
    EXPECT_TRUE(flare.GetLight()->IsOn());
    EXPECT_GE(flare.GetLight()->GetRange(), 10.0f);
    EXPECT_LE(flare.GetLight()->GetRange(), 20.0f);
}

}  // namespace
