// The sample level run by the application on OpenGL through EGL, its pictures read back as the
// frames are presented: while it loads, its own loading picture with the growing bar and the
// level's title; then the level under the HUD's corner frames and radar; and, with the "HUD"
// setting 0, the screenshot's notice in the status box over a level without the rest of the HUD.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/Settings.h"
#include "core/Timer.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "render/device/RenderDevice.h"
#include "tests/app/GlAppDeviceTest.h"
#include "ui/UILoadingScreen.h"
#include "ui/UIManager.h"
#include "ui/hud/HUDDrawState.h"
#include "ui/hud/HUDManager.h"

namespace {

using gltest::Channel;
using gltest::Image;

// The HUD's messages age on the program's stopwatch: here it moves a thirtieth of a second per
// presented frame (and a microsecond per read, so nothing that waits on it waits for ever), so
// a notice's second lasts the same number of frames however slowly the machine draws them.
int64_t g_Counter = 0;
int64_t SteppedCounter() {
    g_Counter += static_cast<int64_t>(Timer::GetCounterFrequency() / 1e6) + 1;
    return g_Counter;
}
void StepCounter() {
    g_Counter += static_cast<int64_t>(Timer::GetCounterFrequency() / 30.0);
}

class HUDPictureTest : public GlAppDeviceTest {
protected:
    void SetUp() override {
        Timer startFrequency;  // the first timer reads the counter's frequency
        g_Counter = 1'000'000'000;
        Timer::SetCounterSource(&SteppedCounter);
        GlAppDeviceTest::SetUp();
    }
    void TearDown() override {
        GlAppDeviceTest::TearDown();
        DestroyHUDDrawState();
        Timer::SetCounterSource(nullptr);
    }

    // The pixels of a rectangle of the 1024 x 768 interface space that pass the test.
    int Count(const Image& picture, float left, float top, float right, float bottom,
              const std::function<bool(int r, int g, int b)>& test) const {
        const float sx = static_cast<float>(width_) / 1024.0f, sy = static_cast<float>(height_) / 768.0f;
        int count = 0;
        for (int y = static_cast<int>(top * sy); y < static_cast<int>(bottom * sy); ++y)
            for (int x = static_cast<int>(left * sx); x < static_cast<int>(right * sx); ++x) {
                const uint32_t p = picture[static_cast<size_t>(y) * width_ + static_cast<size_t>(x)];
                if (test(int(Channel(p, 2)), int(Channel(p, 1)), int(Channel(p, 0)))) ++count;
            }
        return count;
    }
    void Keep(const std::string& name, const Image& picture) {
        if (HasFailure()) gltest::WritePicture(m_Pictures + "/" + name + ".png", width_, height_, picture);
    }

    // Taken before the application's documents folder replaces the tests'.
    const std::string m_Pictures = gltest::PictureFolder();
};

TEST_F(HUDPictureTest, TheLevelLoadsUnderItsPictureThenPlaysUnderTheHUD) {
    AppGame& app = MakeApp();
    // What the start-up makes before any level: the HUD's state block, both string tables, the
    // level list (whose titles come from the interface's table), the interface's fonts and the
    // HUD's marker slots.
    CreateHUDDrawState();
    const std::string scripts = app.GetGlobalScriptsFolder().GetFullPath();
    UIManager::Instance().LoadStringTable();
    HUDManager::Instance().LoadStringTable(scripts);
    m_Hooks->BuildLevelList();
    ASSERT_TRUE(app.SelectLevel("Level_Cinderholt"));
    app.ScanGlobalScripts();
    UIManager::Instance().LoadResources();
    UIManager::Instance().CreateScreens();
    HUDManager::Instance().CreateMarkers();

    Image loading, underHUD, notice;
    uint32_t loadingPercent = 0;
    int frames = 0;
    app.SetStepObserver([&](const std::string& step) {
        if (step == "Load.Level") {
            // The global scripts are in: the loading screen draws its frame as a tick would.
            UIBaseLoadingScreen* screen = app.GetLoadingScreen();
            ASSERT_NE(screen, nullptr);
            screen->Draw();
            loadingPercent = screen->GetPercent();
            loading = ReadBack();
        }
        if (step != "Frame.Present") return;
        StepCounter();
        ++frames;
        // The opening hands the view to a camera, which hides the HUD; a level script shows it.
        if (frames == 5) HUDManager::Instance().SetEnabled(true, false, 1.0f);
        if (frames == 7) {
            underHUD = ReadBack();
            // The player's screenshot, with the HUD switched off in the settings.
            Settings::Instance()->SetHUD(0);
            RenderDevice::Instance().SetScreenshotRequest(1);
        }
        if (frames == 9) notice = ReadBack();
    });
    UnattendedRun run;
    run.framesPerLevel = 10;
    app.SetUnattendedRun(run);
    app.SetQuit(false);
    app.SetLevelName("Level_Cinderholt");
    app.RunLevel();
    app.SetStepObserver(nullptr);
    ASSERT_EQ(frames, 10);
    ASSERT_FALSE(loading.empty());
    ASSERT_FALSE(underHUD.empty());
    ASSERT_FALSE(notice.empty());

    // The loading picture: a warm sky over dark ridges, the amber bar along the bottom as far
    // as the share reached, and the title in white beside it.
    ASSERT_GT(loadingPercent, 0u);
    ASSERT_LT(loadingPercent, 90u);
    const float barEnd = 1024.0f * static_cast<float>(loadingPercent) / 100.0f;
    const auto warm = [](int r, int, int b) { return r > 20 && r > b; };
    // (Small text is drawn soft: its brightest pixels are well below full white or yellow.)
    const auto amber = [](int r, int g, int b) { return r > 60 && r > b + 30 && g > b; };
    const auto light = [](int r, int g, int b) { return r > 100 && g > 100 && b > 90 && r - b < 30; };
    EXPECT_GT(Count(loading, 0, 0, 1024, 300, warm), Count(loading, 0, 0, 1024, 300, [](int, int, int) { return true; }) * 9 / 10);
    EXPECT_GT(Count(loading, 0, 740, barEnd - 4, 766, amber), 0.9 * (barEnd - 4) * 0.625 * 15);
    EXPECT_EQ(Count(loading, barEnd + 8, 736, 1024, 766, amber), 0);
    EXPECT_GT(Count(loading, 150, 738, 500, 762, light), 15);
    EXPECT_EQ(Count(loading, 600, 738, 950, 762, light), 0);
    Keep("hud_loading", loading);

    // The HUD over the level: the radar's green rings, the corner frames' blue rims; with the
    // HUD off, none of them, but the notice in yellow where the status box stands.
    const auto green = [](int r, int g, int b) { return g > r + 25 && g > b && g > 60; };
    const auto blue = [](int r, int, int b) { return b > r + 20 && b > 90; };
    const auto yellow = [](int r, int g, int b) { return r > 60 && g > 60 && b < 30 && r - g < 20 && g - r < 20; };
    EXPECT_GT(Count(underHUD, 86, 596, 214, 724, green), 100);
    EXPECT_LT(Count(notice, 86, 596, 214, 724, green), 10);
    EXPECT_GT(Count(underHUD, 862, 16, 1024, 101, blue), 100);
    EXPECT_LT(Count(notice, 862, 16, 1024, 101, blue), 10);
    EXPECT_GT(Count(notice, 409, 12, 665, 40, yellow), 10);
    EXPECT_EQ(Count(underHUD, 409, 12, 665, 40, yellow), 0);
    Keep("hud_level", underHUD);
    Keep("hud_notice", notice);
}

}  // namespace
