// The decal renderer on the recording device: buckets by resource across scenes, batches cut
// before either total reaches 2730, the directional-only passes and their counter, the shared
// buffers' life, and the faults: oversized decals, dead resources, decals leaving mid-frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Abstract.h"
#include "render/device/RenBuffers.h"
#include "render/scene/DecalRenderer.h"
#include "render/scene/RenLight.h"
#include "render/states/FixedRenderObjects.h"
#include "tests/render/DeviceFixture.h"

namespace {

// A decal resource: its shader writes Begin and BindMaterial into the call log.
class TestLook : public Abstract, public DecalLook, public DecalShader {
public:
    TestLook(DeviceFixture& fixture, std::string name) : m_Fixture(fixture), m_Name(std::move(name)) {}
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    // Both looks in a test return this same key although they are separate objects, and the first
    // test expects a single Begin for the two of them.
    const InternedName& GetClassKey() const override {
        static const InternedName key("class_TestLook");
        return key;
    }
    // The look serves as resource and shader at once. The cast is needed because this accessor is
    // const while Begin and BindMaterial are not.
    DecalShader* GetDecalShader() const override { return const_cast<TestLook*>(this); }
    void Begin() override {
        DecalVertexDecl().Set();
        m_Fixture.Log(m_Name + " Begin");
    }
    void BindMaterial() override { m_Fixture.Log(m_Name + " BindMaterial"); }

private:
    DeviceFixture& m_Fixture;
    std::string m_Name;
};

// A decal of n vertices and n triangles (every triangle the first three vertices).
class TestDecal final : public DecalGeometry {
public:
    TestDecal(Abstract* resource, int32_t vertices, int32_t triangles)
        : m_Resource(resource), m_Vertices(vertices), m_Triangles(triangles) {}
    Abstract* GetDecalResource() const override { return m_Resource; }
    int32_t GetVertexCount() const override { return m_Vertices; }
    int32_t GetTriangleCount() const override { return m_Triangles; }
    // Writes eight floats per vertex. The base is added to each index because the expected draws
    // start at vertex 0 even when a batch holds many decals: a decal placed after 3 vertices gets
    // base 3 and writes indices 3, 3, 3.
    void WriteGeometry(void* vertices, uint16_t* indices, uint16_t base) const override {
        auto* v = static_cast<float*>(vertices);
        for (int32_t i = 0; i < m_Vertices * 8; ++i) v[i] = float(i % 8);
        for (int32_t t = 0; t < m_Triangles; ++t)
            for (int k = 0; k < 3; ++k) indices[t * 3 + k] = static_cast<uint16_t>(base + k);
        ++writes;
    }
    // Counts the calls to WriteGeometry, which is const, hence mutable. It shows whether a decal's
    // geometry was fetched at all, which the draw log alone would not.
    mutable int writes = 0;

private:
    Abstract* m_Resource;
    int32_t m_Vertices, m_Triangles;
};

class DecalRendererTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        CreateFixedRenderObjects();
        Start();
        ASSERT_EQ(Rec().BeginScene(), gfx::kOk);
        CurrentLight = &sun;
        // The pass counter is static and outlives a test. Two directional passes left over from an
        // earlier test would make this one draw nothing.
        DecalRenderer::ResetFrameCounters();
    }
    void TearDown() override {
        // Buckets hold raw decal pointers, and the decals were locals of the test body that are
        // already destroyed here, so the buckets are emptied before anything else is torn down.
        DecalRenderer::ResetAll();
        CurrentLight = nullptr;
        DeviceFixture::TearDown();
        DestroyFixedRenderObjects();
    }
    // Keeps the log entries that start with the draw call's name: rfind with position 0 matches at
    // the start of the string and nowhere else. In the entries compared below, the fourth number
    // is the vertex count and the last is the triangle count.
    std::vector<std::string> Draws() const {
        std::vector<std::string> out;
        for (const std::string& e : Entries())
            if (e.rfind("DrawIndexedPrimitive", 0) == 0) out.push_back(e);
        return out;
    }
    // The leading space in both patterns ties a match to the name a TestLook writes first, so an
    // entry that itself starts with Begin is not picked up.
    std::vector<std::string> Shading() const {
        std::vector<std::string> out;
        for (const std::string& e : Entries())
            if (e.find(" Begin") != std::string::npos || e.find(" BindMaterial") != std::string::npos) out.push_back(e);
        return out;
    }

    RenLight sun{RenLight::kDirectional, {0, -1, 0}, {}, 0, 0, {}, {1, 1, 1, 1}, {}, false};
};

// Two renderers stand for two scenes. Their decals alternate between the resources, so a bucket
// per scene or per run of equal resources would give four buckets instead of two.
TEST_F(DecalRendererTest, ScenesSubmitIntoOneBucketPerResourceInFirstMetOrder) {
    TestLook scorch(*this, "scorch"), hole(*this, "hole");
    DecalRenderer empty, first, second;
    EXPECT_EQ(empty.SubmitDecals(), 0);
    EXPECT_TRUE(DecalRenderer::GetBuckets().empty());

    TestDecal a(&hole, 3, 1), b(&scorch, 3, 1), c(&hole, 3, 1), d(&scorch, 3, 1);
    first.AddDecal(&a);
    first.AddDecal(&b);
    second.AddDecal(&c);
    second.AddDecal(&d);
    EXPECT_EQ(first.SubmitDecals(), 2);
    EXPECT_EQ(second.SubmitDecals(), 2);
    const auto& buckets = DecalRenderer::GetBuckets();
    ASSERT_EQ(buckets.size(), 2u);
    // hole comes first because a, the first decal added, uses it; the order in which the looks
    // were constructed does not matter.
    EXPECT_EQ(buckets[0]->resource, &hole);
    EXPECT_EQ(buckets[0]->decals, (std::vector<DecalGeometry*>{&a, &c}));
    EXPECT_EQ(buckets[1]->resource, &scorch);
    EXPECT_EQ(buckets[1]->decals, (std::vector<DecalGeometry*>{&b, &d}));

    // One Begin for the pass, one material bind per resource, one draw per bucket.
    DecalRenderer::RenderAll();
    EXPECT_EQ(Shading(), (std::vector<std::string>{"hole Begin", "hole BindMaterial", "scorch BindMaterial"}));
    EXPECT_EQ(Draws().size(), 2u);
    EXPECT_EQ(DecalRenderer::GetBatchDrawCount(), Draws().size());
    DecalRenderer::ResetAll();
    EXPECT_TRUE(DecalRenderer::GetBuckets().empty());
}

TEST_F(DecalRendererTest, BatchesCloseBeforeEitherTotalReaches2730) {
    TestLook look(*this, "blood");
    struct Case {
        const char* name;
        int32_t count, vertices, triangles;
        std::vector<std::string> draws;
    };
    // The limit is strict and is tested against the running total plus the next decal: 2709 + 63 =
    // 2772 is past 2730, so the batch closes at 43 decals. The second batch again starts at vertex
    // 0 and index 0.
    const std::vector<Case> cases = {
        // 43 x 63 = 2709 vertices fit; the 44th would make 2772 and opens the second batch.
        {"43 of 63 vertices", 43, 63, 1, {"DrawIndexedPrimitive 4 0 0 2709 0 43"}},
        {"44 of 63 vertices", 44, 63, 1,
         {"DrawIndexedPrimitive 4 0 0 2709 0 43", "DrawIndexedPrimitive 4 0 0 63 0 1"}},
        // Triangles count the same way: 2709 of them fit, the 44th decal opens a batch.
        {"44 of 63 triangles", 44, 3, 63,
         {"DrawIndexedPrimitive 4 0 0 129 0 2709", "DrawIndexedPrimitive 4 0 0 3 0 63"}},
        // Too large for the shared buffers' promise: skipped, the others drawn.
        {"64 vertices skipped", 1, 64, 1, {}},
        {"64 triangles skipped", 1, 3, 64, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        system->Log().Clear();
        // Each case runs a directional pass of its own. Without this reset the third case would be
        // the third pass of the frame and would draw nothing.
        DecalRenderer::ResetFrameCounters();
        DecalRenderer scene;
        // The renderer keeps raw pointers, so each decal is allocated separately: its address
        // stays the same while the vector grows.
        std::vector<std::unique_ptr<TestDecal>> decals;
        for (int32_t i = 0; i < c.count; ++i) {
            decals.push_back(std::make_unique<TestDecal>(&look, c.vertices, c.triangles));
            scene.AddDecal(decals.back().get());
        }
        scene.SubmitDecals();
        DecalRenderer::RenderAll();
        EXPECT_EQ(Draws(), c.draws);
        EXPECT_EQ(DecalRenderer::GetBatchDrawCount(), c.draws.size());
        DecalRenderer::ResetAll();
    }
}

TEST_F(DecalRendererTest, OnlyTheFirstTwoDirectionalPassesDrawAndEveryDirectionalPassCounts) {
    TestLook look(*this, "scorch");
    DecalRenderer scene;
    TestDecal decal(&look, 3, 1);
    scene.AddDecal(&decal);
    scene.SubmitDecals();

    struct Case {
        int32_t type;
        bool draws;
        int32_t passCount;
    };
    // The rows depend on their order, since the counter runs on from one to the next. The third
    // directional pass raises it to 3 but draws nothing, and the point light after it leaves it at
    // 3.
    const Case cases[] = {
        {RenLight::kPoint, false, 0},       {RenLight::kSpot, false, 0},        {RenLight::kDirectional, true, 1},
        {RenLight::kDirectional, true, 2}, {RenLight::kDirectional, false, 3}, {RenLight::kPoint, false, 3},
    };
    RenLight other{RenLight::kPoint, {0, 0, 1}, {}, 100, 0, {}, {1, 1, 1, 1}, {}, false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        system->Log().Clear();
        other.SetType(c.type);
        CurrentLight = c.type == RenLight::kDirectional ? &sun : &other;
        // The decal was submitted once, before the loop, so the second drawing pass also shows
        // that RenderAll leaves the buckets in place.
        DecalRenderer::RenderAll();
        EXPECT_EQ(Draws().size(), c.draws ? 1u : 0u);
        EXPECT_EQ(DecalRenderer::GetPassCount(), c.passCount);
    }
}

TEST_F(DecalRendererTest, TheBlendStatesAreSetEvenWithoutBuckets) {
    DecalRenderer scene;
    // The sun is current and the counter is zero, so this pass would be allowed to draw; the
    // missing draws come from the missing buckets.
    DecalRenderer::RenderAll();
    const std::vector<std::string> entries = Entries();
    for (const char* state : {"SetRenderState 171 1", "SetRenderState 19 5", "SetRenderState 20 6"})
        EXPECT_NE(std::find(entries.begin(), entries.end(), state), entries.end()) << state;
    EXPECT_EQ(Draws().size(), 0u);
}

// The buffers are shared through static state and live as long as at least one renderer does. The
// inner scopes end the renderers one at a time to show which destruction releases them.
TEST_F(DecalRendererTest, TheLastRendererDeletesTheSharedBuffersAndTheNextMakesThemAgain) {
    EXPECT_EQ(DecalRenderer::GetSharedVertexBuffer(), nullptr);
    {
        DecalRenderer first;
        RenVertexBuffer* vertices = DecalRenderer::GetSharedVertexBuffer();
        ASSERT_NE(vertices, nullptr);
        // 262080 bytes hold 8190 vertices of the 32 bytes TestDecal writes, and 16380 bytes hold
        // 8190 indices of 16 bits. 8190 is 3 x 2730, three of each for a full batch of triangles.
        EXPECT_EQ(vertices->GetSize(), 262080u);
        EXPECT_EQ(DecalRenderer::GetSharedIndexBuffer()->GetSize(), 16380u);
        EXPECT_EQ(vertices->GetDesc().usage, gfx::kUsageDynamic | gfx::kUsageWriteOnly);
        EXPECT_EQ(vertices->GetDesc().pool, gfx::kPoolDefault);
        {
            DecalRenderer second;
            EXPECT_EQ(DecalRenderer::GetSharedVertexBuffer(), vertices);
            EXPECT_EQ(DecalRenderer::GetInstanceCount(), 2);
        }
        // The end of the second renderer must leave the buffers alone, as the first still uses
        // them.
        EXPECT_EQ(DecalRenderer::GetSharedVertexBuffer(), vertices);
    }
    EXPECT_EQ(DecalRenderer::GetSharedVertexBuffer(), nullptr);
    EXPECT_EQ(DecalRenderer::GetSharedIndexBuffer(), nullptr);
    DecalRenderer again;
    EXPECT_NE(DecalRenderer::GetSharedVertexBuffer(), nullptr);
}

TEST_F(DecalRendererTest, ADeadResourceOrADepartedDecalIsNotDrawn) {
    auto gone = std::make_unique<TestLook>(*this, "gone");
    TestLook kept(*this, "kept");
    DecalRenderer scene;
    TestDecal a(gone.get(), 3, 1), b(&kept, 3, 1), c(&kept, 3, 1);
    scene.AddDecal(&a);
    scene.AddDecal(&b);
    const DecalRenderer::Position leaving = scene.AddDecal(&c);
    scene.SubmitDecals();
    // From here on the pointer inside decal a dangles, so the pass has to skip its bucket without
    // asking the decal for its resource.
    gone.reset();  // the resource is unloaded between the submission and the pass
    scene.RemoveDecal(leaving);  // and a decal leaves its zone
    DecalRenderer::RenderAll();
    EXPECT_EQ(Shading(), (std::vector<std::string>{"kept Begin", "kept BindMaterial"}));
    // One decal's worth, b alone. With c still in the bucket the draw would carry 6 vertices and 2
    // triangles.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"DrawIndexedPrimitive 4 0 0 3 0 1"}));
    EXPECT_EQ(a.writes, 0);
    EXPECT_EQ(c.writes, 0);
}

}  // namespace
