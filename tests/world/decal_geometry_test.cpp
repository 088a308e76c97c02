// The world decal's geometry: cut from the terrain cells' faces round a hit (the faces turned
// towards it, clipped to its box, the support face under the point), textured from the
// resource's window, and copied by the decal renderer with indices raised by the base vertex.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "packages/tuning/TuningDataManager.h"
#include "platform/math/Math.h"
#include "render/effects/ResourceDecal.h"
#include "resources/ResourceManager.h"
#include "world/CollisionCellStore.h"
#include "world/Decal.h"

namespace {

TEST(DecalGeometryTest, WriteGeometryCopiesVerticesAndRaisesIndices) {
    Decal decal;
    const Vec3 n{0, 1, 0};
    ASSERT_TRUE(decal.SetGeometry({{{1, 2, 3}, n, {0, 0}}, {{4, 5, 6}, n, {1, 0}}, {{7, 8, 9}, n, {0, 1}}},
                                  {{0, 1, 2}, {2, 1, 0}}));
    EXPECT_EQ(decal.GetVertexCount(), 3);
    EXPECT_EQ(decal.GetTriangleCount(), 2);
    std::vector<DecalVertex> vertices(3);
    std::vector<uint16_t> indices(6);
    decal.WriteGeometry(vertices.data(), indices.data(), 100);
    EXPECT_EQ(vertices[2].position.z, 9.0f);
    EXPECT_EQ(vertices[1].texCoord.x, 1.0f);
    EXPECT_EQ(indices, (std::vector<uint16_t>{100, 101, 102, 102, 101, 100}));

    // A triangle naming a vertex that is not there: refused, nothing kept.
    EXPECT_FALSE(decal.SetGeometry({{{0, 0, 0}, n, {0, 0}}}, {{0, 0, 1}}));
    EXPECT_EQ(decal.GetVertexCount(), 0);
    EXPECT_EQ(decal.GetTriangleCount(), 0);
}

TEST(DecalGeometryTest, ADecalJoinsTheEndOfItsScenesListAndLeavesWhenItGoes) {
    DecalRenderer scene, other;
    Decal kept;
    {
        Decal leaving;
        kept.AddToScene(scene);
        leaving.AddToScene(scene);
        EXPECT_EQ(scene.GetDecals().back(), &leaving);
        EXPECT_EQ(scene.GetDecalCount(), 2);
    }
    EXPECT_EQ(scene.GetDecalCount(), 1);
    kept.AddToScene(other);
    EXPECT_EQ(scene.GetDecalCount(), 0);
    EXPECT_EQ(other.GetDecals().front(), &kept);
}

// ---- Cutting a decal from the terrain cells ---------------------------------------------------

using Face = std::array<Vec3, 3>;

class DecalBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        CollisionCellStore::SetCurrent(&m_Store);
        m_Resource = new ResourceDecal;
        // Window u 0.25 to 0.75, v 0.1 to 0.6.
        m_Resource->m_MinU = 0.25f, m_Resource->m_MaxU = 0.75f;
        m_Resource->m_MinV = 0.1f, m_Resource->m_MaxV = 0.6f;
        m_Resource->m_CentreU = 0.5f, m_Resource->m_HalfWidthU = 0.25f;
        m_Resource->m_CentreV = 0.35f, m_Resource->m_HalfHeightV = 0.25f;
    }
    void TearDown() override {
        CollisionCellStore::SetCurrent(nullptr);
        // Tuning scripts are resources: a tuning manager left by an earlier suite must not
        // outlive them with emptied tables.
        TuningDataManager::DestroyInstance();
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
    }
    // One cell holding the faces, corners in the order given.
    void AddFaces(const std::vector<Face>& faces) {
        const auto n = uint32_t(faces.size());
        auto vertices = std::make_unique<float[]>(n * 9);
        auto triangles = std::make_unique<uint32_t[]>(n * 3);
        auto materials = std::make_unique<const ResourceMaterial*[]>(n);
        for (uint32_t f = 0; f < n; ++f)
            for (uint32_t k = 0; k < 3; ++k) {
                vertices[f * 9 + k * 3] = faces[f][k].x;
                vertices[f * 9 + k * 3 + 1] = faces[f][k].y;
                vertices[f * 9 + k * 3 + 2] = faces[f][k].z;
                triangles[f * 3 + k] = f * 3 + k;
            }
        PQColCell* cell = m_Store.AddCell();
        cell->SetMesh(std::move(triangles), n, std::move(vertices), n * 3, std::move(materials));
        cell->BuildMeshModel();
    }
    // A large triangle in the plane through p with unit normal f, p well inside it.
    static Face PlaneFace(const Vec3& p, const Vec3& f, float reach = 100.0f) {
        const Vec3 helper = std::fabs(f.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
        const Vec3 e1 = Vec3Normalize(Vec3Cross(helper, f));
        const Vec3 e2 = Vec3Cross(f, e1);  // e1 x e2 = f: the face turns towards f
        const Vec3 v0 = p - e1 * reach - e2 * reach;
        return {v0, v0 + e1 * (3 * reach), v0 + e2 * (3 * reach)};
    }

    CollisionCellStore m_Store;
    ResourceDecal* m_Resource = nullptr;
};

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST_F(DecalBuildTest, AFloorTriangleGivesOneSquareSpanningTheWholeWindow) {
    const Vec3 p{10, 0, 10};
    AddFaces({PlaneFace(p, {0, 1, 0})});
    Decal decal;
    EXPECT_EQ(decal.Build(m_Resource, p, {0, 1, 0}, 0.5f, 1.0f), m_Resource);
    ASSERT_EQ(decal.GetVertexCount(), 4);
    ASSERT_EQ(decal.GetTriangleCount(), 2);
    // The square's first corner and its two neighbours give the side axes.
    const auto& v = decal.GetVertices();
    const Vec3 t = Vec3Normalize(v[1].position - v[0].position);
    const Vec3 b = Vec3Normalize(v[3].position - v[0].position);
    EXPECT_NEAR(Vec3Dot(t, b), 0.0f, 1e-5f);
    std::set<std::pair<float, float>> corners;
    for (const DecalVertex& vertex : v) {
        const Vec3 d = vertex.position - p;
        EXPECT_NEAR(std::fabs(Vec3Dot(d, t)), 0.5f, 1e-4f);
        EXPECT_NEAR(std::fabs(Vec3Dot(d, b)), 0.5f, 1e-4f);
        EXPECT_NEAR(vertex.normal.y, 1.0f, 1e-6f);
        const float u = std::round(vertex.texCoord.x * 100) / 100, w = std::round(vertex.texCoord.y * 100) / 100;
        corners.insert({u, w});
    }
    const std::set<std::pair<float, float>> window = {{0.25f, 0.1f}, {0.25f, 0.6f}, {0.75f, 0.1f}, {0.75f, 0.6f}};
    EXPECT_EQ(corners, window);
    for (const DecalVertex& vertex : v) {
        EXPECT_GE(vertex.texCoord.x, 0.25f - 1e-5f);
        EXPECT_LE(vertex.texCoord.x, 0.75f + 1e-5f);
    }
}

TEST_F(DecalBuildTest, OnlyFacesTurnedTowardsTheNormalByMoreThanAQuarterReceiveTheDecal) {
    struct Case {
        float dot;  // of the face's unit normal with the decal's normal (0, 1, 0)
        bool cut;
    };
    for (const Case c : {Case{0.2f, false}, Case{0.24f, false}, Case{0.3f, true}, Case{1.0f, true}, Case{-1.0f, false}}) {
        SCOPED_TRACE(c.dot);
        m_Store.DeleteAllCells();
        const Vec3 p{0, 0, 0};
        const Vec3 f{std::sqrt(1 - c.dot * c.dot), c.dot, 0};
        AddFaces({PlaneFace(p, f)});
        Decal decal;
        EXPECT_EQ(decal.Build(m_Resource, p, {0, 1, 0}, 0.5f, 1.0f) != nullptr, c.cut);
        EXPECT_EQ(decal.GetVertexCount() > 0, c.cut);
        for (const DecalVertex& v : decal.GetVertices()) EXPECT_TRUE(Finite(v.position));
    }
}

TEST_F(DecalBuildTest, AnInnerCornerCoversBothFacesAndEveryCornerStaysInTheBox) {
    // Floor (up) from x = 0 on, and the wall x = 0 turned towards +x.
    AddFaces({{Vec3{0, 0, -50}, Vec3{0, 0, 50}, Vec3{100, 0, -50}},
              {Vec3{0, -50, -50}, Vec3{0, 150, -50}, Vec3{0, -50, 150}}});
    const Vec3 p{0.2f, 0, 0};
    const Vec3 n = Vec3Normalize({1, 1, 0});
    Decal decal;
    ASSERT_EQ(decal.Build(m_Resource, p, n, 0.5f, 1.0f), m_Resource);
    bool floor = false, wall = false;
    for (const DecalVertex& v : decal.GetVertices()) {
        floor |= v.normal.y > 0.99f;
        wall |= v.normal.x > 0.99f;
        EXPECT_LE(std::fabs(Vec3Dot(v.position - p, n)), 0.5f + 1e-4f);
    }
    EXPECT_TRUE(floor);
    EXPECT_TRUE(wall);
}

TEST_F(DecalBuildTest, TheLastFaceHoldingThePointIsTheSupportAndNoneGivesNothing) {
    const Vec3 p{0, 0, 0};
    // Two floor faces both under the point; the second's corners give the side axis.
    const Face first = {Vec3{-50, 0, -50}, Vec3{-50, 0, 100}, Vec3{100, 0, -50}};
    const Face second = {Vec3{-7, 0, -3}, Vec3{-7, 0, 20}, Vec3{16, 0, -3}};
    AddFaces({first, second});
    for (int round = 0; round < 6; ++round) {
        Decal decal;
        ASSERT_EQ(decal.Build(m_Resource, p, {0, 1, 0}, 0.5f, 1.0f), m_Resource);
        ASSERT_GE(decal.GetVertexCount(), 4);
        const Vec3 t = Vec3Normalize(decal.GetVertices()[1].position - decal.GetVertices()[0].position);
        const Vec3 b = Vec3Cross({0, 1, 0}, t);
        bool towardsSecond = false;
        for (const Vec3& corner : second) {
            const Vec3 axis = Vec3Normalize(corner - p);
            towardsSecond |= std::fabs(std::fabs(Vec3Dot(axis, t)) - 1.0f) < 1e-4f ||
                             std::fabs(std::fabs(Vec3Dot(axis, b)) - 1.0f) < 1e-4f;
        }
        EXPECT_TRUE(towardsSecond) << round;
    }
    // Beside a face the sphere touches but no prism holds the point: nothing.
    m_Store.DeleteAllCells();
    AddFaces({{Vec3{0, 0, -50}, Vec3{0, 0, 50}, Vec3{100, 0, -50}}});
    Decal beside;
    EXPECT_EQ(beside.Build(m_Resource, {-0.3f, 0, 0}, {0, 1, 0}, 0.5f, 1.0f), nullptr);
    EXPECT_EQ(beside.GetVertexCount(), 0);
    // No cells at all, no resource, a size of 0 or less: nothing either.
    EXPECT_EQ(beside.Build(m_Resource, {10, 0, 0}, {0, 1, 0}, 0.5f, 1.0f), m_Resource);
    for (float size : {0.0f, -1.0f}) EXPECT_EQ(beside.Build(m_Resource, {10, 0, 0}, {0, 1, 0}, size, 1.0f), nullptr);
    EXPECT_EQ(beside.Build(nullptr, {10, 0, 0}, {0, 1, 0}, 0.5f, 1.0f), nullptr);
    CollisionCellStore::SetCurrent(nullptr);
    EXPECT_EQ(beside.Build(m_Resource, {10, 0, 0}, {0, 1, 0}, 0.5f, 1.0f), nullptr);
}

TEST_F(DecalBuildTest, AHitOnACornerOfTheSupportTakesAnotherCornerForItsAxis) {
    // The point is the face's first corner; whichever corner the draw picks, the axes are
    // finite (a corner on the point gives no direction and is passed over).
    const Face face = {Vec3{0, 0, 0}, Vec3{0, 0, 10}, Vec3{10, 0, 0}};
    AddFaces({face, {Vec3{0, 0, 0}, Vec3{-10, 0, 0}, Vec3{0, 0, 10}}});
    for (int round = 0; round < 9; ++round) {
        Decal decal;
        decal.Build(m_Resource, face[0], {0, 1, 0}, 0.5f, 1.0f);
        for (const DecalVertex& v : decal.GetVertices()) {
            EXPECT_TRUE(Finite(v.position)) << round;
            EXPECT_TRUE(std::isfinite(v.texCoord.x) && std::isfinite(v.texCoord.y)) << round;
        }
    }
}

TEST(DecalClipTest, APlaneKeepsInsideCornersAndCrossingsInOrder) {
    const Vec3 n{0, 1, 0};
    const DecalVertex triangle[3] = {{{0, 0, 0}, n, {}}, {{2, 0, 0}, n, {}}, {{0, 0, 2}, n, {}}};
    DecalVertex out[Decal::kMaxPolygon + 1];
    struct Case {
        const char* name;
        PlaneEquation plane;  // keeps a x + b y + c z + d >= 0
        int count;
    };
    const Case cases[] = {
        {"all inside", {1, 0, 0, 1}, 3},
        {"all outside", {1, 0, 0, -5}, 0},
        {"one corner cut off", {-1, 0, 0, 1}, 4},   // x <= 1
        {"two corners cut off", {1, 0, 0, -1}, 3},  // x >= 1
        {"a corner on the plane counts inside", {1, 0, 0, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int count = Decal::ClipPolygonToPlane(c.plane, triangle, 3, out);
        ASSERT_EQ(count, c.count);
        for (int i = 0; i < count; ++i)
            EXPECT_GE(c.plane.a * out[i].position.x + c.plane.d, -1e-6f);
    }
    // x >= 1 keeps the crossings (1, 0, 0) and (1, 0, 1) around the kept corner (2, 0, 0).
    ASSERT_EQ(Decal::ClipPolygonToPlane({1, 0, 0, -1}, triangle, 3, out), 3);
    EXPECT_EQ(out[0].position, (Vec3{1, 0, 0}));
    EXPECT_EQ(out[1].position, (Vec3{2, 0, 0}));
    EXPECT_EQ(out[2].position, (Vec3{1, 0, 1}));
    EXPECT_EQ(out[2].normal, n);

    // A triangle through the middle of a cube, cut by all six faces: a hexagon.
    DecalVertex poly[2][Decal::kMaxPolygon + 1] = {{{{-30, 10, 20}, n, {}}, {{20, -30, 10}, n, {}}, {{10, 20, -30}, n, {}}}};
    const PlaneEquation cube[6] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1}};
    int count = 3, in = 0;
    for (const PlaneEquation& plane : cube) {
        count = Decal::ClipPolygonToPlane(plane, poly[in], count, poly[1 - in]);
        in = 1 - in;
    }
    EXPECT_EQ(count, 6);
    for (int i = 0; i < count; ++i) EXPECT_NEAR(poly[in][i].position.x + poly[in][i].position.y + poly[in][i].position.z, 0.0f, 1e-4f);
}

TEST(DecalClipTest, APolygonThatWouldReach64VerticesIsRefused) {
    Decal decal;
    const DecalVertex corners[5] = {};
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(decal.AddPolygon(corners, 3));
    ASSERT_EQ(decal.GetVertexCount(), 60);
    EXPECT_FALSE(decal.AddPolygon(corners, 5));
    EXPECT_EQ(decal.GetVertexCount(), 60);
    EXPECT_EQ(decal.GetTriangleCount(), 20);
    EXPECT_TRUE(decal.AddPolygon(corners, 3));
    EXPECT_EQ(decal.GetVertexCount(), 63);
    EXPECT_EQ(decal.GetTriangleCount(), 21);
    // A fan: (base, base + i - 1, base + i).
    EXPECT_EQ(decal.GetTriangles().back(), (Decal::Triangle{60, 61, 62}));
    std::vector<DecalVertex> vertices(63);
    std::vector<uint16_t> indices(63);
    decal.CopyGeometry(vertices.data(), indices.data(), 100);
    EXPECT_EQ(indices[60], 160);
    EXPECT_EQ(indices[62], 162);
}

}  // namespace
