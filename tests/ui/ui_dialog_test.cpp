// The modal dialogs: the layout of the caption, the lines and the buttons inside a frame 20 units
// wider than them, the answers (-1 for a notice, the two values given for a question, 0 keeping
// it open), and, installed in the manager, the screen frozen and not drawn while the dialog
// lives, the pointer shown, the requests waiting, and the level behind hidden until it goes.
#include <gtest/gtest.h>

#include <memory>

#include "tests/ui/UIFixture.h"
#include "ui/UIDialog.h"
#include "ui/UIQuad.h"
#include "ui/UIScreen.h"
#include "ui/UIWidgetText.h"

namespace {

class UIDialogTest : public UIFixture {
protected:
    // Select over the button, then one update of the dialog.
    static int32_t Choose(UIDialog& dialog, const UIWidgetTextButton& button) {
        FloatRect bounds;
        button.GetBounds(bounds);
        PointAt((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
        Input().select = true;
        const int32_t answer = dialog.Update();
        Input().Reset();
        return answer;
    }
    static FloatRect Bounds(const UIWidget& widget) {
        FloatRect bounds;
        widget.GetBounds(bounds);
        return bounds;
    }
};

// A screen that shows the level behind it and notes the dialog's answers.
class ResultsScreen : public UIScreen {
public:
    ResultsScreen() : UIScreen(40) {}
    void Enter() override {
        UIScreen::Enter();
        UIManager::Instance().showLevelBehind = true;
    }
    int32_t Update() override {
        ++updates;
        return UIScreen::Update();
    }
    void Draw() override {
        ++draws;
        UIScreen::Draw();
    }
    void OnDialogResult(int32_t result) override { answers.push_back(result); }
    int updates = 0, draws = 0;
    std::vector<int32_t> answers;
};

}  // namespace

TEST_F(UIDialogTest, AContinueDialogStandsItsContentsOneUnderTheOtherInsideItsFrame) {
    UIDialogContinue dialog(L"Signal lost");
    dialog.AddLine(L"The relay at Hollowmere is silent.");
    EXPECT_EQ(dialog.GetCaption()->text.text, L"Signal lost");
    EXPECT_FLOAT_EQ(dialog.GetCaption()->text.y, 250.0f);
    ASSERT_EQ(dialog.GetLines().size(), 1u);
    EXPECT_FLOAT_EQ(dialog.GetLines()[0]->text.y, 280.0f);
    EXPECT_FLOAT_EQ(dialog.GetLines()[0]->text.scale, 0.75f);
    EXPECT_FLOAT_EQ(dialog.GetButton()->label.y, 315.0f);
    EXPECT_FLOAT_EQ(dialog.GetButton()->label.x, 512.0f);
    EXPECT_EQ(dialog.GetButton()->label.text, L"[UI_CONTINUE]");
    // The frame: 20 above the caption's top to 20 below the button's bottom, over the widest.
    const FloatRect caption = Bounds(*dialog.GetCaption()), line = Bounds(*dialog.GetLines()[0]),
                    button = Bounds(*dialog.GetButton());
    FloatRect frame;
    dialog.GetFrame()->GetQuad().GetBounds(frame);
    EXPECT_FLOAT_EQ(frame.top, caption.top - 20.0f - 0.5f);
    EXPECT_FLOAT_EQ(frame.bottom, button.bottom + 20.0f - 0.5f);
    EXPECT_FLOAT_EQ(frame.left, std::min({caption.left, line.left, button.left}) - 20.0f - 0.5f);
    EXPECT_FLOAT_EQ(frame.right, std::max({caption.right, line.right, button.right}) + 20.0f - 0.5f);
    FloatRect corner;
    dialog.GetBottomRightCorner()->GetQuad().GetBounds(corner);
    EXPECT_FLOAT_EQ(corner.right, frame.right);
    EXPECT_FLOAT_EQ(corner.left, frame.right - 64.0f);
    // A second line moves the button 25 down, and the frame with it.
    dialog.AddLine(L"Fall back to the gate.");
    EXPECT_FLOAT_EQ(dialog.GetLines()[1]->text.y, 305.0f);
    EXPECT_FLOAT_EQ(dialog.GetButton()->label.y, 340.0f);
    FloatRect grown;
    dialog.GetFrame()->GetQuad().GetBounds(grown);
    EXPECT_FLOAT_EQ(grown.bottom, frame.bottom + 25.0f);
    // Four quads: the backdrop (the top three quarters of its picture), the frame, two corners.
    ASSERT_EQ(dialog.GetQuads().size(), 4u);
    EXPECT_FLOAT_EQ(dialog.GetQuads()[0]->GetQuad().v[2], 0.75f);
    EXPECT_FLOAT_EQ(dialog.GetFrame()->GetQuad().alpha[1], 0.0f);
    EXPECT_FLOAT_EQ(dialog.GetFrame()->GetQuad().alpha[2], 1.0f);
}

TEST_F(UIDialogTest, TheButtonsAnswerAndZeroKeepsTheDialogOpen) {
    UIDialogContinue notice(L"Saved");
    notice.AddLine(L"Checkpoint written.");
    EXPECT_EQ(notice.Update(), 0);
    EXPECT_EQ(Choose(notice, *notice.GetButton()), -1);

    UIDialogYesNo question(L"Leave the level?", 3, 4);
    question.AddLine(L"Unsaved progress is lost.");
    EXPECT_FLOAT_EQ(question.GetYesButton()->label.x, 487.0f);
    EXPECT_FLOAT_EQ(question.GetNoButton()->label.x, 537.0f);
    EXPECT_FLOAT_EQ(question.GetNoButton()->label.y, 315.0f);
    EXPECT_EQ(Choose(question, *question.GetYesButton()), 3);
    EXPECT_EQ(Choose(question, *question.GetNoButton()), 4);
    // Made with answers of 0, its buttons never close it.
    UIDialogYesNo stuck(L"Stuck", 0, 0);
    stuck.AddLine(L"Either way.");
    EXPECT_EQ(Choose(stuck, *stuck.GetYesButton()), 0);
    EXPECT_EQ(Choose(stuck, *stuck.GetNoButton()), 0);
}

TEST_F(UIDialogTest, WhileADialogIsOpenOnlyItRunsTheRequestsWaitAndTheLevelBehindIsHidden) {
    auto owned = std::make_unique<ResultsScreen>();
    ResultsScreen* screen = owned.get();
    UI().AddScreen(std::move(owned));
    UI().ShowScreen(40);
    for (int i = 0; i < 4 && UI().GetState() != UIManager::kStateActive; ++i) Frame(1.0f);
    ASSERT_TRUE(UI().showLevelBehind);
    auto* dialog = new UIDialogYesNo(L"Quit?", 1, 2);
    dialog->AddLine(L"The run ends.");
    UI().SetDialog(dialog);
    EXPECT_FALSE(UI().showLevelBehind);
    const int updates = screen->updates, draws = screen->draws;
    // A request made while the dialog is open waits for it.
    UI().CloseUI(0);
    Frame(1.0f);
    UI().Render();
    EXPECT_EQ(screen->updates, updates);
    EXPECT_EQ(screen->draws, draws);
    EXPECT_EQ(UI().GetScreen(), screen);
    EXPECT_TRUE(UI().IsVisible());
    // The pointer shows over the dialog, whatever the screen's state.
    UI().GetCursor()->Draw();
    EXPECT_EQ(UI().GetQueuedQuads().size(), 1u);
    UI().Render();
    // The answer reaches the screen, the level shows again, and the close goes on.
    FloatRect bounds;
    dialog->GetNoButton()->GetBounds(bounds);
    PointAt((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    Input().select = true;
    Frame(1.0f);
    EXPECT_EQ(screen->answers, (std::vector<int32_t>{2}));
    EXPECT_EQ(UI().GetDialog(), nullptr);
    EXPECT_TRUE(UI().showLevelBehind);
    for (int i = 0; i < 4 && UI().IsVisible(); ++i) Frame(1.0f);
    EXPECT_FALSE(UI().IsVisible());
}
