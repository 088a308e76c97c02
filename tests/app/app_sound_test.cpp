// The program's sound: the audio manager opens the device through the start-up choice once the
// render device exists, keeps it while levels play and releases it in the shut-down; the
// application answers every question of the audio layer.
#include <gtest/gtest.h>

#include "app/AppGameServices.h"
#include "app/SettingsFile.h"
#include "app/window/Window.h"
#include "audio/AudioHost.h"
#include "game/GameSession.h"
#include "platform/audio/HeadlessAudio.h"
#include "render/device/RenderDevice.h"
#include "tests/app/AppRunSupport.h"

namespace {

class AppSoundTest : public AppRunFixture {
protected:
    void SetUp() override {
        AppRunFixture::SetUp();
        snd::HeadlessConfig sound;
        snd::SetDeviceFactory(snd::HeadlessDeviceFactory(sound, &made));
    }
    void TearDown() override {
        snd::SetDeviceFactory({});
        AppRunFixture::TearDown();
    }

    snd::Ref<snd::HeadlessDevice> made;
};

snd::Device* ManagersDevice() {
    AudioManager* audio = AudioManager::FindInstance();
    return audio ? audio->GetDevice() : nullptr;
}

}  // namespace

TEST_F(AppSoundTest, TheRunOpensTheDeviceAtStartUpAndReleasesItInTheShutDown) {
    RunApp app(log);
    app.Services().documents = Docs();
    app.SetUnattendedRun({2, false, "", ""});
    snd::Device* duringLevel = nullptr;
    bool beforeRenderDevice = false;
    app.SetStepObserver([&](const std::string& step) {
        log.push_back(step);
        if (step == "CreateD3D") beforeRenderDevice = ManagersDevice() != nullptr;
        if (step == "StringTables") {
            EXPECT_NE(ManagersDevice(), nullptr);
        }
        if (step == "Level.Loop") duringLevel = ManagersDevice();
    });
    app.Run("");

    ASSERT_TRUE(made);
    EXPECT_FALSE(beforeRenderDevice);
    EXPECT_EQ(duringLevel, made.Get());
    // Only this test holds it now.
    EXPECT_EQ(AudioManager::FindInstance(), nullptr);
    EXPECT_EQ(made->RefCount(), 1u);
    const std::vector<std::string>& calls = made->Log().Entries();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
              (std::vector<std::string>{"CreateDevice", "SetCooperativeLevel 2", "CreateSoundBuffer 0x11 0 -> #1",
                                        "Play #1 0x1"}));
}

TEST_F(AppSoundTest, ARunThatEndsBeforeStartUpOpensNoDevice) {
    config.adapters[0].caps.pixelShaderVersion = 0;
    RunApp app(log);
    app.Services().documents = Docs();
    app.Run("");
    EXPECT_FALSE(made);
    EXPECT_EQ(AudioManager::FindInstance(), nullptr);
}

// No hook of the audio layer is left to its default.
TEST_F(AppSoundTest, TheApplicationInstallsEveryAudioHook) {
    RunApp app(log);
    InstallAppGameServices(app);
    EXPECT_TRUE(IsAudioHostComplete(GetAudioHost()));
    EXPECT_EQ(AudioSoundEnabled(), Settings::Instance()->GetAudioEnabled());
    // Outside a session there is no AI manager to tune.
    EXPECT_EQ(AudioRumbleVolume(), AudioHost::kDefaultRumbleVolume);
    AudioSetBugRumbleMaxDistance(150.0f);
    EXPECT_EQ(AudioBugRumbleMaxDistance(), 150.0f);
    AudioSetBugRumbleMaxDistance(-1.0f);

    // What the installation set goes, so that the next test starts afresh (the loaders'
    // progress reports would otherwise reach this test's application after it went).
    UninstallAppGameServices(app);
    SetAudioHost(AudioHost());
    GameSession::SetHost(nullptr);
    RenderDevice::SetHooks(RenderDeviceHooks());
    Settings::Instance()->GetProfileList().SetHost(nullptr);
    SetWindowInputSource(nullptr);
    SetSettingsFileHooks(SettingsFileHooks());
    RenderDevice::SetCaptureFolderSource(nullptr);
    // Every other hook as well: the loaders' progress hooks would reach this test's dead app.
    UninstallAppGameServices(app);
}
