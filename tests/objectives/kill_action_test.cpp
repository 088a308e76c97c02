// The objective actions that watch the fighting: keep-alives that fail the objective when what
// must survive dies, kills of one entity or of a tally, and a count of destroyed objects.
#include <gtest/gtest.h>

#include <string>

#include "objective_kinds_support.h"
#include "objectives/ObjectiveActionKill.h"

// AITestEntity is registered at global scope and TestFighter inside objective_test, so that each
// macro can name its class without a qualifier.
PQ_REGISTER_BUILDER(AITestEntity);
namespace objective_test {
PQ_REGISTER_BUILDER(TestFighter);
}  // namespace objective_test

namespace {

using namespace objective_test;

// The tests step the actions by hand. StepOnce answers true while an action is still running and
// false once it has ended. IsComplete is a separate question: an action can end without being
// complete, and one that has failed its objective keeps running without completing.
class KillActionTest : public ObjectiveKindsTest {};

// A limit below 0 means no limit, and such an action ends on its first step if its entity is
// alive. A dead or absent entity sets the fail state on the objective and leaves the action
// running. The fail state is applied as given, even Success, except that Main becomes a total
// failure.
TEST_F(KillActionTest, AKeepAliveEndsFailsOrCountsDownByItsEntityAndTime) {
    struct Case {
        const char* what;
        bool entity;
        eAIMode mode;
        double timeToKeepAlive;
        int failState;
        bool expectRunning;   // the answer of the first step
        bool expectComplete;  // after it
        int expectPhase;      // the objective's phase after it
    };
    const Case cases[] = {
        {"no limit, alive: ends at once, not complete", true, AIMODE_STILL, -1.0, OBJECTIVESTATE_TOTALFAILURE, false,
         false, OBJECTIVESTATE_MAIN},
        {"dying still counts as alive", true, AIMODE_DYING, -1.0, OBJECTIVESTATE_TOTALFAILURE, false, false,
         OBJECTIVESTATE_MAIN},
        {"dead: the fail state, running on", true, AIMODE_DEAD, -1.0, OBJECTIVESTATE_TOTALFAILURE, true, false,
         OBJECTIVESTATE_TOTALFAILURE},
        {"destroyed, failing partially", true, AIMODE_DESTROYED, 5.0, OBJECTIVESTATE_PARTIALFAILURE, true, false,
         OBJECTIVESTATE_PARTIALFAILURE},
        {"Main as the fail state is a total failure", true, AIMODE_DEAD, -1.0, OBJECTIVESTATE_MAIN, true, false,
         OBJECTIVESTATE_TOTALFAILURE},
        {"no entity counts as dead", false, AIMODE_STILL, -1.0, OBJECTIVESTATE_SUCCESS, true, false,
         OBJECTIVESTATE_SUCCESS},
        {"a time limit keeps it running", true, AIMODE_STILL, 10.0, OBJECTIVESTATE_TOTALFAILURE, true, false,
         OBJECTIVESTATE_MAIN},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string suffix = std::to_string(n++);
        // A fresh manager for each case keeps the phase set by one failure from showing in the
        // next.
        ObjectiveManager::DestroyInstance();
        Objective* objective = StartOneObjective();
        ASSERT_EQ(StateOf(objective), OBJECTIVESTATE_MAIN);
        auto* keep = Make<ObjectiveActionKeepAliveSpecific>("Keep_" + suffix);
        // When the case has no entity the action's reference is left null, which it treats as a
        // death.
        if (c.entity) {
            auto* guard = Make<AITestEntity>("Guard_" + suffix);
            guard->SetMode(c.mode);
            keep->SetEntity(guard);
        }
        keep->m_TimeToKeepAlive = c.timeToKeepAlive;
        // The table holds the states as plain int, so the fail state is cast back to its enum
        // here.
        keep->m_FailState = static_cast<eObjectiveState>(c.failState);
        keep->Trigger();
        EXPECT_EQ(StepOnce(*keep), c.expectRunning);
        EXPECT_EQ(keep->IsComplete(), c.expectComplete);
        EXPECT_EQ(StateOf(objective), c.expectPhase);
    }
}

// The time is checked before it is counted down. A limit therefore has to fall below 0 in one step
// and is noticed in the following one.
TEST_F(KillActionTest, AKeepAliveCompletesTheStepAfterItsTimeHasGoneBelowZero) {
    auto* guard = Make<AITestEntity>("Guard_Timed");
    auto* keep = Make<ObjectiveActionKeepAliveSpecific>("Keep_Timed");
    keep->SetEntity(guard);
    keep->m_TimeToKeepAlive = 10.0;
    keep->Trigger();
    // RunOut returns the number of steps, including the one that ended the action. The last step
    // only notices, so steps - 1 of them counted down.
    const int steps = RunOut(*keep);
    EXPECT_TRUE(keep->IsComplete());
    // Counted down while not below 0, then noticed one step later.
    const double step = m_Clock.GetStep();
    // After steps - 1 countdowns the 10 s are used up, and one countdown earlier they were not.
    // The small allowance takes up the rounding from many subtractions.
    EXPECT_GT((steps - 1) * step, 10.0);
    EXPECT_LE((steps - 2) * step, 10.0 + 1e-9);

    // Exactly 0 left is counted down once more.
    auto* zero = Make<ObjectiveActionKeepAliveSpecific>("Keep_Zero");
    zero->SetEntity(guard);
    zero->m_TimeToKeepAlive = 0.0;
    zero->Trigger();
    // The first step finds 0, which is not below 0, and subtracts a step. The second finds a
    // negative time and completes.
    EXPECT_EQ(RunOut(*zero), 2);
    EXPECT_TRUE(zero->IsComplete());

    // An entity that goes is let go of, and then counts as dead.
    delete guard;
    EXPECT_EQ(keep->GetEntity(), nullptr);
}

// Dying is enough for a kill, although a keep-alive still counts a dying entity as alive. An
// entity that has been deleted or was never set also ends the action.
TEST_F(KillActionTest, AKillSpecificCompletesOnceItsEntityIsDyingOrGone) {
    // The target is made before the load, so that the Entity line finds it by name.
    auto* target = Make<AITestEntity>("Target_Ashgrove");
    Load(Object("ObjectiveActionKillSpecific", "Kill_Ashgrove", "\tEntity: { \"Target_Ashgrove\" }\n") +
         Object("ObjectiveActionKillSpecific", "Kill_Nobody"));
    auto* kill = Find<ObjectiveActionKillSpecific>("Kill_Ashgrove");
    ASSERT_EQ(kill->GetEntity(), target);
    kill->Trigger();
    EXPECT_TRUE(StepOnce(*kill));
    target->SetMode(AIMODE_DYING);
    EXPECT_FALSE(StepOnce(*kill));
    EXPECT_TRUE(kill->IsComplete());

    auto* again = Make<ObjectiveActionKillSpecific>("Kill_Again");
    auto* other = Make<AITestEntity>("Target_Other");
    again->SetEntity(other);
    EXPECT_TRUE(StepOnce(*again));
    // Deleting the entity empties the action's reference, and the next step takes that for a kill.
    delete other;
    EXPECT_FALSE(StepOnce(*again));
    EXPECT_FALSE(StepOnce(*Find<ObjectiveActionKillSpecific>("Kill_Nobody")));
}

// A death counts when the victim's type falls under the tally's type and the group and killer
// match, where they are given. A bug warrior and a hopper firefly both count as AITYPEID_BUG, a
// human does not.
TEST_F(KillActionTest, AKillTallyCountsOnlyItsKindGroupAndKillerWhileAnObjectiveIsCurrent) {
    auto* squad = Make<AIGroup>("Squad_Cinder");
    auto* other = Make<AIGroup>("Squad_Other");
    auto* marksman = Make<TestFighter>("Marksman_Orlen");
    auto* bystander = Make<TestFighter>("Bystander_Pell");
    Load(Object("ObjectiveActionKillTally", "Tally_All", "\tType: { \"AITYPEID_BUG\" }\n\tNum: { \"3\" }\n") +
         Object("ObjectiveActionKillTally", "Tally_Group",
                "\tType: { \"AITYPEID_BUG\" }\n\tNum: { \"2\" }\n\tGroup: { \"Squad_Cinder\" }\n") +
         Object("ObjectiveActionKillTally", "Tally_Killer",
                "\tType: { \"AITYPEID_BUG\" }\n\tDesiredKiller: { \"Marksman_Orlen\" }\n"));
    auto* all = Find<ObjectiveActionKillTally>("Tally_All");
    auto* group = Find<ObjectiveActionKillTally>("Tally_Group");
    auto* killer = Find<ObjectiveActionKillTally>("Tally_Killer");
    ASSERT_EQ(group->GetGroup(), squad);
    ASSERT_EQ(killer->GetDesiredKiller(), marksman);
    // The tallies are triggered before any objective is current, so the first death below shows
    // that being triggered is not enough to count.
    for (ObjectiveActionKillTally* tally : {all, group, killer}) tally->Trigger();

    ObjectiveManager& manager = ObjectiveManager::Instance();
    const TestVictim inSquad(AITYPEID_BUGWARRIOR, squad);
    const TestVictim outside(AITYPEID_BUGHOPPERFIREFLY, other);
    const TestVictim human(AITYPEID_HUMAN, squad);
    // No objective is current yet: nothing is counted.
    manager.RegisterDeath(&inSquad, marksman);
    EXPECT_EQ(all->GetTally().GetCount(), 0);

    StartOneObjective();
    // The four deaths add up like this. The first counts for all and group, the second for all and
    // killer, the human for none, and the last for all and group. That gives 3, 2 and 1.
    manager.RegisterDeath(&inSquad, bystander);
    manager.RegisterDeath(&outside, marksman);
    manager.RegisterDeath(&human, marksman);
    // A death without a killer still counts, unless the tally asks for a certain one.
    manager.RegisterDeath(&inSquad, nullptr);
    EXPECT_EQ(all->GetTally().GetCount(), 3);
    EXPECT_EQ(group->GetTally().GetCount(), 2);
    EXPECT_EQ(killer->GetTally().GetCount(), 1);
    EXPECT_FALSE(StepOnce(*all));
    EXPECT_TRUE(all->IsComplete());
    EXPECT_FALSE(StepOnce(*group));
    // No Num was given for this tally, and its single kill is enough to end it.
    EXPECT_FALSE(StepOnce(*killer));
}

// Reading the variables again must not wipe progress. The count goes back to 0 only when the type
// read differs from the one held, as the old kills were of another kind.
TEST_F(KillActionTest, ReReadingTheTypeResetsTheCountOnlyWhenItChanges) {
    Load(Object("ObjectiveActionKillTally", "Tally_Type", "\tNum: { \"5\" }\n"));
    auto* tally = Find<ObjectiveActionKillTally>("Tally_Type");
    tally->Trigger();
    StartOneObjective();
    const TestVictim warrior(AITYPEID_BUGWARRIOR);
    ObjectiveManager::Instance().RegisterDeath(&warrior, nullptr);
    ObjectiveManager::Instance().RegisterDeath(&warrior, nullptr);
    tally->ReadVariables();
    EXPECT_EQ(tally->GetTally().GetCount(), 2);
    // This changes the variable set alone. The tally takes up the new type when ReadVariables
    // runs.
    tally->GetVariableSet()->Find("Type")->FromString("AITYPEID_HUMAN", true);
    tally->ReadVariables();
    EXPECT_EQ(tally->GetTally().GetCount(), 0);
}

// A quick load re-creates both tallies: the kill tally's count comes back and counts on, and the
// keep-alive tally, restored triggered, still hears deaths once its trigger comes again.
TEST_F(KillActionTest, TalliesCountOnAfterAQuickLoad) {
    StartOneObjective();
    const TestVictim human(AITYPEID_HUMAN);
    auto* kill = Make<ObjectiveActionKillTally>("Tally_Saved");
    kill->m_Type = AITYPEID_HUMAN;
    kill->m_Num = 3;
    auto* keep = Make<ObjectiveActionKeepAliveTally>("Keep_Saved");
    keep->m_Num = 2;
    kill->GetVariableSet();
    keep->GetVariableSet();
    kill->Trigger();
    keep->Trigger();
    ObjectiveManager::Instance().RegisterDeath(&human, nullptr);
    WriteSavedState(*kill);
    WriteSavedState(*keep);
    EXPECT_EQ(Saved(*kill, "CurrentCount")->ToString(), "1");

    // The saved state is written out by hand under new names, so the first pair of tallies stays
    // alive next to the restored one. Both restored tallies begin at a count of 1.
    LoadSaved("class_ObjectiveActionKillTally:\n{\n\t__GUID: { \"Tally_Restored\" }\n\tType: { \"AITYPEID_HUMAN\" }\n"
              "\tNum: { \"3\" }\n\tQUICKSAVE:\n\t{\n\t\tTriggered: { \"1\" }\n\t\tCurrentCount: { \"1\" }\n\t}\n}\n"
              "class_ObjectiveActionKeepAliveTally:\n{\n\t__GUID: { \"Keep_Restored\" }\n\tNum: { \"2\" }\n"
              "\tQUICKSAVE:\n\t{\n\t\tTriggered: { \"1\" }\n\t\tTimeLeft: { \"4\" }\n\t\tCurrentCount: { \"1\" }\n"
              "\t}\n}\n");
    auto* restoredKill = Find<ObjectiveActionKillTally>("Tally_Restored");
    auto* restoredKeep = Find<ObjectiveActionKeepAliveTally>("Keep_Restored");
    ASSERT_NE(restoredKill, nullptr);
    ASSERT_NE(restoredKeep, nullptr);
    EXPECT_EQ(restoredKill->GetTally().GetCount(), 1);
    EXPECT_EQ(restoredKeep->m_TimeLeft, 4.0);
    // Triggering again must keep the restored count. If it started from 0, the next death would
    // give 1 and not 2.
    restoredKill->Trigger();
    restoredKeep->Trigger();
    ObjectiveManager::Instance().RegisterDeath(&human, nullptr);
    EXPECT_EQ(restoredKill->GetTally().GetCount(), 2);
    EXPECT_EQ(restoredKeep->GetTally().GetCount(), 2);
    // The second death reaches Num, so this step fails the objective with the default fail state,
    // and the action keeps running. Only the restored keep-alive is stepped, so the failure comes
    // from it and not from the first one.
    EXPECT_TRUE(StepOnce(*restoredKeep));
    EXPECT_EQ(StateOf(ObjectiveManager::Instance().GetCurrentObjective()), OBJECTIVESTATE_TOTALFAILURE);
}

// Reaching Num fails the objective, and staying below it until the time is up completes the
// action. Main is applied here as it stands, where a keep-alive for one entity turns it into a
// total failure.
TEST_F(KillActionTest, AKeepAliveTallyFailsAtItsNumberOrCompletesInTime) {
    struct Case {
        const char* what;
        int deaths;
        const char* failState;
        int expectPhase;
    };
    const Case cases[] = {
        {"fewer deaths than Num: completes in time", 1, "Total failure", OBJECTIVESTATE_MAIN},
        {"Num deaths fail", 2, "Partial failure", OBJECTIVESTATE_PARTIALFAILURE},
        {"Main as the fail state is Main itself", 2, "Main", OBJECTIVESTATE_MAIN},
        {"No state sets no phase", 3, "No state", OBJECTIVESTATE_MAIN},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectiveManager::DestroyInstance();
        Objective* objective = StartOneObjective();
        Load(Object("ObjectiveActionKeepAliveTally", "Keep_" + std::to_string(n++),
                    "\tNum: { \"2\" }\n\tTimeToKeepAlive: { \"0.05\" }\n\tFailState: { \"" +
                        std::string(c.failState) + "\" }\n"));
        // The counter has already moved on, so n - 1 is the number used in the name just loaded.
        auto* keep = Find<ObjectiveActionKeepAliveTally>("Keep_" + std::to_string(n - 1));
        ASSERT_NE(keep, nullptr);
        keep->Trigger();
        const TestVictim human(AITYPEID_HUMAN);
        // The deaths are all registered before the first step, so the failing cases are decided
        // there and do not depend on the time limit.
        for (int i = 0; i < c.deaths; ++i) ObjectiveManager::Instance().RegisterDeath(&human, nullptr);
        // The cap of 10 also serves as a result: a count of 10 means that the action had not ended
        // by itself.
        const int steps = RunOut(*keep, 10);
        EXPECT_EQ(StateOf(objective), c.expectPhase);
        if (c.deaths < 2) {
            EXPECT_TRUE(keep->IsComplete());
            // Two steps bring the 0.05 s below 0, and the third notices it and completes.
            EXPECT_EQ(steps, 3);
        } else {
            EXPECT_FALSE(keep->IsComplete());
            EXPECT_EQ(steps, 10);  // running on
        }
    }
}

// The count is taken from a running total for the level. By default the total at the trigger
// becomes the base; with CountFromTrigger at 0 the base is 0, so objects destroyed earlier count
// as well.
TEST_F(KillActionTest, DestroyedObjectsCountFromTheTriggerOrFromTheLevelsStart) {
    PlacePlayer(nullptr);
    // Four objects are already gone before either action is triggered, which is what sets the two
    // kinds of base apart.
    RegisterManager::Instance()->SetNumDestroyedObjects(4);
    Load(Object("ObjectiveActionKillTallyDestructableObjects", "Crates_Since", "\tNumRequired: { \"2\" }\n") +
         Object("ObjectiveActionKillTallyDestructableObjects", "Crates_All",
                "\tNumRequired: { \"5\" }\n\tCountFromTrigger: { \"0\" }\n"));
    auto* since = Find<ObjectiveActionKillTallyDestructableObjects>("Crates_Since");
    auto* all = Find<ObjectiveActionKillTallyDestructableObjects>("Crates_All");
    since->Trigger();
    all->Trigger();
    EXPECT_EQ(since->m_NumBeforeTriggered, 4u);
    EXPECT_EQ(all->m_NumBeforeTriggered, 0u);
    // At 5 the first action has 5 - 4 = 1 of the 2 it needs, while the second has 5 - 0 = 5 of 5
    // and ends. At 6 the first has its 2.
    RegisterManager::Instance()->SetNumDestroyedObjects(5);
    EXPECT_TRUE(StepOnce(*since));
    EXPECT_FALSE(StepOnce(*all));
    RegisterManager::Instance()->SetNumDestroyedObjects(6);
    EXPECT_FALSE(StepOnce(*since));
    EXPECT_TRUE(since->IsComplete());

    // The base travels with a quick save; a count below it has destroyed nothing since.
    WriteSavedState(*since);
    EXPECT_EQ(Saved(*since, "NumBeforeTriggered")->ToString(), "4");
    // The total still stands at 6 and the saved base is 9. The numbers are unsigned, so a plain 6
    // - 9 would wrap to a huge count and end the action at once; it has to count as 0.
    LoadSaved(Object("ObjectiveActionKillTallyDestructableObjects", "Crates_Restored",
                     "\tNumRequired: { \"1\" }\n\tQUICKSAVE:\n\t{\n\t\tTriggered: { \"1\" }\n"
                     "\t\tNumBeforeTriggered: { \"9\" }\n\t}\n"));
    auto* restored = Find<ObjectiveActionKillTallyDestructableObjects>("Crates_Restored");
    // A restored action keeps its saved base when triggered again. Taking a new one would give 6
    // here and lose what was counted before the save.
    restored->Trigger();
    EXPECT_EQ(restored->m_NumBeforeTriggered, 9u);
    EXPECT_TRUE(StepOnce(*restored));
}

}  // namespace
