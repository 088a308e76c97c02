// The render device on OpenGL through EGL as the application makes it for the sample level: a
// 640 x 480 back buffer, "ShaderQuality" 3 (the shader-model-2 pipeline's targets), the
// render-target manager's targets made with the device and taken again after a reset, and the
// application's own services and hooks on a copy of the sample installation, drawing off screen.
#pragma once

#include <memory>
#include <string>

#include "game/GameSession.h"
#include "render/device/RenderDevice.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/post/PostProcessManager.h"
#include "render/textures/RenRTManager.h"
#include "tests/app/AppHooksSupport.h"
#include "tests/render/GlRenderDeviceTest.h"

class GlAppDeviceTest : public gltest::GlRenderDeviceTest {
protected:
    std::string DisplayMode() const override { return "640 480 60 X8R8G8B8"; }
    RenderSettingsHooks Settings() const override {
        RenderSettingsHooks settings;
        settings.forcedFSAA = [] { return 0; };
        settings.shaderQuality = [] { return 3; };
        return settings;
    }
    void BeforeDevice() override {
        RenderDeviceHooks hooks;
        hooks.acquirePipelineTargets = &RenPipelineManager::AcquireActiveTargets;
        RenderDevice::SetHooks(hooks);
        RenderDevice::SetTargetManagerHooks([] { RenRTManager::Instance()->CreateTargets(); },
                                            [] {
                                                if (RenRTManager* m = RenRTManager::Existing()) m->ReleaseAll();
                                            });
    }
    void AfterDevice() override {
        m_Hooks.reset();
        RenRTManager::DestroyInstance();
    }
    // As the application shuts down: the pipelines (and the targets they hold) go before the
    // device deletes the targets.
    void TearDown() override {
        GameSession::DestroyCurrent();
        RenPipelineManager::DestroyInstance();
        PostProcessManager::DestroyInstance();
        GlRenderDeviceTest::TearDown();
    }

    // The application with its own services, its game window drawn into off screen.
    AppGame& MakeApp() {
        m_Hooks = std::make_unique<AppHooks>();
        gfx::SetGlWindowSource(nullptr);
        AppGame& app = m_Hooks->Get();
        app.CreateGameWindow();
        return app;
    }

    std::unique_ptr<AppHooks> m_Hooks;
};
