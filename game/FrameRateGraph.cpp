#include "game/FrameRateGraph.h"

#include <algorithm>

#include "platform/math/Math.h"

namespace {

void Push(std::array<float, FrameRateGraph::kSampleCount>& history, float value,
          std::array<Vec3, FrameRateGraph::kSampleCount>& line) {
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
        m_FrameRateLine[i] = m_AdaptiveLine[i] = {x, 0.0f, 0.0f};
        x += 1.7066667f;
    }
}

void FrameRateGraph::AddFrame(float framesPerSecond, bool adaptive, float adaptiveFactor) {
    Push(m_FrameRates, framesPerSecond, m_FrameRateLine);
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
    return MatrixOrthoLH(1126.4f, 256.0f, 0.1f, 10.0f);
}
