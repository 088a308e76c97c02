// The chariot: where a scurry heads, how a target near or far wakes the group or raises the
// alert, milling about its centre, the centre following a scurry, electricity on a chariot out
// of play, its death and its two avoidance volumes.
#include <gtest/gtest.h>

#include "ai/AvoidanceVolume.h"
#include "tests/ai/bugs/GroundBugRig.h"

namespace bug_rig {
namespace {

using Chariot = AIBugChariot;

// The goal is the position moved 20 units along the line from the target through the chariot. In
// the second case the offset {0, 0, -3} is brought to length 20 and the height of 2 is kept. In
// the third, 1 - 20 gives a height of -19, which is raised to 0.
TEST(ChariotRules, AScurryHeadsAwayFromTheTargetAndNeverBelowHeightZero) {
    const struct {
        Vec3 position, from, goal;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 10}, {0, 0, -20}},
        {{5, 2, 0}, {5, 2, 3}, {5, 2, -20}},
        {{0, 1, 0}, {0, 11, 0}, {0, 0, 0}},  // straight down, lifted to 0
    };
    for (const auto& c : cases) {
        const Vec3 goal = Chariot::ScurryGoal(c.position, c.from, 20.0f);
        EXPECT_NEAR(goal.x, c.goal.x, 1e-4f);
        EXPECT_NEAR(goal.y, c.goal.y, 1e-4f);
        EXPECT_NEAR(goal.z, c.goal.z, 1e-4f);
    }
}

// The wake distance is strict: 19.9 wakes the group, while exactly 20 only raises the alert. An
// idle chariot must first see the target within 12, so one at 15 changes nothing although it is
// nearer than 20.
TEST_F(GroundBugTest, AChariotsTargetNearerThanTwentyWakesItsGroupAndOneAtTwentyRaisesItsAlertAStep) {
    ChariotModels();
    Floor();
    const struct {
        const char* what;
        eAIAlert alert;
        float distance;
        bool wakes;
        eAIAlert after;
    } cases[] = {
        // The idle search reaches 12 (its second range), not 20.
        {"idle, at 10", AIALERT_IDLE, 10.0f, true, AIALERT_IDLE},
        {"idle, at 15: unseen", AIALERT_IDLE, 15.0f, false, AIALERT_IDLE},
        {"alert, at 19.9", AIALERT_ALERT, 19.9f, true, AIALERT_ALERT},
        {"alert, at exactly 20", AIALERT_ALERT, 20.0f, false, AIALERT_ATTACK},
    };
    for (const auto& c : cases) {
        // The soldier is declared before the bugs and lives until the end of the pass, so no bug
        // outlives the target it may hold.
        Target soldier;
        Listed(soldier, {0, 0, c.distance});
        Chariot* bug = PlaceChariot();
        Chariot* other = PlaceChariot({3, 0, 0});
        // The second chariot is put to sleep so that its becoming active shows the wake reached
        // the whole group and not only the one that saw the target.
        other->SetActive(false);
        AIGroup* group = Group({bug, other});
        bug->SetAlertState(c.alert);
        // The first decision is made here, so the alert state has to be set before it.
        bug->StartInPlay();
        EXPECT_EQ(group->GetDesiredMode() == AIMODE_FIGHTING, c.wakes) << c.what;
        EXPECT_EQ(other->IsActive(), c.wakes) << c.what;
        EXPECT_EQ(bug->GetMode(), c.wakes ? AIMODE_FIGHTING : AIMODE_STILL) << c.what;
        // The alert is compared only for a group left asleep; the value listed in the waking rows
        // is not checked.
        if (!c.wakes) {
            EXPECT_EQ(bug->GetAlertState(), c.after) << c.what;
        }
        delete bug;
        delete other;
        delete group;
    }
}

TEST_F(GroundBugTest, AFarTargetRaisesAChariotsAlertOneStepPerDecision) {
    ChariotModels();
    Floor();
    // The idle search is widened to 40 so that the target at 30 is seen from the start. At 30 it
    // is still beyond the wake distance of 20, so only the alert rises: one step on entering play
    // and one at the next decision, while the mode stays still.
    SetTuning(Chariot::TUNE_IDLE_RANGE_MAX, 40.0f);
    Target soldier;
    Listed(soldier, {0, 0, 30});
    Chariot* bug = PlaceChariot();
    bug->StartInPlay();
    EXPECT_EQ(bug->GetAlertState(), AIALERT_ALERT);
    RunMove(*bug);
    EXPECT_EQ(bug->GetAlertState(), AIALERT_ATTACK);
    EXPECT_EQ(bug->GetMode(), AIMODE_STILL);
    delete bug;
}

TEST_F(GroundBugTest, AChariotMillsAboutItsCentreAboutAThirdOfTheTime) {
    ChariotModels();
    Floor();
    Chariot* bug = PlaceChariot();
    bug->StartInPlay();
    int mills = 0;
    int decisions = 0;
    // Each pass makes one decision. A third of 60 is 20, and the limits of more than 10 and fewer
    // than 30 leave room for chance.
    for (; decisions < 60; ++decisions) {
        RunMove(*bug);
        if (bug->GetAnimType() == Chariot::ANIM_MOVING) ++mills;
        const Vec3 at = bug->GetPosition();
        // Each step heads for a point within the milling square: it never wanders far off.
        EXPECT_LT(std::abs(at.x), 8.0f + 2.0f);
        EXPECT_LT(std::abs(at.z), 8.0f + 2.0f);
    }
    EXPECT_GT(mills, decisions / 6);
    EXPECT_LT(mills, decisions / 2);
    // Milling moves the chariot but leaves its centre alone; without that the square would drift
    // along with it.
    EXPECT_EQ(bug->GetMillingCentre().x, 0.0f);
    delete bug;
}

TEST_F(GroundBugTest, AScurryingChariotRunsFromItsTargetTakingItsMillingCentreAlong) {
    ChariotModels();
    Floor();
    Target soldier;
    Listed(soldier, {0, 0, 10});
    Chariot* bug = PlaceChariot();
    bug->SetAlertState(AIALERT_ALERT);
    bug->SetMode(AIMODE_FIGHTING);
    bug->StartInPlay();
    // Several moves are run because a scurry covers its way in steps, and both the chariot and its
    // centre must have gone clearly towards negative z, away from the soldier at z 10.
    for (int i = 0; i < 6; ++i) RunMove(*bug);
    EXPECT_LT(bug->GetPosition().z, -0.5f);
    EXPECT_LT(bug->GetMillingCentre().z, -0.5f);
    ASSERT_NE(bug->GetAvoidanceVolume(0), nullptr);
    ASSERT_NE(bug->GetAvoidanceVolume(1), nullptr);
    // The two volumes cover the move under way and the next, end to end.
    EXPECT_EQ(bug->GetAvoidanceVolume(0)->GetEndTime(), bug->GetKeyTime(1));
    // The second volume starts at the very key time where the first ends, so the times are
    // compared exactly: a gap would leave a moment that neither volume covers.
    EXPECT_EQ(bug->GetAvoidanceVolume(1)->GetStartTime(), bug->GetKeyTime(1));
    EXPECT_EQ(bug->GetAvoidanceVolume(1)->GetEndTime(), bug->GetKeyTime(2));
    delete bug;
}

TEST_F(GroundBugTest, ElectricityLeavesAChariotOutOfPlayAloneEvenDeadAndItsDeathIsCountedOnce) {
    ChariotModels();
    Target player(AITYPEID_PLAYER, AITYPEID_HUMAN);
    Chariot* bug = PlaceChariot();
    bug->StartInPlay();
    bug->SetHealth(1.0f);
    DamageInfo shock = Hit(DAMAGETYPE_ELECTRICITY, 15.0f, &player);
    bug->ApplyDamage(shock);
    // The shock of 15 takes half of full health, which proves that electricity does hurt a chariot
    // in play. Only then does the unchanged health after death mean anything.
    EXPECT_NEAR(bug->GetHealth(), 0.5f, 1e-5f);
    DamageInfo pierce = Hit(DAMAGETYPE_PIERCESOFT, 30.0f, &player);
    bug->ApplyDamage(pierce);
    EXPECT_EQ(bug->GetMode(), AIMODE_DEAD);
    EXPECT_EQ(bug->GetModel()->GetName(), Chariot::kDeadModelName);
    EXPECT_EQ(bug->GetAnimType(), Chariot::ANIM_RAGDOLL);
    EXPECT_EQ(bug->GetGlowControllerCount(), 0u);
    EXPECT_EQ(bug->GetAvoidanceVolume(0), nullptr);
    EXPECT_EQ(bug->GetAvoidanceVolume(1), nullptr);
    // The last shock tests a chariot out of play, so the test stops here if the dead one is still
    // active.
    ASSERT_FALSE(bug->IsActive());
    const float health = bug->GetHealth();
    bug->ApplyDamage(shock);
    EXPECT_EQ(bug->GetHealth(), health);
    // Three hits were dealt, one of them after death, and still a single kill is counted.
    EXPECT_EQ(Kills()[bug], 1);

    Chariot* gibbed = PlaceChariot();
    gibbed->StartInPlay();
    gibbed->Kill(false, true, 2.0f);
    // A gibbed chariot takes its dead model and is done at once.
    EXPECT_EQ(gibbed->GetMode(), AIMODE_DEAD);
    EXPECT_EQ(gibbed->GetModel()->GetName(), Chariot::kDeadModelName);
    EXPECT_EQ(Kills()[gibbed], 1);
    delete bug;
    delete gibbed;
}

TEST_F(GroundBugTest, AChariotsQuickSaveBringsBackItsCentreAndKeys) {
    ChariotModels();
    Floor();
    Chariot* bug = PlaceChariot();
    bug->StartInPlay();
    // The centre is moved off the origin so that a value merely left at its default cannot pass
    // for a restored one.
    bug->SetMillingCentre({2, 0, 3});
    RunMove(*bug);
    const double key2 = bug->GetKeyTime(2);
    // The phase tells the registry which way variables travel, so it is set around each of the two
    // calls and put back to running before the chariot moves again.
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    bug->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    bug->SetMillingCentre({0, 0, 0});
    // Another move replaces the keys and the centre has been cleared, so the checks pass only if
    // reading really brings the saved values back.
    RunMove(*bug);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    bug->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(bug->GetMillingCentre().z, 3.0f);
    EXPECT_NEAR(bug->GetKeyTime(2), key2, 1e-3);
    delete bug;
}

}  // namespace
}  // namespace bug_rig
