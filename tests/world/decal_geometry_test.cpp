// The world decal's geometry as the decal renderer copies it: indices raised by the base
// vertex, triangles naming missing vertices refused, and the decal leaving its scene's list.
#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
