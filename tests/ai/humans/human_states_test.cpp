// The behaviour and special states: their scores, the moving state's slope blend, and what the
// special modes do before they end.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "ai/AIManager.h"
#include "ai/AIMovementPlanner.h"
#include "ai/humans/AIHumanState.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "tests/ai/humans/squad_support.h"

namespace {

using namespace squad_test;

// The tests built on this fixture put a soldier in a chosen condition and call a state's Score,
// Enter or Update directly on its shared instance; one test runs a whole think instead. The
// helpers supply bugs, a weapon and all six scores at once.
class HumanStatesTest : public SquadTest {
protected:
    AITestEntity* BugAt(const Vec3& at, eAITypeID kind = AITYPEID_BUGWARRIOR) {
        auto* bug = Keep(new AITestEntity(kind));
        bug->SetPosition(at);
        return bug;
    }
    // A weapon in hand of the base kind: ranges 1 to 100 in mode 0.
    AIWeapon* Armed(AIHuman* human) {
        // Keep takes the new weapon as it does the entities made here. A soldier who never passes
        // through this helper stands for the unarmed case in the score table.
        auto* weapon = Keep(new AIWeapon);
        human->SetActiveWeapon(weapon);
        return weapon;
    }
    // The field order is a contract: ScoresOf and the want column of the table both fill this
    // struct by position, so a new or moved field must be changed in all three places.
    struct Scores {
        float idle, alert, attack, dying, moving, special;
    };
    // Asks each state for its score separately, without letting the tree choose. Several scores
    // can therefore be above zero at once: a dying soldier at idle alert gives 0.8 for idle and 10
    // for dying, and the tree would take the higher.
    static Scores ScoresOf(AIHuman* h) {
        return {AIHumanStateIdle::Instance()->Score(h),   AIHumanStateAlert::Instance()->Score(h),
                AIHumanStateAttack::Instance()->Score(h), AIHumanStateDying::Instance()->Score(h),
                AIHumanStateMoving::Instance()->Score(h), AIHumanStateSpecial::Instance()->Score(h)};
    }
};

// Each row sets one soldier's condition and lists all six scores, so a rule that leaks into
// another state shows up too. The attack rows fix the edge of the weapon's range: at 50 and at
// exactly 100 the score is 1.5, at 150 it falls to 0.9, but without a weapon 150 still gives 1.5.
TEST_F(HumanStatesTest, TheBehaviourStatesScoreAsTheirRulesSay) {
    const struct {
        const char* what;
        eAIAlert alert;
        bool gun, target, armed;
        // Distance straight ahead along z, read only when the row has a target; the 0 in the other
        // rows means nothing.
        float targetAt;
        eAIMode mode;
        eAIHumanSpecialMode special;
        Scores want;
    } cases[] = {
        {"idle", AIALERT_IDLE, true, false, false, 0, AIMODE_STILL, AIHSM_NONE, {0.8f, 0, 0, 0, 0, 0}},
        {"alert", AIALERT_ALERT, true, false, false, 0, AIMODE_STILL, AIHSM_NONE, {0, 0.8f, 0, 0, 0, 0}},
        {"ignoring", AIALERT_IGNORE, true, false, false, 0, AIMODE_STILL, AIHSM_NONE, {0, 0.8f, 0, 0, 0, 0}},
        {"its target died", AIALERT_ATTACK, true, false, true, 0, AIMODE_STILL, AIHSM_NONE, {0, 0.8f, 0, 0, 0, 0}},
        {"the gun hidden", AIALERT_ALERT, false, false, false, 0, AIMODE_STILL, AIHSM_NONE, {0, 0, 0, 0, 0, 0}},
        {"the gun hidden attacking", AIALERT_ATTACK, false, true, true, 50, AIMODE_STILL, AIHSM_NONE,
         {0, 0, 0, 0, 0, 0}},
        {"in range", AIALERT_ATTACK, true, true, true, 50, AIMODE_STILL, AIHSM_NONE, {0, 0, 1.5f, 0, 0, 0}},
        {"out of range", AIALERT_ATTACK, true, true, true, 150, AIMODE_STILL, AIHSM_NONE, {0, 0, 0.9f, 0, 0, 0}},
        {"at the range", AIALERT_ATTACK, true, true, true, 100, AIMODE_STILL, AIHSM_NONE, {0, 0, 1.5f, 0, 0, 0}},
        {"unarmed", AIALERT_ATTACK, true, true, false, 150, AIMODE_STILL, AIHSM_NONE, {0, 0, 1.5f, 0, 0, 0}},
        {"dying", AIALERT_IDLE, true, false, false, 0, AIMODE_DYING, AIHSM_NONE, {0.8f, 0, 0, 10.0f, 0, 0}},
        {"dead", AIALERT_IDLE, true, false, false, 0, AIMODE_DEAD, AIHSM_NONE, {0.8f, 0, 0, 10.0f, 0, 0}},
        {"a rag-doll", AIALERT_IDLE, true, false, false, 0, AIMODE_RAGDOLL, AIHSM_NONE, {0.8f, 0, 0, 0, 0, 0}},
        {"a sentry", AIALERT_IDLE, true, false, false, 0, AIMODE_STILL, AIHSM_SENTRY, {0.8f, 0, 0, 0, 0, 2.0f}},
        {"flying", AIALERT_IDLE, true, false, false, 0, AIMODE_STILL, AIHSM_FLYING, {0.8f, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        AIHuman* human = Soldier();
        if (c.armed) Armed(human);
        human->SetGunStateValue(c.gun);
        if (c.target) human->SetTarget(BugAt({0, 0, c.targetAt}), true);
        // Set after the target, so that the row's alert is the last one written, whatever taking a
        // target does to it.
        human->SetAlertState(c.alert);
        // The qualified call is not dispatched virtually, so the base class's SetMode runs and no
        // override of it in a derived class. The row gets the bare mode, without the effects of a
        // real death.
        if (c.mode != AIMODE_STILL) human->AIEntity::SetMode(c.mode);
        human->SetSpecialModeValue(c.special);
        const Scores s = ScoresOf(human);
        EXPECT_FLOAT_EQ(s.idle, c.want.idle) << c.what;
        EXPECT_FLOAT_EQ(s.alert, c.want.alert) << c.what;
        EXPECT_FLOAT_EQ(s.attack, c.want.attack) << c.what;
        EXPECT_FLOAT_EQ(s.dying, c.want.dying) << c.what;
        EXPECT_FLOAT_EQ(s.moving, c.want.moving) << c.what;
        EXPECT_FLOAT_EQ(s.special, c.want.special) << c.what;
    }
}

TEST_F(HumanStatesTest, AWaypointWalkerScoresOneAndAMemberAtItsSlotNoneButAdvancesThePath) {
    AIHuman* walker = Soldier();
    // The waypoint is given before the mode, so the walker already has somewhere to go when it
    // starts moving. It is in no squad, so no formation slot plays a part in its score.
    walker->SetNextWaypoint(Point({0, 0, 20}));
    walker->SetMode(AIMODE_MOVING);
    EXPECT_FLOAT_EQ(AIHumanStateMoving::Instance()->Score(walker), 1.0f);

    AISquad* squad = Squad();
    AIHuman* member = Soldier();
    ASSERT_TRUE(squad->AddMember(member));
    // The planner's walking step decides what "at the slot" is: within half of it.
    for (int level = 0; level < 3; ++level)
        member->GetMovementPlanner()->SetSpeedData(level, 2.0f * float(level), 1.0, 0.78f);
    // Both are out parameters of GetFormationSlot; only the slot is used afterwards.
    Vec3 slot{0, 0, 0};
    float heading = 0.0f;
    squad->GetFormationSlot(member, slot, heading, false, false);
    member->SetPosition(slot);
    EXPECT_FLOAT_EQ(AIHumanStateMoving::Instance()->Score(member), 0.0f);
    // Ten units to the side is far beyond half a walking step, so the member has to walk again and
    // the score returns to 1.
    member->SetPosition(slot + Vec3{10, 0, 0});
    EXPECT_FLOAT_EQ(AIHumanStateMoving::Instance()->Score(member), 1.0f);
}

// With the gun hidden at this alert, the idle, alert and attack states all score 0, as the table
// above shows. A tie goes to the earlier child, so idle wins by its place in the tree and not by
// its score; reordering the root's children would change this result.
TEST_F(HumanStatesTest, AnIdleSoldierWithTheGunHiddenInAlertFallsToTheFirstChild) {
    AIHuman* human = Soldier();
    human->SetGunStateValue(false);
    human->SetAlertState(AIALERT_ALERT);
    At(100.0);
    RunHumanThink(human);
    // A state is listed once its update is over: the leaf before the root.
    ASSERT_EQ(human->GetActiveList().size(), 2u);
    // Index 0 is the leaf that won, index 1 the root that activated it.
    EXPECT_EQ(human->GetActiveList()[0], AIHumanStateIdle::Instance());
}

TEST_F(HumanStatesTest, APsiOpsSoldierNeverPlaysAFireAttract) {
    for (eAIHumanType type : {AIHUMAN_KELTAN_GRUNT, AIHUMAN_KELTAN_PSYOP}) {
        AIHuman* human = Soldier();
        human->SetHumanType(type);
        human->SetTarget(BugAt({0, 0, 30}), true);
        At(100.0);
        // Entering at 100 and updating at 1000 leaves a long gap, so an attract is already due
        // when Update runs.
        AIHumanStateAttack::Instance()->Enter(human);
        At(1000.0);  // long past any attract time
        AIHumanStateAttack::Instance()->Update(human);
        const double next = human->GetNextAttractTime();
        // Playing an attract sets the next one later than now, so for the grunt the time lies
        // beyond 1000. For the psi-ops soldier it must not have moved past 1000, which shows that
        // none was played.
        EXPECT_EQ(next > 1000.0, type != AIHUMAN_KELTAN_PSYOP) << type;
    }
}

// A target 26 units ahead or behind gives 26 / 13 = 2 seconds, so the sign of the distance does
// not matter. With the target to the side or at the soldier's own position no flight time is used,
// and the countdown is 5.
TEST_F(HumanStatesTest, TheAimedThrowsCountdownIsItsFlightTimeAndTheUnaimedOneTheHandGrenades) {
    SetTuning(895, 0.0f);  // no random offset
    const struct {
        const char* what;
        Vec3 target;
        double countdown;
    } cases[] = {
        {"ahead", {0, 0, 26}, 26.0 / 13.0},
        {"straight behind", {0, 0, -26}, 26.0 / 13.0},
        {"to the side", {26, 0, 0}, 5.0},
        {"on top", {0, 0, 0}, 5.0},
    };
    for (const auto& c : cases) {
        AIHuman* human = Soldier();
        human->SetTarget(BugAt(c.target), true);
        human->SetSpecialModeValue(AIHSM_THROWGRENADE);
        // A copy, not a reference: the list has to stay as it was before the throw so that the new
        // grenade can be told apart from objects already alive, including those of earlier rows.
        const std::vector<Abstract*> before = ObjectRegistry::Instance().GetLiveObjects();
        AIHumanStateSpecialGrenade::Instance()->Update(human);
        EXPECT_EQ(human->GetSpecialMode(), AIHSM_NONE) << c.what;
        AIMissileHandGrenade* thrown = nullptr;
        for (Abstract* a : ObjectRegistry::Instance().GetLiveObjects())
            if (auto* g = dynamic_cast<AIMissileHandGrenade*>(a); g && std::find(before.begin(), before.end(), a) == before.end())
                thrown = g;
        // Has to stop the test here, since the lines below use the pointer.
        ASSERT_NE(thrown, nullptr) << c.what;
        Keep(thrown);
        EXPECT_NEAR(-thrown->GetTime(), c.countdown, 1e-4) << c.what;  // the fuse counts up to 0
        EXPECT_EQ(thrown->GetOwner(), human) << c.what;
    }
}

TEST_F(HumanStatesTest, ASaluteTurnsToThePlayerAndBackAndASentryReturnsToItsPost) {
    AIManager manager;
    // The current manager is a plain pointer to a local object, so it is set before the state
    // looks for the player and cleared at the end of the test.
    AIManager::SetCurrent(&manager);
    auto* player = Keep(new AITestEntity(AITYPEID_PLAYER));
    player->SetPosition({0, 0, 10});  // straight ahead: no turn
    manager.AddPlayer(player);
    for (bool sentry : {false, true}) {
        AIHuman* human = Soldier();
        human->SetGunStateValue(false);
        human->SetWasSentry(sentry);
        human->SetSpecialModeValue(AIHSM_LOOKPLAYER);
        AIHumanState* look = AIHumanStateSpecialLookPlayer::Instance();
        look->Enter(human);
        // The salute takes two updates: the first moves it to stage 1, the second ends the mode.
        // What follows depends on the sentry flag set above: back to the sentry mode, or to none.
        look->Update(human);
        EXPECT_EQ(human->GetSaluteStage(), 1);
        look->Update(human);
        EXPECT_EQ(human->GetSpecialMode(), sentry ? AIHSM_SENTRY : AIHSM_NONE);
    }
    // Must be reached before the manager goes out of scope. The checks above are EXPECTs, which
    // carry on after a failure; an ASSERT would return early and leave the pointer dangling.
    AIManager::SetCurrent(nullptr);
}

TEST_F(HumanStatesTest, AFallFromADropshipTakesATenthOfASecondPerUnitAndALostDropshipEndsTheMode) {
    // Nothing below the dropship within 20: a fall of 20 units, 2 s.
    const struct {
        const char* what;
        int stage;
        bool carrier;
        eAIHumanSpecialMode after;
        int stageAfter;
    } cases[] = {
        {"lost on board", 0, false, AIHSM_NONE, 0},
        {"lost while getting off", 1, false, AIHSM_NONE, 1},
        {"on board", 0, true, AIHSM_DROPSHIP, 1},
        {"getting off", 1, true, AIHSM_DROPSHIP, 2},
        {"landed", 2, false, AIHSM_NONE, 2},
    };
    // With a carrier each update moves one stage on, 0 to 1 and 1 to 2, and keeps the mode.
    // Without one the mode ends and the stage stays as it was.
    for (const auto& c : cases) {
        AIHuman* human = Soldier();
        AITestEntity* ship = nullptr;
        if (c.carrier) {
            ship = BugAt({0, 30, 0}, AITYPEID_DROPSHIP);
            human->SetAttachMatrixObject(ship);
        }
        human->SetSpecialModeValue(AIHSM_DROPSHIP);
        human->SetDropshipStage(c.stage);
        AIHumanStateSpecialDropship::Instance()->Update(human);
        EXPECT_EQ(human->GetSpecialMode(), c.after) << c.what;
        EXPECT_EQ(human->GetDropshipStage(), c.stageAfter) << c.what;
        if (c.stage == 1 && c.carrier) {
            // Row 3 of the matrix holds the translation, so this is the height of the fall's end:
            // the ship at 30 less the 20 units of the fall is 10.
            EXPECT_NEAR(human->GetKeyMatrix(1).m[3][1], 10.0f, 1e-4f) << c.what;  // 20 below
            EXPECT_EQ(human->GetAttachMatrixObject(), nullptr) << c.what;
        }
    }
}

// A slope's weight is its gradient over 0.5, capped at 1, and the level walk takes the rest. So
// 0.2 to 0.3 gives up 0.4 to 0.6, and -0.6 is capped at 1. From 0.3 to -0.2 the signs differ: only
// the final direction is played, down from 0 to 0.4, while level goes from 1 to 0.6. An animation
// whose weight would be 0 at both ends is not queued.
TEST_F(HumanStatesTest, TheSlopeBlendWeighsUpOrDownByTheGradientsAndOppositeOnesStartFromNothing) {
    ModelWithSets("Model_Walker", {"Walk_Level_Idle", "Walk_Up_Idle", "Walk_Down_Idle"});
    Character("Char_Walker", "AIHUMAN_KELTAN_MEDIC", "Model_Walker");
    const struct {
        const char* what;
        float g0, g1;
        std::vector<std::tuple<const char*, float, float>> want;  // role, weight at start, at end
    } cases[] = {
        {"level", 0, 0, {{"Walk_Level_Idle", 1, 1}}},
        {"up", 0.2f, 0.3f, {{"Walk_Up_Idle", 0.4f, 0.6f}, {"Walk_Level_Idle", 0.6f, 0.4f}}},
        {"steep down", -0.6f, -0.1f, {{"Walk_Down_Idle", 1, 0.2f}, {"Walk_Level_Idle", 0, 0.8f}}},
        {"up then down", 0.3f, -0.2f, {{"Walk_Down_Idle", 0, 0.4f}, {"Walk_Level_Idle", 1, 0.6f}}},
        {"all the way up", 0.5f, 0.5f, {{"Walk_Up_Idle", 1, 1}}},
    };
    for (const auto& c : cases) {
        AIHuman* human = Soldier();
        human->PickCharacter(AIHUMAN_KELTAN_MEDIC);
        human->SetHumanType(AIHUMAN_KELTAN_MEDIC);
        AIHumanStateMoving::PlayGradientBlend(human, c.g0, c.g1, 68, 69, 70);
        const auto& pending = human->GetAnimationQueue().GetSegment(1).entries;
        // Stops on a wrong count because the loop indexes the expected list by the queue's size.
        // The order counts too: the slope's animation comes first, the level one after it.
        ASSERT_EQ(pending.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < pending.size(); ++i) {
            const auto& [role, w0, w1] = c.want[i];
            EXPECT_EQ(pending[i].animation->GetOwner()->GetSet(),
                      Find<ResourceObjectAnimationSet>(std::string("Model_Walker_") + role)) << c.what;
            EXPECT_NEAR(pending[i].weightStart, w0, 1e-5f) << c.what;
            EXPECT_NEAR(pending[i].weightEnd, w1, 1e-5f) << c.what;
        }
    }
}

}  // namespace
