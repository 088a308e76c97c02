// Ground fitting of entities on generated terrain: a polygon cell over a height field, probed
// under the entity's corners, along arcs when the corners find nothing, or straight down.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ai/AIEntity.h"
#include "models/ModelTerrain.h"
#include "platform/math/Math.h"
#include "tests/ai/AITestEntity.h"
#include "world/Collider.h"
#include "world/CollisionCellStore.h"
#include "world/CollisionInfo.h"
#include "world/PQColCell.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

namespace {

AABoundingBox FittingBox(Vec3 minimum, Vec3 maximum) {
    AABoundingBox box;
    box.Set(minimum, maximum);
    return box;
}

class GroundFittingTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Store = std::make_unique<CollisionCellStore>();
        CollisionCellStore::SetCurrent(m_Store.get());
        m_Root = new WorldObjectContext;
        m_Root->GetWorldBox() = FittingBox({-1000, -1000, -1000}, {1000, 1000, 1000});
        WorldObjectContext::SetRoot(m_Root);
    }
    void TearDown() override {
        m_Root->DeleteAllObjects();
        delete m_Root;
        WorldObjectContext::SetRoot(nullptr);
        WorldQueryManager::DestroyInstance();
        CollisionCellStore::SetCurrent(nullptr);
        m_Store.reset();
    }

    // A terrain piece over [-40, 40] in x and z whose height is given at each grid point.
    void MakeGround(const std::function<float(float, float)>& height) {
        constexpr int kCells = 16;
        constexpr float kSize = 80.0f;
        const uint32_t side = kCells + 1;
        auto vertices = std::make_unique<float[]>(side * side * 3);
        for (uint32_t i = 0; i < side; ++i)
            for (uint32_t j = 0; j < side; ++j) {
                const float x = -kSize / 2 + kSize * float(i) / kCells;
                const float z = -kSize / 2 + kSize * float(j) / kCells;
                float* v = &vertices[(i * side + j) * 3];
                v[0] = x;
                v[1] = height(x, z);
                v[2] = z;
            }
        const uint32_t triangleCount = kCells * kCells * 2;
        auto triangles = std::make_unique<uint32_t[]>(triangleCount * 3);
        uint32_t* t = triangles.get();
        for (uint32_t i = 0; i < kCells; ++i)
            for (uint32_t j = 0; j < kCells; ++j) {
                const uint32_t a = i * side + j, b = a + 1, c = a + side, d = c + 1;
                for (uint32_t index : {a, b, c, c, b, d}) *t++ = index;
            }
        auto* terrain = new ModelTerrain;
        PQColCell* cell = terrain->GetCollisionInfo().GetCollisionCell();
        cell->SetMesh(std::move(triangles), triangleCount, std::move(vertices), side * side,
                      std::make_unique<const ResourceMaterial*[]>(triangleCount));
        cell->BuildMeshModel();
        terrain->SetModelBox(FittingBox({-kSize / 2, -100, -kSize / 2}, {kSize / 2, 100, kSize / 2}));
        terrain->UpdateContext();
    }

    // An entity 2 wide and 4 long at the point.
    AIEntity* Place(const Vec3& at) {
        auto* entity = new AITestEntity;
        entity->SetModelBox(FittingBox({-1, 0, -2}, {1, 2, 2}));
        entity->SetPosition(at);
        return entity;
    }

    static Vec3 Row(const Matrix44& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }
    static bool Finite(const Matrix44& m) {
        for (const auto& row : m.m)
            for (float v : row)
                if (!std::isfinite(v)) return false;
        return true;
    }

    std::unique_ptr<CollisionCellStore> m_Store;
    WorldObjectContext* m_Root = nullptr;
};

TEST_F(GroundFittingTest, SnappingLiesTheEntityOnFlatGroundAndOnASlope) {
    struct Case {
        float slope;
        Vec3 at;
    };
    for (const Case& row : {Case{0.0f, {3, 1, 2}}, Case{0.5f, {0, 1, 0}}}) {
        SCOPED_TRACE(row.slope);
        m_Root->DeleteAllObjects();
        MakeGround([&](float x, float) { return row.slope * x; });
        AIEntity* entity = Place(row.at);
        ASSERT_TRUE(entity->SnapToGround());
        const Matrix44& m = entity->GetMatrix();
        const Vec3 up = Vec3Normalize({-row.slope, 1, 0});
        EXPECT_NEAR(Row(m, 1).x, up.x, 1e-3);
        EXPECT_NEAR(Row(m, 1).y, up.y, 1e-3);
        EXPECT_NEAR(Row(m, 3).x, row.at.x, 1e-3);
        EXPECT_NEAR(Row(m, 3).y, row.slope * row.at.x, 1e-3);
        EXPECT_NEAR(Vec3Length(Row(m, 0)), 1.0f, 1e-4);
        EXPECT_NEAR(Vec3Dot(Row(m, 0), Row(m, 1)), 0.0f, 1e-4);
        EXPECT_EQ(m.m[3][3], 1.0f);
        EXPECT_NEAR(entity->GetPosition().y, row.slope * row.at.x, 1e-3);  // the cache follows
    }
}

TEST_F(GroundFittingTest, CornersThatMissTheGroundFindItAlongArcs) {
    MakeGround([](float, float) { return 0.0f; });
    // 2 above the ground: the corner probes reach 1.5 down only.
    AIEntity* entity = Place({0, 2, 0});
    Matrix44 out;
    ASSERT_TRUE(entity->ComputeGroundMatrix(out, 1, 2));
    EXPECT_NEAR(Row(out, 3).y, 0.0f, 1e-4);
    EXPECT_NEAR(Row(out, 1).y, 1.0f, 1e-4);
    // 10 above: neither corners nor arcs reach it.
    AIEntity* high = Place({0, 10, 0});
    EXPECT_FALSE(high->ComputeGroundMatrix(out, 1, 2));
}

TEST_F(GroundFittingTest, TheRaySearchAtDistanceHalfGoesStraightToTheArcs) {
    MakeGround([](float, float) { return 0.0f; });
    AIEntity* entity = Place({0, 0.2f, 0});
    Matrix44 moved = entity->GetMatrix();
    moved.m[3][0] = 3.0f;  // three along from the cached position
    Matrix44 out;
    ASSERT_TRUE(entity->ComputeGroundMatrixByRay(out, &moved, 1.0f));
    EXPECT_NEAR(out.m[3][0], 3.0f, 1e-4);  // straight down
    ASSERT_TRUE(entity->ComputeGroundMatrixByRay(out, &moved, 0.5f));
    EXPECT_LT(out.m[3][0], 2.999f);  // along the arc towards the cached position
    EXPECT_NEAR(out.m[3][1], 0.0f, 1e-4);
    // The own matrix stands at the cached position: no arc to search.
    EXPECT_FALSE(entity->ComputeGroundMatrixByRay(out, nullptr, 0.5f));
}

TEST_F(GroundFittingTest, FailuresLeaveTheMatrixAndNeverGiveNaN) {
    MakeGround([](float, float) { return 0.0f; });
    AIEntity* lost = Place({0, 500, 0});  // far above everything
    const Matrix44 before = lost->GetMatrix();
    EXPECT_FALSE(lost->SnapToGround());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(lost->GetMatrix().m[i / 4][i % 4], before.m[i / 4][i % 4]);
    // A flat box: its four corners coincide and span no plane.
    AIEntity* point = Place({0, 0.5f, 0});
    Matrix44 out;
    EXPECT_FALSE(point->ComputeGroundMatrix(out, 0, 0));
    point->SetModelBox(FittingBox({0, 0, 0}, {0, 0, 0}));
    // Snapping falls back on the ray, which needs no plane.
    ASSERT_TRUE(point->SnapToGround());
    EXPECT_TRUE(Finite(point->GetMatrix()));
    EXPECT_NEAR(point->GetPosition().y, 0.0f, 1e-4);
}

}  // namespace
