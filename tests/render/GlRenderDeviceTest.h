// Picture tests that draw through the render device as the game makes it: the render device on
// the program's EGL system, the fixed render objects, and optionally an adapter whose only
// display mode the test chooses (the back buffer's size). Without EGL a test skips; under
// CI=true it fails instead.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/states/FixedRenderObjects.h"
#include "tests/platform/gfx/GlTestSupport.h"

namespace gltest {

class GlRenderDeviceTest : public GlDeviceTest {
protected:
    // The adapter's only display mode, "<width> <height> <refresh> <format>"; empty: the default
    // adapter's.
    virtual std::string DisplayMode() const { return {}; }
    // The settings the device reads; by default no forced anti-aliasing.
    virtual RenderSettingsHooks Settings() const {
        RenderSettingsHooks settings;
        settings.forcedFSAA = [] { return 0; };
        return settings;
    }

    // Called once the settings are in place, before the render device makes its device; and
    // once the render device is gone, before the system goes.
    virtual void BeforeDevice() {}
    virtual void AfterDevice() {}

    void SetUp() override {
        const std::string mode = DisplayMode();
        if (!mode.empty()) {
            if (const char* previous = std::getenv("TOLVENAR_GFX_CONFIG")) m_PreviousConfig = previous;
            // One file per test program: tests of other modes run beside it.
            m_ConfigPath =
                ::testing::TempDir() + "render_device_test_gfx_" + std::to_string(::getpid()) + ".cfg";
            const std::string& path = m_ConfigPath;
            std::ofstream(path) << "adapter 1234 1 2.0 Picture Test Adapter\n"
                                << "desktop " << mode << "\nmode " << mode << "\n";
            setenv("TOLVENAR_GFX_CONFIG", path.c_str(), 1);
            m_ConfigSet = true;
        }
        GlDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The render device makes its own device on the same system, as the game does.
        device = nullptr;
        gfx::SetSystemFactory([this] { return system; });
        SetRenderSettingsHooks(Settings());
        // Fixed objects an earlier test left hold nothing for this device: made afresh.
        DestroyFixedRenderObjects();
        CreateFixedRenderObjects();
        BeforeDevice();
        RenderDevice& renderDevice = RenderDevice::Instance();
        ASSERT_TRUE(renderDevice.CreateD3D());
        renderDevice.CreateForWindow(reinterpret_cast<WindowHandle>(0x5A5A));
        if (!renderDevice.GetDevice()) {
            if (InCi()) FAIL() << "the OpenGL backend made no device";
            GTEST_SKIP() << "the OpenGL backend made no device here";
        }
        device = Ref<Device>(renderDevice.GetDevice());
        Ref<Surface> back;
        ASSERT_EQ(device->GetBackBuffer(0, back), kOk);
        width_ = back->GetDesc().width;
        height_ = back->GetDesc().height;
    }

    void TearDown() override {
        device = nullptr;
        RenderDevice::DestroyInstance();
        AfterDevice();
        DestroyFixedRenderObjects();
        SetRenderSettingsHooks({});
        gfx::SetSystemFactory(nullptr);
        GlDeviceTest::TearDown();
        if (m_ConfigSet) {
            if (m_PreviousConfig.empty())
                unsetenv("TOLVENAR_GFX_CONFIG");
            else
                setenv("TOLVENAR_GFX_CONFIG", m_PreviousConfig.c_str(), 1);
            std::remove(m_ConfigPath.c_str());
        }
    }

private:
    std::string m_PreviousConfig;
    std::string m_ConfigPath;
    bool m_ConfigSet = false;
};

}  // namespace gltest
