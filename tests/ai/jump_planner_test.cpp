// The jump planner on small worlds: its grid and height counts (held to 1..64), the landing
// grid nearest the target first, a hop onto flat ground, a target behind that only turns, the
// nearest candidate always tried, the arc's refusal of a landing 2H above, the extra probe, and
// its strict gradient test beside the walker planner's.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/AIJumpPlanner.h"
#include "ai/AIMovementPlanner.h"
#include "core/RandomR250.h"
#include "tests/ai/PlannerWorld.h"

namespace {

using namespace planner_world;

class JumpPlannerTest : public PlannerWorldTest {
protected:
    void SetUp() override {
        PlannerWorldTest::SetUp();
        SeedRandomR250();
        // A grid 2 to 6 ahead, 2 wide, every unit; heights 1 to 2 every 0.5 (a reach of 1).
        m_Planner.SetBaseSize(0.4f, 0.5f, 0.4f);
        m_Planner.SetAvoidanceRadius(0.3f);
        m_Planner.SetGrid(2.0f, 6.0f, 2.0f, 1.0f, 1.0f);
        m_Planner.SetJumpHeights(1.0f, 2.0f, 0.5f);
    }
    AIJumpPlanner m_Planner;
};

TEST_F(JumpPlannerTest, CountsAreHeldToOneToSixtyFour) {
    struct Case {
        const char* what;
        float span, resolution;
        int count;
        float step;
    };
    const float inf = INFINITY;
    const Case cases[] = {
        {"4 every 1", 4, 1, 5, 1},
        {"4 every 1.5: trunc(4.17)", 4, 1.5f, 4, 4.0f / 3},
        {"resolution beyond the span: the minimum alone", 1, 5, 1, 0},
        {"zero span", 0, 1, 1, 0},
        {"zero resolution: the most", 4, 0, AIJumpPlanner::kMaxCount, 4.0f / 63},
        {"negative resolution", 4, -1, 1, 0},
        {"no finite span", inf, 1, 1, 0},
        {"very fine", 1000, 0.001f, AIJumpPlanner::kMaxCount, 1000.0f / 63},
    };
    for (const Case& c : cases) {
        AIJumpPlanner planner;
        planner.SetGrid(1.0f, 1.0f + c.span, c.span, c.resolution, c.resolution);
        EXPECT_EQ(planner.GetForwardCount(), c.count) << c.what;
        EXPECT_EQ(planner.GetLateralCount(), c.count) << c.what;
        if (std::isfinite(c.span)) {
            EXPECT_FLOAT_EQ(planner.GetForwardStep(), c.step) << c.what;
        }
        planner.SetJumpHeights(1.0f, 1.0f + c.span, c.resolution);
        EXPECT_EQ(planner.GetJumpCount(), c.count) << c.what;
        planner.SetExtraJumpHeights(1.0f + 2 * c.span, c.resolution);
        EXPECT_EQ(planner.GetExtraCount(), c.count) << c.what;
    }
    // The reach is the larger of the minimum height and the step.
    m_Planner.SetJumpHeights(0.5f, 3.5f, 1.0f);
    EXPECT_FLOAT_EQ(m_Planner.GetReachSq(), 1.0f);
    m_Planner.SetJumpHeights(2.0f, 3.0f, 1.0f);
    EXPECT_FLOAT_EQ(m_Planner.GetReachSq(), 4.0f);
}

// Three across with a step of 1: -1.5, -0.5, 0.5 (half a step further to the negative side);
// five forward, 2 to 6.
TEST_F(JumpPlannerTest, TheGridIsSortedNearestTheTargetFirst) {
    m_Planner.BuildCandidates(Pose(0, {0, 0, 0}), {0.5f, 0, 4.2f});
    const auto& grid = m_Planner.GetCandidates();
    ASSERT_EQ(grid.size(), 15u);
    EXPECT_FLOAT_EQ(grid[0].x, 0.5f);
    EXPECT_FLOAT_EQ(grid[0].z, 4.0f);
    float least = 1e9f, most = -1e9f;
    for (size_t i = 0; i < grid.size(); ++i) {
        if (i > 0) {
            EXPECT_LE(grid[i - 1].distanceSq, grid[i].distanceSq) << i;
        }
        least = std::min(least, grid[i].x);
        most = std::max(most, grid[i].x);
    }
    EXPECT_FLOAT_EQ(least, -1.5f);
    EXPECT_FLOAT_EQ(most, 0.5f);
}

TEST_F(JumpPlannerTest, AHopOntoFlatGroundOrATurnInPlace) {
    Floor();
    struct Case {
        const char* what;
        Vec3 target;
        bool hop;      // a landing was accepted (the position moved)
        bool reached;  // the return value
    };
    const Case cases[] = {
        {"in front, on the grid", {0.5f, 0, 4}, true, true},
        {"in front, beyond the grid", {0.5f, 0, 15}, true, false},
        {"behind: a turn only", {0, 0, -4}, false, false},
        {"beside: a turn only", {4, 0, 0}, false, false},
    };
    for (const Case& c : cases) {
        const Matrix44 start = Pose(0, {0, 0, 0});
        const bool reached = m_Planner.Plan(start, 3.0, c.target);
        const Matrix44& result = m_Planner.GetResultMatrix();
        EXPECT_EQ(reached, c.reached) << c.what;
        const Vec3 moved = Row(result, 3);
        if (c.hop) {
            EXPECT_GT(moved.z, 1.9f) << c.what;
            EXPECT_NEAR(moved.y, 0.0f, 1e-4f) << c.what;
            EXPECT_NEAR(Row(result, 1).y, 1.0f, 1e-4f) << c.what;
            EXPECT_GE(m_Planner.GetJumpHeight(), 1.0f) << c.what;
            EXPECT_GE(m_Planner.GetTriedCount(), 1) << c.what;
        } else {
            EXPECT_EQ(moved, (Vec3{0, 0, 0})) << c.what;
            const Vec3 facing = Vec3Normalize(c.target);
            EXPECT_NEAR(Vec3Dot(Row(result, 2), facing), 1.0f, 1e-5f) << c.what;
            EXPECT_NEAR(Row(result, 1).y, 1.0f, 1e-6f) << c.what;
        }
    }
    // The nearest point is tried every time, the others one in sixteen: over many plans with
    // every landing walled off, at least one try each and rarely all fifteen.
    Wall(-5, 1.5f, 5, 1.5f);
    int least = 1000, most = 0;
    for (int i = 0; i < 64; ++i) {
        m_Planner.Plan(Pose(0, {0, 0, 0}), 0.0, {0, 0, 4});
        least = std::min(least, m_Planner.GetTriedCount());
        most = std::max(most, m_Planner.GetTriedCount());
        EXPECT_EQ(Row(m_Planner.GetResultMatrix(), 3), (Vec3{0, 0, 0}));
    }
    EXPECT_EQ(least, 1);
    EXPECT_LT(most, 15);
}

// (2H)^2 <= rise^2 skips H: a landing 2 above refuses heights 0.5 and 1.0 and takes 1.5.
TEST_F(JumpPlannerTest, ALandingTwoHeightsAboveIsNeverTriedWithThatHeight) {
    const Matrix44 start = Pose(0, {0, 0, 0});
    const Matrix44 high = Pose(0, {0, 2, 4});
    m_Planner.SetJumpHeights(0.5f, 1.0f, 0.5f);
    EXPECT_FALSE(m_Planner.TestArc(start, high));
    EXPECT_EQ(m_Planner.GetJumpHeight(), 0.0f);
    m_Planner.SetJumpHeights(0.5f, 1.5f, 0.5f);
    EXPECT_TRUE(m_Planner.TestArc(start, high));
    EXPECT_EQ(m_Planner.GetJumpHeight(), 1.5f);
    // On the level the height nearest the ideal for the distance comes first: 4 of 2..6 is
    // halfway, so 1.0.
    EXPECT_TRUE(m_Planner.TestArc(start, Pose(0, {0, 0, 4})));
    EXPECT_EQ(m_Planner.GetJumpHeight(), 1.0f);
    // A roof low over the way blocks every arc.
    Piece({{{-5, 0.5f, 0.3f}, {-5, 0.5f, 3.9f}, {5, 0.5f, 0.3f}, {5, 0.5f, 3.9f}}}, true);
    EXPECT_FALSE(m_Planner.TestArc(start, Pose(0, {0, 0, 4})));
    EXPECT_EQ(m_Planner.GetJumpHeight(), 0.0f);
}

// Ground 3 below the landing point: the probes of 1.75 x 0.5 and 1.75 x 1.5 miss it, the extra
// one (1.75 x 2) reaches it only when asked for.
TEST_F(JumpPlannerTest, TheExtraProbeOnlyWhenAskedFor) {
    Floor(-3.0f);
    m_Planner.SetJumpHeights(0.5f, 1.0f, 0.5f);
    m_Planner.SetExtraJumpHeights(2.0f, 0.5f);
    const Matrix44 start = Pose(0, {0, 0, 0});
    Matrix44 landing;
    EXPECT_FALSE(m_Planner.FindLanding(start, {0, 0, 0}, {0, 0, 4}, 0.4f, landing));
    *m_Planner.GetUseExtraHeights() = true;
    ASSERT_TRUE(m_Planner.FindLanding(start, {0, 0, 0}, {0, 0, 4}, 0.4f, landing));
    EXPECT_NEAR(Row(landing, 3).y, -3.0f, 1e-4f);
    EXPECT_NEAR(Row(landing, 2).z, 1.0f, 1e-4f);
}

// Flat ground with a maximum gradient of 0: its normal's y equals the cosine exactly. The jump
// planner refuses it, the walker's planner takes it.
TEST_F(JumpPlannerTest, ASurfaceExactlyAtTheMaximumGradient) {
    Floor();
    m_Planner.SetMaxGradient(0.0f);
    ASSERT_EQ(m_Planner.GetMaxGradientCosine(), 1.0f);
    Matrix44 landing;
    EXPECT_FALSE(m_Planner.FindLanding(Pose(0, {0, 0, 0}), {0, 0, 0}, {0, 0, 4}, 0.4f, landing));
    AIMovementPlanner walker;
    walker.SetBaseSize(0.4f, 0.5f, 0.4f);
    walker.SetMaxGradient(0.0f);
    ASSERT_EQ(walker.GetMaxGradientCosine(), 1.0f);
    Matrix44 to = Pose(0, {0, 0, 1});
    EXPECT_TRUE(walker.IsMoveClear(Pose(0, {0, 0, 0}), to, false));
}

}  // namespace
