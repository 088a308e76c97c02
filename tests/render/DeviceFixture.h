// A render device on a configured recording system, with the hooks of the layers above written
// into the same call log as the device calls, and a resource that logs its operations there.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/RecordingGfx.h"
#include "render/device/RenResource.h"
#include "render/device/RenderDevice.h"

inline const gfx::WindowHandle kGameWindow = reinterpret_cast<gfx::WindowHandle>(0x5A5A);

class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        system->Log().SetOn(true);
        gfx::SetSystemFactory([this] { return gfx::Ref<gfx::System>(system); });
        RenderDeviceHooks hooks;
        hooks.isGamePaused = [this] { return gamePaused; };
        hooks.setGamePaused = [this](bool paused, bool image) {
            gamePaused = paused;
            Log("app pause " + std::to_string(paused) + " " + std::to_string(image));
        };
        hooks.getAudioSwitches = [this] { return audioSwitches; };
        hooks.applyAudioSwitches = [this](uint32_t bits) {
            audioSwitches = bits;
            Log("audio " + std::to_string(bits));
        };
        hooks.makeLoadingScreen = [this](int steps, int flag) {
            Log("loading " + std::to_string(steps) + " " + std::to_string(flag));
            return std::make_unique<Screen>(*this);
        };
        RenderDevice::SetHooks(hooks);
    }

    void TearDown() override {
        RenderDevice::DestroyInstance();
        RenderDevice::SetHooks({});
        gfx::SetSystemFactory(nullptr);
    }

    // CreateD3D and CreateForWindow on the configured system.
    void Start() {
        RenderDevice& device = RenderDevice::Instance();
        ASSERT_TRUE(device.CreateD3D());
        device.CreateForWindow(kGameWindow);
        ASSERT_NE(device.GetDevice(), nullptr);
    }

public:
    void Log(const std::string& entry) { system->Log().Add(entry); }

protected:
    std::vector<std::string> Entries() const { return system->Log().Entries(); }
    gfx::RecordingDevice& Rec() { return *system->CurrentDevice(); }

    struct Screen : DeviceProgress {
        explicit Screen(DeviceFixture& f) : fixture(f) {}
        ~Screen() override { fixture.Log("loading done"); }
        void Tick() override {
            fixture.Log("tick");
            if (fixture.onTick) fixture.onTick();
        }
        DeviceFixture& fixture;
    };

    gfx::Ref<gfx::RecordingSystem> system{new gfx::RecordingSystem()};
    bool gamePaused = false;
    uint32_t audioSwitches = 0x2;  // music off
    std::function<void()> onTick;
};

// A resource that writes its operations into the log as "<name> init" and so on, keeps a
// managed texture from init to delete and a default-pool render target from restore to
// invalidate, as the renderer's resources do.
class Probe : public RenResource {
public:
    Probe(DeviceFixture& fixture, std::string name, uint32_t flags = 0, bool createNow = false)
        : RenResource(flags), m_Fixture(fixture), m_Name(std::move(name)) {
        if (createNow) CreateIfDeviceExists();
    }
    void InitDeviceObjects() override {
        m_Fixture.Log(m_Name + " init");
        if (auto* d = Device()) d->CreateTexture(4, 4, 1, 0, gfx::kFmtA8R8G8B8, gfx::kPoolManaged, m_Managed);
    }
    void RestoreDeviceObjects() override {
        m_Fixture.Log(m_Name + " restore");
        ++restores;
        if (onRestore) onRestore();
        if (auto* d = Device())
            d->CreateTexture(4, 4, 1, gfx::kUsageRenderTarget, gfx::kFmtA8R8G8B8, gfx::kPoolDefault, m_Target);
    }
    void DeleteDeviceObjects() override {
        m_Fixture.Log(m_Name + " delete");
        m_Managed = nullptr;
    }
    void InvalidateDeviceObjects() override {
        m_Fixture.Log(m_Name + " invalidate");
        if (onInvalidate) onInvalidate();
        if (!keepTarget) m_Target = nullptr;
    }
    bool HasTarget() const { return static_cast<bool>(m_Target); }

    std::function<void()> onRestore;
    std::function<void()> onInvalidate;
    bool keepTarget = false;  // a faulty resource that forgets to release
    int restores = 0;

private:
    static gfx::Device* Device() { return RenderDevice::Instance().GetDevice(); }
    DeviceFixture& m_Fixture;
    std::string m_Name;
    gfx::Ref<gfx::Texture> m_Managed;
    gfx::Ref<gfx::Texture> m_Target;
};

// The entries of the log that the test follows: the resources, the hooks and the main device calls.
inline std::vector<std::string> Story(const std::vector<std::string>& entries) {
    static const std::vector<std::string> skip = {"CreateTexture",         "GetAdapterCount",  "GetAdapterIdentifier",
                                                  "GetDeviceCaps",         "GetAdapterModeCount", "EnumAdapterModes",
                                                  "GetAdapterDisplayMode", "DrawText"};
    std::vector<std::string> out;
    for (const std::string& e : entries) {
        const std::string first = e.substr(0, e.find(' '));
        bool skipped = false;
        for (const std::string& s : skip) skipped = skipped || first == s;
        if (!skipped) out.push_back(e);
    }
    return out;
}
