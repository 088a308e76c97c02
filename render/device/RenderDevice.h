// RenderDevice: the one owner of the graphics system and of the graphics device. At start-up
// the application has it create the system and list the adapters, picks an adapter and a
// display mode, and has it create a full-screen device on the game window. Every frame ends
// with Present, which also notices a lost device and brings it back. Every RenResource stands
// in the device's registry, so that the device can release and re-create all of them around
// a reset. Main thread only.
//
// The device calls up into layers above the renderer (the application's pause, the audio
// switches, the loading screen, the overlay fonts, the current view's window) only through
// the hooks below, which those layers install.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/Gfx.h"
#include "render/device/RenResource.h"

class RenTexRenderTarget;

// A loading screen shown while the device releases or restores its resources.
class DeviceProgress {
public:
    virtual ~DeviceProgress() = default;
    // One step; redraws at most every 0.1 s.
    virtual void Tick() = 0;
};

struct RenderDeviceHooks {
    // The application: whether the game is paused (true also when no session runs), and
    // pausing or resuming it (paused, show the pause image).
    std::function<bool()> isGamePaused;
    std::function<void(bool paused, bool showImage)> setGamePaused;
    // The audio manager: its three switches (bit 0 effects, 1 music, 2 speech; a set bit
    // silences that kind), read and applied.
    std::function<uint32_t()> getAudioSwitches;
    std::function<void(uint32_t)> applyAudioSwitches;
    // The user interface: a loading screen of the given steps and flag.
    std::function<std::unique_ptr<DeviceProgress>(int steps, int flag)> makeLoadingScreen;
    // The pipeline manager: the active frame pipeline takes its render targets again once a
    // reset has rebuilt them.
    std::function<void()> acquirePipelineTargets;
};

class RenderDevice {
public:
    static constexpr uint32_t kAllAudioSilenced = 0x7;

    // Made on first use: no system, no device, no adapters, current mode -1.
    static RenderDevice& Instance();
    // The device when it has been made, else null; never makes it.
    static RenderDevice* Existing();
    // Shut-down: deletes the device (releasing everything) and forgets it.
    static void DestroyInstance();

    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // ---- Hooks of the layers above, installed by the application, which knows them all.
    static void SetHooks(RenderDeviceHooks hooks);
    static const RenderDeviceHooks& GetHooks();
    // The overlay fonts: released before a reset and at shut-down, re-created after a reset.
    static void SetOverlayFontHooks(std::function<void()> release, std::function<void()> recreate);
    // The window of the current view, presented into.
    static void SetPresentWindowSource(std::function<gfx::WindowHandle()> source);
    // The render-target manager: all its targets made (when the device is created and after every
    // reset, before the resources are restored) and all released (before a reset, after the
    // resources are invalidated, and at shut-down).
    static void SetTargetManagerHooks(std::function<void()> createTargets, std::function<void()> releaseAll);

    // ---- System and adapters
    // Creates the graphics system and lists the adapters; true at once when it exists.
    bool CreateD3D();
    gfx::System* GetD3D() const { return m_D3D.Get(); }
    gfx::Device* GetDevice() const { return m_Device.Get(); }
    // The current adapter's capabilities (zeros when there is no adapter).
    gfx::Caps GetCaps() const;
    int GetAdapterCount() const { return static_cast<int>(m_Modes.size()); }
    // An adapter's mode list; empty for an adapter that does not exist.
    const std::vector<gfx::DisplayMode>& GetModes(int adapter) const;
    // The mode at the current index of the current adapter; zeros when none is chosen.
    gfx::DisplayMode GetCurrentMode() const;
    int GetCurrentAdapter() const { return m_CurrentAdapter; }
    int GetCurrentModeIndex() const { return m_CurrentMode; }
    std::string GetAdapterDescription(int adapter) const;
    const gfx::AdapterIdentifier* GetAdapterIdentifier(int adapter) const;
    // One text per mode, as "1024x768 32bit @ 60Hz".
    void GetModeNames(int adapter, std::vector<std::string>& out) const;
    // Sets the current adapter and mode; indexes that name no mode are ignored.
    void SelectMode(int adapter, int mode);
    // Adds a mode of that size, at the desktop's refresh rate in 32-bit colour, to the adapter's
    // list, for a game shown in a window (which takes any size); its index, or -1 for an
    // adapter that does not exist or a size no device takes.
    int AddWindowMode(int adapter, int32_t width, int32_t height);
    // The first mode of the adapter with that size, the refresh (0: any) and the format (0: either
    // 32-bit format); -1 when none.
    int FindDisplayMode(int adapter, int width, int height, int refreshRate, int format) const;

    // ---- Device
    // Creates the full-screen device for the window at the current mode and every registered
    // resource's device objects.
    void CreateForWindow(gfx::WindowHandle window);
    // Each -1 means the current one; null parameters mean the stored ones.
    bool SetDisplayMode(const gfx::PresentParameters* params, int adapter, int width, int height, int refreshRate,
                        int format);
    // Resets the device, or makes a new one when the adapter changes or none exists.
    bool ChangeDevice(int adapter, int mode, const gfx::PresentParameters* params);
    const gfx::PresentParameters& GetPresentParameters() const { return m_Params; }

    // ---- Frames and loss
    // Shows the frame; false while the device is lost (and when there is no device).
    bool Present();
    // One attempt to get a lost device back; on a device that is not lost, a full reset.
    bool TryRecoverDevice();
    // The two halves of a reset; false when a resource could not save or make its objects (its
    // text is written on the error output once per recovery), which leaves the recovery to the
    // next Present.
    bool ReleaseForReset();
    bool RestoreAfterReset();
    bool IsDeviceLost() const { return m_DeviceLost; }
    // A release or restore failed: the next Present recovers the device again.
    bool IsRecoveryPending() const { return m_RecoveryPending; }
    // Whether a resource made now may create its reset-destroyed objects: a device exists and
    // the resources are not released for a reset (a resource made meanwhile is restored with
    // the others when the reset is done).
    bool CanRestoreResourcesNow() const { return m_Device && !m_ResourcesReleased; }
    bool IsPausedByDevice() const { return m_PausedByDevice; }
    uint32_t GetSavedAudioSwitches() const { return m_SavedAudioSwitches; }

    // ---- Render targets
    // Off-screen drawing's context, shared by the render targets, the post-processing and the
    // pipelines: render target 0 as it was when the first texture target was made (one reference
    // held while any target holds a surface), how many targets hold one, and the texture target
    // last made render target 0 (none while the back buffer is current).
    struct TargetContext {
        gfx::Ref<gfx::Surface> savedBackBuffer;
        int surfaces = 0;
        RenTexRenderTarget* current = nullptr;
    };
    static TargetContext& GetTargetContext();
    void SetSavedBackBuffer(gfx::Surface* surface) { GetTargetContext().savedBackBuffer = gfx::Ref<gfx::Surface>(surface); }
    gfx::Surface* GetSavedBackBuffer() const { return GetTargetContext().savedBackBuffer.Get(); }
    void SetCurrentTextureTarget(RenTexRenderTarget* target) { GetTargetContext().current = target; }
    RenTexRenderTarget* GetCurrentTextureTarget() const { return GetTargetContext().current; }
    // Makes the saved back buffer render target 0 again and forgets the current texture target;
    // nothing when none is saved.
    void RestoreBackBuffer();

    // ---- Anti-aliasing
    // Whether the driver anti-aliases the frame: "ForcedFSAA" 2 yes, 1 no; 0 detects it once by
    // drawing (again after the setting returns to 0).
    bool IsFSAAActive();
    // The rendering test's verdict on the 48 x 16 block read back (4 bytes a texel, blue first):
    // any blue value other than 0 and 255 means the edges were blended.
    static bool BlockShowsBlendedEdges(const uint8_t* bits, int32_t pitch, uint32_t width, uint32_t height);
    // The block at the centre of a width x height frame, cut to the frame.
    static gfx::Rect FSAATestBlock(uint32_t width, uint32_t height);

    // ---- Screenshots
    // The request: 0 none, 1 one screenshot, any other value a movie still every frame.
    int GetScreenshotRequest() const { return m_ScreenshotRequest; }
    void SetScreenshotRequest(int request) { m_ScreenshotRequest = request; }
    // Writes render target 0 of the frame being drawn as "<base>_NNNNN.bmp" into the screenshot
    // folder (numbers of existing files below 1024 skipped) or the movie-still folder; a request
    // of 1 goes back to 0. A file is written whole or not at all; a failed write keeps the number.
    void SaveScreenshot();
    // The system-memory texture the frame is read into, at the mode's size in the back buffer's
    // format; made on demand and after every reset.
    void CreateScreenshotTexture();
    gfx::Texture* GetScreenshotTexture() const { return m_ScreenshotTexture.Get(); }
    // The file names' bases (ScreenshotBaseName and MovieStillBaseName, RenderGlobals.h); a
    // different name restarts its numbers at 0.
    void SetScreenshotBaseName(const std::string& name);
    void SetMovieStillBaseName(const std::string& name);
    // The folder, the base name, "_", the number in five digits (more when it needs them), ".bmp".
    static std::string ScreenshotFileName(const std::string& folder, const std::string& base, int number);
    // The folder of screenshots (false) or movie stills (true); by default the documents
    // folder's "Screenshots" and "MovieStills".
    using CaptureFolderSource = std::function<std::string(bool movieStill)>;
    static void SetCaptureFolderSource(CaptureFolderSource source);

    // ---- Texture report
    // The memory the loaded textures take, by file kind, written as text to the (Linux) path
    // unless it is empty; answers the total bytes either way. A diagnostic: the game never calls it.
    uint64_t WriteTextureUsageReport(const std::string& fileName);

    // ---- Registry (the RenResource constructor and destructor only)
    void RegisterResource(RenResource* resource);
    // Changes nothing when `resource` is not registered here: it is found by a search of the
    // registry by address, so any pointer may be handed in. A resource's destructor leaves by
    // the place it keeps instead.
    void UnregisterResource(RenResource* resource);
    size_t GetResourceCount() const { return m_Registry.size(); }
    // The registered resources, front to back.
    std::vector<RenResource*> GetResources() const;

private:
    friend class RenResource;
    RenderDevice() = default;

    // A registered resource's own way out (its destructor): no search, its place is kept in it.
    void LeaveRegistry(RenResource& resource);

    using Entry = RenResourceEntry;
    using Registry = RenResourceRegistry;
    // A walk over the registry in progress: where it goes next. Unregistering moves it past a
    // removed entry, so a resource destroyed during a walk is never visited.
    struct Walk {
        Registry::iterator next;
        bool backward;
    };
    // Calls the operation on every resource registered before the walk began, front to back
    // or back to front; `each` answers false to stop.
    void ForEach(bool backward, const std::function<bool(RenResource&)>& each);
    // The same operation on every one, to the end; false when one of them threw a copy error
    // (the walk stops there).
    bool CallAll(bool backward, void (RenResource::*operation)());
    // Runs a resource's operation, catching the text a buffer throws when it cannot copy its
    // contents; false when it threw.
    bool Guarded(RenResource& resource, void (RenResource::*operation)());
    // The device is back: the lost flag goes, and a game the loss paused resumes with its sound.
    void FinishRecovery();
    void ReleaseAll();
    // The saved back buffer goes with the device's other surfaces (a reset makes new ones); the
    // targets still holding surfaces keep their count and save the new one when next made.
    void ForgetRenderTargets() {
        GetTargetContext().savedBackBuffer = nullptr;
        GetTargetContext().current = nullptr;
    }
    void Enumerate();
    void ReleaseDevice();

    int m_ScreenshotRequest = 0;
    gfx::Ref<gfx::Texture> m_ScreenshotTexture;
    int m_ScreenshotNumber = 0;
    int m_StillNumber = 0;
    bool m_FSAADetermined = false;
    bool m_FSAAActive = false;
    bool m_PausedByDevice = false;
    bool m_DeviceLost = false;
    uint32_t m_SavedAudioSwitches = 0;
    std::vector<gfx::AdapterIdentifier> m_Identifiers;
    std::vector<gfx::Caps> m_Caps;
    int m_CurrentAdapter = 0;
    std::vector<std::vector<gfx::DisplayMode>> m_Modes;
    int m_CurrentMode = -1;
    gfx::PresentParameters m_Params;
    gfx::Ref<gfx::System> m_D3D;
    gfx::Ref<gfx::Device> m_Device;
    Registry m_Registry;
    uint64_t m_NextSerial = 1;
    std::vector<Walk*> m_Walks;
    bool m_Creating = false;
    bool m_ResourcesReleased = false;
    bool m_RecoveryPending = false;
    bool m_CopyErrorReported = false;
    // Set while a reset's release or restore runs: a Present from the loading screen then
    // answers a loss without starting a second recovery inside the first.
    int m_ResetDepth = 0;
};
