// The frame-rate graph overlay: the frame rate of the last 600 drawn frames as a line over the
// scene, with reference lines at 20, 30, 45 and 60 frames per second, and, while adaptive
// performance is on, the renderer's adaptive factor (times 60) as a second line. The geometry
// is made once; each frame rewrites only the heights of one or two lines.
#pragma once

#include <array>
#include <cstddef>

#include "platform/math/MathTypes.h"

namespace gfx {
class Device;
}

class FrameRateGraph {
public:
    static constexpr size_t kSampleCount = 600;
    static constexpr size_t kReferenceVertexCount = 14;
    static constexpr float kWidth = 1024.0f;

    // Zero histories; x fixed along 1024 units of width.
    FrameRateGraph();

    // Appends the frame rate (and, while adaptive performance is on, the factor times 60),
    // dropping the oldest value of each history that grows, and refreshes the line heights.
    void AddFrame(float framesPerSecond, bool adaptive, float adaptiveFactor);

    const std::array<float, kSampleCount>& GetFrameRates() const { return m_FrameRates; }
    const std::array<float, kSampleCount>& GetAdaptiveFactors() const { return m_Adaptive; }
    const std::array<Vec3, kSampleCount>& GetFrameRateLine() const { return m_FrameRateLine; }
    const std::array<Vec3, kSampleCount>& GetAdaptiveLine() const { return m_AdaptiveLine; }
    static const std::array<Vec3, kReferenceVertexCount>& GetReferenceLines();

    // Identity world, a look-at along +z from (512, 115.2, -1), and an orthographic projection
    // 1126.4 wide and 256 high from 0.1 to 10.
    static Matrix44 GetViewTransform();
    static Matrix44 GetProjection();

    // Draws the reference lines (white), the frame-rate line (yellow) and, while adaptive
    // performance is on, the factor's line (red) as unlit-by-texture wireframe lines with
    // the graph's own transforms, then puts back solid fill, lighting off and no ambient.
    void Draw(gfx::Device& device, bool adaptive) const;

    // The graph drawn by the session's render step; made on first use, kept for the program.
    static FrameRateGraph& Instance();

private:
    std::array<float, kSampleCount> m_FrameRates{};
    std::array<float, kSampleCount> m_Adaptive{};
    std::array<Vec3, kSampleCount> m_FrameRateLine{};
    std::array<Vec3, kSampleCount> m_AdaptiveLine{};
};
