// The recording device for the targets whose readers make meshes and their buffers: started once
// per process. Only targets that link the renderer's device include this.
#pragma once

#include "platform/gfx/RecordingGfx.h"
#include "render/device/RenderDevice.h"

namespace fuzz {

inline void StartRecordingDevice() {
    static const bool started = [] {
        gfx::SetSystemFactory([] { return gfx::Ref<gfx::System>(new gfx::RecordingSystem()); });
        RenderDevice& device = RenderDevice::Instance();
        if (device.CreateD3D()) device.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
        return true;
    }();
    (void)started;
}

}  // namespace fuzz
