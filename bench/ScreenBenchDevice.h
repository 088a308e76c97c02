// The render device of a 2-D benchmark, 1024 x 768, on the backend asked for (the recording one
// with its call log off, to count draws; EGL, to time them), with the data root and the
// user-interface folder in a folder of the benchmark's; everything is put back when it goes.
#pragma once

#include <string>

#include "core/DirectoryNode.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/os/Backends.h"
#include "render/device/RenderDevice.h"
#include "render/screen/ScreenSprite.h"
#include "render/states/FixedRenderObjects.h"

class ScreenBenchDevice {
public:
    ScreenBenchDevice(plat::GfxBackend backend, const std::string& folder) : m_SavedRoot(DataRootNode().GetName()) {
        plat::BackendChoice choice;
        choice.gfx = backend;
        plat::SetProgramBackends(choice);
        if (backend == plat::GfxBackend::Recording) {
            m_Recording = gfx::Ref<gfx::RecordingSystem>(new gfx::RecordingSystem());
            m_Recording->Log().SetOn(false);
            gfx::Ref<gfx::RecordingSystem> recording = m_Recording;
            gfx::SetSystemFactory([recording] { return gfx::Ref<gfx::System>(recording); });
        }
        DataRootNode().SetName(folder);
        SetUserInterfaceFolderSource([] { return DataRootNode().GetFullPath() + "UI\\"; });
        CreateFixedRenderObjects();
        RenderDevice& renderer = RenderDevice::Instance();
        if (renderer.CreateD3D()) {
            renderer.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
            renderer.SetDisplayMode(nullptr, -1, 1024, 768, -1, -1);
        }
    }
    ~ScreenBenchDevice() {
        RenderDevice::DestroyInstance();
        DestroyFixedRenderObjects();
        SetUserInterfaceFolderSource(nullptr);
        DataRootNode().SetName(m_SavedRoot);
        gfx::SetSystemFactory(nullptr);
        plat::SetProgramBackends({});
    }
    ScreenBenchDevice(const ScreenBenchDevice&) = delete;
    ScreenBenchDevice& operator=(const ScreenBenchDevice&) = delete;

    // Null when the backend made no device.
    gfx::Device* Get() const { return RenderDevice::Instance().GetDevice(); }
    // The draws the recording device has made so far; 0 on another backend.
    uint64_t DrawCount() const {
        return m_Recording && m_Recording->CurrentDevice() ? m_Recording->CurrentDevice()->DrawCount() : 0;
    }

private:
    std::string m_SavedRoot;
    gfx::Ref<gfx::RecordingSystem> m_Recording;
};
