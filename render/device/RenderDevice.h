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

class RenResource;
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

    // ---- Screenshots
    // The capture request: 0 none, 1 one screenshot, any other value a movie still every frame.
    int GetCaptureRequest() const { return m_CaptureRequest; }
    void SetCaptureRequest(int request) { m_CaptureRequest = request; }
    // Writes the back buffer as "screenshot_NNNNN.bmp" (existing numbers below 1024 skipped)
    // or "moviestill_NNNNN.bmp"; a request of 1 goes back to 0.
    void Capture();
    // The folder of screenshots (false) or movie stills (true); by default the documents
    // folder's "Screenshots" and "MovieStills".
    using CaptureFolderSource = std::function<std::string(bool movieStill)>;
    static void SetCaptureFolderSource(CaptureFolderSource source);

    // ---- Render targets
    // The render-target context the render-target code keeps: the back buffer it saved when a
    // texture became render target 0, and that texture target (none while the back buffer is
    // current).
    void SetSavedBackBuffer(gfx::Surface* surface) { m_SavedBackBuffer = gfx::Ref<gfx::Surface>(surface); }
    gfx::Surface* GetSavedBackBuffer() const { return m_SavedBackBuffer.Get(); }
    void SetCurrentTextureTarget(RenTexRenderTarget* target) { m_CurrentTextureTarget = target; }
    RenTexRenderTarget* GetCurrentTextureTarget() const { return m_CurrentTextureTarget; }
    // Makes the saved back buffer render target 0 again and forgets the texture target;
    // nothing when no back buffer was saved.
    void RestoreBackBuffer();

    // ---- Registry (the RenResource constructor and destructor only)
    void RegisterResource(RenResource* resource);
    void UnregisterResource(RenResource* resource);
    size_t GetResourceCount() const { return m_Registry.size(); }
    // The registered resources, front to back.
    std::vector<RenResource*> GetResources() const;

private:
    RenderDevice() = default;

    struct Entry {
        RenResource* resource;
        uint64_t serial;
    };
    using Registry = std::list<Entry>;
    // Where each resource stands in the registry, so that leaving it is quick however many there are.
    std::unordered_map<const RenResource*, Registry::iterator> m_Index;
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
    // The saved back buffer goes with the device's other surfaces (a reset makes new ones).
    void ForgetRenderTargets() {
        m_SavedBackBuffer = nullptr;
        m_CurrentTextureTarget = nullptr;
    }
    void Enumerate();
    void ReleaseDevice();

    gfx::Ref<gfx::Surface> m_SavedBackBuffer;
    RenTexRenderTarget* m_CurrentTextureTarget = nullptr;
    int m_CaptureRequest = 0;
    int m_ScreenshotNumber = 0;
    int m_StillNumber = 0;
    gfx::Ref<gfx::Surface> m_CaptureSurface;  // system memory, made on first capture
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
