/*
 * Builds terrain cells, writes them as records, reads them back and compares bytes, geometry and
 * query answers. The stored form is also decoded by a small separate parser, so that a mistake
 * shared by the engine's writer and reader would still show. The remaining tests cover the three
 * query kinds, decal collection, adding and removing cells, and damaged records. A cell needs its
 * mesh first and its model second before a query can find it, and the fixture's store reads the
 * material flags at a given byte offset. Random input comes from fixed seeds, so a failure
 * repeats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/FileManager.h"
#include "core/FileReader.h"
#include "fuzz/CollisionCellChecks.h"
#include "platform/math/Math.h"
#include "world/CollisionCellStore.h"
#include "world/CollisionQuery.h"

namespace {

// Stands in for a material: its collision-type flags sit at kFlagOffset.
struct TestMaterial {
    // Pushes the flags away from offset 0. Code that ignored the store's offset would read this 0
    // as the flags and find no type at all.
    uint32_t other = 0;
    uint32_t flags = 0;
};
constexpr size_t kFlagOffset = offsetof(TestMaterial, flags);

// The result is only good for comparing addresses and for reading the flags at the offset; there
// is no real material object behind it.
const ResourceMaterial* AsMaterial(const TestMaterial& m) {
    return reinterpret_cast<const ResourceMaterial*>(&m);
}

// Fills a cell with an n x n height-field terrain, front faces up, materials by a rule.
void FillTerrain(PQColCell& cell, uint32_t n, const std::function<const ResourceMaterial*(uint32_t)>& material,
                 uint32_t seed = 5) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> bump(-0.4f, 0.4f);
    // For n = 2 this is 9 vertices and 8 triangles, for n = 20 it is 441 and 800.
    const uint32_t vertexCount = (n + 1) * (n + 1), triangleCount = n * n * 2;
    auto vertices = std::make_unique<float[]>(vertexCount * 3);
    auto triangles = std::make_unique<uint32_t[]>(triangleCount * 3);
    auto materials = std::make_unique<const ResourceMaterial*[]>(triangleCount);
    for (uint32_t z = 0, v = 0; z <= n; ++z)
        for (uint32_t x = 0; x <= n; ++x, ++v) {
            vertices[v * 3] = float(x);
            vertices[v * 3 + 1] = std::sin(x * 0.4f) * 2 + std::cos(z * 0.3f) + bump(rng);
            vertices[v * 3 + 2] = float(z);
        }
    for (uint32_t z = 0, t = 0; z < n; ++z)
        for (uint32_t x = 0; x < n; ++x, t += 2) {
            const uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            // The order a, c, b makes the normal point up: the edge along +z crossed with the edge
            // along +x gives +y. With n = 2 the first quad becomes the triangles 0, 3, 1 and 1, 3,
            // 4. The other order would turn the ground into back faces, which rays pass through.
            const uint32_t quad[6] = {a, c, b, b, c, d};
            std::memcpy(&triangles[t * 3], quad, sizeof quad);
        }
    for (uint32_t t = 0; t < triangleCount; ++t) materials[t] = material(t);
    // The cell takes over the three arrays, so the local pointers are empty after this call. The
    // model is built from the mesh and has to come second.
    cell.SetMesh(std::move(triangles), triangleCount, std::move(vertices), vertexCount,
                 std::move(materials));
    cell.BuildMeshModel();
}

// Returns the complete record as bytes; the list decides which index each triangle's material is
// stored as.
std::vector<uint8_t> WriteCell(PQColCell& cell, const std::vector<const ResourceMaterial*>& list) {
    std::ostringstream out;
    FileWriteHandle handle(out);
    EXPECT_TRUE(cell.WriteWithMaterials(handle, list));
    const std::string s = out.str();
    return {s.begin(), s.end()};
}

// Reads the stored form by its table, field by field, independent of the engine's reader.
struct StoredCell {
    uint32_t magic = 0, indexCount = 0, leafCount = 0, code = 0, nodeCount = 0;
    std::vector<uint32_t> indices, leaves;
    struct Node {
        float centre[3], extents[3];
        uint32_t positive, negative;
    };
    std::vector<Node> nodes;
    uint32_t vertexCount = 0, triangleCount = 0;
    std::vector<float> vertices;
    std::vector<uint32_t> triangles, materials;
    float bounds[10] = {};  // min, max, centre, radius
    size_t end = 0;

    explicit StoredCell(const std::vector<uint8_t>& b) {
        size_t at = 0;
        // Puts four bytes together with the lowest first, whatever the host's own order: 02 01 00
        // 00 gives 258. The checked access throws when the record ends early, so a short record
        // fails the test instead of being read past its end.
        auto u32 = [&] {
            uint32_t v = uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 |
                         uint32_t(b.at(at + 2)) << 16 | uint32_t(b.at(at + 3)) << 24;
            at += 4;
            return v;
        };
        // Carries the bits over unchanged, which the exact comparisons later on depend on.
        auto f32 = [&] {
            uint32_t v = u32();
            float f;
            std::memcpy(&f, &v, 4);
            return f;
        };
        magic = u32();
        indexCount = u32();
        for (uint32_t i = 0; i < indexCount; ++i) indices.push_back(u32());
        leafCount = u32();
        // A single leaf has no leaf record of its own, so the code word follows the count
        // directly.
        if (leafCount != 1)
            for (uint32_t i = 0; i < leafCount; ++i) leaves.push_back(u32());
        code = u32();
        // Bit 4 marks a model with a single node; neither a node count nor nodes are stored for
        // it.
        if (!(code & 4)) {
            nodeCount = u32();
            for (uint32_t i = 0; i < nodeCount; ++i) {
                Node n;
                for (float& c : n.centre) c = f32();
                for (float& e : n.extents) e = f32();
                n.positive = u32();
                n.negative = u32();
                nodes.push_back(n);
            }
        }
        vertexCount = u32();
        triangleCount = u32();
        for (uint32_t i = 0; i < vertexCount * 3; ++i) vertices.push_back(f32());
        for (uint32_t i = 0; i < triangleCount * 3; ++i) triangles.push_back(u32());
        for (uint32_t i = 0; i < triangleCount; ++i) materials.push_back(u32());
        for (float& f : bounds) f = f32();
        // Remembers where parsing stopped, so that a test can compare it with the record's length
        // and notice bytes left over.
        end = at;
    }
};

class CellFixture : public ::testing::Test {
protected:
    TestMaterial terrain{0, COLTYPE_TERRAIN};
    TestMaterial bulletOnly{0, COLTYPE_BULLET};
    TestMaterial notListed{0, COLTYPE_TERRAIN};
    std::vector<const ResourceMaterial*> list{AsMaterial(terrain), AsMaterial(bulletOnly)};
    CollisionCellStore store{kFlagOffset};

    // Triangle t: every third without material, every fifth bullet-only, the rest terrain.
    const ResourceMaterial* MaterialOf(uint32_t t) {
        // The first matching rule wins: triangle 15 has no material although 5 divides it too, and
        // triangle 35 is bullet-only although 7 divides it.
        if (t % 3 == 0) return nullptr;
        if (t % 5 == 0) return AsMaterial(bulletOnly);
        if (t % 7 == 0) return AsMaterial(notListed);
        return AsMaterial(terrain);
    }
    // The store owns the cell, so the pointer is good only until the cell is removed or all cells
    // are deleted.
    PQColCell* MakeTerrain(uint32_t n) {
        PQColCell* cell = store.AddCell();
        FillTerrain(*cell, n, [this](uint32_t t) { return MaterialOf(t); });
        return cell;
    }
};

}  // namespace

TEST_F(CellFixture, StoredFormMatchesItsTableByteForByte) {
    for (uint32_t n : {2u, 20u}) {  // a single-node model and a tree
        SCOPED_TRACE(n);
        PQColCell* cell = MakeTerrain(n);
        const std::vector<uint8_t> bytes = WriteCell(*cell, list);
        const StoredCell s(bytes);
        const ckit::HybridModel& model = cell->GetModel();
        const ckit::Mesh& mesh = cell->GetMesh();
        EXPECT_EQ(bytes[0], 0x42);
        EXPECT_EQ(bytes[1], 0x59);
        EXPECT_EQ(bytes[2], 0x48);
        EXPECT_EQ(bytes[3], 0x4F);
        EXPECT_EQ(s.end, bytes.size());
        if (model.IsSingleNode()) {
            EXPECT_EQ(s.indexCount, 0u);
            EXPECT_EQ(s.leafCount, 1u);
            EXPECT_EQ(s.code, 4u);
        } else {
            // In a tree, every triangle appears once in the index array, so the two counts agree.
            // A single-node model stores no index array.
            EXPECT_EQ(s.indexCount, mesh.triangleCount);
            EXPECT_EQ(s.indices, model.GetTriangleOrder());
            EXPECT_EQ(s.code, 2u);
            // Each inner node has two children, so a tree always has one node fewer than it has
            // leaves.
            EXPECT_EQ(s.nodeCount + 1, s.leafCount);
            // Leaf records cover the index array in order, 1 to 16 entries each.
            uint32_t next = 0;
            std::vector<uint32_t> leafOrder;
            // The low four bits hold the number of entries less one, so 0 stands for 1 and 15 for
            // 16. A record of 35 = 2 * 16 + 3 covers 4 entries. Since the leaves lie one after
            // another, their sizes must add up to the number of triangles.
            for (uint32_t r : s.leaves) {
                EXPECT_LE(r % 16 + 1, 16u);
                leafOrder.push_back(r / 16);
                next += r % 16 + 1;
            }
            EXPECT_EQ(next, mesh.triangleCount);
            // Every child: a leaf reference (odd) below the leaf count, or a node offset.
            for (const auto& node : s.nodes)
                for (uint32_t ref : {node.positive, node.negative}) {
                    // The lowest bit tells the two kinds of child apart. An odd value such as 7
                    // means leaf 7 >> 1 = 3. An even one is a byte offset into the nodes, which
                    // take 32 bytes each, so 64 means node 2.
                    if (ref & 1) {
                        EXPECT_LT(ref >> 1, s.leafCount);
                    } else {
                        EXPECT_EQ(ref % 32, 0u);
                        EXPECT_LT(ref / 32, s.nodeCount);
                    }
                }
            // The root box holds every vertex.
            for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
                const Vec3 p = mesh.Vertex(v);
                const float pc[3] = {p.x, p.y, p.z};
                for (int k = 0; k < 3; ++k)
                    EXPECT_LE(std::fabs(pc[k] - s.nodes[0].centre[k]), s.nodes[0].extents[k]);
            }
        }
        EXPECT_EQ(s.vertexCount, mesh.vertexCount);
        EXPECT_EQ(s.triangleCount, mesh.triangleCount);
        // Compares the raw bytes, so even a difference in the last bit of a coordinate fails.
        EXPECT_EQ(0, std::memcmp(s.vertices.data(), mesh.vertices, s.vertices.size() * 4));
        EXPECT_EQ(0, std::memcmp(s.triangles.data(), mesh.triangles, s.triangles.size() * 4));
        for (uint32_t t = 0; t < mesh.triangleCount; ++t) {
            // Listed materials by position; unlisted and missing ones as 0.
            const ResourceMaterial* m = MaterialOf(t);
            // Index 0 is also the position of the terrain material, so a triangle without a
            // material, or with an unlisted one, cannot be told from terrain once it is stored.
            EXPECT_EQ(s.materials[t], m == AsMaterial(bulletOnly) ? 1u : 0u) << t;
        }
        const float expect[10] = {cell->GetMin().x,    cell->GetMin().y,    cell->GetMin().z,
                                  cell->GetMax().x,    cell->GetMax().y,    cell->GetMax().z,
                                  cell->GetCentre().x, cell->GetCentre().y, cell->GetCentre().z,
                                  cell->GetRadius()};
        for (int i = 0; i < 10; ++i) EXPECT_EQ(s.bounds[i], expect[i]) << i;
        EXPECT_FLOAT_EQ(cell->GetMin().x, 0.0f);
        EXPECT_FLOAT_EQ(cell->GetMax().x, float(n));

        // Read back, and written again, the bytes are the same.
        FileReader reader = FileReader::FromBytes(bytes);
        PQColCell back;
        ASSERT_TRUE(back.ReadWithMaterials(reader, list)) << back.GetLastError();
        EXPECT_TRUE(reader.AtEnd());
        // Holds in spite of the materials lost on writing: what was stored as 0 is read as the
        // first in the list and written as 0 again.
        EXPECT_EQ(WriteCell(back, list), bytes);
        // Empties the store, so the next size starts without the cell of this one.
        store.DeleteAllCells();
    }
}

// A cell read from its stored form answers every query as the written one did (its materials
// all in the list: a missing or unlisted material is stored as the list's first).
TEST_F(CellFixture, ReadCellAnswersLikeTheWrittenOne) {
    // The 3200 triangles are enough for a real tree, so the queries go down through nodes and
    // leaves in both cells.
    PQColCell* written = store.AddCell();
    FillTerrain(*written, 40, [this](uint32_t t) { return list[t % 5 == 0 ? 1 : 0]; });
    const std::vector<uint8_t> bytes = WriteCell(*written, list);
    CollisionCellStore other(kFlagOffset);
    PQColCell* read = other.AddCell();
    FileReader reader = FileReader::FromBytes(bytes);
    ASSERT_TRUE(read->ReadWithMaterials(reader, list)) << read->GetLastError();

    std::mt19937 rng(99);
    std::uniform_real_distribution<float> xz(-2, 42), y(-4, 5), r(0, 1.5f), len(0, 12);
    int hits[3] = {0, 0, 0};
    for (int i = 0; i < 600; ++i) {
        const Vec3 s{xz(rng), y(rng), xz(rng)};
        const int kind = i % 3;  // static sphere, ray, swept sphere
        Vec3 e = s;
        // Moving the range by 20 lets the direction point either way along x and z. A length close
        // to 0 is possible and turns the query into a static one, which both cells must treat
        // alike.
        if (kind) e = s + Vec3Normalize({xz(rng) - 20, y(rng) * 3, xz(rng) - 20}) * len(rng);
        const float radius = kind == 1 ? 0.0f : 0.05f + r(rng);
        // The mask changes between groups of three, so each kind of query meets each mask: queries
        // 0 to 2 take all types, then query 3 is bullet and query 4 is terrain.
        const uint32_t mask = (i / 3) % 4 == 0 ? kCollisionTypeAll : (i % 2 ? COLTYPE_BULLET : COLTYPE_TERRAIN);
        CollisionQuery a(s, e, radius, {1, 1, 1}), b(s, e, radius, {1, 1, 1});
        a.m_TypeMask = b.m_TypeMask = mask;
        const bool ha = store.TestAllCells(a, false), hb = other.TestAllCells(b, false);
        ASSERT_EQ(ha, hb) << i;
        hits[kind] += ha;
        // Compares bits instead of values, because a cell that has been read must not differ even
        // by rounding.
        ASSERT_EQ(std::memcmp(&a.m_Contact, &b.m_Contact, sizeof(Vec3)), 0) << i;
        ASSERT_EQ(std::memcmp(&a.m_End, &b.m_End, sizeof(Vec3)), 0) << i;
        // The normal is compared for static spheres and rays only; the swept sphere leaves no
        // contact data of its own.
        if (ha && kind != 2) {
            ASSERT_EQ(std::memcmp(&a.m_Normal, &b.m_Normal, sizeof(Vec3)), 0) << i;
        }
        // Both cells were given the same list, so equal materials are equal pointers.
        ASSERT_EQ(a.m_HitMaterial, b.m_HitMaterial) << i;
    }
    for (int h : hits) EXPECT_GT(h, 15);  // the random table must exercise hits of every kind
}

TEST_F(CellFixture, QueryKindsByLengthAndRadius) {
    // One upward-facing triangle in the plane y = 0, bullet-only material.
    PQColCell* cell = store.AddCell();
    auto vertices = std::make_unique<float[]>(9);
    // The corners are (0, 0, 0), (0, 0, 4) and (4, 0, 0). Most rows query above x = 1, z = 1, well
    // inside the triangle, so no edge or corner decides the result.
    const float v[9] = {0, 0, 0, 0, 0, 4, 4, 0, 0};
    std::memcpy(vertices.get(), v, sizeof v);
    auto triangles = std::make_unique<uint32_t[]>(3);
    triangles[0] = 0, triangles[1] = 1, triangles[2] = 2;
    auto materials = std::make_unique<const ResourceMaterial*[]>(1);
    materials[0] = AsMaterial(bulletOnly);
    cell->SetMesh(std::move(triangles), 1, std::move(vertices), 3, std::move(materials));
    cell->BuildMeshModel();
    // No triangle has this material, so finding it again after a query proves that the query left
    // the field alone.
    const ResourceMaterial* marker = AsMaterial(notListed);

    struct Case {
        const char* name;
        Vec3 start, end;
        float radius;
        uint32_t mask;
        bool hit;
        Vec3 contact;
        Vec3 end_after;
        bool materialSet;  // the hit material became the triangle's
    };
    // An exact touch is a miss: a sphere of radius 0.5 at height 0.5 does not hit, at height 0.3
    // it does. A ray that hits has its end pulled back to the contact, while a sphere keeps its
    // end. An empty contact in a row means that the query's initial zero was left as it was.
    const Case cases[] = {
        {"static sphere touching", {1, 0.3f, 1}, {1, 0.3f, 1}, 0.5f, COLTYPE_BULLET, true, {1, 0, 1}, {1, 0.3f, 1}, true},
        {"static sphere exactly touching", {1, 0.5f, 1}, {1, 0.5f, 1}, 0.5f, COLTYPE_BULLET, false, {}, {1, 0.5f, 1}, false},
        {"static sphere of another type", {1, 0.3f, 1}, {1, 0.3f, 1}, 0.5f, COLTYPE_TERRAIN, false, {}, {1, 0.3f, 1}, false},
        {"very short query is a static sphere", {1, 0.3f, 1}, {1, 0.30005f, 1}, 0.5f, COLTYPE_BULLET, true, {1, 0, 1}, {1, 0.30005f, 1}, true},
        {"ray down", {1, 2, 1}, {1, -2, 1}, 0, COLTYPE_BULLET, true, {1, 0, 1}, {1, 0, 1}, true},
        {"thin radius is still a ray", {1, 2, 1}, {1, -2, 1}, 0.00005f, COLTYPE_BULLET, true, {1, 0, 1}, {1, 0, 1}, true},
        {"ray of another type", {1, 2, 1}, {1, -2, 1}, 0, COLTYPE_TERRAIN, false, {}, {1, -2, 1}, false},
        {"ray up hits the back face", {1, -2, 1}, {1, 2, 1}, 0, COLTYPE_BULLET, false, {}, {1, 2, 1}, false},
        {"ray parallel in the plane", {-1, 0, 1}, {5, 0, 1}, 0, COLTYPE_BULLET, false, {}, {5, 0, 1}, false},
        {"ray stopping short", {1, 2, 1}, {1, 0.5f, 1}, 0, COLTYPE_BULLET, false, {}, {1, 0.5f, 1}, false},
        // The capsule ignores the mask and the materials and records nothing.
        {"swept sphere of another type", {-1, 0.2f, 1}, {5, 0.2f, 1}, 0.5f, COLTYPE_TERRAIN, true, {}, {5, 0.2f, 1}, false},
        {"swept sphere passing over", {-1, 0.6f, 1}, {5, 0.6f, 1}, 0.5f, COLTYPE_BULLET, false, {}, {5, 0.6f, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollisionQuery q;
        q.m_HitMaterial = marker;
        q.m_TypeMask = c.mask;
        // The marker and the mask are set before this call and survive it; only path, radius and
        // the last three values are given here.
        q.Set(c.start, c.end, c.radius, 1, 1, 1);
        EXPECT_EQ(store.TestAllCells(q, false), c.hit);
        EXPECT_NEAR(q.m_Contact.x, c.contact.x, 1e-5f);
        EXPECT_NEAR(q.m_Contact.y, c.contact.y, 1e-5f);
        EXPECT_NEAR(q.m_Contact.z, c.contact.z, 1e-5f);
        EXPECT_NEAR(q.m_End.y, c.end_after.y, 1e-5f);
        EXPECT_EQ(q.m_HitMaterial, c.materialSet ? AsMaterial(bulletOnly) : marker);
        // Limits the check of the normal to the rays. The bound lies above the 0.00005 of the thin
        // row, so that row is checked as well.
        if (c.hit && c.radius <= 0.0001f) {
            EXPECT_NEAR(q.m_Normal.y, 1.0f, 1e-6f);
        }
    }
}

namespace {
// Collects the triangle numbers it is handed. The cells pass no matrix, which means that their
// vertices are used as they stand.
struct RecordingSink : DecalTriangleSink {
    std::vector<uint32_t> triangles;
    void AddCandidateTriangles(const uint32_t* t, uint32_t count, const ckit::Mesh& mesh,
                               const Matrix44* matrix) override {
        EXPECT_NE(mesh.triangles, nullptr);
        EXPECT_EQ(matrix, nullptr);
        triangles.insert(triangles.end(), t, t + count);
    }
};
}  // namespace

// Vertex 40 is the middle of the 9 x 9 grid, row 4 and column 4, and six triangles meet there.
// Both cells are filled from the same seed and are identical, so each triangle arrives twice: at
// least 12 in all, and always an even number.
TEST_F(CellFixture, DecalModeHandsOnTouchedTrianglesAndNeverHits) {
    MakeTerrain(8);
    MakeTerrain(8);  // a second cell over the same ground
    RecordingSink sink;
    SetCurrentDecalSink(&sink);
    const Vec3 at = store.GetCells()[0]->GetMesh().Vertex(40);
    EXPECT_FALSE(store.CollectDecalTriangles(at, 1.2f));
    // The current sink is shared state, so it is cleared before the local sink goes out of scope.
    SetCurrentDecalSink(nullptr);
    // Every triangle round the vertex, from both cells; the mask of a decal takes them all.
    EXPECT_GE(sink.triangles.size(), 12u);
    EXPECT_EQ(sink.triangles.size() % 2, 0u);
}

// The unlifted ground stays within 2 + 1 + 0.4 = 3.4 of zero and the lifted ground is at least at
// 6.6, so a contact above or below 5 tells which cell was hit.
TEST_F(CellFixture, LaterCellsOnlyReplaceARayHitWithANearerOne) {
    PQColCell* low = MakeTerrain(6);
    PQColCell* high = store.AddCell();
    FillTerrain(*high, 6, [](uint32_t) { return nullptr; });
    (void)low;
    // Lift the second cell's ground by rebuilding it 10 units higher.
    std::vector<float> lifted(high->GetMesh().vertices, high->GetMesh().vertices + high->GetMesh().vertexCount * 3);
    // Starts at 1 and steps by 3, so only the y of each vertex changes.
    for (size_t i = 1; i < lifted.size(); i += 3) lifted[i] += 10;
    std::memcpy(const_cast<float*>(high->GetMesh().vertices), lifted.data(), lifted.size() * 4);
    // The tree's boxes still enclose the old heights, so without a new build the ray would be
    // tested against boxes the ground has left.
    high->BuildMeshModel();
    CollisionQuery q({3.5f, 40, 3.5f}, {3.5f, -40, 3.5f}, 0, {1, 1, 1});
    ASSERT_TRUE(store.TestAllCells(q, false));
    EXPECT_GT(q.m_Contact.y, 5.0f);  // the higher ground, although tested last
    store.RemoveCell(high);
    PQColCell stranger;
    store.RemoveCell(&stranger);  // not in the list: ignored
    EXPECT_EQ(store.GetCells().size(), 1u);
    CollisionQuery again({3.5f, 40, 3.5f}, {3.5f, -40, 3.5f}, 0, {1, 1, 1});
    ASSERT_TRUE(store.TestAllCells(again, false));
    EXPECT_LT(again.m_Contact.y, 5.0f);
}

// A level start removes its terrain's cells one by one, in any order: the others keep the order
// they were added in, whatever was removed before, and queries pass over the removed ones.
TEST_F(CellFixture, RemovedCellsLeaveTheOthersInTheirOrder) {
    // The numbers are positions in the list as it was first filled, not as it is after earlier
    // removals. The last case removes the same cell twice, and the second time must change
    // nothing.
    struct Case {
        const char* name;
        std::vector<size_t> removed;  // of cells 0-8, in this order
    };
    const Case cases[] = {
        {"front to back", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"back to front", {8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"every other, then the rest", {0, 2, 4, 6, 8, 1, 3, 5, 7}},
        {"from the middle out", {4, 3, 5, 2, 6}},
        {"one, twice", {6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.DeleteAllCells();
        std::vector<PQColCell*> cells;
        for (int i = 0; i < 9; ++i) cells.push_back(store.AddCell());
        // The ground lies in cell 7: a ray finds it while that cell is in.
        FillTerrain(*cells[7], 6, [this](uint32_t t) { return MaterialOf(t); });
        // A plain model of the store, updated with each removal and compared in full after every
        // step, so a failure shows at the removal that caused it.
        std::vector<bool> in(cells.size(), true);
        for (size_t r : c.removed) {
            store.RemoveCell(cells[r]);
            in[r] = false;
            CollisionQuery ray({3.5f, 40, 3.5f}, {3.5f, -40, 3.5f}, 0, {1, 1, 1});
            // The other cells have no mesh, so the ray doubles as a test that queries pass over
            // empty cells without trouble.
            EXPECT_EQ(store.TestAllCells(ray, false), bool(in[7]));
            for (size_t i = 0; i < cells.size(); ++i)
                EXPECT_EQ(store.HoldsCell(cells[i]), bool(in[i])) << "cell " << i;
            std::vector<PQColCell*> expected, listed;
            for (size_t i = 0; i < cells.size(); ++i)
                if (in[i]) expected.push_back(cells[i]);
            for (const auto& cell : store.GetCells()) listed.push_back(cell.get());
            EXPECT_EQ(listed, expected);
        }
        // A new cell comes last.
        PQColCell* added = store.AddCell();
        ASSERT_FALSE(store.GetCells().empty());
        EXPECT_EQ(store.GetCells().back().get(), added);
        EXPECT_TRUE(store.HoldsCell(added));
    }
}

// Changes one thing at a time in a good record and expects the reader to name the reason. The
// offsets are worked out from the parsed counts, so they follow the terrain if its size changes.
TEST_F(CellFixture, DamagedRecordsAreRefused) {
    PQColCell* cell = MakeTerrain(12);
    const std::vector<uint8_t> good = WriteCell(*cell, list);
    const StoredCell s(good);
    // Counts back from the end: 40 bytes of bounds, 16 for each triangle (three indices and a
    // material), 12 for each vertex and 8 for the two counts.
    const size_t vertexCountAt = s.end - 40 - size_t(s.triangleCount) * 16 - size_t(s.vertexCount) * 12 - 8;
    const size_t trianglesAt = vertexCountAt + 8 + size_t(s.vertexCount) * 12;
    const size_t materialsAt = trianglesAt + size_t(s.triangleCount) * 12;
    auto put = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* why;
    };
    // The bad values lie just past what is valid: the vertex count is the first index without a
    // vertex, and 2 is the first without a material in a list of two. The last case skips the
    // first node and the second one's 24 bytes of box, then points its child at offset 0, the
    // root; following that link could go round for ever.
    const Case cases[] = {
        {"empty record", [](auto& b) { b.clear(); }, "truncated"},
        {"cut in the model", [](auto& b) { b.resize(100); }, "past the end"},
        {"cut in the vertices", [&](auto& b) { b.resize(vertexCountAt + 20); }, "past the end"},
        {"cut in the materials", [&](auto& b) { b.resize(materialsAt + 4); }, "past the end"},
        {"vertex count too large", [&](auto& b) { put(b, vertexCountAt, 0xFFFFFFFF); }, "past the end"},
        {"triangle count differs from the index count", [&](auto& b) { put(b, vertexCountAt + 4, s.triangleCount - 1); }, "differs"},
        {"vertex index outside", [&](auto& b) { put(b, trianglesAt + 4, s.vertexCount); }, "refers to vertex"},
        {"material index outside the list", [&](auto& b) { put(b, materialsAt + 8, 2); }, "names material"},
        {"node child backwards", [&](auto& b) { put(b, 8 + 4 * s.indexCount + 4 + 4 * s.leafCount + 8 + 32 + 24, 0); }, "outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> b = good;
        c.damage(b);
        FileReader reader = FileReader::FromBytes(b);
        PQColCell back;
        EXPECT_FALSE(back.ReadWithMaterials(reader, list));
        EXPECT_NE(back.GetLastError().find(c.why), std::string::npos) << back.GetLastError();
        // A refusal leaves nothing half read: the cell has no mesh, the reader is back where it
        // began and a query simply misses.
        EXPECT_FALSE(back.HasMesh());
        EXPECT_EQ(reader.Tell(), 0u);  // a refused record is not passed over
        CollisionQuery q({6, 20, 6}, {6, -20, 6}, 0, {1, 1, 1});
        EXPECT_FALSE(back.Test(q, false, store.GetQueries()));
    }
    // The terrain's reader takes a material index outside its list as no material: the record is
    // read, that triangle has none and every other one has its own.
    std::vector<uint8_t> outside = good;
    // Eight bytes in is the material of triangle 2, the third entry.
    put(outside, materialsAt + 8, 2);
    FileReader lenient = FileReader::FromBytes(outside);
    PQColCell none;
    // The last argument selects the tolerant reading; the same change is refused in the table
    // above.
    ASSERT_TRUE(none.ReadWithMaterials(lenient, list, true)) << none.GetLastError();
    EXPECT_TRUE(lenient.AtEnd());
    uint32_t without = 0;
    for (uint32_t t = 0; t < s.triangleCount; ++t) {
        if (!none.GetMaterial(t)) {
            ++without;
            continue;
        }
        ASSERT_LT(s.materials[t], list.size());
        EXPECT_EQ(none.GetMaterial(t), list[s.materials[t]]) << t;
    }
    // Triangles that had no material when written were stored as 0 and come back with the first in
    // the list, so only the changed one is without.
    EXPECT_EQ(without, 1u);
    // A record without its trailing bounds keeps the cell's own.
    std::vector<uint8_t> shortBounds = good;
    // Cuts off the centre and the radius, 12 + 4 bytes. The minimum and maximum before them are
    // still complete, which is why the maximum below is the written cell's and only the radius
    // stays at the 0 the cell had.
    shortBounds.resize(shortBounds.size() - 16);
    const Vec3 mn{-1, -2, -3}, mx{1, 2, 3};
    PQColCell kept(&mn, &mx);
    FileReader reader = FileReader::FromBytes(shortBounds);
    ASSERT_TRUE(kept.Read(reader)) << kept.GetLastError();
    EXPECT_EQ(kept.GetMax().y, cell->GetMax().y);
    EXPECT_EQ(kept.GetRadius(), 0.0f);
}

// The fuzz target's checks over random damage to a good record: nothing crashes or hangs, and
// every promise of the reader holds.
TEST_F(CellFixture, ReaderSurvivesRandomDamage) {
    PQColCell* cell = MakeTerrain(10);
    const std::vector<uint8_t> good = WriteCell(*cell, list);
    std::mt19937 rng(1234);
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> b = good;
        // Overwrites one to eight bytes at random places. The places may repeat and the new value
        // may equal the old one, so now and then a record comes out unchanged.
        const int flips = 1 + int(rng() % 8);
        for (int f = 0; f < flips; ++f) b[rng() % b.size()] = uint8_t(rng());
        // Every fourth record is also cut at a random length, which can be 0.
        if (i % 4 == 0) b.resize(rng() % b.size());
        EXPECT_EQ(CheckCollisionCellRecord(b.data(), b.size()), "") << "damaged record " << i;
    }
    // The undamaged record has to pass the same checks, so they are known to hold for valid input
    // too.
    EXPECT_EQ(CheckCollisionCellRecord(good.data(), good.size()), "");
}
