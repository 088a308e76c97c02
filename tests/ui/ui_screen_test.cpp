// The interface manager driving screen objects through their visit (enter, fade in, updates,
// fade out, leave), closing, going to the screen a result names, and the menus' input facts.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/input/DirectInput.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIScreen.h"
#include "ui/UIWidget.h"

namespace {

using Log = std::vector<std::string>;

// A widget that needs a number of frames to fade, and notes its updates.
class FadingWidget : public UIWidget {
public:
    FadingWidget(int32_t id, int frames, Log& log) : UIWidget(id), m_Frames(frames), m_Log(log) {}
    int32_t Update() override {
        m_Log.push_back("widget update " + std::to_string(GetId()));
        return 0;
    }
    void Draw() override {}
    bool FadeIn() override { return ++m_In >= m_Frames; }
    bool FadeOut() override { return ++m_Out >= m_Frames; }

private:
    int m_Frames, m_In = 0, m_Out = 0;
    Log& m_Log;
};

// A screen that notes every step of its visit; its update answers `result`.
class NotingScreen : public UIScreen {
public:
    NotingScreen(int32_t id, Log& log, int fadeFrames = 1)
        : UIScreen(id), m_Log(log), m_FadeFrames(fadeFrames) {}
    void Enter() override {
        UIScreen::Enter();
        Note("enter");
        AddWidget(std::make_unique<FadingWidget>(1001, m_FadeFrames, m_Log));
    }
    bool TransitionIn() override {
        const bool done = UIScreen::TransitionIn();
        Note(done ? "in done" : "in");
        return done;
    }
    int32_t Update() override {
        const int32_t base = UIScreen::Update();
        Note("update");
        return result ? result : base;
    }
    bool TransitionOut() override {
        const bool done = UIScreen::TransitionOut();
        Note(done ? "out done" : "out");
        return done;
    }
    void Leave() override {
        Note("leave");
        UIScreen::Leave();
    }

    int32_t result = 0;

private:
    void Note(const std::string& what) { m_Log.push_back(std::to_string(GetId()) + " " + what); }
    Log& m_Log;
    int m_FadeFrames;
};

class UIScreenTest : public ::testing::Test {
protected:
    void TearDown() override { UIManager::DestroyInstance(); }
    NotingScreen* Add(int32_t id, int fadeFrames = 1) {
        auto screen = std::make_unique<NotingScreen>(id, log, fadeFrames);
        NotingScreen* kept = screen.get();
        UIManager::Instance().AddScreen(std::move(screen));
        return kept;
    }
    // The log since the last call.
    Log Take() {
        Log taken;
        taken.swap(log);
        return taken;
    }

    Log log;
};

}  // namespace

TEST_F(UIScreenTest, AVisitEntersFadesInRunsThenFadesOutBeforeTheInterfaceHides) {
    UIManager& ui = UIManager::Instance();
    NotingScreen* screen = Add(40, 2);
    ui.ShowScreen(40);
    EXPECT_EQ(Take(), (Log{"40 enter"}));
    EXPECT_EQ(ui.GetScreenObject(), screen);
    EXPECT_EQ(ui.GetCurrentScreen(), 40);
    EXPECT_TRUE(ui.IsUIActive());

    ui.Update(0.1f);
    ui.Update(0.1f);
    EXPECT_EQ(Take(), (Log{"40 in", "40 in done"}));
    EXPECT_EQ(ui.GetState(), UIManager::kStateActive);
    ui.Update(0.1f);
    EXPECT_EQ(Take(), (Log{"widget update 1001", "40 update"}));

    // Closing fades the screen out; the interface shows until it has left.
    ui.CloseUI(0);
    EXPECT_EQ(ui.GetState(), UIManager::kStateLeaving);
    ui.Update(0.1f);
    EXPECT_TRUE(ui.IsScreenShowing());
    EXPECT_TRUE(ui.IsUIActive());
    ui.Update(0.1f);
    EXPECT_EQ(Take(), (Log{"40 out", "40 out done", "40 leave"}));
    EXPECT_FALSE(ui.IsScreenShowing());
    EXPECT_FALSE(ui.IsUIActive());
    EXPECT_EQ(ui.GetCurrentScreen(), UIManager::kNoScreen);
    EXPECT_EQ(ui.GetScreenObject(), nullptr);
    EXPECT_EQ(ui.GetPreviousScreen(), 40);
    EXPECT_TRUE(screen->GetWidgets().empty());

    // Nothing more happens until a screen is shown again.
    ui.Update(0.1f);
    EXPECT_TRUE(Take().empty());
}

TEST_F(UIScreenTest, AHiddenWidgetIsNotUpdatedButStillFades) {
    UIManager& ui = UIManager::Instance();
    Add(40);
    ui.ShowScreen(40);
    ui.GetScreenObject()->FindWidget(1001)->visible = false;
    ui.Update(0.1f);
    EXPECT_EQ(ui.GetState(), UIManager::kStateActive);
    Take();
    ui.Update(0.1f);
    EXPECT_EQ(Take(), (Log{"40 update"}));
}

TEST_F(UIScreenTest, AResultLeadsToThatScreenAfterTheFadeOut) {
    UIManager& ui = UIManager::Instance();
    NotingScreen* first = Add(40);
    Add(41);
    ui.ShowScreen(40);
    ui.Update(0.1f);
    first->result = 41;
    Take();
    ui.Update(0.1f);
    EXPECT_EQ(ui.GetState(), UIManager::kStateLeaving);
    ui.Update(0.1f);
    EXPECT_EQ(Take(),
              (Log{"widget update 1001", "40 update", "40 out done", "40 leave", "41 enter"}));
    EXPECT_EQ(ui.GetCurrentScreen(), 41);
    EXPECT_TRUE(ui.IsUIActive());
    EXPECT_EQ(ui.GetState(), UIManager::kStateEntering);
}

TEST_F(UIScreenTest, ShowingAScreenLeavesTheCurrentOneAndShowingItAgainEntersItAfresh) {
    UIManager& ui = UIManager::Instance();
    Add(40);
    Add(41);
    ui.ShowScreen(40);
    ui.ShowScreen(41);
    ui.ShowScreen(41);
    EXPECT_EQ(Take(), (Log{"40 enter", "40 leave", "41 enter", "41 leave", "41 enter"}));
    // A close asked for and then a screen shown: the new screen enters and stays.
    ui.CloseUI(0);
    ui.ShowScreen(40);
    ui.Update(0.1f);
    ui.Update(0.1f);
    EXPECT_TRUE(ui.IsScreenShowing());
    EXPECT_EQ(ui.GetCurrentScreen(), 40);
    EXPECT_EQ(Take(),
              (Log{"41 leave", "40 enter", "40 in done", "widget update 1001", "40 update"}));
}

TEST_F(UIScreenTest, AScreenWithoutAnObjectClosesAtOnceAndLeavesTheObjectBeforeIt) {
    UIManager& ui = UIManager::Instance();
    Add(40);
    ui.ShowScreen(40);
    ui.ShowScreen(UIManager::kPauseScreen);
    EXPECT_EQ(Take(), (Log{"40 enter", "40 leave"}));
    EXPECT_EQ(ui.GetScreenObject(), nullptr);
    EXPECT_EQ(ui.GetCurrentScreen(), UIManager::kPauseScreen);
    ui.Update(0.1f);
    EXPECT_TRUE(ui.IsScreenShowing());
    ui.CloseUI(0);
    EXPECT_FALSE(ui.IsScreenShowing());
    EXPECT_FALSE(ui.IsUIActive());
}

TEST_F(UIScreenTest, TheScreenOfferIsMadeWithTheScreens) {
    int offered = 0;
    UIManager::SetScreenOffer([&](UIManager& ui) {
        ++offered;
        ui.AddScreen(std::make_unique<NotingScreen>(40, log));
    });
    UIManager& ui = UIManager::Instance();
    ui.CreateScreens();
    ui.CreateScreens();
    UIManager::SetScreenOffer(nullptr);
    EXPECT_EQ(offered, 2);
    ASSERT_NE(ui.FindScreen(40), nullptr);
    EXPECT_EQ(ui.FindScreen(41), nullptr);
    ui.ReleaseResources();
    EXPECT_EQ(ui.FindScreen(40), nullptr);
}

// ---- Input ------------------------------------------------------------------------------------

namespace {

class FakeKeyboard : public DIDevice {
public:
    bool KeyPressed(int key) const override { return pressed.count(key) != 0; }
    std::set<int> pressed;
};

class FakeMouse : public DIDevice {
public:
    int32_t GetX() const override { return x; }
    int32_t GetY() const override { return y; }
    bool ButtonPressed(int button) const override { return (buttons >> button) & 1; }
    uint8_t GetButtonState(int button) const override {
        return ButtonPressed(button)
                   ? kInputDown | (button == 0 && doubleClick ? kInputDoubleClick : 0)
                   : 0;
    }
    int32_t x = 0, y = 0;
    unsigned buttons = 0;
    bool doubleClick = false;
};

}  // namespace

TEST(UIInputTest, APollTurnsKeysAndButtonsIntoTheFramesFacts) {
    struct Case {
        const char* what;
        std::set<int> keys;
        unsigned buttons;
        bool doubleClick;
        int32_t direction;
        bool back, select, keySelect, doubleClickAfter;
    } cases[] = {
        {"nothing", {}, 0, false, UIInput::kNone, false, false, false, false},
        {"Return selects from the keyboard",
         {28},
         0,
         false,
         UIInput::kNone,
         false,
         true,
         true,
         false},
        {"Escape goes back", {1}, 0, false, UIInput::kNone, true, false, false, false},
        {"Return and Escape together", {1, 28}, 0, false, UIInput::kNone, true, true, true, false},
        {"the later arrow wins",
         {200, 205, 203},
         0,
         false,
         UIInput::kRight,
         false,
         false,
         false,
         false},
        {"up and down", {200, 208}, 0, false, UIInput::kDown, false, false, false, false},
        {"a left click selects, not from the keyboard",
         {},
         1,
         false,
         UIInput::kNone,
         false,
         true,
         false,
         false},
        {"a double click", {}, 1, true, UIInput::kNone, false, true, false, true},
        {"a right click goes back", {}, 2, false, UIInput::kNone, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeKeyboard keyboard;
        keyboard.pressed = c.keys;
        FakeMouse mouse;
        mouse.buttons = c.buttons;
        mouse.doubleClick = c.doubleClick;
        UIInput input;
        input.Poll(&keyboard, &mouse, 1.0f, 1.0f);
        EXPECT_EQ(input.direction, c.direction);
        EXPECT_EQ(input.back, c.back);
        EXPECT_EQ(input.select, c.select);
        EXPECT_EQ(input.keySelect, c.keySelect);
        EXPECT_EQ(input.doubleClick, c.doubleClickAfter);
    }
}

TEST(UIInputTest, ThePointerMovesByTheUnitsPerCountAndStaysInTheInterface) {
    UIInput input;
    FakeMouse mouse;
    mouse.x = 10;
    mouse.y = -4;
    input.Poll(nullptr, &mouse, 2.0f, 0.5f);
    EXPECT_FLOAT_EQ(input.cursorX, 532.0f);
    EXPECT_FLOAT_EQ(input.cursorY, 382.0f);
    mouse.x = -100000;
    mouse.y = 100000;
    input.Poll(nullptr, &mouse, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(input.cursorX, 0.0f);
    EXPECT_FLOAT_EQ(input.cursorY, 767.0f);
    mouse.x = 100000;
    mouse.y = -100000;
    input.Poll(nullptr, &mouse, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(input.cursorX, 1023.0f);
    EXPECT_FLOAT_EQ(input.cursorY, 0.0f);
}

TEST(UIInputTest, AResetClearsTheFactsButKeepsThePointerAndTheLastDoubleClick) {
    UIInput input;
    FakeKeyboard keyboard;
    keyboard.pressed = {1, 28, 208};
    FakeMouse mouse;
    mouse.x = 7;
    mouse.buttons = 1;
    mouse.doubleClick = true;
    input.Poll(&keyboard, &mouse, 1.0f, 1.0f);
    input.Reset();
    EXPECT_EQ(input.direction, UIInput::kNone);
    EXPECT_FALSE(input.back);
    EXPECT_FALSE(input.select);
    EXPECT_FALSE(input.keySelect);
    EXPECT_FLOAT_EQ(input.cursorX, 519.0f);
    EXPECT_TRUE(input.doubleClick);
    // Facts are set, never cleared, by a poll.
    input.Poll(&keyboard, nullptr, 1.0f, 1.0f);
    keyboard.pressed.clear();
    input.Poll(&keyboard, nullptr, 1.0f, 1.0f);
    EXPECT_TRUE(input.select);
    EXPECT_EQ(input.GetPollCount(), 3u);
}
