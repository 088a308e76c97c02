// The blaster: the rules of its moves (upright lean, jump length, hop blend, strike moment),
// its set-up, the damage it takes and its death, the fireballs of a spit hop, its leg strike,
// a spit hop under a low ceiling, and a quick save.
#include <gtest/gtest.h>

#include "ai/AIJumpPlanner.h"
#include "ai/AvoidanceVolume.h"
#include "ai/bugs/AIMissileTigerSpit.h"
#include "models/ModelAttachedParticles.h"
#include "models/ModelHooks.h"
#include "tests/ai/bugs/GroundBugRig.h"

namespace bug_rig {
namespace {

using Blast = AIBugBlaster;

// The cases fit the curve 4s(1 - s): at a quarter, 4 x 0.25 x 0.75 = 0.75. A straight ramp up to
// the middle would give 0.5 there, so that row fixes the shape and not only the ends.
TEST(BlasterRules, TheUprightLeanIsNoneAtBothEndsOfAMoveAndFullInItsMiddle) {
    const struct {
        float s, weight;
    } cases[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 1.0f}, {0.25f, 0.75f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Blast::UprightWeight(c.s), c.weight) << c.s;
}

// The length runs in a straight line between the two hops. For 6.5 on a grid from 1 to 12 the
// share is 5.5 / 11 = 0.5, so the jump lasts 1 + 0.5 x (3 - 1) = 2.
TEST(BlasterRules, AJumpLastsBetweenTheSmallAndBigHopsByItsDistance) {
    const struct {
        float distance, gridMin, gridMax;
        double duration;
    } cases[] = {
        {1.0f, 1.0f, 12.0f, 1.0},   // the shortest jump: the small hop's length
        {12.0f, 1.0f, 12.0f, 3.0},  // the longest: the big hop's
        {6.5f, 1.0f, 12.0f, 2.0},
        {5.0f, 4.0f, 4.0f, 1.0},    // equal bounds: the small hop's length, never a division by 0
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Blast::JumpDuration(1.0f, 3.0f, c.distance, c.gridMin, c.gridMax), c.duration, 1e-6) << c.distance;
}

// Two neighbouring sets share the weight and the three sum to 1. Height 1.25 lies halfway from
// 0.75 to 1.75, so small and big get half each; 2.75 lies halfway from 1.75 to 3.75, so big and
// spit do. Without the tolerance, 1.7495 would leave 0.0005 on the small hop, more than the 1e-5
// allowed below.
TEST(BlasterRules, TheHopSetsAreWeightedByTheJumpHeight) {
    const struct {
        float height, small, big, spit;
    } cases[] = {
        {0.75f, 1.0f, 0.0f, 0.0f}, {1.25f, 0.5f, 0.5f, 0.0f}, {1.75f, 0.0f, 1.0f, 0.0f},
        {1.7495f, 0.0f, 1.0f, 0.0f},  // within the tolerance of the highest ordinary hop
        {2.75f, 0.0f, 0.5f, 0.5f},   {3.75f, 0.0f, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        const std::array<float, 3> w = Blast::HopWeights(c.height, 0.75f, 1.75f, 3.75f);
        EXPECT_NEAR(w[0], c.small, 1e-5f) << c.height;
        EXPECT_NEAR(w[1], c.big, 1e-5f) << c.height;
        EXPECT_NEAR(w[2], c.spit, 1e-5f) << c.height;
    }
}

TEST(BlasterRules, TheLegStrikesEarlierInTheFirstVariantThanInTheOthersOrOtherMoves) {
    EXPECT_FLOAT_EQ(Blast::StrikeFraction(Blast::ANIM_ATTACK_LEG, 0), 0.4f);
    EXPECT_FLOAT_EQ(Blast::StrikeFraction(Blast::ANIM_ATTACK_LEG, 1), 0.5f);
    // The variant alone does not bring the strike forward: variant 0 of another move keeps that
    // move's own fraction.
    EXPECT_FLOAT_EQ(Blast::StrikeFraction(Blast::ANIM_SPIT_HOP, 0), 0.89f);
}

TEST_F(GroundBugTest, ABlasterSetUpOnceOrTwiceIsTheSameAndItsClassDataFollowsItsUsers) {
    BlasterModels();
    Blast* bug = Blaster();
    EXPECT_TRUE(bug->IsA(AITYPEID_BUGBLASTER));
    EXPECT_TRUE(bug->IsA(AITYPEID_BUG));
    EXPECT_FALSE(bug->IsA(AITYPEID_BUGWALKER));
    EXPECT_EQ(bug->GetCollisionInfo().GetFlags(), uint32_t(COLTYPE_BULLET | COLTYPE_OBJECT | COLTYPE_EFENCE));
    ASSERT_NE(bug->GetAvoidanceVolume(), nullptr);
    EXPECT_EQ(bug->GetAvoidanceVolume()->GetRadius(), 0.75f);
    // The heights are 0.75, 1.25 and 1.75, both ends included.
    EXPECT_EQ(bug->GetJumpPlanner().GetJumpCount(), 3);  // 0.75 to 1.75 by 0.5
    EXPECT_EQ(bug->GetTargetting().GetTableSize(), 3u);
    bug->BuildCollidables();
    // Building again must not append the target table's rows a second time.
    EXPECT_EQ(bug->GetTargetting().GetTableSize(), 3u);
    ASSERT_NE(Blast::GetAnimSet(Blast::ANIM_SPIT_HOP), nullptr);
    EXPECT_EQ(Blast::GetClassUserCount(), 1);
    // A clone is a user of the class data in its own right, so deleting it must give back its own
    // share and leave the first bug's sets in place.
    AIEntity* copy = bug->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Blast::GetClassUserCount(), 2);
    delete copy;
    delete bug;
    EXPECT_EQ(Blast::GetClassUserCount(), 0);
    // The sets go only with the last user, once the count is back at 0.
    EXPECT_EQ(Blast::GetAnimSet(Blast::ANIM_SPIT_HOP), nullptr);
}

// Where no tuning is set the rows imply a strength of 100. Slash is 10 x 2 / 100 = 0.2 with its
// scale of 2, psi-ops 10 / 25 = 0.4, and the soldier's heat 10 / 100 x 0.5 = 0.05. A negative
// intensity costs nothing and does not heal.
TEST_F(GroundBugTest, EachDamageKindIsDividedByItsStrengthAndPierceCountsBothKinds) {
    BlasterModels();
    Target player(AITYPEID_PLAYER, AITYPEID_HUMAN);
    Target soldier;
    SetTuning(int(Blast::TUNE_STRENGTH) + int(DAMAGETYPE_PIERCEHARD), 50.0f);
    SetTuning(int(Blast::TUNE_STRENGTH) + int(DAMAGETYPE_PSIOPS), 25.0f);
    SetTuning(Blast::TUNE_NON_PLAYER_FACTOR, 0.5f);
    const struct {
        const char* what;
        DamageInfo hit;
        float lost;
    } cases[] = {
        {"pierce soft", Hit(DAMAGETYPE_PIERCESOFT, 10.0f, &player), 0.1f},
        {"pierce hard", Hit(DAMAGETYPE_PIERCEHARD, 10.0f, &player), 0.2f},
        {"slash, scaled", Hit(DAMAGETYPE_SLASH, 10.0f, &player, 2.0f), 0.2f},
        {"psi-ops", Hit(DAMAGETYPE_PSIOPS, 10.0f, &player), 0.4f},
        {"a negative blast", Hit(DAMAGETYPE_BLAST, -10.0f, &player), 0.0f},
        {"heat from a soldier", Hit(DAMAGETYPE_HEAT, 10.0f, &soldier), 0.05f},
    };
    for (const auto& c : cases) {
        Blast* bug = Blaster();
        bug->SetHealth(1.0f);
        // The table is const and ApplyDamage wants a hit it may change, so each case passes a
        // copy.
        DamageInfo hit = c.hit;
        bug->ApplyDamage(hit);
        EXPECT_NEAR(1.0f - bug->GetHealth(), c.lost, 1e-5f) << c.what;
        delete bug;
    }
    // Both kinds of pierce in one hit add up, each over its own strength: 10 / 100 + 10 / 50 =
    // 0.3, which leaves 0.7.
    DamageInfo both = Hit(DAMAGETYPE_PIERCESOFT, 10.0f, &player);
    both.m_Intensity[DAMAGETYPE_PIERCEHARD] = 10.0f;
    Blast* bug = Blaster();
    bug->SetHealth(1.0f);
    bug->ApplyDamage(both);
    EXPECT_NEAR(bug->GetHealth(), 0.7f, 1e-5f);
    // A bug not yet in play takes no harm.
    bug->SetActive(false);
    // Health is not reset first, so a hit that counted would bring it down to 0.4.
    bug->ApplyDamage(both);
    EXPECT_NEAR(bug->GetHealth(), 0.7f, 1e-5f);
    delete bug;
}

// Two things must hold for flames: the loss kills, and it is above the resistance of 2. Heat 30
// costs 3, which kills at health 1 and burns; heat 15 costs 1.5, which kills without burning; at
// health 5 a loss of 3 leaves the bug alive and unlit. The mite dies of the same loss of 3 and
// still asks for no flames.
TEST_F(GroundBugTest, HeatThatKillsABlasterOrAChariotAboveItsResistanceSetsItAlightAndAMiteNever) {
    BlasterModels();
    ChariotModels();
    MiteModels();
    Target player(AITYPEID_PLAYER, AITYPEID_HUMAN);
    SetTuning(int(Blast::TUNE_STRENGTH) + int(DAMAGETYPE_HEAT), 10.0f);
    SetTuning(int(AIBugChariot::TUNE_STRENGTH) + int(DAMAGETYPE_HEAT), 10.0f);
    SetTuning(int(AIBugCliffMite::TUNE_STRENGTH) + int(DAMAGETYPE_HEAT), 10.0f);
    SetTuning(Blast::TUNE_RESISTANCE_THRESHOLD, 2.0f);
    SetTuning(AIBugChariot::TUNE_RESISTANCE_THRESHOLD, 2.0f);
    enum Kind { kBlaster, kChariot, kMite };
    const struct {
        const char* what;
        Kind kind;
        float health, heat;  // the heat's loss is heat / 10
        bool burns;
    } cases[] = {
        {"a blaster killed by a loss above its resistance", kBlaster, 1.0f, 30.0f, true},
        {"a blaster killed by a loss below it", kBlaster, 1.0f, 15.0f, false},
        {"a blaster that lives through a loss above it", kBlaster, 5.0f, 30.0f, false},
        {"a chariot killed by a loss above its resistance", kChariot, 1.0f, 30.0f, true},
        {"a chariot killed by a loss below it", kChariot, 1.0f, 15.0f, false},
        {"a chariot that lives through a loss above it", kChariot, 5.0f, 30.0f, false},
        {"a cliff mite killed by any heat", kMite, 1.0f, 30.0f, false},
    };
    // The flames a body asks for, counted; none is made.
    static int flamesAsked;
    ModelHooks hooks;
    // The hook captures nothing, and it can reach the counter because that is static. It returns
    // null for every type, so the bodies must bear getting no particles.
    hooks.createAttachedParticles = [](int type) -> ModelAttachedParticles* {
        if (type == ModelAttachedParticles::kFlames) ++flamesAsked;
        return nullptr;
    };
    SetModelHooks(hooks);
    for (const auto& c : cases) {
        // A static counter keeps its value from case to case, so it starts afresh for each bug.
        flamesAsked = 0;
        // The three pointers have different types, and the conditional needs one common type,
        // hence the casts to the base.
        AIBug* bug = c.kind == kBlaster   ? static_cast<AIBug*>(Blaster())
                     : c.kind == kChariot ? static_cast<AIBug*>(PlaceChariot())
                                          : static_cast<AIBug*>(PlaceMite());
        bug->StartInPlay();
        bug->SetHealth(c.health);
        DamageInfo heat = Hit(DAMAGETYPE_HEAT, c.heat, &player);
        bug->ApplyDamage(heat);
        EXPECT_EQ(flamesAsked > 0, c.burns) << c.what;
        delete bug;
    }
    // The hooks are set for the whole program, so they are emptied again before another test can
    // call the counter.
    SetModelHooks({});
}

TEST_F(GroundBugTest, ABlasterKilledByDamageDiesIntoItsDeadModelAndIsCountedOnce) {
    BlasterModels();
    Target player(AITYPEID_PLAYER, AITYPEID_HUMAN);
    Blast* bug = Blaster();
    bug->StartInPlay();
    // The kill count belongs to the class and may already hold earlier deaths, so only the
    // difference from here is checked.
    const uint64_t before = Blast::GetKillCount();
    bug->SetHealth(0.5f);
    // A loss of 100 / 100 = 1 is more than the health of 0.5, so this one hit kills.
    DamageInfo hit = Hit(DAMAGETYPE_PIERCESOFT, 100.0f, &player);
    bug->ApplyDamage(hit);
    // This death goes straight to dead, while a gibbed bug first passes through dying, as the next
    // test shows.
    EXPECT_EQ(bug->GetMode(), AIMODE_DEAD);
    EXPECT_EQ(bug->GetModel()->GetName(), Blast::kDeadModelName);
    EXPECT_EQ(bug->GetDensity(), 5.0f);
    EXPECT_NE(bug->GetRagDoll(), nullptr);
    EXPECT_FALSE(bug->IsActive());
    EXPECT_EQ(bug->GetAvoidanceVolume(), nullptr);
    // The body still stops bullets but no longer meets objects or the electric fence.
    EXPECT_EQ(bug->GetCollisionInfo().GetFlags(), uint32_t(COLTYPE_BULLET));
    // More shots into the body count nothing more.
    bug->ApplyDamage(hit);
    // Damage to a dead bug and a direct kill are separate ways to the count, and neither may raise
    // it again.
    bug->Kill(false, false, 0.0f);
    EXPECT_EQ(Blast::GetKillCount(), before + 1);
    EXPECT_EQ(Kills()[bug], 1);
    delete bug;
}

TEST_F(GroundBugTest, AGibbedBlasterKeepsItsLiveModelUntilItsMoveEndsAndAnInvulnerableOneIsNotKilled) {
    BlasterModels();
    Blast* bug = Blaster();
    bug->StartInPlay();
    bug->Kill(false, true, 4.0f);
    EXPECT_EQ(bug->GetMode(), AIMODE_DYING);
    EXPECT_EQ(bug->GetModel()->GetName(), Blast::kModelName);
    ASSERT_NE(bug->GetRagDoll(), nullptr);
    // The end is read while the bug is dying, since a later move could set new key times.
    const double end = bug->GetKeyTime(1);
    // The mode is checked before each step, so the bug may not turn dead early; the step that
    // carries the clock past the end must make it so.
    while (m_Clock.GetGameTime() <= end) {
        EXPECT_EQ(bug->GetMode(), AIMODE_DYING);
        Frame();
        bug->Process();
    }
    EXPECT_EQ(bug->GetMode(), AIMODE_DEAD);
    EXPECT_EQ(Kills()[bug], 1);

    Blast* sturdy = Blaster();
    sturdy->SetVulnerability(0.0f);
    sturdy->Kill(false, true, 4.0f);
    // A kill without gibbing is refused as well, so the vulnerability is checked before the kinds
    // of death part ways.
    sturdy->Kill(true, false, 0.0f);
    EXPECT_TRUE(sturdy->IsAlive());
    delete bug;
    delete sturdy;
}

TEST_F(GroundBugTest, ABlasterWithoutItsSetsIdlesInPlaceAndOneWithoutAGroupStillDecides) {
    BlasterModels({"StaticIdle", "MovingAlertSmallHopForward", "MovingAttackBigHopForward", "FightingBigHopSpit"});
    Blast* bug = Blaster();
    bug->StartInPlay();
    EXPECT_EQ(bug->GetAnim(), nullptr);
    // With no set to give a length, the move lasts a fixed hold, after which the bug decides
    // again.
    EXPECT_NEAR(bug->GetKeyTime(1) - bug->GetKeyTime(0), Blast::kMissingHold, 1e-9);
    Target soldier;
    soldier.SetPosition({0, 0, 8});
    bug->SetForcedTarget(true);
    bug->SetTarget(&soldier, true);
    // The bug has to choose move after move with a target, no group and several sets lacking, so
    // its decisions may rely on none of these being there.
    for (int i = 0; i < 600; ++i) {
        Frame();
        bug->Process();
    }
    EXPECT_EQ(bug->GetGroup(), nullptr);
    EXPECT_EQ(bug->GetMode(), AIMODE_FIGHTING);
    EXPECT_TRUE(bug->IsAlive());
    delete bug;
}

TEST_F(GroundBugTest, ASpitHopLaunchesFromItsMiddleToFourFifthsAlternatingItsTwoPoints) {
    BlasterModels();
    Floor();
    Blast* bug = Blaster();
    bug->StartInPlay();
    Target soldier;
    soldier.SetPosition({0, 0, 6});
    soldier.UpdateContext();
    bug->SetForcedTarget(true);
    bug->SetTarget(&soldier, true);
    bug->SetMode(AIMODE_FIGHTING);
    // The fight state is put in place before the current move runs out, so that the next decision
    // is the spit hop; the assertion on the animation confirms it.
    bug->SetFightState(Blast::FIGHT_FACE_AND_SPIT);
    RunMove(*bug);
    ASSERT_EQ(bug->GetAnimType(), Blast::ANIM_SPIT_HOP);
    ASSERT_TRUE(bug->IsLaunchRequested());
    const double t0 = bug->GetKeyTime(0);
    const double t1 = bug->GetKeyTime(1);
    // The first launch is due at the middle of the move: a hop from 10 to 12 seconds would have it
    // at 11.
    EXPECT_NEAR(bug->GetNextStrikeTime(), t0 + 0.5 * (t1 - t0), 1e-9);
    std::vector<double> launches;
    std::vector<bool> toggles;
    uint64_t count = AIMissileTigerSpit::GetLaunchCount();
    // The loop stops before the clock passes the end of the move, so no new move can change the
    // key times or the strike time under the checks.
    while (m_Clock.GetGameTime() + kStep <= t1) {
        Frame();
        // The toggle is read before the step because a launch flips it; read afterwards, it would
        // name the next launch's point.
        const bool toggle = bug->GetLaunchToggle();
        bug->Process();
        // The launch count is shared by the whole class, so a change in it marks a frame that
        // launched.
        if (AIMissileTigerSpit::GetLaunchCount() == count) continue;
        count = AIMissileTigerSpit::GetLaunchCount();
        launches.push_back(m_Clock.GetGameTime());
        toggles.push_back(toggle);
        // Each launch puts the next one ten steps later, counted from the planned time and not
        // from the frame that launched. After two launches the next is due at the middle plus
        // twenty steps, so lateness in one frame does not build up.
        EXPECT_NEAR(bug->GetNextStrikeTime() - launches.size() * 10.0 * kStep, t0 + 0.5 * (t1 - t0), 1e-6);
    }
    // With fewer than two launches the alternation below would never be compared.
    ASSERT_GE(launches.size(), 2u);
    for (size_t i = 0; i < launches.size(); ++i) {
        EXPECT_GT(launches[i], t0 + 0.5 * (t1 - t0));
        EXPECT_LT(launches[i], t0 + 0.8 * (t1 - t0));
        if (i) {
            EXPECT_NE(toggles[i], toggles[i - 1]);
        }
    }
    delete bug;
}

TEST_F(GroundBugTest, ASpitHopUnderALowCeilingClosesInInstead) {
    BlasterModels();
    Floor();
    // The ceiling is a flat square at height 3, two triangles sharing the edge between corners 1
    // and 2. It reaches 50 units each way, so no sideways move gets the bug out from under it.
    MakeCollisionTerrain<ModelTerrain>({{-50, 3, -50}, {50, 3, -50}, {-50, 3, 50}, {50, 3, 50}}, {0, 1, 2, 2, 1, 3});
    Blast* bug = Blaster();
    bug->StartInPlay();
    Target soldier;
    soldier.SetPosition({0, 0, 6});
    bug->SetForcedTarget(true);
    bug->SetTarget(&soldier, true);
    bug->SetMode(AIMODE_FIGHTING);
    bug->SetFightState(Blast::FIGHT_FACE_AND_SPIT);
    RunMove(*bug);
    EXPECT_NE(bug->GetAnimType(), Blast::ANIM_SPIT_HOP);
    // The state goes back to choosing, so the bug does not ask for the same blocked hop at every
    // decision.
    EXPECT_EQ(bug->GetFightState(), Blast::FIGHT_CHOOSE);
    delete bug;
}

TEST_F(GroundBugTest, ALegStrikeHitsOnceWithItsPierceInTheFrameItsMomentPasses) {
    BlasterModels();
    Floor();
    Blast* bug = Blaster();
    bug->StartInPlay();
    Target soldier;
    // No fight state is set here: with its target one unit ahead, the bug picks the leg attack
    // itself.
    soldier.SetPosition({0, 0, 1.0f});
    soldier.UpdateContext();
    bug->SetForcedTarget(true);
    bug->SetTarget(&soldier, true);
    bug->SetMode(AIMODE_FIGHTING);
    RunMove(*bug);
    ASSERT_EQ(bug->GetAnimType(), Blast::ANIM_ATTACK_LEG);
    ASSERT_TRUE(bug->IsFightStrike());
    const double end = bug->GetKeyTime(1);
    // All the frames of the move are played, so a strike repeated on later frames would show as a
    // second hit.
    while (m_Clock.GetGameTime() + kStep <= end) {
        Frame();
        bug->Process();
    }
    ASSERT_EQ(soldier.hits.size(), 1u);
    EXPECT_EQ(soldier.hits[0].m_Intensity[DAMAGETYPE_PIERCEHARD], 8.0f);
    EXPECT_EQ(soldier.hits[0].m_pAggressor, bug);
    // The pending strike is cleared once it lands, which keeps the remaining frames from striking
    // again.
    EXPECT_FALSE(bug->IsFightStrike());
    delete bug;
}

TEST_F(GroundBugTest, ABlastersQuickSaveIsWrittenAndReadOnlyInQuickSavesAndNeverForADummy) {
    BlasterModels();
    Blast* bug = Blaster();
    bug->StartInPlay();
    // The flag is set before the save so that the load has a value other than the default to bring
    // back.
    bug->SetUseExtraJump(true);
    RunMove(*bug);
    const double key1 = bug->GetKeyTime(1);
    AIAnimation* anim = bug->GetAnim();
    ASSERT_NE(anim, nullptr);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    bug->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    RunMove(*bug);
    // The next move must have changed the key time, or the reads below could not be told from
    // doing nothing.
    ASSERT_NE(bug->GetKeyTime(1), key1);
    // Read outside a quick load: nothing comes back.
    bug->ReadVariables();
    EXPECT_NE(bug->GetKeyTime(1), key1);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    bug->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_NEAR(bug->GetKeyTime(1), key1, 1e-3);
    EXPECT_EQ(bug->GetAnim(), anim);
    EXPECT_TRUE(bug->GetUseExtraJump());
    // The planner holds a pointer to its flag, so the value is read through that pointer after the
    // load.
    EXPECT_TRUE(*bug->GetJumpPlanner().GetUseExtraHeights());

    Blast* dummy = Blaster();
    // The bug is marked as a dummy before it starts, and the load must then leave its key time
    // exactly as it was.
    dummy->SetDummyEntity(true);
    dummy->StartInPlay();
    const double dummyKey = dummy->GetKeyTime(1);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    dummy->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(dummy->GetKeyTime(1), dummyKey);
    delete bug;
    delete dummy;
}

TEST_F(GroundBugTest, ACarrierThatTouchesALiveBlasterCrushesIt) {
    BlasterModels();
    Blast* bug = Blaster({0, 0, 0});
    bug->StartInPlay();
    Target lift;
    // The carrier is put one unit below the centre of the bug's box, close enough for the two to
    // touch.
    lift.SetPosition(bug->GetWorldBox().GetCentre() - Vec3{0, 1, 0});
    lift.UpdateContext();
    bug->OnMoverPreMove(&lift);
    bug->OnMoverPostMove(&lift);
    EXPECT_FALSE(bug->IsAlive());
    EXPECT_NE(bug->GetRagDoll(), nullptr);

    Blast* far = Blaster({20, 0, 0});
    far->StartInPlay();
    // The same carrier is twenty units away from this bug, so the call after a move kills only on
    // contact.
    far->OnMoverPostMove(&lift);
    EXPECT_TRUE(far->IsAlive());
    delete bug;
    delete far;
}

}  // namespace
}  // namespace bug_rig
