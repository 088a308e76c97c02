// The graphics layer: one System (adapters, modes, device creation) and the Devices it makes,
// with the objects a device creates. Callers see only these abstract classes; a backend
// (the recording backend here, an OpenGL one later) implements them.
//
// Objects are counted by reference. A creating call fills a Ref<T> and answers a Result;
// the object goes when its last Ref does. Surfaces that belong to a texture or swap chain
// share their owner's count, so a level surface keeps its texture alive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/gfx/GfxTypes.h"
#include "platform/math/MathTypes.h"
#include "platform/os/RefCounted.h"

namespace gfx {

// Device objects are counted by reference (see platform/os/RefCounted.h).
using Resource = plat::RefCounted;
template <class T>
using Ref = plat::Ref<T>;

class Surface : public Resource {
public:
    virtual SurfaceDesc GetDesc() const = 0;
    // Null rect: the whole surface. Render targets and back buffers cannot be locked: their
    // pixels come back through Device::GetRenderTargetData.
    virtual Result LockRect(LockedRect& out, const Rect* rect, uint32_t flags) = 0;
    virtual Result UnlockRect() = 0;
};

class Texture : public Resource {
public:
    virtual uint32_t GetLevelCount() const = 0;
    virtual Result GetLevelDesc(uint32_t level, SurfaceDesc& out) const = 0;
    virtual Result GetSurfaceLevel(uint32_t level, Ref<Surface>& out) = 0;
    virtual Result LockRect(uint32_t level, LockedRect& out, const Rect* rect, uint32_t flags) = 0;
    virtual Result UnlockRect(uint32_t level) = 0;
};

class VertexBuffer : public Resource {
public:
    virtual uint32_t GetLength() const = 0;
    virtual uint32_t GetPool() const = 0;
    // Offset and size 0 lock the whole buffer.
    virtual Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual Result Unlock() = 0;
};

class IndexBuffer : public Resource {
public:
    virtual uint32_t GetLength() const = 0;
    virtual uint32_t GetPool() const = 0;
    virtual uint32_t GetFormat() const = 0;
    virtual Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual Result Unlock() = 0;
};

// A recorded set of device states; a reset destroys it.
class StateBlock : public Resource {
public:
    virtual Result Capture() = 0;
    virtual Result Apply() = 0;
};

class VertexDeclaration : public Resource {};
class VertexShader : public Resource {};
class PixelShader : public Resource {};

// Screen text drawn straight into the current target in pixels; a reset destroys it.
class Font : public Resource {
public:
    virtual FontDesc GetDesc() const = 0;
    // Answers the height of the drawn text, 0 when nothing was drawn.
    virtual int DrawText(const std::wstring& text, const Rect& rect, uint32_t format, uint32_t colour) = 0;
};

class Device : public Resource {
public:
    // ---- Loss and presentation
    // kOk while usable; kErrDeviceLost while lost; kErrDeviceNotReset once Reset may succeed.
    virtual Result TestCooperativeLevel() = 0;
    virtual Result Reset(PresentParameters& params) = 0;
    // Null rects: the whole back buffer; a null window: the device window.
    virtual Result Present(const Rect* source, const Rect* dest, WindowHandle window) = 0;

    // ---- Frame
    // count 0 and null rects clear the whole viewport.
    virtual Result Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t colour, float z,
                         uint32_t stencil) = 0;
    virtual Result BeginScene() = 0;
    virtual Result EndScene() = 0;
    virtual Result SetTransform(uint32_t state, const Matrix44& matrix) = 0;
    virtual Result GetTransform(uint32_t state, Matrix44& out) = 0;
    virtual Result SetViewport(const Viewport& viewport) = 0;
    virtual Result GetViewport(Viewport& out) = 0;

    // ---- Targets and surfaces
    virtual Result GetBackBuffer(uint32_t index, Ref<Surface>& out) = 0;
    // Render target 0 cannot be null; setting it makes the viewport the target's size.
    virtual Result SetRenderTarget(uint32_t index, Surface* surface) = 0;
    virtual Result GetRenderTarget(uint32_t index, Ref<Surface>& out) = 0;
    virtual Result CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                               Ref<Surface>& out) = 0;
    // Copies a render target into a system-memory surface of the same size and format.
    virtual Result GetRenderTargetData(Surface* target, Surface* dest) = 0;
    // Copies between two default-pool surfaces of one format, scaling to the destination rect.
    virtual Result StretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect) = 0;

    // ---- Objects
    // levels 0: the whole chain down to 1x1.
    virtual Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                 uint32_t pool, Ref<Texture>& out) = 0;
    virtual Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                      Ref<VertexBuffer>& out) = 0;
    virtual Result CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                     Ref<IndexBuffer>& out) = 0;
    virtual Result CreateStateBlock(uint32_t type, Ref<StateBlock>& out) = 0;
    // The table ends with kVertexElementEnd.
    virtual Result CreateVertexDeclaration(const VertexElement* elements, Ref<VertexDeclaration>& out) = 0;
    virtual Result CreateVertexShader(const uint32_t* code, size_t words, Ref<VertexShader>& out) = 0;
    virtual Result CreatePixelShader(const uint32_t* code, size_t words, Ref<PixelShader>& out) = 0;
    virtual Result CreateFont(const FontDesc& desc, Ref<Font>& out) = 0;
};

class System : public Resource {
public:
    virtual uint32_t GetAdapterCount() = 0;
    virtual Result GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier& out) = 0;
    virtual Result GetDeviceCaps(uint32_t adapter, uint32_t deviceType, Caps& out) = 0;
    virtual uint32_t GetAdapterModeCount(uint32_t adapter, uint32_t format) = 0;
    virtual Result EnumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index, DisplayMode& out) = 0;
    // The mode the desktop is in.
    virtual Result GetAdapterDisplayMode(uint32_t adapter, DisplayMode& out) = 0;
    // Fills params' zero back-buffer fields the way the device chose them.
    virtual Result CreateDevice(uint32_t adapter, uint32_t deviceType, WindowHandle focusWindow, uint32_t flags,
                                PresentParameters& params, Ref<Device>& out) = 0;
};

// The graphics system of the running program: the installed factory's, else the recording
// backend's with the adapters of its configuration (RecordingConfigFromEnvironment). Null
// when none can be made.
Ref<System> CreateSystem();
using SystemFactory = std::function<Ref<System>()>;
// Empty restores the default. Tests install one that hands out a configured recording system.
void SetSystemFactory(SystemFactory factory);

}  // namespace gfx
