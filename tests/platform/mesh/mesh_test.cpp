/*
 * Checks the mesh operations, from creation and welding to skinning and ray hits, on meshes built
 * in memory. The builders fill vertex, index and attribute arrays and turn them into a mesh of one
 * fixed layout, so vertices can be compared as raw bytes. Operations may renumber vertices and
 * reorder faces, so most results are compared by what a corner or face holds, not by its index.
 * Several tests run over one shared table of mesh makers and build a fresh mesh per case, because
 * welding changes its mesh in place.
 */
#include "platform/mesh/MeshOps.h"
#include "platform/mesh/SkinInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>

namespace {

using namespace mesh;

// Three, three and two floats at offsets 0, 12 and 24 give a stride of 32 bytes. The end marker
// closes the list, as Create is given no element count.
const VertexElement kLayout[] = {
    {0, 0, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsagePosition, 0},
    {0, 12, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsageNormal, 0},
    {0, 24, gfx::kDeclTypeFloat2, 0, gfx::kDeclUsageTexCoord, 0},
    gfx::kVertexElementEnd,
};

// Must match kLayout byte for byte: Build copies sizeof(V) bytes into a vertex, so a field added
// here needs an element there.
struct V {
    float p[3], n[3], uv[2];
};

// The index count must be a multiple of three and attrs no longer than the face count: the copies
// follow the arrays' lengths, while the mesh is sized from idx.size() / 3. Index values are not
// checked here, which lets a test plant one past the vertices.
std::unique_ptr<Mesh> Build(const std::vector<V>& verts, const std::vector<uint32_t>& idx,
                            const std::vector<uint32_t>& attrs = {}) {
    const uint32_t opts = verts.size() > kMax16BitVertices ? uint32_t(kMesh32Bit) : 0u;
    auto m = Mesh::Create(uint32_t(idx.size() / 3), uint32_t(verts.size()), opts, kLayout);
    EXPECT_TRUE(m);
    for (size_t i = 0; i < verts.size(); ++i) std::memcpy(m->GetVertex(uint32_t(i)), &verts[i], sizeof(V));
    for (size_t i = 0; i < idx.size(); ++i) m->SetIndex(i, idx[i]);
    // Without attrs this does nothing and the attributes stay as Create left them.
    for (size_t f = 0; f < attrs.size(); ++f) m->GetAttributes()[f] = attrs[f];
    return m;
}

// Makes (n + 1) squared vertices and 2 * n * n faces; n and attribs must not be 0, as both are
// divisors.
std::unique_ptr<Mesh> Grid(uint32_t n, uint32_t attribs) {
    std::vector<V> v;
    std::vector<uint32_t> idx, attr;
    for (uint32_t y = 0; y <= n; ++y)
        for (uint32_t x = 0; x <= n; ++x) v.push_back({{float(x), float(y), 0}, {0, 0, 1}, {x / float(n), y / float(n)}});
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x) {
            // Rows are n + 1 vertices long, so the vertex above a is n + 1 further on. For n = 12
            // and the quad at x = 1, y = 1: a = 14, b = 15, c = 27, d = 28. Both triangles wind
            // the same way.
            const uint32_t a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            idx.insert(idx.end(), {a, b, c, b, d, c});
            // The quad's two triangles share an attribute, and neighbouring quads differ when
            // attribs is above 1, so the faces start out unsorted and attribute sorting has work
            // to do.
            attr.insert(attr.end(), {(x + y) % attribs, (x + y) % attribs});
        }
    return Build(v, idx, attr);
}

// Every face its own three corners, copied from a small pool: many bitwise-equal vertices.
std::unique_ptr<Mesh> Soup(uint32_t faces, uint32_t seed) {
    // The standard fixes this generator's sequence for a given seed, so a failing soup can be
    // built again exactly.
    std::mt19937 rng(seed);
    std::vector<V> pool;
    for (int i = 0; i < 12; ++i) {
        const float a = float(rng() % 5), b = float(rng() % 5);
        pool.push_back({{a, b, float(i % 3)}, {0, float(i % 2), 1}, {a * 0.25f, b * 0.25f}});
    }
    std::vector<V> v;
    std::vector<uint32_t> idx, attr;
    for (uint32_t f = 0; f < faces; ++f) {
        for (int k = 0; k < 3; ++k) {
            idx.push_back(uint32_t(v.size()));
            // A face may draw the same pool entry twice, so the soups can hold degenerate
            // triangles. Soup(1000, 2) has 3000 vertices but at most 12 different contents.
            v.push_back(pool[rng() % pool.size()]);
        }
        attr.push_back(rng() % 4);
    }
    return Build(v, idx, attr);
}

// A closed cube with a vertex per corner of each side.
std::unique_ptr<Mesh> Cube() {
    std::vector<V> v;
    std::vector<uint32_t> idx;
    const float s[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int side = 0; side < 6; ++side) {
        const float* n = s[side];
        // Two axes across the side with u x w = n, so every side winds outward.
        const float u[3] = {std::fabs(n[1]), std::fabs(n[2]), std::fabs(n[0])};
        // This is n x u. For n = (1, 0, 0), u is (0, 0, 1) and w is (0, -1, 0), and u x w gives n
        // back.
        const float w[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
        const uint32_t base = uint32_t(v.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto& c : corners) {
            V x{};
            for (int i = 0; i < 3; ++i) {
                // Coordinates come out as exactly 1 or -1, so sides that meet have equal corner
                // positions, though their vertices differ in the normal.
                x.p[i] = n[i] + c[0] * u[i] + c[1] * w[i];
                x.n[i] = n[i];
            }
            v.push_back(x);
        }
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return Build(v, idx);
}

// Here i is a place in the index buffer, not a vertex number; corner k of face f is f * 3 + k. The
// length is passed explicitly because vertex bytes contain zeros.
std::string Corner(const Mesh& m, size_t i) {
    const uint8_t* p = m.GetVertex(m.GetIndex(i));
    return std::string(reinterpret_cast<const char*>(p), m.GetStride());
}

// A face as its corners' bytes, rotated so that the smallest comes first (winding kept).
std::string Face(const Mesh& m, uint32_t f) {
    std::string c[3] = {Corner(m, f * 3), Corner(m, f * 3 + 1), Corner(m, f * 3 + 2)};
    int first = 0;
    for (int k = 1; k < 3; ++k)
        if (c[k] < c[first]) first = k;
    // Corners stored as C, A, B come out as A, B, C, while the reversed face C, B, A gives A, C,
    // B, so a flipped winding shows as a difference.
    return c[first] + c[(first + 1) % 3] + c[(first + 2) % 3];
}

// A multiset, because a soup can hold the same face several times and losing one copy must show.
// Face order does not count.
std::multiset<std::string> Faces(const Mesh& m, bool withAttributes) {
    std::multiset<std::string> out;
    for (uint32_t f = 0; f < m.GetNumFaces(); ++f) {
        // The corner bytes have a fixed length for a given stride, so the digits appended after
        // them cannot be confused with vertex data.
        out.insert(Face(m, f) + (withAttributes ? std::to_string(m.GetAttributes()[f]) : ""));
    }
    return out;
}

// Holds a maker instead of a mesh, so a test that changes its mesh leaves nothing behind for the
// next.
struct Case {
    const char* name;
    std::function<std::unique_ptr<Mesh>()> make;
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"grid", [] { return Grid(12, 3); }},
        {"cube", [] { return Cube(); }},
        {"soup1", [] { return Soup(200, 1); }},
        {"soup2", [] { return Soup(1000, 2); }},
        {"large", [] { return Grid(264, 5); }},  // 70,225 vertices, 32-bit
    };
    return cases;
}

TEST(MeshTest, CreateRefusesBadLayoutsAndSizes) {
    const VertexElement stream1[] = {{1, 0, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsagePosition, 0}, gfx::kVertexElementEnd};
    const VertexElement none[] = {gfx::kVertexElementEnd};
    EXPECT_FALSE(Mesh::Create(1, 3, 0, nullptr));
    EXPECT_FALSE(Mesh::Create(1, 3, 0, none));
    EXPECT_FALSE(Mesh::Create(1, 3, 0, stream1));
    // 70000 vertices are too many for 16-bit indices; the same size passes below once the flag is
    // given.
    EXPECT_FALSE(Mesh::Create(1, 70000, 0, kLayout));
    EXPECT_TRUE(Mesh::Create(1, 70000, kMesh32Bit, kLayout));
    EXPECT_FALSE(Mesh::Create(kMaxMeshFaces + 1, 3, kMesh32Bit, kLayout));
    auto m = Mesh::Create(2, 4, 0, kLayout);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetStride(), 32u);
    // Two faces have index places 0 to 5 and four vertices have numbers 0 to 3, so this uses the
    // last of both.
    m->SetIndex(5, 3);
    EXPECT_EQ(m->GetIndex(5), 3u);
}

TEST(MeshTest, OperationsRefuseIndicesPastTheVertices) {
    // Index 7 points past the three vertices. The operations report the refusal in their own ways,
    // as a false or null result or as an empty list.
    auto m = Build({{{0, 0, 0}, {}, {}}, {{1, 0, 0}, {}, {}}, {{0, 1, 0}, {}, {}}}, {0, 1, 7});
    EXPECT_FALSE(WeldVertices(*m));
    EXPECT_TRUE(GenerateAdjacency(*m, 0.0f).empty());
    EXPECT_FALSE(Optimize(*m, kOptCompact));
    EXPECT_TRUE(SplitMesh(*m, 100, 0).empty());
    // Sized to the mesh's three vertices, so that a differing vertex count is not what causes the
    // refusal.
    auto skin = SkinInfo::Create(3, 1);
    EXPECT_FALSE(skin->ConvertToIndexedBlendedMesh(*m, 0, 27, nullptr, nullptr));
}

TEST(MeshTest, WeldMergesOnlyBitwiseEqualVerticesAndKeepsEveryCorner) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto m = c.make();
        // Recorded first, because the weld rewrites this same mesh.
        std::vector<std::string> before;
        for (size_t i = 0; i < size_t(m->GetNumFaces()) * 3; ++i) before.push_back(Corner(*m, i));
        std::set<std::string> distinct(before.begin(), before.end());
        ASSERT_TRUE(WeldVertices(*m));
        // Read through the index buffer, so a weld may renumber vertices freely as long as a
        // corner still leads to the same bytes.
        for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(Corner(*m, i), before[i]);
        std::set<std::string> left;
        for (uint32_t v = 0; v < m->GetNumVertices(); ++v)
            left.insert(std::string(reinterpret_cast<const char*>(m->GetVertex(v)), m->GetStride()));
        EXPECT_EQ(left.size(), m->GetNumVertices()) << "two equal vertices survived";
        // A vertex that no corner uses would be allowed to stay, so the count may lie above the
        // number of different corners but not below it.
        EXPECT_GE(m->GetNumVertices(), distinct.size());
    }
}

TEST(MeshTest, WeldKeepsVerticesThatDifferInOneBit) {
    V a{{1, 2, 3}, {0, 0, 1}, {0.5f, 0.5f}};
    V b = a;
    // The next float after 0.5 differs only in the lowest mantissa bit, a step of about 6e-8.
    b.uv[0] = std::nextafter(0.5f, 1.0f);
    V z = a;
    z.p[0] = 0.0f;
    V nz = z;
    // Compares equal to 0.0f as a float but has the sign bit set, so a weld that compared values
    // instead of bytes would merge it with z.
    nz.p[0] = -0.0f;
    auto m = Build({a, b, a, z, nz, z}, {0, 1, 2, 3, 4, 5});
    ASSERT_TRUE(WeldVertices(*m));
    EXPECT_EQ(m->GetNumVertices(), 4u);  // a twice, z twice merge; b and -0 stay apart

    // The epsilon form merges the texture coordinates within reach, position exact.
    auto e = Build({a, b, a}, {0, 1, 2});
    WeldEpsilons eps;
    // The gap of about 6e-8 between a and b is far within 0.01, so the three vertices become one.
    eps.texCoord[0] = 0.01f;
    ASSERT_TRUE(WeldVertices(*e, kWeldPartialMatches, &eps));
    EXPECT_EQ(e->GetNumVertices(), 1u);
}

TEST(MeshTest, OptimizeKeepsTrianglesSortsAttributesAndCompacts) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto m = c.make();
        // An unused vertex is dropped by compaction.
        const auto faces = Faces(*m, true);
        // The result is a mesh of its own; m is used again below to make the version without cache
        // order.
        auto o = Optimize(*m, kOptCompact | kOptAttrSort | kOptVertexCache);
        ASSERT_TRUE(o);
        EXPECT_EQ(Faces(*o, true), faces);
        std::vector<bool> used(o->GetNumVertices(), false);
        for (size_t i = 0; i < size_t(o->GetNumFaces()) * 3; ++i) used[o->GetIndex(i)] = true;
        EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
        EXPECT_TRUE(std::is_sorted(o->GetAttributes(), o->GetAttributes() + o->GetNumFaces()));
        // A range promises that its faces carry one attribute and use only vertices from
        // vertexStart up to, but not including, vertexStart + vertexCount, which is what a draw
        // call for it relies on.
        for (const AttributeRange& r : o->GetAttributeTable()) {
            for (uint32_t f = r.faceStart; f < r.faceStart + r.faceCount; ++f) {
                ASSERT_EQ(o->GetAttributes()[f], r.attribId);
                for (int k = 0; k < 3; ++k) {
                    const uint32_t v = o->GetIndex(size_t(f) * 3 + k);
                    ASSERT_GE(v, r.vertexStart);
                    ASSERT_LT(v, r.vertexStart + r.vertexCount);
                }
            }
        }
        // The cache order pays off against the same faces sorted without it.
        auto sortedOnly = Optimize(*m, kOptCompact | kOptAttrSort);
        ASSERT_TRUE(sortedOnly);
        // Equal is enough, since a small mesh may leave nothing to gain; the margin absorbs float
        // rounding.
        EXPECT_LE(VertexCacheMissRatio(*o), VertexCacheMissRatio(*sortedOnly) + 1e-4f);
    }
}

TEST(MeshTest, SplitGivesSixteenBitPiecesHoldingEveryTriangleInOrder) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto m = c.make();
        // Comparing with a std::string compares the text, where two char pointers would compare
        // addresses. The limit of 100 forces the 169-vertex grid to split, while the cube's 24
        // vertices fit in one piece.
        const uint32_t limit = c.name == std::string("large") ? 65534u : 100u;
        auto pieces = SplitMesh(*m, limit, kMeshSystemMem);
        ASSERT_FALSE(pieces.empty());
        std::vector<std::string> joined;
        for (const auto& p : pieces) {
            EXPECT_FALSE(p->Is32Bit());
            EXPECT_LE(p->GetNumVertices(), limit);
            // Pieces have their own vertex numbering, so faces are compared by content. Joining
            // the pieces in a vector also checks that the source's face order runs on from one
            // piece to the next.
            for (uint32_t f = 0; f < p->GetNumFaces(); ++f) joined.push_back(Face(*p, f) + std::to_string(p->GetAttributes()[f]));
        }
        ASSERT_EQ(joined.size(), m->GetNumFaces());
        for (uint32_t f = 0; f < m->GetNumFaces(); ++f) ASSERT_EQ(joined[f], Face(*m, f) + std::to_string(m->GetAttributes()[f]));
        if (c.name == std::string("large")) {
            EXPECT_GE(pieces.size(), 2u);
        }
    }
}

TEST(MeshTest, AdjacencyOfAClosedCubeIsSymmetricAndComplete) {
    auto m = Cube();
    auto adj = GenerateAdjacency(*m, 1e-5f);
    // Twelve triangles with one entry per edge; entry f * 3 + k belongs to face f.
    ASSERT_EQ(adj.size(), 36u);
    for (uint32_t f = 0; f < 12; ++f) {
        for (int k = 0; k < 3; ++k) {
            const uint32_t g = adj[f * 3 + k];
            // Has to stop the test here, because g is used as an offset into adj next.
            ASSERT_NE(g, kNoFace);
            // If f names g as a neighbour, f must be among g's own three entries. Sides of the
            // cube share no vertices, so these links depend on matching positions.
            EXPECT_NE(std::find(adj.begin() + g * 3, adj.begin() + g * 3 + 3, f), adj.begin() + g * 3 + 3);
        }
    }
    // A single triangle has no neighbours.
    auto t = Build({{{0, 0, 0}, {}, {}}, {{1, 0, 0}, {}, {}}, {{0, 1, 0}, {}, {}}}, {0, 1, 2});
    auto open = GenerateAdjacency(*t, 0.0f);
    EXPECT_EQ(std::count(open.begin(), open.end(), kNoFace), 3);
}

TEST(MeshTest, CloneMatchesElementsByUsageAndZeroesTheRest) {
    auto m = Cube();
    // The same elements in another order plus a colour: 8 + 12 + 4 + 12 bytes make the stride of
    // 36.
    const VertexElement other[] = {
        {0, 0, gfx::kDeclTypeFloat2, 0, gfx::kDeclUsageTexCoord, 0},
        {0, 8, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsagePosition, 0},
        {0, 20, gfx::kDeclTypeD3dColor, 0, gfx::kDeclUsageColor, 0},
        {0, 24, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsageNormal, 0},
        gfx::kVertexElementEnd,
    };
    auto c = m->Clone(kMeshManaged, other);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetStride(), 36u);
    EXPECT_EQ(c->GetOptions(), uint32_t(kMeshManaged));
    for (uint32_t v = 0; v < m->GetNumVertices(); ++v) {
        // Position moves from offset 0 to 8, the normal from 12 to 24 and the texture coordinate
        // from 24 to 0.
        EXPECT_EQ(std::memcmp(c->GetVertex(v) + 8, m->GetVertex(v), 12), 0);
        EXPECT_EQ(std::memcmp(c->GetVertex(v) + 24, m->GetVertex(v) + 12, 12), 0);
        EXPECT_EQ(std::memcmp(c->GetVertex(v), m->GetVertex(v) + 24, 8), 0);
        uint32_t colour;
        std::memcpy(&colour, c->GetVertex(v) + 20, 4);
        // The source has no colour element, so there is nothing to copy and the field must be
        // zero.
        EXPECT_EQ(colour, 0u);
    }
    for (size_t i = 0; i < 36; ++i) EXPECT_EQ(c->GetIndex(i), m->GetIndex(i));
}

// A strip of quads along x, each column of vertices moved by the bone of its column and its
// neighbour; attributes alternate.
struct Skinned {
    std::unique_ptr<Mesh> mesh;
    std::unique_ptr<SkinInfo> skin;
};

// Column x owns vertices 2x and 2x + 1, so 4 columns of quads give 10 vertices and 8 faces. Needs
// at least 2 bones, or a vertex would be listed twice for the same bone.
Skinned Strip(uint32_t columns, uint32_t bones) {
    std::vector<V> v;
    std::vector<uint32_t> idx, attr;
    for (uint32_t x = 0; x <= columns; ++x) {
        v.push_back({{float(x), 0, 0}, {0, 0, 1}, {0, 0}});
        v.push_back({{float(x), 1, 0}, {0, 0, 1}, {0, 1}});
    }
    for (uint32_t x = 0; x < columns; ++x) {
        const uint32_t a = 2 * x;
        idx.insert(idx.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
        attr.insert(attr.end(), {x % 2, x % 2});
    }
    Skinned s{Build(v, idx, attr), SkinInfo::Create(uint32_t(v.size()), bones)};
    std::vector<std::vector<uint32_t>> verts(bones);
    std::vector<std::vector<float>> weights(bones);
    for (uint32_t i = 0; i < v.size(); ++i) {
        // With 3 bones, vertices 4 and 5 are column 2: bone 2 moves them with 0.75 and bone 0,
        // after the wrap, with 0.25.
        const uint32_t col = i / 2;
        verts[col % bones].push_back(i);
        weights[col % bones].push_back(0.75f);
        verts[(col + 1) % bones].push_back(i);
        weights[(col + 1) % bones].push_back(0.25f);
    }
    for (uint32_t b = 0; b < bones; ++b) {
        s.skin->SetBoneName(b, "Limb" + std::to_string(b));
        // A bone beyond the columns is set with empty lists; with 4 columns and 300 bones only
        // bones 0 to 5 have vertices.
        s.skin->SetBoneInfluence(b, verts[b], weights[b]);
    }
    return s;
}

TEST(MeshTest, IndexedBlendedPalettesHoldEveryFacesBonesStrongestFirst) {
    // Three bones fit a palette of 27 at once, while 40 and 200 force the faces to be divided
    // among several palettes.
    for (uint32_t bones : {3u, 40u, 200u}) {
        SCOPED_TRACE(bones);
        Skinned s = Strip(120, bones);
        EXPECT_EQ(s.skin->GetMaxVertexInfluences(), 2u);
        // A triangle touches columns x and x + 1, which together use bones x, x + 1 and x + 2,
        // wrapped round.
        EXPECT_EQ(s.skin->GetMaxFaceInfluences(*s.mesh), std::min(bones, 3u));
        uint32_t most = 0;
        std::vector<BoneCombination> combos;
        auto out = s.skin->ConvertToIndexedBlendedMesh(*s.mesh, kOptVertexCache, 27, &most, &combos);
        ASSERT_TRUE(out);
        EXPECT_EQ(most, 2u);
        EXPECT_EQ(out->GetNumFaces(), s.mesh->GetNumFaces());
        const VertexElement* bi = out->FindElement(gfx::kDeclUsageBlendIndices);
        const VertexElement* bw = out->FindElement(gfx::kDeclUsageBlendWeight);
        ASSERT_TRUE(bi && bw);
        // Two influences need only one stored weight; the second is what remains up to 1, here
        // 0.25.
        EXPECT_EQ(bw->type, gfx::kDeclTypeFloat1);
        ASSERT_EQ(combos.size(), out->GetAttributeTable().size());
        uint32_t faces = 0;
        for (size_t c = 0; c < combos.size(); ++c) {
            const BoneCombination& combo = combos[c];
            EXPECT_EQ(combo.boneId.size(), 27u);
            faces += combo.faceCount;
            for (uint32_t f = combo.faceStart; f < combo.faceStart + combo.faceCount; ++f) {
                // Attributes in the result number the bone combinations, not the source's
                // attributes.
                ASSERT_EQ(out->GetAttributes()[f], c);
                for (int k = 0; k < 3; ++k) {
                    const uint32_t vi = out->GetIndex(size_t(f) * 3 + k);
                    ASSERT_GE(vi, combo.vertexStart);
                    ASSERT_LT(vi, combo.vertexStart + combo.vertexCount);
                    const uint8_t* vert = out->GetVertex(vi);
                    // The index bytes in a vertex are places in this combination's palette, and
                    // boneId turns them into bone numbers. The strongest influence comes first.
                    const uint32_t strongest = combo.boneId[vert[bi->offset]];
                    const uint32_t second = combo.boneId[vert[bi->offset + 1]];
                    ASSERT_NE(strongest, kNoBone);
                    ASSERT_NE(second, kNoBone);
                    float w;
                    std::memcpy(&w, vert + bw->offset, 4);
                    // An exact comparison works because 0.75 and 0.25 are exact in binary and sum
                    // to 1.
                    EXPECT_EQ(w, 0.75f);
                    // The strongest bone is the column's own.
                    float x;
                    std::memcpy(&x, vert, 4);
                    // Strip stores the column number as x, and position is still the first element
                    // of the vertex. With 40 bones, x = 41 expects bone 1 and then bone 2.
                    EXPECT_EQ(strongest, uint32_t(x) % bones);
                    EXPECT_EQ(second, (uint32_t(x) + 1) % bones);
                }
            }
        }
        EXPECT_EQ(faces, out->GetNumFaces());
        if (bones > 27) {
            // The strip uses all 40 bones, or 122 of the 200, and neither fits one palette of 27.
            EXPECT_GE(combos.size(), 2u);
        }
    }
}

TEST(MeshTest, IndexedBlendedRefusesWhatCannotBeDrawn) {
    Skinned many = Strip(4, 300);  // more bones than a byte can name
    EXPECT_FALSE(many.skin->ConvertToIndexedBlendedMesh(*many.mesh, 0, 27, nullptr, nullptr));
    Skinned ok = Strip(4, 3);
    EXPECT_FALSE(ok.skin->ConvertToIndexedBlendedMesh(*ok.mesh, 0, 2, nullptr, nullptr));  // a face needs 3
    // Made for 5 vertices while the strip has 10, so skin and mesh do not belong together.
    auto other = SkinInfo::Create(5, 1);
    EXPECT_FALSE(other->ConvertToIndexedBlendedMesh(*ok.mesh, 0, 27, nullptr, nullptr));
    // Vertex 999 is past the skin's 10 vertices; the next line gives a valid vertex with a weight
    // that is not a number.
    EXPECT_FALSE(ok.skin->SetBoneInfluence(0, {999}, {1.0f}));
    EXPECT_FALSE(ok.skin->SetBoneInfluence(0, {0}, {std::numeric_limits<float>::quiet_NaN()}));
    EXPECT_FALSE(SkinInfo::Create(3, kMaxSkinBones + 1));
}

// Where a ray meets a triangle, as the cutting's box edges and the collision's rays ask: the
// barycentric coordinates of the hit and the ray parameter (the direction is not normalised),
// from either side, with the edges and corners inside and nothing for rays that cannot meet it.
TEST(MeshTest, IntersectTriangleGivesTheHitsBarycentricsAndRefusesRaysThatMissIt) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A sheared triangle, so that u and v are not the hit's x and z.
    const float a[3] = {0, 0, 0}, b[3] = {4, 0, 0}, c[3] = {2, 0, 4};
    // Three points on a line span no area, so barycentric coordinates are undefined and no ray may
    // hit.
    const float line[3][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    // Hides the mesh table's Case inside this test.
    struct Case {
        const char* what;
        float origin[3], direction[3];
        bool onALine;  // the triangle's three points on a line instead
        bool hit;
        // The hit point is v0 + u * (v1 - v0) + v * (v2 - v0), and distance counts lengths of the
        // direction vector.
        float u, v, distance;
    };
    // In the first case the ray drops 5 with a direction of length 10, so distance is 0.5. It
    // lands at x = 2, z = 1: v = 1 / 4 = 0.25 and u = (2 - 2 * 0.25) / 4 = 0.375. Just past the
    // edge, u = 0.5025 and v = 0.5 sum to more than 1.
    const Case cases[] = {
        {"down through the inside", {2, 5, 1}, {0, -10, 0}, false, true, 0.375f, 0.25f, 0.5f},
        {"up from below", {2, -2, 1}, {0, 1, 0}, false, true, 0.375f, 0.25f, 2.0f},
        {"slanted", {0, 3, 1}, {2, -3, 0}, false, true, 0.375f, 0.25f, 1.0f},
        {"on the first corner", {0, 1, 0}, {0, -1, 0}, false, true, 0.0f, 0.0f, 1.0f},
        {"on the far corner", {2, 1, 4}, {0, -1, 0}, false, true, 0.0f, 1.0f, 1.0f},
        {"on the edge where u + v = 1", {3, 1, 2}, {0, -1, 0}, false, true, 0.5f, 0.5f, 1.0f},
        {"from a point of the plane", {2, 0, 1}, {0, -1, 0}, false, true, 0.375f, 0.25f, 0.0f},
        {"just past the edge where u + v = 1", {3.01f, 1, 2}, {0, -1, 0}, false, false, 0, 0, 0},
        {"beside the first edge", {2, 1, -0.01f}, {0, -1, 0}, false, false, 0, 0, 0},
        {"the plane behind the origin", {2, -1, 1}, {0, -1, 0}, false, false, 0, 0, 0},
        {"parallel above the plane", {-1, 1, 1}, {1, 0, 0}, false, false, 0, 0, 0},
        {"in the plane", {-1, 0, 1}, {1, 0, 0}, false, false, 0, 0, 0},
        {"no direction", {2, 1, 1}, {0, 0, 0}, false, false, 0, 0, 0},
        {"a direction that is not a number", {2, 1, 1}, {0, nan, 0}, false, false, 0, 0, 0},
        {"an origin that is not a number", {nan, 1, 1}, {0, -1, 0}, false, false, 0, 0, 0},
        {"a triangle of three points on a line", {1, 1, 0}, {0, -1, 0}, true, false, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const float* v0 = k.onALine ? line[0] : a;
        const float* v1 = k.onALine ? line[1] : b;
        const float* v2 = k.onALine ? line[2] : c;
        // No expected value is negative, so a hit that left one of these unset would fail the
        // checks below.
        float u = -1, v = -1, distance = -1;
        ASSERT_EQ(IntersectTriangle(k.origin, k.direction, v0, v1, v2, u, v, distance), k.hit);
        // After a miss the three outputs are not looked at, and the zeros in the table are only
        // fillers.
        if (!k.hit) continue;
        EXPECT_NEAR(u, k.u, 1e-6f);
        EXPECT_NEAR(v, k.v, 1e-6f);
        EXPECT_NEAR(distance, k.distance, 1e-6f);
        // The same point from the triangle's side and from the ray's.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(v0[i] + u * (v1[i] - v0[i]) + v * (v2[i] - v0[i]), k.origin[i] + distance * k.direction[i],
                        1e-5f);
    }
}

}  // namespace
