/*
 * Scrolls two 600-value histories and draws them as lines over a fixed grid. The constructor lays
 * out x once; AddFrame then shifts the values and copies them into the y of the vertices that Draw
 * hands to the device. Heights are in frames per second, so data, grid and projection share one
 * scale.
 */
#include "game/FrameRateGraph.h"

#include <algorithm>

#include "platform/gfx/Gfx.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/math/Math.h"

namespace {

void Push(std::array<float, FrameRateGraph::kSampleCount>& history, float value,
          std::array<Vec3, FrameRateGraph::kSampleCount>& line) {
    // The ranges overlap, which std::copy allows because the destination starts before the source.
    std::copy(history.begin() + 1, history.end(), history.begin());
    history.back() = value;
    for (size_t i = 0; i < history.size(); ++i) line[i].y = history[i];
}

}  // namespace

FrameRateGraph& FrameRateGraph::Instance() {
    static auto* graph = new FrameRateGraph;
    return *graph;
}

FrameRateGraph::FrameRateGraph() {
    // Each x adds 1024 / 600 to the one before, in single precision.
    float x = 0.0f;
    for (size_t i = 0; i < kSampleCount; ++i) {
        // The last point lands near 599 * 1.7067 = 1022.3, just inside the 1024 width.
        m_FrameRateLine[i] = m_AdaptiveLine[i] = {x, 0.0f, 0.0f};
        x += 1.7066667f;
    }
}

void FrameRateGraph::AddFrame(float framesPerSecond, bool adaptive, float adaptiveFactor) {
    Push(m_FrameRates, framesPerSecond, m_FrameRateLine);
    // A factor of 1 sits on the 60 line. While adaptive is false this history stands still, so its
    // points then stop matching the frames of the other line.
    if (adaptive) Push(m_Adaptive, adaptiveFactor * 60.0f, m_AdaptiveLine);
}

const std::array<Vec3, FrameRateGraph::kReferenceVertexCount>& FrameRateGraph::GetReferenceLines() {
    // Seven segments: the frame, then the 20, 30, 45 and 60 frames-per-second lines.
    // clang-format off
    static const std::array<Vec3, kReferenceVertexCount> lines = {{
        {0, 0, 0}, {kWidth, 0, 0},
        {0, 0, 0}, {0, 60, 0},
        {kWidth, 0, 0}, {kWidth, 60, 0},
        {0, 20, 0}, {kWidth, 20, 0},
        {0, 30, 0}, {kWidth, 30, 0},
        {0, 45, 0}, {kWidth, 45, 0},
        {0, 60, 0}, {kWidth, 60, 0},
    }};
    // clang-format on
    return lines;
}

Matrix44 FrameRateGraph::GetViewTransform() {
    return MatrixLookAtLH({512.0f, 115.2f, -1.0f}, {512.0f, 115.2f, 0.0f}, {0, 1, 0});
}

Matrix44 FrameRateGraph::GetProjection() {
    // Around the view's centre this shows x from -51.2 to 1075.2 and y from -12.8 to 243.2; a
    // higher rate runs off the top.
    return MatrixOrthoLH(1126.4f, 256.0f, 0.1f, 10.0f);
}

namespace {

gfx::Material Plain(float r, float g, float b, float a) {
    const gfx::ColorValue colour{r, g, b, a};
    return {colour, colour, colour, colour, 0.0f};
}

}  // namespace

void FrameRateGraph::Draw(gfx::Device& device, bool adaptive) const {
    device.SetTexture(0, nullptr);
    device.SetTexture(1, nullptr);
    device.SetRenderState(gfx::kRsAlphaBlendEnable, 0);
    device.SetRenderState(gfx::kRsAlphaTestEnable, 0);
    device.SetRenderState(gfx::kRsFillMode, gfx::kFillWireframe);
    device.SetRenderState(gfx::kRsZEnable, 0);
    // Without shaders the fixed pipeline runs, which the material and transforms below rely on.
    device.SetPixelShader(nullptr);
    device.SetVertexShader(nullptr);
    device.SetFVF(gfx::kFvfXyz);
    device.SetRenderState(gfx::kRsAmbient, 0xFFFFFFFFu);
    device.SetRenderState(gfx::kRsLighting, 1);
    device.SetTransform(gfx::kTransformWorld, Matrix44{});
    device.SetTransform(gfx::kTransformView, GetViewTransform());
    device.SetTransform(gfx::kTransformProjection, GetProjection());

    const auto& reference = GetReferenceLines();
    device.SetMaterial(Plain(1, 1, 1, 1));
    device.DrawPrimitiveUP(gfx::kPtLineList, kReferenceVertexCount / 2, reference.data(), sizeof(Vec3));
    device.SetMaterial(Plain(1, 1, 0, 0));
    // A strip of 600 points makes 599 segments, while the reference list above takes two vertices
    // for each line.
    device.DrawPrimitiveUP(gfx::kPtLineStrip, kSampleCount - 1, m_FrameRateLine.data(), sizeof(Vec3));
    if (adaptive) {
        device.SetMaterial(Plain(1, 0, 0, 0));
        device.DrawPrimitiveUP(gfx::kPtLineStrip, kSampleCount - 1, m_AdaptiveLine.data(), sizeof(Vec3));
    }

    // Depth testing stays off, and the textures, shaders and transforms stay as set here, so
    // whatever draws next must set its own.
    device.SetRenderState(gfx::kRsFillMode, gfx::kFillSolid);
    device.SetRenderState(gfx::kRsLighting, 0);
    device.SetRenderState(gfx::kRsAmbient, 0);
}
