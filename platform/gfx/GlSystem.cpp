// The GL backend's system: the driver's features, the adapters (SDL's displays, or the recording
// configuration's under EGL), the capabilities and device creation.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>

#include "platform/gfx/GlDevice.h"
#include "platform/os/Backends.h"
#include "platform/os/Os.h"

namespace gfx {

namespace {

// A function-local static is built at its first use, so a window source can be set from another
// file's static initialiser without depending on the order in which files are initialised.
// CreateDevice reads it anew for each windowed device, so a later change reaches the devices
// created after it.
GlWindowSource& WindowSource() {
    static GlWindowSource source;
    return source;
}

// ReadFeatures is the one reader of the mask, and it runs once per CreateGlSystem. A mask set
// after that leaves an existing system's features as they were and applies to the next system
// created.
GlFeatureMask& FeatureMask() {
    static GlFeatureMask mask;
    return mask;
}

// The features of the context that is current.
gl::Features ReadFeatures() {
    // The mask can only take a feature away: each masked field also needs the driver to offer it.
    // A GL context must be current on this thread, as every query below asks that context.
    gl::Features f;
    const GlFeatureMask& mask = FeatureMask();
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    f.renderer = renderer ? renderer : "OpenGL";
    // The version comes as ten times the major number plus the minor, so 45 is OpenGL 4.5. Each
    // test accepts either the core version that took the feature in or the extension that offers
    // it on older drivers.
    const int version = epoxy_gl_version();
    f.clipControl = mask.clipControl && (version >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control"));
    f.compressedTextures = mask.compressedTextures && epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    f.mirrorOnce = version >= 44 || epoxy_has_gl_extension("GL_ARB_texture_mirror_clamp_to_edge");
    if (version >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")) {
        // The limit is asked for only where the name is known to the driver; elsewhere the query
        // would raise a GL error. The starting 1 means no anisotropy, and GlCaps announces the
        // filter only above 1.
        GLfloat most = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &most);
        f.maxAnisotropy = std::max(most, 1.0f);
    }
    // Mesa's software rasteriser offers anisotropic filtering, but its sampling of some pixels
    // never ends (a surface's texture derivatives at an unlucky angle leave one of its threads
    // spinning in the pixel program, and the frame never finishes): it filters without it.
    if (f.renderer.find("llvmpipe") != std::string::npos) f.maxAnisotropy = 1.0f;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &f.maxTextureSize);
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &f.max3dTextureSize);
    // The driver's limits are lowered to fixed ceilings and never raised: a driver that reports
    // 16384 gives 8192 here, one that reports 4096 keeps 4096. GlCaps passes these numbers on as
    // the texture size caps.
    f.maxTextureSize = std::min(f.maxTextureSize, 8192);
    f.max3dTextureSize = std::min(f.max3dTextureSize, 2048);
    // Float targets: a half-float texture a framebuffer takes whole.
    if (mask.floatTargets) {
        // The driver is tested by trial, not by version: a 4x4 RGBA16F texture without data is
        // attached to a temporary framebuffer, and the completeness check gives the answer. Both
        // objects are deleted again, and framebuffer 0 is left bound.
        GLuint texture = 0, fbo = 0;
        glGenTextures(1, &texture);
        gl::BindForUpload(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, 4, 4, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        f.floatTargets = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &texture);
    }
    return f;
}

// Only two display formats are told apart. A 16-bit mode becomes kFmtR5G6B5 and any other depth
// becomes kFmtX8R8G8B8, so a 24-bit and a 32-bit mode of one size end up with the same format.
uint32_t ModeFormat(uint32_t sdlFormat) {
    return SDL_BITSPERPIXEL(sdlFormat) == 16 ? kFmtR5G6B5 : kFmtX8R8G8B8;
}

// SDL's displays as adapters, with the renderer's name.
std::vector<gl::AdapterInfo> DisplayAdapters(const std::string& renderer) {
    std::vector<gl::AdapterInfo> adapters;
    // SDL returns a negative number on failure; the clamp turns that into no adapters, which
    // CreateGlSystem reports as an error.
    const int displays = std::max(SDL_GetNumVideoDisplays(), 0);
    for (int d = 0; d < displays; ++d) {
        gl::AdapterInfo a;
        a.identifier.driver = "opengl";
        a.identifier.description = renderer;
        const char* name = SDL_GetDisplayName(d);
        a.identifier.deviceName = name ? name : "display";
        // If the desktop query fails, the adapter is still listed but its desktop mode stays at
        // its default. A refresh rate of 0 is SDL's way of saying unknown, and 60 takes its place
        // here and in the mode list.
        SDL_DisplayMode desktop{};
        if (SDL_GetDesktopDisplayMode(d, &desktop) == 0)
            a.desktop = {static_cast<uint32_t>(desktop.w), static_cast<uint32_t>(desktop.h),
                         desktop.refresh_rate > 0 ? static_cast<uint32_t>(desktop.refresh_rate) : 60u,
                         ModeFormat(desktop.format)};
        const int count = std::max(SDL_GetNumDisplayModes(d), 0);
        for (int m = 0; m < count; ++m) {
            SDL_DisplayMode mode{};
            // Some drivers list modes without a size; the desktop stands for them.
            if (SDL_GetDisplayMode(d, m, &mode) != 0 || mode.w <= 0 || mode.h <= 0) continue;
            const DisplayMode made{static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h),
                                   mode.refresh_rate > 0 ? static_cast<uint32_t>(mode.refresh_rate) : 60u,
                                   ModeFormat(mode.format)};
            // SDL lists modes by their exact pixel format, so after ModeFormat and the 60 Hz
            // substitution several can become equal. Only the first is kept, in SDL's order,
            // because EnumAdapterModes counts through this list by index.
            if (std::find(a.modes.begin(), a.modes.end(), made) == a.modes.end()) a.modes.push_back(made);
        }
        // A display with no usable listed mode offers its desktop mode as the single choice. The
        // width test keeps out a desktop that was never read.
        if (a.modes.empty() && a.desktop.width) a.modes.push_back(a.desktop);
        adapters.push_back(std::move(a));
    }
    return adapters;
}

// The recording configuration's adapters, with the renderer's name.
std::vector<gl::AdapterInfo> ConfiguredAdapters(const std::string& renderer) {
    std::vector<gl::AdapterInfo> adapters;
    for (const RecordingAdapter& r : RecordingConfigFromEnvironment().adapters) {
        gl::AdapterInfo a;
        a.identifier = r.identifier;
        // This must follow the copy of the identifier, which would otherwise overwrite the
        // description with the configured one.
        a.identifier.description = renderer;
        a.desktop = r.desktop;
        a.modes = r.modes;
        adapters.push_back(std::move(a));
    }
    return adapters;
}

}  // namespace

void SetGlWindowSource(GlWindowSource source) { WindowSource() = std::move(source); }
bool HasGlWindowSource() { return static_cast<bool>(WindowSource()); }
GlWindowSource GetGlWindowSource() { return WindowSource(); }
void SetGlFeatureMask(const GlFeatureMask& mask) { FeatureMask() = mask; }

GlDeviceControl* GlControlOf(Device* device) { return gl::AsGlDevice(device); }

// A context is made first only to question the driver, since GL answers nothing without one. The
// system then takes over that probe together with the features and adapters. On failure the result
// is null and `error` holds the reason; it is cleared at the start, so an old message does not
// linger.
Ref<System> CreateGlSystem(GlSurfaceKind kind, std::string& error) {
    error.clear();
    std::unique_ptr<gl::Context> probe = kind == GlSurfaceKind::Window ? gl::MakeWindowContext(nullptr, error)
                                                                       : gl::MakeSurfacelessContext(error);
    if (!probe) return nullptr;
    // ReadFeatures asks whichever context is current, so the probe has to be made current before
    // it.
    probe->MakeCurrent();
    gl::Features features = ReadFeatures();
    std::vector<gl::AdapterInfo> adapters =
        kind == GlSurfaceKind::Window ? DisplayAdapters(features.renderer) : ConfiguredAdapters(features.renderer);
    if (adapters.empty()) {
        error = "no display to draw on";
        return nullptr;
    }
    return Ref<System>(new gl::GlSystem(kind, std::move(probe), std::move(features), std::move(adapters)));
}

// Most caps are fixed by this backend; the driver's features decide only the texture sizes and the
// anisotropy. Which texture formats are available is answered by CheckDeviceFormat instead.
Caps gl::GlCaps(const Features& f) {
    Caps c;
    c.devCaps = kDevCapsHwTransformAndLight | kDevCapsPureDevice;
    c.primitiveMiscCaps = kMiscCapsMaskZ | kMiscCapsCullNone | kMiscCapsCullCw | kMiscCapsCullCcw |
                          kMiscCapsColorWriteEnable | kMiscCapsClipPlaneScaledPoints | kMiscCapsTssArgTemp |
                          kMiscCapsBlendOp | kMiscCapsSeparateAlphaBlend;
    // The filter's bit follows the measured limit, so a renderer held to 1 by ReadFeatures does
    // not announce anisotropic filtering.
    c.rasterCaps = kRasterCapsDepthBias | kRasterCapsScissorTest | (f.maxAnisotropy > 1 ? kRasterCapsAnisotropy : 0);
    // Shifting 1 by n and subtracting 1 sets bits 0 to n-1, here with kBlendBothInvSrcAlpha as n,
    // so the range stops just before that value's own bit. The blend factor's bit is added
    // separately.
    c.srcBlendCaps = c.destBlendCaps = ((1u << (kBlendBothInvSrcAlpha)) - 1) | kBlendCapsBlendFactor;
    c.textureCaps = kTextureCapsPerspective | kTextureCapsAlpha | kTextureCapsProjected | kTextureCapsCubeMap |
                    kTextureCapsVolumeMap | kTextureCapsMipMap | kTextureCapsMipVolumeMap | kTextureCapsMipCubeMap;
    c.stencilCaps = kStencilCapsKeep | kStencilCapsZero | kStencilCapsReplace | kStencilCapsIncrSat |
                    kStencilCapsDecrSat | kStencilCapsInvert | kStencilCapsIncr | kStencilCapsDecr |
                    kStencilCapsTwoSided;
    c.maxTextureWidth = c.maxTextureHeight = static_cast<uint32_t>(f.maxTextureSize);
    c.maxVolumeExtent = static_cast<uint32_t>(f.max3dTextureSize);
    c.maxAnisotropy = static_cast<uint32_t>(f.maxAnisotropy);
    c.maxUserClipPlanes = kMaxClipPlanes;
    c.maxStreamStride = 2048;
    c.vertexShaderVersion = ShaderVersion(2, 0);
    c.pixelShaderVersion = ShaderVersion(2, 0);
    c.maxVertexShaderConst = kMaxVertexConstants;
    return c;
}

namespace gl {

// The features are kept as read from the probe; the caps and format answers below come from this
// copy and do not ask the driver again.
GlSystem::GlSystem(GlSurfaceKind kind, std::unique_ptr<Context> probe, Features features,
                   std::vector<AdapterInfo> adapters)
    : m_Kind(kind), m_Probe(std::move(probe)), m_Features(std::move(features)), m_Adapters(std::move(adapters)) {}

uint32_t GlSystem::GetAdapterCount() { return static_cast<uint32_t>(m_Adapters.size()); }

Result GlSystem::GetAdapterIdentifier(uint32_t adapter, uint32_t, AdapterIdentifier& out) {
    if (adapter >= m_Adapters.size()) return kErrInvalidCall;
    out = m_Adapters[adapter].identifier;
    return kOk;
}

Result GlSystem::GetDeviceCaps(uint32_t adapter, uint32_t deviceType, Caps& out) {
    if (adapter >= m_Adapters.size()) return kErrInvalidCall;
    out = GlCaps(m_Features);
    out.adapterOrdinal = adapter;
    // The device type is written only when it is not the hardware one, so a caller asking about
    // another type gets the same caps under that type. CreateDevice still accepts kDevTypeHal
    // alone.
    if (deviceType != kDevTypeHal) out.deviceType = deviceType;
    return kOk;
}

// Counts only the modes of the asked format, which gives the range of indices EnumAdapterModes
// accepts: 0 to the count less one. An unknown adapter has none.
uint32_t GlSystem::GetAdapterModeCount(uint32_t adapter, uint32_t format) {
    if (adapter >= m_Adapters.size()) return 0;
    const auto& modes = m_Adapters[adapter].modes;
    return static_cast<uint32_t>(
        std::count_if(modes.begin(), modes.end(), [&](const DisplayMode& m) { return m.format == format; }));
}

Result GlSystem::EnumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index, DisplayMode& out) {
    if (adapter >= m_Adapters.size()) return kErrInvalidCall;
    // The index drops only on modes of the right format, as the format test comes first. With
    // index 1 and formats X8, R5, X8, asking for X8 takes it to 0 at the first mode, skips the
    // second and returns the third.
    for (const DisplayMode& mode : m_Adapters[adapter].modes)
        if (mode.format == format && index-- == 0) {
            out = mode;
            return kOk;
        }
    return kErrInvalidCall;
}

Result GlSystem::GetAdapterDisplayMode(uint32_t adapter, DisplayMode& out) {
    if (adapter >= m_Adapters.size()) return kErrInvalidCall;
    out = m_Adapters[adapter].desktop;
    return kOk;
}

Result GlSystem::CheckDeviceFormat(uint32_t adapter, uint32_t, uint32_t, uint32_t usage, uint32_t resourceType,
                                   uint32_t checkFormat) {
    if (adapter >= m_Adapters.size()) return kErrInvalidCall;
    // Depth formats are settled here against a fixed list and never reach LookupFormat, which
    // serves the colour and texture formats below.
    if (usage & kUsageDepthStencil)
        return (checkFormat == kFmtD24S8 || checkFormat == kFmtD24X8 || checkFormat == kFmtD16) ? kOk : kErrNotAvailable;
    FormatInfo info;
    if (!LookupFormat(checkFormat, m_Features, info)) return kErrNotAvailable;
    if ((usage & kUsageRenderTarget) && !info.renderable) return kErrNotAvailable;
    if (resourceType == kRTypeVolumeTexture && (usage & kUsageRenderTarget)) return kErrNotAvailable;
    return kOk;
}

// The adapter index must already be checked, as the mode list is indexed directly. Full screen
// needs a listed mode of the same size; a refresh rate of 0 accepts any rate, and the mode's
// format is not compared.
bool GlSystem::ModeSupported(uint32_t adapter, const PresentParameters& params) const {
    FormatInfo info;
    if (params.backBufferWidth == 0 || params.backBufferHeight == 0 || params.backBufferWidth > 16384 ||
        params.backBufferHeight > 16384 || !LookupFormat(params.backBufferFormat, m_Features, info) || !info.renderable)
        return false;
    // A game shown in a window (the program's choice, whatever the parameters say) takes any size.
    if (params.windowed || (m_Kind == GlSurfaceKind::Window && plat::ProgramBackends().windowed)) return true;
    for (const DisplayMode& mode : m_Adapters[adapter].modes)
        if (mode.width == params.backBufferWidth && mode.height == params.backBufferHeight &&
            (params.fullScreenRefreshRateInHz == 0 || mode.refreshRate == params.fullScreenRefreshRateInHz))
            return true;
    return false;
}

// Checks the request, completes a copy of the parameters, makes a context for the window and
// builds the device on it. The caller's `params` change only on success, while `out` is null after
// every failure.
Result GlSystem::CreateDevice(uint32_t adapter, uint32_t deviceType, WindowHandle focusWindow, uint32_t flags,
                              PresentParameters& params, Ref<Device>& out) {
    out = nullptr;
    if (adapter >= m_Adapters.size() || deviceType != kDevTypeHal) return kErrInvalidCall;
    const int processing = ((flags & kCreateHardwareVertexProcessing) ? 1 : 0) +
                           ((flags & kCreateSoftwareVertexProcessing) ? 1 : 0) +
                           ((flags & kCreateMixedVertexProcessing) ? 1 : 0);
    // Exactly one kind of vertex processing must be chosen: none gives 0 and hardware with mixed
    // gives 2, and both are refused.
    if (processing != 1) return kErrInvalidCall;
    if (!params.windowed && !focusWindow && !params.deviceWindow) return kErrInvalidCall;
    PresentParameters filled = params;
    const AdapterInfo& info = m_Adapters[adapter];
    // Only a windowed device may leave its size or format open: 0x0 on a 1920x1080 desktop becomes
    // 1920x1080. A full-screen request with a zero size stays as it is and is refused by
    // ModeSupported.
    if (filled.windowed) {
        if (filled.backBufferWidth == 0) filled.backBufferWidth = info.desktop.width;
        if (filled.backBufferHeight == 0) filled.backBufferHeight = info.desktop.height;
        if (filled.backBufferFormat == kFmtUnknown) filled.backBufferFormat = info.desktop.format;
    }
    if (!ModeSupported(adapter, filled)) return kErrInvalidCall;
    std::string error;
    std::unique_ptr<Context> context;
    {
        const plat::QuietLibraryOutput quiet;  // the driver's chatter as the context is made
        if (m_Kind == GlSurfaceKind::Window) {
            // The device's own window wins over the focus window. Without a window source the SDL
            // window is null, the same argument CreateGlSystem passes for its probe.
            const WindowHandle window = filled.deviceWindow ? filled.deviceWindow : focusWindow;
            void* sdlWindow = WindowSource() ? WindowSource()(window) : nullptr;
            context = MakeWindowContext(sdlWindow, error);
        } else {
            context = MakeSurfacelessContext(error);
        }
    }
    // The quiet scope has closed by now, so this message is not written while library output is
    // being held back.
    if (!context) {
        std::fprintf(stderr, "Graphics: no OpenGL context for the device: %s\n", error.c_str());
        return kErrNotAvailable;
    }
    auto* device = new GlDevice(*this, std::move(context), adapter, flags, filled);
    // The reference takes the device before it is tested, so clearing `out` is what lets go of a
    // device that failed to set itself up.
    out = Ref<Device>(device);
    if (!device->Valid()) {
        out = nullptr;
        return kErrOutOfVideoMemory;
    }
    // Hands the completed size and format back, so the caller learns what the zeros became.
    params = filled;
    return kOk;
}

}  // namespace gl
}  // namespace gfx
