// The shadow-volume builder: a lone triangle closed by its back-facing copy, a closed cube that
// needs none, twice-listed triangles, skinned copies of one position, and the meshes it hands
// out as parts of a model.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <memory>

#include "models/compile/ShadowVolumeBuilder.h"
#include "platform/mesh/Mesh.h"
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
// Twelve bytes of position and four of blend indices make a 16-byte vertex, which SkinnedVertex
// below has to match, since AddTriangles is handed raw bytes and no stride.
const gfx::VertexElement kBlendLayout[] = {{0, 0, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsagePosition, 0},
                                           {0, 12, gfx::kDeclTypeD3dColor, 0, gfx::kDeclUsageBlendIndices, 0},
                                           gfx::kVertexElementEnd};
const gfx::VertexElement kOutput[] = {{0, 0, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsagePosition, 0},
                                      {0, 12, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsageNormal, 0},
                                      gfx::kVertexElementEnd};

// Collects the triangles into a set first and builds the volume from the whole set, because
// whether an edge is open depends on all the other triangles. The index count must be a multiple
// of three; a remainder would be dropped by the division.
void Build(ShadowVolumeBuilder& builder, const std::vector<Vec3>& positions, const std::vector<uint16_t>& indices) {
    Triangles set;
    ShadowVolumeBuilder::AddTriangles(set, kPositionLayout, reinterpret_cast<const uint8_t*>(positions.data()),
                                      uint32_t(positions.size()), indices.data(), uint32_t(indices.size() / 3));
    builder.BuildVolume(set);
}

// The two faces have three vertices each, which gives 6. The triangles are the 2 faces plus a quad
// of two triangles on each of the three edges: 2 + 3 * 2 = 8.
TEST(ShadowVolumeBuilderTest, ALoneTriangleIsClosedByItsBackFacingCopy) {
    ShadowVolumeBuilder builder(kOutput);
    Build(builder, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    EXPECT_EQ(builder.GetLastVertices().size(), 6u);
    EXPECT_EQ(builder.GetLastIndices().size(), 8u * 3);
    EXPECT_EQ(builder.GetFinishedCount(), 1u);
    size_t zeroNormals = 0;
    // The comparison adds 0 or 1. The three zero normals belong to the back-facing copy, which is
    // how its vertices are told from those of the front face.
    for (const auto& v : builder.GetLastVertices()) zeroNormals += v.normal == Vec3{0, 0, 0};
    EXPECT_EQ(zeroNormals, 3u);
}

// The 24 vertices are four per side, shared by the side's two triangles. The 36 triangles are the
// 12 faces plus two for each of the cube's 12 edges; the diagonals inside the flat sides add none.
// A back-facing copy would raise both counts.
TEST(ShadowVolumeBuilderTest, AClosedCubeNeedsNoCopy) {
    std::vector<Vec3> p;
    for (int i = 0; i < 8; ++i) p.push_back({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
    // Twelve outward-wound triangles, two per side.
    const std::vector<uint16_t> indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                           2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    ShadowVolumeBuilder builder(kOutput);
    Build(builder, p, indices);
    EXPECT_EQ(builder.GetLastVertices().size(), 24u);
    EXPECT_EQ(builder.GetLastIndices().size(), 36u * 3);
    EXPECT_EQ(builder.GetFinishedCount(), 1u);
}

// Minus zero is zero: a cube whose every other triangle names its corners through copies with
// -0 where the others have 0 is as closed as the plain one, its edges met across the two.
TEST(ShadowVolumeBuilderTest, CornersAtMinusZeroMeetTheirNeighboursAtZero) {
    std::vector<Vec3> p;
    for (int i = 0; i < 8; ++i) p.push_back({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
    for (int i = 0; i < 8; ++i) {
        // The two zeros compare equal but differ in their sign bit, so corners matched by raw
        // bytes would fall apart here.
        const auto signedZero = [](int bit) { return bit ? 1.0f : -0.0f; };
        p.push_back({signedZero(i & 1), signedZero((i >> 1) & 1), signedZero((i >> 2) & 1)});
    }
    std::vector<uint16_t> indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                     2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    // A step of six indices is two triangles, and the first of each pair moves to the copies: {0,
    // 2, 1} becomes {8, 10, 9} while {1, 2, 3} stays. The diagonal of each side is therefore
    // shared between a copy and an original.
    for (size_t t = 0; t < indices.size(); t += 6)
        for (size_t i = t; i < t + 3; ++i) indices[i] = uint16_t(indices[i] + 8);
    ShadowVolumeBuilder builder(kOutput);
    Build(builder, p, indices);
    EXPECT_EQ(builder.GetLastVertices().size(), 24u);
    EXPECT_EQ(builder.GetLastIndices().size(), 36u * 3);
    EXPECT_EQ(builder.GetFinishedCount(), 1u);
}

TEST(ShadowVolumeBuilderTest, TwiceListedTrianglesAndSkinnedCopies) {
    struct Case {
        const char* why;
        std::vector<uint16_t> indices;
        size_t vertices;
    };
    // Both cases end at 6 vertices by different routes: the repeated triangle counts once and gets
    // a back-facing copy, while the opposite windings already meet along all three edges and need
    // none.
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
    // Vertices 1 and 4 share the position (1, 0, 0) but not the blend value. Taken as one corner,
    // they would let the two triangles meet along the edge to vertex 2.
    const SkinnedVertex vertices[] = {{{0, 0, 0}, 0}, {{1, 0, 0}, 0}, {{0, 1, 0}, 0}, {{1, 1, 0}, 0}, {{1, 0, 0}, 1}};
    const uint16_t indices[] = {0, 1, 2, 4, 3, 2};
    Triangles set;
    ShadowVolumeBuilder::AddTriangles(set, kBlendLayout, reinterpret_cast<const uint8_t*>(vertices), 5, indices, 2);
    ShadowVolumeBuilder builder(kOutput);
    builder.BuildVolume(set);
    // Both faces stay open along every edge: each is closed by its own copy (6 + 6 vertices).
    EXPECT_EQ(builder.GetLastVertices().size(), 12u);
}

// One bad index drops the whole triangle. Vertex 7 would start at byte 84 of a 36-byte array.
TEST(ShadowVolumeBuilderTest, IndicesPastThePartsVerticesAreNotRead) {
    Triangles set;
    const Vec3 p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const uint16_t indices[] = {0, 1, 7};
    ShadowVolumeBuilder::AddTriangles(set, kPositionLayout, reinterpret_cast<const uint8_t*>(p), 3, indices, 1);
    EXPECT_TRUE(set.empty());
}

// Every directed edge of the finished meshes, taken together, is met as often in each direction,
// corners told apart by position and blend indices (what the shadow programs keep in place).
void ExpectClosed(const ShadowVolumeBuilder& builder, const gfx::VertexElement* layout) {
    // Holds a net count per directed edge: a triangle adds one for its own direction and takes one
    // from the reverse, so a properly met edge ends at zero. The map spans all finished meshes
    // because a split volume need only close as a whole.
    std::map<std::pair<std::string, std::string>, int> edges;
    // Zero means the layout has no blend indices; the position sits at that offset in the layouts
    // here.
    uint32_t blendAt = 0;
    for (const gfx::VertexElement* e = layout; !gfx::IsVertexElementEnd(*e); ++e)
        if (e->usage == gfx::kDeclUsageBlendIndices) blendAt = e->offset;
    for (size_t i = 0; i < builder.GetFinishedCount(); ++i) {
        const mesh::Mesh& m = *builder.GetFinished(i);
        EXPECT_FALSE(m.Is32Bit());
        EXPECT_LE(m.GetNumVertices(), ShadowVolumeBuilder::kMaxPieceVertices);
        auto key = [&](uint32_t v) {
            std::string k(reinterpret_cast<const char*>(m.GetVertex(v)), 12);
            if (blendAt) k.append(reinterpret_cast<const char*>(m.GetVertex(v) + blendAt), 4);
            return k;
        };
        for (uint32_t f = 0; f < m.GetNumFaces(); ++f) {
            for (int k = 0; k < 3; ++k) {
                const std::string a = key(m.GetIndex(size_t(f) * 3 + k)), b = key(m.GetIndex(size_t(f) * 3 + (k + 1) % 3));
                // Edges between vertices at the same place have no length. They would add and
                // subtract on the same entry, so skipping them does not change the result.
                if (a == b) continue;
                ++edges[{a, b}];
                --edges[{b, a}];
            }
        }
    }
    size_t open = 0;
    // An unmet edge leaves a nonzero entry in both directions, so it counts twice here.
    for (const auto& [edge, count] : edges) open += count != 0;
    EXPECT_EQ(open, 0u);
}

TEST(ShadowVolumeBuilderTest, FinishedVolumesStayClosedAfterWeldingAndLargeOnesAreSplit) {
    struct Case {
        const char* name;
        // Side 6 has 7 * 7 = 49 corners. Side 190 has 191 * 191 = 36,481, which still fits the
        // 16-bit input indices, but the back-facing copy doubles it to 72,962 and forces a split.
        uint32_t side;  // a flat grid of side x side quads
        bool split;
    };
    for (const Case& c : {Case{"small grid", 6, false}, Case{"grid over 65,535 vertices", 190, true}}) {
        SCOPED_TRACE(c.name);
        std::vector<Vec3> p;
        std::vector<uint16_t> idx;
        for (uint32_t y = 0; y <= c.side; ++y)
            for (uint32_t x = 0; x <= c.side; ++x) p.push_back({float(x), float(y), 0.0f});
        for (uint32_t y = 0; y < c.side; ++y)
            for (uint32_t x = 0; x < c.side; ++x) {
                // a and b are neighbours in a row, d and e the corners above them. With side 6,
                // the quad at x = 2, y = 1 has a = 9, b = 10, d = 16, e = 17, and its triangles
                // share the edge from b to d.
                const uint16_t a = uint16_t(y * (c.side + 1) + x), b = uint16_t(a + 1), d = uint16_t(a + c.side + 1), e = uint16_t(d + 1);
                idx.insert(idx.end(), {a, b, d, b, e, d});
            }
        ShadowVolumeBuilder builder(kOutput);
        Build(builder, p, idx);
        ASSERT_GE(builder.GetFinishedCount(), 1u);
        EXPECT_EQ(builder.GetFinishedCount() > 1, c.split);
        ExpectClosed(builder, kOutput);
    }
    // A closed cube and a skinned pair of triangles.
    std::vector<Vec3> p;
    for (int i = 0; i < 8; ++i) p.push_back({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
    ShadowVolumeBuilder cube(kOutput);
    Build(cube, p, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
    ASSERT_EQ(cube.GetFinishedCount(), 1u);
    EXPECT_EQ(cube.GetFinished(0)->GetNumVertices(), 24u);
    ExpectClosed(cube, kOutput);
}

using ShadowMeshTest = DeviceFixture;

// Takes the route from a model part to finished meshes: the source fills a RenMesh, the part names
// a range of it, AddMesh reads that range through the position layout, and CreateMeshes hands over
// the result without a separate BuildVolume call here.
TEST_F(ShadowMeshTest, APartBecomesOneStandAloneMesh) {
    Start();
    const std::vector<Vec3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<uint16_t> indices = {0, 1, 2};
    // Points straight into the two vectors, so they must stay alive and unchanged while the mesh
    // is created from it.
    RenMeshSource source{12, 3, reinterpret_cast<const uint8_t*>(positions.data()), 1, indices.data(), false};
    RenMesh mesh;
    mesh.CreateFromMesh(&source);
    RenModelComponent part(nullptr, 0, 1, RENPT_TRIANGLELIST, 0, 0, 3, 0, 1, &mesh);
    ShadowVolumeBuilder builder(ShadowVolumeVertexDecl().GetElements());
    builder.AddMesh(part, kPositionLayout);
    std::vector<RenMesh*> out;
    builder.CreateMeshes(out);
    ASSERT_EQ(out.size(), 1u);
    // Position and normal take 12 bytes each. The counts are those of the lone triangle: 6
    // vertices and 8 * 3 = 24 indices.
    EXPECT_EQ(out[0]->GetStride(), 24u);
    EXPECT_EQ(out[0]->GetVertexCount(), 6u);
    EXPECT_EQ(out[0]->GetIndexCount(), 24u);
    // The builder keeps no finished volume after handing its meshes out; the caller owns them and
    // deletes them.
    EXPECT_EQ(builder.GetFinishedCount(), 0u);
    for (RenMesh* m : out) delete m;
}

}  // namespace
