// Objectives and their manager: the properties read and written back with the action lists in
// "Order", the saved phase and action position, the level start at game time 0 only, the
// Preamble's actions one after another and the spoken objective at its end, the progression by
// Number, "NextObjective" and jumps, and objects that went while they were listed.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ai/AIAction.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "game/ChatScript.h"
#include "objective_support.h"

namespace objective_test {
// Level text names its class as "class_TestStepAction", so the objects that Step() and Object()
// describe can be built by Load once the class has a builder under that name. TestPhaseChanger
// further down needs none, because its test makes it with new.
PQ_REGISTER_BUILDER(TestStepAction);
PQ_REGISTER_BUILDER(TestStandInScript);
}  // namespace objective_test

namespace {

using namespace objective_test;

// Reads the names from the objective's variable set, which is the form that gets written out,
// while Names reads the pointers the objective runs from. Tests compare both so that the two views
// cannot drift apart. The group and its "Actions" list must exist, since neither lookup is checked
// for null.
std::vector<std::string> ListNames(Objective& objective, const char* group) {
    auto* set = objective.GetVariableSet()->FindAs<PQVariableSet>(group);
    auto* list = set->FindAs<ObjectiveReferenceList>("Actions");
    std::vector<std::string> names;
    for (size_t i = 0; i < list->GetCount(); ++i) names.push_back(list->GetElementText(i));
    return names;
}

// Dereferences each entry, so it suits lists whose actions are all still alive.
std::vector<std::string> Names(const std::vector<ObjectiveAction*>& actions) {
    std::vector<std::string> names;
    for (ObjectiveAction* action : actions) names.push_back(action->GetName());
    return names;
}

class ObjectiveReadingTest : public ObjectiveTest {};

// Y has Order 1 and moves ahead of X and Z, which tie on 2 and stay in the order they stand in the
// text. "Missing" matches no object in the text, so four listed names become three actions.
TEST_F(ObjectiveReadingTest, PropertiesAreReadAndTheListsRunInOrder) {
    Load(Step("X", 0, "2") + Step("Y", 0, "1") + Step("Z", 0, "2") + Step("Win") +
         Object("TestStandInScript", "Briefing") +
         Object("Objective", "Reach_The_Ridge",
                "\tNumber: { \"4.5\" }\n\tDesigner Phase: { \"1\" }\n"
                "\tTimingInfo:\n\t{\n\t\tTimed: { \"1\" }\n\t\tTimeToComplete: { \"30\" }\n"
                "\t\tFailState: { \"Partial failure\" }\n\t}\n"
                "\tObjectiveRepeatInfo:\n\t{\n\t\tRepeatRadius: { \"12\" }\n\t}\n"
                "\tSpokenObjective: { \"Briefing\" }\n\tNextObjective: { \"9\" }\n"
                "\tPreamble:\n\t{\n\t\tActions: " +
                    List({"X", "Y", "Missing", "Z"}) +
                    "\n\t}\n"
                    "\tSuccess:\n\t{\n\t\tActions: " +
                    List({"Win"}) + "\n\t}\n"));
    auto* objective = Find<Objective>("Reach_The_Ridge");
    ASSERT_NE(objective, nullptr);
    EXPECT_EQ(objective->GetNumber(), 4.5f);
    EXPECT_TRUE(objective->IsDesignerPhase());
    EXPECT_TRUE(objective->IsTimed());
    EXPECT_EQ(objective->GetTimeToComplete(), 30.0);
    EXPECT_EQ(objective->GetFailState(), OBJECTIVESTATE_PARTIALFAILURE);
    EXPECT_EQ(objective->GetNextObjective(), 9.0f);
    EXPECT_EQ(objective->GetSpokenObjectiveObject(), Find<Abstract>("Briefing"));
    // Equal Orders keep the level's order; a name that is no action is left out.
    const std::vector<std::string> sorted = {"Y", "X", "Z"};
    EXPECT_EQ(Names(objective->GetActions(Objective::LIST_PREAMBLE)), sorted);
    // The variable list is already sorted and without "Missing" before anything is written, so
    // reading changes it as well as the run list.
    EXPECT_EQ(ListNames(*objective, "Preamble"), sorted);
    EXPECT_EQ(Names(objective->GetActions(Objective::LIST_SUCCESS)),
              std::vector<std::string>{"Win"});
    EXPECT_TRUE(objective->GetActions(Objective::LIST_TOTALFAIL).empty());
    // No level start has happened here: an objective that has just been read already stands in
    // Preamble.
    EXPECT_EQ(objective->GetState(), ObjectiveState_Preamble::Instance());

    // Written back as read.
    objective->WriteVariables();
    // The values are compared as text, because text is what a level holds. 4.5 must come back as
    // "4.5" and the whole number 9 as "9", without added decimals.
    PQVariableSet* set = objective->GetVariableSet();
    EXPECT_EQ(set->Find("Number")->ToString(), "4.5");
    EXPECT_EQ(set->Find("NextObjective")->ToString(), "9");
    EXPECT_EQ(set->FindAs<PQVariableSet>("TimingInfo")->Find("FailState")->ToString(),
              "Partial failure");
    EXPECT_EQ(set->FindAs<PQVariableSet>("ObjectiveRepeatInfo")->Find("RepeatRadius")->ToString(),
              "12");
    EXPECT_EQ(set->Find("SpokenObjective")->ToString(), "Briefing");
    EXPECT_EQ(ListNames(*objective, "Preamble"), sorted);
}

// Neither objective gives a Number, so both take theirs from the counter.
TEST_F(ObjectiveReadingTest, DefaultsAndCounterNumbers) {
    // Actions without an Order keep the order they were built in, whatever the list says.
    Load(Step("C") + Step("A") + Step("B") +
         Object("Objective", "First",
                "\tPreamble:\n\t{\n\t\tActions: " + List({"A", "B", "C"}) + "\n\t}\n") +
         Object("Objective", "Second"));
    auto* first = Find<Objective>("First");
    auto* second = Find<Objective>("Second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Names(first->GetActions(Objective::LIST_PREAMBLE)),
              (std::vector<std::string>{"C", "A", "B"}));
    // Compares the difference and not fixed values: the counter runs on through the whole test
    // program, so the first number depends on which tests ran before.
    EXPECT_EQ(second->GetNumber(), first->GetNumber() + 1.0f);
    // -1 stands for no NextObjective; the cases of the progression test below use it the same way.
    EXPECT_EQ(first->GetNextObjective(), -1.0f);
    EXPECT_EQ(first->GetTimeToComplete(), 10.0);
    EXPECT_EQ(first->GetFailState(), OBJECTIVESTATE_TOTALFAILURE);
    EXPECT_FALSE(first->IsDesignerPhase());
}

// Only chat scripts are spoken objectives; one that went is none.
TEST_F(ObjectiveReadingTest, TheSpokenObjectiveMustBeALiveChatScript) {
    auto* objective = Make<Objective>("Hold_The_Gate");
    auto* script = Make<ChatScript>("Gate_Talk");
    objective->SetSpokenObjective(script);
    EXPECT_EQ(objective->GetSpokenObjectiveObject(), script);
    // A refused object does not leave the earlier script in place: after this call the objective
    // has no spoken objective at all.
    objective->SetSpokenObjective(Make<AIAction>("Not_A_Script"));
    EXPECT_EQ(objective->GetSpokenObjective(), nullptr);
    objective->SetSpokenObjective(script);
    // The script stays listed in m_Objects after this delete. TearDown passes each entry through
    // FindLive first, so an object that has already gone is not deleted a second time.
    delete script;
    EXPECT_EQ(objective->GetSpokenObjective(), nullptr);
    EXPECT_EQ(objective->GetSpokenObjectiveObject(), nullptr);
}

// The saved phase, time left, action position and main-started flag come back; an action
// position outside the list is the list's end.
TEST_F(ObjectiveReadingTest, TheSavedPhaseAndActionPositionComeBack) {
    struct Case {
        const char* state;
        int index;
        ObjectiveState* expectedState;
        size_t expectedPosition;
    };
    // The Success list has two actions, so positions 0 and 1 are actions and 2 is the end. Both 99
    // and -3 become 2, which means a damaged index finishes the phase and does not run its actions
    // again. An unknown phase name falls back to Preamble.
    const Case cases[] = {
        {"Success", 1, ObjectiveState_Success::Instance(), 1},
        {"Success", 2, ObjectiveState_Success::Instance(), 2},  // the end
        {"Success", 99, ObjectiveState_Success::Instance(), 2},
        {"Success", -3, ObjectiveState_Success::Instance(), 2},
        {"Preamble", 0, ObjectiveState_Preamble::Instance(), 0},
        {"Main", 5, ObjectiveState_Main::Instance(), 0},  // Main has no list: Preamble's end
        {"Unknown", 0, ObjectiveState_Preamble::Instance(), 0},
    };
    // The two actions are built once and shared by the objectives of all cases, which find them by
    // name.
    Load(Step("S1") + Step("S2"));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " " + std::to_string(c.index));
        // Objectives of earlier cases live until TearDown and Find looks up by name, so each case
        // needs a name of its own.
        const std::string name = "Saved_" + std::to_string(n++);
        // LoadSaved reads the variables while the registry is in its quick-save-read phase, which
        // a plain Load does not do. The 7.5 seconds differ from the default of 10, so the time
        // left checked below can't be a default that was mistaken for the saved value.
        LoadSaved(Object("Objective", name,
                         "\tSuccess:\n\t{\n\t\tActions: " + List({"S1", "S2"}) +
                             "\n\t}\n"
                             "\tQUICKSAVE_Objective:\n\t{\n\t\tm_pState: { \"" +
                             std::string(c.state) +
                             "\" }\n\t\tm_TimeLeft: { \"7.5\" }\n\t\tm_itrOA: { \"" +
                             std::to_string(c.index) + "\" }\n\t\tm_bTriggered: { \"1\" }\n\t}\n"));
        auto* objective = Find<Objective>(name);
        ASSERT_NE(objective, nullptr);
        EXPECT_EQ(objective->GetState(), c.expectedState);
        EXPECT_EQ(objective->GetActionPosition(), c.expectedPosition);
        EXPECT_EQ(objective->GetTimeLeft(), 7.5);
        EXPECT_TRUE(objective->HasMainStarted());
    }
}

TEST_F(ObjectiveReadingTest, AQuickSaveWritesThePhaseAndPosition) {
    Load(Step("P1", 5) + Step("P2") +
         Object("Objective", "Saved",
                "\tPreamble:\n\t{\n\t\tActions: " + List({"P1", "P2"}) + "\n\t}\n"));
    auto* objective = Find<Objective>("Saved");
    // Trigger is called directly, without a level start or a manager step. P1 needs five frames,
    // so it is still the current action when the save is written and the position must be 0.
    objective->Trigger();  // P1 runs
    // The phase is set around WriteVariables and put back at once, so that nothing after it runs
    // as part of a save.
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    objective->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    auto* group = objective->GetVariableSet()->FindAs<PQVariableSet>("QUICKSAVE_Objective");
    EXPECT_EQ(group->Find("m_pState")->ToString(), "Preamble");
    EXPECT_EQ(group->Find("m_itrOA")->ToString(), "0");
    EXPECT_EQ(group->GetLockState(), 2);
}

class ObjectiveRunTest : public ObjectiveTest {
protected:
    // Every frame's current objective, as long as there is one (at most the given frames).
    std::vector<float> RunOrder(int frames) {
        // Consecutive frames with the same Number are recorded once, so frames showing 1, 1, 2, 2
        // give {1, 2}. The objective is looked at before the frame runs, which is how the one
        // triggered by the level start gets into the list.
        std::vector<float> order;
        ObjectiveManager& manager = ObjectiveManager::Instance();
        for (int i = 0; i < frames; ++i) {
            Objective* current = manager.GetCurrentObjective();
            // No current objective means the progression is over. The frame limit ends the loop
            // when an objective never finishes.
            if (!current) break;
            if (order.empty() || order.back() != current->GetNumber())
                order.push_back(current->GetNumber());
            Frame();
        }
        return order;
    }
};

TEST_F(ObjectiveRunTest, TheLevelStartTriggersTheFirstObjectiveOnlyAtTimeZero) {
    struct Case {
        double time;
        bool triggered;
    };
    int n = 0;
    // The time 1e-9 shows that the start is compared with exactly 0, with no tolerance: a session
    // resumed a moment after its start must not trigger the first objective again.
    for (const Case c : {Case{0.0, true}, Case{0.5, false}, Case{1e-9, false}}) {
        SCOPED_TRACE(c.time);
        g_Log.clear();
        ObjectiveManager::DestroyInstance();
        // Objects of earlier cases are still alive, and the action list refers to its action by
        // name, so the suffix keeps each objective tied to its own Intro.
        const std::string suffix = std::to_string(n++);
        Load(Step("Intro_" + suffix) +
             Object("Objective", "Start_" + suffix,
                    "\tPreamble:\n\t{\n\t\tActions: " + List({"Intro_" + suffix}) + "\n\t}\n"));
        ObjectiveManager& manager = ObjectiveManager::Instance();
        manager.OrderObjectives();
        manager.ResetCurrentObjective();
        // StartLevel can't be used here because it resets the clock to 0. The time has to be set
        // before Initialise, which decides whether to trigger.
        m_Clock.Reset(c.time);
        manager.Initialise();
        // Any entry will do as proof: the log was cleared at the top of the case, and the Intro
        // action writes to it when it is triggered.
        EXPECT_EQ(!g_Log.empty(), c.triggered);
    }
}

TEST_F(ObjectiveRunTest, AnEmptyLevelOnlyCountsTime) {
    StartLevel();
    Frame();
    Frame();
    EXPECT_EQ(ObjectiveManager::Instance().GetCurrentObjective(), nullptr);
    // Each frame adds the clock's fixed step of 1/30 s, also with no objective to run. The
    // tolerance allows for rounding in the sum.
    EXPECT_NEAR(ObjectiveManager::Instance().GetTimeElapsed(), 2.0 / 30.0, 1e-9);
}

// Two Preamble actions that finish at their first step: the second is triggered in the frame
// the first finishes, Main begins a frame after the second finishes, and the objective is
// announced and its spoken objective started then.
TEST_F(ObjectiveRunTest, PreambleActionsRunInOrderThenTheSpokenObjectiveStarts) {
    HUDManager::Instance().CreateLevelElements();  // the banner the announcement shows
    Load(Step("Radio") + Step("Pause") + Object("TestStandInScript", "Orders") + Step("Cheer") +
         Object("Objective", "Scout",
                "\tSpokenObjective: { \"Orders\" }\n"
                "\tPreamble:\n\t{\n\t\tActions: " +
                    List({"Radio", "Pause"}) +
                    "\n\t}\n"
                    "\tSuccess:\n\t{\n\t\tActions: " +
                    List({"Cheer"}) + "\n\t}\n"));
    auto* objective = Find<Objective>("Scout");
    ObjectiveManager& manager = ObjectiveManager::Instance();
    StartLevel();
    // Radio has 0 frames, so its first Process finds m_Left at 0 and returns false. That happens
    // within the level start itself, and Pause is triggered in the same call but not stepped until
    // the next frame.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"trigger Radio", "process Radio", "trigger Pause"}));
    g_Log.clear();
    Frame();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"process Pause"}));
    EXPECT_EQ(manager.GetAnnouncementCount(), 0u);
    g_Log.clear();
    // Pause finished in the frame before, yet the list's end is noticed only now. The step between
    // the last action and the next phase therefore takes a frame of its own.
    Frame();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"start Orders"}));
    EXPECT_EQ(objective->GetState(), ObjectiveState_Main::Instance());
    EXPECT_EQ(manager.GetAnnouncementCount(), 1u);
    EXPECT_TRUE(HUDManager::Instance().IsBannerVisible());
    g_Log.clear();
    Frame();  // no sub-objective runs: Success
    EXPECT_EQ(g_Log, (std::vector<std::string>{"trigger Cheer"}));
    EXPECT_EQ(objective->GetState(), ObjectiveState_Success::Instance());
    // Cheer finishes in this frame, but the objective stays current until the end of its list is
    // noticed, just as at the end of the Preamble.
    Frame();
    EXPECT_EQ(manager.GetCurrentObjective(), objective);
    Frame();  // the end of the Success list: the objective has ended
    EXPECT_EQ(manager.GetCurrentObjective(), nullptr);
    EXPECT_EQ(manager.GetCompletedTexts().size(), 1u);
}

// The objectives panel's lines: the global objective, those done, then the one running once
// its preamble is over; a designer phase is never listed.
TEST_F(ObjectiveRunTest, ThePanelListsTheGlobalObjectiveThoseDoneAndTheRunningOne) {
    // Wait keeps Gate in its Preamble for several frames, so the loop below can see the panel
    // while the objective is current but not yet listed.
    Load(Object("ResourceStringTable", "Texts") + Step("Wait", 3) +
         Object("Objective", "Ridge", "\tNumber: { \"1\" }\n\tDescription: { \"Texts:OBJ_RIDGE\" }\n") +
         Object("Objective", "Briefing",
                "\tNumber: { \"2\" }\n\tDesigner Phase: { \"1\" }\n\tDescription: { \"Texts:OBJ_BRIEF\" }\n") +
         Object("Objective", "Gate",
                "\tNumber: { \"3\" }\n\tDescription: { \"Texts:OBJ_GATE\" }\n"
                "\tPreamble:\n\t{\n\t\tActions: " +
                    List({"Wait"}) + "\n\t}\n"));
    ObjectiveManager& manager = ObjectiveManager::Instance();
    // The global objective has a key but no string table. That is enough, since the test compares
    // keys and never looks up the text behind them.
    manager.SetGlobalObjective(ResourcePtr<ResourceStringTable>(nullptr, InternedName("OBJ_VALLEY")));
    const auto keys = [&] {
        std::vector<ResourcePtr<ResourceStringTable>> texts;
        manager.GetObjectiveTexts(texts);
        std::string joined;
        for (const auto& text : texts) joined += (joined.empty() ? "" : " ") + text.GetKey().GetText();
        return joined;
    };
    // The global objective is listed even before the level start, when there is no current
    // objective.
    EXPECT_EQ(keys(), "OBJ_VALLEY");  // nothing runs yet
    StartLevel();
    std::set<std::string> phases;
    for (int frame = 0; frame < 12; ++frame) {
        Objective* current = manager.GetCurrentObjective();
        const std::string name = current ? current->GetName() : "none";
        const bool preamble = current && current->GetState() == ObjectiveState_Preamble::Instance();
        // Only the Preamble is told apart, so "Ridge" or "Gate" stands for both the Main and the
        // Success phase, and the running objective must be listed in both.
        const std::string phase = name + (preamble ? " preamble" : "");
        phases.insert(phase);
        // While Briefing runs the panel shows Ridge as done and leaves Briefing out. Gate joins at
        // the end of its Preamble and stays once nothing runs. A phase the table doesn't foresee,
        // such as "Ridge preamble", gets "?" and fails the comparison.
        const char* want = phase == "Ridge"             ? "OBJ_VALLEY OBJ_RIDGE"
                           : phase == "Briefing"        ? "OBJ_VALLEY OBJ_RIDGE"
                           : phase == "Gate preamble"   ? "OBJ_VALLEY OBJ_RIDGE"
                           : phase == "Gate" || phase == "none" ? "OBJ_VALLEY OBJ_RIDGE OBJ_GATE"
                                                        : "?";
        EXPECT_EQ(keys(), want) << phase;
        Frame();
    }
    // Without this check the loop could pass without having met the interesting phases, for
    // example if Gate never left its Preamble within the 12 frames.
    for (const char* phase : {"Ridge", "Gate preamble", "Gate", "none"}) EXPECT_TRUE(phases.count(phase)) << phase;
}

TEST_F(ObjectiveRunTest, ADesignerPhaseIsNotAnnouncedButSpeaks) {
    Load(Object("TestStandInScript", "Aside") +
         Object("Objective", "Setup",
                "\tDesigner Phase: { \"1\" }\n\tSpokenObjective: { \"Aside\" }\n"));
    StartLevel();
    // With no Preamble actions, Main is entered within the level start, so the script has already
    // started before the first frame.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"start Aside"}));
    EXPECT_EQ(ObjectiveManager::Instance().GetAnnouncementCount(), 0u);
    // The first frame enters Success and the second ends the objective. A designer phase adds no
    // completed text when it ends.
    Frame();
    Frame();
    EXPECT_TRUE(ObjectiveManager::Instance().GetCompletedTexts().empty());
}

// Objectives are made in code: each without actions takes two frames after its trigger.
TEST_F(ObjectiveRunTest, TheNextObjectiveFollowsNumberNextObjectiveAndJumps) {
    struct Spec {
        float number;
        float next;
    };
    // One row is one level: its objectives, an optional jump, and the Numbers expected to run in
    // turn.
    struct Case {
        const char* what;
        std::vector<Spec> objectives;  // in registration order
        float jumpDuring;              // requested while the first runs; -1 for none
        std::vector<float> expected;
    };
    // In the second row 1 names 7, so 5 is skipped and nothing follows 7. In the third row 7
    // doesn't exist and the progression stops, with no fallback to 5. In the fourth the jump to 3
    // overrides NextObjective 5, which is then reached by Number. In the last, taking -1 as a real
    // target would send the first objective back to itself and 0 would never run.
    const Case cases[] = {
        {"by Number", {{2, -1}, {1.5f, -1}, {10, -1}}, -1, {1.5f, 2, 10}},
        {"NextObjective first", {{1, 7}, {5, -1}, {7, -1}}, -1, {1, 7}},
        {"NextObjective that names none", {{1, 7}, {5, -1}}, -1, {1}},
        {"the jump wins", {{1, 5}, {3, -1}, {5, -1}}, 3, {1, 3, 5}},
        {"a jump to none changes nothing", {{1, -1}, {2, -1}}, 8, {1, 2}},
        {"-1 is reached by Number only", {{-1, -1}, {0, -1}}, -1, {-1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectiveManager::DestroyInstance();
        std::vector<Objective*> made;
        for (const Spec& spec : c.objectives) {
            auto* objective = Make<Objective>();
            objective->SetNumber(spec.number);
            objective->SetNextObjective(spec.next);
            made.push_back(objective);
        }
        StartLevel();
        // The jump is requested after the level start, when the first objective is already
        // current, so it decides what follows and not what starts.
        if (c.jumpDuring != -1) ObjectiveManager::Instance().JumpToObjective(c.jumpDuring, true);
        EXPECT_EQ(RunOrder(50), c.expected);
        // The target is back at -1 both when the jump was carried out (3) and when no objective
        // has that Number (8), so a stale request can't redirect a later change.
        EXPECT_EQ(ObjectiveManager::Instance().GetJumpTarget(), -1.0f);
        // Removes this level's objectives before the next case builds its own. Their pointers stay
        // in m_Objects, where TearDown's FindLive filters them out.
        for (Objective* objective : made) delete objective;
    }
}

// The ordered objectives hold one entry per Number. A second objective with Number 3 takes the
// place of the first, which is still alive but never becomes current.
TEST_F(ObjectiveRunTest, TheLaterOfTwoEqualNumbersRuns) {
    auto* earlier = Make<Objective>("Earlier");
    earlier->SetNumber(3);
    auto* later = Make<Objective>("Later");
    later->SetNumber(3);
    StartLevel();
    EXPECT_EQ(ObjectiveManager::Instance().GetCurrentObjective(), later);
    EXPECT_EQ(ObjectiveManager::Instance().GetObjectives().size(), 1u);
}

// Actions, chat scripts and objectives that went while they were listed are passed over.
TEST_F(ObjectiveRunTest, ObjectsThatWentArePassedOver) {
    Load(Step("One") + Step("Two") + Step("Three") + Object("TestStandInScript", "Gone_Talk") +
         Object("Objective", "Patrol",
                "\tSpokenObjective: { \"Gone_Talk\" }\n"
                "\tPreamble:\n\t{\n\t\tActions: " +
                    List({"One", "Two", "Three"}) + "\n\t}\n"));
    // Both objects go after the objective has read its lists, so it still refers to them when the
    // level starts.
    delete Find<Abstract>("Two");
    delete Find<Abstract>("Gone_Talk");
    StartLevel();
    Frame();
    Frame();
    Frame();
    // There is no "start Gone_Talk" although Main was entered, and no entry for Two.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"trigger One", "process One", "trigger Three",
                                               "process Three"}));
    // Passing over the missing action costs a frame. With two live actions Main is entered in the
    // second frame, as in the Preamble test above; here it is entered in the third, otherwise the
    // phase would be Success by now.
    EXPECT_EQ(Find<Objective>("Patrol")->GetState(), ObjectiveState_Main::Instance());

    // The current objective goes: nothing runs any more, time still counts.
    delete Find<Abstract>("Patrol");
    const double before = ObjectiveManager::Instance().GetTimeElapsed();
    Frame();
    EXPECT_EQ(ObjectiveManager::Instance().GetCurrentObjective(), nullptr);
    EXPECT_GT(ObjectiveManager::Instance().GetTimeElapsed(), before);
}

// A quick load resumes the saved current objective and lists the descriptions before it.
TEST_F(ObjectiveRunTest, AQuickSaveKeepsTheCurrentObjective) {
    for (float number : {1.0f, 2.0f, 3.0f}) Make<Objective>()->SetNumber(number);
    StartLevel();
    Frame();
    Frame();  // 1 ends, 2 is triggered
    ObjectiveManager& manager = ObjectiveManager::Instance();
    ASSERT_EQ(manager.GetCurrentObjective()->GetNumber(), 2.0f);
    PQVariableSet saved("QuickSave");
    // The variables have to be declared in the set before WriteQuickSave can fill them in.
    manager.DeclareQuickSave(saved);
    manager.WriteQuickSave(saved);

    // Everything from the old session goes, manager and objectives, so whatever the restored
    // manager knows must come from the saved set and the new objectives.
    ObjectiveManager::DestroyInstance();
    for (Abstract* object : m_Objects) delete object;
    m_Objects.clear();
    // The new objectives share nothing with the old ones but their Numbers, and the Number is what
    // the save holds for the current objective.
    for (float number : {1.0f, 2.0f, 3.0f}) Make<Objective>()->SetNumber(number);
    ObjectiveManager& restored = ObjectiveManager::Instance();
    // The order matters: reading brings back the saved Number, ordering makes the new objectives
    // findable by Number, resuming looks the Number up, and the rebuild collects the descriptions
    // before the resumed objective.
    restored.ReadQuickSave(saved);
    restored.OrderObjectives();
    restored.ResumeCurrentObjective();
    restored.RebuildGlobalObjectives();
    ASSERT_NE(restored.GetCurrentObjective(), nullptr);
    EXPECT_EQ(restored.GetCurrentObjective()->GetNumber(), 2.0f);
    // Only objective 1 comes before 2, so one text is listed.
    EXPECT_EQ(restored.GetCompletedTexts().size(), 1u);

    // A saved number that names no objective leaves none current.
    saved.FindAs<PQVariableSet>(ObjectiveManager::kQuickSaveGroup)
        ->FindAs<PQVariableFloat>("CurrentObjective")
        ->SetValue(42.0f);
    // Objective 2 is current at this point. Resuming with 42 must clear it and not leave the old
    // one running; the order built above is still in use.
    restored.ReadQuickSave(saved);
    restored.ResumeCurrentObjective();
    EXPECT_EQ(restored.GetCurrentObjective(), nullptr);
}

// A Number that is not a number has no place in the order and is never found.
TEST_F(ObjectiveRunTest, NumbersThatAreNotNumbersAreLeftOut) {
    // NaN compares false with every number, itself included, so as a key it would upset the
    // sorting and lookup of the others.
    Make<Objective>()->SetNumber(std::nanf(""));
    auto* real = Make<Objective>();
    real->SetNumber(1);
    StartLevel();
    EXPECT_EQ(ObjectiveManager::Instance().GetObjectives().size(), 1u);
    EXPECT_EQ(ObjectiveManager::Instance().FindObjective(std::nanf("")),
              ObjectiveManager::Instance().GetObjectives().end());
    // The request is dropped at once and the target stays at -1, so no later change of objective
    // has to deal with a NaN target.
    ObjectiveManager::Instance().JumpToObjective(std::nanf(""), true);
    EXPECT_EQ(ObjectiveManager::Instance().GetJumpTarget(), -1.0f);
}

// An action that sends the objective into another phase while it runs leaves the new list
// where that phase started it.
class TestPhaseChanger : public ObjectiveAction {
    // Unlike TestStepAction it writes nothing to the log, so the log of the test below shows the
    // new phase's actions alone.
    PQ_DECLARE_CLASS(TestPhaseChanger)
public:
    bool Process() override {
        // SetState is called from inside the step that is running this very action, so the
        // objective's phase and list change before control returns to the code that called
        // Process.
        if (Objective* current = ObjectiveManager::Instance().GetCurrentObjective())
            current->SetState(Objective::StateForEndState(OBJECTIVESTATE_PARTIALFAILURE));
        // False reports the action as finished, upon which the caller would normally move on to
        // the next action. Done after the phase change, that would move the position in the
        // PartialFail list.
        return false;
    }
};

// Changer is triggered and stepped within the level start, so the phase has already changed when
// StartLevel returns.
TEST_F(ObjectiveRunTest, AnActionThatChangesThePhaseLeavesTheNewListAlone) {
    auto* objective = Make<Objective>("Ambush");
    auto* changer = Make<TestPhaseChanger>("Changer");
    auto* first = Make<TestStepAction>("Fail_First");
    first->m_Frames = 1;
    auto* second = Make<TestStepAction>("Fail_Second");
    objective->SetActions(Objective::LIST_PREAMBLE, {changer});
    objective->SetActions(Objective::LIST_PARTIALFAIL, {first, second});
    StartLevel();
    EXPECT_EQ(objective->GetState(), ObjectiveState_PartialFail::Instance());
    // Had the position been advanced after Changer returned, it would be 1 and Fail_First would be
    // skipped for Fail_Second.
    EXPECT_EQ(objective->GetActionPosition(), 0u);
    // Fail_First has been triggered but not stepped: its first Process belongs to the next frame.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"trigger Fail_First"}));
}

// Needs no fixture, because the phases are shared instances that exist without a level, a clock or
// a manager.
TEST(ObjectiveStateTest, PhasesByEndState) {
    const struct {
        int value;
        ObjectiveState* state;
        const char* name;
    } cases[] = {
        {1, ObjectiveState_Preamble::Instance(), "Preamble"},
        {2, ObjectiveState_Main::Instance(), "Main"},
        {3, ObjectiveState_Success::Instance(), "Success"},
        {4, ObjectiveState_PartialFail::Instance(), "Partial Fail"},
        {5, ObjectiveState_TotalFail::Instance(), "TotalFail"},
        {6, ObjectiveState_Complete::Instance(), "Complete"},
    };
    // Checks the mapping in both directions, from value to phase and from the phase's id back to
    // the value. The names matter as well: a quick save stores the phase as text such as
    // "Preamble", so renaming one would keep older saves from finding their phase.
    for (const auto& c : cases) {
        EXPECT_EQ(Objective::StateForEndState(c.value), c.state);
        EXPECT_EQ(c.state->GetId(), c.value);
        EXPECT_STREQ(c.state->GetName(), c.name);
    }
    // Values just outside 1 to 6 and a negative one give a null pointer and no default phase, so a
    // caller has to be ready for null before it changes the phase.
    for (int value : {0, 7, -1}) EXPECT_EQ(Objective::StateForEndState(value), nullptr);
}

}  // namespace
