/*
 * Owns the graphics system, the device and the resource registry through one object made on first
 * use. CreateD3D fills the adapter and mode lists, and CreateForWindow then makes the device from
 * the current mode. ChangeDevice and TryRecoverDevice share one path: ReleaseForReset, then a
 * reset or a new device, then RestoreAfterReset. Registry walks run forward to make objects and
 * backward to release them. Present starts recovery after a loss or an earlier failed step, and
 * later frames repeat it until it succeeds. The hooks live outside the object, so they can be
 * installed before it exists and they outlast it.
 */
#include "render/device/RenderDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/HookRegistry.h"
#include "platform/gfx/GlGfx.h"
#include "platform/os/Os.h"
#include "render/device/RenResource.h"

namespace {

// A plain pointer, so the device is not deleted on its own at program exit; DestroyInstance has to
// be called for that.
RenderDevice* g_Device = nullptr;

// An empty function means that hook is not installed, which is a valid state: the code here tests
// each one before calling it.
struct Hooks {
    RenderDeviceHooks upper;
    std::function<void()> releaseFonts;
    std::function<void()> recreateFonts;
    std::function<gfx::WindowHandle()> presentWindow;
    std::function<void()> createTargets;
    std::function<void()> releaseTargets;
};

// The function-local static is built on the first call, so the hooks can be reached during static
// initialisation too, whatever the order of the source files.
Hooks& GetAllHooks() {
    static Hooks hooks;
    return hooks;
}

void CreateTargets() {
    if (GetAllHooks().createTargets) GetAllHooks().createTargets();
}

void ReleaseTargets() {
    if (GetAllHooks().releaseTargets) GetAllHooks().releaseTargets();
}

const RenderDeviceHooks& UpperHooks() {
    return GetAllHooks().upper;
}

// The table gets the address of UpperHooks rather than a reference to the hooks, so they are
// looked up when asked for and not while this constant is being built.
const HookTableDeclaration<RenderDeviceHooks> kDeviceHooks(
    "render/device/RenderDevice.h:SetHooks", &UpperHooks,
    {
        {"isGamePaused", &RenderDeviceHooks::isGamePaused},
        {"setGamePaused", &RenderDeviceHooks::setGamePaused},
        {"getAudioSwitches", &RenderDeviceHooks::getAudioSwitches},
        {"applyAudioSwitches", &RenderDeviceHooks::applyAudioSwitches},
        {"makeLoadingScreen", &RenderDeviceHooks::makeLoadingScreen},
        {"acquirePipelineTargets", &RenderDeviceHooks::acquirePipelineTargets},
    });

// The checks are functions, so they report the hooks as they stand when called. For hooks set in
// pairs the answer is true only when both halves are present.
const HookDeclaration kOwnHooks[] = {
    {"render/device/RenderDevice.h:SetOverlayFontHooks",
     [] { return GetAllHooks().releaseFonts && GetAllHooks().recreateFonts; },
     [](const HookCallCounter& calls) {
         CountFunctionHook(GetAllHooks().releaseFonts, calls);
         CountFunctionHook(GetAllHooks().recreateFonts, calls);
     }},
    {"render/device/RenderDevice.h:SetPresentWindowSource",
     [] { return static_cast<bool>(GetAllHooks().presentWindow); },
     [](const HookCallCounter& calls) { CountFunctionHook(GetAllHooks().presentWindow, calls); }},
    {"render/device/RenderDevice.h:SetTargetManagerHooks",
     [] { return GetAllHooks().createTargets && GetAllHooks().releaseTargets; },
     [](const HookCallCounter& calls) {
         CountFunctionHook(GetAllHooks().createTargets, calls);
         CountFunctionHook(GetAllHooks().releaseTargets, calls);
     }},
    // The OpenGL backend draws into the window the application shows; the graphics layer sits
    // below the hook list, so the device that uses it declares the hook.
    {"platform/gfx/GlGfx.h:SetGlWindowSource", &gfx::HasGlWindowSource,
     [](const HookCallCounter& calls) {
         // This source is kept by the graphics layer, not in GetAllHooks, so a local one is passed
         // to the counter and then handed back to the layer.
         gfx::GlWindowSource source = gfx::GetGlWindowSource();
         CountFunctionHook(source, calls);
         gfx::SetGlWindowSource(std::move(source));
     }},
};

// Back buffers keep an alpha channel: the alpha-less 32-bit format becomes its alpha twin.
uint32_t BackBufferFormat(uint32_t format) { return format == gfx::kFmtX8R8G8B8 ? gfx::kFmtA8R8G8B8 : format; }

// GetModes returns a reference, so its answer for an unknown adapter must be an object that
// outlives the call.
const std::vector<gfx::DisplayMode> kNoModes;

// Runs a loading screen from the user interface for the span of a release or restore.
class LoadingScreen {
public:
    // Asks for one step more than there are resources: 200 resources give 201 steps. The cap keeps
    // the cast and the added 1 within int, since 0x7FFFFFFE + 1 is the largest 32-bit int. Without
    // the hook m_Screen stays null and Tick and Destroy do nothing.
    LoadingScreen(size_t resources) {
        const auto& make = GetAllHooks().upper.makeLoadingScreen;
        if (make) m_Screen = make(static_cast<int>(std::min<size_t>(resources, 0x7FFFFFFE)) + 1, 1);
    }
    void Tick() {
        if (m_Screen) m_Screen->Tick();
    }
    void Destroy() { m_Screen.reset(); }

private:
    std::unique_ptr<DeviceProgress> m_Screen;
};

}  // namespace

// ---- Singleton and hooks ------------------------------------------------------------------------

RenderDevice& RenderDevice::Instance() {
    // The RenResource constructor comes through here, so making any resource also makes this
    // object, though not yet a graphics device.
    if (!g_Device) g_Device = new RenderDevice();
    return *g_Device;
}

RenderDevice* RenderDevice::Existing() { return g_Device; }

void RenderDevice::DestroyInstance() {
    RenderDevice* device = g_Device;
    // g_Device still points at the object while its destructor runs, so resource destructors and
    // hooks called from ReleaseAll can still find it through Existing. Deleting null is harmless,
    // so a second call does nothing.
    delete device;
    if (g_Device == device) g_Device = nullptr;
}

RenderDevice::~RenderDevice() {
    // Has to come before the registry is emptied, because the release walk reaches the resources
    // through it.
    ReleaseAll();
    // Walks cannot be under way here; resources still alive simply have no registry any more
    // (and a later device made at this one's address must not take them for its own).
    for (Entry& entry : m_Registry) entry.resource->m_Registry = nullptr;
    m_Registry.clear();
}

// Replaces the whole set: a hook left empty in the new struct is uninstalled, even if an earlier
// call had set it.
void RenderDevice::SetHooks(RenderDeviceHooks hooks) { GetAllHooks().upper = std::move(hooks); }
const RenderDeviceHooks& RenderDevice::GetHooks() { return GetAllHooks().upper; }

void RenderDevice::SetOverlayFontHooks(std::function<void()> release, std::function<void()> recreate) {
    GetAllHooks().releaseFonts = std::move(release);
    GetAllHooks().recreateFonts = std::move(recreate);
}

void RenderDevice::SetPresentWindowSource(std::function<gfx::WindowHandle()> source) {
    GetAllHooks().presentWindow = std::move(source);
}

void RenderDevice::SetTargetManagerHooks(std::function<void()> createTargets, std::function<void()> releaseAll) {
    GetAllHooks().createTargets = std::move(createTargets);
    GetAllHooks().releaseTargets = std::move(releaseAll);
}

// ---- System and adapters ------------------------------------------------------------------------

bool RenderDevice::CreateD3D() {
    // Enumerate appends to the lists, so running it twice would list every adapter again; this
    // early return prevents that.
    if (m_D3D) return true;
    m_D3D = gfx::CreateSystem();
    if (!m_D3D) return false;
    // Runs before success is reported, so a caller that gets true can read the adapter lists and
    // the current mode at once.
    Enumerate();
    return true;
}

// Fills m_Identifiers, m_Caps and m_Modes in step, one element per adapter, so one adapter index
// serves all three. Along the way it picks the start mode on adapter 0: the first exact match with
// the desktop, else the nearest mode in the desktop's format.
void RenderDevice::Enumerate() {
    gfx::DisplayMode desktop;
    bool haveDesktop = false;
    // The nearest candidate to the desktop among adapter 0's modes of the desktop's format.
    int nearest = -1;
    // Distances in height, width and refresh rate, in that order of weight; read only once nearest
    // is no longer -1.
    uint64_t nearestKey[3] = {};
    const uint32_t adapters = m_D3D->GetAdapterCount();
    for (uint32_t a = 0; a < adapters; ++a) {
        gfx::AdapterIdentifier id;
        m_D3D->GetAdapterIdentifier(a, 0, id);
        m_Identifiers.push_back(id);
        gfx::Caps caps{};
        // An adapter whose capabilities can't be read still gets an element, all zeros, so that
        // the lists stay aligned.
        if (gfx::Failed(m_D3D->GetDeviceCaps(a, gfx::kDevTypeHal, caps))) caps = gfx::Caps{};
        m_Caps.push_back(caps);
        m_Modes.emplace_back();
        haveDesktop = !gfx::Failed(m_D3D->GetAdapterDisplayMode(0, desktop));
        auto& list = m_Modes.back();
        // Both formats go into one list, those with alpha first, so a mode index counts across the
        // two formats.
        for (uint32_t format : {gfx::kFmtA8R8G8B8, gfx::kFmtX8R8G8B8}) {
            const uint32_t count = m_D3D->GetAdapterModeCount(a, format);
            for (uint32_t i = 0; i < count; ++i) {
                gfx::DisplayMode mode;
                if (gfx::Failed(m_D3D->EnumAdapterModes(a, format, i, mode))) continue;
                // Modes below 640 x 480 are not listed, so the index stored for a mode is its
                // place in this list and not the i of the enumeration.
                if (mode.width < 640 || mode.height < 480) continue;
                list.push_back(mode);
                // The start mode is sought on adapter 0 only, and the search ends at the first
                // exact match.
                if (a != 0 || m_CurrentMode != -1 || !haveDesktop) continue;
                const int index = static_cast<int>(list.size()) - 1;
                if (mode == desktop) {
                    m_CurrentMode = index;
                    m_CurrentAdapter = 0;
                } else if (mode.format == desktop.format) {
                    // Subtracts the smaller from the larger, since the values are unsigned and a
                    // negative difference would wrap to a huge number.
                    auto distance = [](uint32_t x, uint32_t y) -> uint64_t { return x > y ? x - y : y - x; };
                    const uint64_t key[3] = {distance(mode.height, desktop.height), distance(mode.width, desktop.width),
                                             distance(mode.refreshRate, desktop.refreshRate)};
                    // Compares height first, then width, then refresh. For a 1920x1080 desktop,
                    // 1920x1200 gives {120, 0, ...} and 1280x1024 gives {56, 640, ...}, so
                    // 1280x1024 wins on height alone. On a tie the earlier mode stays.
                    if (nearest < 0 || std::lexicographical_compare(key, key + 3, nearestKey, nearestKey + 3)) {
                        nearest = index;
                        std::copy(key, key + 3, nearestKey);
                    }
                }
            }
        }
    }
    if (m_CurrentMode == -1) {
        m_CurrentAdapter = 0;
        // Index 0 when no mode has the desktop's format; none at all when adapter 0 lists none.
        if (nearest >= 0)
            m_CurrentMode = nearest;
        else if (!m_Modes.empty() && !m_Modes[0].empty())
            m_CurrentMode = 0;
    }
}

gfx::Caps RenderDevice::GetCaps() const {
    // m_CurrentAdapter is 0 even before any adapter is listed, so the index is tested against the
    // list here.
    if (m_CurrentAdapter < 0 || m_CurrentAdapter >= static_cast<int>(m_Caps.size())) return gfx::Caps{};
    return m_Caps[m_CurrentAdapter];
}

const std::vector<gfx::DisplayMode>& RenderDevice::GetModes(int adapter) const {
    if (adapter < 0 || adapter >= GetAdapterCount()) return kNoModes;
    return m_Modes[adapter];
}

gfx::DisplayMode RenderDevice::GetCurrentMode() const {
    const auto& modes = GetModes(m_CurrentAdapter);
    // Also covers the index -1 of a device with no mode chosen and an adapter without modes.
    if (m_CurrentMode < 0 || m_CurrentMode >= static_cast<int>(modes.size())) return {};
    return modes[m_CurrentMode];
}

// The pointer goes into m_Identifiers, so it is good only until that list changes or is cleared.
const gfx::AdapterIdentifier* RenderDevice::GetAdapterIdentifier(int adapter) const {
    if (adapter < 0 || adapter >= static_cast<int>(m_Identifiers.size())) return nullptr;
    return &m_Identifiers[adapter];
}

std::string RenderDevice::GetAdapterDescription(int adapter) const {
    const gfx::AdapterIdentifier* id = GetAdapterIdentifier(adapter);
    return id ? id->description : std::string();
}

void RenderDevice::GetModeNames(int adapter, std::vector<std::string>& out) const {
    out.clear();
    // The names keep the order of the mode list, so a position in `out` can be passed on as a mode
    // index.
    for (const gfx::DisplayMode& mode : GetModes(adapter))
        out.push_back(std::to_string(mode.width) + "x" + std::to_string(mode.height) + " " +
                      (mode.format == gfx::kFmtR5G6B5 ? "16bit" : "32bit") + " @ " + std::to_string(mode.refreshRate) +
                      "Hz");
}

void RenderDevice::SelectMode(int adapter, int mode) {
    // GetModes gives an empty list for an unknown adapter, so this one test rejects a bad adapter
    // as well as a bad mode. The call only records the choice; the device is not touched.
    if (mode < 0 || mode >= static_cast<int>(GetModes(adapter).size())) return;
    m_CurrentAdapter = adapter;
    m_CurrentMode = mode;
}

int RenderDevice::AddWindowMode(int adapter, int32_t width, int32_t height) {
    // The largest frame the graphics layer makes on either side.
    constexpr int32_t kLargestSide = 16384;
    if (adapter < 0 || adapter >= GetAdapterCount() || width <= 0 || height <= 0 || width > kLargestSide ||
        height > kLargestSide)
        return -1;
    gfx::DisplayMode desktop;
    // Without an answer about the desktop the new mode is given 60 Hz.
    const bool haveDesktop = m_D3D && !gfx::Failed(m_D3D->GetAdapterDisplayMode(static_cast<uint32_t>(adapter), desktop));
    // Appending leaves existing mode indexes valid: with 30 modes listed, the new one gets index
    // 30. Adding the same size twice makes two entries, and FindDisplayMode then finds the
    // earlier.
    m_Modes[adapter].push_back({static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                haveDesktop ? desktop.refreshRate : 60u, gfx::kFmtX8R8G8B8});
    return static_cast<int>(m_Modes[adapter].size()) - 1;
}

int RenderDevice::FindDisplayMode(int adapter, int width, int height, int refreshRate, int format) const {
    const auto& modes = GetModes(adapter);
    for (size_t i = 0; i < modes.size(); ++i) {
        const gfx::DisplayMode& m = modes[i];
        // Both sides are compared as 64-bit signed values, so a negative argument matches nothing;
        // converted to unsigned, -1 would equal 4294967295.
        if (static_cast<int64_t>(m.width) != width || static_cast<int64_t>(m.height) != height) continue;
        if (refreshRate != 0 && static_cast<int64_t>(m.refreshRate) != refreshRate) continue;
        const bool formatMatches = format == 0 ? (m.format == gfx::kFmtX8R8G8B8 || m.format == gfx::kFmtA8R8G8B8)
                                               : static_cast<int64_t>(m.format) == format;
        if (formatMatches) return static_cast<int>(i);
    }
    return -1;
}

// ---- Device creation and change -----------------------------------------------------------------

void RenderDevice::CreateForWindow(gfx::WindowHandle window) {
    // Back-buffer size, format and refresh rate are not set here; ChangeDevice fills those that
    // are zero from the current mode.
    m_Params = gfx::PresentParameters{};
    m_Params.windowed = false;
    m_Params.deviceWindow = window;
    m_Params.enableAutoDepthStencil = true;
    m_Params.autoDepthStencilFormat = gfx::kFmtD24S8;
    m_Params.presentationInterval = gfx::kPresentIntervalImmediate;
    if (!window) return;
    // While this is set ChangeDevice leaves the resources alone, because the walk below makes both
    // sets of objects in one pass.
    m_Creating = true;
    const gfx::PresentParameters stored = m_Params;
    SetDisplayMode(&stored, -1, -1, -1, -1, -1);
    m_Creating = false;
    // SetDisplayMode's result is not needed: without a device, whether for lack of a matching mode
    // or a failed creation, there is nothing to build on.
    if (!m_Device) return;
    m_ResourcesReleased = false;
    // The targets come first, so that resources can pick them up while making their own objects.
    CreateTargets();
    if (!CallAll(false, &RenResource::CreateDeviceObjects)) m_RecoveryPending = true;
}

bool RenderDevice::SetDisplayMode(const gfx::PresentParameters* params, int adapter, int width, int height,
                                  int refreshRate, int format) {
    // With no mode chosen this is all zeros, and the search for a 0 x 0 mode then fails, since
    // every listed mode has a size. The call answers false without touching the device.
    const gfx::DisplayMode current = GetCurrentMode();
    if (adapter == -1) adapter = m_CurrentAdapter;
    if (width == -1) width = static_cast<int>(current.width);
    if (height == -1) height = static_cast<int>(current.height);
    if (refreshRate == -1) refreshRate = static_cast<int>(current.refreshRate);
    if (format == -1) format = static_cast<int>(current.format);
    const int mode = FindDisplayMode(adapter, width, height, refreshRate, format);
    if (mode == -1) return false;
    // Without parameters the mode's own size and format apply (ChangeDevice fills them in);
    // passing the stored ones would reset to the old size under the new mode's index.
    return ChangeDevice(adapter, mode, params);
}

bool RenderDevice::ChangeDevice(int adapter, int mode, const gfx::PresentParameters* params) {
    if (adapter == -1) adapter = m_CurrentAdapter;
    if (mode == -1) mode = m_CurrentMode;
    const auto& modes = GetModes(adapter);
    if (mode < 0 || mode >= static_cast<int>(modes.size())) return false;
    // The mode already running needs no reset, so the resources stay as they are.
    if (adapter == m_CurrentAdapter && mode == m_CurrentMode && m_Device) return true;

    gfx::PresentParameters work;
    if (params) {
        work = *params;
    } else {
        work = m_Params;
        // These four fields come from the requested mode; the rest, such as the window and the
        // depth format, carry over from the stored parameters.
        work.backBufferWidth = modes[mode].width;
        work.backBufferHeight = modes[mode].height;
        work.backBufferFormat = BackBufferFormat(modes[mode].format);
        work.fullScreenRefreshRateInHz = modes[mode].refreshRate;
    }

    // Objects that a reset destroys must be gone before Reset is called or the device is replaced.
    // When a resource fails to release, the change is given up here and the old mode stays
    // recorded.
    if (!ReleaseForReset()) return false;

    const gfx::DisplayMode current = GetCurrentMode();
    if (work.backBufferWidth == 0) work.backBufferWidth = current.width;
    if (work.backBufferHeight == 0) work.backBufferHeight = current.height;
    if (work.backBufferFormat == gfx::kFmtUnknown) work.backBufferFormat = current.format;
    work.backBufferFormat = BackBufferFormat(work.backBufferFormat);
    if (work.swapEffect == 0) work.swapEffect = gfx::kSwapDiscard;
    if (!work.windowed && work.fullScreenRefreshRateInHz == 0) work.fullScreenRefreshRateInHz = current.refreshRate;
    // A window shares the desktop's refresh rate, so windowed parameters must carry 0.
    if (work.windowed) work.fullScreenRefreshRateInHz = 0;

    // An existing device can be reset only on its own adapter; another adapter, or no device yet,
    // calls for a new one.
    const bool newDevice = !(adapter == m_CurrentAdapter && m_Device);
    if (!newDevice) {
        if (gfx::Failed(m_Device->Reset(work))) return false;
    } else {
        // The objects that survive a reset belong to the old device: they go with it and are
        // made again on the new one.
        if (m_Device) {
            // A Present made during this walk must not start a recovery of its own, hence the
            // raised depth.
            ++m_ResetDepth;
            const bool deleted = CallAll(true, &RenResource::DeleteDeviceObjects);
            --m_ResetDepth;
            if (!deleted) return false;
        }
        // The old device is let go before the new one is requested, so when both attempts below
        // fail m_Device is null and Present answers false.
        ReleaseDevice();
        gfx::Ref<gfx::Device> device;
        const gfx::Result hardware =
            m_D3D ? m_D3D->CreateDevice(static_cast<uint32_t>(adapter), gfx::kDevTypeHal, work.deviceWindow,
                                        gfx::kCreateHardwareVertexProcessing | gfx::kCreatePureDevice |
                                            gfx::kCreateFpuPreserve,
                                        work, device)
                  : gfx::kErrInvalidCall;
        // Second attempt, with vertex processing in software, for adapters that refuse the
        // hardware or pure-device flags.
        if (gfx::Failed(hardware)) {
            if (!m_D3D || gfx::Failed(m_D3D->CreateDevice(static_cast<uint32_t>(adapter), gfx::kDevTypeHal, nullptr,
                                                          gfx::kCreateSoftwareVertexProcessing | gfx::kCreateFpuPreserve,
                                                          work, device)))
                return false;
        }
        m_Device = device;
    }

    // The new buffers have no defined contents, so colour goes to 0, depth to the far value 1.0
    // and stencil to 0.
    m_Device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil, 0, 1.0f, 0);
    // Stored only once the device has accepted them, so a failed change leaves the previous
    // parameters and mode in place.
    m_Params = work;
    m_CurrentMode = mode;
    m_CurrentAdapter = adapter;
    // The first detection runs on the fresh device.
    IsFSAAActive();

    if (!m_Creating) {
        bool made = true;
        // A new device has none of the objects that survive a reset, so they are made before the
        // rest; after a plain reset they are still there.
        if (newDevice) {
            ++m_ResetDepth;
            made = CallAll(false, &RenResource::InitDeviceObjects);
            --m_ResetDepth;
        }
        // The device itself is usable, so the change still counts as done; the flag has the next
        // Present repeat the release and restore.
        if (!made || !RestoreAfterReset()) m_RecoveryPending = true;
    }
    return true;
}

void RenderDevice::ReleaseDevice() { m_Device = nullptr; }

// ---- Frames and loss ----------------------------------------------------------------------------

bool RenderDevice::Present() {
    if (!m_Device) return false;
    const auto& hooks = GetAllHooks();
    const gfx::WindowHandle window = hooks.presentWindow ? hooks.presentWindow() : nullptr;
    // A recovery that could not release or restore every resource is tried again, as after a
    // loss, until it succeeds.
    if (m_Device->Present(nullptr, nullptr, window) != gfx::kErrDeviceLost && !m_RecoveryPending) {
        // Brought back by a direct TryRecoverDevice (the options screen calls it): the game
        // paused at the loss is resumed all the same.
        if (m_DeviceLost && m_ResetDepth == 0) FinishRecovery();
        return true;
    }
    // A loading screen drawn while a reset releases or restores: the reset in progress sees
    // the loss itself; the next frame recovers.
    if (m_ResetDepth > 0) return false;

    // Only the first failed frame saves the switches. If every one did, the second would read back
    // the silenced value 7 and overwrite the saved one.
    if (!m_DeviceLost) {
        m_DeviceLost = true;
        const auto& upper = hooks.upper;
        m_SavedAudioSwitches = upper.getAudioSwitches ? upper.getAudioSwitches() : 0;
        if (upper.applyAudioSwitches) upper.applyAudioSwitches(kAllAudioSilenced);
        // With no hook to ask, the game counts as paused and is not touched. m_PausedByDevice is
        // set only for a game that was running, so a pause the player chose is not lifted by the
        // recovery.
        const bool paused = upper.isGamePaused ? upper.isGamePaused() : true;
        if (!paused && upper.setGamePaused) {
            upper.setGamePaused(true, false);
            m_PausedByDevice = true;
        }
    }

    if (!TryRecoverDevice()) return false;
    FinishRecovery();
    return true;
}

void RenderDevice::FinishRecovery() {
    m_DeviceLost = false;
    if (m_PausedByDevice) {
        const auto& upper = GetAllHooks().upper;
        if (upper.setGamePaused) upper.setGamePaused(false, false);
        if (upper.applyAudioSwitches) upper.applyAudioSwitches(m_SavedAudioSwitches);
        m_PausedByDevice = false;
    }
}

// A lost device can't be reset yet, so the attempt ends after a short sleep that keeps the frame
// loop from spinning. Any other state except a driver error goes on to the full reset.
bool RenderDevice::TryRecoverDevice() {
    if (!m_Device) return false;
    const gfx::Result level = m_Device->TestCooperativeLevel();
    if (level == gfx::kErrDriverInternalError) return false;
    if (level == gfx::kErrDeviceLost) {
        plat::SleepMilliseconds(50);
        return false;
    }
    // Raised before the work starts, so that any early return below leaves Present trying again;
    // it drops only after the restore succeeds.
    m_RecoveryPending = true;
    if (!ReleaseForReset()) return false;
    // Reset gets a copy, so the stored parameters stay as they are.
    gfx::PresentParameters params = m_Params;
    if (gfx::Failed(m_Device->Reset(params))) return false;
    if (!RestoreAfterReset()) return false;
    m_RecoveryPending = false;
    // A later failure belongs to a new recovery and may be reported again.
    m_CopyErrorReported = false;
    return true;
}

bool RenderDevice::ReleaseForReset() {
    ++m_ResetDepth;
    bool released = true;
    if (m_Device) {
        // Set before the walk, so a resource made from now on creates only its lasting objects in
        // CreateIfDeviceExists and leaves the others to the restore.
        m_ResourcesReleased = true;
        if (!m_Registry.empty()) {
            // The screen shows one step and is gone before the walk starts to invalidate
            // resources.
            LoadingScreen screen(m_Registry.size());
            screen.Tick();
            screen.Destroy();
        }
        released = CallAll(true, &RenResource::InvalidateDeviceObjects);
        // Every user forgot its targets when it was invalidated; now they go. When the walk
        // stopped, users after it still hold theirs: the targets stay for the next attempt.
        if (released) ReleaseTargets();
    }
    // This and the two steps after it run even without a device or after a stopped walk. The
    // texture has the old mode's size, so RestoreAfterReset makes another.
    m_ScreenshotTexture = nullptr;
    ForgetRenderTargets();
    if (GetAllHooks().releaseFonts) GetAllHooks().releaseFonts();
    --m_ResetDepth;
    if (!released) m_RecoveryPending = true;
    return released;
}

bool RenderDevice::RestoreAfterReset() {
    if (!m_Device) return false;
    ++m_ResetDepth;
    // Cleared before the walk because ForEach leaves out resources registered during it: one made
    // inside another's restore must be able to restore itself at once.
    m_ResourcesReleased = false;
    LoadingScreen screen(m_Registry.size());
    CreateTargets();
    bool stopped = false;
    bool failed = false;
    ForEach(false, [&](RenResource& r) {
        screen.Tick();
        // The device is tested before each resource, so a new loss ends the walk early instead of
        // letting the remaining resources create objects on a lost device.
        if (!m_Device || m_Device->TestCooperativeLevel() != gfx::kOk) {
            stopped = true;
            return false;
        }
        if (!Guarded(r, &RenResource::RestoreDeviceObjects)) {
            failed = true;
            return false;
        }
        return true;
    });
    // Fonts, screenshot texture and pipeline targets follow only a complete walk; after a partial
    // one the next recovery makes them.
    if (!stopped && !failed) {
        if (GetAllHooks().recreateFonts) GetAllHooks().recreateFonts();
        CreateScreenshotTexture();
        if (GetAllHooks().upper.acquirePipelineTargets) GetAllHooks().upper.acquirePipelineTargets();
    }
    screen.Destroy();
    --m_ResetDepth;
    // A loss during the restore is seen by the next Present, which recovers again.
    if (failed) m_RecoveryPending = true;
    // A walk stopped by a loss still answers true; only a resource that failed makes this false.
    return !failed;
}

void RenderDevice::ReleaseAll() {
    if (m_Device) {
        // At shut-down a copy that fails loses nothing worth keeping: every resource is released.
        ForEach(true, [this](RenResource& r) {
            // The result is ignored and the walk goes on, unlike CallAll, which stops at the first
            // failure.
            Guarded(r, &RenResource::DestroyDeviceObjects);
            return true;
        });
        ReleaseTargets();
    }
    m_ScreenshotTexture = nullptr;
    ForgetRenderTargets();
    if (GetAllHooks().releaseFonts) GetAllHooks().releaseFonts();
    // The device goes before the system that created it.
    m_Device = nullptr;
    m_D3D = nullptr;
    m_Modes.clear();
    m_Identifiers.clear();
    m_Caps.clear();
}

// ---- Registry -----------------------------------------------------------------------------------

void RenderDevice::RegisterResource(RenResource* resource) {
    if (!resource) return;
    // The resource says whether it is filed here already: every texture, buffer and program
    // made passes here, and needs no look-up.
    if (resource->m_Registry == &m_Registry) return;
    const Entry entry{resource, m_NextSerial};
    // Each flagged resource goes in front of all earlier ones, so of two flagged ones the later is
    // restored first. List iterators stay valid when other entries come and go, which lets the
    // resource keep its place.
    resource->m_RegistrySlot = m_Registry.insert(resource->GetFlags() != 0 ? m_Registry.begin() : m_Registry.end(), entry);
    resource->m_Registry = &m_Registry;
    // Serials are never reused, so ForEach can tell by number which resources joined after a walk
    // began.
    ++m_NextSerial;
}

void RenderDevice::UnregisterResource(RenResource* resource) {
    // Any pointer may be handed here: the registry is searched by address, never through it.
    if (!resource) return;
    for (const Entry& entry : m_Registry) {
        if (entry.resource != resource) continue;
        LeaveRegistry(*resource);
        return;
    }
}

void RenderDevice::LeaveRegistry(RenResource& resource) {
    // Makes leaving harmless for a resource that has already left or that is registered with no
    // device.
    if (resource.m_Registry != &m_Registry) return;
    const auto it = resource.m_RegistrySlot;
    resource.m_Registry = nullptr;
    // Several walks can be open at once, one inside another, and each that would visit this entry
    // next is moved on. If a forward walk is at A and B is destroyed, its next step changes from B
    // to C. Going backward from the first entry, end() marks the finish.
    for (Walk* walk : m_Walks) {
        if (walk->next != it) continue;
        if (!walk->backward)
            walk->next = std::next(it);
        else
            walk->next = (it == m_Registry.begin()) ? m_Registry.end() : std::prev(it);
    }
    // Comes after the walks have moved on, since erasing makes every iterator to this entry
    // invalid.
    m_Registry.erase(it);
}

// A snapshot: later changes to the registry don't show in it, and a pointer is good only while its
// resource lives.
std::vector<RenResource*> RenderDevice::GetResources() const {
    std::vector<RenResource*> result;
    for (const Entry& e : m_Registry) result.push_back(e.resource);
    return result;
}

bool RenderDevice::CallAll(bool backward, void (RenResource::*operation)()) {
    // An empty registry counts as success.
    bool ok = true;
    ForEach(backward, [&](RenResource& r) {
        ok = Guarded(r, operation);
        // Returning the result stops the walk at the first failure, so resources further on are
        // left as they were.
        return ok;
    });
    return ok;
}

bool RenderDevice::Guarded(RenResource& resource, void (RenResource::*operation)()) {
    try {
        (resource.*operation)();
        return true;
    } catch (const std::string& text) {
        // Recovery is repeated every frame until it works, so without this flag one failing
        // resource would print its text each time. Both kinds of failure share the flag.
        if (!m_CopyErrorReported) {
            // The text is passed as an argument and not as the format, so a percent sign in it is
            // printed as it is.
            std::fprintf(stderr, "%s", text.c_str());
            m_CopyErrorReported = true;
        }
    } catch (const std::bad_alloc&) {
        if (!m_CopyErrorReported) {
            std::fprintf(stderr, "Out of memory while the device's resources were saved or made again\n");
            m_CopyErrorReported = true;
        }
    }
    return false;
}

void RenderDevice::ForEach(bool backward, const std::function<bool(RenResource&)>& each) {
    // Resources registered during the walk were made on the device as it is now and are left
    // out; resources that leave during the walk are stepped over before they can be reached.
    const uint64_t last = m_NextSerial;
    Walk walk{m_Registry.end(), backward};
    if (!m_Registry.empty()) walk.next = backward ? std::prev(m_Registry.end()) : m_Registry.begin();
    // Registers the walk so that LeaveRegistry can adjust it; the pointer is to a local and must
    // be taken out before returning.
    m_Walks.push_back(&walk);
    while (walk.next != m_Registry.end()) {
        // The walk moves on before the call, so the visited resource may destroy itself without
        // breaking the loop.
        auto current = walk.next;
        if (!backward)
            walk.next = std::next(current);
        else
            walk.next = (current == m_Registry.begin()) ? m_Registry.end() : std::prev(current);
        // If m_NextSerial was 8 at the start, entries 1 to 7 are visited and one that joins as 8
        // is skipped. The check is by number because a flagged newcomer goes to the front, where a
        // backward walk would still reach it.
        if (current->serial >= last) continue;
        if (!each(*current->resource)) break;
    }
    // Removes by address, so only this walk is taken out and any outer ones stay listed.
    std::erase(m_Walks, &walk);
}
