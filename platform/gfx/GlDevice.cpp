// The GL device: the mirror of every setting, state blocks, and the draw path that brings GL in
// line with the mirror before each draw.
#include "platform/gfx/GlDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/gfx/GfxStates.h"
#include "platform/gfx/ProgramContract.h"
#include "platform/math/Math.h"
#include "platform/os/Backends.h"

namespace gfx::gl {

Result MakeGlFont(const std::shared_ptr<Shared>& shared, const FontDesc& desc, Ref<Font>& out);

namespace {

// One bit for each GL switch the device drives. GlCache::enables holds the same bits, so SetEnable
// can compare a switch with what GL was last told.
enum Cap : uint32_t { kCapBlend = 1, kCapDepth = 2, kCapStencil = 4, kCapCull = 8, kCapOffset = 16, kCapScissor = 32 };

GLenum CapEnum(uint32_t cap) {
    switch (cap) {
        case kCapBlend: return GL_BLEND;
        case kCapDepth: return GL_DEPTH_TEST;
        case kCapStencil: return GL_STENCIL_TEST;
        case kCapCull: return GL_CULL_FACE;
        case kCapOffset: return GL_POLYGON_OFFSET_FILL;
        default: return GL_SCISSOR_TEST;
    }
}

// The prelude's vertex inputs, in VertexInputName's order of usages.
struct InputName {
    uint8_t usage, index;
    const char* name;
};
// A row's position is its index in LinkedProgram::attribute: Link stores the location of row i's
// name there, and SpecifyAttributes finds it again through InputIndex. Both sides go by this one
// table, so rows may be added but the two loops must keep using the same order.
constexpr InputName kInputs[] = {
    {kDeclUsagePosition, 0, "aPosition0"},   {kDeclUsageBlendWeight, 0, "aBlendWeight0"},
    {kDeclUsageBlendIndices, 0, "aBlendIndices0"}, {kDeclUsageNormal, 0, "aNormal0"},
    {kDeclUsagePSize, 0, "aPSize0"},         {kDeclUsageTexCoord, 0, "aTexCoord0"},
    {kDeclUsageTexCoord, 1, "aTexCoord1"},   {kDeclUsageTexCoord, 2, "aTexCoord2"},
    {kDeclUsageTexCoord, 3, "aTexCoord3"},   {kDeclUsageTexCoord, 4, "aTexCoord4"},
    {kDeclUsageTexCoord, 5, "aTexCoord5"},   {kDeclUsageTexCoord, 6, "aTexCoord6"},
    {kDeclUsageTexCoord, 7, "aTexCoord7"},   {kDeclUsageTangent, 0, "aTangent0"},
    {kDeclUsageBinormal, 0, "aBinormal0"},   {kDeclUsagePositionT, 0, "aPositionT0"},
    {kDeclUsageColor, 0, "aColor0"},         {kDeclUsageColor, 1, "aColor1"},
    {kDeclUsageFog, 0, "aFog0"},
};
constexpr size_t kInputCount = std::size(kInputs);
static_assert(kInputCount <= 20);

// Gives the row for a usage pair, such as texture coordinate 1, or -1 when the prelude has no such
// input; SpecifyAttributes then leaves the vertex element out.
int InputIndex(uint8_t usage, uint8_t index) {
    for (size_t i = 0; i < kInputCount; ++i)
        if (kInputs[i].usage == usage && kInputs[i].index == index) return static_cast<int>(i);
    return -1;
}

// `source` tells which side of the blend is asked for. It matters for the two "both" factors and
// for an unknown number, which becomes ONE for the source and ZERO for the destination, a plain
// overwrite.
GLenum BlendFactor(uint32_t blend, bool source) {
    switch (blend) {
        case kBlendZero: return GL_ZERO;
        case kBlendOne: return GL_ONE;
        case kBlendSrcColor: return GL_SRC_COLOR;
        case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case kBlendSrcAlpha: return GL_SRC_ALPHA;
        case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case kBlendDestAlpha: return GL_DST_ALPHA;
        case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case kBlendDestColor: return GL_DST_COLOR;
        case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
        case kBlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
        // The "both" factors set the destination's too: the source's alpha and its inverse.
        case kBlendBothSrcAlpha: return source ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
        case kBlendBothInvSrcAlpha: return source ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
        case kBlendBlendFactor: return GL_CONSTANT_COLOR;
        case kBlendInvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
        default: return source ? GL_ONE : GL_ZERO;
    }
}

GLenum BlendEquation(uint32_t op) {
    switch (op) {
        case kBlendOpSubtract: return GL_FUNC_SUBTRACT;
        case kBlendOpRevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
        case kBlendOpMin: return GL_MIN;
        case kBlendOpMax: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

// The comparison numbers run in GL's order from NEVER to ALWAYS.
GLenum Compare(uint32_t cmp) { return (cmp >= kCmpNever && cmp <= kCmpAlways) ? GL_NEVER + (cmp - kCmpNever) : GL_ALWAYS; }

// GL's plain INCR and DECR stop at the ends of the range, so they stand for the saturating
// operations, while the plain increments here become the WRAP forms. An unknown number keeps the
// stencil value.
GLenum StencilOperation(uint32_t op) {
    switch (op) {
        case kStencilOpZero: return GL_ZERO;
        case kStencilOpReplace: return GL_REPLACE;
        case kStencilOpIncrSat: return GL_INCR;
        case kStencilOpDecrSat: return GL_DECR;
        case kStencilOpInvert: return GL_INVERT;
        case kStencilOpIncr: return GL_INCR_WRAP;
        case kStencilOpDecr: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

GLenum PrimitiveMode(uint32_t type) {
    switch (type) {
        case kPtPointList: return GL_POINTS;
        case kPtLineList: return GL_LINES;
        case kPtLineStrip: return GL_LINE_STRIP;
        case kPtTriangleStrip: return GL_TRIANGLE_STRIP;
        case kPtTriangleFan: return GL_TRIANGLE_FAN;
        default: return GL_TRIANGLES;
    }
}

// Mirror-once needs a driver feature; without it the coordinate is clamped to the edge, which
// agrees inside 0..1 and differs on the mirrored side. An unknown mode repeats.
GLint AddressMode(uint32_t mode, const Features& features) {
    switch (mode) {
        case kTAddressMirror: return GL_MIRRORED_REPEAT;
        case kTAddressClamp: return GL_CLAMP_TO_EDGE;
        case kTAddressBorder: return GL_CLAMP_TO_BORDER;
        case kTAddressMirrorOnce: return features.mirrorOnce ? GL_MIRROR_CLAMP_TO_EDGE : GL_CLAMP_TO_EDGE;
        default: return GL_REPEAT;
    }
}

// Splits a packed ARGB colour into red, green, blue and alpha from 0 to 1. For 0x80FF4000 that
// gives 1.0, 0.251, 0.0 and 0.502.
void ColourFloats(uint32_t argb, float out[4]) {
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

// Tells which render states a pixel state block captures. The fog colour, table mode, start, end
// and density stand in the vertex list below as well, so both kinds of block carry them; a state
// in neither list is captured by a block of the "all" type alone.
bool IsPixelRenderState(uint32_t state) {
    switch (state) {
        case kRsZEnable: case kRsFillMode: case kRsShadeMode: case kRsZWriteEnable: case kRsAlphaTestEnable:
        case kRsLastPixel: case kRsSrcBlend: case kRsDestBlend: case kRsZFunc: case kRsAlphaRef: case kRsAlphaFunc:
        case kRsDitherEnable: case kRsAlphaBlendEnable: case kRsFogColor: case kRsFogTableMode: case kRsFogStart:
        case kRsFogEnd: case kRsFogDensity: case kRsStencilEnable: case kRsStencilFail: case kRsStencilZFail:
        case kRsStencilPass: case kRsStencilFunc: case kRsStencilRef: case kRsStencilMask: case kRsStencilWriteMask:
        case kRsTextureFactor: case kRsColorWriteEnable: case kRsBlendOp: case kRsScissorTestEnable:
        case kRsSlopeScaleDepthBias: case kRsTwoSidedStencilMode: case kRsCcwStencilFail: case kRsCcwStencilZFail:
        case kRsCcwStencilPass: case kRsCcwStencilFunc: case kRsBlendFactor: case kRsSrgbWriteEnable:
        case kRsDepthBias: case kRsSeparateAlphaBlendEnable: case kRsSrcBlendAlpha: case kRsDestBlendAlpha:
        case kRsBlendOpAlpha:
            return true;
        // The eight wrap states are taken as one run of numbers from kRsWrap0 to kRsWrap7.
        default: return state >= kRsWrap0 && state <= kRsWrap7;
    }
}

bool IsVertexRenderState(uint32_t state) {
    switch (state) {
        case kRsCullMode: case kRsFogEnable: case kRsFogColor: case kRsFogTableMode: case kRsFogStart: case kRsFogEnd:
        case kRsFogDensity: case kRsRangeFogEnable: case kRsAmbient: case kRsColorVertex: case kRsFogVertexMode:
        case kRsClipping: case kRsLighting: case kRsNormalizeNormals: case kRsLocalViewer:
        case kRsEmissiveMaterialSource: case kRsAmbientMaterialSource: case kRsDiffuseMaterialSource:
        case kRsSpecularMaterialSource: case kRsVertexBlend: case kRsClipPlaneEnable: case kRsPointSize:
        case kRsPointSizeMin: case kRsPointSizeMax: case kRsPointSpriteEnable: case kRsPointScaleEnable:
        case kRsPointScaleA: case kRsPointScaleB: case kRsPointScaleC: case kRsMultiSampleAntialias:
        case kRsMultiSampleMask: case kRsPatchEdgeStyle: case kRsIndexedVertexBlendEnable: case kRsTweenFactor:
        case kRsPositionDegree: case kRsNormalDegree: case kRsSpecularEnable:
            return true;
        default: return false;
    }
}

}  // namespace

// ---- State blocks -------------------------------------------------------------------------------

class GlStateBlock : public StateBlock {
public:
    // Holds a list of settings, each a kind, its indices and a value. The list's make-up is fixed
    // when the block is built; Capture renews the values and Apply plays them back in list order.
    GlStateBlock(std::shared_ptr<Shared> shared, std::vector<GlDevice::Setting> settings)
        : m_Counted(shared, true), m_Settings(std::move(settings)) {}
    Result Capture() override {
        GlDevice* device = m_Counted.S().device;
        // The device clears this pointer when it is destroyed, so a block that outlives it fails
        // here instead of reaching freed memory.
        if (!device) return kErrInvalidCall;
        for (auto& s : m_Settings) device->CaptureSetting(s);
        return kOk;
    }
    Result Apply() override {
        GlDevice* device = m_Counted.S().device;
        if (!device) return kErrInvalidCall;
        // Goes straight to ApplySetting and not through Put, so an Apply changes the mirror even
        // while another block is being recorded.
        for (const auto& s : m_Settings) device->ApplySetting(s);
        return kOk;
    }

private:
    Counted m_Counted;
    std::vector<GlDevice::Setting> m_Settings;
};

// ---- Textures of the three kinds ---------------------------------------------------------------

namespace {

class GlTexture2D : public Texture {
public:
    // Hands its arguments on to the store as they are; the three texture kinds differ in the type
    // tag, the depth and the usage checks their Create functions pass or make.
    template <class... A>
    explicit GlTexture2D(A&&... a) : m_Store(std::forward<A>(a)...) {}
    uint32_t GetLevelCount() const override { return m_Store.Levels(); }
    uint32_t GetPool() const override { return m_Store.Pool(); }
    Result GetLevelDesc(uint32_t level, SurfaceDesc& out) const override {
        if (level >= m_Store.Levels()) return kErrInvalidCall;
        out = m_Store.LevelDesc(level);
        return kOk;
    }
    Result GetSurfaceLevel(uint32_t level, Ref<Surface>& out) override {
        GlSurface* s = m_Store.Surface(this, 0, level);
        out = Ref<Surface>(s);
        return s ? kOk : kErrInvalidCall;
    }
    Result LockRect(uint32_t level, LockedRect& out, const Rect* rect, uint32_t flags) override {
        // Cleared before anything can fail, so a refused lock leaves the caller with a null
        // pointer rather than an old one.
        out = {};
        if (!rect) return Lock(level, nullptr, flags, out);
        // Checked while the numbers are still signed: a left edge of -1 would turn into 4294967295
        // in the unsigned box. An empty or inverted rectangle is refused too.
        if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top)
            return kErrInvalidCall;
        Box box{static_cast<uint32_t>(rect->left), static_cast<uint32_t>(rect->top), static_cast<uint32_t>(rect->right),
                static_cast<uint32_t>(rect->bottom), 0, 1};
        return Lock(level, &box, flags, out);
    }
    Result UnlockRect(uint32_t level) override { return m_Store.Unlock(0, level); }
    TexStore& Store() { return m_Store; }

private:
    Result Lock(uint32_t level, const Box* box, uint32_t flags, LockedRect& out) {
        // The store reports a slice pitch for volumes; a flat level has no use for it, so it is
        // dropped here.
        int32_t slice;
        return m_Store.Lock(0, level, box, flags, out.pitch, slice, &out.bits);
    }
    TexStore m_Store;
};

class GlCubeTexture : public CubeTexture {
public:
    template <class... A>
    explicit GlCubeTexture(A&&... a) : m_Store(std::forward<A>(a)...) {}
    uint32_t GetLevelCount() const override { return m_Store.Levels(); }
    uint32_t GetPool() const override { return m_Store.Pool(); }
    Result GetLevelDesc(uint32_t level, SurfaceDesc& out) const override {
        if (level >= m_Store.Levels()) return kErrInvalidCall;
        out = m_Store.LevelDesc(level);
        return kOk;
    }
    Result GetCubeMapSurface(uint32_t face, uint32_t level, Ref<Surface>& out) override {
        GlSurface* s = m_Store.Surface(this, face, level);
        out = Ref<Surface>(s);
        return s ? kOk : kErrInvalidCall;
    }
    Result LockRect(uint32_t face, uint32_t level, LockedRect& out, const Rect* rect, uint32_t flags) override {
        out = {};
        // Filled from the rectangle when there is one; otherwise the store gets a null box and the
        // whole level is locked.
        Box box;
        if (rect) {
            if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top)
                return kErrInvalidCall;
            box = {static_cast<uint32_t>(rect->left), static_cast<uint32_t>(rect->top),
                   static_cast<uint32_t>(rect->right), static_cast<uint32_t>(rect->bottom), 0, 1};
        }
        int32_t slice;
        return m_Store.Lock(face, level, rect ? &box : nullptr, flags, out.pitch, slice, &out.bits);
    }
    Result UnlockRect(uint32_t face, uint32_t level) override { return m_Store.Unlock(face, level); }
    TexStore& Store() { return m_Store; }

private:
    TexStore m_Store;
};

class GlVolumeTexture : public VolumeTexture {
public:
    template <class... A>
    explicit GlVolumeTexture(A&&... a) : m_Store(std::forward<A>(a)...) {}
    uint32_t GetLevelCount() const override { return m_Store.Levels(); }
    uint32_t GetPool() const override { return m_Store.Pool(); }
    Result GetLevelDesc(uint32_t level, VolumeDesc& out) const override {
        if (level >= m_Store.Levels()) return kErrInvalidCall;
        // Built field by field because a volume's description has a depth, which the SurfaceDesc
        // of the other two kinds does not carry here.
        out = {m_Store.Format(), kRTypeVolume, m_Store.Usage(), m_Store.Pool(), m_Store.Width(level),
               m_Store.Height(level), m_Store.Depth(level)};
        return kOk;
    }
    Result LockBox(uint32_t level, LockedBox& out, const Box* box, uint32_t flags) override {
        out = {};
        return m_Store.Lock(0, level, box, flags, out.rowPitch, out.slicePitch, &out.bits);
    }
    Result UnlockBox(uint32_t level) override { return m_Store.Unlock(0, level); }
    TexStore& Store() { return m_Store; }

private:
    TexStore m_Store;
};

// Finds the store by trying the three classes in turn. Null comes back for a null texture and for
// one of another backend, which is how SetTexture refuses foreign objects. KnownStoreOf relies on
// that check having been made.
TexStore* StoreOf(BaseTexture* texture) {
    if (auto* t = dynamic_cast<GlTexture2D*>(texture)) return &t->Store();
    if (auto* t = dynamic_cast<GlCubeTexture*>(texture)) return &t->Store();
    if (auto* t = dynamic_cast<GlVolumeTexture*>(texture)) return &t->Store();
    return nullptr;
}

// The store of a texture SetTexture has already checked to be one of this backend's: by its
// kind, without a search through the classes on every draw.
TexStore* KnownStoreOf(BaseTexture* texture) {
    switch (texture->GetType()) {
        case kRTypeCubeTexture: return &static_cast<GlCubeTexture*>(texture)->Store();
        case kRTypeVolumeTexture: return &static_cast<GlVolumeTexture*>(texture)->Store();
        default: return &static_cast<GlTexture2D*>(texture)->Store();
    }
}

// Gives the number of mip levels to make. For a largest side of 256 the shifts reach zero at 9, so
// the full chain has 9 levels: a request for 0 or 12 gives 9 and a request for 3 stays 3.
uint32_t ChainLength(uint32_t largest, uint32_t levels) {
    uint32_t chain = 1;
    while ((largest >> chain) > 0) ++chain;
    return (levels == 0 || levels > chain) ? chain : levels;
}

}  // namespace

// ---- Device: creation, loss, reset --------------------------------------------------------------

GlDevice::GlDevice(GlSystem& system, std::unique_ptr<Context> context, uint32_t adapter, uint32_t flags,
                   const PresentParameters& params)
    : m_Shared(std::make_shared<Shared>()), m_Adapter(adapter), m_Flags(flags), m_Kind(system.Kind()),
      m_AdapterInfo(system.Adapter(adapter)), m_Caps(GlCaps(system.GetFeatures())), m_Params(params) {
    // The context and features have to be in place before MakeGlObjects, which makes the context
    // current and reads the clip control feature, and before MakeSwapChain, which creates a
    // texture-backed surface through the shared state.
    m_Shared->context = std::move(context);
    m_Shared->features = system.GetFeatures();
    m_Shared->device = this;
    m_Caps.adapterOrdinal = adapter;
    MakeGlObjects();
    ResetMirror();
    // A failed swap chain leaves the device without a back buffer, which is what GetBackBuffer
    // then reports as an invalid call.
    if (!MakeSwapChain()) m_BackBuffer = nullptr;
    if (m_Shared->context->Window()) {
        // The watch is set before the window mode is applied, so focus changes that the switch
        // itself causes already reach m_WindowActive.
        SDL_AddEventWatch(&GlDevice::WatchWindow, this);
        ApplyWindowMode();
    }
}

// Runs as SDL queues events and keeps m_WindowActive up to date for WindowLosesDevice. Events of
// other windows are passed over. The 0 it returns has no effect, since SDL ignores the result of
// an event watch.
int GlDevice::WatchWindow(void* data, SDL_Event* event) {
    auto* device = static_cast<GlDevice*>(data);
    auto* window = static_cast<SDL_Window*>(device->m_Shared->context->Window());
    if (event->type != SDL_WINDOWEVENT || !window || event->window.windowID != SDL_GetWindowID(window)) return 0;
    switch (event->window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED: device->m_WindowActive = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED: device->m_WindowActive = true; break;
        default: break;
    }
    return 0;
}

// Brings the window in line with m_Params: size first, then, for full screen, the display mode,
// position and the switch itself. It does nothing without a window of the game's, and the
// program-wide windowed setting overrides a request for full screen.
void GlDevice::ApplyWindowMode() {
    auto* window = static_cast<SDL_Window*>(m_Shared->context->Window());
    if (!window) return;
    const bool full = !m_Params.windowed && !plat::ProgramBackends().windowed;
    // Full screen is left before the size is set, so that the new size applies to the window as a
    // window.
    if (!full) SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, static_cast<int>(m_Params.backBufferWidth), static_cast<int>(m_Params.backBufferHeight));
    if (full) {
        SDL_DisplayMode mode{};
        mode.w = static_cast<int>(m_Params.backBufferWidth);
        mode.h = static_cast<int>(m_Params.backBufferHeight);
        mode.refresh_rate = static_cast<int>(m_Params.fullScreenRefreshRateInHz);
        SDL_SetWindowDisplayMode(window, &mode);
        // Full screen is asked of the window manager; without one nothing moves the window,
        // which would stay where it was made (centred as a window) with its far side off the
        // display. It goes to the display's origin first (SDL ignores a move once full screen).
        SDL_Rect bounds{};
        const int display = SDL_GetWindowDisplayIndex(window);
        if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
    }
}

// The watch goes first, as it holds a pointer to this device. The recording and the mirror then
// drop their references while m_Shared->device still points here, the GL names follow, and the
// pointer is cleared last.
GlDevice::~GlDevice() {
    if (m_Shared->context->Window()) SDL_DelEventWatch(&GlDevice::WatchWindow, this);
    m_Recording.reset();
    m_M = DeviceMirror{};
    ReleaseGlObjects();
    m_Shared->device = nullptr;
}

// Makes the context-wide settings and the names the device needs for itself. It runs once for each
// GL context, from the constructor and from RenewContext, because a new context starts with GL's
// defaults and none of the old names.
void GlDevice::MakeGlObjects() {
    m_Shared->Current();
    if (m_Shared->features.clipControl) glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // Clockwise triangles are the front ones. With rows top first GL sees them counter-clockwise,
    // unless clip control's upper-left origin turns its sense of winding over as well.
    glFrontFace(m_Shared->features.clipControl ? GL_CW : GL_CCW);
    // Rows are packed without padding on both paths. With GL's default of 4, a row of three 2-byte
    // pixels would be taken as 8 bytes instead of 6.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A core profile draws nothing without a vertex array. The device keeps this single one and
    // changes its attributes between draws.
    glGenVertexArrays(1, &m_Vao);
    glBindVertexArray(m_Vao);
    m_EnabledAttributes = 0;  // a new vertex array reads no attribute yet
    glGenBuffers(1, &m_UpBuffer);
    glGenFramebuffers(1, &m_ReadFramebuffer);
}

// Deletes what the device made in the current context and forgets the names. It must run while the
// old context is still in place: after a renewal the same numbers could name fresh objects. The
// caches are emptied so that nothing looks up a deleted name.
void GlDevice::ReleaseGlObjects() {
    // The two surface references go before the framebuffers, while the device's own tables are
    // still whole.
    m_Target = nullptr;
    m_BackBuffer = nullptr;
    m_Shared->Current();
    for (auto& [key, fbo] : m_Framebuffers) glDeleteFramebuffers(1, &fbo);
    for (auto& [key, sampler] : m_Samplers) glDeleteSamplers(1, &sampler);
    for (auto& [key, linked] : m_Linked)
        if (linked.program) glDeleteProgram(linked.program);
    // The tables hold a pair of shader name and serial. A text that did not compile is stored with
    // the name 0, which GL ignores on deletion.
    for (auto* shaders : {&m_FixedVertexShaders, &m_FixedPixelShaders})
        for (auto& [key, shader] : *shaders) glDeleteShader(shader.first);
    glDeleteFramebuffers(1, &m_ReadFramebuffer);
    if (m_Depth) glDeleteRenderbuffers(1, &m_Depth);
    glDeleteBuffers(1, &m_UpBuffer);
    glDeleteVertexArrays(1, &m_Vao);
    m_Framebuffers.clear();
    m_Samplers.clear();
    m_Linked.clear();
    // m_Program points into m_Linked, so it cannot outlive the clearing of that table.
    m_Program = nullptr;
    m_FixedVertexShaders.clear();
    m_FixedPixelShaders.clear();
    m_FixedVertexKey.clear();
    m_FixedPixelKey.clear();
    m_FixedVertexShader = m_FixedPixelShader = m_FixedAlphaTestedShader = 0;
    m_FixedVertexSerial = m_FixedPixelSerial = m_FixedAlphaTestedSerial = 0;
    m_FixedPixelBody.clear();
    m_ReadFramebuffer = m_Depth = m_UpBuffer = m_Vao = 0;
    m_DepthWidth = m_DepthHeight = 0;
}

// Replaces the GL context after a driver reset, called from Reset once no default pool object is
// held outside. On failure the device's own objects are already gone and m_ContextLost stays set,
// so a later Reset tries again.
bool GlDevice::RenewContext() {
    // What the device made itself goes with the old context; the objects the game holds (none of
    // the default pool: Reset waited for those) make their names again from their copies.
    ReleaseGlObjects();
    std::string error;
    if (!m_Shared->context->Renew(error)) {
        std::fprintf(stderr, "Graphics: the OpenGL context cannot be made again after its reset: %s\n", error.c_str());
        return false;
    }
    MakeGlObjects();
    // The objects restore themselves after MakeGlObjects, so the new context already has the pixel
    // packing and the vertex array. The cached GL state is dropped afterwards, since the uploads
    // bind things of their own.
    for (Restorable* object : m_Shared->restorables) object->Restore();
    InvalidateGlState();
    m_ContextLost = false;
    return true;
}

GlDevice* AsGlDevice(Device* device) { return dynamic_cast<GlDevice*>(device); }

// Makes the back buffer and, when asked, the depth buffer from m_Params, and points the target at
// the back buffer. The constructor and Reset call it; false means the back buffer's texture could
// not be made.
bool GlDevice::MakeSwapChain() {
    m_Shared->Current();
    // Both references are let go first, so the old back buffer's memory can be free before the new
    // one is asked for.
    m_Target = nullptr;
    m_BackBuffer = nullptr;
    const SurfaceDesc desc{m_Params.backBufferFormat, kRTypeSurface, kUsageRenderTarget, kPoolDefault,
                           m_Params.backBufferWidth, m_Params.backBufferHeight};
    auto* surface = new GlSurface(m_Shared, desc, false);
    // The reference takes ownership at once, so clearing it in the failure case below also
    // destroys the surface.
    m_BackBuffer = Ref<Surface>(surface);
    if (!surface->OnGpu()) {
        m_BackBuffer = nullptr;
        return false;
    }
    m_Target = m_BackBuffer;
    // The depth buffer is the device's own and not a surface the game sees. Its size is remembered
    // because it is attached solely to targets that fit inside it; without automatic depth both
    // sizes stay 0.
    if (m_Depth) glDeleteRenderbuffers(1, &m_Depth);
    m_Depth = 0;
    m_DepthWidth = m_DepthHeight = 0;
    if (m_Params.enableAutoDepthStencil) {
        glGenRenderbuffers(1, &m_Depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Depth);
        const GLenum format = m_Params.autoDepthStencilFormat == kFmtD16 || m_Params.autoDepthStencilFormat == kFmtD16Lockable
                                  ? GL_DEPTH_COMPONENT16
                                  : GL_DEPTH24_STENCIL8;
        glRenderbufferStorage(GL_RENDERBUFFER, format, static_cast<GLsizei>(desc.width), static_cast<GLsizei>(desc.height));
        m_DepthWidth = desc.width;
        m_DepthHeight = desc.height;
    }
    // A new swap chain starts with the viewport over the whole back buffer and depth from 0 to 1,
    // and with no scene open.
    m_M.viewport = {0, 0, desc.width, desc.height, 0.0f, 1.0f};
    m_InScene = false;
    InvalidateGlState();
    return true;
}

// Puts the mirror back to its defaults, which depend on m_Params, so a Reset has to store the new
// parameters first.
void GlDevice::ResetMirror() {
    m_M.Reset(m_Params);
    InvalidateGlState();
}

// Declares everything known about GL to be out of date, so the next draw sends all of it again. It
// is needed whenever GL may have changed behind the cache: a new context, a new swap chain or a
// reset mirror.
void GlDevice::InvalidateGlState() {
    m_Gl = GlCache{};
    m_RenderStatesDirty = m_LayoutDirty = m_AttributesDirty = true;
    m_FixedVertexDirty = m_FixedPixelDirty = true;
    m_TexturesDirty = m_SamplersDirty = 0xFF;
    // A value no buffer name is expected to have, standing for "unknown"; 0 would claim that no
    // buffer is bound.
    m_IndexBufferBound = 0xFFFFFFFFu;
    m_VaoBound = false;
    // The "all" mark is raised to the newest version. A program whose last seen version is lower
    // than the mark gets its whole constant array, whatever the stamps of single registers say.
    m_VcAll = ++m_VcVersion;
    m_PcAll = ++m_PcVersion;
    ++m_PositionVersion;
    ++m_ClipVersion;
    ++m_FixedVersion;
    ++m_StageVersion;
    // Makes the next PrepareDraw treat its program as a change, which also renews the vertex
    // attributes.
    m_Program = nullptr;
}

// Counts what stands in the way of a Reset. The device's own references to the back buffer are
// taken off its count: 2 while it is also the target, otherwise 1. With the target on the back
// buffer and one reference held by the game, 3 - 2 leaves 1.
int GlDevice::LiveDefaultPoolObjects() const {
    const int own = (m_Target == m_BackBuffer) ? 2 : 1;
    const int outside = m_BackBuffer ? static_cast<int>(m_BackBuffer->RefCount()) - own : 0;
    return m_Shared->liveDefault + std::max(outside, 0);
}

// Pretends a loss that ends after a number of answers and not with the window. At least one "lost"
// answer is given, even for 0 or a negative count.
void GlDevice::InjectLoss(int lostAnswers) {
    m_Status = Status::Lost;
    m_WindowLoss = false;
    m_LostAnswers = std::max(lostAnswers, 1);
}

// Changes no status by itself; the next NoticeLoss finds the reset through WasReset, as it would a
// driver's.
void GlDevice::InjectContextReset() { m_Shared->context->SimulateReset(); }

// A lasting state: NoticeLoss acts only on a healthy device, and Reset and Present both answer the
// driver error before anything else.
void GlDevice::InjectDriverError() { m_Status = Status::DriverError; }

void GlDevice::Finish() {
    m_Shared->Current();
    glFinish();
}

// The device is lost to the window only in real full screen, when the game's window is minimised
// or without focus. Windowed play and a context without such a window do not lose it this way.
bool GlDevice::WindowLosesDevice() const {
    if (m_Params.windowed || plat::ProgramBackends().windowed) return false;
    return m_Shared->context->Window() && !m_WindowActive;
}

// Looks for a new loss, called from TestCooperativeLevel and Present. A device already lost keeps
// its first reason; a context reset is looked for before the window, because it needs a new
// context and not just a return of focus.
void GlDevice::NoticeLoss() {
    if (m_Status != Status::Ok) return;
    if (m_Shared->context->WasReset()) {
        // Lost until the game asks again, then waiting for the Reset that makes a new context.
        m_Status = Status::Lost;
        m_WindowLoss = false;
        m_ContextLost = true;
        m_LostAnswers = 1;
    } else if (WindowLosesDevice()) {
        m_Status = Status::Lost;
        m_WindowLoss = true;
    }
}

// Walks the game through lost, not reset and, after Reset, fine. After InjectLoss(2) it answers
// lost, lost, then not reset. A loss to the window lasts as long as the window is away. The step
// to NotReset is made here, by asking.
Result GlDevice::TestCooperativeLevel() {
    NoticeLoss();
    switch (m_Status) {
        case Status::Ok: return kOk;
        case Status::DriverError: return kErrDriverInternalError;
        case Status::NotReset: return kErrDeviceNotReset;
        case Status::Lost:
            if (m_WindowLoss) {
                if (WindowLosesDevice()) return kErrDeviceLost;
                m_Status = Status::NotReset;
                return kErrDeviceNotReset;
            }
            if (m_LostAnswers > 0) {
                --m_LostAnswers;
                return kErrDeviceLost;
            }
            m_Status = Status::NotReset;
            return kErrDeviceNotReset;
    }
    return kOk;
}

// Rebuilds the device with new parameters. The checks come first and change neither m_Params nor
// the caller's copy; after that the context, the mirror, the swap chain and the window are renewed
// in that order. Each failure past the first two checks leaves the status at NotReset, so the game
// can call again.
Result GlDevice::Reset(PresentParameters& params) {
    if (m_Status == Status::DriverError) return kErrDriverInternalError;
    // Still lost: the window is away, or lost answers remain to be given. A Reset that comes too
    // early changes nothing.
    if (m_Status == Status::Lost && (m_WindowLoss ? WindowLosesDevice() : m_LostAnswers > 0)) return kErrDeviceLost;
    // Lets go of a target the game had set, so that the device's own reference does not count
    // against it in LiveDefaultPoolObjects, which then takes off two references of the back
    // buffer.
    m_Target = m_BackBuffer;
    const bool held = LiveDefaultPoolObjects() > 0;
    PresentParameters filled = params;
    // In windowed mode a size of 0 or an unknown format is filled from the desktop. In full screen
    // they stay as they are, and a zero size is refused below.
    if (filled.windowed) {
        if (filled.backBufferWidth == 0) filled.backBufferWidth = m_AdapterInfo.desktop.width;
        if (filled.backBufferHeight == 0) filled.backBufferHeight = m_AdapterInfo.desktop.height;
        if (filled.backBufferFormat == kFmtUnknown) filled.backBufferFormat = m_AdapterInfo.desktop.format;
    }
    FormatInfo info;
    const bool supported = filled.backBufferWidth > 0 && filled.backBufferHeight > 0 &&
                           filled.backBufferWidth <= 16384 && filled.backBufferHeight <= 16384 &&
                           LookupFormat(filled.backBufferFormat, m_Shared->features, info) && info.renderable;
    if (held || m_FailResets > 0 || !supported) {
        // A Reset that was told to fail uses up one of its failures here, also when it would have
        // failed for another reason.
        if (m_FailResets > 0) --m_FailResets;
        m_Status = Status::NotReset;
        return kErrInvalidCall;
    }
    // A reset of the context may come while the device is lost for another reason.
    if (m_Shared->context->WasReset()) m_ContextLost = true;
    // m_ContextLost is cleared only inside a successful RenewContext, so a failure is tried again
    // by the next Reset.
    if (m_ContextLost && !RenewContext()) {
        m_Status = Status::NotReset;
        return kErrDeviceLost;
    }
    // Stored before the mirror and the swap chain are made, as both read m_Params; the caller gets
    // the filled-in values back.
    m_Params = filled;
    params = filled;
    // A recording in progress is thrown away, along with the references it holds.
    m_Recording.reset();
    ResetMirror();
    if (!MakeSwapChain()) {
        m_Status = Status::NotReset;
        return kErrOutOfVideoMemory;
    }
    ApplyWindowMode();
    m_Status = Status::Ok;
    m_WindowLoss = false;
    return kOk;
}

// Copies the back buffer to the window's framebuffer and swaps. The rectangles and the window
// handle are not used. Without a window of the game's there is nothing to copy, and the call still
// does the loss and scene checks.
Result GlDevice::Present(const Rect*, const Rect*, WindowHandle) {
    if (m_Status == Status::DriverError) return kErrDriverInternalError;
    NoticeLoss();
    if (m_Status != Status::Ok) return kErrDeviceLost;
    if (m_InScene) return kErrInvalidCall;
    int width = 0, height = 0;
    if (m_Shared->context->Window() && m_Shared->context->DrawableSize(width, height)) {
        m_Shared->Current();
        auto* back = AsGl(m_BackBuffer.Get());
        const GLuint source = FramebufferFor(*back, false);
        // A blit obeys the scissor, so one left on by Clear would cut the picture.
        SetEnable(kCapScissor, false);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        const auto w = static_cast<GLint>(m_Params.backBufferWidth), h = static_cast<GLint>(m_Params.backBufferHeight);
        // The window's rows run bottom first: the picture is turned upright on the way.
        glBlitFramebuffer(0, 0, w, h, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                          (w == width && h == height) ? GL_NEAREST : GL_LINEAR);
        // Read and draw framebuffers now differ, which the cache's single value cannot express, so
        // it is marked unknown and the next BindTarget binds again.
        m_Gl.framebuffer = 0xFFFFFFFFu;
        m_Shared->context->Swap();
    }
    return kOk;
}

Result GlDevice::GetDeviceCaps(Caps& out) {
    out = m_Caps;
    return kOk;
}

// ---- Scene, frame, clear ------------------------------------------------------------------------

Result GlDevice::BeginScene() {
    // A second BeginScene is reported as an error, yet the scene stays open and draws go on
    // working.
    const Result r = m_InScene ? kErrInvalidCall : kOk;
    m_InScene = true;
    return r;
}

Result GlDevice::EndScene() {
    const Result r = m_InScene ? kOk : kErrInvalidCall;
    m_InScene = false;
    return r;
}

// 0 without a target, so that SetViewport then accepts nothing but an empty viewport at the
// origin.
uint32_t GlDevice::TargetWidth() const { return m_Target ? m_Target->GetDesc().width : 0; }
uint32_t GlDevice::TargetHeight() const { return m_Target ? m_Target->GetDesc().height : 0; }

// Clears the viewport's part of the target, or the given rectangles cut to it. Bad flags and
// rectangles are refused first, as is a depth or stencil clear without a depth buffer; on a lost
// device the call succeeds and does nothing.
Result GlDevice::Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
    if ((count > 0 && !rects) || flags == 0 || (flags & ~(kClearTarget | kClearZBuffer | kClearStencil)))
        return kErrInvalidCall;
    if ((flags & (kClearZBuffer | kClearStencil)) && !m_Depth) return kErrInvalidCall;
    if (m_Status != Status::Ok) return kOk;
    m_Shared->Current();
    // Binds the target's framebuffer with depth attached if it fits, by the same size test as
    // depthFits below.
    BindTarget();
    const Viewport& vp = m_M.viewport;
    const Rect whole{static_cast<int32_t>(vp.x), static_cast<int32_t>(vp.y), static_cast<int32_t>(vp.x + vp.width),
                     static_cast<int32_t>(vp.y + vp.height)};
    // A clear writes every channel and every stencil bit, whatever the settings for draws say.
    SetColourMask(0xF);
    SetDepthMask(true);
    SetStencilWriteMask(0xFF);
    GLbitfield mask = 0;
    if (flags & kClearTarget) {
        float c[4];
        ColourFloats(colour, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    // A target larger than the depth buffer is bound without one. The depth and stencil parts are
    // then left out, and the colour is still cleared.
    const bool depthFits = m_Depth && TargetWidth() <= m_DepthWidth && TargetHeight() <= m_DepthHeight;
    if ((flags & kClearZBuffer) && depthFits) {
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & kClearStencil) && depthFits) {
        // The stencil buffer has 8 bits, so the higher bits of the value are cut off.
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // With no rectangles the loop still runs once, over the whole viewport.
    for (uint32_t i = 0; i < std::max(count, 1u); ++i) {
        Rect r = whole;
        if (count > 0) {
            // Cut to the viewport: with a viewport 0 to 640 wide, a rectangle from -10 to 100
            // becomes 0 to 100. One that falls outside ends up empty and is skipped.
            r.left = std::max(rects[i].left, whole.left);
            r.top = std::max(rects[i].top, whole.top);
            r.right = std::min(rects[i].right, whole.right);
            r.bottom = std::min(rects[i].bottom, whole.bottom);
        }
        if (r.right <= r.left || r.bottom <= r.top) continue;
        // glClear pays no heed to the viewport, so the scissor is what limits it.
        SetScissor(&r);
        glClear(mask);
    }
    // The masks and the scissor no longer match the game's settings; the next draw puts them back.
    m_RenderStatesDirty = true;
    return kOk;
}

// ---- Settings -----------------------------------------------------------------------------------

void GlDevice::Put(Setting&& setting) {
    if (m_Recording) {
        m_Recording->push_back(std::move(setting));
        return;
    }
    ApplySetting(setting);
}

void GlDevice::ApplyRenderState(uint32_t state, uint32_t value) {
    // Setting a state to what it already is leaves the dirty flags alone, so repeated calls do not
    // cost a pass through ApplyRenderStates and the key building.
    if (m_M.renderStates[state] == value) return;
    m_M.renderStates[state] = value;
    m_RenderStatesDirty = true;
    m_FixedVertexDirty = m_FixedPixelDirty = true;
    // These two colours reach the programs as uniforms and not through ApplyRenderStates, so their
    // versions have to move for UploadUniforms to send them.
    if (state == kRsAmbient || state == kRsTextureFactor) ++m_FixedVersion, ++m_StageVersion;
}

void GlDevice::ApplySamplerState(uint32_t sampler, uint32_t state, uint32_t value) {
    if (m_M.samplerStates[sampler][state] == value) return;
    m_M.samplerStates[sampler][state] = value;
    m_SamplersDirty |= 1u << sampler;
}

void GlDevice::ApplyTexture(uint32_t stage, BaseTexture* texture) {
    if (m_M.textures[stage].Get() == texture) return;
    const uint32_t before = m_M.textures[stage] ? m_M.textures[stage]->GetType() : 0;
    m_M.textures[stage] = Ref<BaseTexture>(texture);
    m_TexturesDirty |= 1u << stage;
    if ((texture ? texture->GetType() : 0) != before) m_FixedPixelDirty = true;
}

void GlDevice::ApplyConstants(float* to, const float* from, size_t floats, uint64_t& version, uint64_t* stamps) {
    // Constants set again to what they hold are no new upload.
    if (std::memcmp(to, from, floats * sizeof(float)) == 0) return;
    // Copies a run of registers into the mirror and stamps them with a new version. `floats` is a
    // multiple of 4. One changed register stamps the whole run: setting registers 4 to 7 with a
    // change in 5 marks all four for upload.
    std::memcpy(to, from, floats * sizeof(float));
    ++version;
    for (size_t r = 0; r < floats / 4; ++r) stamps[r] = version;
}

// Writes one setting into the mirror and marks what depends on it; no GL call is made here.
// Settings that choose a program raise a dirty flag, those that are sent as uniforms raise a
// version, and some do both. The indices in `s` were checked by the setters.
void GlDevice::ApplySetting(const Setting& s) {
    switch (s.kind) {
        case Setting::kRender: ApplyRenderState(s.a, s.value); return;
        case Setting::kSampler: ApplySamplerState(s.a, s.b, s.value); return;
        case Setting::kStage:
            if (m_M.stageStates[s.a][s.b] == s.value) return;
            m_M.stageStates[s.a][s.b] = s.value;
            m_FixedVertexDirty = m_FixedPixelDirty = true;
            ++m_StageVersion;
            return;
        case Setting::kTexture: ApplyTexture(s.a, static_cast<BaseTexture*>(s.object.Get())); return;
        // The attributes are marked stale without a comparison, as buffer, offset and stride all
        // go into the attribute pointers.
        case Setting::kStream: {
            auto& stream = m_M.streams[s.a];
            stream.buffer = Ref<VertexBuffer>(static_cast<VertexBuffer*>(s.object.Get()));
            stream.offset = s.b;
            stream.stride = s.value;
            m_AttributesDirty = true;
            return;
        }
        // No flag is needed: DrawIndexedPrimitive compares the buffer's name with the bound one on
        // each draw.
        case Setting::kIndices:
            m_M.indices = Ref<IndexBuffer>(static_cast<IndexBuffer*>(s.object.Get()));
            return;
        case Setting::kDeclaration:
            // A declaration and an FVF exclude each other. The shortcut also asks for an FVF of 0,
            // since setting a null declaration over an active FVF still has to clear it.
            if (m_M.declaration.Get() == s.object.Get() && m_M.fvf == 0) return;
            m_M.declaration = Ref<VertexDeclaration>(static_cast<VertexDeclaration*>(s.object.Get()));
            m_M.fvf = 0;
            m_LayoutDirty = true;
            return;
        case Setting::kFvf:
            // The same the other way round: with a declaration set, even an equal FVF has to take
            // over.
            if (!m_M.declaration && m_M.fvf == s.value) return;
            m_M.declaration = nullptr;
            m_M.fvf = s.value;
            m_LayoutDirty = true;
            return;
        case Setting::kVertexShader:
            // No flag here either, nor for the pixel shader: SelectProgram reads both from the
            // mirror on each draw.
            m_M.vertexShader = Ref<VertexShader>(static_cast<VertexShader*>(s.object.Get()));
            return;
        case Setting::kPixelShader:
            m_M.pixelShader = Ref<PixelShader>(static_cast<PixelShader*>(s.object.Get()));
            return;
        case Setting::kVertexConstants:
            ApplyConstants(m_M.vertexConstants[s.a], s.floats.data(), s.floats.size(), m_VcVersion, &m_VcStamp[s.a]);
            return;
        case Setting::kPixelConstants:
            ApplyConstants(m_M.pixelConstants[s.a], s.floats.data(), s.floats.size(), m_PcVersion, &m_PcStamp[s.a]);
            return;
        case Setting::kClipPlane:
            std::memcpy(m_M.clipPlanes[s.a], s.floats.data(), 4 * sizeof(float));
            ++m_ClipVersion;
            return;
        case Setting::kLight:
            m_M.lights[s.a] = s.light;
            ++m_FixedVersion;
            m_FixedVertexDirty = true;
            return;
        case Setting::kLightEnable:
            m_M.lightEnabled[s.a] = s.value != 0;
            // Enabling a light that was never set gives it a default entry, so GetLight finds it
            // and the loops over enabled lights have values to read.
            if (s.value && !m_M.lights.count(s.a)) m_M.lights[s.a] = Light{};
            ++m_FixedVersion;
            m_FixedVertexDirty = true;
            return;
        case Setting::kMaterial:
            m_M.material = s.material;
            ++m_FixedVersion;
            return;
        case Setting::kTransform:
            m_M.transforms[s.a] = s.matrix;
            ++m_FixedVersion;
            // The clip planes are moved into clip space through the view and projection matrices,
            // so they have to be worked out again when a transform changes.
            ++m_ClipVersion;
            return;
        case Setting::kViewport:
            m_M.viewport = s.viewport;
            ++m_PositionVersion;
            ++m_FixedVersion;
            return;
    }
}

// The reverse of ApplySetting: fills in a setting's value from the mirror, going by its kind and
// indices. For constants the length of `floats` tells how many to copy, so the caller has to size
// the vector first.
void GlDevice::CaptureSetting(Setting& s) const {
    switch (s.kind) {
        case Setting::kRender: s.value = m_M.renderStates[s.a]; return;
        case Setting::kSampler: s.value = m_M.samplerStates[s.a][s.b]; return;
        case Setting::kStage: s.value = m_M.stageStates[s.a][s.b]; return;
        case Setting::kTexture: s.object = m_M.textures[s.a]; return;
        case Setting::kStream:
            s.object = m_M.streams[s.a].buffer;
            s.b = m_M.streams[s.a].offset;
            s.value = m_M.streams[s.a].stride;
            return;
        case Setting::kIndices: s.object = m_M.indices; return;
        case Setting::kDeclaration: s.object = m_M.declaration; return;
        case Setting::kFvf: s.value = m_M.fvf; return;
        case Setting::kVertexShader: s.object = m_M.vertexShader; return;
        case Setting::kPixelShader: s.object = m_M.pixelShader; return;
        case Setting::kVertexConstants: std::memcpy(s.floats.data(), m_M.vertexConstants[s.a], s.floats.size() * sizeof(float)); return;
        case Setting::kPixelConstants: std::memcpy(s.floats.data(), m_M.pixelConstants[s.a], s.floats.size() * sizeof(float)); return;
        case Setting::kClipPlane: std::memcpy(s.floats.data(), m_M.clipPlanes[s.a], 4 * sizeof(float)); return;
        case Setting::kLight: {
            auto it = m_M.lights.find(s.a);
            // A light or transform that was never set is captured as its default, so applying the
            // block later writes that default.
            s.light = it != m_M.lights.end() ? it->second : Light{};
            return;
        }
        case Setting::kLightEnable: {
            auto it = m_M.lightEnabled.find(s.a);
            s.value = it != m_M.lightEnabled.end() && it->second;
            return;
        }
        case Setting::kMaterial: s.material = m_M.material; return;
        case Setting::kTransform: {
            auto it = m_M.transforms.find(s.a);
            s.matrix = it != m_M.transforms.end() ? it->second : Matrix44{};
            return;
        }
        case Setting::kViewport: s.viewport = m_M.viewport; return;
    }
}

Result GlDevice::SetTransform(uint32_t state, const Matrix44& matrix) {
    // The highest state number is that of the last of 256 world matrices.
    if (state > WorldMatrix(255)) return kErrInvalidCall;
    Setting s;
    s.kind = Setting::kTransform;
    s.a = state;
    s.matrix = matrix;
    Put(std::move(s));
    return kOk;
}

Result GlDevice::GetTransform(uint32_t state, Matrix44& out) {
    auto it = m_M.transforms.find(state);
    // A transform that was never set is answered with a default matrix and not with an error, just
    // as CaptureSetting does.
    out = it != m_M.transforms.end() ? it->second : Matrix44{};
    return kOk;
}

Result GlDevice::SetViewport(const Viewport& viewport) {
    // Summed in 64 bits: an x of 4294967295 and a width of 2 would wrap to 1 in 32 bits and pass.
    // The test is made against the present target even while recording, not when the block is
    // applied.
    if (static_cast<uint64_t>(viewport.x) + viewport.width > TargetWidth() ||
        static_cast<uint64_t>(viewport.y) + viewport.height > TargetHeight())
        return kErrInvalidCall;
    Setting s;
    s.kind = Setting::kViewport;
    s.viewport = viewport;
    Put(std::move(s));
    return kOk;
}

Result GlDevice::GetViewport(Viewport& out) {
    out = m_M.viewport;
    return kOk;
}

Result GlDevice::SetRenderState(uint32_t state, uint32_t value) {
    if (!IsRenderState(state)) return kErrInvalidCall;
    // Outside a recording the mirror is written directly, which saves building a Setting with its
    // matrix, light and vector on a call games make very often. The sampler, texture and constant
    // setters have the same shortcut.
    if (!m_Recording) {
        ApplyRenderState(state, value);
        return kOk;
    }
    Setting s;
    s.kind = Setting::kRender;
    s.a = state;
    s.value = value;
    Put(std::move(s));
    return kOk;
}

Result GlDevice::GetRenderState(uint32_t state, uint32_t& out) {
    if (!IsRenderState(state)) return kErrInvalidCall;
    out = m_M.renderStates[state];
    return kOk;
}

Result GlDevice::SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value) {
    // The range checks here protect the mirror's arrays; ApplySamplerState indexes them without a
    // test.
    if (sampler >= kMaxSamplers || !IsSamplerState(state)) return kErrInvalidCall;
    if (!m_Recording) {
        ApplySamplerState(sampler, state, value);
        return kOk;
    }
    Setting s;
    s.kind = Setting::kSampler;
    s.a = sampler;
    s.b = state;
    s.value = value;
    Put(std::move(s));
    return kOk;
}

Result GlDevice::GetSamplerState(uint32_t sampler, uint32_t state, uint32_t& out) {
    if (sampler >= kMaxSamplers || !IsSamplerState(state)) return kErrInvalidCall;
    out = m_M.samplerStates[sampler][state];
    return kOk;
}

Result GlDevice::SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) {
    if (stage >= kMaxTextureStages || !IsTextureStageState(state)) return kErrInvalidCall;
    Setting s;
    s.kind = Setting::kStage;
    s.a = stage;
    s.b = state;
    s.value = value;
    Put(std::move(s));
    return kOk;
}

Result GlDevice::GetTextureStageState(uint32_t stage, uint32_t state, uint32_t& out) {
    if (stage >= kMaxTextureStages || !IsTextureStageState(state)) return kErrInvalidCall;
    out = m_M.stageStates[stage][state];
    return kOk;
}

Result GlDevice::SetClipPlane(uint32_t index, const float plane[4]) {
    if (index >= m_Caps.maxUserClipPlanes || !plane) return kErrInvalidCall;
    Setting s;
    s.kind = Setting::kClipPlane;
    s.a = index;
    // A plane is carried as four floats, the size that ApplySetting and CaptureSetting copy for
    // this kind.
    s.floats.assign(plane, plane + 4);
    Put(std::move(s));
    return kOk;
}

Result GlDevice::GetClipPlane(uint32_t index, float out[4]) {
    if (index >= m_Caps.maxUserClipPlanes || !out) return kErrInvalidCall;
    std::memcpy(out, m_M.clipPlanes[index], sizeof m_M.clipPlanes[index]);
    return kOk;
}

Result GlDevice::SetLight(uint32_t index, const Light& light) {
    // The light types are taken as a run of numbers from point to directional; anything outside is
    // refused before it can reach a program key.
    if (index >= kMaxLights || light.type < kLightPoint || light.type > kLightDirectional) return kErrInvalidCall;
    Setting s;
    s.kind = Setting::kLight;
    s.a = index;
    s.light = light;
    Put(std::move(s));
    return kOk;
}

Result GlDevice::GetLight(uint32_t index, Light& out) {
    auto it = m_M.lights.find(index);
    // Unlike a transform, a light nobody set or enabled is an error.
    if (it == m_M.lights.end()) return kErrInvalidCall;
    out = it->second;
    return kOk;
}

Result GlDevice::LightEnable(uint32_t index, bool enable) {
    if (index >= kMaxLights) return kErrInvalidCall;
    Setting s;
    s.kind = Setting::kLightEnable;
    s.a = index;
    s.value = enable ? 1 : 0;
    Put(std::move(s));
    return kOk;
}

Result GlDevice::GetLightEnable(uint32_t index, bool& out) {
    auto it = m_M.lightEnabled.find(index);
    // An entry exists once LightEnable was called for the index, with true or false; before that
    // the question is refused.
    if (it == m_M.lightEnabled.end()) return kErrInvalidCall;
    out = it->second;
    return kOk;
}

Result GlDevice::SetMaterial(const Material& material) {
    Setting s;
    s.kind = Setting::kMaterial;
    s.material = material;
    Put(std::move(s));
    return kOk;
}

Result GlDevice::GetMaterial(Material& out) {
    out = m_M.material;
    return kOk;
}

Result GlDevice::SetTexture(uint32_t stage, BaseTexture* texture) {
    // Null takes the texture off the stage. A texture of another backend is refused here, and that
    // is what lets BindTextures cast through KnownStoreOf without checking again.
    if (stage >= kMaxTextureStages || (texture && !StoreOf(texture))) return kErrInvalidCall;
    if (!m_Recording) {
        ApplyTexture(stage, texture);
        return kOk;
    }
    Setting s;
    s.kind = Setting::kTexture;
    s.a = stage;
    // The recorded setting holds a reference, so the texture lives at least as long as the
    // recording or the block made from it.
    s.object = Ref<Resource>(texture);
    Put(std::move(s));
    return kOk;
}

Result GlDevice::GetTexture(uint32_t stage, Ref<BaseTexture>& out) {
    if (stage >= kMaxTextureStages) return kErrInvalidCall;
    out = m_M.textures[stage];
    return kOk;
}

Result GlDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
    // A foreign buffer is refused here, since the draw calls cast the stream's buffer statically.
    // Null clears the stream.
    if (stream >= kMaxStreams || (buffer && !dynamic_cast<GlVertexBuffer*>(buffer))) return kErrInvalidCall;
    Setting s;
    s.kind = Setting::kStream;
    s.a = stream;
    s.b = offset;
    s.value = stride;
    s.object = Ref<Resource>(buffer);
    Put(std::move(s));
    return kOk;
}

Result GlDevice::GetStreamSource(uint32_t stream, Ref<VertexBuffer>& out, uint32_t& offset, uint32_t& stride) {
    if (stream >= kMaxStreams) return kErrInvalidCall;
    out = m_M.streams[stream].buffer;
    offset = m_M.streams[stream].offset;
    stride = m_M.streams[stream].stride;
    return kOk;
}

Result GlDevice::SetIndices(IndexBuffer* indices) {
    if (indices && !dynamic_cast<GlIndexBuffer*>(indices)) return kErrInvalidCall;
    Setting s;
    s.kind = Setting::kIndices;
    s.object = Ref<Resource>(indices);
    Put(std::move(s));
    return kOk;
}

Result GlDevice::GetIndices(Ref<IndexBuffer>& out) {
    out = m_M.indices;
    return kOk;
}

Result GlDevice::SetVertexDeclaration(VertexDeclaration* declaration) {
    // Null is allowed and leaves the device with neither a declaration nor, once applied, an FVF.
    if (declaration && !dynamic_cast<GlDeclaration*>(declaration)) return kErrInvalidCall;
    Setting s;
    s.kind = Setting::kDeclaration;
    s.object = Ref<Resource>(declaration);
    Put(std::move(s));
    return kOk;
}

Result GlDevice::GetVertexDeclaration(Ref<VertexDeclaration>& out) {
    out = m_M.declaration;
    return kOk;
}

Result GlDevice::SetFVF(uint32_t fvf) {
    // Any code is taken as it is; UpdateLayout turns it into vertex elements at the next draw.
    Setting s;
    s.kind = Setting::kFvf;
    s.value = fvf;
    Put(std::move(s));
    return kOk;
}

Result GlDevice::GetFVF(uint32_t& out) {
    out = m_M.fvf;
    return kOk;
}

Result GlDevice::SetVertexShader(VertexShader* shader) {
    if (shader && !dynamic_cast<GlVertexShader*>(shader)) return kErrInvalidCall;
    Setting s;
    s.kind = Setting::kVertexShader;
    s.object = Ref<Resource>(shader);
    Put(std::move(s));
    return kOk;
}

Result GlDevice::GetVertexShader(Ref<VertexShader>& out) {
    out = m_M.vertexShader;
    return kOk;
}

Result GlDevice::SetPixelShader(PixelShader* shader) {
    if (shader && !dynamic_cast<GlPixelShader*>(shader)) return kErrInvalidCall;
    Setting s;
    s.kind = Setting::kPixelShader;
    s.object = Ref<Resource>(shader);
    Put(std::move(s));
    return kOk;
}

Result GlDevice::GetPixelShader(Ref<PixelShader>& out) {
    out = m_M.pixelShader;
    return kOk;
}

Result GlDevice::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) {
    // Written as a subtraction so that a huge count cannot wrap the sum. With 256 registers and a
    // start of 250, a count of 6 passes and 7 is refused.
    if (!data || start >= m_Caps.maxVertexShaderConst || count > m_Caps.maxVertexShaderConst - start)
        return kErrInvalidCall;
    if (count == 0) return kOk;
    if (!m_Recording) {
        // The mirror and the stamps are both entered at `start`, so stamp i belongs to register
        // start + i.
        ApplyConstants(m_M.vertexConstants[start], data, 4 * static_cast<size_t>(count), m_VcVersion, &m_VcStamp[start]);
        return kOk;
    }
    Setting s;
    s.kind = Setting::kVertexConstants;
    s.a = start;
    s.b = count;
    s.floats.assign(data, data + 4 * static_cast<size_t>(count));
    Put(std::move(s));
    return kOk;
}

Result GlDevice::GetVertexShaderConstantF(uint32_t start, float* out, uint32_t count) {
    // Bounded by the size of the mirror, where the setter is bounded by the register count in the
    // caps.
    if (!out || start >= kMaxVertexConstants || count > kMaxVertexConstants - start) return kErrInvalidCall;
    // A register is four floats, 16 bytes.
    std::memcpy(out, m_M.vertexConstants[start], 16 * static_cast<size_t>(count));
    return kOk;
}

Result GlDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) {
    // The same checks as on the vertex side, except that the bound is the mirror's size.
    if (!data || start >= kMaxPixelConstants || count > kMaxPixelConstants - start) return kErrInvalidCall;
    if (count == 0) return kOk;
    if (!m_Recording) {
        ApplyConstants(m_M.pixelConstants[start], data, 4 * static_cast<size_t>(count), m_PcVersion, &m_PcStamp[start]);
        return kOk;
    }
    Setting s;
    s.kind = Setting::kPixelConstants;
    s.a = start;
    s.b = count;
    s.floats.assign(data, data + 4 * static_cast<size_t>(count));
    Put(std::move(s));
    return kOk;
}

Result GlDevice::GetPixelShaderConstantF(uint32_t start, float* out, uint32_t count) {
    if (!out || start >= kMaxPixelConstants || count > kMaxPixelConstants - start) return kErrInvalidCall;
    std::memcpy(out, m_M.pixelConstants[start], 16 * static_cast<size_t>(count));
    return kOk;
}

// ---- State blocks -------------------------------------------------------------------------------

Result GlDevice::BeginStateBlock() {
    if (m_Recording) return kErrInvalidCall;
    m_Recording = std::make_unique<std::vector<Setting>>();
    // Remembers whether the device was lost when recording began, for EndStateBlock to judge by.
    m_RecordingSawLoss = m_Status != Status::Ok;
    return kOk;
}

Result GlDevice::EndStateBlock(Ref<StateBlock>& out) {
    out = nullptr;
    if (!m_Recording) return kErrInvalidCall;
    // The move leaves m_Recording empty, so setters act on the device again from here on,
    // whichever way the call ends.
    std::unique_ptr<std::vector<Setting>> settings = std::move(m_Recording);
    // If the device was lost at the start or the end, the call succeeds without a block: the
    // caller has to be ready for a null `out`.
    if (m_RecordingSawLoss || m_Status != Status::Ok) return kOk;
    out = Ref<StateBlock>(new GlStateBlock(m_Shared, std::move(*settings)));
    return kOk;
}

// Lists the settings a block of the given type covers and captures each one's present value. An
// "all" block sets both the pixel and the vertex flag, so it gets their parts as well as those
// behind the early return below.
void GlDevice::AddAllSettings(uint32_t type, std::vector<Setting>& out) const {
    const bool all = type == kStateBlockAll, pixel = all || type == kStateBlockPixel,
               vertex = all || type == kStateBlockVertex;
    // Captures before storing, so the list holds today's values and references; the constants and
    // planes are sized by their callers beforehand.
    auto add = [&](Setting s) {
        CaptureSetting(s);
        out.push_back(std::move(s));
    };
    for (const StateInfo& info : RenderStates())
        if (all || (pixel && IsPixelRenderState(info.number)) || (vertex && IsVertexRenderState(info.number))) {
            // The kind is not set, so this relies on a fresh Setting being a render state.
            Setting s;
            s.a = info.number;
            add(std::move(s));
        }
    for (uint32_t i = 0; i < kMaxSamplers && pixel; ++i)
        for (const StateInfo& info : SamplerStates()) {
            Setting s;
            s.kind = Setting::kSampler;
            s.a = i;
            s.b = info.number;
            add(std::move(s));
        }
    for (uint32_t i = 0; i < kMaxTextureStages && (pixel || vertex); ++i)
        for (const StateInfo& info : TextureStageStates()) {
            // Two stage states, the coordinate index and the transform flags, belong to the vertex
            // side and the others to the pixel side. For a vertex block the colour operation is
            // skipped, as false != true; for a pixel block the coordinate index is skipped, as
            // true != false.
            const bool vertexState = info.number == kTssTexCoordIndex || info.number == kTssTextureTransformFlags;
            if (!all && vertexState != vertex && !(pixel && !vertexState)) continue;
            Setting s;
            s.kind = Setting::kStage;
            s.a = i;
            s.b = info.number;
            add(std::move(s));
        }
    if (pixel) {
        Setting ps;
        ps.kind = Setting::kPixelShader;
        add(std::move(ps));
        Setting pc;
        pc.kind = Setting::kPixelConstants;
        // The whole register file is captured, not just the registers that were set.
        pc.b = kMaxPixelConstants;
        pc.floats.resize(4 * kMaxPixelConstants);
        add(std::move(pc));
    }
    if (vertex) {
        Setting vs;
        vs.kind = Setting::kVertexShader;
        add(std::move(vs));
        Setting vc;
        vc.kind = Setting::kVertexConstants;
        vc.b = kMaxVertexConstants;
        vc.floats.resize(4 * kMaxVertexConstants);
        add(std::move(vc));
        Setting layout;
        // The two exclude each other, so whichever is in force is stored; with neither set this
        // stores an FVF of 0.
        layout.kind = m_M.declaration ? Setting::kDeclaration : Setting::kFvf;
        add(std::move(layout));
        // Covers the lights known at this moment; one set later is not touched by the block. The
        // light comes before its switch, so when the block is applied the enabling finds the
        // values in place.
        for (const auto& [index, light] : m_M.lights) {
            Setting l;
            l.kind = Setting::kLight;
            l.a = index;
            add(std::move(l));
            Setting e;
            e.kind = Setting::kLightEnable;
            e.a = index;
            add(std::move(e));
        }
    }
    if (!all) return;
    for (uint32_t i = 0; i < kMaxTextureStages; ++i) {
        Setting t;
        t.kind = Setting::kTexture;
        t.a = i;
        add(std::move(t));
    }
    for (uint32_t i = 0; i < kMaxStreams; ++i) {
        Setting st;
        st.kind = Setting::kStream;
        st.a = i;
        add(std::move(st));
    }
    Setting indices;
    indices.kind = Setting::kIndices;
    add(std::move(indices));
    for (uint32_t i = 0; i < m_Caps.maxUserClipPlanes; ++i) {
        Setting p;
        p.kind = Setting::kClipPlane;
        p.a = i;
        p.floats.resize(4);
        add(std::move(p));
    }
    Setting material;
    material.kind = Setting::kMaterial;
    add(std::move(material));
    // Likewise only transforms that have been set are taken; the others are left alone when the
    // block is applied.
    for (const auto& [state, matrix] : m_M.transforms) {
        Setting t;
        t.kind = Setting::kTransform;
        t.a = state;
        add(std::move(t));
    }
    Setting viewport;
    viewport.kind = Setting::kViewport;
    add(std::move(viewport));
}

Result GlDevice::CreateStateBlock(uint32_t type, Ref<StateBlock>& out) {
    out = nullptr;
    // The type numbers run from "all" to "vertex". A block cannot be made while another is being
    // recorded.
    if (type < kStateBlockAll || type > kStateBlockVertex || m_Recording) return kErrInvalidCall;
    std::vector<Setting> settings;
    AddAllSettings(type, settings);
    out = Ref<StateBlock>(new GlStateBlock(m_Shared, std::move(settings)));
    return kOk;
}

// ---- Targets and surfaces -----------------------------------------------------------------------

Result GlDevice::GetBackBuffer(uint32_t index, Ref<Surface>& out) {
    out = nullptr;
    if (index != 0 || !m_BackBuffer) return kErrInvalidCall;
    out = m_BackBuffer;
    return kOk;
}

// Points the draws at another surface. Only target 0 exists, and it takes a default pool render
// target of this backend that has a texture. It acts at once, even while a block is recorded.
Result GlDevice::SetRenderTarget(uint32_t index, Surface* surface) {
    auto* gl = AsGl(surface);
    if (index != 0 || !surface) return kErrInvalidCall;
    if (!gl || !gl->IsRenderTarget() || gl->GetDesc().pool != kPoolDefault || !gl->OnGpu()) return kErrInvalidCall;
    m_Target = Ref<Surface>(surface);
    // Marked unknown so that the next BindTarget looks the framebuffer up again.
    m_Gl.framebuffer = 0xFFFFFFFFu;
    Setting s;
    s.kind = Setting::kViewport;
    // A new target brings a viewport over its whole area; this goes past Put, so it is not
    // recorded.
    s.viewport = {0, 0, gl->GetDesc().width, gl->GetDesc().height, 0.0f, 1.0f};
    ApplySetting(s);
    return kOk;
}

Result GlDevice::GetRenderTarget(uint32_t index, Ref<Surface>& out) {
    out = nullptr;
    if (index != 0 || !m_Target) return kErrNotAvailable;
    out = m_Target;
    return kOk;
}

Result GlDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                             Ref<Surface>& out) {
    out = nullptr;
    FormatInfo info;
    // Sizes end at 16384, and a format without a row pitch is refused. A plain surface cannot be
    // in the managed pool.
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || RowPitch(format, width) == 0 ||
        pool == kPoolManaged || !LookupFormat(format, m_Shared->features, info))
        return kErrInvalidCall;
    auto* surface = new GlSurface(m_Shared, {format, kRTypeSurface, 0, pool, width, height}, pool == kPoolDefault);
    out = Ref<Surface>(surface);
    // A default pool surface is of use only with a texture behind it. Clearing `out` drops the one
    // reference and destroys the surface.
    if (pool == kPoolDefault && !surface->OnGpu()) {
        out = nullptr;
        return kErrOutOfVideoMemory;
    }
    return kOk;
}

// Finds or makes the framebuffer for a surface. The key packs the serial and the depth flag:
// serial 7 gives 14 without depth and 15 with it. A new framebuffer is left bound and noted in the
// cache, while one found in the table is not bound, so callers bind the result themselves.
GLuint GlDevice::FramebufferFor(GlSurface& surface, bool withDepth) {
    const uint64_t key = surface.Serial() * 2 + (withDepth ? 1 : 0);
    auto it = m_Framebuffers.find(key);
    if (it != m_Framebuffers.end()) return it->second;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    const GpuImage& image = surface.Image();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, image.target, image.texture, image.level);
    if (withDepth)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_Depth);
    m_Gl.framebuffer = fbo;
    m_Framebuffers.emplace(key, fbo);
    return fbo;
}

void GlDevice::BindFramebuffer(GLuint framebuffer) {
    if (m_Gl.framebuffer == framebuffer) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    m_Gl.framebuffer = framebuffer;
}

// Binds the target's framebuffer and brings the viewport up to date, before a clear, a draw or an
// overlay.
void GlDevice::BindTarget() {
    auto* target = static_cast<GlSurface*>(m_Target.Get());  // SetRenderTarget took only GL surfaces
    if (!target) return;
    const SurfaceDesc desc = target->GetDesc();
    // GL limits drawing to the area all attachments share, so a depth buffer smaller than the
    // target would cut the picture; such a target is drawn without depth.
    const bool depth = m_Depth && desc.width <= m_DepthWidth && desc.height <= m_DepthHeight;
    // The framebuffer of the last draw is looked up again only when the target or GL changed.
    const uint64_t key = target->Serial() * 2 + (depth ? 1 : 0);
    // Both parts are compared: the key shows a change of target, and the cached binding shows that
    // another function bound something else in between.
    if (key != m_BoundTargetKey || m_Gl.framebuffer != m_BoundTargetFramebuffer) {
        m_BoundTargetFramebuffer = FramebufferFor(*target, depth);
        BindFramebuffer(m_BoundTargetFramebuffer);
        m_BoundTargetKey = key;
    }
    ApplyViewport();
}

// Compares the rectangle and the depth range separately and sends what changed. Targets hold their
// top row first, so y goes up without being turned round.
void GlDevice::ApplyViewport() {
    const Viewport& v = m_M.viewport;
    Viewport& c = m_Gl.viewport;
    if (c.x != v.x || c.y != v.y || c.width != v.width || c.height != v.height) {
        glViewport(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
                   static_cast<GLsizei>(v.height));
        c.x = v.x;
        c.y = v.y;
        c.width = v.width;
        c.height = v.height;
    }
    if (c.minZ != v.minZ || c.maxZ != v.maxZ) {
        glDepthRange(v.minZ, v.maxZ);
        c.minZ = v.minZ;
        c.maxZ = v.maxZ;
    }
}

// Deletes the framebuffers made for an image, with and without depth, when the image with this
// serial goes.
void GlDevice::ForgetImage(uint64_t serial) {
    for (uint64_t key : {serial * 2, serial * 2 + 1}) {
        auto it = m_Framebuffers.find(key);
        if (it == m_Framebuffers.end()) continue;
        m_Shared->Current();
        // Deleting the bound framebuffer puts GL back on the default one, so the cached name no
        // longer holds. GL may also hand the number out again, and a stale cache would take the
        // new object for the old.
        if (m_Gl.framebuffer == it->second) m_Gl.framebuffer = 0xFFFFFFFFu;
        glDeleteFramebuffers(1, &it->second);
        m_Framebuffers.erase(it);
    }
}

void GlDevice::ForgetTexture(GLuint texture) {
    for (uint32_t i = 0; i < kMaxTextureStages; ++i)
        if (m_Gl.boundTexture[i] == texture) {
            // Deleting a texture unbinds it from the context, so 0 is what GL now has. The stage
            // is marked for BindTextures to look at again.
            m_Gl.boundTexture[i] = 0;
            m_TexturesDirty |= 1u << i;
        }
}

void GlDevice::ForgetBuffer(GLuint buffer) {
    // The vertex attributes are renewed as well, since their pointers may name the deleted buffer
    // and a new one may get the same number.
    if (m_IndexBufferBound == buffer) m_IndexBufferBound = 0xFFFFFFFFu;
    m_AttributesDirty = true;
}

// Removes the linked pairs that contain a shader which is going away. Vertex and pixel serials
// come from one counter, so comparing both halves of the key with one serial cannot hit an
// unrelated shader.
void GlDevice::ForgetProgram(uint64_t serial) {
    for (auto it = m_Linked.begin(); it != m_Linked.end();) {
        // A pixel program's alpha-tested text goes with it.
        const uint64_t pixel = it->first.second & ~GlShaderObject::kAlphaTestedSerial;
        if (it->first.first != serial && pixel != serial) {
            ++it;
            continue;
        }
        // m_Program points at the entry about to be erased, so it is cleared first.
        if (m_Program == &it->second) m_Program = nullptr;
        if (it->second.program) {
            if (m_Gl.program == it->second.program) m_Gl.program = 0xFFFFFFFFu;
            glDeleteProgram(it->second.program);
        }
        // erase hands back the next entry, which keeps the walk valid.
        it = m_Linked.erase(it);
    }
}

// Reads a render target back into memory. Both surfaces need the same size and format, as no
// scaling or conversion is done. All checks that can fail without touching GL come before the
// lock, so there is no path that leaves the level locked.
Result GlDevice::GetRenderTargetData(Surface* target, Surface* dest) {
    auto* src = AsGl(target);
    auto* dst = AsGl(dest);
    // The destination is a plain surface in memory, or the level of a texture in memory.
    if (!src || !dst || !src->IsRenderTarget() || !src->OnGpu() || dst->GetDesc().pool != kPoolSystemMem ||
        src->GetDesc().width != dst->GetDesc().width || src->GetDesc().height != dst->GetDesc().height ||
        src->GetDesc().format != dst->GetDesc().format || (dst->Pixels().empty() && !dst->IsTextureLevel()))
        return kErrInvalidCall;
    if (m_Status != Status::Ok) return kErrDeviceLost;
    FormatInfo info;
    if (!LookupFormat(src->GetDesc().format, m_Shared->features, info) || info.compressed || info.decoded)
        return kErrInvalidCall;
    LockedRect level;
    if (dst->IsTextureLevel() && (Failed(dst->LockRect(level, nullptr, 0)) || !level.bits)) return kErrInvalidCall;
    m_Shared->Current();
    // FramebufferFor may bind a new framebuffer for both reading and drawing, so the cached
    // binding is given up afterwards.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, FramebufferFor(*src, false));
    m_Gl.framebuffer = 0xFFFFFFFFu;
    // Row 0 of a target is its top row: the rows come back top first as they are.
    const GLint rowPixels = dst->IsTextureLevel() ? level.pitch / static_cast<GLint>(BytesPerPixel(src->GetDesc().format)) : 0;
    // GL counts the row length in pixels: a pitch of 1024 bytes at 4 bytes a pixel is 256. A 0
    // means rows follow each other directly, as in a plain surface's memory.
    glPixelStorei(GL_PACK_ROW_LENGTH, rowPixels);
    glReadPixels(0, 0, static_cast<GLsizei>(src->GetDesc().width), static_cast<GLsizei>(src->GetDesc().height),
                 info.format, info.type, dst->IsTextureLevel() ? level.bits : dst->Pixels().data());
    // The row length is kept by the context, so it is put back before another read relies on tight
    // rows.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (dst->IsTextureLevel()) dst->UnlockRect();
    return kOk;
}

// Copies a rectangle between two default pool surfaces of one format, scaled if the sizes differ.
// The destination has to be a render target, and a surface cannot be copied onto itself.
Result GlDevice::StretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect) {
    auto* src = AsGl(source);
    auto* dst = AsGl(dest);
    if (!src || !dst || src == dst || src->GetDesc().pool != kPoolDefault || dst->GetDesc().pool != kPoolDefault ||
        !dst->IsRenderTarget() || src->GetDesc().format != dst->GetDesc().format || !src->OnGpu() || !dst->OnGpu() ||
        BytesPerPixel(src->GetDesc().format) == 0)
        return kErrInvalidCall;
    const SurfaceDesc sd = src->GetDesc(), dd = dst->GetDesc();
    const Rect s = sourceRect ? *sourceRect : Rect{0, 0, static_cast<int32_t>(sd.width), static_cast<int32_t>(sd.height)};
    const Rect d = destRect ? *destRect : Rect{0, 0, static_cast<int32_t>(dd.width), static_cast<int32_t>(dd.height)};
    // A rectangle has to be non-empty and lie wholly inside its surface; nothing is cut to fit.
    auto inside = [](const Rect& r, const SurfaceDesc& desc) {
        return r.left >= 0 && r.top >= 0 && r.right > r.left && r.bottom > r.top &&
               r.right <= static_cast<int32_t>(desc.width) && r.bottom <= static_cast<int32_t>(desc.height);
    };
    if (!inside(s, sd) || !inside(d, dd)) return kErrInvalidCall;
    if (m_Status != Status::Ok) return kOk;
    m_Shared->Current();
    // Both names are fetched before either is bound: a framebuffer made on the way is bound to
    // both targets and would push out a read framebuffer bound earlier.
    const GLuint read = FramebufferFor(*src, false);
    const GLuint draw = FramebufferFor(*dst, false);
    // The scissor applies to blits as well, so one left over from a clear is switched off.
    SetEnable(kCapScissor, false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    m_Gl.framebuffer = 0xFFFFFFFFu;
    return kOk;
}

// ---- Objects ------------------------------------------------------------------------------------

Result GlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                               uint32_t pool, Ref<Texture>& out) {
    out = nullptr;
    FormatInfo info;
    // Settles the level count first: 0, or more than the size allows, becomes the full chain.
    levels = ChainLength(std::max(width, height), levels);
    if (width == 0 || height == 0 || width > m_Caps.maxTextureWidth || height > m_Caps.maxTextureHeight ||
        !LookupFormat(format, m_Shared->features, info) || pool == kPoolScratch)
        return kErrInvalidCall;
    // A render target has to be in the default pool and of a format GL can draw into; a dynamic
    // texture cannot be managed.
    if ((usage & kUsageRenderTarget) && (pool != kPoolDefault || !info.renderable)) return kErrInvalidCall;
    if ((usage & kUsageDynamic) && pool == kPoolManaged) return kErrInvalidCall;
    auto* texture = new GlTexture2D(m_Shared, kRTypeTexture, width, height, 1u, levels, usage, format, pool);
    out = Ref<Texture>(texture);
    // The store reports that its memory could not be had. `out` holds the one reference, so
    // clearing it frees the texture again; the other Create functions for textures and buffers end
    // the same way.
    if (!texture->Store().Valid()) {
        out = nullptr;
        return kErrOutOfVideoMemory;
    }
    return kOk;
}

Result GlDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool,
                                   Ref<CubeTexture>& out) {
    out = nullptr;
    FormatInfo info;
    // The edge serves as width and height, so it alone decides the chain and the size check.
    levels = ChainLength(edge, levels);
    if (edge == 0 || edge > m_Caps.maxTextureWidth || !LookupFormat(format, m_Shared->features, info) ||
        pool == kPoolScratch)
        return kErrInvalidCall;
    if ((usage & kUsageRenderTarget) && (pool != kPoolDefault || !info.renderable)) return kErrInvalidCall;
    auto* texture = new GlCubeTexture(m_Shared, kRTypeCubeTexture, edge, edge, 1u, levels, usage, format, pool);
    out = Ref<CubeTexture>(texture);
    if (!texture->Store().Valid()) {
        out = nullptr;
        return kErrOutOfVideoMemory;
    }
    return kOk;
}

Result GlDevice::CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage,
                                     uint32_t format, uint32_t pool, Ref<VolumeTexture>& out) {
    out = nullptr;
    FormatInfo info;
    // The depth counts towards the chain too: 16 by 16 by 64 has 7 levels, down to a single voxel.
    levels = ChainLength(std::max({width, height, depth}), levels);
    if (width == 0 || height == 0 || depth == 0 || std::max({width, height, depth}) > m_Caps.maxVolumeExtent ||
        !LookupFormat(format, m_Shared->features, info) || pool == kPoolScratch || (usage & kUsageRenderTarget))
        return kErrInvalidCall;
    auto* texture = new GlVolumeTexture(m_Shared, kRTypeVolumeTexture, width, height, depth, levels, usage, format, pool);
    out = Ref<VolumeTexture>(texture);
    if (!texture->Store().Valid()) {
        out = nullptr;
        return kErrOutOfVideoMemory;
    }
    return kOk;
}

Result GlDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                    Ref<VertexBuffer>& out) {
    out = nullptr;
    if (length == 0 || pool == kPoolScratch) return kErrInvalidCall;
    auto* buffer = new GlVertexBuffer(m_Shared, length, usage, fvf, pool);
    out = Ref<VertexBuffer>(buffer);
    if (!buffer->Store().Valid()) {
        out = nullptr;
        return kErrOutOfVideoMemory;
    }
    return kOk;
}

Result GlDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                   Ref<IndexBuffer>& out) {
    out = nullptr;
    // An index buffer holds 16-bit or 32-bit indices; the format decides the element type used in
    // DrawIndexedPrimitive.
    if (length == 0 || pool == kPoolScratch || (format != kFmtIndex16 && format != kFmtIndex32)) return kErrInvalidCall;
    auto* buffer = new GlIndexBuffer(m_Shared, length, usage, format, pool);
    out = Ref<IndexBuffer>(buffer);
    if (!buffer->Store().Valid()) {
        out = nullptr;
        return kErrOutOfVideoMemory;
    }
    return kOk;
}

Result GlDevice::CreateVertexDeclaration(const VertexElement* elements, Ref<VertexDeclaration>& out) {
    out = nullptr;
    std::vector<VertexElement> list;
    // ReadVertexElements copies the caller's list as it checks it, so the declaration keeps no
    // pointer into the caller's memory.
    if (!ReadVertexElements(elements, list)) return kErrInvalidCall;
    out = Ref<VertexDeclaration>(new GlDeclaration(std::move(list)));
    return kOk;
}

namespace {

// Builds a program of the stage from a program file's text; refused texts give no program and
// their log is written once, naming the file.
template <class Made, class Interface>
Result MakeProgram(const std::shared_ptr<Shared>& shared, ProgramStage stage, uint32_t capsVersion,
                   const ProgramSource& source, Ref<Interface>& out) {
    out = nullptr;
    const std::string name(source.name.empty() ? std::string_view("(unnamed)") : source.name);
    if (!source.profile.empty()) {
        ProgramStage profileStage = stage;
        uint32_t version = 0;
        // The profile has to name this stage and a version no higher than the low 16 bits of the
        // caps' version. Without a profile the check is left out.
        if (!ParseProfile(source.profile, profileStage, version) || profileStage != stage ||
            version > (capsVersion & 0xFFFF)) {
            std::fprintf(stderr, "Graphics: %s: profile \"%.*s\" is not one this device runs\n", name.c_str(),
                         static_cast<int>(source.profile.size()), source.profile.data());
            return kErrInvalidCall;
        }
    }
    if (source.text.empty()) return kErrInvalidCall;
    // Compiling needs the device's context, and this function can be called between frames with
    // another one current.
    shared->Current();
    std::string log;
    const GLenum glStage = stage == ProgramStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER;
    std::string text = ComposeProgram(stage, source.text, source.entryPoint, source.profile);
    const GLuint shader = CompileShader(glStage, text, log);
    if (!shader) {
        std::fprintf(stderr, "Graphics: %s: the %s program does not compile:\n%s\n", name.c_str(),
                     stage == ProgramStage::Vertex ? "vertex" : "pixel", log.c_str());
        return kErrInvalidCall;
    }
    // The serial is drawn from the shared counter and names the program in m_Linked. The composed
    // text goes along with the shader and is not kept here.
    out = Ref<Interface>(new Made(shared, shader, shared->nextSerial++, name, glStage, std::move(text)));
    return kOk;
}

}  // namespace

// The caps' version for the stage decides which profiles are taken.
Result GlDevice::CreateVertexShader(const ProgramSource& source, Ref<VertexShader>& out) {
    return MakeProgram<GlVertexShader>(m_Shared, ProgramStage::Vertex, m_Caps.vertexShaderVersion, source, out);
}

Result GlDevice::CreatePixelShader(const ProgramSource& source, Ref<PixelShader>& out) {
    return MakeProgram<GlPixelShader>(m_Shared, ProgramStage::Pixel, m_Caps.pixelShaderVersion, source, out);
}

Result GlDevice::CreateFont(const FontDesc& desc, Ref<Font>& out) { return MakeGlFont(m_Shared, desc, out); }

// ---- Draws --------------------------------------------------------------------------------------

Result GlDevice::DrawPreamble() const {
    // A draw needs an open scene and no recording in progress. The draw functions ask this before
    // they look at the device's status, so the mistake is reported on a lost device too.
    if (!m_InScene || m_Recording) return kErrInvalidCall;
    return kOk;
}

// Works out what the current declaration or FVF means for drawing. It runs after a change of
// layout only: the draw functions call it ahead of their checks, and the second call from
// SelectProgram then returns at once.
void GlDevice::UpdateLayout() {
    if (!m_LayoutDirty) return;
    m_LayoutDirty = false;
    m_AttributesDirty = true;
    m_FixedVertexDirty = true;
    Layout layout;
    if (auto* decl = dynamic_cast<GlDeclaration*>(m_M.declaration.Get())) {
        layout.elements = decl->Elements();
    } else if (m_M.fvf) {
        DeclarationFromFvf(m_M.fvf, layout.elements);
        if (!layout.elements.empty()) layout.elements.pop_back();  // the end marker
    }
    layout.needs = NeedsOfDeclaration(layout.elements);
    for (const VertexElement& e : layout.elements) {
        if (e.usage == kDeclUsagePositionT) layout.pretransformed = true;
        if (e.usage == kDeclUsageNormal && e.usageIndex == 0) layout.hasNormal = true;
        if (e.usage == kDeclUsageColor && e.usageIndex < 2) layout.hasColor[e.usageIndex] = true;
        if (e.usage == kDeclUsageTexCoord && e.usageIndex < 8) {
            // Keeps how many components a coordinate set has, at most 4. A type GL cannot read
            // gives 0, which the key building replaces by 4.
            AttributeFormat f;
            layout.texDims[e.usageIndex] = AttributeFormatOf(e.type, f) ? static_cast<uint8_t>(std::min(f.size, 4)) : 0;
        }
    }
    m_Layout = std::move(layout);
}

GLuint GlDevice::FixedShader(bool vertex, const std::string& key, const std::string& body, uint64_t& serial,
                             bool alphaTested) {
    auto& cache = vertex ? m_FixedVertexShaders : m_FixedPixelShaders;
    auto it = cache.find(key);
    if (it != cache.end()) {
        serial = it->second.second;
        return it->second.first;
    }
    std::string log;
    const ProgramStage stage = vertex ? ProgramStage::Vertex : ProgramStage::Pixel;
    const std::string text = ComposeProgram(stage, body, "");
    const GLuint shader =
        CompileShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, alphaTested ? WithAlphaTest(text) : text, log);
    if (!shader) std::fprintf(stderr, "Graphics: a %s stand-in does not compile:\n%s\n", vertex ? "vertex" : "pixel", log.c_str());
    serial = m_Shared->nextSerial++;
    cache.emplace(key, std::make_pair(shader, serial));
    return shader;
}

LinkedProgram* GlDevice::SelectProgram() {
    UpdateLayout();
    // The vertex side: the program, unless the vertices are already transformed.
    // SetVertexShader and SetPixelShader took only this backend's programs.
    auto* vs = static_cast<GlVertexShader*>(m_M.vertexShader.Get());
    if (m_Layout.pretransformed) vs = nullptr;
    GLuint vsShader = 0, psShader = 0;
    uint64_t vsSerial = 0, psSerial = 0;
    static const std::string kVertexStandIn = "(vertex stand-in)", kPixelStandIn = "(pixel stand-in)";
    const std::string* vsName = &kVertexStandIn;
    const std::string* psName = &kPixelStandIn;
    if (vs) {
        vsShader = vs->Shader();
        vsSerial = vs->Serial();
        vsName = &vs->Name();
    } else {
        // The key is built again only after a setting it reads may have changed; otherwise the
        // shader and serial of the last time serve.
        if (m_FixedVertexDirty) {
            m_FixedVertexDirty = false;
            FixedVertexKey k;
            k.pretransformed = m_Layout.pretransformed;
            k.hasNormal = m_Layout.hasNormal;
            k.hasColor0 = m_Layout.hasColor[0];
            k.hasColor1 = m_Layout.hasColor[1];
            // Pretransformed vertices are not lit, whatever the lighting state says.
            k.lighting = m_M.renderStates[kRsLighting] != 0 && !k.pretransformed;
            k.specular = m_M.renderStates[kRsSpecularEnable] != 0;
            k.localViewer = m_M.renderStates[kRsLocalViewer] != 0;
            k.normalize = m_M.renderStates[kRsNormalizeNormals] != 0;
            // Tells where a material colour comes from: 1 or 2 for a vertex colour, 0 for the
            // material. A vertex colour that is asked for but missing from the layout falls back
            // to the material, as it does when colour vertices are switched off.
            auto source = [&](uint32_t state) -> uint8_t {
                if (!m_M.renderStates[kRsColorVertex]) return 0;
                const uint32_t v = m_M.renderStates[state];
                if (v == kMcsColor1 && k.hasColor0) return 1;
                if (v == kMcsColor2 && k.hasColor1) return 2;
                return 0;
            };
            k.diffuseSource = source(kRsDiffuseMaterialSource);
            k.specularSource = source(kRsSpecularMaterialSource);
            k.ambientSource = source(kRsAmbientMaterialSource);
            k.emissiveSource = source(kRsEmissiveMaterialSource);
            // Takes the first 8 enabled lights in the map's order. UploadUniforms walks the same
            // map with the same limit, so slot n here and slot n there are the same light.
            if (k.lighting)
                for (const auto& [index, on] : m_M.lightEnabled)
                    if (on && k.lightCount < 8) k.lightType[k.lightCount++] = static_cast<uint8_t>(m_M.lights[index].type);
            for (uint32_t i = 0; i < 8; ++i) {
                // The low bits choose the coordinate set and the high half the way coordinates are
                // generated: 0x00020001 gives set 1 and generation 2.
                const uint32_t index = m_M.stageStates[i][kTssTexCoordIndex];
                k.texSet[i] = static_cast<uint8_t>(index & 7);
                k.texGen[i] = static_cast<uint8_t>(std::min<uint32_t>(index >> 16, 4));
                k.texDims[i] = m_Layout.texDims[index & 7] ? m_Layout.texDims[index & 7] : 4;
                const uint32_t flags = m_M.stageStates[i][kTssTextureTransformFlags];
                // The component count is capped at 4 and bit 0x10 marks a projected coordinate: a
                // count of 3 with projection is stored as 0x13.
                k.texTransform[i] = static_cast<uint8_t>(std::min<uint32_t>(flags & 0xFF, 4) | ((flags & kTtffProjected) ? 0x10 : 0));
            }
            m_FixedVertexKey = k.Bytes();
            m_FixedVertexShader = FixedShader(true, m_FixedVertexKey, FixedVertexBody(k), m_FixedVertexSerial);
        }
        vsShader = m_FixedVertexShader;
        vsSerial = m_FixedVertexSerial;
    }
    // The alpha test is compiled into the pixel side only where it can fail a pixel.
    const bool alphaTest = m_M.renderStates[kRsAlphaTestEnable] && m_M.renderStates[kRsAlphaFunc] != kCmpAlways;
    if (auto* ps = static_cast<GlPixelShader*>(m_M.pixelShader.Get())) {
        // The alpha-tested form is a separate shader. Its serial has an extra bit, so the pair
        // gets its own entry in m_Linked and ForgetProgram can still trace it to the plain one.
        psShader = alphaTest ? ps->AlphaTestedShader() : ps->Shader();
        psSerial = alphaTest ? ps->Serial() | GlShaderObject::kAlphaTestedSerial : ps->Serial();
        psName = &ps->Name();
    } else {
        if (m_FixedPixelDirty) {
            m_FixedPixelDirty = false;
            FixedPixelKey k;
            for (uint32_t i = 0; i < 8; ++i) {
                const uint32_t* t = m_M.stageStates[i];
                // The first disabled stage ends the chain. Later stages stay at the key's
                // defaults, so leftover settings there do not lead to another program.
                if (t[kTssColorOp] == kTopDisable) break;
                auto& st = k.stages[i];
                st.colorOp = static_cast<uint8_t>(t[kTssColorOp]);
                st.colorArg0 = static_cast<uint8_t>(t[kTssColorArg0]);
                st.colorArg1 = static_cast<uint8_t>(t[kTssColorArg1]);
                st.colorArg2 = static_cast<uint8_t>(t[kTssColorArg2]);
                st.alphaOp = static_cast<uint8_t>(t[kTssAlphaOp]);
                st.alphaArg0 = static_cast<uint8_t>(t[kTssAlphaArg0]);
                st.alphaArg1 = static_cast<uint8_t>(t[kTssAlphaArg1]);
                st.alphaArg2 = static_cast<uint8_t>(t[kTssAlphaArg2]);
                st.resultArg = static_cast<uint8_t>(t[kTssResultArg]);
                // 0 stands for no texture. This is the part of the key that ApplyTexture watches
                // for.
                st.textureType = m_M.textures[i] ? static_cast<uint8_t>(m_M.textures[i]->GetType()) : 0;
                k.stageCount = static_cast<uint8_t>(i + 1);
            }
            k.specular = m_M.renderStates[kRsSpecularEnable] != 0;
            m_FixedPixelKey = k.Bytes();
            m_FixedPixelBody = FixedPixelBody(k);
            m_FixedPixelShader = FixedShader(false, m_FixedPixelKey, m_FixedPixelBody, m_FixedPixelSerial);
            // The alpha-tested form belonged to the old body. It is made anew further down, when a
            // draw first needs it.
            m_FixedAlphaTestedShader = 0;
        }
        psShader = m_FixedPixelShader;
        psSerial = m_FixedPixelSerial;
        if (alphaTest) {
            if (!m_FixedAlphaTestedShader)
                m_FixedAlphaTestedShader = FixedShader(false, m_FixedPixelKey + "alpha-tested", m_FixedPixelBody,
                                                       m_FixedAlphaTestedSerial, true);
            psShader = m_FixedAlphaTestedShader;
            psSerial = m_FixedAlphaTestedSerial;
        }
    }
    // A shader that did not compile makes the draw a silent no-op; its log was written when it was
    // compiled.
    if (!vsShader || !psShader) return nullptr;
    // The pair of the last draw, most often drawn again.
    if (m_Program && m_ProgramSerials == std::make_pair(vsSerial, psSerial)) return m_Program;
    auto it = m_Linked.find({vsSerial, psSerial});
    if (it != m_Linked.end()) {
        // An entry without a program is a pair that failed to link before; it is not tried again.
        // The serials are noted for good pairs only, since the shortcut above matches them to
        // m_Program, which PrepareDraw sets right after.
        if (it->second.program) m_ProgramSerials = it->first;
        return it->second.program ? &it->second : nullptr;
    }
    LinkedProgram* linked = Link(vs, vsShader, vsSerial, *vsName, psShader, psSerial, *psName);
    if (linked) m_ProgramSerials = {vsSerial, psSerial};
    return linked;
}

LinkedProgram* GlDevice::Link(const GlShaderObject*, GLuint vsShader, uint64_t vsSerial, const std::string& vsName,
                              GLuint psShader, uint64_t psSerial, const std::string& psName) {
    // The entry is made before linking, so a failure stays in the table with no program and the
    // next lookup finds it there.
    LinkedProgram& p = m_Linked[{vsSerial, psSerial}];
    const GLuint program = glCreateProgram();
    glAttachShader(program, vsShader);
    glAttachShader(program, psShader);
    // Binding the output to colour 0 takes effect at link time, so it has to come before
    // glLinkProgram.
    glBindFragDataLocation(program, 0, "oC0");
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint size = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &size);
        // At least one character, so there is memory to write into when the driver reports no log.
        std::string log(static_cast<size_t>(std::max(size, 1)), '\0');
        glGetProgramInfoLog(program, size, nullptr, log.data());
        std::fprintf(stderr, "Graphics: %s with %s does not link:\n%s\n", vsName.c_str(), psName.c_str(), log.c_str());
        glDeleteProgram(program);
        return nullptr;  // kept as a failed pair: its log is written once
    }
    p.program = program;
    // An input the program does not use gets -1, and SpecifyAttributes passes over it.
    for (size_t i = 0; i < kInputCount; ++i) p.attribute[i] = glGetAttribLocation(program, kInputs[i].name);
    // Finds an array's location and how many elements of it are active. GL reports the highest
    // used element plus one, so a program that reads registers 0 to 9 gives 10, and no more than
    // that is uploaded.
    auto arrayUniform = [&](const char* name, GLint& location, GLint& count) {
        location = glGetUniformLocation(program, name);
        count = 0;
        GLint active = 0;
        glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &active);
        const std::string first = std::string(name) + "[0]";
        for (GLint u = 0; u < active && location >= 0; ++u) {
            char buffer[64];
            GLsizei length = 0;
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(program, static_cast<GLuint>(u), sizeof buffer, &length, &size, &type, buffer);
            // Drivers report an array under its plain name or with "[0]" after it, so both are
            // accepted.
            if (first == buffer || std::string(name) == buffer) count = size;
        }
    };
    arrayUniform(kVertexConstantsName, p.vc, p.vcCount);
    arrayUniform(kPixelConstantsName, p.pc, p.pcCount);
    // Checks that elements 1 and count - 1 have the locations that follow from the first. If so,
    // SendConstants can start a partial upload at location + first; an array of one element passes
    // without a question.
    auto inRow = [&](const char* name, GLint location, GLint count) {
        if (location < 0 || count <= 1) return true;
        const std::string base(name);
        return glGetUniformLocation(program, (base + "[1]").c_str()) == location + 1 &&
               glGetUniformLocation(program, (base + "[" + std::to_string(count - 1) + "]").c_str()) ==
                   location + count - 1;
    };
    p.vcInRow = inRow(kVertexConstantsName, p.vc, p.vcCount);
    p.pcInRow = inRow(kPixelConstantsName, p.pc, p.pcCount);
    p.positionScale = glGetUniformLocation(program, kPositionScaleName);
    p.positionOffset = glGetUniformLocation(program, kPositionOffsetName);
    p.alphaFunc = glGetUniformLocation(program, kAlphaFuncName);
    p.alphaRef = glGetUniformLocation(program, kAlphaRefName);
    p.clipPlanes = glGetUniformLocation(program, kClipPlaneName);
    p.textureFactor = glGetUniformLocation(program, kTextureFactorName);
    p.bumpMat = glGetUniformLocation(program, kBumpEnvMatName);
    p.bumpLuminance = glGetUniformLocation(program, kBumpEnvLuminanceName);
    for (int u = 0; u < kFixedUniformCount; ++u)
        p.fixed[u] = glGetUniformLocation(program, FixedUniformName(static_cast<FixedUniform>(u)));
    // glUniform1i writes to the program in use, so it has to be this one. Going through UseProgram
    // keeps the cache right.
    UseProgram(program);
    // Each stage has one sampler name for each kind of texture, and all of them read the unit with
    // the stage's number. As that does not change, it is set once here and not on each draw.
    for (uint32_t stage = 0; stage < kMaxSamplers; ++stage)
        for (uint32_t type : {kRTypeTexture, kRTypeCubeTexture, kRTypeVolumeTexture}) {
            const GLint location = glGetUniformLocation(program, SamplerName(stage, type).c_str());
            if (location >= 0) glUniform1i(location, static_cast<GLint>(stage));
        }
    return &p;
}

// All program changes go through here, so the cached name and GL's agree.
void GlDevice::UseProgram(GLuint program) {
    if (m_Gl.program == program) return;
    glUseProgram(program);
    m_Gl.program = program;
}

namespace {

// The registers of a program's array that changed since it last received them, sent as one run
// from the first of them to the last; all of them when the array's locations are not in a row or
// everything counts as changed.
void SendConstants(GLint location, GLint count, bool inRow, const float (*registers)[4], const uint64_t* stamps,
                   uint64_t all, uint64_t& seen, uint64_t version) {
    GLint first = 0, end = count;
    // A partial upload is allowed when the locations lie in a row and the program has been served
    // since the last "all" mark; otherwise `first` and `end` cover the whole array.
    if (inRow && seen >= all) {
        first = count;
        end = 0;
        for (GLint r = 0; r < count; ++r)
            if (stamps[r] > seen) {
                // With registers 4 and 9 changed, first is 4 and end is 10, so six registers go up
                // in one call, the unchanged 5 to 8 among them. With no change, end stays 0 and
                // nothing is sent.
                first = std::min(first, r);
                end = r + 1;
            }
    }
    if (end > first) glUniform4fv(location + first, end - first, registers[first]);
    // Noted even when nothing was sent: the change lay beyond the registers this program reads,
    // and need not be looked for again.
    seen = version;
}

}  // namespace

// Sends the current program what changed since it was last used. Uniform values belong to a
// program, so each LinkedProgram remembers the versions it has seen; a program picked up again
// after a while catches up here. The program has to be in use already.
void GlDevice::UploadUniforms(LinkedProgram& p) {
    if (p.vc >= 0 && p.vcSeen != m_VcVersion)
        SendConstants(p.vc, p.vcCount, p.vcInRow, m_M.vertexConstants, m_VcStamp, m_VcAll, p.vcSeen, m_VcVersion);
    if (p.pc >= 0 && p.pcSeen != m_PcVersion)
        SendConstants(p.pc, p.pcCount, p.pcInRow, m_M.pixelConstants, m_PcStamp, m_PcAll, p.pcSeen, m_PcVersion);
    if (p.positionSeen != m_PositionVersion) {
        p.positionSeen = m_PositionVersion;
        // An empty viewport counts as one pixel, so the divisions below stay defined. Clip space
        // is 2 wide, so at 640 pixels one pixel is 2/640 and the 1/w in the offset is half of one.
        const float w = static_cast<float>(std::max(m_M.viewport.width, 1u));
        const float h = static_cast<float>(std::max(m_M.viewport.height, 1u));
        // Half a pixel right and down puts pixel centres on whole coordinates; without clip
        // control the epilogue also turns y over and moves depth from 0..1 to -1..1. With rows
        // top first, GL's rule for edges through pixel centres keeps the bottom edges the old
        // rule drops and drops the top ones it keeps: one step of the rasteriser (1/256 of a
        // pixel) upwards puts such edges just above the centres, where both rules agree.
        const float down = (1.0f - 2.0f / 256.0f) / h;
        if (m_Shared->features.clipControl) {
            glUniform4f(p.positionScale, 1.0f, 1.0f, 1.0f, 0.0f);
            glUniform4f(p.positionOffset, 1.0f / w, -down, 0.0f, 0.0f);
        } else {
            glUniform4f(p.positionScale, 1.0f, -1.0f, 2.0f, 0.0f);
            glUniform4f(p.positionOffset, 1.0f / w, down, -1.0f, 0.0f);
        }
        if (p.fixed[kUViewport] >= 0)
            glUniform4f(p.fixed[kUViewport], static_cast<float>(m_M.viewport.x), static_cast<float>(m_M.viewport.y), w, h);
    }
    // A test that is switched off counts as "always". Programs compiled without the test have no
    // such uniform, and GL ignores a write to location -1.
    const uint32_t alphaFunc = m_M.renderStates[kRsAlphaTestEnable] ? m_M.renderStates[kRsAlphaFunc] : kCmpAlways;
    // The low 8 bits are the reference on a scale of 0 to 255: 128 becomes 0.502.
    const float alphaRef = static_cast<float>(m_M.renderStates[kRsAlphaRef] & 0xFF) / 255.0f;
    if (p.alphaFuncValue != alphaFunc) {
        glUniform1i(p.alphaFunc, static_cast<GLint>(alphaFunc));
        p.alphaFuncValue = alphaFunc;
    }
    if (p.alphaRefValue != alphaRef) {
        glUniform1f(p.alphaRef, alphaRef);
        p.alphaRefValue = alphaRef;
    }
    // A transform nobody has set is read as a default matrix.
    auto matrix = [&](uint32_t state) {
        auto it = m_M.transforms.find(state);
        return it != m_M.transforms.end() ? it->second : Matrix44{};
    };
    if (p.clipPlanes >= 0 && p.clipSeen != m_ClipVersion) {
        p.clipSeen = m_ClipVersion;
        float planes[kMaxClipPlanes][4];
        std::memcpy(planes, m_M.clipPlanes, sizeof planes);
        // Without a vertex program the planes are in world space; the epilogue measures the
        // clip-space position, so they move into clip space.
        if (!m_M.vertexShader || m_Layout.pretransformed) {
            // Row vectors are used, so a clip-space point times the inverse is the world point.
            // Moving the inverse over to the plane gives the same distance measured in clip space:
            // each new component is a row of the inverse times the old plane.
            Matrix44 inverse;
            const Matrix44 viewProj = MatrixMultiply(matrix(kTransformView), matrix(kTransformProjection));
            // When view times projection has no inverse, the planes are sent as the game gave
            // them.
            if (MatrixInverse(inverse, nullptr, viewProj))
                for (uint32_t i = 0; i < kMaxClipPlanes; ++i)
                    for (int r = 0; r < 4; ++r)
                        planes[i][r] = inverse.m[r][0] * m_M.clipPlanes[i][0] + inverse.m[r][1] * m_M.clipPlanes[i][1] +
                                       inverse.m[r][2] * m_M.clipPlanes[i][2] + inverse.m[r][3] * m_M.clipPlanes[i][3];
        }
        glUniform4fv(p.clipPlanes, kMaxClipPlanes, &planes[0][0]);
    }
    if (p.stageSeen != m_StageVersion) {
        p.stageSeen = m_StageVersion;
        // Sends the colours and factors of the texture stages together, under one version that the
        // stage states and the texture factor share.
        float factor[4];
        ColourFloats(m_M.renderStates[kRsTextureFactor], factor);
        if (p.textureFactor >= 0) glUniform4fv(p.textureFactor, 1, factor);
        float bump[8][4], luminance[8][2], constants[8][4];
        for (uint32_t i = 0; i < 8; ++i) {
            // These states carry floats as bit patterns in their 32-bit values, so they are
            // reinterpreted and not converted.
            bump[i][0] = BitsFloat(m_M.stageStates[i][kTssBumpEnvMat00]);
            bump[i][1] = BitsFloat(m_M.stageStates[i][kTssBumpEnvMat01]);
            bump[i][2] = BitsFloat(m_M.stageStates[i][kTssBumpEnvMat10]);
            bump[i][3] = BitsFloat(m_M.stageStates[i][kTssBumpEnvMat11]);
            luminance[i][0] = BitsFloat(m_M.stageStates[i][kTssBumpEnvLScale]);
            luminance[i][1] = BitsFloat(m_M.stageStates[i][kTssBumpEnvLOffset]);
            ColourFloats(m_M.stageStates[i][kTssConstant], constants[i]);
        }
        if (p.bumpMat >= 0) glUniform4fv(p.bumpMat, 8, &bump[0][0]);
        if (p.bumpLuminance >= 0) glUniform2fv(p.bumpLuminance, 8, &luminance[0][0]);
        if (p.fixed[kUStageConstant] >= 0) glUniform4fv(p.fixed[kUStageConstant], 8, &constants[0][0]);
    }
    if (p.fixed[kUWorldViewProj] < 0 || p.fixedSeen == m_FixedVersion) return;
    p.fixedSeen = m_FixedVersion;
    // Vectors stand on the left, so the matrices are multiplied in the order they act: world,
    // view, projection.
    const Matrix44 worldView = MatrixMultiply(matrix(kTransformWorld), matrix(kTransformView));
    const Matrix44 wvp = MatrixMultiply(worldView, matrix(kTransformProjection));
    // Row-vector matrices go up as they are: GL reads them as the transposes a column vector needs.
    glUniformMatrix4fv(p.fixed[kUWorldViewProj], 1, GL_FALSE, &wvp.m[0][0]);
    if (p.fixed[kUWorldView] >= 0) glUniformMatrix4fv(p.fixed[kUWorldView], 1, GL_FALSE, &worldView.m[0][0]);
    if (p.fixed[kUNormalMatrix] >= 0) {
        Matrix44 inverse;
        // A matrix without an inverse, such as one that flattens the model, falls back to the
        // default matrix so that the upload still has defined numbers.
        if (!MatrixInverse(inverse, nullptr, worldView)) inverse = Matrix44{};
        // The normal matrix is the inverse's transpose; uploaded untransposed it is just that.
        float n[9];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) n[r * 3 + c] = inverse.m[c][r];
        glUniformMatrix3fv(p.fixed[kUNormalMatrix], 1, GL_FALSE, n);
    }
    if (p.fixed[kUTexMatrix] >= 0) {
        float texture[8][16];
        for (uint32_t i = 0; i < 8; ++i) {
            const Matrix44 m = matrix(kTransformTexture0 + i);
            // 64 bytes are the 16 floats of one matrix; the eight go up in a single call.
            std::memcpy(texture[i], &m.m[0][0], 64);
        }
        glUniformMatrix4fv(p.fixed[kUTexMatrix], 8, GL_FALSE, &texture[0][0]);
    }
    if (p.fixed[kULightDiffuse] >= 0) {
        const Matrix44 view = matrix(kTransformView);
        // Zeroed, so the slots past the enabled lights hold no leftover values.
        float diffuse[8][4] = {}, specular[8][4] = {}, ambient[8][4] = {}, position[8][4] = {}, direction[8][4] = {},
              attenuation[8][4] = {}, spot[8][4] = {};
        uint32_t n = 0;
        for (const auto& [index, on] : m_M.lightEnabled) {
            // The same walk and limit as in SelectProgram; if one of them changed alone, a light's
            // type and values would no longer meet in the same slot.
            if (!on || n >= 8) continue;
            const Light& l = m_M.lights[index];
            auto colour = [](const ColorValue& c, float out[4]) {
                out[0] = c.r;
                out[1] = c.g;
                out[2] = c.b;
                out[3] = c.a;
            };
            colour(l.diffuse, diffuse[n]);
            colour(l.specular, specular[n]);
            colour(l.ambient, ambient[n]);
            for (int c = 0; c < 3; ++c) {
                // Lighting is worked out in view space. The position takes the view matrix's
                // translation row along; the direction leaves it out, as a direction does not move
                // with the camera.
                position[n][c] = l.position[0] * view.m[0][c] + l.position[1] * view.m[1][c] +
                                 l.position[2] * view.m[2][c] + view.m[3][c];
                direction[n][c] =
                    l.direction[0] * view.m[0][c] + l.direction[1] * view.m[1][c] + l.direction[2] * view.m[2][c];
            }
            const float length = std::sqrt(direction[n][0] * direction[n][0] + direction[n][1] * direction[n][1] +
                                           direction[n][2] * direction[n][2]);
            // A zero direction is left at zero instead of being divided by its length.
            if (length > 0)
                for (int c = 0; c < 3; ++c) direction[n][c] /= length;
            attenuation[n][0] = l.attenuation0;
            attenuation[n][1] = l.attenuation1;
            attenuation[n][2] = l.attenuation2;
            // A range of 0 or less is replaced by a distance close to the largest float, so in
            // effect it sets no limit.
            attenuation[n][3] = l.range > 0 ? l.range : 3.0e38f;
            // theta and phi span the whole cone, so half of each is the angle from the axis. For a
            // theta of 90 degrees the cosine of 45, 0.707, is sent, which can be compared with a
            // dot product directly.
            spot[n][0] = std::cos(l.theta / 2);
            spot[n][1] = std::cos(l.phi / 2);
            spot[n][2] = l.falloff;
            ++n;
        }
        glUniform4fv(p.fixed[kULightDiffuse], 8, &diffuse[0][0]);
        glUniform4fv(p.fixed[kULightSpecular], 8, &specular[0][0]);
        glUniform4fv(p.fixed[kULightAmbient], 8, &ambient[0][0]);
        glUniform4fv(p.fixed[kULightPosition], 8, &position[0][0]);
        glUniform4fv(p.fixed[kULightDirection], 8, &direction[0][0]);
        glUniform4fv(p.fixed[kULightAttenuation], 8, &attenuation[0][0]);
        glUniform4fv(p.fixed[kULightSpot], 8, &spot[0][0]);
        const Material& m = m_M.material;
        glUniform4f(p.fixed[kUMatDiffuse], m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a);
        glUniform4f(p.fixed[kUMatAmbient], m.ambient.r, m.ambient.g, m.ambient.b, m.ambient.a);
        glUniform4f(p.fixed[kUMatSpecular], m.specular.r, m.specular.g, m.specular.b, m.specular.a);
        glUniform4f(p.fixed[kUMatEmissive], m.emissive.r, m.emissive.g, m.emissive.b, m.emissive.a);
        glUniform1f(p.fixed[kUMatPower], m.power);
        float global[4];
        // The global ambient colour is a render state, which is why ApplyRenderState raises
        // m_FixedVersion for it.
        ColourFloats(m_M.renderStates[kRsAmbient], global);
        glUniform4fv(p.fixed[kUGlobalAmbient], 1, global);
    }
}

// Switches a GL capability if it differs from the cached one. Until ApplyRenderStates has put GL
// into a known state the cache proves nothing, so the call is made regardless.
void GlDevice::SetEnable(uint32_t cap, bool on) {
    if (((m_Gl.enables & cap) != 0) == on && m_Gl.valid) return;
    if (on)
        glEnable(CapEnum(cap));
    else
        glDisable(CapEnum(cap));
    m_Gl.enables = on ? (m_Gl.enables | cap) : (m_Gl.enables & ~cap);
}

// Limits drawing to a rectangle, or lifts the limit for null. The rectangle is remembered while
// the scissor is off, so switching it on again with the same one sends nothing more.
void GlDevice::SetScissor(const Rect* rect) {
    SetEnable(kCapScissor, rect != nullptr);
    if (!rect) return;
    const Rect& c = m_Gl.scissor;
    if (c.left == rect->left && c.top == rect->top && c.right == rect->right && c.bottom == rect->bottom) return;
    // Targets hold their top row first, so the rectangle's top can serve as GL's lower edge
    // unchanged.
    glScissor(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    m_Gl.scissor = *rect;
}

void GlDevice::SetColourMask(uint32_t mask) {
    if (m_Gl.colourMask == mask) return;
    glColorMask((mask & kColorWriteRed) != 0, (mask & kColorWriteGreen) != 0, (mask & kColorWriteBlue) != 0,
                (mask & kColorWriteAlpha) != 0);
    m_Gl.colourMask = mask;
}

void GlDevice::SetDepthMask(bool on) {
    if ((m_Gl.depthMask == GL_TRUE) == on && m_Gl.valid) return;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    m_Gl.depthMask = on ? GL_TRUE : GL_FALSE;
}

// Clear sets this to all 8 bits for itself and marks the render states dirty, and
// ApplyRenderStates brings the game's mask back.
void GlDevice::SetStencilWriteMask(uint32_t mask) {
    if (m_Gl.stencilWriteMask == mask && m_Gl.valid) return;
    glStencilMask(mask);
    m_Gl.stencilWriteMask = mask;
}

// Brings GL's fixed state in line with the mirror's render states. A clean mirror returns early;
// otherwise each group is compared with the cache and only the differences reach GL. SelectProgram
// has to run first, as the clip planes depend on the layout it brings up to date.
void GlDevice::ApplyRenderStates() {
    if (!m_Gl.valid) {
        // Nothing is known of GL yet: every enable is set once from scratch.
        m_Gl.enables = 0;
        for (uint32_t cap : {kCapBlend, kCapDepth, kCapStencil, kCapCull, kCapOffset, kCapScissor}) glDisable(CapEnum(cap));
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        m_Gl.colourMask = 0xF;
        glDepthMask(GL_TRUE);
        glStencilMask(0xFFFFFFFFu);
        m_Gl.stencilWriteMask = 0xFFFFFFFFu;
        for (uint32_t i = 0; i < kMaxClipPlanes; ++i) glDisable(GL_CLIP_DISTANCE0 + i);
        m_Gl.valid = true;
    }
    if (!m_RenderStatesDirty) return;
    m_RenderStatesDirty = false;
    const uint32_t* rs = m_M.renderStates;
    // Blending.
    SetEnable(kCapBlend, rs[kRsAlphaBlendEnable] != 0);
    // While blending is off its factors are not looked at. The cache then keeps what GL really
    // has, so the comparison is right again when blending comes back.
    if (rs[kRsAlphaBlendEnable]) {
        const bool separate = rs[kRsSeparateAlphaBlendEnable] != 0;
        GLenum src = BlendFactor(rs[kRsSrcBlend], true), dst = BlendFactor(rs[kRsDestBlend], false);
        // A "both" factor as the source decides the destination as well and overrides the game's
        // own destination factor.
        if (rs[kRsSrcBlend] == kBlendBothSrcAlpha || rs[kRsSrcBlend] == kBlendBothInvSrcAlpha)
            dst = BlendFactor(rs[kRsSrcBlend], false);
        // Without the separate mode, alpha follows the colour's factors, and its equation further
        // down does too.
        const GLenum srcA = separate ? BlendFactor(rs[kRsSrcBlendAlpha], true) : src;
        const GLenum dstA = separate ? BlendFactor(rs[kRsDestBlendAlpha], false) : dst;
        if (src != m_Gl.blendSrc || dst != m_Gl.blendDst || srcA != m_Gl.blendSrcA || dstA != m_Gl.blendDstA) {
            glBlendFuncSeparate(src, dst, srcA, dstA);
            m_Gl.blendSrc = src;
            m_Gl.blendDst = dst;
            m_Gl.blendSrcA = srcA;
            m_Gl.blendDstA = dstA;
        }
        const GLenum op = BlendEquation(rs[kRsBlendOp]), opA = separate ? BlendEquation(rs[kRsBlendOpAlpha]) : op;
        if (op != m_Gl.blendOp || opA != m_Gl.blendOpA) {
            glBlendEquationSeparate(op, opA);
            m_Gl.blendOp = op;
            m_Gl.blendOpA = opA;
        }
        // A cached 0 is not taken as proof of what GL has, so a colour of 0 is sent on each pass
        // with blending on.
        if (rs[kRsBlendFactor] != m_Gl.blendColour || m_Gl.blendColour == 0) {
            float c[4];
            ColourFloats(rs[kRsBlendFactor], c);
            glBlendColor(c[0], c[1], c[2], c[3]);
            m_Gl.blendColour = rs[kRsBlendFactor];
        }
    }
    // Depth.
    SetEnable(kCapDepth, rs[kRsZEnable] != kZbFalse);
    SetDepthMask(rs[kRsZWriteEnable] != 0);
    const GLenum depthFunc = Compare(rs[kRsZFunc]);
    if (depthFunc != m_Gl.depthFunc) {
        glDepthFunc(depthFunc);
        m_Gl.depthFunc = depthFunc;
    }
    // Both biases are floats kept as bit patterns. Polygon offset is switched on only if one of
    // them is not zero.
    const float bias = BitsFloat(rs[kRsDepthBias]), slope = BitsFloat(rs[kRsSlopeScaleDepthBias]);
    SetEnable(kCapOffset, bias != 0.0f || slope != 0.0f);
    if (bias != m_Gl.depthBias || slope != m_Gl.slopeBias) {
        // The bias is in depth units of 0..1; GL counts steps of the 24-bit depth buffer.
        glPolygonOffset(slope, bias * 16777215.0f);
        m_Gl.depthBias = bias;
        m_Gl.slopeBias = slope;
    }
    // Stencil: the plain settings hold for clockwise (front) triangles; the two-sided mode gives
    // counter-clockwise ones their own.
    SetEnable(kCapStencil, rs[kRsStencilEnable] != 0);
    if (rs[kRsStencilEnable]) {
        const bool twoSided = rs[kRsTwoSidedStencilMode] != 0;
        // Row 0 is for front faces and row 1 for back faces, each with function, fail, depth fail
        // and pass. Without the two-sided mode row 1 repeats row 0.
        const uint32_t face[2][4] = {
            {rs[kRsStencilFunc], rs[kRsStencilFail], rs[kRsStencilZFail], rs[kRsStencilPass]},
            {twoSided ? rs[kRsCcwStencilFunc] : rs[kRsStencilFunc], twoSided ? rs[kRsCcwStencilFail] : rs[kRsStencilFail],
             twoSided ? rs[kRsCcwStencilZFail] : rs[kRsStencilZFail], twoSided ? rs[kRsCcwStencilPass] : rs[kRsStencilPass]}};
        const auto ref = static_cast<GLint>(rs[kRsStencilRef] & 0xFF);
        const GLuint mask = rs[kRsStencilMask];
        for (int f = 0; f < 2; ++f) {
            const GLenum side = f == 0 ? GL_FRONT : GL_BACK;
            const GLenum func = Compare(face[f][0]);
            if (func != m_Gl.stencilFunc[f] || ref != m_Gl.stencilRef || mask != m_Gl.stencilMask) {
                glStencilFuncSeparate(side, func, ref, mask);
                m_Gl.stencilFunc[f] = func;
            }
            const GLenum fail = StencilOperation(face[f][1]), zfail = StencilOperation(face[f][2]),
                         pass = StencilOperation(face[f][3]);
            if (fail != m_Gl.stencilFail[f] || zfail != m_Gl.stencilZFail[f] || pass != m_Gl.stencilPass[f]) {
                glStencilOpSeparate(side, fail, zfail, pass);
                m_Gl.stencilFail[f] = fail;
                m_Gl.stencilZFail[f] = zfail;
                m_Gl.stencilPass[f] = pass;
            }
        }
        // Reference and mask are shared by both faces, so they are noted after the loop. Noted
        // inside it, they would look unchanged to the back face, which would then keep its old
        // values.
        m_Gl.stencilRef = ref;
        m_Gl.stencilMask = mask;
    }
    SetStencilWriteMask(rs[kRsStencilWriteMask]);
    // Culling names the winding that is dropped; clockwise triangles are GL's front ones.
    SetEnable(kCapCull, rs[kRsCullMode] == kCullCw || rs[kRsCullMode] == kCullCcw);
    // Dropping clockwise triangles means dropping GL's front faces, by the winding chosen in
    // MakeGlObjects. With culling off this still settles on GL_BACK, which has no effect.
    const GLenum cull = rs[kRsCullMode] == kCullCw ? GL_FRONT : GL_BACK;
    if (cull != m_Gl.cullFace) {
        glCullFace(cull);
        m_Gl.cullFace = cull;
    }
    const GLenum polygon = rs[kRsFillMode] == kFillPoint ? GL_POINT : rs[kRsFillMode] == kFillWireframe ? GL_LINE : GL_FILL;
    if (polygon != m_Gl.polygonMode) {
        glPolygonMode(GL_FRONT_AND_BACK, polygon);
        m_Gl.polygonMode = polygon;
    }
    SetColourMask(rs[kRsColorWriteEnable] & 0xF);
    // Takes back the scissor that Clear may have left on; Clear marks the render states dirty, so
    // this line is reached before the next draw.
    SetEnable(kCapScissor, false);
    // Bits beyond the supported planes are cut off, and pretransformed vertices are not clipped by
    // planes.
    const uint32_t clip = m_Layout.pretransformed ? 0 : rs[kRsClipPlaneEnable] & ((1u << kMaxClipPlanes) - 1);
    if (clip != m_Gl.clipEnables) {
        // The exclusive or picks the planes that changed: from 011 to 110 it is 101, so plane 2 is
        // switched on, plane 0 off, and plane 1 is left alone.
        for (uint32_t i = 0; i < kMaxClipPlanes; ++i)
            if ((clip ^ m_Gl.clipEnables) & (1u << i)) {
                if (clip & (1u << i))
                    glEnable(GL_CLIP_DISTANCE0 + i);
                else
                    glDisable(GL_CLIP_DISTANCE0 + i);
            }
        m_Gl.clipEnables = clip;
    }
    // The size is a float kept as a bit pattern and is held between 1 and 64 pixels.
    const float pointSize = std::clamp(BitsFloat(rs[kRsPointSize]), 1.0f, 64.0f);
    if (pointSize != m_Gl.pointSize) {
        glPointSize(pointSize);
        m_Gl.pointSize = pointSize;
    }
}

// Binds the textures of the stages marked dirty. Clearing each bit as it goes lets the loop stop
// once no stage is left.
void GlDevice::BindTextures() {
    for (uint32_t i = 0; i < kMaxTextureStages && m_TexturesDirty; ++i) {
        if (!(m_TexturesDirty & (1u << i))) continue;
        m_TexturesDirty &= ~(1u << i);
        TexStore* store = m_M.textures[i] ? KnownStoreOf(m_M.textures[i].Get()) : nullptr;
        const GLuint texture = store ? store->Texture() : 0;
        // An emptied stage keeps the kind it had, so that the 0 goes to the binding point that
        // still holds the old texture. A stage that never had one has kind 0 and is not touched.
        const GLenum target = store ? store->Target() : m_Gl.boundTarget[i];
        if (texture == m_Gl.boundTexture[i] && target == m_Gl.boundTarget[i]) continue;
        glActiveTexture(GL_TEXTURE0 + i);
        // A stage holds one texture: one of another kind that it held before is let go.
        if (m_Gl.boundTarget[i] && m_Gl.boundTarget[i] != target) glBindTexture(m_Gl.boundTarget[i], 0);
        if (target) glBindTexture(target, texture);
        m_Gl.boundTexture[i] = texture;
        m_Gl.boundTarget[i] = target;
    }
}

// Gives each dirty stage a sampler object for its settings. The objects are kept by the full set
// of sampler states, so stages and later frames with the same settings share one, and an object is
// not altered once made.
void GlDevice::BindSamplers() {
    for (uint32_t i = 0; i < kMaxSamplers && m_SamplersDirty; ++i) {
        if (!(m_SamplersDirty & (1u << i))) continue;
        m_SamplersDirty &= ~(1u << i);
        const uint32_t* st = m_M.samplerStates[i];
        SamplerKey key;
        std::memcpy(key.data(), st, sizeof key);
        // A new key starts with the name 0, which marks the sampler as still to be made.
        GLuint& sampler = m_Samplers[key];
        if (!sampler) {
            glGenSamplers(1, &sampler);
            const Features& f = m_Shared->features;
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressMode(st[kSampAddressU], f));
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressMode(st[kSampAddressV], f));
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, AddressMode(st[kSampAddressW], f));
            // Filters from linear upwards, the anisotropic one included, count as linear.
            const bool minLinear = st[kSampMinFilter] >= kTexFLinear;
            // GL puts the mip filter into the minifying one. With no mip filter the plain form
            // stays and only the base level is read; a point filter picks the nearest level and a
            // linear one blends two.
            GLint min = minLinear ? GL_LINEAR : GL_NEAREST;
            if (st[kSampMipFilter] == kTexFPoint) min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            if (st[kSampMipFilter] >= kTexFLinear) min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min);
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, st[kSampMagFilter] >= kTexFLinear ? GL_LINEAR : GL_NEAREST);
            // Anisotropy needs driver support and an anisotropic filter on either side; the degree
            // is held between 1 and what the driver allows.
            if (f.maxAnisotropy > 1.0f && (st[kSampMinFilter] == kTexFAnisotropic || st[kSampMagFilter] == kTexFAnisotropic))
                glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY,
                                    std::clamp(static_cast<float>(st[kSampMaxAnisotropy]), 1.0f, f.maxAnisotropy));
            glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, BitsFloat(st[kSampMipMapLodBias]));
            // The state names the most detailed level that may be used, which in GL is the
            // smallest level of detail: 2 keeps levels 0 and 1 out.
            glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(st[kSampMaxMipLevel]));
            float border[4];
            ColourFloats(st[kSampBorderColor], border);
            glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
        }
        if (m_Gl.sampler[i] != sampler) {
            glBindSampler(i, sampler);
            m_Gl.sampler[i] = sampler;
        }
    }
}

// Points the program's inputs at vertex data, element by element. With an `upBuffer` all of them
// come from that one buffer at `upStride`; otherwise each takes the buffer, offset and stride of
// its stream. The device's vertex array has to be bound.
void GlDevice::SpecifyAttributes(const LinkedProgram& program, GLuint upBuffer, uint32_t upStride) {
    uint32_t enabled = 0;
    GLuint bound = 0xFFFFFFFFu;
    for (const VertexElement& e : m_Layout.elements) {
        const int input = InputIndex(e.usage, e.usageIndex);
        // Elements without a matching input, that the program does not read, or whose type GL
        // cannot take are left out and stay disabled.
        if (input < 0) continue;
        const GLint location = program.attribute[input];
        AttributeFormat format;
        if (location < 0 || !AttributeFormatOf(e.type, format)) continue;
        GLuint buffer = upBuffer;
        uint32_t offset = e.offset, stride = upStride;
        if (!upBuffer) {
            const auto& stream = m_M.streams[e.stream];
            auto* vb = dynamic_cast<GlVertexBuffer*>(stream.buffer.Get());
            // An element whose stream has no buffer is left disabled, and the program reads the
            // attribute's constant value.
            if (!vb) continue;
            buffer = vb->Store().Buffer();
            offset += stream.offset;
            stride = stream.stride;
        }
        // glVertexAttribPointer takes note of the buffer bound at that moment, so the right one
        // has to be bound first. Elements that share a buffer in a row bind it once.
        if (buffer != bound) {
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            bound = buffer;
        }
        glVertexAttribPointer(static_cast<GLuint>(location), format.size, format.type, format.normalised,
                              static_cast<GLsizei>(stride), reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)));
        enabled |= 1u << location;
    }
    // Only attributes whose state differs from the last draw are switched: from 0011 to 0110,
    // attribute 2 goes on and attribute 0 goes off.
    const uint32_t change = enabled ^ m_EnabledAttributes;
    for (GLuint l = 0; l < 32; ++l)
        if (change & (1u << l)) {
            if (enabled & (1u << l))
                glEnableVertexAttribArray(l);
            else
                glDisableVertexAttribArray(l);
        }
    m_EnabledAttributes = enabled;
}

// Readies the target for something drawn on top of the frame and gives its size. False, with the
// sizes untouched, when the device is not fine or has no target.
bool GlDevice::BeginOverlay(uint32_t& width, uint32_t& height) {
    if (m_Status != Status::Ok || !m_Target) return false;
    m_Shared->Current();
    BindTarget();
    width = TargetWidth();
    height = TargetHeight();
    return true;
}

// Brings GL in line with the mirror before a draw. The steps depend on each other: the program
// choice refreshes the layout that the render states and clip planes read, and uniforms can be
// sent only to the program in use. False means no usable program, and the draw is then left out
// without an error.
bool GlDevice::PrepareDraw() {
    m_Shared->Current();
    if (!m_VaoBound) {
        glBindVertexArray(m_Vao);
        m_VaoBound = true;
    }
    BindTarget();
    LinkedProgram* program = SelectProgram();
    if (!program) return false;
    if (program != m_Program) {
        m_Program = program;
        // Another program may have its inputs at other locations, so the pointers have to be set
        // again even for the same buffers.
        m_AttributesDirty = true;
    }
    UseProgram(program->program);
    ApplyRenderStates();
    UploadUniforms(*program);
    BindTextures();
    BindSamplers();
    return true;
}

Result GlDevice::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) {
    // The order of checks decides the answer: misuse is an error, a lost device accepts the draw
    // and does nothing, and bad ranges are refused before any GL call.
    if (Result r = DrawPreamble(); r != kOk) return r;
    if (m_Status != Status::Ok) return kOk;
    UpdateLayout();
    StreamBinding streams[kMaxStreams];
    for (uint32_t s = 0; s < kMaxStreams; ++s)
        if (auto* vb = static_cast<GlVertexBuffer*>(m_M.streams[s].buffer.Get()))
            streams[s] = {vb->GetLength(), m_M.streams[s].offset, m_M.streams[s].stride};
    // CheckDraw gives null when the streams hold enough data for the draw, and otherwise the
    // reason it is refused.
    if (const char* why = CheckDraw(m_Layout.needs, streams, type, startVertex, primitiveCount)) {
        (void)why;
        return kErrInvalidCall;
    }
    if (!PrepareDraw()) return kOk;
    // Set again only after a change of layout, stream or program; between draws that share all
    // three the vertex array still holds them.
    if (m_AttributesDirty) {
        SpecifyAttributes(*m_Program, 0, 0);
        m_AttributesDirty = false;
    }
    // GL wants a number of vertices where the game gives primitives: 10 triangles are 30 vertices
    // as a list and 12 as a strip.
    glDrawArrays(PrimitiveMode(type), static_cast<GLint>(startVertex),
                 static_cast<GLsizei>(PrimitiveVertexCount(type, primitiveCount)));
    if (m_DrawWatch) m_DrawWatch(m_M);
    return kOk;
}

Result GlDevice::DrawIndexedPrimitive(uint32_t type, int32_t baseVertexIndex, uint32_t, uint32_t, uint32_t startIndex,
                                      uint32_t primitiveCount) {
    if (Result r = DrawPreamble(); r != kOk) return r;
    if (m_Status != Status::Ok) return kOk;
    UpdateLayout();
    StreamBinding streams[kMaxStreams];
    for (uint32_t s = 0; s < kMaxStreams; ++s)
        if (auto* vb = static_cast<GlVertexBuffer*>(m_M.streams[s].buffer.Get()))
            streams[s] = {vb->GetLength(), m_M.streams[s].offset, m_M.streams[s].stride};
    auto* ib = static_cast<GlIndexBuffer*>(m_M.indices.Get());  // SetIndices checked its kind
    IndexBinding indices;
    // Without an index buffer the binding stays empty and it is for the check below to refuse it;
    // the code after the check uses `ib` without testing it.
    if (ib) indices = {&ib->Bounds(), ib->IndexSize(), ib->Store().Copy()};
    if (CheckIndexedDraw(m_Layout.needs, streams, indices, type, baseVertexIndex, startIndex, primitiveCount))
        return kErrInvalidCall;
    if (!PrepareDraw()) return kOk;
    if (m_AttributesDirty) {
        SpecifyAttributes(*m_Program, 0, 0);
        m_AttributesDirty = false;
    }
    // The index buffer's binding is part of the vertex array. As the device has just one, a single
    // cached name is enough.
    if (m_IndexBufferBound != ib->Store().Buffer()) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->Store().Buffer());
        m_IndexBufferBound = ib->Store().Buffer();
    }
    // GL takes the start as an offset in bytes: start index 6 is byte 12 with 16-bit indices and
    // byte 24 with 32-bit ones. The base vertex is added to each index by GL itself.
    const uint32_t isz = ib->IndexSize();
    glDrawElementsBaseVertex(PrimitiveMode(type), static_cast<GLsizei>(PrimitiveVertexCount(type, primitiveCount)),
                             isz == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * isz), baseVertexIndex);
    if (m_DrawWatch) m_DrawWatch(m_M);
    return kOk;
}

// Draws from the caller's memory by copying it into m_UpBuffer first, so the pointer is not needed
// after the call returns.
Result GlDevice::DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride) {
    if (Result r = DrawPreamble(); r != kOk) return r;
    UpdateLayout();
    if (CheckDrawUP(m_Layout.needs, type, primitiveCount, vertices, stride)) return kErrInvalidCall;
    // Stream 0 is let go afterwards, drawn or not.
    Setting unbind;
    // An otherwise empty stream setting, which stands for stream 0 with no buffer.
    unbind.kind = Setting::kStream;
    if (m_Status == Status::Ok && PrepareDraw()) {
        const uint64_t count = PrimitiveVertexCount(type, primitiveCount);
        // The last vertex counts with the bytes it really uses and not with its full stride: 3
        // vertices at a stride of 32 with 28 bytes used make 2 * 32 + 28 = 92, so nothing past the
        // caller's data is read.
        const uint64_t bytes = (count - 1) * stride + m_Layout.needs.vertexBytes[0];
        if (bytes <= 0x7FFFFFFF) {
            glBindBuffer(GL_ARRAY_BUFFER, m_UpBuffer);
            // Gives the buffer new storage on each call, so a draw still waiting in the driver
            // keeps the data it was given.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices, GL_STREAM_DRAW);
            SpecifyAttributes(*m_Program, m_UpBuffer, stride);
            glDrawArrays(PrimitiveMode(type), 0, static_cast<GLsizei>(count));
            if (m_DrawWatch) m_DrawWatch(m_M);
        }
    }
    ApplySetting(unbind);
    // The attributes now point into m_UpBuffer, so the next draw from streams has to set them
    // again.
    m_AttributesDirty = true;
    return kOk;
}

}  // namespace gfx::gl
