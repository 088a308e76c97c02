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
#include <utility>
#include <vector>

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

// A texture of any kind, as a texture stage takes it.
class BaseTexture : public Resource {
public:
    // kRTypeTexture, kRTypeCubeTexture or kRTypeVolumeTexture.
    virtual uint32_t GetType() const = 0;
    virtual uint32_t GetLevelCount() const = 0;
    virtual uint32_t GetPool() const = 0;
};

// Locks of a level (or a face's level) are exclusive: a second lock before the unlock is refused.
class Texture : public BaseTexture {
public:
    uint32_t GetType() const override { return kRTypeTexture; }
    virtual Result GetLevelDesc(uint32_t level, SurfaceDesc& out) const = 0;
    virtual Result GetSurfaceLevel(uint32_t level, Ref<Surface>& out) = 0;
    virtual Result LockRect(uint32_t level, LockedRect& out, const Rect* rect, uint32_t flags) = 0;
    virtual Result UnlockRect(uint32_t level) = 0;
};

// Six square faces (CubeFace order), each with the same chain of levels.
class CubeTexture : public BaseTexture {
public:
    uint32_t GetType() const override { return kRTypeCubeTexture; }
    virtual Result GetLevelDesc(uint32_t level, SurfaceDesc& out) const = 0;
    virtual Result GetCubeMapSurface(uint32_t face, uint32_t level, Ref<Surface>& out) = 0;
    virtual Result LockRect(uint32_t face, uint32_t level, LockedRect& out, const Rect* rect, uint32_t flags) = 0;
    virtual Result UnlockRect(uint32_t face, uint32_t level) = 0;
};

// Levels of width x height x depth texels, rows then slices.
class VolumeTexture : public BaseTexture {
public:
    uint32_t GetType() const override { return kRTypeVolumeTexture; }
    virtual Result GetLevelDesc(uint32_t level, VolumeDesc& out) const = 0;
    // Null box: the whole level.
    virtual Result LockBox(uint32_t level, LockedBox& out, const Box* box, uint32_t flags) = 0;
    virtual Result UnlockBox(uint32_t level) = 0;
};

class VertexBuffer : public Resource {
public:
    virtual uint32_t GetLength() const = 0;
    virtual uint32_t GetPool() const = 0;
    virtual VertexBufferDesc GetDesc() const = 0;
    // Offset and size 0 lock the whole buffer; a range past the end is refused. Locks are
    // exclusive.
    virtual Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual Result Unlock() = 0;
};

class IndexBuffer : public Resource {
public:
    virtual uint32_t GetLength() const = 0;
    virtual uint32_t GetPool() const = 0;
    virtual uint32_t GetFormat() const = 0;
    virtual IndexBufferDesc GetDesc() const = 0;
    // As for vertex buffers. Unlock measures the indices written (see DrawChecks.h), so that
    // draws reading past the bound vertices are refused.
    virtual Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual Result Unlock() = 0;
};

// A recorded set of device settings, from CreateStateBlock (every setting of its type, as the
// device holds them) or from BeginStateBlock / EndStateBlock (the settings made in between).
// Capture re-reads the current values of the settings it holds; Apply makes them current again.
// It holds a reference to every object among its settings. A reset destroys it: Reset is
// refused while one lives.
class StateBlock : public Resource {
public:
    virtual Result Capture() = 0;
    virtual Result Apply() = 0;
};

class VertexDeclaration : public Resource {
public:
    // The elements, without the end marker.
    virtual std::vector<VertexElement> GetElements() const = 0;
};

// Programs built from program text (ProgramContract.h); they survive a reset.
class VertexShader : public Resource {};
class PixelShader : public Resource {};

// Screen text drawn straight into the current target in pixels; a reset destroys it.
class Font : public Resource {
public:
    virtual FontDesc GetDesc() const = 0;
    // Answers the height of the drawn text, 0 when nothing was drawn.
    virtual int DrawText(const std::wstring& text, const Rect& rect, uint32_t format, uint32_t colour) = 0;
};

// The device of the drawing interface.
//
// Settings, bindings and constants are kept by the device and read back with the Get calls; a
// reset returns every one of them to its starting value (GfxStates.h) and unbinds everything.
// Numbers out of range (states, samplers, stages, streams, registers, planes) are refused with
// kErrInvalidCall and change nothing.
//
// The device holds a reference to every object bound to it (textures, stream sources, indices,
// the declaration, programs, render targets): an object released while bound goes only when it
// is unbound.
//
// While the device is lost, calls other than creation, Reset and TestCooperativeLevel succeed
// and draw nothing; a state block whose recording saw the loss is not made.
class Device : public Resource {
public:
    // ---- Loss and presentation
    // kOk while usable; kErrDeviceLost while lost; kErrDeviceNotReset once Reset may succeed.
    virtual Result TestCooperativeLevel() = 0;
    virtual Result Reset(PresentParameters& params) = 0;
    // Null rects: the whole back buffer; a null window: the device window.
    virtual Result Present(const Rect* source, const Rect* dest, WindowHandle window) = 0;
    virtual Result GetDeviceCaps(Caps& out) = 0;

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

    // ---- Settings (numbers and values in GfxTypes.h; float values as their bit patterns)
    virtual Result SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual Result GetRenderState(uint32_t state, uint32_t& out) = 0;
    // Samplers 0 to kMaxSamplers - 1.
    virtual Result SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value) = 0;
    virtual Result GetSamplerState(uint32_t sampler, uint32_t state, uint32_t& out) = 0;
    // Stages 0 to kMaxTextureStages - 1.
    virtual Result SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) = 0;
    virtual Result GetTextureStageState(uint32_t stage, uint32_t state, uint32_t& out) = 0;
    // Planes 0 to the caps' maxUserClipPlanes - 1, as a, b, c, d of a x + b y + c z + d >= 0
    // (in clip space while a vertex program runs); kRsClipPlaneEnable switches them on.
    virtual Result SetClipPlane(uint32_t index, const float plane[4]) = 0;
    virtual Result GetClipPlane(uint32_t index, float out[4]) = 0;
    // Fixed-function lighting.
    virtual Result SetLight(uint32_t index, const Light& light) = 0;
    virtual Result GetLight(uint32_t index, Light& out) = 0;
    virtual Result LightEnable(uint32_t index, bool enable) = 0;
    virtual Result GetLightEnable(uint32_t index, bool& out) = 0;
    virtual Result SetMaterial(const Material& material) = 0;
    virtual Result GetMaterial(Material& out) = 0;

    // ---- Bindings (null unbinds)
    // Stages 0 to kMaxTextureStages - 1.
    virtual Result SetTexture(uint32_t stage, BaseTexture* texture) = 0;
    virtual Result GetTexture(uint32_t stage, Ref<BaseTexture>& out) = 0;
    // Vertices of `stream` start `offset` bytes into the buffer, `stride` bytes apart.
    virtual Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) = 0;
    virtual Result GetStreamSource(uint32_t stream, Ref<VertexBuffer>& out, uint32_t& offset, uint32_t& stride) = 0;
    virtual Result SetIndices(IndexBuffer* indices) = 0;
    virtual Result GetIndices(Ref<IndexBuffer>& out) = 0;
    // The vertex layout is a declaration or a flexible format code, whichever was set last:
    // setting one clears the other (GetFVF answers 0 while a declaration is set).
    virtual Result SetVertexDeclaration(VertexDeclaration* declaration) = 0;
    virtual Result GetVertexDeclaration(Ref<VertexDeclaration>& out) = 0;
    virtual Result SetFVF(uint32_t fvf) = 0;
    virtual Result GetFVF(uint32_t& out) = 0;

    // ---- Programs
    // Null: fixed-function processing of that stage.
    virtual Result SetVertexShader(VertexShader* shader) = 0;
    virtual Result GetVertexShader(Ref<VertexShader>& out) = 0;
    virtual Result SetPixelShader(PixelShader* shader) = 0;
    virtual Result GetPixelShader(Ref<PixelShader>& out) = 0;
    // `count` registers of four floats from register `start`: vertex c0 to c(kMaxVertexConstants
    // - 1) (at most the caps' maxVertexShaderConst), pixel c0 to c(kMaxPixelConstants - 1).
    virtual Result SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) = 0;
    virtual Result GetVertexShaderConstantF(uint32_t start, float* out, uint32_t count) = 0;
    virtual Result SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) = 0;
    virtual Result GetPixelShaderConstantF(uint32_t start, float* out, uint32_t count) = 0;

    // ---- Draws
    // Each checks first that every vertex and index it would read lies inside the bound buffers
    // (DrawChecks.h) and refuses the draw with kErrInvalidCall otherwise; inside BeginScene only.
    virtual Result DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    // Vertex i of the draw is baseVertexIndex + index i; minIndex and numVertices give the range
    // of indices the draw uses.
    virtual Result DrawIndexedPrimitive(uint32_t type, int32_t baseVertexIndex, uint32_t minIndex,
                                        uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount) = 0;
    // Vertices from the caller's memory; stream 0 is unbound afterwards.
    virtual Result DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride) = 0;

    // ---- State blocks
    // Between the two, settings, bindings, constants, transforms, the viewport, clip planes,
    // lights and the material are recorded into the block instead of being made; draws are
    // refused. A second BeginStateBlock, or an EndStateBlock without one, is refused.
    virtual Result BeginStateBlock() = 0;
    virtual Result EndStateBlock(Ref<StateBlock>& out) = 0;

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
    virtual Result CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool,
                                     Ref<CubeTexture>& out) = 0;
    virtual Result CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                       uint32_t usage, uint32_t format, uint32_t pool, Ref<VolumeTexture>& out) = 0;
    virtual Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                      Ref<VertexBuffer>& out) = 0;
    virtual Result CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                     Ref<IndexBuffer>& out) = 0;
    virtual Result CreateStateBlock(uint32_t type, Ref<StateBlock>& out) = 0;
    // The table ends with kVertexElementEnd.
    virtual Result CreateVertexDeclaration(const VertexElement* elements, Ref<VertexDeclaration>& out) = 0;
    // Programs from program text (ProgramContract.h). A text that does not build, a profile of
    // the other stage or beyond the caps' shader version is refused and gives no program.
    virtual Result CreateVertexShader(const ProgramSource& source, Ref<VertexShader>& out) = 0;
    virtual Result CreatePixelShader(const ProgramSource& source, Ref<PixelShader>& out) = 0;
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
    // kOk when a resource of the type and usage can be made in `checkFormat` on the adapter
    // while the display is in `adapterFormat`, else kErrNotAvailable.
    virtual Result CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat, uint32_t usage,
                                     uint32_t resourceType, uint32_t checkFormat) = 0;
    // Fills params' zero back-buffer fields the way the device chose them.
    virtual Result CreateDevice(uint32_t adapter, uint32_t deviceType, WindowHandle focusWindow, uint32_t flags,
                                PresentParameters& params, Ref<Device>& out) = 0;
};

// The graphics system of the running program: the installed factory's, else the backend the
// start-up choice names (platform/os/Backends.h): the recording backend's with the adapters of
// its configuration (RecordingConfigFromEnvironment), or OpenGL in a window or on EGL
// (GlGfx.h). Null when none can be made; `error` then says why.
Ref<System> CreateSystem();
Ref<System> CreateSystem(std::string& error);
using SystemFactory = std::function<Ref<System>()>;
// Empty restores the default. Tests install one that hands out a configured recording system.
void SetSystemFactory(SystemFactory factory);

}  // namespace gfx
