// The briefing of a level started straight from the command line, through the application's
// own services and the sample level: a player's run waits behind it with the game clock stopped
// until the player presses Return, then the level plays; a run without a player has its whole
// visit before the first frame, and plays the level from that frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/GameSession.h"
#include "platform/input/HeadlessInput.h"
#include "platform/window/NativeWindow.h"
#include "tests/app/AppHooksSupport.h"
#include "tests/app/HeadlessKeyboardSupport.h"
#include "ui/UIManager.h"

namespace {

const gfx::WindowHandle kDeviceWindow = reinterpret_cast<gfx::WindowHandle>(0x77);
// The script's clock moves this much a frame.
constexpr uint32_t kFrameMilliseconds = 20;
// No run needs more frames than this to leave the briefing, whose fades the runs move on a
// tenth of a second a frame. (A bound in seconds counted the level's load too, and a slow load
// ended the run before the briefing had gone.)
constexpr int kMostFrames = 20000;
// Frames played once the briefing has gone.
constexpr int kFramesAfter = 5;

// One frame as the frame tick left it.
struct Frame {
    bool briefing;  // the briefing screen shows
    bool paused;    // the game clock stands
    double gameTime;
};

class AppBriefingTest : public ::testing::Test {
protected:
    void SetUp() override {
        gfx::SetSystemFactory(nullptr);
        ASSERT_TRUE(RenderDevice::Instance().CreateD3D());
        RenderDevice::Instance().SelectMode(0, 0);
        RenderDevice::Instance().CreateForWindow(kDeviceWindow);
        m_Hooks.BuildLevelList();
        plat::headless_input::Reset();
        plat::headless_input::SetManualClock(0);
        plat::RegisterWindowClass(
            {"AppBriefingTest", 0, plat::DefaultWindowProc, 0, nullptr, plat::StockBrush::None});
        plat::CreateWindowArgs args;
        args.className = "AppBriefingTest";
        m_Window = plat::CreateNativeWindow(args);
        const auto window = reinterpret_cast<AppWindowHandle>(m_Window);
        ASSERT_NE(App().GetKeyboard(window), nullptr);
        ASSERT_NE(App().GetMouse(window), nullptr);
        ASSERT_TRUE(App().GetKeyboard()->IsAcquired());
        UIManager& ui = UIManager::Instance();
        ui.LoadResources();
        ui.CreateScreens();
        // As "-l" sets it: the level starts behind its briefing.
        ui.mode = UIManager::kModeInGame;
        ASSERT_TRUE(App().SelectLevel("Level_Cinderholt"));
    }
    void TearDown() override {
        App().SetStepObserver(nullptr);
        plat::headless_input::Reset();
        if (m_Window) plat::DestroyNativeWindow(m_Window);
        gfx::SetSystemFactory(nullptr);
    }
    AppGame& App() { return m_Hooks.Get(); }

    // Plays the sample level; `press` is called once, on the first frame the briefing takes
    // input. The run ends a few frames after the briefing has gone, `activeFrames` frames after
    // that first one when given, or after kMostFrames frames.
    std::vector<Frame> Play(const UnattendedRun& run, const std::function<void()>& press,
                            int activeFrames = 0) {
        std::vector<Frame> frames;
        bool pressed = false;
        int after = 0, active = 0, shown = 0;
        App().SetStepObserver([&](const std::string& step) {
            if (step != "Frame.Present") return;
            UIManager& ui = UIManager::Instance();
            // The interface fades on its own clock of real time, which an optimised build's
            // paused frame, some microseconds long, hardly moves: while it fades it is moved on
            // a tenth of a second a frame, so that its fades are a count of frames too.
            if (ui.IsVisible() && ui.GetState() != UIManager::kStateActive) ui.Update(0.1f);
            GameSession* session = App().GetSession();
            const bool briefing = ui.IsVisible() && ui.GetCurrentScreenId() == UIManager::kBriefingScreen;
            frames.push_back(
                {briefing, session->GetClock().IsPaused(), session->GetClock().GetGameTime()});
            if (briefing && !pressed && ui.GetState() == UIManager::kStateActive) {
                pressed = true;
                press();
            }
            plat::headless_input::AdvanceClock(kFrameMilliseconds);
            if (pressed && activeFrames > 0 && ++active > activeFrames) App().QuitAsPlayer();
            if ((!briefing && ++after >= kFramesAfter) || ++shown > kMostFrames)
                App().QuitAsPlayer();
        });
        App().SetUnattendedRun(run);
        App().SetQuit(false);
        App().SetLevelName("Level_Cinderholt");
        App().RunLevel();
        App().SetStepObserver(nullptr);
        return frames;
    }

    AppHooks m_Hooks;
    plat::WindowHandle m_Window = nullptr;
};

// How many frames the briefing showed for.
size_t FramesShown(const std::vector<Frame>& frames) {
    size_t shown = 0;
    while (shown < frames.size() && frames[shown].briefing) ++shown;
    return shown;
}

// The frames while the briefing shows, then those after it.
void ExpectPausedThenRunning(const std::vector<Frame>& frames) {
    ASSERT_FALSE(frames.empty());
    const size_t shown = FramesShown(frames);
    ASSERT_GT(shown, 0u) << "the level did not start behind its briefing";
    ASSERT_LT(shown, frames.size()) << "the briefing was never left";
    for (size_t i = 0; i < shown; ++i) {
        EXPECT_TRUE(frames[i].paused) << "frame " << i;
        EXPECT_EQ(frames[i].gameTime, frames[0].gameTime) << "frame " << i;
    }
    for (size_t i = shown; i < frames.size(); ++i) {
        EXPECT_FALSE(frames[i].briefing) << "frame " << i;
        EXPECT_FALSE(frames[i].paused) << "frame " << i;
    }
    EXPECT_GT(frames.back().gameTime, frames[0].gameTime);
}

}  // namespace

TEST_F(AppBriefingTest, APlayersRunWaitsBehindTheBriefingUntilReturnThenTheLevelPlays) {
    // A player's run: it ends only when the player quits.
    const UnattendedRun attended;
    ASSERT_FALSE(App().IsUnattended());
    int waited = 0;
    const std::vector<Frame> frames = Play(attended, [&] {
        // Some frames of the briefing with nothing pressed, then Return.
        waited = 1;
        plat::headless_input::LoadScriptText("200 keyboard 28 press\n260 keyboard 28 release\n");
    });
    ASSERT_EQ(waited, 1) << "the briefing never took input";
    ExpectPausedThenRunning(frames);
    // The briefing waited for the key: at least the frames before the press, after its fade-in.
    EXPECT_GE(FramesShown(frames), size_t(200 / kFrameMilliseconds));
    EXPECT_FALSE(UIManager::Instance().IsVisible());
}

TEST_F(AppBriefingTest, APlayersRunWithoutAKeyStaysBehindTheBriefing) {
    bool active = false;
    const std::vector<Frame> frames = Play(
        UnattendedRun{}, [&] { active = true; }, 50);
    ASSERT_TRUE(active) << "the briefing never took input";
    EXPECT_TRUE(frames.back().briefing);
    EXPECT_TRUE(frames.back().paused);
    EXPECT_EQ(frames.back().gameTime, frames.front().gameTime);
}

TEST_F(AppBriefingTest, ARunWithoutAPlayerLeavesTheBriefingBeforeItsFirstFrame) {
    UnattendedRun unattended;
    unattended.framesPerLevel = 1 << 30;
    const std::vector<Frame> frames = Play(unattended, [] {});
    ASSERT_EQ(frames.size(), size_t(kFramesAfter));
    EXPECT_EQ(FramesShown(frames), 0u);
    // It was shown and left.
    EXPECT_EQ(UIManager::Instance().GetScreen(), nullptr);
    EXPECT_EQ(UIManager::Instance().GetPreviousScreen(), UIManager::kBriefingScreen);
    EXPECT_FALSE(UIManager::Instance().IsVisible());
    // The clock ran from the first frame.
    for (const Frame& frame : frames) EXPECT_FALSE(frame.paused);
    EXPECT_GT(frames.front().gameTime, 0.0);
    EXPECT_GT(frames.back().gameTime, frames.front().gameTime);
}
