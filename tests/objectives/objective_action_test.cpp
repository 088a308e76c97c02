// Objective actions: the saved flags of the base, the script-action kind that runs its actions
// once, and the wait for a chat script with its timeout, its saved time left and a script that
// goes while it is waited for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIAction.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "objective_support.h"
#include "objectives/ObjectiveActionAIAction.h"
#include "objectives/ObjectiveActionWaitTillChatScriptFinished.h"

namespace {

using namespace objective_test;

// Each test makes its own actions and drives them by hand through Trigger, Process, ReadVariables
// and WriteVariables. The registry's phase is shared by all objects and decides whether saved
// flags move, so a test that enters a quick-save phase goes back to PHASE_RUNNING right after the
// one call that needs it.
class ObjectiveActionTest : public ObjectiveTest {};

TEST_F(ObjectiveActionTest, OrdersCountUpAndTheFlagsTravelOnlyWithAQuickSave) {
    auto* first = Make<TestStepAction>("Counted_A");
    auto* second = Make<TestStepAction>("Counted_B");
    // The numbers must be consecutive, so nothing else that takes an order may be made between the
    // two.
    EXPECT_EQ(second->GetOrder(), first->GetOrder() + 1.0f);

    // The set is asked for before the flags change, so the 0 checked below is the value from
    // before SetComplete.
    first->GetVariableSet();
    first->SetComplete(true);
    first->SetTriggered(true);
    first->WriteVariables();  // not a quick save: the flags stay as declared
    PQVariableSet* group =
        first->GetVariableSet()->FindAs<PQVariableSet>(ObjectiveAction::kQuickSaveGroup);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Find("Complete")->ToString(), "0");
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    first->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(group->Find("Complete")->ToString(), "1");
    EXPECT_EQ(group->Find("Triggered")->ToString(), "1");
    EXPECT_EQ(group->GetLockState(), 2);

    // Read back only while a quick save is read.
    group->Find("Complete")->FromString("0", true);
    // The group now says 0 while the object still says complete, so the two reads can be told
    // apart: this one, in the running phase, must leave the flag true, and the one in
    // PHASE_QUICKSAVE_READ must take the 0.
    first->ReadVariables();
    EXPECT_TRUE(first->IsComplete());
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    first->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_FALSE(first->IsComplete());
}

// Four names are listed. "Missing" matches no object and is dropped at load, which leaves three;
// "Gone" is deleted after the load, so the action has to notice that itself when it triggers and
// when it writes its list.
TEST_F(ObjectiveActionTest, ScriptActionsRunOnceAndThoseThatWentAreSkipped) {
    for (const char* name : {"Open_Gate", "Sound_Horn", "Gone"}) Make<AIAction>(name);
    Load(Object("ObjectiveActionAIAction", "Run_Them",
                "\tActions: " + List({"Open_Gate", "Missing", "Gone", "Sound_Horn"}) + "\n") +
         Object("ObjectiveActionAIAction", "Run_None"));
    auto* action = Find<ObjectiveActionAIAction>("Run_Them");
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(action->GetActions().size(), 3u);
    delete Find<Abstract>("Gone");
    action->Trigger();
    // The second call must change nothing: the run counts below stay at 1.
    action->Trigger();
    EXPECT_EQ(Find<AIAction>("Open_Gate")->GetRunCount(), 1u);
    EXPECT_EQ(Find<AIAction>("Sound_Horn")->GetRunCount(), 1u);
    EXPECT_TRUE(action->IsComplete());
    EXPECT_TRUE(action->IsTriggered());
    EXPECT_FALSE(action->Process());
    action->WriteVariables();
    auto* list = action->GetVariableSet()->FindAs<ObjectiveReferenceList>("Actions");
    // Writing rebuilds the list from the actions still alive, Open_Gate and Sound_Horn.
    EXPECT_EQ(list->GetCount(), 2u);

    // With no actions to run, the trigger alone completes it.
    auto* none = Find<ObjectiveActionAIAction>("Run_None");
    none->Trigger();
    EXPECT_TRUE(none->IsComplete());
}

// A restored "Triggered" keeps the actions from running again.
TEST_F(ObjectiveActionTest, ARestoredTriggeredFlagRunsNothing) {
    Make<AIAction>("Once");
    LoadSaved(Object(
        "ObjectiveActionAIAction", "Restored",
        "\tActions: " + List({"Once"}) + "\n\tQUICKSAVE:\n\t{\n\t\tTriggered: { \"1\" }\n\t}\n"));
    auto* action = Find<ObjectiveActionAIAction>("Restored");
    ASSERT_NE(action, nullptr);
    action->Trigger();
    EXPECT_EQ(Find<AIAction>("Once")->GetRunCount(), 0u);
    // Triggering still completes the action although nothing ran, so an objective restored at this
    // point is not held up.
    EXPECT_TRUE(action->IsComplete());
}

TEST_F(ObjectiveActionTest, TheChatScriptWaitEndsWithTheScriptOrItsTimeout) {
    struct Case {
        const char* what;
        bool script;
        float duration;
        double timeout;
        bool finishes;  // the script is spoken to its end after the first step
        // What Trigger makes of the timeout: at most the script's duration plus 2 s, or 60 s
        // without a script. So 300 becomes 22 for a 20 s script, while 0.51 is already shorter and
        // stays.
        double expectedTimeout;
        // For 3.01 s, 90 steps leave 0.01, the 91st goes below 0 and the 92nd answers false. For
        // 0.51 s the 16th step goes below 0 and the 17th ends it.
        int expectedFrames;  // Process steps until it answers false
    };
    const Case cases[] = {
        {"no script", false, 0, 300, false, 60, 1},
        {"the script finishes", true, 20, 300, true, 22, 2},
        // Counted down while not below 0, in steps of 1/30 s, then one more step to notice.
        {"the script's length", true, 1.01f, 300, false, 3.01, 92},
        {"a shorter timeout", true, 20, 0.51, false, 0.51, 17},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Objects of earlier cases are not deleted in the loop, so each pass needs names of its
        // own.
        const std::string suffix = std::to_string(n++);
        auto* wait = Make<ObjectiveActionWaitTillChatScriptFinished>("Wait_" + suffix);
        TestStandInScript* script = nullptr;
        if (c.script) {
            script = Make<TestStandInScript>("Talk_" + suffix);
            // Set before Trigger, which works out the timeout from it.
            script->m_Duration = c.duration;
            wait->SetScript(script);
        }
        wait->SetTimeoutPeriod(c.timeout);
        wait->Trigger();
        EXPECT_NEAR(wait->GetTimeoutPeriod(), c.expectedTimeout, 1e-6);
        EXPECT_NEAR(wait->GetTimeLeft(), c.expectedTimeout, 1e-6);
        int frames = 0;
        bool running = true;
        // The cap turns a wait that never ends into a wrong frame count instead of a hang.
        while (running && frames < 1000) {
            m_Clock.Advance();
            running = wait->Process();
            ++frames;
            // Set after the step, so the first Process still answers true and the second sees the
            // end: 2 frames.
            if (c.finishes && script) script->m_Finished = true;
        }
        EXPECT_EQ(frames, c.expectedFrames);
        EXPECT_TRUE(wait->IsComplete());
        // A second trigger keeps the time as it was.
        wait->SetTimeoutPeriod(1000);
        // Were the timeout worked out again, 1000 would be cut to the script's length plus 2 s, or
        // to 60 s.
        wait->Trigger();
        EXPECT_EQ(wait->GetTimeoutPeriod(), 1000);
    }
}

TEST_F(ObjectiveActionTest, AScriptThatGoesEndsTheWait) {
    auto* wait = Make<ObjectiveActionWaitTillChatScriptFinished>("Wait_Gone");
    auto* script = Make<TestStandInScript>("Talk_Gone");
    script->m_Duration = 30;
    wait->SetScript(script);
    wait->Trigger();
    m_Clock.Advance();
    EXPECT_TRUE(wait->Process());
    // The step before answered true with the script unfinished, so the false that follows comes
    // from the script's going. The wait must not keep a pointer to it, nor write its name
    // afterwards.
    delete script;
    EXPECT_FALSE(wait->Process());
    EXPECT_TRUE(wait->IsComplete());
    wait->WriteVariables();
    EXPECT_NE(wait->GetVariableSet()->Find("Script")->ToString(), "Talk_Gone");
}

// Only a chat script is waited for; the time left travels with a quick save.
TEST_F(ObjectiveActionTest, TheWaitReadsItsScriptAndSavedTime) {
    Make<AIAction>("Not_Speech");
    Load(Object("TestStandInScript", "Speech") +
         Object("ObjectiveActionWaitTillChatScriptFinished", "Wait_Read",
                "\tScript: { \"Speech\" }\n\tTimeoutPeriod: { \"40\" }\n") +
         Object("ObjectiveActionWaitTillChatScriptFinished", "Wait_Wrong",
                "\tScript: { \"Not_Speech\" }\n"));
    auto* wait = Find<ObjectiveActionWaitTillChatScriptFinished>("Wait_Read");
    EXPECT_EQ(wait->GetScriptObject(), Find<Abstract>("Speech"));
    EXPECT_EQ(wait->GetTimeoutPeriod(), 40.0);
    // The name resolves to a live object, but one of another kind, so the reference stays null.
    EXPECT_EQ(Find<ObjectiveActionWaitTillChatScriptFinished>("Wait_Wrong")->GetScript(), nullptr);

    wait->Trigger();
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    wait->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    auto* group = wait->GetVariableSet()->FindAs<PQVariableSet>(ObjectiveAction::kQuickSaveGroup);
    // The script's length counts as 0 here, so the 40 s read from the text is cut to 0 + 2 at the
    // trigger.
    EXPECT_EQ(group->Find("TimeLeft")->ToString(), "2");
    // 1.25 differs from the 2 s still held by the wait, so a read that did nothing would show, and
    // it is exact in binary, so it can be compared without a tolerance.
    group->Find("TimeLeft")->FromString("1.25", true);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    wait->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(wait->GetTimeLeft(), 1.25);
}

}  // namespace
