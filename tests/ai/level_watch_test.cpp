// The sample level's watches and its bellows group in a level run through the application's own
// services: the square's trigger box and the smithy door's older box come up switched on (they
// hold triggers and action lists) and check at their periods of game time; the square's watch
// finds the stray bellows standing there at its first check and spends its one firing on it; the
// bellows group lists exactly its two vents, each pointing back to it, and is switched on by the
// opening from the level's first frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIEntity.h"
#include "ai/AISpawnGroup.h"
#include "ai/AISpawnerBase.h"
#include "ai/AITrigger.h"
#include "ai/AITriggerBox.h"
#include "ai/AITriggerBoxOLD.h"
#include "game/GameSession.h"
#include "tests/app/AppHooksSupport.h"

namespace {

using LevelWatchTest = AppHooksTest;

}  // namespace

TEST_F(LevelWatchTest, TheWatchesCheckAtTheirPeriodsAndTheBellowsGroupListsItsVents) {
    struct Seen {
        double time = 0;
        bool squareActive = false, doorActive = false;
        double squareNext = 0, doorNext = 0;
        int32_t squareCallsLeft = -2;
        bool bellowsSeen = false;
        std::vector<std::string> vents;
        bool ventsPointBack = true;
        bool ventsCopyTheBellows = true;
        bool groupSpawning = false;
    };
    std::vector<Seen> frames;
    RunSampleLevel(90, [&](GameSession& session) {
        Seen seen;
        seen.time = session.GetClock().GetGameTime();
        if (auto* square = Named<AITriggerBox>("Cinderholt_SquareWatch")) {
            seen.squareActive = square->IsActive();
            seen.squareNext = square->GetNextCheckTime();
            for (AIEntity* entity : square->GetEntitiesLastInside())
                seen.bellowsSeen = seen.bellowsSeen || entity->GetName() == "Cinderholt_SquareBellows";
        }
        if (auto* trigger = Named<AITrigger>("Cinderholt_SquareWatch_Trigger")) {
            seen.squareCallsLeft = trigger->GetTimesToTrigger();
        }
        if (auto* door = Named<AITriggerBoxOLD>("Cinderholt_SmithyDoorWatch")) {
            seen.doorActive = door->IsActive();
            seen.doorNext = door->GetNextCheckTime();
        }
        if (auto* group = Named<AISpawnGroup>("Cinderholt_BellowsGroup")) {
            for (AISpawner* vent : group->GetSpawners()) {
                seen.vents.push_back(vent->GetName());
                seen.ventsPointBack = seen.ventsPointBack && vent->GetSpawnGroup() == group;
                const std::vector<AIEntity*> patterns = vent->GetTemplates();
                seen.ventsCopyTheBellows = seen.ventsCopyTheBellows && patterns.size() == 1 &&
                                           patterns[0]->GetName() == "Cinderholt_BellowsPattern";
            }
            seen.groupSpawning = group->IsSpawning();
        }
        frames.push_back(seen);
    });
    ASSERT_EQ(frames.size(), 90u);
    const Seen& last = frames.back();
    ASSERT_GT(last.time, frames.front().time + 2.0);
    for (const Seen& seen : frames) {
        EXPECT_TRUE(seen.squareActive);
        EXPECT_TRUE(seen.doorActive);
        EXPECT_EQ(seen.vents, (std::vector<std::string>{"Cinderholt_BellowsVent_East", "Cinderholt_BellowsVent_West"}));
        EXPECT_TRUE(seen.ventsPointBack);
        EXPECT_TRUE(seen.ventsCopyTheBellows);
        EXPECT_TRUE(seen.groupSpawning);
        // Each box's next check lies within one period after the frame's time.
        EXPECT_GT(seen.squareNext, seen.time - 1e-6);
        EXPECT_LE(seen.squareNext, seen.time + 0.5 + 1e-6);
        EXPECT_GT(seen.doorNext, seen.time - 1.0 - 1e-6);
        EXPECT_LE(seen.doorNext, seen.time + 1.0 + 1e-6);
    }
    // The watch's first check, within its period of the start, found the bellows and fired once;
    // it keeps finding it, and the trigger stays spent.
    EXPECT_EQ(frames.front().squareCallsLeft == 0, frames.front().bellowsSeen);
    bool fired = false;
    for (const Seen& seen : frames) {
        if (!fired && seen.squareCallsLeft == 0) {
            fired = true;
            EXPECT_LE(seen.time, frames.front().time + 0.5 + 1e-6);
        }
        if (fired) {
            EXPECT_EQ(seen.squareCallsLeft, 0);
            EXPECT_TRUE(seen.bellowsSeen);
        }
    }
    EXPECT_TRUE(fired) << "the square's watch never fired";
    // The checks advanced the times as the level played.
    EXPECT_GT(last.squareNext, frames.front().squareNext + 1.5);
    EXPECT_GT(last.doorNext, frames.front().doorNext + 1.0);
}
