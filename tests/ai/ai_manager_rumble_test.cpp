// The rumble the charging bugs add up to: the mean contribution times the tuning factor, eased in
// by the number of contributors and capped at 1, times the script's ramp.
#include <gtest/gtest.h>

#include "ai/AIManager.h"
#include "game/objects/GameTime.h"
#include "packages/tuning/TuningDataManager.h"

namespace {

class AIManagerRumble : public ::testing::Test {
protected:
    void SetUp() override {
        GameTime::SetSessionClock(&m_Clock);
        m_Clock.Reset(0.0);
    }
    void TearDown() override {
        GameTime::SetSessionClock(nullptr);
        TuningDataManager::DestroyInstance();
    }
    void At(double time) { m_Clock.Reset(time); }
    GameTime m_Clock{true};
};

TEST_F(AIManagerRumble, TheFactorIsTheEasedMeanContributionTimesTheTuningFactor) {
    struct Case {
        int bugs;
        float each;
        float factor;
    };
    // The tuning factor "WarriorRumbleVolumeFactor" is 4 by default; past time 0 a new
    // manager's ramp multiplier is 1.
    const Case cases[] = {{0, 0.0f, 0.0f},
                          {3, -2.0f, -0.06f},  // nothing, or less: the sum itself
                          {100, 0.1f, 0.4f},   // all contribute: no easing
                          {50, 0.2f, 0.6f},    // half: eased by (1 - 0.25) / 0.5
                          {10, 0.5f, 0.38f},   // a tenth: eased by 1.9
                          {1, 50.0f, 1.0f}};   // capped
    At(1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bugs);
        AIManager manager;
        for (int i = 0; i < c.bugs; ++i) manager.AddRumble(c.each, 1);
        EXPECT_NEAR(manager.GetRumbleVolumeFactor(), c.factor, 1e-5);
        // The bugs that stop charging take their contributions back.
        for (int i = 0; i < c.bugs; ++i) manager.AddRumble(-c.each, -1);
        EXPECT_EQ(manager.GetRumbleCount(), 0);
        EXPECT_NEAR(manager.GetRumbleVolumeFactor(), 0.0f, 1e-6);
    }
}

TEST_F(AIManagerRumble, TheRampRunsFromTheMultiplierInForceToItsTargetAndHoldsIt) {
    AIManager manager;
    At(0.0);
    EXPECT_EQ(manager.GetRumbleRampMultiplier(), 1.0f);  // a new manager: its end volume
    At(10.0);
    manager.SetRumbleRamp(0.0f, 2.0f);
    struct Step {
        double time;
        float multiplier;
    };
    const Step ramp[] = {{10.0, 1.0f}, {11.0, 0.5f}, {11.5, 0.25f}, {12.0, 0.0f}, {50.0, 0.0f}};
    for (const Step& s : ramp) {
        At(s.time);
        EXPECT_NEAR(manager.GetRumbleRampMultiplier(), s.multiplier, 1e-6) << s.time;
    }
    // Ten bugs at 0.5 each: 0.38 times the ramp.
    for (int i = 0; i < 10; ++i) manager.AddRumble(0.5f, 1);
    At(60.0);
    manager.SetRumbleRamp(1.0f, 4.0f);
    At(61.0);
    EXPECT_NEAR(manager.GetRumbleVolumeFactor(), 0.38f * 0.25f, 1e-5);
    // A new ramp asked half way starts from where the old one stands.
    manager.SetRumbleRamp(0.0f, 1.0f);
    EXPECT_NEAR(manager.GetRumbleRampMultiplier(), 0.25f, 1e-6);
}

TEST_F(AIManagerRumble, ARampOfNoLengthGivesItsTargetAtOnce) {
    AIManager manager;
    for (float duration : {0.0f, -3.0f}) {
        At(5.0);
        manager.SetRumbleRamp(0.2f, duration);
        // At the very instant it was asked, not only once the time has moved on.
        EXPECT_NEAR(manager.GetRumbleRampMultiplier(), 0.2f, 1e-6) << duration;
        At(6.0);
        EXPECT_NEAR(manager.GetRumbleRampMultiplier(), 0.2f, 1e-6) << duration;
        manager.SetRumbleRamp(1.0f, 0.0f);
    }
}

}  // namespace
