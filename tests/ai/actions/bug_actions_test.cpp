// Steering bugs from a script: the warrior actions reach every warrior kind and nothing else,
// the speed switch kept as its mode, an override set that only a set may replace, the royal
// roars with the actions they run and their triggerers, the special modes of the plasma and
// baby bugs, and the flyers' speeds from their tuning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/actions/AIActionsBugs.h"
#include "ai/bugs/AIBugBabyPlasma.h"
#include "ai/bugs/AIBugScriptedKinds.h"
#include "ai/bugs/AIBugWarriorBase.h"
#include "ai/bugs/AIBugWarriorRoyal.h"
#include "models/ResourceObjectAnimationSet.h"
#include "packages/tuning/TuningDataManager.h"
#include "tests/ai/actions/action_support.h"

namespace {

using action_test::ActionTest;
using action_test::g_Log;
using action_test::Load;
using action_test::LogAction;
using action_test::Make;
using action_test::Named;
using action_test::Object;
using action_test::Property;

// A tiger: a warrior kind derived from the base.
class TigerWarrior : public AIBugWarriorBase {
public:
    // Adds one id and passes the others on to the base, so a tiger still answers to whatever a
    // base warrior answers to.
    bool IsA(eAITypeID type) const override { return type == AITYPEID_BUGTIGER || AIBugWarriorBase::IsA(type); }
};

// A hopper: a flyer, no warrior.
class Hopper : public AIBugFlyerBase {
public:
    bool IsA(eAITypeID type) const override { return type == AITYPEID_BUGHOPPER || AIBugFlyerBase::IsA(type); }
};

using BugActionsTest = ActionTest;

}  // namespace

// Each row pairs a factory for one action with a check of the state it should leave. The loop runs
// that action three ways: triggered by a warrior without a target, aimed at a royal, and aimed at
// a hopper.
TEST_F(BugActionsTest, TheWarriorActionsReachEveryWarriorKindAndNoOtherBug) {
    auto* animSet = Make<ResourceObjectAnimationSet>("Tor_Stalk");
    const struct {
        const char* name;
        std::function<AIActionOnTarget*()> make;
        std::function<bool(const AIBugWarriorBase&)> changed;
    } classes[] = {
        {"SetZigzag", [] { return Make<AIA_Warrior_SetZigzag>("A"); },
         [](const AIBugWarriorBase& w) { return w.GetZigzag() && w.GetZigzagWeight() == 1.0f; }},
        {"SetWPNarrow", [] { return Make<AIA_Warrior_SetWPNarrow>("A"); },
         [](const AIBugWarriorBase& w) { return w.GetWaypointsNarrow(); }},
        {"SetMaxSpeed",
         [] {
             // Built from level text because the row is about a property as a level writes it. The
             // lookup by the name "A" relies on the loop deleting each row's action before the
             // next factory runs.
             Load(Object("AIA_Warrior_SetMaxSpeed", "A", Property("AllowFastRun", "0")));
             return Named<AIActionOnTarget>("A");
         },
         [](const AIBugWarriorBase& w) { return w.GetMaxSpeed() == 1; }},
        {"SetIgnoreRadius",
         [] {
             auto* action = Make<AIA_Warrior_SetIgnoreRadius>("A");
             // Three separate values, so the check below can tell that each one reached the
             // warrior.
             action->SetValue(6.0f, true, 2.0f);
             return action;
         },
         [](const AIBugWarriorBase& w) {
             return w.GetIgnoreRadius() == 6.0f && w.GetIgnoreUseDeltaY() && w.GetIgnoreDeltaY() == 2.0f;
         }},
        {"SwitchOverrideAnimSet",
         [&] {
             // The set is made once before the table and captured by reference, so this factory
             // and its check compare the same pointer.
             auto* action = Make<AIA_Warrior_SwitchOverrideAnimSet>("A");
             action->SetValue(animSet);
             return action;
         },
         [&](const AIBugWarriorBase& w) { return w.GetOverrideAnimSet() == animSet; }},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        // New bugs for each row: a change left by an earlier action cannot satisfy this row's
        // check.
        auto* tiger = Make<TigerWarrior>("Tor_Tiger");
        auto* royal = Make<AIBugWarriorRoyal>("Tor_Royal");
        auto* hopper = Make<Hopper>("Tor_Hopper");
        AIActionOnTarget* action = c.make();
        action->Run(tiger);  // no target: the warrior that triggered it
        EXPECT_TRUE(c.changed(*tiger));
        // From here the target decides. The hopper triggers the run, yet the royal is the one that
        // must change.
        action->SetTarget(royal);
        action->Run(hopper);
        EXPECT_TRUE(c.changed(*royal));
        action->SetTarget(hopper);
        action->Run(nullptr);  // a hopper is no warrior: nothing, and nothing breaks
        delete action;
        delete tiger;
        delete royal;
        delete hopper;
    }
}

// A level that writes "0" for AllowFastRun gets mode 1, and one that leaves the property out gets
// mode 2.
TEST_F(BugActionsTest, TheSpeedSwitchIsKeptAsAModeAndTheOverrideSetOnlyBySets) {
    Load(Object("AIA_Warrior_SetMaxSpeed", "Tor_Slow", Property("AllowFastRun", "0")) +
         Object("AIA_Warrior_SetMaxSpeed", "Tor_Fast"));
    EXPECT_EQ(Named<AIA_Warrior_SetMaxSpeed>("Tor_Slow")->GetSpeedMode(), 1);
    EXPECT_EQ(Named<AIA_Warrior_SetMaxSpeed>("Tor_Fast")->GetSpeedMode(), 2);
    // The variables are written before one is looked up, so the text is read after mode 1 has been
    // stored; it has to be "0" again, as the level wrote it.
    Named<AIAction>("Tor_Slow")->WriteVariables();
    EXPECT_EQ(Named<AIAction>("Tor_Slow")->GetVariableSet()->Find("AllowFastRun")->ToString(), "0");

    auto* stalk = Make<ResourceObjectAnimationSet>("Tor_Stalk");
    auto* tiger = Make<TigerWarrior>("Tor_Tiger");
    // The tiger starts with a set of its own, which makes "left alone" and "cleared" two different
    // results below.
    tiger->SetOverrideAnimSet(stalk);
    Load(Object("AIA_Warrior_SwitchOverrideAnimSet", "Tor_NotASet", Property("AnimSet", "Tor_Tiger")) +
         Object("AIA_Warrior_SwitchOverrideAnimSet", "Tor_Clear"));
    Named<AIAction>("Tor_NotASet")->Run(tiger);
    EXPECT_EQ(tiger->GetOverrideAnimSet(), stalk);  // a warrior is no animation set
    // This action names no AnimSet at all. A missing reference clears the override, while one to
    // an object of the wrong kind leaves it.
    Named<AIAction>("Tor_Clear")->Run(tiger);
    EXPECT_EQ(tiger->GetOverrideAnimSet(), nullptr);
}

// Whether the bug roars and whether the listed actions run are separate questions: a royal that
// cannot roar still triggers the list, and a plain warrior lets it run without a triggerer.
TEST_F(BugActionsTest, ARoarRunsItsActionsWithTheRoyalKindsAsTriggerers) {
    auto* echo = Make<LogAction>("Echo");
    auto* answer = Make<LogAction>("Answer");
    auto* roar = Make<AIA_WarriorRoyal_SonicRoar>("Tor_Roar");
    // The order of these two calls is the order the log is compared in.
    roar->GetActions().Append(echo);
    roar->GetActions().Append(answer);
    const struct {
        const char* what;
        std::function<AIEntity*()> make;
        int roars;
        const char* triggerer;  // of the listed actions; empty for none
    } cases[] = {
        {"a royal warrior", [] { return Make<AIBugWarriorRoyal>("Tor_Queen"); }, 1, "Tor_Queen"},
        {"a dying royal warrior",
         [] {
             auto* royal = Make<AIBugWarriorRoyal>("Tor_Queen");
             // Dying stops the roar, so the count stays 0, but the queen is still named as
             // triggerer.
             royal->SetMode(AIMODE_DYING);
             return royal;
         },
         0, "Tor_Queen"},
        {"an active royal X",
         [] {
             auto* royal = Make<AIBugWarriorRoyalX>("Tor_Crown");
             royal->SetActive(true);
             return royal;
         },
         1, "Tor_Crown"},
        {"an inactive royal X",
         [] {
             auto* royal = Make<AIBugWarriorRoyalX>("Tor_Crown");
             // For the royal X it is the active flag that decides: the same bug roars once when
             // active and not at all here.
             royal->SetActive(false);
             return royal;
         },
         0, "Tor_Crown"},
        {"a plain warrior", [] { return Make<TigerWarrior>("Tor_Tiger"); }, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_Log.clear();
        AIEntity* bug = c.make();
        // The roar has no target set, so the bug passed in is both the one acted on and the source
        // of the triggerer.
        roar->Run(bug);
        int roars = 0;
        // The count is read through each royal type in turn; a bug of neither type keeps the 0 set
        // above.
        if (auto* royal = dynamic_cast<AIBugWarriorRoyal*>(bug)) roars = royal->GetRoarCount();
        if (auto* royal = dynamic_cast<AIBugWarriorRoyalX*>(bug)) roars = royal->GetRoarCount();
        EXPECT_EQ(roars, c.roars);
        // Rebuilds the suffix LogAction adds. "Tor_Queen" gives "Echo<Tor_Queen" and
        // "Answer<Tor_Queen"; an empty name gives plain "Echo" and "Answer", the entries of a run
        // with a null triggerer.
        const std::string by = *c.triggerer ? std::string("<") + c.triggerer : "";
        EXPECT_EQ(g_Log, (std::vector<std::string>{"Echo" + by, "Answer" + by}));
        // Deleted before the next row, because rows share names: two make a Tor_Queen and two a
        // Tor_Crown.
        delete bug;
    }
    // Without a live target nothing runs.
    g_Log.clear();
    roar->Run(nullptr);
    EXPECT_TRUE(g_Log.empty());

    // The roar attack is the royal warrior's alone.
    auto* attack = Make<AIA_WarriorRoyal_SonicRoarAttack>("Tor_Attack");
    auto* crown = Make<AIBugWarriorRoyalX>("Tor_Crown");
    // Made active because an inactive royal X does not roar anyway, as the table shows; its count
    // of 0 must come from its kind.
    crown->SetActive(true);
    attack->Run(crown);
    EXPECT_EQ(crown->GetRoarCount(), 0);
    auto* queen = Make<AIBugWarriorRoyal>("Tor_Queen");
    attack->Run(queen);
    EXPECT_EQ(queen->GetRoarCount(), 1);
    // Besides the roar itself, the attack leaves its type on the queen.
    EXPECT_EQ(queen->GetRoyalAttackType(), 1);
}

TEST_F(BugActionsTest, SpecialModesAndFlightSpeedsAreSetAsNamed) {
    Load(Object("AIA_PlasmaBug_SetSpecialMode", "Tor_Track", Property("SpecialMode", "AIPBSM_TRACKPLAYER")) +
         Object("AIA_PlasmaBug_SetSpecialMode", "Tor_Cower", Property("SpecialMode", "AIPBSM_COWER")));
    auto* plasma = Make<AIBugPlasma>("Tor_Plasma");
    Named<AIAction>("Tor_Track")->Run(plasma);
    // The level writes the mode by name and the bug holds a number: AIPBSM_TRACKPLAYER is 2 and
    // AIPBSM_COWER is 0.
    EXPECT_EQ(plasma->GetSpecialMode(), 2);
    Named<AIAction>("Tor_Cower")->Run(plasma);
    EXPECT_EQ(plasma->GetSpecialMode(), 0);

    auto* baby = Make<AIBugBabyPlasma>("Tor_Baby");
    // Starts the baby in another mode, so that AIBPBSM_NONE below is a real change.
    baby->SetSpecialMode(AIBPBSM_OUTOFGROUND);
    auto* offNetwork = Make<AIA_BabyPlasma_UseMultiLinkWaypoints>("Tor_Off");
    // No value was set on this action, so the run shows its default: off the network, which puts
    // the mode back to none.
    offNetwork->Run(baby);
    EXPECT_EQ(baby->GetSpecialMode(), AIBPBSM_NONE);
    auto* tanker = Make<AIBugTankerBaby>("Tor_Tanker");
    auto* onNetwork = Make<AIA_BabyTanker_UseMultiLinkWaypoints>("Tor_On");
    onNetwork->SetValue(true);
    onNetwork->Run(tanker);
    EXPECT_EQ(tanker->GetSpecialMode(), AIBTBSM_MULTIWAYPOINT_NETWORK);
    onNetwork->Run(baby);  // a baby plasma bug is no baby tanker
    EXPECT_EQ(baby->GetSpecialMode(), AIBPBSM_NONE);

    auto* hopper = Make<Hopper>("Tor_Hopper");
    auto* speed = Make<AIA_Hopper_SetFlightSpeed>("Tor_Speed");
    // The expected speed is looked up in the tuning data instead of being written here, so
    // retuning the hopper does not break the test.
    const float vFast = TuningDataManager::Instance()->GetValue(AIBugFlyerBase::kHopperSlowSpeed + 3);
    // With a positive speed required here, a hopper left at zero cannot pass the comparison in the
    // loop.
    ASSERT_GT(vFast, 0.0f);
    // One hopper is kept for the whole loop: 4 has to give it the tuned speed, and after 0, 6 and
    // -1 it has to have that same speed.
    for (int32_t value : {4, 0, 6, -1}) {
        SCOPED_TRACE(value);
        speed->SetValue(value);
        speed->Run(hopper);
        EXPECT_EQ(hopper->GetFlightSpeed(), vFast);
    }
}
