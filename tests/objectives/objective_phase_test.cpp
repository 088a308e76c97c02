// An objective's phases with sub-objectives: the frames an empty objective takes, the countdown
// of a timed Main phase on the HUD's timer and what its end enters, a last sub-objective that
// finishes as the time runs out, the Numbers of objectives across levels, and a total failure's
// end: the register's flags and the screen asked for by the game mode, once the interface is not
// busy.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ai/RegisterManager.h"
#include "core/GameMode.h"
#include "objective_support.h"
#include "objectives/ObjectiveHooks.h"
#include "objectives/SubObjective.h"
#include "render/screen/TextElement.h"
#include "ui/UIManager.h"
#include "ui/UIScreen.h"

namespace {

using namespace objective_test;

class ObjectivePhaseTest : public ObjectiveTest {
protected:
    void SetUp() override {
        ObjectiveTest::SetUp();
        HUDManager::Instance().CreateMarkers();
        HUDManager::Instance().CreateLevelElements();
    }
    void TearDown() override {
        ObjectiveTest::TearDown();
        SetGameMode(GAMEMODE_CAMPAIGN);
        UIManager::DestroyInstance();
        SetObjectiveHooks({});
    }

    // A sub-objective whose one action runs for that many frames.
    SubObjective* Sub(const std::string& name, int frames) {
        auto* action = Make<TestStepAction>(name + "_Act");
        action->m_Frames = frames;
        auto* sub = Make<SubObjective>(name);
        sub->SetActions({action});
        return sub;
    }
    // A timed objective with one sub-objective and a one-frame action in each ending phase.
    Objective* Timed(const std::string& name, double seconds, eObjectiveState failState, int subFrames) {
        auto* objective = Make<Objective>(name);
        objective->SetNumber(1);
        objective->SetTimed(true);
        objective->SetTimeToComplete(seconds);
        objective->SetFailState(failState);
        objective->SetSubObjectives({Sub(name + "_Sub", subFrames)});
        for (auto [list, phase] : {std::pair{Objective::LIST_SUCCESS, "Won"}, {Objective::LIST_PARTIALFAIL, "Fallback"},
                                   {Objective::LIST_TOTALFAIL, "Lost"}}) {
            auto* action = Make<TestStepAction>(name + "_" + phase);
            objective->SetActions(list, {action});
        }
        return objective;
    }
    static const HudTextElement* Timer() { return HUDManager::Instance().GetElements().objectiveTimer; }
    static int StateId(const Objective* objective) { return objective->GetState()->GetId(); }
};

// Trigger: Preamble's list is at its end, Main is entered and the objective announced; the next
// frame finds no sub-objective and enters Success; the one after ends it.
TEST_F(ObjectivePhaseTest, AnObjectiveWithoutActionsEndsInThreeFrames) {
    auto* objective = Make<Objective>("Bare");
    StartLevel();
    EXPECT_EQ(objective->GetState(), ObjectiveState_Main::Instance());
    EXPECT_EQ(ObjectiveManager::Instance().GetAnnouncementCount(), 1u);
    Frame();
    EXPECT_EQ(objective->GetState(), ObjectiveState_Success::Instance());
    EXPECT_EQ(ObjectiveManager::Instance().GetCurrentObjective(), objective);
    Frame();
    EXPECT_EQ(ObjectiveManager::Instance().GetCurrentObjective(), nullptr);
}

// "TimeToComplete" 30 with "Partial failure": the HUD's timer counts down from 30 every frame;
// at 0 the PartialFail actions start and the timer goes; once they are done the next objective
// (by Number) runs.
TEST_F(ObjectivePhaseTest, ATimedObjectiveCountsDownThenFailsPartiallyAndTheNextRuns) {
    Objective* objective = Timed("Hold", 30.0, OBJECTIVESTATE_PARTIALFAILURE, 100000);
    auto* after = Make<Objective>("After");
    after->SetNumber(2);
    StartLevel();
    ASSERT_EQ(StateId(objective), OBJECTIVESTATE_MAIN);
    EXPECT_TRUE(HUDManager::Instance().IsObjectiveTimerShown());
    EXPECT_EQ(Timer()->text, L"00:30:00");
    int mainFrames = 0;
    std::wstring last = Timer()->text;
    while (StateId(objective) == OBJECTIVESTATE_MAIN && mainFrames < 1000) {
        Frame();
        ++mainFrames;
        if (StateId(objective) != OBJECTIVESTATE_MAIN) break;
        ASSERT_NE(Timer()->text, last) << "frame " << mainFrames;  // told every frame
        last = Timer()->text;
        ASSERT_TRUE(HUDManager::Instance().IsObjectiveTimerShown());
    }
    // 30 s at a thirtieth of a second a frame (the sum of the steps may fall a hair short).
    EXPECT_GE(mainFrames, 900);
    EXPECT_LE(mainFrames, 901);
    EXPECT_EQ(StateId(objective), OBJECTIVESTATE_PARTIALFAILURE);
    EXPECT_FALSE(HUDManager::Instance().IsObjectiveTimerShown());
    EXPECT_LE(objective->GetTimeLeft(), 0.0);
    // The fail phase is entered before the sub-objectives' step of that frame.
    EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "trigger Hold_Fallback"), 1);
    EXPECT_EQ(g_Log.back(), "process Hold_Sub_Act");
    for (int frame = 0; frame < 3 && ObjectiveManager::Instance().GetCurrentObjective() == objective; ++frame) Frame();
    EXPECT_EQ(ObjectiveManager::Instance().GetCurrentObjective(), after);
}

// What a countdown's end leads to: the fail state's phase, unless the last sub-objective finishes
// in that very frame (Success replaces it, the fail phase's first action triggered once);
// "Complete" ends the objective in the next frame; "No state" keeps Main.
TEST_F(ObjectivePhaseTest, TheCountdownsEndEntersTheFailStateUnlessTheLastSubObjectiveFinishes) {
    struct Case {
        const char* what;
        eObjectiveState failState;
        int subFrames;  // the sub-objective's action runs its Process this many times before it ends
        int expectedState;
        std::vector<std::string> endingTriggers;
        bool endsNextFrame;
    };
    const Case cases[] = {
        {"a sub-objective still running", OBJECTIVESTATE_PARTIALFAILURE, 100, OBJECTIVESTATE_PARTIALFAILURE,
         {"trigger T_Fallback"}, false},
        {"the last one finishing then", OBJECTIVESTATE_PARTIALFAILURE, 1, OBJECTIVESTATE_SUCCESS,
         {"trigger T_Fallback", "trigger T_Won"}, false},
        {"\"Complete\"", OBJECTIVESTATE_COMPLETE, 100, OBJECTIVESTATE_COMPLETE, {}, true},
        {"\"No state\"", OBJECTIVESTATE_NOSTATE, 100, OBJECTIVESTATE_MAIN, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Abstract* object : m_Objects) delete ObjectRegistry::Instance().FindLive(object);
        m_Objects.clear();
        ObjectiveManager::DestroyInstance();
        // 0.05 s: the second Main step runs the time out.
        Objective* objective = Timed("T", 0.05, c.failState, c.subFrames);
        StartLevel();
        Frame();
        ASSERT_EQ(StateId(objective), OBJECTIVESTATE_MAIN);
        g_Log.clear();
        Frame();
        std::vector<std::string> endings;
        for (const std::string& line : g_Log)
            if (line.rfind("trigger", 0) == 0) endings.push_back(line);
        EXPECT_EQ(endings, c.endingTriggers);
        EXPECT_EQ(StateId(objective), c.expectedState);
        EXPECT_FALSE(HUDManager::Instance().IsObjectiveTimerShown());
        Frame();
        EXPECT_EQ(ObjectiveManager::Instance().GetCurrentObjective() == nullptr, c.endsNextFrame);
        EXPECT_EQ(StateId(objective), c.expectedState);
    }
}

// The counter that numbers objectives is never reset: a later level's objectives go on from where
// the earlier level's stopped.
TEST_F(ObjectivePhaseTest, NumbersContinueAcrossLevels) {
    const float first = Make<Objective>("Level_One_Objective")->GetNumber();
    for (Abstract* object : m_Objects) delete object;
    m_Objects.clear();
    ObjectiveManager::DestroyInstance();  // the level's session ends
    EXPECT_EQ(Make<Objective>("Level_Two_Objective")->GetNumber(), first + 1.0f);
}

// A total failure's end: its actions first; while the interface is active it waits; then by the
// game mode the register's campaign or other modes' success flag is cleared, the mission marked
// failed and the mission-end screen (29) or the level-attack score screen (5) asked for. It never
// ends.
TEST_F(ObjectivePhaseTest, ATotalFailureMarksTheMissionFailedAndAsksForTheScreenOfTheMode) {
    struct Case {
        eGameMode mode;
        bool uiActive;
        std::string expectedFlags;
        int expectedScreen;  // the interface's screen afterwards; 0: none
    };
    // The register's end-of-level flags as the case leaves them.
    static constexpr const char* kUntouched = "campaign won 1, mode won 1, failed 0";
    auto flags = [] {
        const RegisterManager& results = *RegisterManager::Instance();
        return "campaign won " + std::to_string(results.GetCampaignWon()) + ", mode won " +
               std::to_string(results.GetModeWon()) + ", failed " + std::to_string(results.GetFailed());
    };
    const Case cases[] = {
        {GAMEMODE_CAMPAIGN, false, "campaign won 0, mode won 1, failed 1", 29},
        {GAMEMODE_LEVELATTACK, false, "campaign won 1, mode won 0, failed 1", 5},
        {GAMEMODE_MULTIPLAYER, false, kUntouched, 0},
        {GAMEMODE_CAMPAIGN, true, kUntouched, UIManager::kPauseScreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.uiActive ? " with the interface active" : ""));
        for (Abstract* object : m_Objects) delete ObjectRegistry::Instance().FindLive(object);
        m_Objects.clear();
        ObjectiveManager::DestroyInstance();
        UIManager::DestroyInstance();
        RegisterManager::Instance()->SetCampaignWon(true);
        RegisterManager::Instance()->SetModeWon(true);
        RegisterManager::Instance()->SetFailed(false);
        SetGameMode(c.mode);
        UIManager& ui = UIManager::Instance();
        for (int id : {UIManager::kPauseScreen, UIManager::kLevelAttackScoreScreen, UIManager::kMissionEndScreen})
            ui.AddScreen(std::make_unique<UIScreen>(id));
        if (c.uiActive) {
            ui.ShowScreen(UIManager::kPauseScreen);
            ui.Update(0.0f);
        }
        // The interface opens what was asked for at its next update, as the application's loop does.
        auto frame = [&] {
            Frame();
            ui.Update(0.0f);
        };

        auto* objective = Make<Objective>("Doomed");
        auto* last = Make<TestStepAction>("Last_Stand");
        last->m_Frames = 1;
        objective->SetActions(Objective::LIST_TOTALFAIL, {last});
        StartLevel();
        objective->SetState(Objective::StateForEndState(OBJECTIVESTATE_TOTALFAILURE));
        frame();  // the action's last step
        frame();  // the list's end is noticed
        EXPECT_EQ(flags(), kUntouched);
        frame();
        EXPECT_EQ(flags(), c.expectedFlags);
        EXPECT_EQ(ui.GetCurrentScreenId(), c.expectedScreen);
        EXPECT_EQ(ui.IsVisible(), c.uiActive || c.expectedScreen != 0);
        for (int step = 0; step < 5; ++step) frame();
        EXPECT_EQ(ObjectiveManager::Instance().GetCurrentObjective(), objective);
        EXPECT_EQ(StateId(objective), OBJECTIVESTATE_TOTALFAILURE);
        // Asked for once: the interface is active from then on.
        EXPECT_EQ(flags(), c.expectedFlags);
    }
}

}  // namespace
