// Picture tests of the per-light shaders and their implementations: a square on z = 0 facing a
// camera 5 units away (field of view kFov), the frame's matrices and atmosphere set as a frame
// sets them, and the check of a few pixels against the colour the test computes for the world
// point under each.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/math/Math.h"
#include "render/device/ShaderPrograms.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenLightTexLookups.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShader.h"
#include "tests/render/GlRenderDeviceTest.h"
#include "tests/support/DataRootGuard.h"

namespace glsquare {

constexpr float kFov = 1.0f;

// The rigid model layout (48 bytes): position, normal, colour, coordinate, tangent.
struct ModelVertex {
    float position[3];
    float normal[3];
    uint32_t colour;
    float uv[2];
    float tangent[3];
};
static_assert(sizeof(ModelVertex) == 48);

struct Rgb {
    float r, g, b;
};
inline Rgb Texel(uint32_t argb) {
    return {float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f, float(argb & 0xFF) / 255.0f};
}

// The square's four corners (a strip), normal (0, 0, -1), tangent (1, 0, 0), in that colour.
inline void SquareVertices(uint32_t colour, ModelVertex (&v)[4]) {
    const float corners[4][2] = {{-3, -3}, {-3, 3}, {3, -3}, {3, 3}};
    for (int i = 0; i < 4; ++i)
        v[i] = ModelVertex{{corners[i][0], corners[i][1], 0}, {0, 0, -1}, colour,
                           {corners[i][0] > 0 ? 1.0f : 0.0f, corners[i][1] > 0 ? 0.0f : 1.0f}, {1, 0, 0}};
}

class GlSquareTest : public gltest::GlRenderDeviceTest {
protected:
    // The device, the camera and the frame's state; the scene is begun by the test's own set-up.
    void SetUp() override {
        GlRenderDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Programs current on an earlier test's device are not current on this one.
        ReleaseRenderGlobals();
        camera.SetView(MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0}));
        camera.SetProjection(MatrixPerspectiveFovLH(kFov, float(width_) / float(height_), 1.0f, 200.0f));
        camera.MakeCurrent();
        FrameViewProjection = camera.GetView() * camera.GetProjection();
        FrameViewProjectionTransposed = MatrixTranspose(FrameViewProjection);
        RenAtmosphere::Instance().UpdateScatteringConstants(false);
        CurrentPassId = 5;
        LightPassTerms = 2;
    }

    void TearDown() override {
        RenShader::EndCurrent();
        CurrentLight = nullptr;
        CurrentPassId = 0;
        LightPassTerms = 2;
        RenLightTexLookups::DestroyInstance();
        RenAtmosphere::DestroyInstance();
        GlRenderDeviceTest::TearDown();
    }

    // The world point on z = 0 under the centre of pixel (x, y).
    Vec3 WorldAt(uint32_t x, uint32_t y) const {
        const float nx = (float(x) + 0.5f) / float(width_) * 2.0f - 1.0f;
        const float ny = 1.0f - (float(y) + 0.5f) / float(height_) * 2.0f;
        const float h = std::tan(kFov * 0.5f) * 5.0f;
        return {nx * h * float(width_) / float(height_), ny * h, 0.0f};
    }

    // Reads back and compares three pixels with `expected(world point)`, within 3/255.
    void Check(const std::function<Rgb(const Vec3&)>& expected) {
        const gltest::Image image = ReadBack();
        for (const auto& [x, y] : {std::pair{width_ / 2, height_ / 2}, std::pair{width_ / 3, height_ / 2 + 3},
                                   std::pair{width_ * 2 / 3, height_ / 3}}) {
            const Rgb e = expected(WorldAt(x, y));
            const uint32_t actual = image[size_t(y) * width_ + x];
            const float channels[3] = {e.r, e.g, e.b};
            for (int c = 0; c < 3; ++c) {
                const int a = int((actual >> (16 - 8 * c)) & 0xFF);
                const int want = int(std::lround(std::clamp(channels[c], 0.0f, 1.0f) * 255.0f));
                EXPECT_LE(std::abs(a - want), 3) << std::hex << "pixel " << actual << " channel " << c << std::dec
                                                 << " at " << x << "," << y << " expected " << want;
            }
        }
    }

    DataRootGuard m_Root{std::string(ENGINE_SOURCE_DIR) + "/data"};
    RenCamera camera;
};

}  // namespace glsquare
