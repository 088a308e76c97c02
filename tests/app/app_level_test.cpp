// The level run: the loading-progress arithmetic, the frame tick's order, a frame in which the
// session finishes, and the stress-test memory line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "core/Timer.h"
#include "game/GameSession.h"
#include "game/PlayerScore.h"
#include "models/ModelDetailManager.h"
#include "render/screen/TextElement.h"
#include "tests/app/AppHooksSupport.h"
#include "tests/app/AppRunSupport.h"
#include "ui/TextBox.h"
#include "tests/ui/UITestSupport.h"
#include "ui/UILoadingScreen.h"
#include "ui/hud/HUDBar.h"
#include "ui/hud/HUDManager.h"

namespace {

const gfx::WindowHandle kWindow = reinterpret_cast<gfx::WindowHandle>(0x77);

class AppLevelTest : public AppRunFixture {
protected:
    // A render device with a device on the configured system.
    void StartDevice() {
        ASSERT_TRUE(RenderDevice::Instance().CreateD3D());
        RenderDevice::Instance().SelectMode(0, 0);
        RenderDevice::Instance().CreateForWindow(kWindow);
        ASSERT_NE(RenderDevice::Instance().GetDevice(), nullptr);
    }
    int Presents() {
        auto* device = dynamic_cast<gfx::RecordingDevice*>(RenderDevice::Instance().GetDevice());
        return device ? device->PresentCount() : -1;
    }
};

// The loading screens' pace follows this counter while a test sets it.
int64_t g_LoadingCounts = 0;
int64_t LoadingCounter() { return g_LoadingCounts; }

}  // namespace

TEST_F(AppLevelTest, LoadingProgressMovesTheTicksAndTheCap) {
    const struct {
        uint32_t budget;
        uint32_t ticks;
        uint32_t cap;
        int kind;
        int value;
        uint32_t wantTicks;
        uint32_t wantCap;
        unsigned draws;
    } cases[] = {
        // A stage starts: the ticks move to the old cap's share, the cap takes the value.
        {200, 40, 10, 6, 50, 20, 50, 0},
        // A jump within the stage.
        {200, 0, 50, 7, 10, 20, 50, 0},
        // One step done: the position stays, and no frame at once after the last (the clock
        // stands still here).
        {200, 40, 10, 1, 0, 40, 10, 0},
        {200, 40, 10, 5, 0, 40, 10, 0},
        // The cap opens fully, and a redraw.
        {200, 40, 10, 3, 0, 40, 100, 1},
        // The products are taken in 64 bits: 1e8 x 50 does not wrap, and a share beyond the
        // counter stops at its largest value.
        {100000000, 0, 50, 6, 60, 50000000, 60, 0},
        {4000000000u, 0, 100, 7, 200, UINT32_MAX, 100, 0},
        // A negative value is no share.
        {200, 40, 10, 6, -5, 20, 0, 0},
        {200, 40, 10, 7, -5, 0, 10, 0},
    };
    g_LoadingCounts = 0;
    Timer::SetCounterSource(&LoadingCounter);
    for (const auto& c : cases) {
        TestApp app;
        app.SetLoadingScreen(std::make_unique<UILoadingScreenKYE>(c.budget, "", L""));
        LoadingTicks() = c.ticks;
        LoadingCap() = c.cap;
        const int pumps = app.Services().pumps;
        app.AppGame::SetLoadingProgress("", c.kind, c.value);
        EXPECT_EQ(LoadingTicks(), c.wantTicks) << c.kind << " " << c.value;
        EXPECT_EQ(LoadingCap(), c.wantCap) << c.kind << " " << c.value;
        EXPECT_EQ(app.GetLoadingScreen()->GetDrawCount(), c.draws) << c.kind << " " << c.value;
        EXPECT_EQ(app.Services().pumps, pumps + 1);
    }
    Timer::SetCounterSource(nullptr);
    // Without a loading screen the messages are only pumped.
    TestApp bare;
    LoadingTicks() = 5;
    bare.AppGame::SetLoadingProgress("", 6, 80);
    EXPECT_EQ(LoadingTicks(), 5u);
    EXPECT_EQ(bare.Services().pumps, 1);
}

// A level's screen of 200 at position 40 with cap 10, driven by the loader's reports: a step
// report draws a frame once a tenth of a second has gathered since the last (a level reports
// every resource), a stage report at once; the bar follows the stages.
TEST_F(AppLevelTest, TheLevelScreenShowsTheStagesTheReportsName) {
    StartDevice();
    TestApp app;
    g_LoadingCounts = 0;
    Timer::SetCounterSource(&LoadingCounter);
    app.SetLoadingScreen(std::make_unique<UILoadingScreenKYE>(200, "", L""));
    auto* screen = dynamic_cast<UILoadingScreenKYE*>(app.GetLoadingScreen());
    ASSERT_NE(screen, nullptr);
    LoadingTicks() = 40;
    LoadingCap() = 10;
    const struct {
        double after;  // seconds since the step before
        int kind;
        int value;
        uint32_t position;
        uint32_t cap;
        uint32_t percent;
        int presents;
    } steps[] = {
        {0.2, 1, 0, 40, 10, 10, 1},    // 40 of 200 is 20 %, held at the cap
        {0.0, 1, 0, 40, 10, 10, 1},    // a second step at once: neither drawn nor counted
        {0.0, 6, 50, 20, 50, 10, 1},   // the stage starts at 200 x 10 %
        {0.0, 7, 30, 60, 50, 30, 1},   // a jump within it
        {0.05, 1, 0, 60, 50, 30, 1},   // half a tenth gathered
        {0.0, 3, 0, 60, 100, 30, 2},   // the last stage: drawn at once
        {0.0, 6, 100, 200, 100, 100, 2},
        {0.06, 1, 0, 200, 100, 100, 3},  // a tenth gathered over two steps
    };
    const int before = Presents();
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.kind << " " << s.value);
        g_LoadingCounts += int64_t(s.after * Timer::GetCounterFrequency());
        app.AppGame::SetLoadingProgress("", s.kind, s.value);
        EXPECT_EQ(LoadingTicks(), s.position);
        EXPECT_EQ(LoadingCap(), s.cap);
        EXPECT_EQ(screen->GetPercent(), s.percent);
        EXPECT_EQ(Presents() - before, s.presents);
    }
    Timer::SetCounterSource(nullptr);
    // The bar as last drawn: the full width at 100 %.
    EXPECT_EQ(screen->GetBarWidth(), kLoadingBarFullWidth);
}

TEST_F(AppLevelTest, FrameTickRunsItsStepsInOrder) {
    StartDevice();
    RunApp app(log);
    app.CreatePlayers();
    app.SetSession(new GameSession);
    const struct {
        bool uiActive;
        bool interfaceOnly;
        std::vector<std::string> steps;
    } cases[] = {
        {true, false,
         {"Frame.PauseKey", "Frame.SessionUpdate", "Frame.UIUpdate", "Frame.Begin", "Frame.Clear",
          "Frame.SessionRender", "Frame.GameView", "Frame.HUD", "Frame.UIRender", "Frame.Overlays",
          "Frame.EndScene", "Frame.Present"}},
        {false, false,
         {"Frame.PauseKey", "Frame.SessionUpdate", "Frame.UIUpdate", "Frame.Begin",
          "Frame.SessionRender", "Frame.GameView", "Frame.HUD", "Frame.Overlays", "Frame.EndScene",
          "Frame.Present"}},
        {false, true,
         {"Frame.PauseKey", "Frame.SessionUpdate", "Frame.UIUpdate", "Frame.Begin",
          "Frame.SessionRender", "Frame.HUD", "Frame.Overlays", "Frame.EndScene",
          "Frame.Present"}},
    };
    for (const auto& c : cases) {
        if (c.uiActive)
            uitest::ShowPlainScreen(40);
        else
            uitest::CloseInterface();
        app.GetSession()->SetInterfaceOnly(c.interfaceOnly);
        log.clear();
        const int presents = Presents();
        const unsigned uiUpdates = UIManager::Instance().GetUpdateCount();
        const int overlays = app.Services().viewOverlays;
        // Every drawn frame starts the models' detail budget afresh.
        ModelDetailManager::Instance().CountInFrame(0);
        ModelDetailManager::Instance().SetFrameFactor(0.5f);
        app.FrameTick();
        EXPECT_EQ(ModelDetailManager::Instance().GetFrameCount(0), 0);
        EXPECT_EQ(ModelDetailManager::Instance().GetFrameFactor(), 1.0f);
        EXPECT_EQ(log, c.steps) << c.uiActive << c.interfaceOnly;
        EXPECT_EQ(Presents(), presents + 1);
        EXPECT_EQ(app.Services().viewOverlays, overlays + 1);  // in the overlays' step
        EXPECT_EQ(UIManager::Instance().GetUpdateCount(), uiUpdates + 1);
    }
    app.DeleteSession();
    app.DeletePlayers();
}

TEST_F(AppLevelTest, TheFramesHUDPassRunsWithoutAPlayerAndShowsTheSessionsNotices) {
    StartDevice();
    RunApp app(log);
    app.SetSession(new GameSession);
    ASSERT_EQ(app.FindPlayer(1), nullptr);
    HUDManager& hud = HUDManager::Instance();
    hud.LoadFont();
    hud.CreateLevelElements();
    hud.SetEnabled(true, false, 1.0f);
    hud.AddSessionMessage(L"Saved", 255, 255, 0, 255, 30.0);
    HUDBar::ClearEdgeStacks();
    const unsigned effectRuns = hud.GetEffectUpdateCount();
    app.FrameTick();
    EXPECT_EQ(HUDBar::GetLeftStackHeight(), HUDBar::kEdgeStackStart);
    EXPECT_EQ(hud.GetEffectUpdateCount(), effectRuns + 1);
    // The status box laid its line out as it drew it: centred in the box, at its top.
    TextBoxUserInfo* status = hud.GetElements().statusBox;
    ASSERT_EQ(status->GetLines().size(), 1u);
    const HudTextElement* line = status->GetLines().front()->GetElement();
    EXPECT_EQ(line->x, (409 + 665) / 2);
    EXPECT_EQ(line->y, 19.0f);
    hud.ReleaseElements();
    hud.ReleaseDeviceResources();
    HUDBar::ClearEdgeStacks();
    app.DeleteSession();
}

TEST_F(AppLevelTest, AFrameInWhichTheSessionFinishesPresentsNothing) {
    StartDevice();
    RunApp app(log);
    app.SetSession(new GameSession);
    // The session finishes during its update.
    app.SetStepObserver([&](const std::string& step) {
        log.push_back(step);
        if (step == "Frame.UIUpdate") app.GetSession()->SetFinished(true);
    });
    const int presents = Presents();
    app.FrameTick();
    EXPECT_EQ(log, (std::vector<std::string>{"Frame.PauseKey", "Frame.SessionUpdate",
                                             "Frame.UIUpdate", "Frame.Finished"}));
    EXPECT_EQ(Presents(), presents);
    // The level loop then ends before another frame, and the session is gone.
    log.clear();
    app.LevelLoop();
    EXPECT_TRUE(Only("Frame.").empty());
    EXPECT_EQ(app.GetSession(), nullptr);
}

TEST_F(AppLevelTest, StressTestAppendsOneMemoryLinePerLevelInTheUsersFolder) {
    RunApp app(log);
    app.Services().documents = Docs();
    app.SetUserFolders();
    app.SetStressTest(true);
    UnattendedRun run;
    run.framesPerLevel = 1;
    app.SetUnattendedRun(run);
    for (const char* level : {"Level_Ashfall", "Level_Brine"}) {
        app.SetSession(new GameSession);
        app.GetSession()->SetLevelName(level);
        app.LevelLoop();
    }
    std::ifstream file(plat::ResolvePath(app.GetUserRecordFileName(AppGame::kMemoryStatsFileName)));
    ASSERT_TRUE(file.good());
    const std::regex line(R"((Level_\w+), \d\d/\d\d/\d\d, \d\d:\d\d:\d\d, \d+, \d+)");
    std::string text;
    std::vector<std::string> levels;
    while (std::getline(file, text)) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, line)) << text;
        levels.push_back(match[1]);
    }
    EXPECT_EQ(levels, (std::vector<std::string>{"Level_Ashfall", "Level_Brine"}));
}

// ---- Through the application's own services ----------------------------------------------------

namespace {

class AppLevelWiring : public AppHooksTest {
protected:
    void SetUp() override {
        AppHooksTest::SetUp();
        plat::ClearShownMessages();
    }
    void TearDown() override {
        plat::ClearShownMessages();
        AppHooksTest::TearDown();
    }
    std::string Saves() { return AppHooks::Path(App().GetSavesFolder()); }
    // One pass of the outer loop over the level, one frame long.
    void RunLevelOnce(const std::string& level, const std::string& saveAs = "") {
        UnattendedRun run;
        run.framesPerLevel = 1;
        run.saveAs = saveAs;
        App().SetUnattendedRun(run);
        App().SetQuit(false);
        App().SetLevelName(level);
        App().RunLevel();
    }
};

}  // namespace

// Pausing for a save keeps the frame as the save's picture, 512 by 256; resuming removes it.
TEST_F(AppLevelWiring, PausingForASaveKeepsThePicture) {
    App().SetSession(new GameSession);
    const std::string picture = Saves() + "/" + SaveGameManager::kThumbnailSource;
    App().SetGamePaused(true, false);
    EXPECT_TRUE(App().GetSession()->GetClock().IsPaused());
    EXPECT_FALSE(std::filesystem::exists(picture));
    App().SetGamePaused(true, true);
    ASSERT_TRUE(std::filesystem::exists(picture));
    EXPECT_EQ(std::filesystem::file_size(picture), 128u + 512u * 256u * 4u);
    App().SetGamePaused(false, false);
    EXPECT_FALSE(App().GetSession()->GetClock().IsPaused());
    EXPECT_FALSE(std::filesystem::exists(picture));
}

// A saved game chosen before a level starts is what the level run restores: the saved state in
// place of the level's dynamic files, and the save's difficulty and totals in the profile. A
// save whose state is gone ends that level with its message.
TEST_F(AppLevelWiring, TheLevelRunRestoresTheChosenSave) {
    PlayerProfile& profile = m_Hooks.SelectNewProfile("Wren Hollis");
    profile.SetDifficulty(2);
    profile.GetScore()->m_TotalCampaignScore = 900;
    RunLevelOnce("Level_Cinderholt", "Before the Gate");
    ASSERT_TRUE(std::filesystem::exists(Saves() + "/Before the Gate.SAV"));
    EXPECT_FALSE(App().IsRestoredFromSave());

    profile.SetDifficulty(0);
    profile.GetScore()->m_TotalCampaignScore = 0;
    ASSERT_EQ(App().SelectSaveGame("Before the Gate"), 0);
    char* text = nullptr;
    size_t size = 0;
    std::FILE* report = open_memstream(&text, &size);
    App().SetReportStream(report);
    RunLevelOnce("Level_Cinderholt");
    App().SetReportStream(nullptr);
    std::fclose(report);
    const std::string lines(text, size);
    std::free(text);
    EXPECT_TRUE(App().IsRestoredFromSave());
    EXPECT_FALSE(App().IsLoadFromSave());
    EXPECT_NE(lines.find("Level Level_Cinderholt: restored from the saved game \"Before the Gate\""),
              std::string::npos)
        << lines;
    EXPECT_EQ(profile.GetDifficulty(), 2);
    EXPECT_EQ(profile.GetScore()->m_TotalCampaignScore, 900);
    EXPECT_TRUE(plat::ShownMessages().empty());

    // A save whose state is gone is refused when it is chosen, with why, and nothing changes.
    std::filesystem::rename(Saves() + "/Before the Gate", Saves() + "/Kept aside");
    std::string problem;
    EXPECT_EQ(App().SelectSaveGame("Before the Gate", &problem), SaveGameManager::INFO_STATE_UNREADABLE);
    EXPECT_EQ(problem, "its state " + Saves() + "/Before the Gate is missing");
    EXPECT_FALSE(App().IsLoadFromSave());
    // One whose state goes after it was chosen ends that level with its message.
    std::filesystem::rename(Saves() + "/Kept aside", Saves() + "/Before the Gate");
    ASSERT_EQ(App().SelectSaveGame("Before the Gate"), 0);
    std::filesystem::remove(Saves() + "/Before the Gate");
    RunLevelOnce("Level_Cinderholt");
    ASSERT_EQ(plat::ShownMessages().size(), 1u);
    // The message says what went wrong and which file.
    EXPECT_EQ(plat::ShownMessages()[0].text, "The saved game \"Before the Gate\" could not be read: its state " +
                                                 Saves() + "/Before the Gate is missing");
}
