// The rumble the charging bugs add up to: the mean contribution times the tuning factor, eased in
// by the number of contributors and capped at 1.
#include <gtest/gtest.h>

#include "ai/AIManager.h"
#include "packages/tuning/TuningDataManager.h"

namespace {

TEST(AIManagerRumble, TheFactorIsTheEasedMeanContributionTimesTheTuningFactor) {
    struct Case {
        int bugs;
        float each;
        float factor;
    };
    // The tuning factor "WarriorRumbleVolumeFactor" is 4 by default.
    const Case cases[] = {{0, 0.0f, 0.0f},
                          {3, -2.0f, -0.06f},  // nothing, or less: the sum itself
                          {100, 0.1f, 0.4f},   // all contribute: no easing
                          {50, 0.2f, 0.6f},    // half: eased by (1 - 0.25) / 0.5
                          {1, 50.0f, 1.0f}};   // capped
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bugs);
        AIManager manager;
        for (int i = 0; i < c.bugs; ++i) manager.AddRumbleContribution(c.each);
        EXPECT_NEAR(manager.GetRumbleVolumeFactor(), c.factor, 1e-5);
        manager.ResetRumble();
        EXPECT_EQ(manager.GetRumbleVolumeFactor(), 0.0f);
    }
    TuningDataManager::DestroyInstance();
}

}  // namespace
