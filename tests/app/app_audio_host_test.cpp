// The audio layer's questions answered by the application: the hook record the application's
// services install follows the settings.
#include <gtest/gtest.h>

#include "AppGameTestSupport.h"
#include "app/AppGameServices.h"
#include "app/Settings.h"
#include "app/SettingsFile.h"
#include "app/window/Window.h"
#include "audio/AudioHost.h"
#include "game/GameSession.h"
#include "render/device/RenderDevice.h"

namespace {

TEST(AppAudioHostTest, TheOggSettingReachesTheAudioLayer) {
    SetAudioHost(AudioHost());
    EXPECT_EQ(AudioUseOggSound(), 1);  // the setting's default until the application answers
    {
        TestApp app;
        InstallAppGameServices(app);
        ASSERT_TRUE(GetAudioHost().useOggSound);
        for (int value : {0, 1, 2}) {
            Settings::Instance()->SetUseOggSound(value);
            EXPECT_EQ(AudioUseOggSound(), value);
        }
        // Nothing is left pointing at the application that goes.
        SetAudioHost(AudioHost());
        GameSession::SetHost(nullptr);
        SetWindowInputSource(nullptr);
        RenderDevice::SetHooks(RenderDeviceHooks());
        RenderDevice::SetCaptureFolderSource(nullptr);
        SetSettingsFileHooks(SettingsFileHooks());
        Settings::DestroyInstance();
    }
    EXPECT_EQ(AudioUseOggSound(), 1);
}

}  // namespace
