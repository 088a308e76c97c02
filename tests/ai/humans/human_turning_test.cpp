// Turning in steps: what a soldier turns to, how far one step goes, and the scripted turn.
#include <cmath>

#include "ai/AIAction.h"
#include "ai/humans/AIHumanState.h"
#include "tests/ai/humans/squad_support.h"

namespace {

using namespace squad_test;

constexpr float kPiF = 3.14159265f;
constexpr float kDeg = kPiF / 180.0f;
constexpr float kNoAngle = -2.0f * kPiF;

float KeyHeading(AIHuman* human, int key) {
    const Matrix44& m = human->GetKeyMatrix(key);
    return std::atan2(m.m[2][0], m.m[2][2]);
}

class HumanTurningTest : public SquadTest {
protected:
    // A soldier at the origin facing the heading (radians), its keys and matrix alike.
    AIHuman* Facing(float heading) {
        AIHuman* human = Soldier();
        human->SetHeading(heading);
        return human;
    }
    // The step played out: the matrix is where key 1 left it.
    static void PlayedOut(AIHuman* human) { human->SetMatrix(human->GetKeyMatrix(1)); }
    AITestEntity* BugAt(const Vec3& at) {
        auto* bug = Keep(new AITestEntity(AITYPEID_BUGWARRIOR));
        bug->SetPosition(at);
        return bug;
    }
};

TEST_F(HumanTurningTest, HeadingsTurnByTheErrorUpToAQuarterAndAHalfTurnAStep) {
    const struct {
        const char* what;
        float angle, tolerance;
        bool turns;
        float after;  // key 1's heading
    } cases[] = {
        {"pi is a heading: right", kPiF, 0.1f, true, 135 * kDeg},
        {"minus pi is a heading: left", -kPiF, 0.1f, true, -135 * kDeg},
        {"minus two pi is no heading", kNoAngle, 0.0f, false, 0},
        {"beyond pi is no heading", 3.2f, 0.0f, false, 0},
        {"an error equal to the tolerance", 0.5f, 0.5f, false, 0},
        {"tolerance 0 turns any error", 0.01f, 0.0f, true, 0.01f},
        {"170 left", -170 * kDeg, 0.1f, true, -135 * kDeg},
        {"170 right", 170 * kDeg, 0.1f, true, 135 * kDeg},
        {"30 right", 30 * kDeg, 0.1f, true, 30 * kDeg},
    };
    for (const auto& c : cases) {
        AIHuman* human = Facing(0.0f);
        EXPECT_EQ(human->TryTurnTo(nullptr, c.angle, c.tolerance, 2, 3), c.turns) << c.what;
        EXPECT_NEAR(KeyHeading(human, 1), c.after, 1e-4f) << c.what;
        EXPECT_NEAR(KeyHeading(human, 2), c.after, 1e-4f) << c.what;
        EXPECT_FALSE(human->IsKeyMoving(1)) << c.what;
    }
}

TEST_F(HumanTurningTest, PointsTurnByTheirAngleAndOneDeadBehindTakesTwoStepsToTheLeft) {
    AIHuman* right = Facing(0.0f);
    EXPECT_TRUE(right->TurnTowardsPoint({10, 0, 0}, 0.1f, 2, 3));
    EXPECT_NEAR(KeyHeading(right, 1), 90 * kDeg, 1e-4f);

    AIHuman* human = Facing(0.0f);
    ASSERT_TRUE(human->TurnTowardsPoint({0, 0, -10}, 0.1f, 2, 3));
    EXPECT_NEAR(KeyHeading(human, 1), -135 * kDeg, 1e-4f);
    PlayedOut(human);
    ASSERT_TRUE(human->TurnTowardsPoint({0, 0, -10}, 0.1f, 2, 3));
    EXPECT_NEAR(std::fabs(KeyHeading(human, 1)), 180 * kDeg, 1e-3f);
    PlayedOut(human);
    EXPECT_FALSE(human->TurnTowardsPoint({0, 0, -10}, 0.1f, 2, 3));
    // Straight above gives no way to turn.
    EXPECT_FALSE(human->TurnTowardsPoint(human->GetPosition() + Vec3{0, 5, 0}, 0.0f, 2, 3));
    // Keys are built on key 1, the turn keeps the position.
    EXPECT_NEAR(human->GetKeyMatrix(1).m[3][0], 0.0f, 1e-5f);
}

TEST_F(HumanTurningTest, AnObjectBeatsTheHeadingAndTheHeadingBeatsTheTarget) {
    AIHuman* human = Facing(0.0f);
    human->SetTarget(BugAt({-10, 0, 0}), true);
    AITestEntity* thing = BugAt({10, 0, 0});
    EXPECT_TRUE(human->TryTurnTo(thing, -kPiF * 0.5f, 0.1f, 2, 3));
    EXPECT_GT(KeyHeading(human, 1), 0.0f);  // right, to the object
    AIHuman* second = Facing(0.0f);
    second->SetTarget(BugAt({-10, 0, 0}), true);
    EXPECT_TRUE(second->TryTurnTo(nullptr, 60 * kDeg, 0.1f, 2, 3));
    EXPECT_NEAR(KeyHeading(second, 1), 60 * kDeg, 1e-4f);
    AIHuman* third = Facing(0.0f);
    third->SetTarget(BugAt({-10, 0, 0}), true);
    EXPECT_TRUE(third->TryTurnTo(nullptr, kNoAngle, 0.1f, 2, 3));
    EXPECT_NEAR(KeyHeading(third, 1), -90 * kDeg, 1e-4f);
}

TEST_F(HumanTurningTest, AttractTurnsComeByChanceAndNeverWhileAttackingOrInASquad) {
    SetTuning(949, 100.0f);  // "AttractTurn"/"Chance"
    AIHuman* idle = Facing(0.0f);
    for (int i = 0; i < 40; ++i) {
        idle->SetHeading(0.0f);
        ASSERT_TRUE(idle->TryTurnTo(nullptr, kNoAngle, 3.0f, 2, 3));
        const float turned = std::fabs(KeyHeading(idle, 1));
        EXPECT_GE(turned, 20 * kDeg - 1e-4f);
        EXPECT_LE(turned, 60 * kDeg + 1e-4f);
    }
    AIHuman* attacking = Facing(0.0f);
    attacking->SetAlertState(AIALERT_ATTACK);
    EXPECT_FALSE(attacking->TryTurnTo(nullptr, kNoAngle, 0.0f, 2, 3));
    // In a squad the slot's heading is what it faces; it stands facing it.
    AISquad* squad = Squad();
    AIHuman* member = Facing(0.0f);
    ASSERT_TRUE(squad->AddMember(member));
    EXPECT_FALSE(member->TryTurnTo(nullptr, kNoAngle, 0.1f, 2, 3));
    SetTuning(949, 0.0f);
    AIHuman* never = Facing(0.0f);
    EXPECT_FALSE(never->TryTurnTo(nullptr, kNoAngle, 0.0f, 2, 3));
}

// A squad's angle comes from its placement and from saves: one far out of range (or not a
// number) still gives its members a heading to face, in one step of at most the largest turn.
TEST_F(HumanTurningTest, ASquadAngleFarOutOfRangeStillGivesItsMembersAHeading) {
    for (const float angle : {1e30f, -3e38f, 4e9f, 1e8f + 0.5f, std::nanf("")}) {
        AISquad* squad = Squad();
        squad->SetRotation(0.0f, angle, 0.0f);
        AIHuman* member = Facing(0.0f);
        ASSERT_TRUE(squad->AddMember(member));
        member->TryTurnTo(nullptr, kNoAngle, 0.0f, 2, 3);
        const float heading = KeyHeading(member, 1);
        EXPECT_TRUE(std::isfinite(heading)) << angle;
        EXPECT_LE(std::fabs(heading), 135 * kDeg + 1e-4f) << angle;
    }
}

TEST_F(HumanTurningTest, AScriptedTurnFacesThenRunsItsActionsOnceAndAFlyingSoldierKeepsItsMode) {
    AIHuman* human = Facing(0.0f);
    auto* action = Keep(new AIAction);
    human->TurnToFace(nullptr, 90 * kDeg, {action});
    EXPECT_EQ(human->GetSpecialMode(), AIHSM_TURN);
    AIHumanState* turn = AIHumanStateSpecialTurn::Instance();
    EXPECT_EQ(turn->Score(human), 1.0f);
    turn->Update(human);  // turns
    EXPECT_EQ(action->GetRunCount(), 0u);
    PlayedOut(human);
    turn->Update(human);  // faces within 5 degrees: done
    EXPECT_EQ(human->GetSpecialMode(), AIHSM_NONE);
    EXPECT_EQ(action->GetRunCount(), 1u);
    EXPECT_EQ(human->GetTurnToFaceActionCount(), 0u);
    turn->Update(human);
    EXPECT_EQ(action->GetRunCount(), 1u);

    AIHuman* flying = Facing(0.0f);
    flying->SetSpecialModeValue(AIHSM_FLYING);
    flying->TurnToFace(nullptr, 1.0f, {action});
    EXPECT_EQ(flying->GetSpecialMode(), AIHSM_FLYING);
    EXPECT_EQ(flying->GetTurnToFaceActionCount(), 1u);
    EXPECT_FLOAT_EQ(flying->GetTurnToFaceAngle(), 1.0f);
}

TEST_F(HumanTurningTest, AFacedObjectThatGoesLeavesTheAngle) {
    AIHuman* human = Facing(0.0f);
    auto* thing = new AITestEntity(AITYPEID_ENTITY);
    thing->SetPosition({10, 0, 0});
    human->TurnToFace(thing, 0.0f, {});
    delete thing;
    EXPECT_EQ(human->GetTurnToFaceObject(), nullptr);
    AIHumanStateSpecialTurn::Instance()->Update(human);  // faces 0 already: the turn ends
    EXPECT_EQ(human->GetSpecialMode(), AIHSM_NONE);
}

}  // namespace
