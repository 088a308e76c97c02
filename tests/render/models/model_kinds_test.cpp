// Model kinds: palette limits and merging of skinned parts, part bounds, the shared pools, the
// four modes of Initialise, sorting parts by shader, and pre-lighting.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/Math.h"
#include "render/device/RenBufferPools.h"
#include "render/scene/RenLight.h"
#include "tests/render/models/ModelFixture.h"

namespace {

using ModelKindsTest = ModelFixture;

// Vertex bytes of `count` vertices of `stride`, vertex v at position (v, v % 2, 0) with blend
// index byte `blend[v]` at offset 12 when given.
std::vector<uint8_t> Vertices(uint32_t stride, uint32_t count, const std::vector<uint8_t>& blend = {}) {
    std::vector<uint8_t> bytes(size_t(stride) * count, 0);
    for (uint32_t v = 0; v < count; ++v) {
        const Vec3 p{float(v), float(v % 2), 0.0f};
        std::memcpy(bytes.data() + size_t(v) * stride, &p, 12);
        if (v < blend.size()) bytes[size_t(v) * stride + 12] = blend[v];
        // Marks start at 1, so the zero fill can't pass for one. The mark is the vertex's last
        // byte, offset 47 for stride 48 and 51 for stride 52, clear of the blend byte at 12.
        bytes[size_t(v) * stride + stride - 1] = uint8_t(v + 1);  // a mark to follow the vertex by
    }
    return bytes;
}

// Reads only the first blend index of a vertex, the one Vertices() sets. The vertex is counted
// from the start of the mesh's own buffer.
uint32_t BlendByte(const RenMesh& mesh, uint32_t vertex) {
    return BufferBytes(mesh.GetVertexBuffer())[size_t(vertex) * mesh.GetStride() + 12];
}

TEST(PaletteLimitTest, ThreeConstantsPerMatrixAfterFifteenAtMost65AndNeverBelow1) {
    struct Case {
        uint32_t constants, limit;
    };
    // The limit is (constants - 15) / 3, rounded down and kept within 1 to 65. 256 gives 241 / 3 =
    // 80, cut to 65; 96 gives 81 / 3 = 27; 17 gives 2 / 3 = 0, raised to 1. For 0 constants an
    // unsigned subtraction would wrap to a huge number and end at 65, so small counts must be
    // caught before it.
    for (const Case& c : {Case{256, 65}, Case{96, 27}, Case{18, 1}, Case{17, 1}, Case{15, 1}, Case{0, 1}})
        EXPECT_EQ(RenModelBlended::PaletteLimit(c.constants), c.limit) << c.constants;
}

TEST_F(ModelKindsTest, CloseSkinnedPartsOfOneShaderMergeWithinTheLimit) {
    struct Case {
        const char* why;
        uint32_t firstS, countS, firstC, countC;
        bool merges;
    };
    // The first pair leaves a gap of two matrices, 10 and 11, which the merged palette simply
    // carries along. The second would span 0 to 25, 26 matrices and so under the limit of 27, yet
    // its gap of ten keeps the parts separate. In the third both parts use the very same palette,
    // but it is too large on its own.
    const Case cases[] = {
        {"palettes 0-9 and 12-15", 0, 10, 12, 4, true},
        {"palettes 0-9 and 20-25", 0, 10, 20, 6, false},
        {"30 matrices over the compile limit of 27", 0, 30, 0, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto shader = MakeShader("Skin", 5);
        auto source = MakeMesh(52, 6, {0, 1, 2, 3, 4, 5}, Vertices(52, 6, {0, 1, 2, 0, 1, 3}));
        // The items need the mesh's address, and Initialise is handed the mesh through release(),
        // so the plain pointer is taken first. The item list goes the same way: it is made with
        // new and not freed here.
        RenMesh* mesh = source.get();
        auto* items = new RenModel::ItemList{MakeItem(shader.get(), mesh, c.firstS, c.countS, 0, 3, 0, 1),
                                             MakeItem(shader.get(), mesh, c.firstC, c.countC, 3, 3, 3, 1)};
        RenModelBlended model;
        // Compiling without keeping fills only the source mesh and source items, which is why the
        // results are read through GetSourceItems and GetSourceMainMesh rather than GetItems.
        ASSERT_TRUE(model.Initialise(source.release(), nullptr, items, std::vector<Matrix44>(40), {}, nullptr, true,
                                     false, false));
        const RenModel::ItemList& parts = *model.GetSourceItems();
        ASSERT_EQ(parts.size(), c.merges ? 1u : 2u);
        if (!c.merges) continue;
        const RenModelComponent& merged = *parts.front()->component;
        EXPECT_EQ(merged.firstMatrix, 0u);
        // Matrices 0 to 15, with the two unused ones between the palettes counted in.
        EXPECT_EQ(merged.matrixCount, 16u);
        EXPECT_EQ(merged.numVertices, 6u);
        EXPECT_EQ(merged.primitiveCount, 2u);
        const RenMesh& sorted = *model.GetSourceMainMesh();
        EXPECT_EQ(BlendByte(sorted, 0), 0u);
        // Blend bytes count from their part's first matrix. The second part's palette moves from
        // 12 to 0, so its bytes 0, 1, 3 each rise by 12 to 12, 13, 15; the first part began at 0
        // already and keeps its bytes.
        EXPECT_EQ(BlendByte(sorted, 3), 12u);
        EXPECT_EQ(BlendByte(sorted, 5), 15u);
    }
}

TEST_F(ModelKindsTest, BlendIndicesBeyondTheMergedPaletteAreNotMerged) {
    auto shader = MakeShader("Skin", 5);
    // The second part's vertex names matrix 9 of a palette of 4.
    auto source = MakeMesh(52, 6, {0, 1, 2, 3, 4, 5}, Vertices(52, 6, {0, 1, 2, 0, 1, 9}));
    RenMesh* mesh = source.get();
    // Shifted by 12, the stray byte 9 would become 21, outside the merged palette of 16. The
    // palettes themselves are those that merge in the test above, so this byte alone makes the
    // difference.
    auto* items = new RenModel::ItemList{MakeItem(shader.get(), mesh, 0, 10, 0, 3, 0, 1),
                                         MakeItem(shader.get(), mesh, 12, 4, 3, 3, 3, 1)};
    RenModelBlended model;
    model.Initialise(source.release(), nullptr, items, std::vector<Matrix44>(40), {}, nullptr, true, false, false);
    EXPECT_EQ(model.GetSourceItems()->size(), 2u);
    // Vertex 3 has a valid byte of its own. That it is still 0 rather than 12 shows that no vertex
    // was shifted before the bad one was found.
    EXPECT_EQ(BlendByte(*model.GetSourceMainMesh(), 3), 0u);
}

TEST_F(ModelKindsTest, RigidBoundsComeOnlyFromNodesWithGeometry) {
    auto shader = MakeShader("Lit", 5);
    auto source = MakeMesh(48, 3, {0, 1, 2}, Vertices(48, 3));
    // Matrix 1 is the first entry of parts, as the bounds below show, so the second entry, at -50,
    // has no geometry.
    auto* items = new RenModel::ItemList{MakeItem(shader.get(), source.get(), 1, 1, 0, 3, 0, 1)};
    const std::vector<Matrix44> parts = {MatrixTranslation(10, 0, 0), MatrixTranslation(-50, -50, -50)};
    RenModelRigid model;
    ASSERT_TRUE(model.Initialise(source.release(), nullptr, items, parts, {}, nullptr, false, true, false));
    const std::vector<RenBounds>& bounds = model.GetBounds();
    // One box for the whole model, then one for each part matrix.
    ASSERT_EQ(bounds.size(), 3u);
    EXPECT_TRUE(bounds[2].IsEmpty());
    // A node's box stays in the node's own space, while the whole model's box has the node's
    // matrix applied: x from 0 to 2 becomes 10 to 12. Had the empty node been counted, the model's
    // minimum would have been pulled to -50.
    EXPECT_EQ(bounds[1].minimum, (Vec3{0, 0, 0}));
    EXPECT_EQ(bounds[0].minimum, (Vec3{10, 0, 0}));
    EXPECT_EQ(bounds[0].maximum, (Vec3{12, 1, 0}));
}

TEST_F(ModelKindsTest, SharedBuffersStayWhileAModelOfTheKindLives) {
    auto model = std::make_unique<RenModelRigid>();
    // With a model of the kind alive this call has to leave the buffers alone, since that model
    // may be drawing from them. Once the model is gone, the same call frees them.
    RenModelRigid::ReleaseSharedBuffers();
    EXPECT_TRUE(RenModelRigid::HasSharedBuffers());
    model.reset();
    RenModelRigid::ReleaseSharedBuffers();
    EXPECT_FALSE(RenModelRigid::HasSharedBuffers());
    // A pre-lit model is a rigid one too.
    auto preLit = std::make_unique<RenModelRigidPreLit>();
    // Constructing a model is enough to bring the buffers back after the release above; no
    // Initialise is needed. The pre-lit model counts as a user of the rigid kind's buffers as well
    // as of its own, so releasing the rigid ones below does nothing.
    EXPECT_TRUE(RenModelRigid::HasSharedBuffers());
    EXPECT_TRUE(RenModelRigidPreLit::HasSharedBuffers());
    RenModelRigid::ReleaseSharedBuffers();
    EXPECT_TRUE(RenModelRigid::HasSharedBuffers());
}

TEST_F(ModelKindsTest, InitialiseInItsFourModes) {
    struct Case {
        const char* why;
        bool compile, keep;
        bool drawn, source, computedBounds;
    };
    // Only a plain load trusts the bounds passed in and keeps no source; compiling or keeping
    // computes them afresh. Compiling alone leaves nothing to draw.
    const Case cases[] = {
        {"load", false, false, true, false, false},
        {"compile", true, false, false, true, true},
        {"compile and keep", true, true, true, true, true},
        {"keep", false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto shader = MakeShader("Lit", 5);
        auto source = MakeMesh(48, 3, {0, 1, 2}, Vertices(48, 3));
        auto* items = new RenModel::ItemList{MakeItem(shader.get(), source.get(), 0, 1, 0, 3, 0, 1)};
        std::vector<RenBounds> given(1);
        // A box of size 100 about the origin reaches x = 50, while the vertices reach only x = 2,
        // so the maximum tells given bounds from computed ones.
        given[0].SetCentreSize({0, 0, 0}, {100, 100, 100});
        RenModelRigid model;
        ASSERT_TRUE(model.Initialise(source.release(), nullptr, items, {}, {}, &given, c.compile, c.keep, false));
        EXPECT_EQ(model.GetMainMesh() != nullptr, c.drawn);
        EXPECT_EQ(model.GetItems().size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(model.GetSourceMainMesh() != nullptr, c.source);
        EXPECT_EQ(model.GetBounds()[0].maximum.x, c.computedBounds ? 2.0f : 50.0f);
        if (c.drawn) {
            EXPECT_EQ(model.GetMainMesh()->GetVertexBuffer()->GetOwnerPool(), RenModelRigid::GetVertexPool(0));
            const RenModelComponent& part = *model.GetItems().front()->component;
            // A drawn part counts its base vertex from the start of the pool's shared buffer, not
            // from the start of its own mesh.
            EXPECT_EQ(part.baseVertexIndex, model.GetMainMesh()->GetVertexBuffer()->GetFirstVertex());
        }
    }
}

// Models share the kind's pooled buffers: a model after the first draws from further into them,
// and its parts, numbered from the start of the pooled buffer, still fit its mesh.
TEST_F(ModelKindsTest, AModelFurtherIntoThePoolsIsDrawnToo) {
    auto shader = MakeShader("Lit", 5);
    // All three models are kept alive so that each goes on holding its range of the pools. Dropped
    // at the end of each round, a model could give its range back and the next might start at 0
    // again. The shader is declared first and so outlives the models whose items point to it.
    std::vector<std::unique_ptr<RenModelRigid>> models;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto source = MakeMesh(48, 3, {0, 1, 2}, Vertices(48, 3));
        auto* items = new RenModel::ItemList{MakeItem(shader.get(), source.get(), 0, 1, 0, 3, 0, 1)};
        auto& model = models.emplace_back(std::make_unique<RenModelRigid>());
        ASSERT_TRUE(model->Initialise(source.release(), nullptr, items, {}, {}, nullptr, false, false, false));
        ASSERT_EQ(model->GetItems().size(), 1u);
        const RenModelComponent& part = *model->GetItems().front()->component;
        EXPECT_EQ(part.baseVertexIndex, model->GetMainMesh()->GetVertexBuffer()->GetFirstVertex());
        EXPECT_EQ(part.startIndex, model->GetMainMesh()->GetIndexBuffer()->GetFirstIndex());
        // Because the numbers are absolute, the check has to allow for the mesh's own first vertex
        // and first index. Comparing them with the mesh's 3 vertices alone would refuse the models
        // further in.
        EXPECT_TRUE(part.FitsMesh());
    }
    EXPECT_GT(models.back()->GetMainMesh()->GetVertexBuffer()->GetFirstVertex(), 0u);
}

TEST_F(ModelKindsTest, ASourceOfAnotherStrideThanItsPoolIsRefused) {
    auto shader = MakeShader("Lit", 5);
    // Stride 52, where the rigid models above load from stride 48. A plain load puts the vertices
    // in the kind's pool, so a failed Initialise must leave neither a mesh nor items behind.
    auto source = MakeMesh(52, 3, {0, 1, 2});
    auto* items = new RenModel::ItemList{MakeItem(shader.get(), source.get(), 0, 1, 0, 3, 0, 1)};
    RenModelRigid model;
    EXPECT_FALSE(model.Initialise(source.release(), nullptr, items, {}, {}, nullptr, false, false, false));
    EXPECT_EQ(model.GetMainMesh(), nullptr);
    EXPECT_TRUE(model.GetItems().empty());
}

TEST_F(ModelKindsTest, SortingLeavesEachShadersPartsContiguous) {
    auto a = MakeShader("A", 5), b = MakeShader("B", 5);
    // Parts A, B, A, B of one triangle each, in vertex order.
    auto source = MakeMesh(52, 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, Vertices(52, 12));
    RenMesh* mesh = source.get();
    auto* items = new RenModel::ItemList;
    RenShader* order[4] = {a.get(), b.get(), a.get(), b.get()};
    // Each part has its own three vertices and three indices, so i * 3 serves as both its first
    // vertex and its first index.
    for (uint32_t i = 0; i < 4; ++i) items->push_back(MakeItem(order[i], mesh, 0, 1, i * 3, 3, i * 3, 1));
    RenModelBlended model;
    ASSERT_TRUE(model.Initialise(source.release(), nullptr, items, std::vector<Matrix44>(2), {}, nullptr, true, false,
                                 false));
    // Merged by shader after sorting: one part per shader, each over a contiguous range whose
    // vertices are the original ones of that shader.
    const RenModel::ItemList& parts = *model.GetSourceItems();
    ASSERT_EQ(parts.size(), 2u);
    const std::vector<uint8_t> bytes = BufferBytes(model.GetSourceMainMesh()->GetVertexBuffer());
    for (const RenModelComponentRef* part : parts) {
        // Shader A owned original vertices 0-2 and 6-8, shader B 3-5 and 9-11. After the sort A's
        // six marks must read 1, 2, 3, 7, 8, 9 and B's 4, 5, 6, 10, 11, 12, with the second
        // triangle's marks always 6 above the first's.
        const uint32_t firstOriginal = part->shader == a.get() ? 0 : 3;
        EXPECT_EQ(part->component->numVertices, 6u);
        const uint32_t min = part->component->minIndex;
        for (uint32_t j = 0; j < 3; ++j) {
            EXPECT_EQ(bytes[size_t(min + j) * 52 + 51], firstOriginal + j + 1);
            EXPECT_EQ(bytes[size_t(min + 3 + j) * 52 + 51], firstOriginal + 6 + j + 1);
        }
    }
}

// Two shaders' triangles over one quad share two corners, and the raw pass draws each range
// again. After sorting, every part still draws its own triangle (none is refused for want of
// room, though the copies outgrow the source), each raw part draws its twin's, and two shaders of
// one kind keep their order in the list wherever they live in memory.
TEST_F(ModelKindsTest, PartsSharingVerticesEachKeepTheirTriangleAfterSorting) {
    for (bool laterShaderFirst : {false, true}) {
        SCOPED_TRACE(laterShaderFirst ? "later-made shader first" : "first-made shader first");
        auto made1 = MakeShader("A", 5), made2 = MakeShader("B", 5);
        auto raw = MakeShader("RawGeometry_Blended", 0);
        // Swapping which object plays a and which plays b exposes a sort that goes by shader
        // address: one that happened to give the right order in one round would be likely to fail
        // in the other.
        RenShader* a = laterShaderFirst ? made2.get() : made1.get();
        RenShader* b = laterShaderFirst ? made1.get() : made2.get();
        auto source = MakeMesh(52, 4, {0, 1, 2, 0, 2, 3}, Vertices(52, 4));
        RenMesh* mesh = source.get();
        auto* items = new RenModel::ItemList;
        // Every part claims all four vertices of the quad, though its triangle uses three. Each
        // raw part repeats the index range of the part before it: index 0 for the first triangle,
        // 3 for the second.
        items->push_back(MakeItem(a, mesh, 0, 1, 0, 4, 0, 1));
        items->push_back(MakeItem(raw.get(), mesh, 0, 1, 0, 4, 0, 1));
        items->push_back(MakeItem(b, mesh, 0, 1, 0, 4, 3, 1));
        items->push_back(MakeItem(raw.get(), mesh, 0, 1, 0, 4, 3, 1));
        RenModelBlended model;
        ASSERT_TRUE(model.Initialise(source.release(), nullptr, items, std::vector<Matrix44>(1), {}, nullptr, true,
                                     false, false));
        const RenMesh& sorted = *model.GetSourceMainMesh();
        const std::vector<uint8_t> bytes = BufferBytes(sorted.GetVertexBuffer());
        const std::vector<uint16_t> indices = MeshIndices(sorted);
        // The original vertices (their marks 1 to 4) a part's triangle is drawn from.
        auto corners = [&](const RenModelComponent& part) {
            std::vector<int> marks;
            for (uint32_t k = 0; k < 3; ++k) {
                // Follows the route a draw takes, from index to base vertex to vertex, and reads
                // the mark there. at() throws if a rewritten index points outside the sorted
                // buffers.
                const size_t v = size_t(part.baseVertexIndex) + indices.at(part.startIndex + k);
                marks.push_back(bytes.at(v * 52 + 51));
            }
            return marks;
        };
        const std::vector<int> first{1, 2, 3}, second{1, 3, 4};
        int rawFirst = 0, rawSecond = 0;
        uint32_t minA = 0, minB = 0;
        // No two parts merge, not even the raw ones, which share a shader.
        ASSERT_EQ(model.GetSourceItems()->size(), 4u);
        for (const RenModelComponentRef* part : *model.GetSourceItems()) {
            ASSERT_TRUE(part->component->FitsMesh());
            const std::vector<int> drawn = corners(*part->component);
            if (part->shader == a) {
                EXPECT_EQ(drawn, first);
                minA = part->component->minIndex;
            } else if (part->shader == b) {
                EXPECT_EQ(drawn, second);
                minB = part->component->minIndex;
            } else {
                // The raw parts share one shader, so they can't be told apart by it, and their
                // order in the list isn't laid down. Counting shows that each triangle is drawn by
                // exactly one of them.
                rawFirst += drawn == first;
                rawSecond += drawn == second;
            }
        }
        EXPECT_EQ(rawFirst, 1);
        EXPECT_EQ(rawSecond, 1);
        // Shader a comes first in the item list, so its vertices must come first in the sorted
        // buffer in both rounds.
        EXPECT_LT(minA, minB);
        // Two copies of the quad's four vertices, against four in the source. Four parts make do
        // with two copies, so they don't get one each.
        EXPECT_EQ(sorted.GetVertexCount(), 8u);
    }
}

// Bakes single vertices against lights that each test adds. The pre-light list is static and holds
// plain pointers, while the fixture's own vector owns the lights.
class PreLightTest : public ModelFixture {
protected:
    void TearDown() override {
        // The list is emptied before the lights it points to are destroyed; otherwise it would
        // carry dangling pointers into the next test.
        RenModelRigidPreLit::PreLightList().clear();
        lights.clear();
        ModelFixture::TearDown();
    }
    RenLight& AddPoint(const Vec3& position, float range) {
        lights.push_back(std::make_unique<RenLight>(RenLight::kPoint, Vec3{0, 0, 1}, position, range, 0.5f,
                                                    Vec4{0, 0, 0, 0}, Vec4{1, 1, 1, 1}, Vec4{1, 1, 1, 1}, false));
        // Set after construction so that the expected colours follow from the distance and the
        // light's colour alone.
        lights.back()->SetAttenuation(0.0f);
        lights.back()->SetMultiplier(1.0f);
        RenModelRigidPreLit::PreLightList().push_back(lights.back().get());
        // The reference stays valid when more lights are added, because the vector moves only its
        // unique_ptrs and not the lights.
        return *lights.back();
    }
    // The light direction and colour baked into a vertex at p with normal n.
    void Light(const Vec3& p, const Vec3& n, Vec3& direction, uint32_t& colour) {
        // The input is a 48-byte vertex, position first and normal at 12. The baked vertex is 16
        // bytes longer, with the direction at 48 and the packed colour at 60.
        uint8_t in[48] = {}, out[64] = {};
        std::memcpy(in, &p, 12);
        std::memcpy(in + 12, &n, 12);
        model.PreLightVertex(in, out);
        std::memcpy(&direction, out + 48, 12);
        std::memcpy(&colour, out + 60, 4);
    }
    std::vector<std::unique_ptr<RenLight>> lights;
    RenModelRigidPreLit model;
};

TEST_F(PreLightTest, LightsWithinReachTwiceTheReachAndBeyond) {
    AddPoint({0, 0, 0}, 10.0f);
    struct Case {
        const char* why;
        Vec3 position;
        Vec3 direction;
        uint32_t colour;
    };
    // Within reach at half the range: attenuation 1 - 0.5^3 x 0.1; colour 0.5 x that, x 255.
    const uint32_t half = 126;
    // The reach is 10, so x = 5, 15 and 25 fall within it, within twice it and beyond both. The
    // direction runs from the light to the vertex, hence +x. The colour is 0.9875 x 0.5 x 255 =
    // 125.9, rounded to 126 in all four bytes.
    const Case cases[] = {
        {"within reach", {5, 0, 0}, {1, 0, 0}, half << 24 | half << 16 | half << 8 | half},
        {"within twice the reach: a direction, no colour", {15, 0, 0}, {1, 0, 0}, 0},
        {"beyond twice the reach", {25, 0, 0}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Vec3 direction;
        uint32_t colour;
        Light(c.position, {-1, 0, 0}, direction, colour);
        EXPECT_NEAR(direction.x, c.direction.x, 1e-5f);
        EXPECT_NEAR(direction.y, c.direction.y, 1e-5f);
        EXPECT_EQ(colour, c.colour);
    }
}

TEST_F(PreLightTest, AFaceTurnedAwayFromALightInReachStillGetsCosine01) {
    AddPoint({1, -3, 0}, 10.0f);  // towards the face: cosine 0.8
    AddPoint({8, 4, 0}, 10.0f);   // behind it: cosine -0.6, raised to 0.1
    Vec3 direction;
    uint32_t colour;
    Light({5, 0, 0}, {-1, 0, 0}, direction, colour);
    // Directions run from light to vertex: (4, 3) / 5 = (0.8, 0.6) and (-3, -4) / 5 = (-0.6,
    // -0.8), each weighted by its cosine. The sum is (0.58, 0.40), or about (0.823, 0.568) at unit
    // length. Both lights are 5 away, so any weight for distance is the same for both and drops
    // out. Ignoring the second light would give (0.8, 0.6) instead.
    const float x = 0.8f * 0.8f + 0.1f * -0.6f, y = 0.8f * 0.6f + 0.1f * -0.8f;
    const float length = std::sqrt(x * x + y * y);
    EXPECT_NEAR(direction.x, x / length, 1e-4f);
    EXPECT_NEAR(direction.y, y / length, 1e-4f);
}

TEST_F(PreLightTest, LightsOfNoReachAreSkipped) {
    // The vertex sits exactly on both lights, so distance 0 is not greater than a reach of 0, and
    // a ratio of distance to reach would be 0 / 0. Such lights have to be passed over before
    // either is worked out.
    AddPoint({0, 0, 0}, 10.0f).SetRange(0.0f);
    AddPoint({0, 0, 0}, 10.0f).SetRange(-4.0f);
    Vec3 direction;
    uint32_t colour;
    Light({0, 0, 0}, {-1, 0, 0}, direction, colour);
    EXPECT_EQ(direction, (Vec3{0, 0, 0}));
    EXPECT_EQ(colour, 0u);
}

// A spot light lights what lies inside its cone and reach; beyond the reach only its cone's rim
// (cone distance 0.5 to 1, up to twice the reach) gives a direction without colour; behind the
// light, outside the cone, and on the axis beyond the reach nothing counts.
TEST_F(PreLightTest, ASpotLightLightsItsConeAndGivesItsRimADirection) {
    lights.push_back(std::make_unique<RenLight>(RenLight::kSpot, Vec3{0, 0, 1}, Vec3{0, 0, 0},
                                                10.0f, 1.0f, Vec4{0, 0, 0, 0}, Vec4{1, 1, 1, 1},
                                                Vec4{1, 1, 1, 1}, false));
    RenLight& spot = *lights.back();
    spot.SetAttenuation(0.0f);
    spot.SetMultiplier(1.0f);
    spot.SetAspectRatio(1.0f);
    RenModelRigidPreLit::PreLightList().push_back(&spot);
    // The cone distance of (x, 0, z) is 0.5 x cot(0.5) x / z = 0.915 x / z.
    const uint32_t half = 126;  // at half the reach, as for a point light
    const uint32_t lit = half << 24 | half << 16 | half << 8 | half;
    struct Case {
        const char* why;
        Vec3 position;
        bool direction;
        uint32_t colour;
    };
    // The cone's edge is at cone distance 0.5. (2, 0, 5) is 5.39 from the light, not 5, but 0.984
    // x 0.5 x 255 = 125.5 still rounds to 126. (12, 0, 15) is 19.2 away, just inside twice the
    // reach of 10. (3, 0, 5) has a rim's cone distance but lies within the reach, where the rim
    // counts for nothing.
    const Case cases[] = {
        {"on the axis within reach", {0, 0, 5}, true, lit},
        {"inside the cone (0.37) within reach", {2, 0, 5}, true, lit},
        {"just outside the cone (0.55) within reach", {3, 0, 5}, false, 0},
        {"the rim (0.73) beyond the reach: a direction, no colour", {12, 0, 15}, true, 0},
        {"on the axis beyond the reach", {0, 0, 15}, false, 0},
        {"behind the light", {0, 0, -5}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Vec3 direction;
        uint32_t colour;
        Light(c.position, {0, 0, -1}, direction, colour);
        EXPECT_EQ(colour, c.colour);
        if (c.direction) {
            // The light is at the origin, so the way from it to the vertex is the vertex's own
            // position at unit length.
            const Vec3 away = Vec3Normalize(c.position);
            EXPECT_NEAR(direction.x, away.x, 1e-4f);
            EXPECT_NEAR(direction.z, away.z, 1e-4f);
        } else {
            EXPECT_EQ(direction, (Vec3{0, 0, 0}));
        }
    }
}

}  // namespace
