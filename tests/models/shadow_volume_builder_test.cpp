// The shadow-volume builder: a lone triangle closed by its back-facing copy, a closed cube that
// needs none, twice-listed triangles, skinned copies of one position, and the meshes it hands
// out as parts of a model.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "models/ShadowVolumeBuilder.h"
#include "render/device/RenBuffers.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModel.h"
#include "render/states/FixedRenderObjects.h"
#include "render/device/VertexDeclaration.h"
#include "tests/render/DeviceFixture.h"

namespace {

using Triangles = ShadowVolumeBuilder::TriangleSet;

// Positions as 12-byte vertices and the layout that reads them (position only).
const gfx::VertexElement kPositionLayout[] = {{0, 0, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsagePosition, 0},
                                              gfx::kVertexElementEnd};
// The blend indices are one packed 32-bit value straight after the 12-byte position, so a vertex
// takes 16 bytes, the same shape as SkinnedVertex further down.
const gfx::VertexElement kBlendLayout[] = {{0, 0, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsagePosition, 0},
                                           {0, 12, gfx::kDeclTypeD3dColor, 0, gfx::kDeclUsageBlendIndices, 0},
                                           gfx::kVertexElementEnd};
// What the builder writes: position, then normal, 12 bytes each, 24 per vertex.
const gfx::VertexElement kOutput[] = {{0, 0, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsagePosition, 0},
                                      {0, 12, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsageNormal, 0},
                                      gfx::kVertexElementEnd};

// Runs both steps on one part: its triangles are gathered into a set, then one volume is built
// from that set. No stride is passed, so the positions must be packed as kPositionLayout
// describes. Indices left over after the last whole triple are dropped by the division.
void Build(ShadowVolumeBuilder& builder, const std::vector<Vec3>& positions, const std::vector<uint16_t>& indices) {
    Triangles set;
    ShadowVolumeBuilder::AddTriangles(set, kPositionLayout, reinterpret_cast<const uint8_t*>(positions.data()),
                                      uint32_t(positions.size()), indices.data(), uint32_t(indices.size() / 3));
    builder.BuildVolume(set);
}

TEST(ShadowVolumeBuilderTest, ALoneTriangleIsClosedByItsBackFacingCopy) {
    ShadowVolumeBuilder builder(kOutput);
    Build(builder, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    // Three corners for the face and three for its copy, none shared.
    EXPECT_EQ(builder.GetLastVertices().size(), 6u);
    // Eight triangles: the face, its copy, and two for each of the three edges joining them.
    EXPECT_EQ(builder.GetLastIndices().size(), 8u * 3);
    EXPECT_EQ(builder.GetFinishedCount(), 1u);
    // Half of the vertices must carry a zero normal, so the two triangles can be told apart
    // although their positions coincide.
    size_t zeroNormals = 0;
    for (const auto& v : builder.GetLastVertices()) zeroNormals += v.normal == Vec3{0, 0, 0};
    EXPECT_EQ(zeroNormals, 3u);
}

TEST(ShadowVolumeBuilderTest, AClosedCubeNeedsNoCopy) {
    std::vector<Vec3> p;
    // The bits of i are the coordinates: bit 0 is x, bit 1 is y, bit 2 is z, so corner 5 is (1, 0,
    // 1).
    for (int i = 0; i < 8; ++i) p.push_back({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
    // Twelve outward-wound triangles, two per side.
    const std::vector<uint16_t> indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                           2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    ShadowVolumeBuilder builder(kOutput);
    Build(builder, p, indices);
    // Four corners on each of six sides: the two triangles of a side share corners, but sides do
    // not share with each other.
    EXPECT_EQ(builder.GetLastVertices().size(), 24u);
    // The 12 faces plus two triangles for each of the 12 cube edges make 36. The diagonals inside
    // the sides add none.
    EXPECT_EQ(builder.GetLastIndices().size(), 36u * 3);
    EXPECT_EQ(builder.GetFinishedCount(), 1u);
}

TEST(ShadowVolumeBuilderTest, TwiceListedTrianglesAndSkinnedCopies) {
    // Both cases end at six vertices by different routes: the repeated triangle collapses to one
    // and gets a copy, while the opposite windings are two faces of three corners each.
    struct Case {
        const char* why;
        std::vector<uint16_t> indices;
        size_t vertices;
    };
    const Case cases[] = {
        {"the same winding twice is one triangle", {0, 1, 2, 0, 1, 2}, 6},
        {"both windings close each other", {0, 1, 2, 0, 2, 1}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ShadowVolumeBuilder builder(kOutput);
        Build(builder, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, c.indices);
        EXPECT_EQ(builder.GetLastVertices().size(), c.vertices);
        EXPECT_EQ(builder.GetFinishedCount(), 1u);
    }
    // Two copies of a corner that differ in their blend indices are different corners.
    struct SkinnedVertex {
        Vec3 p;
        uint32_t blend;
    };
    // Vertices 1 and 4 share the position (1, 0, 0) and differ only in blend. By position alone
    // the two triangles would share the edge from there to vertex 2, running in opposite
    // directions.
    const SkinnedVertex vertices[] = {{{0, 0, 0}, 0}, {{1, 0, 0}, 0}, {{0, 1, 0}, 0}, {{1, 1, 0}, 0}, {{1, 0, 0}, 1}};
    const uint16_t indices[] = {0, 1, 2, 4, 3, 2};
    Triangles set;
    ShadowVolumeBuilder::AddTriangles(set, kBlendLayout, reinterpret_cast<const uint8_t*>(vertices), 5, indices, 2);
    ShadowVolumeBuilder builder(kOutput);
    builder.BuildVolume(set);
    // Both faces stay open along every edge: each is closed by its own copy (6 + 6 vertices).
    EXPECT_EQ(builder.GetLastVertices().size(), 12u);
}

TEST(ShadowVolumeBuilderTest, IndicesPastThePartsVerticesAreNotRead) {
    Triangles set;
    const Vec3 p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Index 7 is past the three vertices, and the whole triangle is dropped, not just that corner.
    const uint16_t indices[] = {0, 1, 7};
    ShadowVolumeBuilder::AddTriangles(set, kPositionLayout, reinterpret_cast<const uint8_t*>(p), 3, indices, 1);
    EXPECT_TRUE(set.empty());
}

using ShadowMeshTest = DeviceFixture;

TEST_F(ShadowMeshTest, APartBecomesOneStandAloneMesh) {
    Start();
    const std::vector<Vec3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<uint16_t> indices = {0, 1, 2};
    RenMeshSource source{12, 3, reinterpret_cast<const uint8_t*>(positions.data()), 1, indices.data(), false};
    RenMesh mesh;
    mesh.CreateFromMesh(&source);
    RenModelComponent part(nullptr, 0, 1, RENPT_TRIANGLELIST, 0, 0, 3, 0, 1, &mesh);
    ShadowVolumeBuilder builder(ShadowVolumeVertexDecl().GetElements());
    // The layout given here describes the part's own 12-byte vertices; the output layout went to
    // the constructor.
    builder.AddMesh(part, kPositionLayout);
    std::vector<RenMesh*> out;
    builder.CreateMeshes(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->GetStride(), 24u);
    // The same counts as the lone triangle built directly: 6 vertices and 8 triangles.
    EXPECT_EQ(out[0]->GetVertexCount(), 6u);
    EXPECT_EQ(out[0]->GetIndexCount(), 24u);
    // Handing the meshes out empties the builder's finished list, which BuildVolume alone leaves
    // at one.
    EXPECT_EQ(builder.GetFinishedCount(), 0u);
    // The meshes belong to the caller once handed out.
    for (RenMesh* m : out) delete m;
}

}  // namespace
