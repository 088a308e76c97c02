// The menus' input: a poll turns keys and buttons into the frame's facts, the pointer moves by
// the sensitivity at the display's size and stays inside the interface, a reset keeps the
// pointer and the last double click, a capturing widget takes every poll; the drawn pointer; the
// key-name table built from the keyboard; and the interface's texts by key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/input/DirectInput.h"
#include "platform/input/HeadlessInput.h"
#include "platform/window/NativeWindow.h"
#include "tests/ui/UIFixture.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "resources/ResourceStringTable.h"
#include "ui/UIWidget.h"

namespace {

class CapturingWidget : public UIWidget {
public:
    CapturingWidget() : UIWidget(1001) {}
    void Draw() override {}
    void HandleCapturedInput() override { ++handled; }
    int handled = 0;
};

class UIInputTest : public UIFixture {};

}  // namespace

TEST_F(UIInputTest, APollTurnsKeysAndButtonsIntoTheFramesFacts) {
    struct Case {
        const char* what;
        std::set<int> keys;
        unsigned buttons;
        bool doubleClick;
        int32_t direction;
        bool back, select, keySelect, doubleClickAfter;
    } cases[] = {
        {"nothing", {}, 0, false, UIInput::kNone, false, false, false, false},
        {"Return selects from the keyboard", {28}, 0, false, UIInput::kNone, false, true, true, false},
        {"Escape goes back", {1}, 0, false, UIInput::kNone, true, false, false, false},
        {"Return and Escape together", {1, 28}, 0, false, UIInput::kNone, true, true, true, false},
        {"the later arrow wins", {200, 205, 203}, 0, false, UIInput::kRight, false, false, false, false},
        {"up and down", {200, 208}, 0, false, UIInput::kDown, false, false, false, false},
        {"a left click selects, not from the keyboard", {}, 1, false, UIInput::kNone, false, true, false, false},
        {"a double click", {}, 1, true, UIInput::kNone, false, true, false, true},
        {"a right click goes back", {}, 2, false, UIInput::kNone, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeKeyboard pressed;
        pressed.pressed = c.keys;
        FakeMouse clicked;
        clicked.buttons = c.buttons;
        clicked.doubleClick = c.doubleClick;
        UIInput input;
        input.Poll(&pressed, &clicked, 1.0f, 1.0f);
        EXPECT_EQ(input.direction, c.direction);
        EXPECT_EQ(input.back, c.back);
        EXPECT_EQ(input.select, c.select);
        EXPECT_EQ(input.keySelect, c.keySelect);
        EXPECT_EQ(input.doubleClick, c.doubleClickAfter);
    }
}

// A system pointer the game does not hold is followed where it stands over the window, through
// the interface's box on it (whatever the counts added up to before it left and came back).
TEST_F(UIInputTest, AFreeSystemPointerIsFollowedThroughTheInterfacesBoxOnTheWindow) {
    struct Case {
        const char* what;
        float x, y, width, height;
        float cursorX, cursorY;
    } cases[] = {
        {"a 4:3 window, its middle", 512.0f, 384.0f, 1024.0f, 768.0f, 512.0f, 384.0f},
        {"a window half the interface's size", 100.0f, 50.0f, 512.0f, 384.0f, 200.0f, 100.0f},
        // At 1920 x 1080 the box is 1440 wide from x 240.
        {"a wide window, the box's left edge", 240.0f, 0.0f, 1920.0f, 1080.0f, 0.0f, 0.0f},
        {"a wide window, inside the box", 960.0f, 540.0f, 1920.0f, 1080.0f, 512.0f, 384.0f},
        {"a wide window, left of the box", 100.0f, 540.0f, 1920.0f, 1080.0f, 0.0f, 384.0f},
        {"a wide window, beyond its corner", 1920.0f, 1080.0f, 1920.0f, 1080.0f, UIInput::kMaxX, UIInput::kMaxY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIInput input;
        input.cursorX = 10.0f;  // wherever the counts had left it
        input.cursorY = 700.0f;
        input.FollowFreePointer(c.x, c.y, c.width, c.height);
        EXPECT_FLOAT_EQ(input.cursorX, c.cursorX);
        EXPECT_FLOAT_EQ(input.cursorY, c.cursorY);
    }
    // A window of no size moves nothing.
    UIInput input;
    input.cursorX = 10.0f;
    input.FollowFreePointer(5.0f, 5.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(input.cursorX, 10.0f);
}

TEST_F(UIInputTest, ThePointerMovesAtTheSensitivityAndTheDisplaysSizeAndStaysInside) {
    struct Case {
        int sensitivity;
        uint32_t width, height;
        float perCountX, perCountY;
    } cases[] = {
        {5, 1024, 768, 1.0f, 1.0f},
        {5, 2048, 1536, 2.0f, 2.0f},
        {10, 640, 480, 1.25f, 1.25f},
        {5, 0, 0, 1.0f, 1.0f},  // no display: the interface's own size
        // Displays of other shapes: the interface's 4:3 box on them sets the step, the same
        // across as down (1440 x 1080 of 1920 x 1080, 1280 x 960 of 1280 x 1024).
        {5, 1920, 1080, 1.40625f, 1.40625f},
        {5, 1280, 1024, 1.25f, 1.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        float x = 0.0f, y = 0.0f;
        UIInput::PointerSteps(c.sensitivity, c.width, c.height, x, y);
        EXPECT_FLOAT_EQ(x, c.perCountX);
        EXPECT_FLOAT_EQ(y, c.perCountY);
    }
    // Through the host's devices at the device's 1024 x 768 and the default sensitivity: a unit
    // a count.
    mouse.x = 10;
    mouse.y = -4;
    Input().Poll();
    EXPECT_FLOAT_EQ(Input().cursorX, 522.0f);
    EXPECT_FLOAT_EQ(Input().cursorY, 380.0f);
    const struct {
        int32_t dx, dy;
        float x, y;
    } clamps[] = {{-100000, 100000, 0.0f, 767.0f}, {100000, -100000, 1023.0f, 0.0f}};
    for (const auto& c : clamps) {
        mouse.x = c.dx;
        mouse.y = c.dy;
        Input().Poll();
        EXPECT_FLOAT_EQ(Input().cursorX, c.x);
        EXPECT_FLOAT_EQ(Input().cursorY, c.y);
    }
}

TEST_F(UIInputTest, AResetClearsTheFactsAndTheDevicesButKeepsThePointerAndTheLastDoubleClick) {
    keyboard.pressed = {1, 28, 208};
    mouse.x = 7;
    mouse.buttons = 1;
    mouse.doubleClick = true;
    Input().Poll();
    const int clears = keyboard.clears;
    Input().Reset();
    EXPECT_EQ(Input().direction, UIInput::kNone);
    EXPECT_FALSE(Input().back);
    EXPECT_FALSE(Input().select);
    EXPECT_FALSE(Input().keySelect);
    EXPECT_FLOAT_EQ(Input().cursorX, 519.0f);
    EXPECT_TRUE(Input().doubleClick);
    // The keys the menus saw are not seen again.
    EXPECT_EQ(keyboard.clears, clears + 1);
    // Facts are set, never cleared, by a poll.
    mouse.x = 0;
    mouse.buttons = 0;
    mouse.doubleClick = false;
    Input().Poll();
    keyboard.pressed.clear();
    Input().Poll();
    EXPECT_TRUE(Input().select);
}

TEST_F(UIInputTest, ACapturingWidgetTakesEveryPollAndHidesThePointer) {
    CapturingWidget field;
    Input().SetCaptureWidget(&field);
    EXPECT_FALSE(UI().GetCursor()->shown);
    keyboard.pressed = {1, 28};
    mouse.x = 40;
    mouse.buttons = 3;
    Input().Poll();
    Input().Poll();
    EXPECT_EQ(field.handled, 2);
    EXPECT_FALSE(Input().back);
    EXPECT_FALSE(Input().select);
    EXPECT_FLOAT_EQ(Input().cursorX, UIInput::kStartX);
    // A reset keeps the capture; only the widget lets go of it.
    Input().Reset();
    EXPECT_EQ(Input().GetCaptureWidget(), &field);
    Input().SetCaptureWidget(nullptr);
    EXPECT_TRUE(UI().GetCursor()->shown);
    Input().Poll();
    EXPECT_TRUE(Input().back);
    EXPECT_FLOAT_EQ(Input().cursorX, UIInput::kStartX + 40.0f);
}

TEST_F(UIInputTest, ThePointerIsA32UnitSquareOfTheAtlasDrawnOnlyWhileTheScreenIsActive) {
    UICursor& cursor = *UI().GetCursor();
    cursor.SetPosition(100.0f, 200.0f);
    EXPECT_FLOAT_EQ(cursor.previousX, UIInput::kStartX);
    EXPECT_FLOAT_EQ(cursor.previousY, UIInput::kStartY);
    // The atlas is 1024 x 512: texels (256, 0) to (288, 32).
    const UIQuad& quad = cursor.GetQuad();
    EXPECT_FLOAT_EQ(quad.u[0], 0.25f);
    EXPECT_FLOAT_EQ(quad.u[1], 0.28125f);
    EXPECT_FLOAT_EQ(quad.v[2], 0.0625f);
    // No screen is active: nothing queued.
    cursor.Draw();
    EXPECT_TRUE(UI().GetQueuedQuads().empty());
    UI().ShowScreen(UIManager::kStartScreen);
    for (int i = 0; i < 5 && UI().GetState() != UIManager::kStateActive; ++i) Frame(1.0f);
    cursor.SetPosition(100.0f, 200.0f);
    cursor.Draw();
    ASSERT_EQ(UI().GetQueuedQuads().size(), 1u);
    FloatRect bounds;
    quad.GetBounds(bounds);
    EXPECT_FLOAT_EQ(bounds.left, 84.0f - 0.5f);
    EXPECT_FLOAT_EQ(bounds.bottom, 216.0f - 0.5f);
    // Hidden while a widget holds the capture.
    UI().Render();
    cursor.shown = false;
    cursor.Draw();
    EXPECT_TRUE(UI().GetQueuedQuads().empty());
}

// ---- Texts and key names ----------------------------------------------------------------------

TEST_F(UIInputTest, AKeyWithoutATableShowsInBracketsCutTo253Characters) {
    EXPECT_EQ(UI().GetStringTable(), nullptr);
    EXPECT_EQ(GetUIText("UI_BACK"), L"[UI_BACK]");
    const std::string longKey(300, 'K');
    const std::wstring text = GetUIText(longKey);
    EXPECT_EQ(text, L"[" + std::wstring(253, L'K') + L"]");
    // Each text is a copy of its own.
    EXPECT_EQ(GetUIText("UI_BACK"), L"[UI_BACK]");
    EXPECT_EQ(text.size(), 255u);
}

TEST_F(UIInputTest, CodesWithoutANameShowTheUnboundText) {
    // The fake keyboard names no key: only the three buttons are in the table.
    ASSERT_EQ(Input().GetKeyNames().size(), 3u);
    EXPECT_EQ(Input().GetKeyName(0), L"[UI_UNBOUND]");
    EXPECT_EQ(Input().GetKeyName(-1), L"[UI_UNBOUND]");
    EXPECT_EQ(Input().GetKeyName(30), L"[UI_UNBOUND]");
    EXPECT_EQ(Input().GetKeyName(UIInput::kRightButtonCode), L"[UI_MOUSE_RMB]");
    EXPECT_TRUE(Input().IsKnownKey(-1));
    EXPECT_TRUE(Input().IsKnownKey(1002));
    EXPECT_FALSE(Input().IsKnownKey(30));
    EXPECT_FALSE(Input().IsKnownKey(0));
}

namespace {

// The interface's input over the headless backend's keyboard, which names its keys.
class KeyNameTest : public UIFixture {
protected:
    void BeforeResources() override {
        plat::headless_input::Reset();
        plat::RegisterWindowClass({"KeyNameTest", 0, plat::DefaultWindowProc, 0, nullptr, plat::StockBrush::None});
        plat::CreateWindowArgs args;
        args.className = "KeyNameTest";
        m_Window = plat::CreateNativeWindow(args);
        DirectInput::Instance();
        named = DirectInputCreateKeyboard(m_Window, 0, 16, plat::kKeyboardFormat);
        host.keyboard = [this] { return named; };
    }
    void TearDown() override {
        UIFixture::TearDown();
        DirectInput::DestroyInstance();
        if (m_Window) plat::DestroyNativeWindow(m_Window);
    }
    plat::WindowHandle m_Window = nullptr;
    DIDevice* named = nullptr;
};

}  // namespace

TEST_F(KeyNameTest, TheTableHoldsTheKeyboardsNamesOfTheNinetyKeysInOrderThenTheButtons) {
    ASSERT_NE(named, nullptr);
    const auto& names = Input().GetKeyNames();
    ASSERT_EQ(names.size(), 93u);
    ASSERT_EQ(UIInput::NamedKeys().size(), 90u);
    for (size_t i = 0; i < 90; ++i) {
        EXPECT_EQ(names[i].first, UIInput::NamedKeys()[i]);
        std::string expected;
        ASSERT_TRUE(named->GetKeyName(static_cast<uint32_t>(names[i].first), expected));
        EXPECT_EQ(names[i].second, std::wstring(expected.begin(), expected.end()));
    }
    EXPECT_EQ(names[90].first, UIInput::kLeftButtonCode);
    EXPECT_EQ(names[92].second, L"[UI_MOUSE_MMB]");
    // The first entry of a code answers.
    std::string a;
    ASSERT_TRUE(named->GetKeyName(30, a));
    EXPECT_EQ(Input().GetKeyName(30), std::wstring(a.begin(), a.end()));
    EXPECT_TRUE(Input().IsKnownKey(88));
    // A scan code outside the list has no name here.
    EXPECT_FALSE(Input().IsKnownKey(100));
    EXPECT_EQ(Input().GetKeyName(100), L"[UI_UNBOUND]");
}

TEST_F(UIInputTest, ALoadedTableGivesItsTextsAndItsOwnTextForAKeyItLacks) {
    std::filesystem::create_directories(m_Root.Path() + "/strings/lang_english");
    std::string units = "\xFF\xFE";
    for (const char c : std::string("UI_BACK\tBack\r\nUI_MOUSE_RMB\tRight button\r\n")) units += {c, '\0'};
    std::ofstream(m_Root.Path() + "/strings/lang_english/ui_test.txt", std::ios::binary) << units;
    Write(UIManager::kStringTableScript, "class_ResourceStringTable:\n{\n\t__GUID: { \"UIStringTable\" }\n"
                                         "\tFilename: { \"ui_test.txt\" }\n}\n");
    UI().LoadStringTable();
    ResourceStringTable* table = UI().GetStringTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(GetUIText("UI_BACK"), L"Back");
    EXPECT_EQ(GetUIText("UI_NOT_THERE"), L"No String Table Entry Found");
    // Binding again keeps the table.
    UI().LoadStringTable();
    EXPECT_EQ(UI().GetStringTable(), table);
    UIManager::DestroyInstance();
    delete table;
    // Without the manager's table: the key in brackets.
    EXPECT_EQ(GetUIText("UI_BACK"), L"[UI_BACK]");
}
