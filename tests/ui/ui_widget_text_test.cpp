// The text widgets: the button's pointer test (strictly inside its measured text), activation by
// select for one frame, the disabled look, the fades of the button and the static text, the
// text box's lines shown at once, and each widget's texts queued on its font.
#include <gtest/gtest.h>

#include <memory>

#include "render/screen/RenFont.h"
#include "resources/ResourceStringTable.h"
#include "tests/ui/UIFixture.h"
#include "ui/TextBox.h"
#include "ui/UIInput.h"
#include "ui/UIWidgetText.h"

namespace {

// The tests drive the widgets by hand, one step at a time. PointAt and the select flag set the
// input that the next Update reads, and Frame sets the time step by which each FadeIn or FadeOut
// call moves the alpha, answering true once the end is reached. Draw only queues pointers to a
// widget's text elements on a font, and the manager's Render turns the queues into batches and
// empties them.
class TextWidgetTest : public UIFixture {
protected:
    // A button "OK" centred on (100, 50): 16 by 16 units.
    static std::unique_ptr<UIWidgetTextButton> Button() {
        auto button = std::make_unique<UIWidgetTextButton>(1001, L"OK", 0x52);
        button->label.SetPosition(100.0f, 50.0f, 0.0f);
        return button;
    }
};

}  // namespace

TEST_F(TextWidgetTest, TheButtonIsUnderThePointerStrictlyInsideItsText) {
    auto button = Button();
    FloatRect bounds;
    button->GetBounds(bounds);
    ASSERT_FLOAT_EQ(bounds.right - bounds.left, 2 * kGlyph);
    // The points come from the measured bounds, so the edge rows lie exactly on an edge, and the
    // middle of the other axis keeps that edge the only reason for a miss.
    const float midX = (bounds.left + bounds.right) / 2, midY = (bounds.top + bounds.bottom) / 2;
    struct Case {
        const char* what;
        float x, y;
        bool over;
    } cases[] = {
        {"middle", midX, midY, true},
        {"just inside the left edge", bounds.left + 0.01f, midY, true},
        {"on the left edge", bounds.left, midY, false},
        {"on the right edge", bounds.right, midY, false},
        {"on the top edge", midX, bounds.top, false},
        {"on the bottom edge", midX, bounds.bottom, false},
        {"just inside the bottom edge", midX, bounds.bottom - 0.01f, true},
        {"elsewhere", 512.0f, 384.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PointAt(c.x, c.y);
        button->Update();
        // One button goes through all the rows, so Update must also clear the bit: the second row
        // leaves it highlighted and the third, on the left edge, must find it off.
        EXPECT_EQ((button->flags & UIWidget::kHighlighted) != 0, c.over);
        const UIColour& colour = c.over ? UIWidget::kLabelHighlighted : UIWidget::kLabelNormal;
        EXPECT_FLOAT_EQ(button->label.red, colour.red);
        EXPECT_FLOAT_EQ(button->label.alpha, colour.alpha);
    }
}

TEST_F(TextWidgetTest, SelectOverTheButtonActivatesItForThatFrameOnly) {
    auto button = Button();
    struct Case {
        const char* what;
        bool over, select, disabled, activated;
    } cases[] = {
        {"select over it", true, true, false, true},
        {"select elsewhere", false, true, false, false},
        {"over it without select", true, false, false, false},
        {"disabled", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        button->SetDisabled(c.disabled);
        // The text is 16 units wide around x = 100, so 300 is well clear of it at the same height.
        PointAt(c.over ? 100.0f : 300.0f, 50.0f);
        Input().select = c.select;
        button->Update();
        EXPECT_EQ((button->flags & UIWidget::kActivated) != 0, c.activated);
        // A disabled button never highlights and shows the disabled look.
        if (c.disabled) {
            EXPECT_EQ(button->flags & UIWidget::kHighlighted, 0u);
            EXPECT_FLOAT_EQ(button->label.alpha, UIWidget::kLabelDisabled.alpha);
        }
        // Only the input is reset. In the first row the pointer is still over the button, so the
        // second Update must drop the activated bit for want of a select.
        Input().Reset();
        button->Update();
        EXPECT_EQ(button->flags & UIWidget::kActivated, 0u);
    }
}

TEST_F(TextWidgetTest, TheButtonFadesInToItsRestingLookAndOutToNothing) {
    struct Case {
        const char* what;
        bool disabled;
        UIColour resting;
    } cases[] = {
        {"enabled", false, UIWidget::kLabelNormal},
        {"disabled", true, UIWidget::kLabelDisabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new button for each row, because the fade has to start from alpha 0.
        auto button = Button();
        button->SetDisabled(c.disabled);
        EXPECT_FLOAT_EQ(button->label.alpha, 0.0f);
        // 0.1 s a frame at 4 alpha units a second.
        Frame(0.1f);
        EXPECT_FALSE(button->FadeIn());
        EXPECT_FLOAT_EQ(button->label.alpha, 0.4f);
        // The colour is at its resting value from the first step; the alpha alone climbs.
        EXPECT_FLOAT_EQ(button->label.red, c.resting.red);
        bool done = false;
        // Three more steps could add 1.2 to the 0.4 reached, so the alpha must stop at the resting
        // value and not run past it.
        for (int i = 0; i < 3 && !done; ++i) done = button->FadeIn();
        EXPECT_TRUE(done);
        EXPECT_FLOAT_EQ(button->label.alpha, c.resting.alpha);
        // A finished fade keeps answering true when it is called again.
        EXPECT_TRUE(button->FadeIn());
        // One step takes off 0.4, which is less than the resting alpha in both rows, so the fade
        // out cannot be done yet.
        EXPECT_FALSE(button->FadeOut());
        done = false;
        for (int i = 0; i < 3 && !done; ++i) done = button->FadeOut();
        EXPECT_TRUE(done);
        EXPECT_FLOAT_EQ(button->label.alpha, 0.0f);
    }
}

TEST_F(TextWidgetTest, AStaticTextFadesItsAlphaOnly) {
    UIWidgetStaticText text(1001, L"Ridge", 0x51);
    text.text.SetColour(0.5f, 0.25f, 1.0f, 0.0f);
    // At 4 alpha units a second a 0.2 s frame moves the alpha by 0.8: in from 0 to 0.8, then 1.6
    // held to 1; out from 1 to 0.2, then held at 0.
    Frame(0.2f);
    EXPECT_FALSE(text.FadeIn());
    EXPECT_FLOAT_EQ(text.text.alpha, 0.8f);
    EXPECT_TRUE(text.FadeIn());
    EXPECT_FLOAT_EQ(text.text.alpha, 1.0f);
    EXPECT_FLOAT_EQ(text.text.red, 0.5f);
    EXPECT_FLOAT_EQ(text.text.green, 0.25f);
    EXPECT_FALSE(text.FadeOut());
    EXPECT_TRUE(text.FadeOut());
    EXPECT_FLOAT_EQ(text.text.alpha, 0.0f);
    EXPECT_EQ(text.Update(), 0);
}

TEST_F(TextWidgetTest, ATextBoxShowsItsLinesAtOnceFromItsTop) {
    UIWidgetTextBox box(1002, 78, 134, 508, 658,
                        UIManager::Instance().GetFont(UIManager::kSecondFont), 1.0f);
    // An entry without a table shows its key in brackets.
    ResourcePtr<ResourceStringTable> entry;
    entry.SetKey(InternedName("BRIEF_RIDGE"));
    // The colour is given here in 0 to 255 and kept on the line as 0 to 1, so the alpha of 255
    // reads back below as 1.
    box.AddText(entry, 255.0f, 255.0f, 255.0f, 255.0f, 10.0);
    ASSERT_EQ(box.GetBox().GetLines().size(), 1u);
    // The first call already answers true, with the line at full alpha: the box has no fade to
    // step through, and FadeOut below ends at once as well.
    EXPECT_TRUE(box.FadeIn());
    // This points into the box's own line and is read again after the long frame, which works
    // because the line is kept.
    const HudTextElement* line = box.GetBox().GetLines().front()->GetElement();
    EXPECT_EQ(line->text, L"[BRIEF_RIDGE]");
    EXPECT_FLOAT_EQ(line->alpha, 1.0f);
    // 30 seconds is well past the 10.0 given to AddText, so a line that aged would be gone by now.
    Frame(30.0f);
    box.Update();
    // A static box never ages its lines.
    EXPECT_EQ(box.GetBox().GetLines().size(), 1u);
    EXPECT_FLOAT_EQ(line->x, 78.0f);
    EXPECT_EQ(line->y, box.GetBox().FirstLineY());
    EXPECT_TRUE(box.FadeOut());
}

TEST_F(TextWidgetTest, EachWidgetQueuesItsTextsOnItsFontUntilTheNextRender) {
    UIManager& ui = UIManager::Instance();
    auto button = Button();
    UIWidgetStaticText first(1002, L"Ridge", 0x51);
    // This sends the text to the first font, where the button's label goes without being told; the
    // text below leaves the flag alone and lands on the second.
    first.firstFont = true;
    UIWidgetStaticText second(1003, L"Gully", 0x51);
    UIWidgetTextBox box(1004, 0, 0, 400, 400, ui.GetFont(UIManager::kSecondFont), 1.0f);
    ResourcePtr<ResourceStringTable> entry;
    // Even an entry with no key set adds a line, which gives the box one text to queue.
    box.AddText(entry, 255.0f, 255.0f, 255.0f, 255.0f, 10.0);
    UIWidgetStaticText hidden(1005, L"Hollow", 0x51);
    // An invisible widget is drawn with the others and must leave no text in either queue.
    hidden.visible = false;
    // The casts give the list a single element type. The order here is the order expected in each
    // queue.
    for (UIWidget* widget : {static_cast<UIWidget*>(button.get()), static_cast<UIWidget*>(&first),
                             static_cast<UIWidget*>(&second), static_cast<UIWidget*>(&box),
                             static_cast<UIWidget*>(&hidden)})
        widget->Draw();
    // The comparison is by address: the queue holds pointers to the widgets' own elements, so the
    // widgets must live until Render has run.
    EXPECT_EQ(ui.GetQueuedTexts(UIManager::kFirstFont),
              (std::vector<TextElement*>{&button->label, &first.text}));
    EXPECT_EQ(
        ui.GetQueuedTexts(UIManager::kSecondFont),
        (std::vector<TextElement*>{&second.text, box.GetBox().GetLines().front()->GetElement()}));
    // Draws recorded so far are thrown away, so that the count below is that of Render alone: two
    // batches for four texts.
    TakeDraws();
    ui.Render();
    // One batch of each font.
    EXPECT_EQ(TakeDraws().size(), 2u);
    EXPECT_TRUE(ui.GetQueuedTexts(UIManager::kFirstFont).empty());
    EXPECT_TRUE(ui.GetQueuedTexts(UIManager::kSecondFont).empty());
}
