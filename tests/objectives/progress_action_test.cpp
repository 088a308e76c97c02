// The objective actions that steer the progression: collecting objective items and jumping to
// another objective.
#include <gtest/gtest.h>

#include <algorithm>

#include "ai/AIPickupItem.h"
#include "core/PQVariableList.h"
#include "objective_kinds_support.h"
#include "objectives/ObjectiveActionProgress.h"

namespace {

using namespace objective_test;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class ProgressActionTest : public ObjectiveKindsTest {};

TEST_F(ProgressActionTest, CollectingHoldsUntilEveryItemIsCollectedByName) {
    // Of the five listed names, "Missing" matches no loaded object and "Not_An_Item" is a
    // TestStepAction, so both are dropped on loading. Cell_A, Cell_B and Cell_C stay in the order
    // of the list.
    Load(Object("AIPickupItemObjective", "Cell_A") + Object("AIPickupItemObjective", "Cell_B") +
         Object("AIPickupItemObjective", "Cell_C") + Object("TestStepAction", "Not_An_Item") +
         Object("ObjectiveActionCollectItems", "Collect_Cells",
                "\tItemsToCollect: " + List({"Cell_A", "Cell_B", "Missing", "Not_An_Item", "Cell_C"}) + "\n") +
         Object("ObjectiveActionCollectItems", "Collect_None"));
    auto* collect = Find<ObjectiveActionCollectItems>("Collect_Cells");
    ASSERT_EQ(collect->GetItemNames(), (std::vector<std::string>{"Cell_A", "Cell_B", "Cell_C"}));
    ObjectiveManager& manager = ObjectiveManager::Instance();
    collect->Trigger();
    // Collected out of list order on purpose: the action asks which names are held, not in what
    // sequence they came.
    manager.AddCollectedItem("Cell_B");
    EXPECT_TRUE(StepOnce(*collect));
    manager.AddCollectedItem("Cell_A");
    manager.AddCollectedItem("Cell_C");
    // All three were collected at one moment, but no step ran then. With Cell_A removed two of
    // three are left, so the next step must still report running.
    manager.RemoveCollectedItem("Cell_A");  // dropped again
    EXPECT_TRUE(StepOnce(*collect));
    manager.AddCollectedItem("Cell_A");
    // An item deleted once it was taken still counts by its name.
    delete Find<Abstract>("Cell_C");
    EXPECT_FALSE(StepOnce(*collect));
    EXPECT_TRUE(collect->IsComplete());
    // Writing back yields three entries: the two dropped names do not return, and Cell_C keeps its
    // entry although its object is deleted.
    collect->WriteVariables();
    EXPECT_EQ(collect->GetVariableSet()->FindAs<ObjectiveReferenceList>("ItemsToCollect")->GetCount(), 3u);

    // With no items to wait for, the first step already reports the end, even without a Trigger.
    EXPECT_FALSE(StepOnce(*Find<ObjectiveActionCollectItems>("Collect_None")));
}

TEST_F(ProgressActionTest, AJumpRunsTheEndPhaseThenTheNamedObjective) {
    // Jump_Seven gives no EndStateToProcess, so this also pins the default: the current objective
    // goes through its partial failure phase before the jump.
    Load(Step("Fail_Step", 1) + Object("ObjectiveActionJumpToObjective", "Jump_Seven", "\tObjectiveNumber: { \"7\" }\n") +
         Object("Objective", "Task_One", "\tNumber: { \"1\" }\n\tPartialFail:\n\t{\n\t\tActions: " + List({"Fail_Step"}) +
                                             "\n\t}\n") +
         Object("Objective", "Task_Two", "\tNumber: { \"2\" }\n") + Object("Objective", "Task_Seven", "\tNumber: { \"7\" }\n"));
    StartLevel();
    ObjectiveManager& manager = ObjectiveManager::Instance();
    Objective* one = Find<Objective>("Task_One");
    ASSERT_EQ(manager.GetCurrentObjective(), one);
    auto* jump = Find<ObjectiveActionJumpToObjective>("Jump_Seven");
    jump->Trigger();
    // A jump is complete as soon as Trigger returns, while the change of objective is still
    // pending; the manager holds the target number until the end phase is over.
    EXPECT_TRUE(jump->IsComplete());
    EXPECT_EQ(manager.GetJumpTarget(), 7.0f);
    EXPECT_EQ(StateOf(one), OBJECTIVESTATE_PARTIALFAILURE);
    EXPECT_NE(std::find(g_Log.begin(), g_Log.end(), "trigger Fail_Step"), g_Log.end());
    // The limit of 10 frames turns a jump that never happens into a failed expectation instead of
    // an endless loop.
    for (int frame = 0; frame < 10 && manager.GetCurrentObjective() == one; ++frame) Frame();
    // Task_Two comes next by number, so reaching Task_Seven shows that the target was followed and
    // not the usual order.
    EXPECT_EQ(manager.GetCurrentObjective(), Find<Objective>("Task_Seven"));
    EXPECT_FALSE(jump->Process());
}

TEST_F(ProgressActionTest, AJumpWithNoStateStartsTheCurrentObjectiveOverAndAnUnknownNumberIsIgnored) {
    Load(Step("Long_Intro", 100) +
         Object("ObjectiveActionJumpToObjective", "Jump_Over",
                "\tObjectiveNumber: { \"2\" }\n\tEndStateToProcess: { \"No state\" }\n") +
         Object("ObjectiveActionJumpToObjective", "Jump_Nowhere", "\tObjectiveNumber: { \"40\" }\n") +
         Object("Objective", "Task_One",
                "\tNumber: { \"1\" }\n\tPreamble:\n\t{\n\t\tActions: " + List({"Long_Intro"}) + "\n\t}\n") +
         Object("Objective", "Task_Two", "\tNumber: { \"2\" }\n"));
    StartLevel();
    ObjectiveManager& manager = ObjectiveManager::Instance();
    Objective* one = Find<Objective>("Task_One");
    // Starting the level may already have logged the intro, so the log is emptied to make the
    // count below cover the restart alone.
    g_Log.clear();
    Find<ObjectiveActionJumpToObjective>("Jump_Over")->Trigger();
    EXPECT_EQ(manager.GetJumpTarget(), 2.0f);
    // Started over in the phase it was in: no end phase.
    EXPECT_EQ(StateOf(one), OBJECTIVESTATE_PREAMBLE);
    EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "trigger Long_Intro"), 1);

    // Moves the target from 2 to 1 first. Number 40 belongs to no loaded objective, so a target
    // still at 1 afterwards shows that the second jump changed nothing.
    manager.JumpToObjective(1.0f, true);
    Find<ObjectiveActionJumpToObjective>("Jump_Nowhere")->Trigger();
    EXPECT_EQ(manager.GetJumpTarget(), 1.0f);
    EXPECT_EQ(StateOf(one), OBJECTIVESTATE_PARTIALFAILURE);
}

// The end phase entered may list the jump itself: it is done already and does not jump again.
TEST_F(ProgressActionTest, AJumpListedInItsOwnEndPhaseRunsOnce) {
    Load(Object("ObjectiveActionJumpToObjective", "Jump_Self", "\tObjectiveNumber: { \"2\" }\n") +
         Object("Objective", "Task_One",
                "\tNumber: { \"1\" }\n\tPartialFail:\n\t{\n\t\tActions: " + List({"Jump_Self"}) + "\n\t}\n") +
         Object("Objective", "Task_Two", "\tNumber: { \"2\" }\n"));
    StartLevel();
    // Triggered by hand because Task_One lists the jump in its end phase alone, which nothing else
    // here would enter.
    Find<ObjectiveActionJumpToObjective>("Jump_Self")->Trigger();
    EXPECT_EQ(StateOf(Find<Objective>("Task_One")), OBJECTIVESTATE_PARTIALFAILURE);
}

}  // namespace
