// The movement planner on small worlds: the step pairs it plans (speed, turn and the two keys)
// on flat ground, before a wall, on a gentle and a steep ramp, up a step and inside a ring of
// wall; its ground test's refusals; the gradient setting, the half-step test, the candidate fan,
// the straight plan and the plan along a path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "ai/AIMovementPlanner.h"
#include "core/RandomR250.h"
#include "tests/ai/AITestEntity.h"
#include "tests/ai/PlannerWorld.h"

namespace {

using namespace planner_world;

constexpr float kPi = 3.14159265f;

class MovementPlannerTest : public PlannerWorldTest {
protected:
    void SetUp() override {
        PlannerWorldTest::SetUp();
        SeedRandomR250();
        Configure(m_Planner, 45.0f);
    }
    // Steps of 0.5, 2 and 4 in half a second each, a footprint of 0.2 by 0.2 and a height of 1.
    static void Configure(AIMovementPlanner& planner, float level1Turn) {
        planner.SetBaseSize(0.2f, 1.0f, 0.2f);
        planner.SetAvoidanceRadius(0.3f);
        planner.SetSpeedData(0, 0.5f, 0.5, 45.0f * kPi / 180);
        planner.SetSpeedData(1, 2.0f, 0.5, level1Turn * kPi / 180);
        planner.SetSpeedData(2, 4.0f, 0.5, 45.0f * kPi / 180);
    }
    AIMovementPlanner m_Planner;
};

void ExpectNear(const Vec3& got, const Vec3& want, float tolerance, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

bool Finite(const Matrix44& m) {
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

TEST_F(MovementPlannerTest, StepPairsOnSmallWorlds) {
    enum World { FLAT, WALL, RAMP_GENTLE, RAMP_STEEP, STEP, RING };
    struct Case {
        const char* name;
        World world;
        float level1Turn;      // degrees
        float currentHeading;  // degrees; the base stands at the origin heading 0
        Vec3 target;
        bool arrived;
        int speed;
        std::optional<float> turn;  // radians; none: any turn of the slowest fan
        std::optional<Vec3> first, second;
        bool mirrored;  // either side of the wall: x may have either sign, the turn too
        std::optional<bool> stalled;
    };
    const float ramp = std::tan(20 * kPi / 180);
    const Vec3 along{0, std::sin(20 * kPi / 180), std::cos(20 * kPi / 180)};
    const Case rows[] = {
        {"flat, target within 0.001: arriving in place",
         FLAT,
         45,
         0,
         {0, 0, 0.0005f},
         true,
         0,
         0.0f,
         Vec3{0, 0, 0},
         Vec3{0, 0, 0},
         false,
         true},
        {"flat, target one level-1 step pair ahead",
         FLAT,
         45,
         0,
         {0, 0, 2},
         false,
         1,
         0.0f,
         Vec3{0, 0, 1},
         Vec3{0, 0, 2},
         false,
         false},
        {"flat, target one level-2 step pair ahead",
         FLAT,
         45,
         0,
         {0, 0, 4},
         false,
         2,
         0.0f,
         Vec3{0, 0, 2},
         Vec3{0, 0, 4},
         false,
         false},
        {"flat, the slowest step the best match: arriving",
         FLAT,
         45,
         0,
         {0, 0, 0.6f},
         true,
         0,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         false,
         std::nullopt},
        {"flat, target behind: the slowest level",
         FLAT,
         45,
         0,
         {0, 0, -2},
         false,
         0,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         false,
         false},
        {"flat, base turned 60 degrees from the present heading: only a turn",
         FLAT,
         45,
         -60,
         {0, 0, 2},
         false,
         0,
         60 * kPi / 180,
         Vec3{0, 0, 0},
         Vec3{0, 0, 0},
         false,
         true},
        {"a wall across at 1.6: the widest turn",
         WALL,
         45,
         0,
         {0, 0, 2},
         false,
         1,
         kPi / 4,
         Vec3{0.70710677f, 0, 0.70710677f},
         Vec3{1.4142135f, 0, 1.4142135f},
         true,
         false},
        {"a gentle ramp: the keys lie on it",
         RAMP_GENTLE,
         45,
         0,
         {0, 0, 2},
         false,
         1,
         0.0f,
         Vec3{0, 0.2f * ramp, 1},
         Vec3{0, 0.2f * ramp, 1} + along,
         false,
         false},
        {"a steep ramp: only the untested slowest step",
         RAMP_STEEP,
         45,
         0,
         {0, 0, 2},
         false,
         0,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         false,
         std::nullopt},
        {"a step up of 0.1",
         STEP,
         45,
         0,
         {0, 0, 2},
         false,
         1,
         0.0f,
         Vec3{0, 0.1f, 1},
         Vec3{0, 0.1f, 2},
         false,
         false},
        // Every level-1 pair crosses the ring; from a first step, a sidestep a quarter turn
        // aside, half as far, stays inside.
        {"a ring of wall at 1.8: the level-1 sidestep",
         RING,
         90,
         0,
         {0, 0, 2},
         false,
         1,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         false,
         false},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        Clear();
        switch (row.world) {
            case FLAT:
                Floor();
                break;
            case WALL:
                Floor();
                Wall(-10, 1.6f, 10, 1.6f);
                break;
            case RAMP_GENTLE:
                Ramp(0.8f, 20);
                break;
            case RAMP_STEEP:
                Ramp(0.5f, 60);
                break;
            case STEP:
                Floor();
                Piece({{{-10, 0.1f, 0.7f}, {-10, 0.1f, 10}, {10, 0.1f, 0.7f}, {10, 0.1f, 10}}},
                      false);
                Wall(-10, 0.7f, 10, 0.7f, 0.1f);
                break;
            case RING:
                Floor();
                Ring(1.8f);
                break;
        }
        AIMovementPlanner planner;
        Configure(planner, row.level1Turn);
        const Matrix44 base = Pose(0, {0, 0, 0});
        const Matrix44 current = Pose(row.currentHeading, {0, 0, 0});
        const bool arrived = planner.PlanStep(current, base, 10.0, row.target);
        EXPECT_EQ(arrived, row.arrived);
        EXPECT_EQ(planner.GetChosenSpeed(), row.speed);
        const Matrix44& m1 = planner.GetStepMatrix();
        const Matrix44& m2 = planner.GetSecondStepMatrix();
        EXPECT_TRUE(Finite(m1) && Finite(m2));
        const float sign = row.mirrored && Row(m1, 3).x < 0 ? -1.0f : 1.0f;
        if (row.turn) {
            EXPECT_NEAR(planner.GetTurnAngle(), sign * *row.turn, 1e-4f);
        }
        auto mirror = [sign](Vec3 v) { return Vec3{sign * v.x, v.y, v.z}; };
        if (row.first) ExpectNear(Row(m1, 3), mirror(*row.first), 2e-3f, "first step");
        if (row.second) ExpectNear(Row(m2, 3), mirror(*row.second), 2e-3f, "second step");
        if (row.stalled) {
            EXPECT_EQ(planner.IsStalled(), *row.stalled);
        }
        if (row.speed == 0 && !row.first) {
            // The slowest level, untested: a quarter along one of its candidate headings.
            const float half = 0.25f;
            EXPECT_NEAR(Vec3Length(Row(m1, 3)), half, 1e-4f);
            EXPECT_NEAR(Vec3Length(Row(m2, 3) - Row(m1, 3)), half, 1e-4f);
            EXPECT_LE(std::fabs(planner.GetTurnAngle()), 45 * kPi / 180 + 1e-4f);
        }
        if (row.world == RAMP_GENTLE) {
            ExpectNear(Row(m1, 1), {0, along.z, -along.y}, 1e-3f, "up along the ramp's normal");
        }
        if (row.world == RING) {
            // The second key turned a quarter from the first, inside the ring.
            EXPECT_NEAR(std::fabs(Vec3Dot(Row(m1, 2), Row(m2, 2))), 0.0f, 1e-3f);
            EXPECT_LT(Vec3Length(Row(m2, 3)), 1.7f);
            EXPECT_NEAR(Vec3Length(Row(m1, 3)), 1.0f, 1e-3f);
        }
    }
}

TEST_F(MovementPlannerTest, TheGroundTestRefusesWallsEmptySpaceAndSteepSlopes) {
    struct Case {
        const char* name;
        std::function<void()> build;
        Vec3 to;
        bool clear;
        float fittedY;
    };
    const Case rows[] = {
        {"flat ground", [this] { Floor(); }, {0, 0, 1}, true, 0.0f},
        {"flat ground below the key", [this] { Floor(-0.1f); }, {0, 0, 1}, true, -0.1f},
        {"empty space", [] {}, {0, 0, 1}, false, 0},
        {"a wall alone", [this] { Wall(-5, 0.5f, 5, 0.5f); }, {0, 0, 1}, false, 0},
        {"a steep ramp", [this] { Ramp(0.3f, 60); }, {0, 0, 1}, false, 0},
        {"a drop past the footprint", [this] { Floor(0.0f, -20, 1.0f); }, {0, 0, 1}, false, 0},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        Clear();
        row.build();
        const Matrix44 from = Pose(0, {0, 0, 0});
        Matrix44 to = Pose(0, row.to);
        const Matrix44 before = to;
        EXPECT_EQ(m_Planner.IsMoveClear(from, to, false), row.clear);
        if (row.clear) {
            EXPECT_NEAR(to.m[3][1], row.fittedY, 1e-4f);
            EXPECT_NE(m_Planner.GetGroundObject(), nullptr);
        } else {
            EXPECT_EQ(std::memcmp(&to, &before, sizeof to), 0);  // unchanged
        }
    }
}

TEST_F(MovementPlannerTest, UprightPlansStandStraightAndRecordTheGroundDirection) {
    Ramp(0.8f, 20);
    m_Planner.SetUpright(true);
    const Matrix44 base = Pose(0, {0, 0, 0});
    m_Planner.PlanStep(base, base, 0.0, {0, 0, 2});
    const Matrix44& m1 = m_Planner.GetStepMatrix();
    ExpectNear(Row(m1, 1), {0, 1, 0}, 1e-5f, "upright");
    ExpectNear(Row(m1, 2), {0, 0, 1}, 1e-5f, "level forward");
    EXPECT_NEAR(m_Planner.GetGroundDirection().y, std::sin(20 * kPi / 180), 1e-3f);
}

TEST_F(MovementPlannerTest, AnotherBodysMoveBlocksTheStep) {
    Floor();
    AITestEntity other;
    AvoidanceVolume volume(&other);
    volume.SetRadius(0.3f);
    volume.SetPath({0, 1, 1}, 10.0, {0, 1, 1}, 12.0);  // standing where the straight step goes
    const Matrix44 base = Pose(0, {0, 0, 0});
    m_Planner.PlanStep(base, base, 10.0, {0, 0, 2});
    EXPECT_EQ(m_Planner.GetChosenSpeed(), 1);
    EXPECT_GT(std::fabs(m_Planner.GetTurnAngle()), 0.1f);  // around it
    m_Planner.SetAvoidanceEnabled(false);
    m_Planner.PlanStep(base, base, 10.0, {0, 0, 2});
    EXPECT_EQ(m_Planner.GetTurnAngle(), 0.0f);

    // TryMove: the ground passes, the avoidance does not; the ground object stays as it was,
    // not the raised patch the blocked step would stand on.
    m_Planner.SetAvoidanceEnabled(true);
    Piece({{{-1, 0.01f, 0.5f}, {-1, 0.01f, 1.5f}, {1, 0.01f, 0.5f}, {1, 0.01f, 1.5f}}}, false);
    Matrix44 free = Pose(0, {5, 0, 0});
    ASSERT_TRUE(m_Planner.TryMove(Pose(0, {5, 0, -1}), 10.0, 10.5, free));
    WorldObject* ground = m_Planner.GetGroundObject();
    ASSERT_NE(ground, nullptr);
    Matrix44 blocked = Pose(0, {0, 0, 1});
    EXPECT_FALSE(m_Planner.TryMove(base, 10.0, 10.5, blocked));
    EXPECT_EQ(m_Planner.GetGroundObject(), ground);
}

TEST_F(MovementPlannerTest, SettingsFanAndHalfSteps) {
    // The gradient moves only by more than 1/57.3 of a radian.
    AIMovementPlanner planner;
    const float old = planner.GetMaxGradient();
    EXPECT_EQ(old, 0.7853403f);
    EXPECT_EQ(planner.GetMaxGradientCosine(), 0.707f);
    for (float change : {0.017f, -0.017f, 0.017452007f}) {
        planner.SetMaxGradient(old + change);
        EXPECT_EQ(planner.GetMaxGradient(), old) << change;
        EXPECT_EQ(planner.GetMaxGradientCosine(), 0.707f) << change;
    }
    planner.SetMaxGradient(old + 0.0175f);
    EXPECT_EQ(planner.GetMaxGradient(), old + 0.0175f);
    EXPECT_EQ(planner.GetMaxGradientCosine(), std::cos(old + 0.0175f));

    // The fan: from -turn to +turn in equal steps, as headings.
    EXPECT_EQ(AIMovementPlanner::GetAngleCount(), 9);
    const NavigatorSpeed& level = m_Planner.GetSpeeds()[1];
    ASSERT_EQ(level.m_Angles.size(), 9u);
    EXPECT_NEAR(level.m_Angles[0], -kPi / 4, 1e-6f);
    EXPECT_NEAR(level.m_Angles[4], 0.0f, 1e-6f);
    EXPECT_NEAR(level.m_Angles[8], kPi / 4, 1e-6f);
    EXPECT_NEAR(level.m_Directions[8].x, std::sin(kPi / 4), 1e-6f);
    EXPECT_EQ(m_Planner.GetStepTime(2), 0.5);
    EXPECT_EQ(m_Planner.GetStepTime(3), 0.0);
    m_Planner.SetSpeedData(99, 1, 1, 1);  // beyond the levels a planner keeps: ignored
    EXPECT_EQ(m_Planner.GetSpeeds().size(), 3u);

    // Within half a level-1 step (1.0), the height counting a sixteenth.
    const Matrix44 at = Pose(0, {0, 0, 0});
    struct Point {
        Vec3 point;
        bool within;
    };
    for (const Point& p : {Point{{0.6f, 0, 0.6f}, true}, Point{{0.8f, 0, 0.7f}, false},
                           Point{{0, 15, 0}, true}, Point{{0, 17, 0}, false}})
        EXPECT_EQ(m_Planner.IsWithinHalfStep(at, p.point), p.within) << p.point.y;
    AIMovementPlanner oneLevel;
    oneLevel.SetSpeedData(0, 2, 1, 1);
    EXPECT_FALSE(oneLevel.IsWithinHalfStep(at, {0, 0, 0}));
    AIMovementPlanner none;
    EXPECT_FALSE(none.PlanStep(at, at, 0, {0, 0, 5}));
    EXPECT_TRUE(none.IsStalled());
}

TEST_F(MovementPlannerTest, TheStraightPlanGoesAtTheTargetOnAnySlope) {
    Ramp(0.5f, 60);
    const Matrix44 base = Pose(0, {0, 0, 0});
    EXPECT_FALSE(m_Planner.PlanStraight(base, base, 0.0, {2, 0, 0}));
    EXPECT_EQ(m_Planner.GetChosenSpeed(), 1);
    EXPECT_NEAR(m_Planner.GetTurnAngle(), kPi / 2, 1e-4f);
    ExpectNear(Row(m_Planner.GetStepMatrix(), 3), {1, 0, 0}, 1e-3f, "first");
    ExpectNear(Row(m_Planner.GetSecondStepMatrix(), 3), {2, 0, 0}, 1e-3f, "second");
    // Up the steep ramp: taken, the gradient setting as it was afterwards.
    m_Planner.PlanStraight(base, base, 0.0, {0, 0, 2});
    EXPECT_NEAR(Row(m_Planner.GetSecondStepMatrix(), 1).y, 0.5f, 1e-3f);  // on the ramp
    EXPECT_EQ(m_Planner.GetMaxGradientCosine(), 0.707f);
    // Arriving: the first key stands on the target.
    EXPECT_TRUE(m_Planner.PlanStraight(base, base, 0.0, {0.3f, 0, 0.3f}));
    ExpectNear(Row(m_Planner.GetStepMatrix(), 3), {0.3f, 0, 0.3f}, 1e-5f, "on the target");
}

}  // namespace

namespace {

// Along a path the two steps go straight at the point on any slope, as the straight plan's do,
// and only another body's planned move in their way turns them off the line: then the step is
// the search's, round it.
TEST_F(MovementPlannerTest, TheAlongPathPlanKeepsToItsLineAndStepsRoundOnlyAnotherBody) {
    enum Expect { AT, UP_THE_BANK, ROUND };
    struct Case {
        const char* name;
        bool steep;                // a 60-degree bank ahead instead of flat ground
        std::optional<Vec3> body;  // another body standing there meanwhile
        Vec3 target;
        bool arrived;
        Expect expect;
        Vec3 first;  // the first key's place, for AT
    };
    const Case rows[] = {
        {"flat and clear: straight at the point", false, {}, {2, 0, 2}, false, AT, {0.7071f, 0, 0.7071f}},
        {"up a bank the search would refuse", true, {}, {0, 0, 2}, false, UP_THE_BANK, {}},
        {"another body well off the line", false, Vec3{3, 1, 1}, {0, 0, 2}, false, AT, {0, 0, 1}},
        {"another body standing on the line: round it", false, Vec3{0, 1, 1}, {0, 0, 2}, false, ROUND, {}},
        {"arriving: on the point itself", false, {}, {0.3f, 0, 0.3f}, true, AT, {0.3f, 0, 0.3f}},
    };
    AITestEntity other;
    for (const Case& c : rows) {
        SCOPED_TRACE(c.name);
        Clear();
        if (c.steep)
            Ramp(0.5f, 60);
        else
            Floor();
        std::optional<AvoidanceVolume> volume;
        if (c.body) {
            volume.emplace(&other);
            volume->SetRadius(0.3f);
            volume->SetPath(*c.body, 10.0, *c.body, 12.0);
        }
        const Matrix44 base = Pose(0, {0, 0, 0});
        EXPECT_EQ(m_Planner.PlanAlongPath(base, base, 10.0, c.target), c.arrived);
        EXPECT_FALSE(m_Planner.IsStalled());
        const Matrix44& first = m_Planner.GetStepMatrix();
        const Matrix44& second = m_Planner.GetSecondStepMatrix();
        ASSERT_TRUE(Finite(first) && Finite(second));
        switch (c.expect) {
            case AT:
                ExpectNear(Row(first, 3), c.first, 1e-3f, "first");
                EXPECT_NEAR(m_Planner.GetTurnAngle(), std::atan2(c.first.x, c.first.z), 1e-5f);
                break;
            case UP_THE_BANK:
                EXPECT_NEAR(Row(second, 1).y, 0.5f, 1e-3f);  // standing on the bank
                EXPECT_NEAR(m_Planner.GetTurnAngle(), 0.0f, 1e-5f);
                break;
            case ROUND:
                // The search's step: turned off the line, at the walking level, clear of the body.
                EXPECT_EQ(m_Planner.GetChosenSpeed(), 1);
                EXPECT_GT(std::fabs(m_Planner.GetTurnAngle()), 0.1f);
                EXPECT_GT(Vec3Length(Row(first, 3) - Vec3{0, 0, 1}), 0.3f);
                break;
        }
    }
    EXPECT_EQ(m_Planner.GetMaxGradientCosine(), 0.707f);
}

}  // namespace
