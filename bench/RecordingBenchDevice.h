// The render device of a benchmark on the recording backend with its call log off: nothing is
// drawn or kept, so what is timed is the engine's side of each call.
#pragma once

#include "platform/gfx/RecordingGfx.h"
#include "render/device/RenderDevice.h"

// Sets the recording system as the one devices are made on and makes the render device on it.
inline void StartRecordingDevice() {
    gfx::SetSystemFactory([] {
        auto* system = new gfx::RecordingSystem();
        system->Log().SetOn(false);
        return gfx::Ref<gfx::System>(system);
    });
    RenderDevice& device = RenderDevice::Instance();
    if (device.CreateD3D()) device.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
}
