// The baby plasma bug as a body: its set-up (collision, feet once however often it is
// activated, a model that lacks bones or sets), the damage it takes by part, whom it wants,
// its gibbing, and a quick save taken while it dies.
#include <gtest/gtest.h>

#include "ai/bugs/SurfaceEffects.h"
#include "core/PQVariableAbstractRef.h"
#include "particles/systems/ParticleSystemNuclearBlast.h"
#include "tests/ai/bugs/BabyPlasmaRig.h"

namespace bug_rig {
namespace {

// The last user takes the class's sets with it, so the bug is deleted inside the test and the
// class is then asked through its static functions, which need no live bug.
TEST_F(BabyPlasmaTest, SetUpBearsBeingRunAgainAndSkipsWhatTheModelLacks) {
    Models();
    AIBugBabyPlasma* bug = Plasma();
    EXPECT_TRUE(bug->IsA(AITYPEID_BUGBABYPLASMA));
    EXPECT_TRUE(bug->IsA(AITYPEID_BUGWALKER));
    EXPECT_TRUE(bug->IsA(AITYPEID_BUG));
    EXPECT_FALSE(bug->IsA(AITYPEID_BUGBLASTER));
    // The flags are compared whole, so one flag too many fails this as surely as one too few.
    EXPECT_EQ(bug->GetCollisionInfo().GetFlags(), 0xD6u);
    ASSERT_NE(bug->GetSurfaceEffects(), nullptr);
    EXPECT_EQ(bug->GetSurfaceEffects()->GetEmitterCount(), 6u);
    // A second activation adds no feet: every strike would count twice.
    bug->BuildCollidables();
    EXPECT_EQ(bug->GetSurfaceEffects()->GetEmitterCount(), 6u);
    EXPECT_EQ(AIBugBabyPlasma::GetCloseAttacks().size(), 5u);
    // Level parts of -9.9037 and 6.7762 make a vector 12 long: 98.08 + 45.92 = 144. A change to
    // either the angle or the reach shows here.
    EXPECT_NEAR(AIBugBabyPlasma::GetCloseAttacks()[0].direction.x, -9.9037f, 1e-3f);
    EXPECT_NEAR(AIBugBabyPlasma::GetCloseAttacks()[0].direction.z, 6.7762f, 1e-3f);
    EXPECT_EQ(AIBugBabyPlasma::GetCloseAttacks()[4].direction.y, 1.5f);
    EXPECT_NE(bug->GetSpray(), nullptr);
    EXPECT_EQ(bug->GetMultiWPDeltaHealth(), 0.3f);
    EXPECT_EQ(bug->GetTargetting().GetTableSize(), 3u);
    EXPECT_EQ(AIBugBabyPlasma::GetClassUserCount(), 1);
    delete bug;
    EXPECT_EQ(AIBugBabyPlasma::GetClassUserCount(), 0);
    EXPECT_EQ(AIBugBabyPlasma::GetAnimSet(AIBugBabyPlasma::ANIM_STATIC_IDLE), nullptr);
}

TEST_F(BabyPlasmaTest, AModelWithoutSomeBonesOrSetsGivesFewerFeetAndAnIdleBug) {
    // Twelve bones are numbered 0 to 11, so a foot on bone 17 has no matrix to follow and must be
    // left out. The two names are the sets the model goes without.
    Models(12, {"StaticIdle", "AttackLong"});
    AIBugBabyPlasma* bug = Plasma();
    // Bones 1, 4, 8 and 11 exist; 17 and 20 do not.
    EXPECT_EQ(bug->GetSurfaceEffects()->GetEmitterCount(), 4u);
    bug->StartInPlay();
    // Without its idle set the bug holds its pose and decides again a second later.
    EXPECT_EQ(bug->GetAnim(), nullptr);
    EXPECT_NEAR(bug->GetKeyTime(1) - bug->GetKeyTime(0), 1.0, 1e-9);
    // The bug keeps processing with no animation set, so each step must bear a null one.
    for (int i = 0; i < 90; ++i) {
        Frame();
        bug->Process();
    }
    EXPECT_TRUE(bug->IsAlive());
}

// Loss is intensity divided by the strength for that part and damage type. At the strength of 100
// that the untuned rows imply, 10 costs 0.1 and a blast of 500 costs 5.
TEST_F(BabyPlasmaTest, OnlyTheHeadAndAbdomenTakeDamageUnlessTheHitIsHeavy) {
    Models();
    Target player(AITYPEID_PLAYER, AITYPEID_HUMAN);
    const struct {
        const char* what;
        int part;
        eDamageType type;
        float intensity;
        float lost;
    } cases[] = {
        {"pierce on a leg", 5, DAMAGETYPE_PIERCESOFT, 10, 0.0f},
        {"pierce on the head", 33, DAMAGETYPE_PIERCESOFT, 10, 0.1f},
        {"pierce on the abdomen", 24, DAMAGETYPE_PIERCESOFT, 10, 0.1f},
        {"a heavy blast on a leg", 5, DAMAGETYPE_BLAST, 500, 5.0f},
        {"hard pierce on the head", 33, DAMAGETYPE_PIERCEHARD, 10, 0.2f},
        {"light on the head", 33, DAMAGETYPE_LIGHT, 10, 0.0f},
    };
    // Strengths lie in a run for each part, one for each damage type, so the type is added to the
    // run's first index. Hard pierce at 50 then costs 10 / 50 = 0.2.
    SetTuning(int(AIBugBabyPlasma::TUNE_HEAD_STRENGTH) + int(DAMAGETYPE_PIERCEHARD), 50.0f);
    // Were the abdomen's strength of 1 used for the leg blast, the loss would be 500 and not 5.
    SetTuning(int(AIBugBabyPlasma::TUNE_ABDOMEN_STRENGTH) + int(DAMAGETYPE_BLAST), 1.0f);  // a body hit uses the head's
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AIBugBabyPlasma* bug = Plasma();
        // A health of 100 lets the bug outlive the heaviest case, so the whole loss can be read
        // back.
        bug->SetHealth(100.0f);
        // The part comes from the collision info and not from the hit, so it must be set before
        // the damage is applied.
        bug->GetCollisionInfo().SetHitPart(c.part);
        DamageInfo hit({0, 1, 0}, {0, 1, 0}, {0, 1, -5}, &player, 1.0f);
        hit.m_Intensity[c.type] = c.intensity;
        bug->ApplyDamage(hit);
        EXPECT_NEAR(100.0f - bug->GetHealth(), c.lost, 1e-5f);
        // The aggressor is remembered even when the hit costs nothing, as with the pierce on a
        // leg.
        EXPECT_EQ(bug->GetAggressor(), &player);
    }
}

// A strength of 100 turns 10 into 0.1, and the factor of 0.5 halves that to 0.05 for a soldier. A
// hit with no aggressor is scaled in the same way, so null counts as not the player.
TEST_F(BabyPlasmaTest, DamageNotFromThePlayerIsScaledAndAnInactiveBugIgnoresIt) {
    Models();
    SetTuning(AIBugBabyPlasma::TUNE_NON_PLAYER_FACTOR, 0.5f);
    Target player(AITYPEID_PLAYER, AITYPEID_HUMAN);
    Target soldier(AITYPEID_HUMAN);
    const struct {
        const char* who;
        Abstract* aggressor;
        float lost;
    } cases[] = {{"player", &player, 0.1f}, {"soldier", &soldier, 0.05f}, {"nobody", nullptr, 0.05f}};
    for (const auto& c : cases) {
        AIBugBabyPlasma* bug = Plasma();
        bug->SetHealth(1.0f);
        bug->GetCollisionInfo().SetHitPart(AIBugBabyPlasma::kHeadPart);
        DamageInfo hit({0, 1, 0}, {0, 1, 0}, {0, 1, -5}, c.aggressor, 1.0f);
        hit.m_Intensity[DAMAGETYPE_PIERCESOFT] = 10;
        bug->ApplyDamage(hit);
        EXPECT_NEAR(1.0f - bug->GetHealth(), c.lost, 1e-6f) << c.who;
    }
    AIBugBabyPlasma* dormant = Plasma();
    dormant->SetActive(false);
    dormant->GetCollisionInfo().SetHitPart(AIBugBabyPlasma::kHeadPart);
    DamageInfo hit({0, 1, 0}, {0, 1, 0}, {0, 1, -5}, &player, 1.0f);
    hit.m_Intensity[DAMAGETYPE_PIERCESOFT] = 10;
    dormant->ApplyDamage(hit);
    // The same hit cost an active bug 0.1. The comparison is exact because nothing at all may be
    // taken off.
    EXPECT_EQ(dormant->GetHealth(), 1.0f);
}

TEST_F(BabyPlasmaTest, ItWantsHumansAndVehiclesOnly) {
    Models();
    AIBugBabyPlasma* bug = Plasma();
    const struct {
        const char* who;
        // Each target answers to two types, as the player is also a human.
        eAITypeID kind, also;
        float want;
    } cases[] = {
        {"player", AITYPEID_PLAYER, AITYPEID_HUMAN, 1.0f},  {"soldier", AITYPEID_HUMAN, AITYPEID_ENTITY, 1.0f},
        {"bomber", AITYPEID_BOMBER, AITYPEID_ENTITY, 0.1f}, {"dropship", AITYPEID_DROPSHIP, AITYPEID_ENTITY, 0.1f},
        {"bug", AITYPEID_BUG, AITYPEID_BUGWALKER, 0.0f},
    };
    for (const auto& c : cases) {
        Target other(c.kind, c.also);
        EXPECT_FLOAT_EQ(bug->GetTargetPriority(&other), c.want) << c.who;
    }
}

TEST_F(BabyPlasmaTest, AGibbingKillMakesOneRagDollAndASecondKillDoesNothing) {
    Models();
    AIBugBabyPlasma* bug = Plasma();
    bug->StartInPlay();
    // The second argument asks for gibbing; the death tests below pass false there and get the
    // dead model.
    bug->Kill(false, true, 5.0f);
    EXPECT_EQ(bug->GetMode(), AIMODE_DYING);
    EXPECT_EQ(bug->GetHealth(), -1.0f);
    RagDoll* ragDoll = bug->GetRagDoll();
    ASSERT_NE(ragDoll, nullptr);
    // The bug is already dying here. A second rag doll would replace the first, so the pointer is
    // compared and not merely tested for null.
    bug->Kill(false, true, 5.0f);
    EXPECT_EQ(bug->GetRagDoll(), ragDoll);

    AIBugBabyPlasma* sturdy = Plasma();
    // At a vulnerability of 0 the kill is refused outright, even a gibbing one.
    sturdy->SetVulnerability(0.0f);
    sturdy->Kill(false, true, 5.0f);
    EXPECT_TRUE(sturdy->IsAlive());
}

TEST_F(BabyPlasmaTest, AQuickSaveWhileDyingComesBackInTheSameStepWithItsBlasts) {
    Models();
    AIBugBabyPlasma* bug = Plasma();
    bug->SetName("Vorrak_Brood_1");
    bug->StartInPlay();
    bug->Kill(false, false, 0.0f);
    ASSERT_EQ(bug->GetMode(), AIMODE_DYING);
    ASSERT_NE(bug->GetDeathBlast(0), nullptr);
    ASSERT_NE(bug->GetDeathBlast(1), nullptr);
    EXPECT_EQ(bug->GetModel()->GetName(), AIBugBabyPlasma::kDeadModelName);
    EXPECT_EQ(bug->GetAnimType(), AIBugBabyPlasma::GetAnimSet(AIBugBabyPlasma::ANIM_DYING));
    Frame();
    bug->Process();
    AIAnimation* anim = bug->GetAnim();
    ParticleSystemNuclearBlast* first = bug->GetDeathBlast(0);
    // The count is taken before the save, so that the restart made by the load can be told from
    // the earlier ones.
    const uint64_t triggers = first->GetTriggerCount();
    EXPECT_EQ(first->GetLastStart().position.z, 5.0f);

    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    bug->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    // Play on, then load the save back into the bug.
    for (int i = 0; i < 20; ++i) {
        Frame();
        bug->Process();
    }
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    bug->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(bug->GetAnimType(), AIBugBabyPlasma::GetAnimSet(AIBugBabyPlasma::ANIM_DYING));
    EXPECT_EQ(bug->GetAnim(), anim);
    EXPECT_EQ(bug->GetAnimTime0(), 0.0f);
    EXPECT_EQ(bug->GetAnimTime1(), 1.0f);
    // The load keeps the blast object that is already running and triggers it once more, instead
    // of making another beside it.
    EXPECT_EQ(bug->GetDeathBlast(0), first);
    EXPECT_EQ(first->GetTriggerCount(), triggers + 1);
}

TEST_F(BabyPlasmaTest, ABlastThatEndsClearsItsMemberAndOneThatOutlivesItsBugClearsNothing) {
    Models();
    AIBugBabyPlasma* bug = Plasma();
    bug->StartInPlay();
    bug->Kill(false, false, 0.0f);
    // Both pointers are kept here because the second blast must still be reached once the bug is
    // gone.
    ParticleSystemNuclearBlast* first = bug->GetDeathBlast(0);
    ParticleSystemNuclearBlast* second = bug->GetDeathBlast(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A blast that is deleted reports back to its bug, which empties that slot; a pointer left
    // there would dangle.
    delete first;
    EXPECT_EQ(bug->GetDeathBlast(0), nullptr);
    // The bug does not delete its remaining blast, but it must break the link to it, as the blast
    // would otherwise report into freed memory when it ends.
    delete bug;
    // Under the sanitiser a write into the dead bug would show here.
    delete second;
}

}  // namespace
}  // namespace bug_rig
