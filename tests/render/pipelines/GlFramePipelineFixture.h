// The frame pipelines' picture tests on OpenGL through EGL: a 640 x 480 back buffer, the
// render-target manager made with the device (its float scene targets too, "ShaderQuality" 3),
// the active pipeline asked for its targets again after a reset, and the settings of a frame
// with stencil shadows and two dynamic lights. The test drawers draw pre-transformed quads.
#pragma once

#include <cstdint>
#include <string>

#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/textures/RenRTManager.h"
#include "tests/render/GlRenderDeviceTest.h"
#include "tests/support/DataRootGuard.h"

namespace frametest {

class GlFramePipelineTest : public gltest::GlRenderDeviceTest {
protected:
    std::string DisplayMode() const override { return "640 480 60 X8R8G8B8"; }
    RenderSettingsHooks Settings() const override {
        RenderSettingsHooks settings;
        settings.forcedFSAA = [] { return 0; };
        settings.shadows = [] { return 3; };
        settings.graphicsDynamicLights = [] { return 2; };
        // The render-target manager makes the float scene targets while "ShaderQuality" picks
        // the shader-model-2 pipeline.
        settings.shaderQuality = [] { return 3; };
        return settings;
    }
    void BeforeDevice() override {
        // The device asks the active pipeline for its targets again after a reset.
        RenderDeviceHooks hooks;
        hooks.isGamePaused = [] { return false; };
        hooks.setGamePaused = [](bool, bool) {};
        hooks.acquirePipelineTargets = &RenPipelineManager::AcquireActiveTargets;
        RenderDevice::SetHooks(hooks);
        RenderDevice::SetTargetManagerHooks([] { RenRTManager::Instance()->CreateTargets(); },
                                            [] {
                                                if (RenRTManager* m = RenRTManager::Existing())
                                                    m->ReleaseAll();
                                            });
    }
    void AfterDevice() override {
        RenderDevice::SetHooks({});
        RenRTManager::DestroyInstance();
        RenderDevice::SetTargetManagerHooks(nullptr, nullptr);
    }

    DataRootGuard m_Root{std::string(ENGINE_SOURCE_DIR) + "/data"};
};

// What the test drawers draw with: no programs, no texture, pre-transformed vertices.
inline void UseQuadFormat(gfx::Device& device) {
    device.SetVertexShader(nullptr);
    device.SetPixelShader(nullptr);
    device.SetTexture(0, nullptr);
    device.SetFVF(gltest::kTVertexFvf);
}

// A pre-transformed quad over the pixel columns x0 to x1 and the whole height, at depth z.
inline void DrawQuad(gfx::Device& device, float x0, float x1, float height, uint32_t colour,
                     float z) {
    const gltest::TVertex v[4] = {{x0 - 0.5f, -0.5f, z, 1, colour, 0, 0},
                                  {x1 - 0.5f, -0.5f, z, 1, colour, 1, 0},
                                  {x0 - 0.5f, height - 0.5f, z, 1, colour, 0, 1},
                                  {x1 - 0.5f, height - 0.5f, z, 1, colour, 1, 1}};
    device.DrawPrimitiveUP(gfx::kPtTriangleStrip, 2, v, sizeof(gltest::TVertex));
}

}  // namespace frametest
