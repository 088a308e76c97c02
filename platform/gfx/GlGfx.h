// The OpenGL backend: the drawing interface of Gfx.h on OpenGL 3.3 core, through libepoxy.
//
// Two kinds of system: one that draws into SDL windows (the game's window, shown on a display)
// and one on EGL without any surface, which draws into images only (pictures in CI and tests,
// headless runs that still rasterise). Both use the same device.
//
// The old conventions live here, once: pixel centres on whole coordinates, clip depth from 0 to
// 1 and render targets whose row 0 is the top row (through clip control when the driver has it,
// else through the position transform of every program's epilogue); clockwise triangles are the
// front ones; pre-transformed vertices bypass any vertex program; an rhw of 0 reads as 1.
//
// Drawing without programs runs stand-ins made from the settings: transforms, pre-transformed
// positions, lighting and the texture-stage operations.
//
// The device is lost while its full-screen window has no focus or is minimised, and when the
// driver reports a reset of the context; Reset refuses while default-pool objects live.
#pragma once

#include <functional>
#include <string>

#include "platform/gfx/DeviceMirror.h"
#include "platform/gfx/Gfx.h"

namespace gfx {

enum class GlSurfaceKind {
    Window,       // SDL windows; SDL's video must be able to start
    Surfaceless,  // EGL without a display
};

// The system, or null with `error` naming what failed ("EGL could not start: ...").
Ref<System> CreateGlSystem(GlSurfaceKind kind, std::string& error);

// The SDL window (an SDL_Window*) that shows a window of the window library; the window layer
// installs it. Without one, or for a window it does not know, a device draws into a hidden
// window of its own.
using GlWindowSource = std::function<void*(WindowHandle window)>;
void SetGlWindowSource(GlWindowSource source);
bool HasGlWindowSource();
GlWindowSource GetGlWindowSource();

// What a GL device offers beyond the interface: the recording device's loss hooks and a few
// facts for tests and benchmarks.
class GlDeviceControl {
public:
    virtual ~GlDeviceControl() = default;
    // The device is lost: Present answers lost, TestCooperativeLevel answers lost
    // `lostAnswers` times (at least once) and not-reset after that.
    virtual void InjectLoss(int lostAnswers = 1) = 0;
    // TestCooperativeLevel answers a driver error until a loss is injected or a Reset succeeds.
    virtual void InjectDriverError() = 0;
    // The driver reports a reset of the context, as after a fault of the GPU: the device is
    // lost, and the Reset that brings it back draws in a new context, into which every object
    // outside the default pool is restored.
    virtual void InjectContextReset() = 0;
    // The next `count` Resets fail even when nothing holds them back.
    virtual void FailNextResets(int count) = 0;
    // Objects of the default pool still alive (the back buffer counted by outside references).
    virtual int LiveDefaultPoolObjects() const = 0;
    // The driver's renderer name.
    virtual std::string RendererName() const = 0;
    // Which of the driver's features the device uses.
    virtual bool UsesClipControl() const = 0;
    virtual bool UsesCompressedTextures() const = 0;
    // Programs linked so far (pairs of a vertex and a pixel program, stand-ins included).
    virtual size_t LinkedProgramCount() const = 0;
    // Waits until every GL command given so far has run.
    virtual void Finish() = 0;
    // Called at each draw handed to GL, with the settings, bindings and constants it draws
    // with (tests look at what the caller had set up for it); none by default.
    virtual void WatchDraws(std::function<void(const DeviceMirror&)> watch) = 0;
};
// The controls of a GL device, null for another backend's device.
GlDeviceControl* GlControlOf(Device* device);

// Driver features a test may take away, to see the fallbacks: no float render targets, no
// compressed textures (CPU decoding instead), no clip control (the epilogue's transform
// instead). Applies to systems made afterwards.
struct GlFeatureMask {
    bool floatTargets = true;
    bool compressedTextures = true;
    bool clipControl = true;
};
void SetGlFeatureMask(const GlFeatureMask& mask);

}  // namespace gfx
