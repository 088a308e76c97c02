// The sample level's watches and its bellows group in a level run through the application's own
// services: the square's trigger box and the smithy door's older box come up switched on (they
// hold triggers and action lists) and check at their periods of game time; the bellows group
// lists exactly its two vents, each pointing back to it, and stays off until something starts it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AISpawnGroup.h"
#include "ai/AISpawnerBase.h"
#include "ai/AITriggerBox.h"
#include "ai/AITriggerBoxOLD.h"
#include "game/GameSession.h"
#include "tests/app/AppHooksSupport.h"

namespace {

const gfx::WindowHandle kWindow = reinterpret_cast<gfx::WindowHandle>(0x79);

long double g_Stopwatch = 0.0L;
long double Stopwatch() {
    return g_Stopwatch;
}

template <class T>
T* Named(const char* name) {
    return dynamic_cast<T*>(ObjectRegistry::Instance().FindByName(name));
}

class LevelWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        gfx::SetSystemFactory(nullptr);
        ASSERT_TRUE(RenderDevice::Instance().CreateD3D());
        RenderDevice::Instance().SelectMode(0, 0);
        RenderDevice::Instance().CreateForWindow(kWindow);
        m_Hooks.BuildLevelList();
    }
    void TearDown() override {
        GameTime::SetRealTimeSource(nullptr);
        gfx::SetSystemFactory(nullptr);
    }
    AppGame& App() { return m_Hooks.Get(); }

    AppHooks m_Hooks;
};

}  // namespace

TEST_F(LevelWatchTest, TheWatchesCheckAtTheirPeriodsAndTheBellowsGroupListsItsVents) {
    struct Seen {
        double time = 0;
        bool squareActive = false, doorActive = false;
        double squareNext = 0, doorNext = 0;
        std::vector<std::string> vents;
        bool ventsPointBack = true;
        bool groupSpawning = true;
    };
    std::vector<Seen> frames;
    GameTime::SetRealTimeSource(&Stopwatch);
    App().SetStepObserver([&](const std::string& step) {
        if (step != "Frame.Present") return;
        g_Stopwatch += 1.0L / 30.0L;
        GameSession* session = GameSession::GetCurrent();
        if (!session) return;
        session->GetClock().SetPaused(false);
        Seen seen;
        seen.time = session->GetClock().GetGameTime();
        if (auto* square = Named<AITriggerBox>("Cinderholt_SquareWatch")) {
            seen.squareActive = square->IsActive();
            seen.squareNext = square->GetNextCheckTime();
        }
        if (auto* door = Named<AITriggerBoxOLD>("Cinderholt_SmithyDoorWatch")) {
            seen.doorActive = door->IsActive();
            seen.doorNext = door->GetNextCheckTime();
        }
        if (auto* group = Named<AISpawnGroup>("Cinderholt_BellowsGroup")) {
            for (AISpawner* vent : group->GetSpawners()) {
                seen.vents.push_back(vent->GetName());
                seen.ventsPointBack = seen.ventsPointBack && vent->GetSpawnGroup() == group;
            }
            seen.groupSpawning = group->IsSpawning();
        }
        frames.push_back(seen);
    });
    UnattendedRun run;
    run.framesPerLevel = 90;
    App().SetUnattendedRun(run);
    App().SetQuit(false);
    App().SetLevelName("Level_Cinderholt");
    App().RunLevel();
    App().SetStepObserver(nullptr);
    ASSERT_EQ(frames.size(), 90u);
    const Seen& last = frames.back();
    ASSERT_GT(last.time, frames.front().time + 2.0);
    for (const Seen& seen : frames) {
        EXPECT_TRUE(seen.squareActive);
        EXPECT_TRUE(seen.doorActive);
        EXPECT_EQ(seen.vents, (std::vector<std::string>{"Cinderholt_BellowsVent_East", "Cinderholt_BellowsVent_West"}));
        EXPECT_TRUE(seen.ventsPointBack);
        EXPECT_FALSE(seen.groupSpawning);
        // Each box's next check lies within one period after the frame's time.
        EXPECT_GT(seen.squareNext, seen.time - 1e-6);
        EXPECT_LE(seen.squareNext, seen.time + 0.5 + 1e-6);
        EXPECT_GT(seen.doorNext, seen.time - 1.0 - 1e-6);
        EXPECT_LE(seen.doorNext, seen.time + 1.0 + 1e-6);
    }
    // The checks advanced the times as the level played.
    EXPECT_GT(last.squareNext, frames.front().squareNext + 1.5);
    EXPECT_GT(last.doorNext, frames.front().doorNext + 1.0);
}
