// Preparing imported meshes: tangents as the v direction of the mapping, the finishing of rigid
// and indexed blended meshes, and what is left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "models/import/XFileMesh.h"
#include "platform/mesh/MeshOps.h"

namespace {

using namespace modelimport;

// Mirrors the vertex bytes of kRigidLayout as these tests use them: position at 0, normal at 12,
// colour at 24, mapping at 28 and tangent at 36.
struct Rigid {
    float p[3], n[3];
    uint32_t colour;
    float uv[2], t[3];
};
// Quad copies the struct as raw bytes, so any padding would shift the fields against the layout.
static_assert(sizeof(Rigid) == 48);

// Builds a 2 by 1 rectangle in the xz plane with normals along +y and a zeroed tangent, so a
// non-zero tangent found later was computed. The bytes are placed as in Rigid whatever layout is
// passed; position and normal are what a foreign layout must share with it.
std::unique_ptr<mesh::Mesh> Quad(const float uv[4][2], const gfx::VertexElement* layout = kRigidLayout) {
    auto m = mesh::Mesh::Create(2, 4, 0, layout);
    const float p[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {0, 0, 1}};
    for (uint32_t v = 0; v < 4; ++v) {
        Rigid r{};
        std::memcpy(r.p, p[v], 12);
        r.n[1] = 1.0f;
        std::memcpy(r.uv, uv[v], 8);
        // The smaller size wins: a shorter vertex is not overrun, and a longer one keeps its tail
        // bytes as Create left them.
        std::memcpy(m->GetVertex(v), &r, std::min<uint32_t>(48, m->GetStride()));
    }
    // Both triangles wind so that the cross product of their edges agrees with the +y normal:
    // (2,0,1) x (2,0,0) = (0,2,0) for the first.
    const uint32_t idx[6] = {0, 2, 1, 0, 3, 2};
    for (int i = 0; i < 6; ++i) m->SetIndex(i, idx[i]);
    return m;
}

// Byte 36 is where Rigid holds t (12 + 12 + 4 + 8), so this suits only meshes built with
// kRigidLayout.
std::array<float, 3> Tangent(const mesh::Mesh& m, uint32_t v) {
    std::array<float, 3> t;
    std::memcpy(t.data(), m.GetVertex(v) + 36, 12);
    return t;
}

TEST(XFileMeshTest, TangentsFollowTheVDirectionOfTheMapping) {
    // u along x over 2 units, v along z over 1: the tangent is +z, not orthogonalised.
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    auto m = Quad(uv);
    ASSERT_TRUE(ComputeTangents(*m));
    for (uint32_t v = 0; v < 4; ++v) {
        const auto t = Tangent(*m, v);
        EXPECT_NEAR(t[0], 0.0f, 1e-6f);
        EXPECT_NEAR(t[1], 0.0f, 1e-6f);
        EXPECT_NEAR(t[2], 1.0f, 1e-6f);
    }
    // Equal coordinates at every corner: r = 1 and both sums are zero, so the tangent is zero.
    const float same[4][2] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    auto flat = Quad(same);
    ASSERT_TRUE(ComputeTangents(*flat));
    // Exact comparison is intended: normalising a zero sum would give NaN, which equals nothing
    // and fails here.
    for (uint32_t v = 0; v < 4; ++v) EXPECT_EQ(Tangent(*flat, v), (std::array<float, 3>{0, 0, 0}));
    // u only (v constant): t vanishes, so the tangent is n x s.
    const float uOnly[4][2] = {{0, 0}, {1, 0}, {1, 0}, {0, 0}};
    auto strip = Quad(uOnly);
    ASSERT_TRUE(ComputeTangents(*strip));
    const auto t = Tangent(*strip, 0);  // n (0,1,0) x s (1,0,0) = (0,0,-1)
    EXPECT_NEAR(t[2], -1.0f, 1e-6f);
}

// A second texture coordinate set leaves no single mapping to follow. The refusal must also leave
// the vertices untouched, hence the byte comparison with a copy taken beforehand.
TEST(XFileMeshTest, AMeshWithoutExactlyOneOfEachElementGetsNoTangents) {
    const gfx::VertexElement twoCoords[] = {
        {0, 0, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsagePosition, 0},
        {0, 12, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsageNormal, 0},
        {0, 24, gfx::kDeclTypeFloat2, 0, gfx::kDeclUsageTexCoord, 0},
        {0, 32, gfx::kDeclTypeFloat2, 0, gfx::kDeclUsageTexCoord, 1},
        {0, 40, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsageTangent, 0},
        gfx::kVertexElementEnd,
    };
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    auto m = Quad(uv, twoCoords);
    std::vector<uint8_t> before(m->GetVertices(), m->GetVertices() + 4 * m->GetStride());
    EXPECT_FALSE(ComputeTangents(*m));
    EXPECT_EQ(std::memcmp(before.data(), m->GetVertices(), before.size()), 0);
}

// Two quads, each moved by two bones of five; vertex 0's strongest bone is 3.
XFileMesh Skinned() {
    const gfx::VertexElement layout[] = {
        {0, 0, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsagePosition, 0},
        {0, 12, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsageNormal, 0},
        {0, 24, gfx::kDeclTypeFloat2, 0, gfx::kDeclUsageTexCoord, 0},
        gfx::kVertexElementEnd,
    };
    XFileMesh x;
    x.mesh = mesh::Mesh::Create(2, 4, 0, layout);
    const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (uint32_t v = 0; v < 4; ++v) std::memcpy(x.mesh->GetVertex(v), p[v], 12);
    const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) x.mesh->SetIndex(i, idx[i]);
    x.skin = mesh::SkinInfo::Create(4, 5);
    // Weights sum to 1 at each vertex: bone 3 leads at vertex 0 with 0.9, bone 4 at the other
    // three. Bones 0 to 2 move nothing, which keeps the expected bone numbers apart from the
    // lowest slot numbers.
    x.skin->SetBoneInfluence(3, {0, 1, 2, 3}, {0.9f, 0.1f, 0.1f, 0.1f});
    x.skin->SetBoneInfluence(4, {0, 1, 2, 3}, {0.1f, 0.9f, 0.9f, 0.9f});
    return x;
}

TEST(XFileMeshTest, FinishedIndexedBlendedMeshesNameModelBonesInTheLowestByte) {
    XFileMesh x = Skinned();
    ASSERT_TRUE(PrepareSkinnedMesh(x));
    // Both triangles use vertices weighted to bones 3 and 4, so each face needs two bones.
    EXPECT_EQ(x.maxFaceInfluences, 2u);
    // Not indexed blended yet: left alone.
    int64_t df = 0, dv = 0;
    EXPECT_FALSE(FinishMesh(x, kSkinnedLayout, df, dv));
    EXPECT_FALSE(x.finished);
    ConvertToIndexedBlended(x);
    ASSERT_TRUE(x.indexedBlended);
    // Two bones fit one palette, so the mesh is not split.
    ASSERT_EQ(x.combinations.size(), 1u);
    ASSERT_TRUE(FinishMesh(x, kSkinnedLayout, df, dv));
    EXPECT_EQ(x.mesh->GetStride(), 52u);
    EXPECT_EQ(df, 0);
    // Finishing may reorder vertices, so each is recognised by its position and not by its index.
    // Only the original vertex 0 has x and y both zero.
    for (uint32_t v = 0; v < x.mesh->GetNumVertices(); ++v) {
        uint8_t b[4];
        std::memcpy(b, x.mesh->GetVertex(v) + 12, 4);
        float px;
        std::memcpy(&px, x.mesh->GetVertex(v), 4);
        float py;
        std::memcpy(&py, x.mesh->GetVertex(v) + 4, 4);
        const bool first = px == 0.0f && py == 0.0f;
        EXPECT_EQ(b[0], first ? 3 : 4);
        // The OR is zero only when all three upper bytes are zero.
        EXPECT_EQ(b[1] | b[2] | b[3], 0);
    }
}

TEST(XFileMeshTest, PaletteSlotsMapThroughTheirCombination) {
    // Slots (5, 7, 0, 0) with slot 5 holding bone 12 become (12, 0, 0, 0).
    XFileMesh x;
    const gfx::VertexElement layout[] = {
        {0, 0, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsagePosition, 0},
        {0, 12, gfx::kDeclTypeD3dColor, 0, gfx::kDeclUsageBlendIndices, 0},
        gfx::kVertexElementEnd,
    };
    x.mesh = mesh::Mesh::Create(1, 3, 0, layout);
    const float p[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (uint32_t v = 0; v < 3; ++v) {
        std::memcpy(x.mesh->GetVertex(v), p[v], 12);
        const uint8_t slots[4] = {5, 7, 0, 0};
        std::memcpy(x.mesh->GetVertex(v) + 12, slots, 4);
        x.mesh->SetIndex(v, v);
    }
    // Set by hand, as FinishMesh refuses a mesh without this flag; the prepare and convert steps
    // are bypassed here.
    x.indexedBlended = true;
    mesh::BoneCombination c;
    c.boneId.assign(kPaletteSize, mesh::kNoBone);
    c.boneId[5] = 12;
    // Slot 7 holds a real, non-zero bone, so a zero second byte in the result proves that the slot
    // was dropped and not mapped.
    c.boneId[7] = 2;
    c.vertexCount = 3;
    x.combinations.push_back(c);
    int64_t df = 0, dv = 0;
    ASSERT_TRUE(FinishMesh(x, kSkinnedLayout, df, dv));
    for (uint32_t v = 0; v < 3; ++v) {
        uint8_t b[4];
        std::memcpy(b, x.mesh->GetVertex(v) + 12, 4);
        EXPECT_EQ(b[0], 12);
        EXPECT_EQ(b[1] | b[2] | b[3], 0);
    }
}

TEST(XFileMeshTest, EqualVerticesOfTwoPalettesStayApartWhenTheirBonesDiffer) {
    // Two faces of the same corners, one per palette; slot 0 is bone 3 in the first palette and
    // bone 9 in the second: welding must not make them one vertex.
    XFileMesh x;
    const gfx::VertexElement layout[] = {
        {0, 0, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsagePosition, 0},
        {0, 12, gfx::kDeclTypeD3dColor, 0, gfx::kDeclUsageBlendIndices, 0},
        gfx::kVertexElementEnd,
    };
    x.mesh = mesh::Mesh::Create(2, 6, 0, layout);
    const float p[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Vertices 3 to 5 repeat the positions of 0 to 2. The index bytes are not written, so the test
    // relies on Create giving zeroes for every corner to name slot 0.
    for (uint32_t v = 0; v < 6; ++v) {
        std::memcpy(x.mesh->GetVertex(v), p[v % 3], 12);
        x.mesh->SetIndex(v, v);
    }
    // The face attribute picks the combination: face 0 uses the first, face 1 the second.
    x.mesh->GetAttributes()[1] = 1;
    x.indexedBlended = true;
    for (uint32_t bone : {3u, 9u}) {
        mesh::BoneCombination c;
        c.boneId.assign(kPaletteSize, mesh::kNoBone);
        c.boneId[0] = bone;
        x.combinations.push_back(c);
    }
    int64_t df = 0, dv = 0;
    ASSERT_TRUE(FinishMesh(x, kSkinnedLayout, df, dv));
    // Welding on the slot numbers, before they become bones, would merge the pairs and leave 3
    // vertices.
    EXPECT_EQ(x.mesh->GetNumVertices(), 6u);
    for (uint32_t f = 0; f < 2; ++f) {
        const uint32_t palette = x.mesh->GetAttributes()[f];
        for (int k = 0; k < 3; ++k) {
            // Read through the indices, since the finished mesh may hold its vertices in another
            // order.
            const uint8_t* b = x.mesh->GetVertex(x.mesh->GetIndex(f * 3 + k)) + 12;
            EXPECT_EQ(b[0], palette == 0 ? 3 : 9);
        }
    }
}

TEST(XFileMeshTest, RigidFinishingWeldsSortsAndClonesToTheModelLayout) {
    const gfx::VertexElement layout[] = {
        {0, 0, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsagePosition, 0},
        {0, 12, gfx::kDeclTypeFloat2, 0, gfx::kDeclUsageTexCoord, 0},
        gfx::kVertexElementEnd,
    };
    XFileMesh x;
    x.mesh = mesh::Mesh::Create(2, 6, 0, layout);
    // Each row is x, y, z, u, v. Rows 3 and 4 repeat rows 0 and 2 in full, so 6 vertices weld to
    // 4.
    const float p[6][5] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 1, 0, 1, 1}, {0, 0, 0, 0, 0}, {1, 1, 0, 1, 1}, {0, 1, 0, 0, 1}};
    for (uint32_t v = 0; v < 6; ++v) {
        std::memcpy(x.mesh->GetVertex(v), p[v], 20);
        x.mesh->SetIndex(v, v);
    }
    // Face 0 gets attribute 1 and face 1 keeps 0, so the faces start out of order and sorting has
    // work to do.
    x.mesh->GetAttributes()[0] = 1;
    int64_t df = 0, dv = 0;
    ASSERT_TRUE(FinishMesh(x, kRigidLayout, df, dv));
    EXPECT_TRUE(x.finished);
    EXPECT_EQ(dv, -2);  // two repeated corners welded
    EXPECT_EQ(x.mesh->GetStride(), 48u);
    EXPECT_EQ(x.mesh->GetAttributes()[0], 0u);  // sorted by attribute
    // One entry for each attribute in use, 0 and 1.
    ASSERT_EQ(x.attributeTable.size(), 2u);
}

}  // namespace
