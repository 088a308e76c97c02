// Avoidance volumes and probes: where a volume is at a probe's sample times, the crowded start,
// the ignore radius, bodies never blocking themselves, and the world query manager's test of a
// move against the registered volumes.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

#include "ai/AvoidanceVolume.h"
#include "platform/math/Math.h"
#include "tests/ai/AITestEntity.h"
#include "world/WorldQueryManager.h"

namespace {

struct Sweep {
    Vec3 start, end;
    double startTime, endTime;
    float radius;
    int owner;  // 0: none, 1 or 2: two bodies
};

struct IntersectCase {
    const char* name;
    Sweep volume;
    Sweep probe;
    float ignoreRadius;
    bool clear;
};

class AvoidanceTest : public ::testing::Test {
protected:
    void TearDown() override { WorldQueryManager::DestroyInstance(); }
    AIEntity* Body(int owner) { return owner == 1 ? &m_First : owner == 2 ? &m_Second : nullptr; }
    AITestEntity m_First, m_Second;
};

TEST_F(AvoidanceTest, WhereTheVolumeIsAtEachSample) {
    const IntersectCase cases[] = {
        // Equal times: after them the end is seen, at or before them the start; no division.
        {"volume of equal times, probe reaching its end after them",
         {{0, 0, 0}, {10, 0, 0}, 5, 5, 1, 1},
         {{20, 0, 0}, {10, 0, 0}, 4, 6, 1, 2},
         0,
         false},
        {"volume of equal times, probe ending at them",
         {{0, 0, 0}, {10, 0, 0}, 5, 5, 1, 1},
         {{20, 0, 0}, {10, 0, 0}, 4, 5, 1, 2},
         0,
         true},
        {"volume moving through the probe's path in step with it",
         {{0, 0, -10}, {0, 0, 10}, 0, 2, 1, 1},
         {{-10, 0, 0}, {10, 0, 0}, 0, 2, 1, 2},
         0,
         false},
        {"volume crossing the probe's path a second later",
         {{0, 0, -10}, {0, 0, 10}, 1, 3, 1, 1},
         {{-10, 0, 0}, {10, 0, 0}, 0, 2, 1, 2},
         0,
         true},
        {"volume gone past before the probe arrives",
         {{0, 0, 0}, {0, 0, 50}, 0, 1, 1, 1},
         {{-10, 0, 0}, {0, 0, 0}, 1, 2, 1, 2},
         0,
         true},
        // Crowding: R = 2, 0.9 R^2 = 3.6. A start 1.8 away (3.24) skips every sample.
        {"probe starting crowded by the volume, moving into it",
         {{0, 0, 0}, {0, 0, 0}, 0, 9, 1, 1},
         {{1.8f, 0, 0}, {0, 0, 0}, 0, 1, 1, 2},
         0,
         true},
        {"probe starting just outside the crowding, moving into it",
         {{0, 0, 0}, {0, 0, 0}, 0, 9, 1, 1},
         {{1.95f, 0, 0}, {0, 0, 0}, 0, 1, 1, 2},
         0,
         false},
        // Sample k = 0 is never taken: a probe ending 2.5 away passes though it starts nearer.
        {"probe leaving the volume",
         {{0, 0, 0}, {0, 0, 0}, 0, 9, 1, 1},
         {{1.95f, 0, 0}, {5, 0, 0}, 0, 1, 1, 2},
         0,
         true},
        // The ignore radius: an equal radius is tested, a smaller one is not.
        {"volume radius equal to the ignore radius",
         {{0, 0, 0}, {0, 0, 0}, 0, 9, 0.5f, 1},
         {{5, 0, 0}, {0, 0, 0}, 0, 1, 1, 2},
         0.5f,
         false},
        {"volume radius just below the ignore radius",
         {{0, 0, 0}, {0, 0, 0}, 0, 9, 0.49999f, 1},
         {{5, 0, 0}, {0, 0, 0}, 0, 1, 1, 2},
         0.5f,
         true},
        {"a body's own volume",
         {{0, 0, 0}, {0, 0, 0}, 0, 9, 1, 1},
         {{5, 0, 0}, {0, 0, 0}, 0, 1, 1, 1},
         0,
         true},
        {"spheres that only touch",
         {{0, 0, 0}, {0, 0, 0}, 0, 9, 1, 1},
         {{5, 0, 0}, {2, 0, 0}, 0, 1, 1, 2},
         0,
         true},
    };
    for (const IntersectCase& row : cases) {
        AvoidanceVolume volume(Body(row.volume.owner));
        volume.SetRadius(row.volume.radius);
        volume.SetPath(row.volume.start, row.volume.startTime, row.volume.end, row.volume.endTime);
        AvoidanceProbe probe;
        probe.SetOwner(Body(row.probe.owner));
        probe.SetRadius(row.probe.radius);
        probe.SetIgnoreRadius(row.ignoreRadius);
        probe.SetPath(row.probe.start, row.probe.startTime, row.probe.end, row.probe.endTime, true);
        EXPECT_EQ(volume.Intersects(probe), row.clear) << row.name;
        EXPECT_EQ(volume.IsClearOf(probe), row.clear) << row.name;
    }
}

TEST_F(AvoidanceTest, BoxesGrowByTheRadiusAndANewVolumeIsNowhere) {
    AvoidanceVolume volume(&m_First);
    EXPECT_EQ(volume.GetRadius(), 1.0f);
    EXPECT_EQ(volume.GetStart(), (Vec3{-FLT_MAX, -FLT_MAX, -FLT_MAX}));
    AvoidanceProbe everywhere;
    everywhere.SetRadius(1e30f);
    everywhere.SetPath({0, 0, 0}, 0, {0, 0, 0}, 1, true);
    EXPECT_FALSE(volume.GetBox().Overlaps(everywhere.GetBox()));

    Matrix44 from = MatrixTranslation(1, 0, 0), to = MatrixRotationY(3.14159265f / 2);
    to.m[3][0] = 4;
    volume.SetPathFromMatrices({0, 1, 2}, from, 3.0, to, 4.0);
    EXPECT_EQ(volume.GetStart(), (Vec3{1, 1, 2}));
    EXPECT_NEAR(volume.GetEnd().x, 6.0f, 1e-5f);  // the offset turned a quarter about y
    EXPECT_NEAR(volume.GetEnd().z, 0.0f, 1e-5f);
    volume.SetRadius(0.5f);
    EXPECT_NEAR(volume.GetBox().GetMin().x, 0.5f, 1e-5f);
    EXPECT_NEAR(volume.GetBox().GetMax().x, 6.5f, 1e-5f);
    EXPECT_NEAR(volume.GetBox().GetMin().y, 0.5f, 1e-5f);
}

// The manager tries only the volumes whose boxes overlap, only when asked to, and forgets a
// volume that is destroyed.
TEST_F(AvoidanceTest, TheWorldQueryManagerAsksTheRegisteredVolumes) {
    WorldQueryManager& world = WorldQueryManager::Instance();
    AvoidanceProbe probe;
    probe.SetOwner(&m_First);
    probe.SetPath({-5, 0, 0}, 0, {5, 0, 0}, 1, true);
    EXPECT_TRUE(world.IsMoveClear(probe));
    {
        auto blocker = std::make_unique<AvoidanceVolume>(&m_Second);
        blocker->SetPath({0, 0, 0}, 0, {0, 0, 0}, 1);
        EXPECT_FALSE(world.IsMoveClear(probe));
        probe.SetPath({-5, 0, 0}, 0, {5, 0, 0}, 1, false);
        EXPECT_TRUE(world.IsMoveClear(probe));  // marker boxes only
        probe.SetPath({-5, 0, 0}, 0, {5, 0, 0}, 1, true);
        AvoidanceVolume own(&m_First);
        own.SetPath({0, 0, 0}, 0, {0, 0, 0}, 1);
        blocker->SetPath({0, 0, 50}, 0, {0, 0, 50}, 1);  // far off: its box overlaps nothing
        EXPECT_TRUE(world.IsMoveClear(probe));
        blocker->SetPath({0, 0, 0}, 0, {0, 0, 0}, 1);
    }
    EXPECT_TRUE(world.IsMoveClear(probe));
    probe.SetRadius(0.0f);
    EXPECT_FALSE(world.IsMoveClear(probe));  // no radius: refused
}

}  // namespace
