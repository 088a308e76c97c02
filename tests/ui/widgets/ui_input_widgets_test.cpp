// The widgets that take the input capture, typed into through the headless keyboard: the text
// field (its maximum, a leading blank, Backspace, Escape and Return, two letters in one frame, a
// disabled field) and the binding rows (a third input, an input taken from another row,
// Backspace, Escape, a key without a name, the controller losing the code).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/input/DirectInput.h"
#include "platform/input/HeadlessInput.h"
#include "platform/window/NativeWindow.h"
#include "render/screen/RenFont.h"
#include "tests/ui/UIFixture.h"
#include "ui/UIQuad.h"
#include "ui/widgets/UIWidgetInput.h"

namespace {

class InputWidgetTest : public UIFixture {
protected:
    void BeforeResources() override {
        plat::headless_input::Reset();
        plat::headless_input::SetManualClock(0);
        plat::RegisterWindowClass({"InputWidgetTest", 0, plat::DefaultWindowProc, 0, nullptr, plat::StockBrush::None});
        plat::CreateWindowArgs args;
        args.className = "InputWidgetTest";
        m_Window = plat::CreateNativeWindow(args);
        DirectInput::Instance();
        keys = DirectInputCreateKeyboard(m_Window, 0, 64, plat::kKeyboardFormat);
        buttons = DirectInputCreateMouse(m_Window, 0, 64, plat::kMouseFormat2);
        ASSERT_TRUE(plat::InputSucceeded(keys->Acquire()));
        ASSERT_TRUE(plat::InputSucceeded(buttons->Acquire()));
        host.keyboard = [this] { return keys; };
        host.mouse = [this] { return buttons; };
        host.unbindInput = [this](int32_t code) { unbound.push_back(code); };
    }
    void TearDown() override {
        UIFixture::TearDown();
        DirectInput::DestroyInstance();
        plat::headless_input::Reset();
        if (m_Window) plat::DestroyNativeWindow(m_Window);
    }
    // One frame in which the keys (scan codes) and mouse buttons (1000 + button) go down, then
    // one in which they come up (script times count from the load); the interface polls in each.
    void Tap(const std::vector<int>& codes) {
        std::string script;
        for (const int when : {1, 2})
            for (const int code : codes)
                script += std::to_string(when) +
                          (code >= 1000 ? " mouse " + std::to_string(code - 1000) : " keyboard " + std::to_string(code)) +
                          (when == 1 ? " press\n" : " release\n");
        ASSERT_TRUE(plat::headless_input::LoadScriptText(script));
        for (int frame = 0; frame < 2; ++frame) {
            plat::headless_input::AdvanceClock(1);
            keys->Update();
            buttons->Update();
            Input().Poll();
            Input().Reset();
        }
    }
    // The pointer on the quad and a select: the widget's update starts it.
    template <class Widget>
    void Start(Widget& widget, const UIQuad& quad) {
        FloatRect bounds;
        quad.GetBounds(bounds);
        PointAt((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
        Input().select = true;
        widget.Update();
        Input().Reset();
    }
    static std::unique_ptr<UIWidgetTextEdit> Field(int32_t maximum = 10) {
        auto field = std::make_unique<UIWidgetTextEdit>(1001, L"Name", 81);
        field->SetLayout(100.0f, 100.0f, 400.0f, 130.0f, 0.0f);
        field->maximumLength = maximum;
        return field;
    }
    std::unique_ptr<UIWidgetBindController> Row(int32_t id, float top, int32_t first, int32_t second) {
        auto row = std::make_unique<UIWidgetBindController>(id, L"Jump", 81);
        row->SetLayout(100.0f, top, 600.0f, top + 24.0f, 0.0f);
        row->SetBindings(first, second);
        return row;
    }

    plat::WindowHandle m_Window = nullptr;
    DIDevice* keys = nullptr;
    DIDevice* buttons = nullptr;
    std::vector<int32_t> unbound;
};

constexpr int kA = 30, kB = 48, kZ = 44, kOne = 2, kSpace = 57, kBackspace = 14, kReturn = 28, kEscape = 1;

}  // namespace

TEST_F(InputWidgetTest, SelectStartsEditingWithTheCaptureAndReturnKeepsTheTextAsChanged) {
    auto field = Field();
    Start(*field, *field->inner);
    ASSERT_TRUE(field->IsEditing());
    EXPECT_EQ(Input().GetCaptureWidget(), field.get());
    EXPECT_FALSE(UI().GetCursor()->shown);
    for (const int key : {kB, kOne, kZ}) Tap({key});
    EXPECT_EQ(field->text.text, L"B1Z");
    Tap({kReturn});
    EXPECT_FALSE(field->IsEditing());
    EXPECT_EQ(Input().GetCaptureWidget(), nullptr);
    EXPECT_TRUE(UI().GetCursor()->shown);
    EXPECT_TRUE(field->flags & UIWidget::kChanged);
    // The changed bit stays while the field is under the pointer, not editing.
    field->Update();
    EXPECT_TRUE(field->flags & UIWidget::kChanged);
    PointAt(800.0f, 700.0f);
    field->Update();
    EXPECT_EQ(field->flags & UIWidget::kChanged, 0u);
}

TEST_F(InputWidgetTest, TheTextFieldsTyping) {
    struct Case {
        const char* what;
        std::wstring before;
        int32_t maximum;
        std::vector<std::vector<int>> frames;
        std::wstring after;
    } cases[] = {
        {"an eleventh letter is refused", L"ABCDEFGHIJ", 10, {{kZ}}, L"ABCDEFGHIJ"},
        {"Backspace removes the tenth", L"ABCDEFGHIJ", 10, {{kBackspace}}, L"ABCDEFGHI"},
        {"a leading blank is ignored", L"", 10, {{kSpace}, {kA}}, L"A"},
        {"a blank after a letter", L"", 10, {{kA}, {kSpace}, {kB}}, L"A B"},
        {"Backspace in an empty field", L"", 10, {{kBackspace}}, L""},
        {"two letters in one frame: the first of A to Z", L"", 10, {{kZ, kB}}, L"B"},
        {"a letter wins over Backspace in its frame", L"AB", 10, {{kBackspace, kA}}, L"ABA"},
        {"Escape brings back the text of before", L"WARD", 10, {{kA}, {kBackspace}, {kBackspace}, {kEscape}}, L"WARD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto field = Field(c.maximum);
        field->text.SetText(c.before);
        Start(*field, *field->inner);
        for (const auto& frame : c.frames) Tap(frame);
        EXPECT_EQ(field->text.text, c.after);
    }
}

TEST_F(InputWidgetTest, ANameOfSeveralCharactersIsCutToWhatFits) {
    auto field = Field(10);
    field->text.SetText(L"ABCDEFGH");
    field->Append(L"Num 7");
    EXPECT_EQ(field->text.text, L"ABCDEFGHNu");
    field->Append(L"X");
    EXPECT_EQ(field->text.text, L"ABCDEFGHNu");
}

TEST_F(InputWidgetTest, TheExtraCharactersAreTakenOnlyWhenAllowed) {
    constexpr int kPeriod = 52;
    for (const bool extra : {false, true}) {
        auto field = Field();
        field->extraCharacters = extra;
        Start(*field, *field->inner);
        Tap({kA, kPeriod});
        EXPECT_EQ(field->text.text, extra ? L"A." : L"A");
    }
}

TEST_F(InputWidgetTest, ADisabledFieldStillEditsAndTheCaretFollowsTheText) {
    auto field = Field();
    field->SetDisabled(true);
    Start(*field, *field->inner);
    ASSERT_TRUE(field->IsEditing());
    Tap({kA});
    Tap({kB});
    field->Update();
    FloatRect caret;
    field->caret->GetBounds(caret);
    const FloatRect text = UI().GetFont(UIManager::kSecondFont)->MeasureText(field->text);
    EXPECT_FLOAT_EQ(caret.left, text.right + 2.0f - 0.5f);
    EXPECT_FLOAT_EQ(caret.right, text.right + 18.0f - 0.5f);
    EXPECT_EQ(field->text.text, L"AB");
}

TEST_F(InputWidgetTest, TheBindingRows) {
    constexpr int kF = 33, kG = 34, kH = 35;
    auto jump = Row(1001, 100.0f, kF, kG);
    auto crouch = Row(1002, 130.0f, kH, 0);
    EXPECT_EQ(jump->valueText.text, L"F [UI_OR] G");
    EXPECT_EQ(crouch->valueText.text, L"H");
    EXPECT_EQ(UIWidgetBindController::Registry().size(), 2u);

    // A third input replaces both: the new one first, the second place empty.
    Start(*jump, *jump->frame);
    ASSERT_TRUE(jump->IsWaiting());
    EXPECT_EQ(Input().GetCaptureWidget(), jump.get());
    Tap({kA});
    EXPECT_FALSE(jump->IsWaiting());
    EXPECT_EQ(Input().GetCaptureWidget(), nullptr);
    EXPECT_EQ(jump->firstBinding, kA);
    EXPECT_EQ(jump->secondBinding, 0);
    EXPECT_EQ(jump->valueText.text, L"A");
    // The controller lost the code from every action.
    EXPECT_EQ(unbound, (std::vector<int32_t>{kA}));

    // An input another row holds leaves it there, that row keeping its other input first.
    jump->SetBinding(kG);
    crouch->SetBindings(-1, -1);
    crouch->SetBindings(kF, kG);
    Start(*jump, *jump->frame);
    Tap({kF});
    EXPECT_EQ(crouch->firstBinding, kG);
    EXPECT_EQ(crouch->secondBinding, 0);
    EXPECT_EQ(crouch->valueText.text, L"G");
    // A mouse button takes the free second place.
    Start(*crouch, *crouch->frame);
    Tap({1001});  // the right button
    EXPECT_EQ(crouch->firstBinding, kG);
    EXPECT_EQ(crouch->secondBinding, 1001);
    EXPECT_EQ(crouch->valueText.text, L"G [UI_OR] [UI_MOUSE_RMB]");
    // A row that loses its only input shows the unbound text.
    auto third = Row(1003, 160.0f, kH, 0);
    Start(*crouch, *crouch->frame);
    Tap({kH});
    EXPECT_EQ(third->firstBinding, 0);
    EXPECT_EQ(third->valueText.text, L"[UI_UNBOUND]");

    // Backspace unbinds; Escape changes nothing.
    Start(*jump, *jump->frame);
    Tap({kBackspace});
    EXPECT_EQ(jump->firstBinding, 0);
    EXPECT_EQ(jump->secondBinding, 0);
    EXPECT_EQ(jump->valueText.text, L"[UI_UNBOUND]");
    EXPECT_FALSE(jump->IsWaiting());
    Start(*crouch, *crouch->frame);
    Tap({kEscape});
    EXPECT_FALSE(crouch->IsWaiting());
    EXPECT_EQ(crouch->firstBinding, kH);
    EXPECT_EQ(crouch->secondBinding, 0);
    third.reset();
    EXPECT_EQ(UIWidgetBindController::Registry().size(), 2u);
}

TEST_F(InputWidgetTest, AKeyWithoutANameIsNotBoundAndTheRowKeepsWaiting) {
    constexpr int kNameless = 0x70;  // no name on the headless keyboard
    auto row = Row(1001, 100.0f, 33, 0);
    Start(*row, *row->frame);
    Tap({kNameless});
    EXPECT_TRUE(row->IsWaiting());
    EXPECT_EQ(row->firstBinding, 33);
    EXPECT_TRUE(unbound.empty());
    // While it waits the label pulses and the value dims.
    Frame(0.05f);
    row->Update();
    EXPECT_FLOAT_EQ(row->valueText.alpha, 0.25f);
    Tap({kEscape});
    EXPECT_FALSE(row->IsWaiting());
}
