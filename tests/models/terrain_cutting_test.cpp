// Cutting terrain triangles along a zone's box and welding what is left: invariants rather than
// bytes. No area is lost or made, every piece keeps its source's winding, pieces handed to the
// zone lie in its box, and vertices merge only where positions agree and colours are equal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "models/ModelTerrainCompiled.h"
#include "platform/math/Math.h"
#include "platform/mesh/Mesh.h"
#include "tests/support/TerrainModels.h"

namespace {

using terrain_test::Triangle;
using Cut = ModelTerrainCompiled;

AABoundingBox Box(Vec3 lo, Vec3 hi) {
    AABoundingBox box;
    box.Set(lo, hi);
    return box;
}

Vec3 Normal(const TerrainTriangle& t) {
    return Vec3Cross(t.v[1].position - t.v[0].position, t.v[2].position - t.v[0].position);
}
double Area(const TerrainTriangle& t) { return 0.5 * double(Vec3Length(Normal(t))); }
double Area(const TerrainTriangleList& list) {
    double area = 0.0;
    for (const TerrainTriangle& t : list) area += Area(t);
    return area;
}
bool InBox(const TerrainTriangle& t, const AABoundingBox& box, float slack) {
    for (const TerrainVertex& v : t.v) {
        const Vec3& p = v.position;
        if (p.x < box.GetMin().x - slack || p.x > box.GetMax().x + slack || p.y < box.GetMin().y - slack ||
            p.y > box.GetMax().y + slack || p.z < box.GetMin().z - slack || p.z > box.GetMax().z + slack)
            return false;
    }
    return true;
}

// Every piece faces the way its source faces (slivers of no area have no side to face).
void ExpectWinding(const TerrainTriangleList& pieces, const Vec3& source) {
    for (const TerrainTriangle& t : pieces) {
        if (Area(t) > 1e-5) {
            EXPECT_GT(Vec3Dot(Normal(t), source), 0.0f);
        }
    }
}

TEST(TerrainCutting, InsideMovesOnlyTouchingStays) {
    const AABoundingBox box = Box({0, 0, 0}, {10, 10, 10});
    const struct {
        const char* what;
        TerrainTriangle triangle;
        size_t moved;
    } cases[] = {
        {"inside", Triangle({1, 1, 1}, {1, 1, 2}, {2, 1, 1}), 1},
        {"on a face, inside", Triangle({0, 1, 1}, {0, 1, 2}, {0, 2, 1}), 0},  // flat on x = 0: no strict overlap
        {"touching from outside", Triangle({-2, 1, 1}, {-2, 1, 2}, {0, 1, 1}), 0},
        {"far away", Triangle({20, 1, 1}, {20, 1, 2}, {21, 1, 1}), 0},
        {"corners on the faces", Triangle({0, 5, 0}, {0, 5, 10}, {10, 5, 0}), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TerrainTriangleList from{c.triangle}, to;
        Cut::CutTriangles(from, to, box);
        EXPECT_EQ(to.size(), c.moved);
        EXPECT_EQ(from.size(), 1 - c.moved);
    }
}

// A triangle with one corner outside: that corner with the two crossing points stays, two
// pieces go in, all in the source's winding.
TEST(TerrainCutting, OneCornerOutsideGivesOneOutsideAndTwoInsidePieces) {
    const AABoundingBox box = Box({0, 0, 0}, {10, 10, 10});
    const TerrainTriangle t = Triangle({-4, 5, 5}, {6, 5, 8}, {6, 5, 2});
    TerrainTriangleList from{t}, to;
    Cut::CutTriangles(from, to, box);
    ASSERT_EQ(from.size(), 1u);
    ASSERT_EQ(to.size(), 2u);
    EXPECT_FLOAT_EQ(from[0].v[0].position.x, -4.0f);  // the outside corner, first
    for (int k = 1; k < 3; ++k) EXPECT_FLOAT_EQ(from[0].v[k].position.x, 0.0f);
    for (const TerrainTriangle& piece : to) EXPECT_TRUE(InBox(piece, box, 1e-5f));
    ExpectWinding(from, Normal(t));
    ExpectWinding(to, Normal(t));
    EXPECT_NEAR(Area(from) + Area(to), Area(t), 1e-4);
    // The crossing points carry the edge's blend: half way across, half the colour.
    const TerrainTriangle fade = [] {
        TerrainTriangle f = Triangle({-10, 5, 5}, {10, 5, 8}, {10, 5, 2}, 0xFF000000);
        f.v[1].colour = f.v[2].colour = 0xFFFFFFFF;
        return f;
    }();
    TerrainTriangleList fromFade{fade}, toFade;
    Cut::CutTriangles(fromFade, toFade, box);
    ASSERT_EQ(fromFade.size(), 1u);
    EXPECT_EQ(fromFade[0].v[1].colour, 0xFF808080u);
}

// A box whose corner edge pokes through the middle of a large triangle: the triangle is split at
// the pierce point first, and the pieces are cut; nothing is lost.
TEST(TerrainCutting, ABoxEdgeThroughALargeTriangleSplitsItFirst) {
    const AABoundingBox box = Box({0, 0, 0}, {2, 2, 2});
    const TerrainTriangle big = Triangle({-20, 1, -20}, {-20, 1, 40}, {40, 1, -20});
    TerrainTriangleList split;
    ASSERT_TRUE(Cut::SplitTriangleByBoxEdges(Triangle({-20, -20, 1}, {40, -20, 1}, {-20, 40, 1}), box, split));
    EXPECT_EQ(split.size(), 3u);
    // Along a box edge the hit is a vertex of every piece.
    TerrainTriangleList from{big}, to;
    Cut::CutTriangles(from, to, box);
    EXPECT_FALSE(to.empty());
    for (const TerrainTriangle& piece : to) EXPECT_TRUE(InBox(piece, box, 1e-4f));
    EXPECT_NEAR(Area(from) + Area(to), Area(big), 1e-2);
    EXPECT_NEAR(Area(to), 4.0, 1e-3);  // the box's 2 x 2 footprint on the plane y = 1
    ExpectWinding(from, Normal(big));
    ExpectWinding(to, Normal(big));
    // A ray meeting the triangle at its edge does not split it.
    TerrainTriangleList none;
    EXPECT_FALSE(Cut::SplitTriangleAtRayHit(none, big, {-20, 5, 10}, {0, -1, 0}));
}

// Random triangles against a box: the cut keeps the area, the winding and the box.
TEST(TerrainCutting, RandomTrianglesKeepTheirAreaWindingAndBox) {
    std::mt19937 random(17);
    std::uniform_real_distribution<float> at(-6.0f, 16.0f);
    const AABoundingBox box = Box({0, -1, 0}, {10, 3, 10});
    for (int i = 0; i < 400; ++i) {
        const TerrainTriangle t = Triangle({at(random), at(random) * 0.2f, at(random)},
                                           {at(random), at(random) * 0.2f, at(random)},
                                           {at(random), at(random) * 0.2f, at(random)});
        if (Cut::IsDegenerateTerrainTriangle(t) || Area(t) < 0.05) continue;
        SCOPED_TRACE(i);
        TerrainTriangleList from{t}, to;
        Cut::CutTriangles(from, to, box);
        EXPECT_NEAR(Area(from) + Area(to), Area(t), 1e-3 * Area(t) + 1e-4);
        for (const TerrainTriangle& piece : to) ASSERT_TRUE(InBox(piece, box, 1e-3f));
        ExpectWinding(from, Normal(t));
        ExpectWinding(to, Normal(t));
    }
}

TEST(TerrainCutting, ClipsAndLerpsFollowTheirEdge) {
    const AABoundingBox box = Box({0, 0, 0}, {10, 10, 10});
    TerrainVertex out[2];
    const TerrainVertex a = terrain_test::Vertex({-5, 5, 5}, 0xFF000000), b = terrain_test::Vertex({15, 5, 5}, 0xFFFFFFFF);
    ASSERT_EQ(Cut::ClipEdgeToBox(a, b, box, out), 2);
    EXPECT_FLOAT_EQ(out[0].position.x, 0.0f);  // the smaller parameter first, though x = max is tried first
    EXPECT_FLOAT_EQ(out[1].position.x, 10.0f);
    // Parallel to every plane it could cross, or passing beside the box: nothing.
    EXPECT_EQ(Cut::ClipEdgeToBox(terrain_test::Vertex({-5, 5, 5}), terrain_test::Vertex({-5, 5, 9}), box, out), 0);
    EXPECT_EQ(Cut::ClipEdgeToBox(terrain_test::Vertex({-5, 20, 5}), terrain_test::Vertex({15, 20, 5}), box, out), 0);
    // Normals and tangents are normalised, colours rounded per channel.
    TerrainVertex n0 = a, n1 = b;
    n0.normal = {1, 0, 0};
    n1.normal = {0, 1, 0};
    const TerrainVertex mid = Cut::LerpTerrainVertex(0.5f, n0, n1);
    EXPECT_NEAR(Vec3Length(mid.normal), 1.0f, 1e-6f);
    EXPECT_EQ(mid.colour, 0xFF808080u);
    EXPECT_TRUE(Cut::TerrainVerticesEqual(terrain_test::Vertex({1, 1, 1}), terrain_test::Vertex({1.0009f, 1, 0.9991f})));
    EXPECT_FALSE(Cut::TerrainVerticesEqual(terrain_test::Vertex({1, 1, 1}), terrain_test::Vertex({1.0015f, 1, 1})));
}

// Welding: corners closer than 0.0001 merge when their colours agree exactly, not otherwise.
TEST(TerrainCutting, WeldingMergesClosePositionsOnlyWithEqualColours) {
    const struct {
        const char* what;
        float offset;
        uint32_t colour;
        uint32_t vertices;
    } cases[] = {
        {"the same corners", 0.0f, 0xFFFFFFFF, 4},
        {"within the epsilon", 0.00005f, 0xFFFFFFFF, 4},
        {"within it, another colour", 0.00005f, 0xFFFFFFFE, 6},
        {"beyond it", 0.001f, 0xFFFFFFFF, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two triangles sharing an edge: the second one's copy of the edge moved and recoloured.
        TerrainTriangle first = Triangle({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
        TerrainTriangle second = Triangle({1 + c.offset, 0, 0}, {0 + c.offset, 0, 1}, {1, 0, 1});
        second.v[0].colour = second.v[1].colour = c.colour;
        std::unique_ptr<mesh::Mesh> m = mesh::Mesh::Create(2, 6, mesh::kMeshSystemMem, terrain_test::TerrainLayout());
        std::memcpy(m->GetVertex(0), first.v, sizeof first);
        std::memcpy(m->GetVertex(3), second.v, sizeof second);
        for (uint32_t i = 0; i < 6; ++i) m->SetIndex(i, i);
        Cut::WeldAndOptimise(m);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetNumVertices(), c.vertices);
        EXPECT_EQ(m->GetNumFaces(), 2u);  // no triangle lost
    }
}

}  // namespace
