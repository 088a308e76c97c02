// The objective actions that wait: for a time on the objective manager's clock, for a level
// trigger, for an entity's speech to end and for the use of a usable box.
#include <gtest/gtest.h>

#include <string>

#include "Multiplayer/MultiplayerGame.h"
#include "ai/AIAction.h"
#include "ai/actions/AIActionsObjectLife.h"
#include "audio/SpeechQueueManager.h"
#include "objective_kinds_support.h"
#include "objectives/ObjectiveActionWait.h"
#include "objectives/WorldObjectUsableAABB.h"

namespace {

using namespace objective_test;

class WaitActionTest : public ObjectiveKindsTest {
protected:
    void TearDown() override {
        ObjectiveKindsTest::TearDown();
        SpeechQueueManager::DestroyInstance();
        SetMultiplayerJoined(false);
    }
    // The manager's clock moves by its own frames.
    void ManagerFrames(int frames) {
        for (int i = 0; i < frames; ++i) ObjectiveManager::Instance().Process(m_Clock.GetStep());
    }
};

TEST_F(WaitActionTest, AWaitEndsOnTheManagersClockAndShowsItsCountdown) {
    Load(Object("ObjectiveActionWait", "Wait_Ten", "\tTime: { \"10\" }\n\tShowCountdown: { \"1\" }\n") +
         Object("ObjectiveActionWait", "Wait_Quiet", "\tTime: { \"0.5\" }\n"));
    auto* wait = Find<ObjectiveActionWait>("Wait_Ten");
    ObjectiveManager& manager = ObjectiveManager::Instance();
    manager.Process(2.0);
    wait->Trigger();
    EXPECT_EQ(wait->m_StartTime, 2.0);
    EXPECT_TRUE(HUDManager::Instance().IsObjectiveTimerShown());
    manager.Process(9.5);
    EXPECT_TRUE(wait->Process());
    manager.Process(0.5);  // exactly 10 s after the start
    EXPECT_FALSE(wait->Process());
    EXPECT_TRUE(wait->IsComplete());
    // Complete: a later trigger starts nothing over.
    wait->Trigger();
    EXPECT_EQ(wait->m_StartTime, 2.0);

    HUDManager::Instance().ShowObjectiveTimer(false);
    auto* quiet = Find<ObjectiveActionWait>("Wait_Quiet");
    quiet->Trigger();
    manager.Process(0.25);
    EXPECT_TRUE(quiet->Process());
    EXPECT_FALSE(HUDManager::Instance().IsObjectiveTimerShown());

    // The start travels with a quick save.
    WriteSavedState(*wait);
    EXPECT_EQ(Saved(*wait, "StartTime")->ToString(), "2");
}

TEST_F(WaitActionTest, ATriggerWaitEndsWhenSwitchedOnOrAfterItsTimeout) {
    Load(Object("ObjectiveActionWaitForTrigger", "Wait_Lever", "\tTimeoutLength: { \"0.05\" }\n") +
         Object("ObjectiveActionWaitForTrigger", "Wait_Never", "\tTimeoutLength: { \"0.05\" }\n") +
         "class_AIA_SetActive:\n{\n\t__GUID: { \"Switch_Lever\" }\n\tTarget: { \"Wait_Lever\" }\n}\n");
    auto* lever = Find<ObjectiveActionWaitForTrigger>("Wait_Lever");
    auto* never = Find<ObjectiveActionWaitForTrigger>("Wait_Never");
    EXPECT_FALSE(lever->IsActive());
    lever->Trigger();
    never->Trigger();
    // Switched on before its first step: it ends at that step.
    Find<AIAction>("Switch_Lever")->Run(nullptr);
    EXPECT_TRUE(lever->IsActive());
    EXPECT_FALSE(StepOnce(*lever));
    EXPECT_TRUE(lever->IsComplete());
    // Never switched on: counted down while not below 0, then one more step.
    EXPECT_EQ(RunOut(*never), 3);
    EXPECT_TRUE(never->IsComplete());

    // Every read switches it off again; a quick save keeps the switch and the time left.
    lever->ReadVariables();
    EXPECT_FALSE(lever->IsActive());
    lever->SetActive(true);
    WriteSavedState(*lever);
    EXPECT_EQ(Saved(*lever, "GetIsActive")->ToString(), "1");
    lever->SetActive(false);
    ReadSavedState(*lever);
    EXPECT_TRUE(lever->IsActive());
}

TEST_F(WaitActionTest, ASpeechWaitEndsWithTheQueueItsSpeakerOrItsTimeout) {
    auto* speaker = Make<AITestEntity>("Sergeant_Vell");
    Load(Object("ObjectiveActionWaitForSpeechToEnd", "Wait_Vell",
                "\tEntity: { \"Sergeant_Vell\" }\n\tTimeoutPeriod: { \"0.05\" }\n") +
         Object("ObjectiveActionWaitForSpeechToEnd", "Wait_Nobody") +
         Object("ObjectiveActionWaitForSpeechToEnd", "Wait_Finishes", "\tEntity: { \"Sergeant_Vell\" }\n"));
    // A speaker that never spoke has a fresh, unfinished queue: the time-out ends the wait.
    auto* timed = Find<ObjectiveActionWaitForSpeechToEnd>("Wait_Vell");
    timed->Trigger();
    EXPECT_EQ(timed->m_TimeLeft, 0.05);
    EXPECT_EQ(RunOut(*timed), 3);
    EXPECT_TRUE(timed->IsComplete());

    auto* nobody = Find<ObjectiveActionWaitForSpeechToEnd>("Wait_Nobody");
    nobody->Trigger();
    EXPECT_FALSE(StepOnce(*nobody));
    EXPECT_TRUE(nobody->IsComplete());

    auto* finishes = Find<ObjectiveActionWaitForSpeechToEnd>("Wait_Finishes");
    finishes->Trigger();
    EXPECT_EQ(finishes->m_TimeLeft, 300.0);
    EXPECT_TRUE(StepOnce(*finishes));
    SpeechQueueManager::Instance().GetQueue(speaker)->Update();  // nothing left to say
    EXPECT_FALSE(StepOnce(*finishes));

    // A speaker that goes has finished speaking.
    auto* gone = Make<ObjectiveActionWaitForSpeechToEnd>("Wait_Gone");
    auto* leaving = Make<AITestEntity>("Runner_Tamsin");
    gone->SetEntity(leaving);
    gone->Trigger();
    EXPECT_TRUE(StepOnce(*gone));
    delete leaving;
    EXPECT_FALSE(StepOnce(*gone));
}

TEST_F(WaitActionTest, AnObjectUseWaitCountsOnlyAUseAfterItsTrigger) {
    auto* winch = Make<WorldObjectUsableAABB>("Winch_Cinder");
    Load(Object("ObjectiveActionWaitForObjectUse", "Wait_Winch", "\tTarget: { \"Winch_Cinder\" }\n") +
         Object("ObjectiveActionWaitForObjectUse", "Wait_Nothing"));
    ObjectiveManager& manager = ObjectiveManager::Instance();
    auto* wait = Find<ObjectiveActionWaitForObjectUse>("Wait_Winch");
    ASSERT_EQ(wait->GetTarget(), winch);
    EXPECT_FALSE(winch->GetUsableFlag());
    // Used before the wait began: its trigger awaits the use afresh.
    manager.AwaitObjectUse("Winch_Cinder");
    manager.SetObjectUsed("Winch_Cinder");
    wait->Trigger();
    EXPECT_TRUE(winch->GetUsableFlag());
    EXPECT_TRUE(StepOnce(*wait));
    manager.SetObjectUsed("Winch_Cinder");
    EXPECT_FALSE(StepOnce(*wait));
    EXPECT_TRUE(wait->IsComplete());
    EXPECT_FALSE(winch->GetUsableFlag());
    // Single player forgets the use.
    EXPECT_EQ(manager.GetUsedObjects().count("Winch_Cinder"), 0u);

    auto* nothing = Find<ObjectiveActionWaitForObjectUse>("Wait_Nothing");
    nothing->Trigger();
    EXPECT_FALSE(StepOnce(*nothing));
    EXPECT_TRUE(nothing->IsComplete());
}

// In a joined game the use stays known for the game-state record, with the item used there.
TEST_F(WaitActionTest, AJoinedGameKeepsTheUseKnown) {
    MultiplayerClientGame game;
    SetMultiplayerJoined(true);
    Load(Object("AIPickupItemObjective", "Key_Cinder") +
         Object("WorldObjectUsableAABB", "Winch_Joined", "\tInvItem: { \"Key_Cinder\" }\n") +
         Object("ObjectiveActionWaitForObjectUse", "Wait_Joined", "\tTarget: { \"Winch_Joined\" }\n"));
    auto* wait = Find<ObjectiveActionWaitForObjectUse>("Wait_Joined");
    wait->Trigger();
    ObjectiveManager& manager = ObjectiveManager::Instance();
    manager.SetObjectUsed("Winch_Joined");
    EXPECT_FALSE(StepOnce(*wait));
    EXPECT_TRUE(manager.IsObjectUsed("Winch_Joined"));
    EXPECT_EQ(manager.GetItemUsedAt().at("Key_Cinder"), "Winch_Joined");
    SetMultiplayerJoined(false);
}

}  // namespace
