// The render device of a GL benchmark on EGL, with the installation's data read from the source
// tree (the benchmark defines ENGINE_SOURCE_DIR): set up in two steps, so that a benchmark can
// add its own hooks between them, and taken down in one.
#pragma once

#include <string>

#include "core/DirectoryNode.h"
#include "platform/gfx/GlGfx.h"
#include "platform/os/Backends.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/scene/RenAtmosphere.h"
#include "render/states/FixedRenderObjects.h"

// The GL backend on EGL as the program's, the data root in the source tree, and `settings`.
inline void UseEglBackend(const RenderSettingsHooks& settings) {
    plat::BackendChoice choice;
    choice.gfx = plat::GfxBackend::Egl;
    plat::SetProgramBackends(choice);
    DataRootNode().SetName(std::string(ENGINE_SOURCE_DIR) + "/data");
    SetRenderSettingsHooks(settings);
}

// The fixed render objects and the render device for `window`: the device's GL control, or null
// with `error` saying what is missing.
inline gfx::GlDeviceControl* MakeEglDevice(gfx::WindowHandle window, std::string& error) {
    CreateFixedRenderObjects();
    RenderDevice& device = RenderDevice::Instance();
    if (!device.CreateD3D()) return (error = "no graphics system"), nullptr;
    device.CreateForWindow(window);
    if (!device.GetDevice()) return (error = "no device"), nullptr;
    gfx::GlDeviceControl* control = gfx::GlControlOf(device.GetDevice());
    if (!control) error = "not an OpenGL device";
    return control;
}

// What the two made and set, gone: the atmosphere, the device, the fixed objects, the settings
// and the backends.
inline void EndEglDevice() {
    RenAtmosphere::DestroyInstance();
    RenderDevice::DestroyInstance();
    DestroyFixedRenderObjects();
    SetRenderSettingsHooks({});
    plat::SetProgramBackends(plat::BackendChoice{});
}
