// The cliff mite: how a fight decision spits by range and roll, the blend of its spit sets,
// turning beyond its firing arc with the second idle variant, a buried mite that looks for
// nothing until it has climbed out, waking its group, the shards it spits, its damage (heat
// never burns it), its death and a quick save.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/bugs/AIMissileCliffMite.h"
#include "tests/ai/bugs/GroundBugRig.h"

namespace bug_rig {
namespace {

using Mite = AIBugCliffMite;

// Below 10 and beyond 60 the chance is fixed and a roll equal to it still spits; inside the band,
// edges included, the roll must be below it. The chance falls from 95 to 40 across the band, so at
// 20 it is 95 - 55 x 10 / 50 = 84. The factor there is the distance over 50: 0.4 at 20 and 1.2 at
// 60. Nearer it stays at 0.2 and farther at 1.
TEST(CliffMiteRules, ASpitsChanceAndDamageFactorFollowItsRange) {
    const struct {
        const char* what;
        float distance;
        int roll;
        bool spit;
        float factor;
    } cases[] = {
        {"near, the roll at the chance", 5.0f, 95, true, 0.2f},
        {"near, above it", 5.0f, 96, false, 0.2f},
        {"far, the roll at the chance", 70.0f, 40, true, 1.0f},
        {"far, above it", 70.0f, 41, false, 1.0f},
        {"the near edge of the band", 10.0f, 50, true, 0.2f},
        {"in the band, below its chance (84 at 20)", 20.0f, 83, true, 0.4f},
        {"in the band, the roll at its chance", 20.0f, 84, false, 0.4f},
        {"the far edge of the band", 60.0f, 39, true, 1.2f},
        {"the far edge, the roll at its chance", 60.0f, 40, false, 1.2f},
    };
    for (const auto& c : cases) {
        const Mite::SpitChoice choice = Mite::ChooseSpit(c.distance, c.roll, 10, 60, 95, 40, 0.2f);
        EXPECT_EQ(choice.spit, c.spit) << c.what;
        EXPECT_NEAR(choice.factor, c.factor, 1e-5f) << c.what;
    }
    // Equal ranges leave no band: nothing is spat at that distance, and nothing is divided by 0.
    const Mite::SpitChoice empty = Mite::ChooseSpit(10.0f, 0, 10, 10, 95, 40, 0.2f);
    // A roll of 0 lies below both chances, so only the missing band can be what refuses the spit.
    EXPECT_FALSE(empty.spit);
    EXPECT_TRUE(std::isfinite(empty.factor));
}

// The weights of each row add up to 1. With an arc of 45 degrees, a yaw of 22.5 is half way, so
// forward and right get 0.5 each, and -45 goes wholly to the left set. A target as far above as it
// is ahead shares evenly between forward and up.
TEST(CliffMiteRules, TheSpitSetsBlendBySideAndHeight) {
    const struct {
        Vec3 toTarget;
        float yaw;
        std::array<float, 4> weights;  // forward, left, right, up
    } cases[] = {
        {{0, 0, 10}, 0.0f, {1, 0, 0, 0}},
        {{0, 0, 10}, -45.0f, {0, 1, 0, 0}},
        {{0, 0, 10}, 22.5f, {0.5f, 0, 0.5f, 0}},
        {{0, 10, 10}, 0.0f, {0.5f, 0, 0, 0.5f}},
        {{0, -10, 10}, 0.0f, {1, 0, 0, 0}},  // below it: never the up set
    };
    for (const auto& c : cases) {
        const std::array<float, 4> w = Mite::SpitWeights(c.toTarget, c.yaw, 45.0f);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(w[size_t(i)], c.weights[size_t(i)], 1e-5f) << c.yaw << " " << i;
    }
}

// The arc includes its edge: {5, 0, 5} lies at exactly 45 degrees and is spat at, while {6, 0, 5}
// lies at about 50 and makes the mite turn first.
TEST_F(GroundBugTest, AMiteSpitsAtExactlyItsArcAndTurnsBeyondItWithTheSecondIdleVariant) {
    MiteModels();
    Target soldier;
    const struct {
        const char* what;
        Vec3 at;
        bool spits;
    } cases[] = {{"at 45 degrees", {5, 0, 5}, true}, {"beyond", {6, 0, 5}, false}, {"behind", {0, 0, -8}, false}};
    SetTuning(Mite::TUNE_NEAR_CHANCE, 100.0f);  // every near roll spits
    for (const auto& c : cases) {
        soldier.SetPosition(c.at);
        Mite* bug = PlaceMite();
        bug->StartInPlay();
        // The target is given to the mite directly, so the test does not depend on its search
        // finding the soldier.
        HoldTo(*bug, &soldier);
        bug->SetMode(AIMODE_FIGHTING);
        RunMove(*bug);
        EXPECT_EQ(bug->GetAnimType() == Mite::ANIM_SPIT_FORWARD, c.spits) << c.what;
        EXPECT_EQ(bug->CanFire(), c.spits) << c.what;
        if (!c.spits) {
            ResourceObjectAnimationSet* idle = Mite::GetAnimSet(Mite::ANIM_IDLE);
            // Variants are counted from 0, so index 1 is the second one.
            EXPECT_EQ(bug->GetAnim(), &idle->GetAnimation(1)->GetPlayback()) << c.what;
            // Never more than a quarter turn at once.
            Vec3 forward{bug->GetKeyMatrix(1).m[2][0], 0, bug->GetKeyMatrix(1).m[2][2]};
            // The mite starts facing along z, and a quarter turn brings the z of its forward axis
            // down to 0. For the target behind, an uncut half turn would give -1; the small
            // tolerance only takes up rounding.
            EXPECT_GE(forward.z, -1e-4f) << c.what;
            // The two keys bound the turn, which may last a second, give or take a quarter.
            const double span = bug->GetKeyTime(1) - bug->GetKeyTime(0);
            EXPECT_GE(span, 0.75);
            EXPECT_LE(span, 1.25);
        }
        delete bug;
    }
}

// The second variant is a preference only: with a single one in the set, the turn falls back to
// index 0. The soldier at {8, 0, 0} is 90 degrees to the side, well beyond the arc.
TEST_F(GroundBugTest, AMiteWithOneIdleVariantTurnsWithIt) {
    MiteModels(1);
    Target soldier;
    soldier.SetPosition({8, 0, 0});
    Mite* bug = PlaceMite();
    bug->StartInPlay();
    HoldTo(*bug, &soldier);
    bug->SetMode(AIMODE_FIGHTING);
    RunMove(*bug);
    EXPECT_EQ(bug->GetAnim(), &Mite::GetAnimSet(Mite::ANIM_IDLE)->GetAnimation(0)->GetPlayback());
    delete bug;
}

TEST_F(GroundBugTest, AMiteWithoutAnIdleSetHoldsStillInsteadOfTurning) {
    // The second argument names the sets to leave out, here the one a turn would play.
    MiteModels(2, {"Idle"});
    Target soldier;
    soldier.SetPosition({8, 0, 0});
    Mite* bug = PlaceMite();
    bug->StartInPlay();
    HoldTo(*bug, &soldier);
    bug->SetMode(AIMODE_FIGHTING);
    RunMove(*bug);
    EXPECT_EQ(bug->GetAnim(), nullptr);
    // With no animation to give a length, the fixed hold still sets a later key, so the next
    // decision has a time to come.
    EXPECT_NEAR(bug->GetKeyTime(1) - bug->GetKeyTime(0), Mite::kMissingHold, 1e-9);
    delete bug;
}

TEST_F(GroundBugTest, ABuriedMiteLooksForNothingUntilItHasClimbedOutThenWakesItsGroup) {
    MiteModels();
    Target soldier;
    soldier.SetPosition({0, 0, 30});
    Mite* bug = PlaceMite();
    Mite* sleeper = PlaceMite({5, 0, 0});
    sleeper->SetActive(false);
    AIGroup* group = Group({bug, sleeper});
    // The special mode and the target are both set before play starts, so the climb is the first
    // move and a mite that looked too early would have something to react to.
    bug->SetSpecialMode(AIBUGSM_OUTOFGROUND);
    HoldTo(*bug, &soldier);
    bug->StartInPlay();
    EXPECT_EQ(bug->GetAnimType(), Mite::ANIM_OUT_OF_GROUND);
    const double out = bug->GetKeyTime(1);
    // The loop ends before the frame that would pass the end of the climb, so every frame checked
    // inside it belongs to the climb. The step is added to the clock because Frame moves the time
    // on before the mite is processed.
    while (m_Clock.GetGameTime() + kStep <= out) {
        Frame();
        bug->Process();
        ASSERT_EQ(bug->GetMode(), AIMODE_STILL);
        ASSERT_EQ(group->GetDesiredMode(), AIMODE_STILL);
    }
    // This carries the mite over the end of the climb to its first real decision, which takes up
    // the target and wakes the group, the inactive sleeper included.
    RunMove(*bug);
    EXPECT_EQ(bug->GetSpecialMode(), AIBUGSM_NONE);
    EXPECT_EQ(group->GetDesiredAlert(), AIALERT_ATTACK);
    EXPECT_EQ(group->GetDesiredMode(), AIMODE_FIGHTING);
    EXPECT_EQ(bug->GetMode(), AIMODE_FIGHTING);
    EXPECT_TRUE(sleeper->IsActive());
    delete bug;
    delete sleeper;
    delete group;
}

// At about 35 the soldier is inside the band between near and far, where the chance is blended
// from both ends, so both are set to 100 to make the spit certain.
TEST_F(GroundBugTest, AMiteSpitsItsShardFromItsJawOncePerSpitWithTheDistancesFactor) {
    MiteModels();
    Target soldier;
    soldier.SetPosition({0, 0, 35});
    SetTuning(Mite::TUNE_NEAR_CHANCE, 100.0f);
    SetTuning(Mite::TUNE_FAR_CHANCE, 100.0f);
    Mite* bug = PlaceMite();
    bug->StartInPlay();
    HoldTo(*bug, &soldier);
    bug->SetMode(AIMODE_FIGHTING);
    RunMove(*bug);
    ASSERT_TRUE(bug->CanFire());
    // The distance runs to the soldier's target point and not to its feet, so it need not be
    // exactly 35. Over 50 it gives a factor of about 0.7.
    const float distance = Vec3Length(soldier.GetTargetPoint(1.0f) - bug->GetPosition());
    EXPECT_NEAR(bug->GetMissileDamageFactor(), distance / 50.0f, 1e-4f);
    const uint64_t launched = AIMissileCliffMite::GetLaunchCount();
    const double t0 = bug->GetKeyTime(0);
    // The shard leaves at 40 percent of the spit: in a spit of one second, 0.4 seconds after its
    // first key.
    const double fire = t0 + 0.4 * (bug->GetKeyTime(1) - t0);
    while (m_Clock.GetGameTime() + kStep <= bug->GetKeyTime(1)) {
        Frame();
        bug->Process();
        // Checked on every frame of the spit, so a shard that comes early, late or a second time
        // fails. The launch count is shared by all the shards, hence the difference from the value
        // taken before.
        EXPECT_EQ(AIMissileCliffMite::GetLaunchCount() - launched, m_Clock.GetGameTime() > fire ? 1u : 0u);
    }
    EXPECT_TRUE(bug->CanIncreaseAccuracy());
    delete bug;
}

TEST_F(GroundBugTest, HeatHurtsAMiteButNeverBurnsItAndItsDeathIsCountedOnce) {
    MiteModels();
    Target player(AITYPEID_PLAYER, AITYPEID_HUMAN);
    Mite* bug = PlaceMite();
    bug->StartInPlay();
    bug->SetHealth(1.0f);
    DamageInfo heat = Hit(DAMAGETYPE_HEAT, 5.0f, &player);
    bug->ApplyDamage(heat);
    // 5 points against a strength of 10 take half of the health.
    EXPECT_NEAR(bug->GetHealth(), 0.5f, 1e-5f);  // heat strength 10
    DamageInfo pierce = Hit(DAMAGETYPE_PIERCEHARD, 30.0f, &player);
    bug->ApplyDamage(pierce);
    EXPECT_EQ(bug->GetMode(), AIMODE_DEAD);
    EXPECT_EQ(bug->GetModel()->GetName(), Mite::kDeadModelName);
    EXPECT_EQ(bug->GetAnimType(), Mite::ANIM_DEAD);
    EXPECT_NE(bug->GetRagDoll(), nullptr);
    DamageInfo fire = Hit(DAMAGETYPE_HEAT, 10000.0f, &player);
    // The heat is far more than the mite could stand and reaches it when already dead, so neither
    // the amount nor its state may set it alight or count a second kill.
    bug->ApplyDamage(fire);
    EXPECT_EQ(bug->GetFlames(), nullptr);
    EXPECT_EQ(Kills()[bug], 1);
    EXPECT_EQ(bug->Clone(), nullptr);
    delete bug;
}

TEST_F(GroundBugTest, AMitesQuickSaveBringsBackItsSpit) {
    MiteModels();
    Target soldier;
    // At 5 the soldier is in the near range, where the factor is held at 0.2; the last check
    // relies on this.
    soldier.SetPosition({0, 0, 5});
    SetTuning(Mite::TUNE_NEAR_CHANCE, 100.0f);
    Mite* bug = PlaceMite();
    bug->StartInPlay();
    HoldTo(*bug, &soldier);
    bug->SetMode(AIMODE_FIGHTING);
    RunMove(*bug);
    ASSERT_TRUE(bug->CanFire());
    const double key1 = bug->GetKeyTime(1);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    bug->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    // Two more moves carry the keys well past the saved ones. With the near chance at 100 later
    // decisions can spit as well, so it is the time of key 1 that tells the saved spit from a
    // newer one.
    RunMove(*bug);
    RunMove(*bug);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    bug->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_TRUE(bug->CanFire());
    EXPECT_EQ(bug->GetAnimType(), Mite::ANIM_SPIT_FORWARD);
    EXPECT_NEAR(bug->GetKeyTime(1), key1, 1e-3);
    EXPECT_NEAR(bug->GetMissileDamageFactor(), 0.2f, 1e-5f);
    delete bug;
}

}  // namespace
}  // namespace bug_rig
