// Overlays and their batch on the recording device: runs by key, fills of the buffers, the
// camera-facing geometry and texture-grid frames.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "render/overlays/Overlay.h"
#include "render/scene/RenCamera.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/TextureManager.h"
#include "tests/render/DeviceFixture.h"

namespace {

// A texture-grid overlay with no geometry of its own (the grid classes leave it to their
// subclasses): a quad at the origin.
template <class Base>
class GridQuad : public Base {
public:
    using Base::Base;
    // The four vertices are all zero, so nothing visible is drawn, but the quad still counts as
    // two triangles. That is enough for tests that look only at keys and draw counts.
    bool WriteGeometry(uint8_t*& vertexCursor, const uint8_t* vertexEnd, uint8_t*& indexCursor,
                       const uint8_t* indexEnd, OverlayDrawRecord& record) override {
        const OverlayVertex vertices[4] = {};
        return Overlay::WriteQuad(vertices, vertexCursor, vertexEnd, indexCursor, indexEnd, record);
    }
};
using UnfilteredGrid = GridQuad<OverlayTextureArray>;
using FilteredGrid = GridQuad<OverlayTextureArrayFiltered>;

// Tests either call Draws, which runs the batch and reads the triangle counts from the device's
// log, or Geometry, which asks one overlay for its vertices without the batch. Both use the camera
// made current in SetUp.
class OverlayTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        CreateFixedRenderObjects();
        Start();
        // The size is read from the started device, and both the projection and Pixel use it, so
        // one world unit is one pixel until a test changes the projection.
        gfx::Viewport viewport;
        Rec().GetViewport(viewport);
        m_Width = static_cast<float>(viewport.width);
        m_Height = static_cast<float>(viewport.height);
        m_Camera.MakeCurrent();
        Look({0, 0, -10}, {0, 0, 0});
        m_Camera.SetProjection(MatrixOrthoLH(m_Width, m_Height, 1.0f, 100.0f));
    }
    void TearDown() override {
        // The batch goes while the device is still there, and before the purge and the fixed
        // objects; the base class takes the device down last.
        m_Batch.reset();
        TextureManager::Instance().PurgeUnused();
        DestroyFixedRenderObjects();
        DeviceFixture::TearDown();
    }

    void Look(const Vec3& eye, const Vec3& at, const Vec3& up = {0, 1, 0}) {
        m_Camera.SetView(MatrixLookAtLH(eye, at, up));
    }

    // The triangle counts of the draws of one Draw.
    std::vector<std::string> Draws() {
        // Clearing the log first keeps earlier draws, such as those of a previous call in the same
        // test, out of the result.
        system->Log().Clear();
        Rec().BeginScene();
        m_Batch->Draw(true);
        Rec().EndScene();
        std::vector<std::string> out;
        for (const std::string& entry : system->Log().Only({"DrawIndexedPrimitive"})) {
            EXPECT_EQ(entry.find("failed"), std::string::npos) << entry;
            // The triangle count is the last word of a log entry. It stays text, so tests compare
            // with "510" and not 510.
            out.push_back(entry.substr(entry.rfind(' ') + 1));
        }
        return out;
    }

    // The four vertices an overlay writes.
    std::vector<OverlayVertex> Geometry(Overlay& overlay) {
        uint8_t vertices[256], indices[64];
        // WriteGeometry takes the cursors by reference and may move them, so separate variables
        // keep the arrays' starts for the end pointers and the copy.
        uint8_t* v = vertices;
        uint8_t* i = indices;
        OverlayDrawRecord record;
        EXPECT_TRUE(overlay.WriteGeometry(v, vertices + sizeof vertices, i, indices + sizeof indices, record));
        std::vector<OverlayVertex> out(4);
        // Four vertices of 24 bytes each make 96.
        std::memcpy(out.data(), vertices, 96);
        return out;
    }

    // A vertex on the screen, in pixels.
    Vec2 Pixel(const OverlayVertex& vertex) {
        // Vectors are rows here, so the view comes before the projection. The result runs from -1
        // to 1 with y up; the next line maps it to pixels with y down, so (0, 0) lands at half the
        // width and half the height.
        const Vec3 p = Vec3TransformCoord({vertex.x, vertex.y, vertex.z}, m_Camera.GetView() * m_Camera.GetProjection());
        return {(p.x + 1.0f) * 0.5f * m_Width, (1.0f - p.y) * 0.5f * m_Height};
    }

    RenCamera m_Camera;
    std::unique_ptr<OverlayBatch> m_Batch = std::make_unique<OverlayBatch>();
    float m_Width = 0, m_Height = 0;
};

TEST_F(OverlayTest, ThreeHundredOverlaysOfOneKeyFillTwiceAndDrawTwice) {
    std::vector<std::unique_ptr<Overlay3DLine>> lines;
    for (int i = 0; i < 300; ++i)
        lines.push_back(std::make_unique<Overlay3DLine>(m_Batch.get(), 0.f, float(i), 0.f, 5.f, float(i), 0.f, 1.f,
                                                        0xFFFFFFFFu, false));
    // One fill holds at most 255 quads, so 300 lines of one key need a second fill and a second
    // draw. Each quad is two triangles: 255 x 2 = 510 and 45 x 2 = 90.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"510", "90"}));  // 255 and 45 quads
    EXPECT_EQ(m_Batch->GetLastDrawCount(), 2u);
}

TEST_F(OverlayTest, OverlaysDrawInOneRunPerKey) {
    const TextureHandle a("Alpha.tga", TextureHandle::kFullSize), b("Beta.tga", TextureHandle::kFullSize);
    OverlayTexturePlane first(m_Batch.get(), a, 0xFFFFFFFFu, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1);
    OverlayTexturePlane second(m_Batch.get(), b, 0xFFFFFFFFu, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1);
    OverlayTexturePlane third(m_Batch.get(), a, 0xFFFFFFFFu, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1);
    const std::vector<std::string> draws = Draws();
    // The order of the two keys is left open, so the counts are looked for anywhere in the list.
    // The first and third planes share a draw although the second was added between them.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(std::count(draws.begin(), draws.end(), "4"), 1);  // both A together
    EXPECT_EQ(std::count(draws.begin(), draws.end(), "2"), 1);

    // Filtered and unfiltered, additive and plain of one texture: four keys, four draws.
    first.SetBatch(nullptr);
    // All three planes leave the batch, or their two keys would add draws to the four expected
    // below.
    second.SetBatch(nullptr);
    third.SetBatch(nullptr);
    OverlayTextureGrid grid{2, 2, a};
    UnfilteredGrid plain(m_Batch.get(), grid, 0, false);
    UnfilteredGrid additive(m_Batch.get(), grid, 0, true);
    FilteredGrid filtered(m_Batch.get(), grid, 0, false);
    FilteredGrid filteredAdditive(m_Batch.get(), grid, 0, true);
    // The key's text joins the filter kind, the texture's name in capitals and, for additive
    // overlays, a suffix. A difference in any of these parts splits a run.
    EXPECT_EQ(plain.GetKey().GetText(), "OverlayTexturedUnFiltered_ALPHA.TGA");
    EXPECT_EQ(filteredAdditive.GetKey().GetText(), "OverlayTexturedFiltered_ALPHA.TGA_Additive");
    EXPECT_NE(plain.GetKey(), additive.GetKey());
    EXPECT_NE(plain.GetKey(), filtered.GetKey());
    EXPECT_NE(filtered.GetKey(), filteredAdditive.GetKey());
    EXPECT_EQ(Draws().size(), 4u);
}

TEST_F(OverlayTest, AFixedSizeBillboardKeepsItsPixelsAtAnyZoom) {
    OverlayTextureGrid grid;
    Overlay3DTextureArray fixed(m_Batch.get(), grid, 0, 0xFFFFFFFFu, 3, 2, 0, 16, 1, true, false);
    Overlay3DTextureArray scaled(m_Batch.get(), grid, 0, 0xFFFFFFFFu, 3, 2, 0, 16, 1, false, false);
    // Half of the width of 16 given above.
    EXPECT_EQ(fixed.GetHalfWidth(), 8.0f);
    for (float zoom : {1.0f, 0.25f, 4.0f}) {
        // A larger zoom value shows more of the world. At 4 the scaled billboard shrinks to 16 / 4
        // = 4 pixels and at 0.25 it grows to 64, while the fixed one must work out its size from
        // the current projection each time it writes its vertices.
        m_Camera.SetProjection(MatrixOrthoLH(m_Width * zoom, m_Height * zoom, 1.0f, 100.0f));
        const auto v = Geometry(fixed);
        // Vertices 0 and 2 are the left and right ends of one side, and 0 and 1 its top and
        // bottom, since Pixel counts y downwards.
        EXPECT_NEAR(Pixel(v[2]).x - Pixel(v[0]).x, 16.0f, 1e-3f) << zoom;
        EXPECT_NEAR(Pixel(v[1]).y - Pixel(v[0]).y, 16.0f, 1e-3f) << zoom;
        const auto s = Geometry(scaled);
        EXPECT_NEAR(Pixel(s[2]).x - Pixel(s[0]).x, 16.0f / zoom, 1e-3f) << zoom;
    }
}

TEST_F(OverlayTest, ALineSeenEndOnCollapses) {
    // The line's direction is parallel to the view, so there is no sideways direction to widen it
    // in. Comparing x with exactly 0 also catches a NaN from normalising a zero vector.
    Overlay3DLine line(m_Batch.get(), 0, 0, 0, 0, 0, 5, 2, 0xFF00FF00u, false);  // along the view
    for (const OverlayVertex& v : Geometry(line)) EXPECT_EQ(v.x, 0.0f) << v.y;
    Overlay3DLine across(m_Batch.get(), -1, 0, 0, 1, 0, 0, 2, 0xFF00FF00u, false);
    const auto v = Geometry(across);
    EXPECT_NEAR(std::fabs(v[0].y - v[1].y), 12.0f, 1e-5f);  // width x 3 on each side
    EXPECT_EQ(v[0].colour, 0xFF00FF00u);
}

TEST_F(OverlayTest, TextureGridFramesAndTheirLimits) {
    OverlayTextureGrid grid{4, 4, TextureHandle()};
    // Frame 5 in 4 columns is column 5 % 4 = 1 and row 5 / 4 = 1. Each cell is a quarter of the
    // texture, so it runs from 0.25 to 0.5 both ways. Overlays can be built with no batch, as
    // here.
    UnfilteredGrid frames(nullptr, grid, 5, false);
    EXPECT_EQ(frames.GetULeft(), 0.25f);
    EXPECT_EQ(frames.GetVTop(), 0.25f);
    EXPECT_EQ(frames.GetURight(), 0.5f);
    EXPECT_EQ(frames.GetVBottom(), 0.5f);
    // No columns or rows: one of each, never a division by zero.
    UnfilteredGrid empty(nullptr, {0, 0, TextureHandle()}, 7, false);
    EXPECT_EQ(empty.GetULeft(), 0.0f);
    // The frame number is not limited to the grid: with one column, frame 7 is row 7, so its top
    // lies at 7 / 1, outside the texture.
    EXPECT_EQ(empty.GetVTop(), 7.0f);
    EXPECT_EQ(empty.GetURight(), 1.0f);
}

TEST_F(OverlayTest, APlaneFromANormalFacesAlongIt) {
    const TextureHandle none;
    struct Case {
        Vec3 normal;
    };
    // The normals are not all of unit length, and they include two axes, a diagonal and a negative
    // one. Crossing a normal with a fixed helper vector gives zero when the two are parallel, so
    // these directions test the choice of helper.
    for (const Vec3& n : {Vec3{0, 0, 1}, Vec3{0, 1, 0}, Vec3{1, 1, 1}, Vec3{-2, -2, -2}, Vec3{1, 2, 3}}) {
        OverlayTexturePlane plane(m_Batch.get(), none, 0xFFFFFFFFu, 1, 2, 3, n.x, n.y, n.z, 4, 1);
        // The size of 4 is the full side, and each axis is half of it. The dot products then show
        // that both axes lie in the plane and are at right angles to each other.
        EXPECT_NEAR(Vec3Length(plane.GetAxisU()), 2.0f, 1e-5f) << n.x << n.y << n.z;
        EXPECT_NEAR(Vec3Length(plane.GetAxisV()), 2.0f, 1e-5f);
        EXPECT_NEAR(Vec3Dot(plane.GetAxisU(), n), 0.0f, 1e-5f);
        EXPECT_NEAR(Vec3Dot(plane.GetAxisV(), n), 0.0f, 1e-5f);
        EXPECT_NEAR(Vec3Dot(plane.GetAxisU(), plane.GetAxisV()), 0.0f, 1e-5f);
    }
}

TEST_F(OverlayTest, ABoxHasTwelveEdgesAndSixFaces) {
    RenBounds box;
    box.minimum = {-1, -2, -3};
    box.maximum = {1, 2, 3};
    OverlayBox overlay(box, m_Batch.get(), 0xFF0000FFu, 1.0f);
    EXPECT_EQ(m_Batch->GetOverlayCount(), 18u);
    float length = 0;
    for (size_t i = 0; i < 12; ++i) length += Vec3Length(overlay.GetEdge(i).GetEnd() - overlay.GetEdge(i).GetStart());
    // Four edges run along each direction, with lengths 2, 4 and 6, which makes 48 in all. A
    // doubled or missing edge would usually change the sum.
    EXPECT_NEAR(length, 4 * (2 + 4 + 6), 1e-4f);
    EXPECT_NEAR(overlay.GetFace(0).GetCentre().x, -1.0f, 1e-6f);
    // Faces and edges keep separate colours: the last face takes the new one while the first edge
    // still has the colour given at construction.
    overlay.SetFaceColour(0x80FFFFFFu);
    EXPECT_EQ(overlay.GetFace(5).GetColour(), 0x80FFFFFFu);
    EXPECT_EQ(overlay.GetEdge(0).GetStartColour(), 0xFF0000FFu);
    OverlayBatch edges;
    // The edges move to the other batch and the faces leave theirs without joining it, hence 0 and
    // 12. The local batch is destroyed before the box, so the edges outlive the batch that holds
    // them.
    overlay.ShowEdges(&edges);
    EXPECT_EQ(m_Batch->GetOverlayCount(), 0u);
    EXPECT_EQ(edges.GetOverlayCount(), 12u);
    EXPECT_EQ(Draws().size(), 0u);  // nothing left in this batch: no draw, no lock
}

TEST_F(OverlayTest, ReleaseLeavesEveryOverlayAliveWithoutABatch) {
    auto line = std::make_unique<Overlay3DLine>(m_Batch.get(), 0, 0, 0, 1, 0, 0, 1, 0xFFFFFFFFu, true);
    auto plane = std::make_unique<OverlayTexturePlane>(m_Batch.get(), TextureHandle(), 0xFFFFFFFFu, 0, 0, 0, 0, 0, 1,
                                                       2, 1);
    // Release has to undo the link from both sides: the batch forgets its overlays, and each
    // overlay's batch pointer becomes null.
    m_Batch->Release();
    EXPECT_EQ(line->GetBatch(), nullptr);
    EXPECT_EQ(plane->GetBatch(), nullptr);
    EXPECT_EQ(m_Batch->GetOverlayCount(), 0u);
    EXPECT_TRUE(Draws().empty());  // a released batch draws nothing
    // The batch is destroyed before its former overlays on purpose. An overlay that still pointed
    // to it would reach freed memory when it is destroyed in turn.
    m_Batch.reset();
    line.reset();  // touches no batch
    plane.reset();
}

}  // namespace
