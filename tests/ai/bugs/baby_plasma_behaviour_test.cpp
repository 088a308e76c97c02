// The baby plasma bug's steps: its choice of attack by range and bearing, its turns, the aim
// that narrows on one target, a strike between frames, the network moves when hurt and by
// chance, the walk to a waypoint on and off the network, and the end of its dying step.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/AIRules.h"
#include "ai/AIWaypoint.h"
#include "ai/EntityCombatant.h"
#include "ai/RegisterManager.h"
#include "ai/bugs/AIMissileBabyPlasmaBolt.h"
#include "tests/ai/bugs/BabyPlasmaRig.h"

namespace bug_rig {
namespace {

constexpr float kPiF = 3.14159265f;

class BabyPlasmaBehaviourTest : public BabyPlasmaTest {
protected:
    void SetUp() override {
        BabyPlasmaTest::SetUp();
        Models();
    }
    // The yaw (degrees) the bug's step turned it by.
    static float TurnedBy(const AIBugBabyPlasma& bug) {
        const Matrix44& m = bug.GetKeyMatrix(1);
        return std::atan2(m.m[2][0], m.m[2][2]) * 57.29578f;
    }
    // A fighting bug at the origin facing +z, with a target at the point; its next decision.
    AIBugBabyPlasma* FightAt(const Vec3& target, Target*& who) {
        AIBugBabyPlasma* bug = Plasma();
        who = new Target(AITYPEID_HUMAN);
        who->SetPosition(target);
        Hold(*bug, who);
        bug->StartInPlay();
        return bug;
    }
};

TEST_F(BabyPlasmaBehaviourTest, CloseTargetsAlwaysGetACloseAttackAtThirtyUnitsTheJitterDecides) {
    int close = 0, near = 0, far = 0;
    for (int seed = 0; seed < 40; ++seed) {
        Target* target = nullptr;
        AIBugBabyPlasma* bug = FightAt({0, 0, 13}, target);
        // A barge or a leg strike, or a turn towards the side (also the close table).
        const ResourceObjectAnimationSet* set = bug->GetAnimType();
        close += set == AIBugBabyPlasma::GetAnimSet(AIBugBabyPlasma::ANIM_SHORT_BARGE) ||
                 set == AIBugBabyPlasma::GetAnimSet(AIBugBabyPlasma::ANIM_SHORT_LEFT_LEG) ||
                 set == AIBugBabyPlasma::GetAnimSet(AIBugBabyPlasma::ANIM_SHORT_RIGHT_LEG);
        delete bug;
        delete target;

        bug = FightAt({0, 0, 29.5f}, target);
        set = bug->GetAnimType();
        near += set == AIBugBabyPlasma::GetAnimSet(AIBugBabyPlasma::ANIM_MEDIUM);
        // Far and ahead: it turns its abdomen towards the target first.
        far += set == AIBugBabyPlasma::GetAnimSet(AIBugBabyPlasma::ANIM_ROT_LEFT) ||
               set == AIBugBabyPlasma::GetAnimSet(AIBugBabyPlasma::ANIM_ROT_RIGHT);
        delete bug;
        delete target;
    }
    EXPECT_EQ(close, 40);
    EXPECT_GT(near, 0);
    EXPECT_GT(far, 0);
    EXPECT_EQ(near + far, 40);
}

TEST_F(BabyPlasmaBehaviourTest, ATargetBehindGetsABoltOneToTheSideATurnOfTheAbdomen) {
    Target* target = nullptr;
    AIBugBabyPlasma* bug = FightAt({0, 0, -60}, target);
    EXPECT_EQ(bug->GetAnimType(), AIBugBabyPlasma::GetAnimSet(AIBugBabyPlasma::ANIM_LONG));
    delete bug;
    delete target;

    bug = FightAt({60, 0, 0}, target);
    // Yaw 90, backwards: 270 is -90, the full left turn.
    EXPECT_EQ(bug->GetAnimType(), AIBugBabyPlasma::GetAnimSet(AIBugBabyPlasma::ANIM_ROT_LEFT));
    EXPECT_NEAR(TurnedBy(*bug), -90.0f, 0.05f);
}

TEST_F(BabyPlasmaBehaviourTest, TurnsAreFifteenToNinetyDegreesBlendingTheirTwoSets) {
    const struct {
        float degrees;
        float turned;
        int named;
        float blend;  // the weight of the 90-degree set
    } cases[] = {
        {5, 15, AIBugBabyPlasma::ANIM_ROT15_RIGHT, 0.0f},
        {120, 90, AIBugBabyPlasma::ANIM_ROT_RIGHT, 1.0f},
        {52.5f, 52.5f, AIBugBabyPlasma::ANIM_ROT15_RIGHT, 0.5f},
        {-52.5f, -52.5f, AIBugBabyPlasma::ANIM_ROT15_LEFT, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        AIBugBabyPlasma* bug = Plasma();
        bug->StartInPlay();
        const double t0 = bug->GetKeyTime(0);
        bug->Turn(c.degrees * kPiF / 180.0f, false);
        EXPECT_NEAR(TurnedBy(*bug), c.turned, 0.05f);
        EXPECT_EQ(bug->GetAnimType(), AIBugBabyPlasma::GetAnimSet(c.named));
        // 1 s for the small set, 3 s for the large.
        EXPECT_NEAR(bug->GetKeyTime(1) - t0, 1.0 * (1 - c.blend) + 3.0 * c.blend, 1e-4);
        // The weights of the two sets: both queued where both weigh, the small one alone at 15
        // degrees (at 90 the small one's share is what single precision leaves of 1 - 1).
        const auto& blends = bug->GetAnimationBlendSet().GetBlends();
        ASSERT_FALSE(blends.empty());
        const float large = blends.size() == 2 ? blends[1].weightStart : c.blend > 0.5f ? blends[0].weightStart : 0.0f;
        const float small = blends.size() == 2 || c.blend < 0.5f ? blends[0].weightStart : 0.0f;
        EXPECT_NEAR(large, c.blend, 1e-4f);
        EXPECT_NEAR(small, 1 - c.blend, 1e-4f);
        delete bug;
    }
}

TEST_F(BabyPlasmaBehaviourTest, EachBoltAtOneTargetAimsNarrowerAndANewTargetStartsWide) {
    Target* target = nullptr;
    AIBugBabyPlasma* bug = FightAt({0, 0, -60}, target);
    AIFuzzyTargetting& aim = bug->GetTargetting();
    EXPECT_EQ(aim.m_currentVarianceIndex, 2);
    const uint64_t bolts = AIMissileBabyPlasmaBolt::GetLaunchCount();
    RunStep(*bug);
    EXPECT_EQ(AIMissileBabyPlasmaBolt::GetLaunchCount(), bolts + 1);
    // The next decision saw the same target after a bolt.
    EXPECT_EQ(aim.m_currentVarianceIndex, 1);
    RunStep(*bug);
    EXPECT_EQ(aim.m_currentVarianceIndex, 0);
    RunStep(*bug);
    EXPECT_EQ(aim.m_currentVarianceIndex, 0);

    // A script hands it another target: its next sighting starts wide again.
    Target other(AITYPEID_HUMAN);
    other.SetPosition({0, 0, -70});
    bug->SetTarget(&other, true);
    bug->Spot();
    EXPECT_EQ(aim.m_currentVarianceIndex, 2);
    bug->SetTarget(nullptr, false);
}

TEST_F(BabyPlasmaBehaviourTest, AStrikeWhoseHitTimeFallsBetweenFramesHitsOnce) {
    Target* target = nullptr;
    // The barge's direction: straight ahead, within reach of the head and legs.
    AIBugBabyPlasma* bug = nullptr;
    for (uint32_t seed = 1; seed < 50; ++seed) {
        bug = FightAt({0, 0, 3.5f}, target);
        if (bug->IsFightStrike()) break;
        delete bug;
        delete target;
        bug = nullptr;
    }
    ASSERT_NE(bug, nullptr);
    const double t0 = bug->GetKeyTime(0);
    const double hit = t0 + 0.4 * (bug->GetKeyTime(1) - t0);
    EXPECT_NE(std::fmod(hit - m_Clock.GetGameTime(), kStep), 0.0);
    while (m_Clock.GetGameTime() < bug->GetKeyTime(1) - kStep) {
        Frame();
        bug->Process();
    }
    ASSERT_EQ(target->hits.size(), 1u);
    EXPECT_EQ(target->hits[0].m_Intensity[DAMAGETYPE_PIERCEHARD], 8.0f);
    EXPECT_EQ(target->hits[0].m_Intensity[DAMAGETYPE_PUNCH], 0.0f);
    EXPECT_EQ(target->hits[0].m_pAggressor, bug);
}

TEST_F(BabyPlasmaBehaviourTest, InTheNetworkAHurtBugMovesFourTimesInFiveAndNotByChanceSoonAfterArriving) {
    auto* here = new AIMultiLinkWaypoint;
    here->SetPosition({0, 0, 0});
    auto* there = new AIMultiLinkWaypoint;
    there->SetPosition({0, 0, 40});
    here->Link(there);
    Floor(0.0f);
    Target target(AITYPEID_HUMAN);
    target.SetPosition({0, 0, -60});

    // Only the move of the hurt: none by chance meanwhile.
    SetTuning(AIBugBabyPlasma::TUNE_MOVE_CHANCE, 0.0f);
    int moved = 0;
    const int trials = 200;
    for (int i = 0; i < trials; ++i) {
        AIBugBabyPlasma* bug = Plasma();
        bug->SetSpecialMode(AIBPBSM_MULTIWAYPOINT_NETWORK);
        bug->SetPrevWaypoint(here);
        Hold(*bug, &target);
        bug->StartInPlay();
        // Settle into a fight, then lose more than the allowance.
        bug->SetMultiWPDeltaHealth(-0.01f);
        bug->SetMode(AIMODE_FIGHTING);
        bug->Decide();
        moved += bug->GetNextWaypoint() == there;
        if (bug->GetNextWaypoint() == there) {
            EXPECT_EQ(bug->GetMultiWPDeltaHealth(), 0.3f);
        }
        bug->SetTarget(nullptr, false);
        delete bug;
    }
    EXPECT_NEAR(double(moved) / trials, 0.8, 0.08);

    // After an arrival the chance of a move waits 12 s, then it comes at the first decision.
    AIBugBabyPlasma* bug = Plasma();
    bug->SetSpecialMode(AIBPBSM_MULTIWAYPOINT_NETWORK);
    bug->SetPrevWaypoint(here);
    Hold(*bug, &target);
    bug->StartInPlay();
    bug->SetNextWaypoint(here);
    bug->SetMode(AIMODE_MOVING);
    bug->Decide();  // at the waypoint already: arrives
    EXPECT_EQ(bug->GetMode(), AIMODE_FIGHTING);
    SetTuning(AIBugBabyPlasma::TUNE_MOVE_CHANCE, 100.0f);
    const double arrived = m_Clock.GetGameTime();
    EXPECT_NEAR(bug->GetMinMoveTime(), arrived + 12.0, 1e-9);
    bool movedEarly = false;
    while (m_Clock.GetGameTime() < arrived + 11.5) {
        Frame();
        bug->Process();
        movedEarly |= bug->GetMode() == AIMODE_MOVING;
    }
    EXPECT_FALSE(movedEarly);
    bool movedLater = false;
    while (m_Clock.GetGameTime() < arrived + 20.0 && !movedLater) {
        Frame();
        bug->Process();
        movedLater = bug->GetMode() == AIMODE_MOVING;
    }
    EXPECT_TRUE(movedLater);
    bug->SetTarget(nullptr, false);
}

// Walking to a waypoint: on its network the bug keeps to the link and arrives standing on the
// waypoint, where the next link starts; off it, it stops where its steps leave it, short of it.
TEST_F(BabyPlasmaBehaviourTest, OnItsNetworkTheBugArrivesOnTheWaypointOffItWhereItsStepsEnd) {
    Floor(0.0f);
    const struct {
        const char* what;
        bool network;
    } rows[] = {{"on the network", true}, {"off it", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto* here = new AIMultiLinkWaypoint;
        here->SetPosition({0, 0, 0});
        auto* there = new AIMultiLinkWaypoint;
        there->SetPosition({3, 0, 20});
        here->Link(there);
        AIBugBabyPlasma* bug = Plasma();
        if (row.network) bug->SetSpecialMode(AIBPBSM_MULTIWAYPOINT_NETWORK);
        bug->SetPrevWaypoint(here);
        bug->StartInPlay();
        bug->SetNextWaypoint(there);
        bug->SetMode(AIMODE_MOVING);
        for (int i = 0; i < 1000 && bug->GetNextWaypoint() == there; ++i) {
            Frame();
            bug->Process();
        }
        ASSERT_NE(bug->GetNextWaypoint(), there) << "arrived";
        RunStep(*bug);  // the arriving step walked
        const float off = Vec3Length(bug->GetPosition() - there->GetPosition());
        if (row.network) {
            EXPECT_LT(off, 1e-3f);
        } else {
            EXPECT_GT(off, 0.5f);
            EXPECT_LT(off, airules::Tuning(AIBugBabyPlasma::TUNE_SPEED1_STEP));
        }
        delete bug;
    }
}

TEST_F(BabyPlasmaBehaviourTest, APreviousWaypointWithNoWayOnKeepsTheBugFighting) {
    auto* alone = new AIMultiLinkWaypoint;
    Target target(AITYPEID_HUMAN);
    target.SetPosition({0, 0, -60});
    AIBugBabyPlasma* bug = Plasma();
    bug->SetSpecialMode(AIBPBSM_MULTIWAYPOINT_NETWORK);
    bug->SetPrevWaypoint(alone);
    Hold(*bug, &target);
    bug->StartInPlay();
    bug->SetMultiWPDeltaHealth(-1.0f);
    bug->SetMode(AIMODE_FIGHTING);
    for (int i = 0; i < 10; ++i) bug->Decide();
    EXPECT_EQ(bug->GetMode(), AIMODE_FIGHTING);
    EXPECT_EQ(bug->GetAnimType(), AIBugBabyPlasma::GetAnimSet(AIBugBabyPlasma::ANIM_LONG));
    bug->SetTarget(nullptr, false);
}

TEST_F(BabyPlasmaBehaviourTest, TheEndOfTheDeathGibsTheSoldiersInsideAndCountsTheKillOnce) {
    // The kills the level's register passes on, with their killer.
    struct KillRecorder : RegisterServices {
        int counted = 0;
        AIEntity* killer = nullptr;
        void PassDeathToObjectives(CombatEntity*, CombatEntity* by) override {
            ++counted;
            const auto* combatant = dynamic_cast<EntityCombatant*>(by);
            killer = combatant ? combatant->GetEntity() : nullptr;
        }
    } recorder;
    RegisterManager::Instance()->SetServices(&recorder);
    Target player(AITYPEID_PLAYER, AITYPEID_HUMAN);
    player.SetPosition({1, 0, 1});
    Target inside(AITYPEID_HUMAN);
    inside.SetPosition({-1, 0, 0});
    Target sturdy(AITYPEID_HUMAN);
    sturdy.SetPosition({0, 0, 1});
    sturdy.SetVulnerability(0.0f);
    Target outside(AITYPEID_HUMAN);
    outside.SetPosition({0, 0, 40});

    AIBugBabyPlasma* bug = Plasma();
    bug->StartInPlay();
    bug->SetAggressor(&player);
    bug->SetHealth(0.05f);
    bug->GetCollisionInfo().SetHitPart(AIBugBabyPlasma::kHeadPart);
    DamageInfo hit({0, 1, 0}, {0, 1, 0}, {0, 1, -5}, &player, 1.0f);
    hit.m_Intensity[DAMAGETYPE_PIERCESOFT] = 10;
    const uint64_t kills = AIBugBabyPlasma::GetKillCount();
    bug->ApplyDamage(hit);
    EXPECT_EQ(bug->GetMode(), AIMODE_DYING);
    EXPECT_NEAR(bug->GetKeyTime(1) - m_Clock.GetGameTime(), 4.0, 1e-6);  // the dying set
    EXPECT_EQ(bug->GetGlowControllerCount(), 0u);  // the rig's model has no glow
    for (int i = 0; i < 200 && bug->GetMode() == AIMODE_DYING; ++i) {
        Frame();
        bug->Process();
    }
    EXPECT_EQ(bug->GetMode(), AIMODE_DEAD);
    EXPECT_EQ(inside.kills, 1);
    EXPECT_TRUE(inside.gibbed);
    EXPECT_EQ(inside.gibForce, 1.0f);
    EXPECT_EQ(player.kills, 0);
    EXPECT_EQ(sturdy.kills, 0);
    EXPECT_EQ(outside.kills, 0);
    EXPECT_EQ(recorder.counted, 1);
    EXPECT_EQ(recorder.killer, &player);
    EXPECT_EQ(AIBugBabyPlasma::GetKillCount(), kills + 1);
    EXPECT_EQ(bug->GetSurfaceEffects(), nullptr);
    // Further frames and kills count nothing more.
    bug->Kill(false, false, 0.0f);
    bug->Process();
    EXPECT_EQ(recorder.counted, 1);
    RegisterManager::Instance()->SetServices(nullptr);
    bug->SetAggressor(nullptr);
}

}  // namespace
}  // namespace bug_rig
