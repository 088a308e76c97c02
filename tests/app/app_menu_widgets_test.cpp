// The menus' widgets through the application's own frame loop on the menus' level: an input
// script moves the pointer and clicks to answer a yes/no dialog, to step an option selector and
// to choose a list row by a double click; then its arrow keys and joystick events move no
// highlight and change no choice (the menus follow the pointer alone).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "core/Timer.h"
#include "platform/input/InputDevice.h"
#include "platform/os/Os.h"
#include "platform/input/HeadlessInput.h"
#include "platform/window/NativeWindow.h"
#include "render/device/RenderDevice.h"
#include "tests/app/AppHooksSupport.h"
#include "tests/app/HeadlessKeyboardSupport.h"
#include "ui/UIDialog.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIScreen.h"
#include "ui/UIWidgetText.h"
#include "ui/widgets/UIWidgetRadioButton.h"
#include "ui/widgets/UIWidgetVScrollList.h"

namespace {

const gfx::WindowHandle kMenuWidgetsDeviceWindow = reinterpret_cast<gfx::WindowHandle>(0x78);
constexpr uint32_t kMenuWidgetsFrameMilliseconds = 20;
// Far more frames than the four phases take; a run that gets stuck ends there.
constexpr int kMenuWidgetsMostFrames = 3000;

// The interface's stopwatch follows the test's clock, a frame's step each frame: its fades and
// the question's opening then take as many frames on a quiet machine as on a busy one (on the
// system's counter a fast machine played every frame before the question had opened). It
// starts where the counter stood, so no stopwatch already running sees time go back.
int64_t g_CounterBase = 0;
int64_t FollowsTheTestsClock() {
    return g_CounterBase + static_cast<int64_t>(plat::InputMilliseconds()) *
                               static_cast<int64_t>(Timer::GetCounterFrequency() / 1000.0);
}

// The screen the run opens on: a selector and a list, and a question asked as it becomes active.
class WidgetScreen : public UIScreen {
public:
    WidgetScreen() : UIScreen(UIManager::kStartScreen) {}
    void Enter() override {
        UIScreen::Enter();
        auto selector = std::make_unique<UIWidgetRadioButton>(1001, L"Detail", 81);
        for (int i = 0; i < 4; ++i) selector->AddOption(i, L"Option " + std::to_wstring(i));
        selector->FinishSetup();
        selector->SetLayout(300.0f, 380.0f, 700.0f, 410.0f, 0.0f, 150.0f);
        this->selector = Add(std::move(selector));
        auto list = std::make_unique<UIWidgetVScrollList>(1002);
        list->SetLayout(300.0f, 450.0f, 0.0f, 300.0f, 20.0f, 5);
        for (int i = 0; i < 15; ++i) list->AddItem(100 + i, L"Row " + std::to_wstring(i));
        this->list = Add(std::move(list));
        asked = false;
    }
    int32_t Update() override {
        if (!asked) {
            asked = true;
            auto* dialog = new UIDialogYesNo(L"Ready?", 1, 2);
            dialog->AddLine(L"The drill begins.");
            UIManager::Instance().SetDialog(dialog);
        }
        // The frame's input as the screen's widgets see it.
        if (UIManager::Instance().GetInput()->direction != UIInput::kNone) ++directions;
        const int32_t result = UIScreen::Update();
        if (list->chosen) chosenKey = list->GetSelectedKey();
        return result;
    }
    void Leave() override {
        selector = nullptr;
        list = nullptr;
        UIScreen::Leave();
    }
    void OnDialogResult(int32_t result) override { answers.push_back(result); }

    UIWidgetRadioButton* selector = nullptr;
    UIWidgetVScrollList* list = nullptr;
    bool asked = false;
    std::vector<int32_t> answers;
    int32_t chosenKey = -1;
    int directions = 0;
};

class AppMenuWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gfx::SetSystemFactory(nullptr);
        ASSERT_TRUE(RenderDevice::Instance().CreateD3D());
        RenderDevice::Instance().SelectMode(0, 0);
        RenderDevice::Instance().CreateForWindow(kMenuWidgetsDeviceWindow);
        plat::headless_input::Reset();
        plat::headless_input::SetManualClock(0);
        Timer startFrequency;  // the first stopwatch reads the counter's frequency
        g_CounterBase = plat::QueryCounter();
        Timer::SetCounterSource(&FollowsTheTestsClock);
        plat::RegisterWindowClass({"AppMenuWidgetsTest", 0, plat::DefaultWindowProc, 0, nullptr, plat::StockBrush::None});
        plat::CreateWindowArgs args;
        args.className = "AppMenuWidgetsTest";
        m_Window = plat::CreateNativeWindow(args);
        const auto window = reinterpret_cast<AppWindowHandle>(m_Window);
        ASSERT_NE(App().GetKeyboard(window), nullptr);
        ASSERT_NE(App().GetMouse(window), nullptr);
        UIManager::SetScreenOffer([this](int32_t id, bool) -> std::unique_ptr<UIScreen> {
            if (id != UIManager::kStartScreen) return nullptr;
            auto screen = std::make_unique<WidgetScreen>();
            m_Screen = screen.get();
            return screen;
        });
        UIManager& ui = UIManager::Instance();
        ui.LoadStringTable();
        ui.LoadResources();
        ui.CreateScreens();
        ui.mode = UIManager::kModeFrontEnd;
        ui.ShowScreen(UIManager::kStartScreen);
    }
    void TearDown() override {
        App().SetStepObserver(nullptr);
        Timer::SetCounterSource(nullptr);
        plat::headless_input::Reset();
        if (m_Window) plat::DestroyNativeWindow(m_Window);
        gfx::SetSystemFactory(nullptr);
    }
    AppGame& App() { return m_Hooks.Get(); }

    // A script that moves the pointer onto (x, y) and then clicks `clicks` times 100 ms apart.
    static std::string PointAndClick(float x, float y, int clicks) {
        const UIInput& input = *UIManager::Instance().GetInput();
        const gfx::DisplayMode mode = RenderDevice::Instance().GetCurrentMode();
        float perX = 1.0f, perY = 1.0f;
        UIInput::PointerSteps(Settings::Instance()->GetUIMouseSensitivity(), mode.width, mode.height, perX, perY);
        const long dx = std::lround((x - input.cursorX) / perX), dy = std::lround((y - input.cursorY) / perY);
        std::string script = "20 mouse x " + std::to_string(dx) + "\n20 mouse y " + std::to_string(dy) + "\n";
        for (int i = 0; i < clicks; ++i)
            script += std::to_string(100 + 100 * i) + " mouse 0 press\n" + std::to_string(140 + 100 * i) +
                      " mouse 0 release\n";
        return script;
    }
    static void Play(const std::string& script) { ASSERT_TRUE(plat::headless_input::LoadScriptText(script)); }
    static bool ScriptDone() { return plat::headless_input::PendingEvents() == 0; }

    AppHooks m_Hooks;
    plat::WindowHandle m_Window = nullptr;
    WidgetScreen* m_Screen = nullptr;
};

}  // namespace

TEST_F(AppMenuWidgetsTest, ThePointerAnswersStepsAndChoosesAndTheKeysAndJoystickMoveNothing) {
    ASSERT_NE(m_Screen, nullptr);
    enum Phase { kQuestion, kSelector, kList, kKeys, kDone } phase = kQuestion;
    bool scripted = false;
    int settled = 0;
    uint32_t selectorAfterKeys = 0, listAfterKeys = 0, listFirstAfterKeys = 0;
    int frames = 0;
    App().SetStepObserver([&](const std::string& step) {
        if (step != "Frame.Present") return;
        plat::headless_input::AdvanceClock(kMenuWidgetsFrameMilliseconds);
        UIManager& ui = UIManager::Instance();
        WidgetScreen& screen = *m_Screen;
        const bool active = ui.GetState() == UIManager::kStateActive;
        switch (phase) {
            case kQuestion:
                if (auto* dialog = dynamic_cast<UIDialogYesNo*>(ui.GetDialog()); dialog && active && !scripted) {
                    FloatRect yes;
                    dialog->GetYesButton()->GetBounds(yes);
                    Play(PointAndClick((yes.left + yes.right) / 2, (yes.top + yes.bottom) / 2, 1));
                    scripted = true;
                }
                if (!screen.answers.empty()) {
                    phase = kSelector;
                    scripted = false;
                }
                break;
            case kSelector:
                if (!scripted && ScriptDone()) {
                    FloatRect right;
                    screen.selector->rightArrow->GetBounds(right);
                    Play(PointAndClick((right.left + right.right) / 2, (right.top + right.bottom) / 2, 1));
                    scripted = true;
                }
                if (screen.selector->GetSelection() == 1 && ScriptDone()) {
                    phase = kList;
                    scripted = false;
                }
                break;
            case kList:
                if (!scripted) {
                    // Row 3 of the list in view: a double click.
                    Play(PointAndClick(400.0f, 454.0f + 3 * 20.0f + 10.0f, 2));
                    scripted = true;
                }
                if (screen.chosenKey >= 0 && ScriptDone()) {
                    phase = kKeys;
                    scripted = false;
                }
                break;
            case kKeys:
                if (!scripted) {
                    screen.directions = 0;
                    Play("20 keyboard 208 press\n40 keyboard 208 release\n60 keyboard 205 press\n80 keyboard 205 "
                         "release\n100 keyboard 200 press\n120 keyboard 200 release\n140 keyboard 203 press\n160 "
                         "keyboard 203 release\n180 joystick 0 press\n200 joystick 0 release\n220 joystick x 30000\n"
                         "240 joystick y -30000\n260 joystick pov0 9000\n");
                    scripted = true;
                }
                if (ScriptDone() && ++settled > 5) {
                    selectorAfterKeys = screen.selector->GetSelection();
                    listAfterKeys = screen.list->GetSelection();
                    listFirstAfterKeys = screen.list->GetFirstVisibleRow();
                    phase = kDone;
                    App().QuitAsPlayer();
                }
                break;
            case kDone:
                break;
        }
        if (++frames > kMenuWidgetsMostFrames) App().QuitAsPlayer();
    });
    App().SetUnattendedRun(UnattendedRun{});
    App().SetQuit(false);
    App().SetLevelName("Level_UserInterface");
    App().RunLevel();
    App().SetStepObserver(nullptr);

    ASSERT_EQ(phase, kDone) << "the run stopped at phase " << int(phase);
    EXPECT_EQ(m_Screen->answers, (std::vector<int32_t>{1}));
    EXPECT_EQ(selectorAfterKeys, 1u);
    EXPECT_EQ(m_Screen->chosenKey, 103);
    EXPECT_EQ(listAfterKeys, 3u);
    EXPECT_EQ(listFirstAfterKeys, 0u);
    // The arrow keys reached the input as directions, and changed nothing.
    EXPECT_GT(m_Screen->directions, 0);
}
