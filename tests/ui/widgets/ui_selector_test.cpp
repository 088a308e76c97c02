// The option selector: its row's geometry, the arrows stepping through the options without
// wrapping (each click consumed, changed and heard even at an end), no options, selection by
// key, the option text shrunk until it fits between the arrows, and the disabled look.
#include <gtest/gtest.h>

#include <memory>

#include "render/screen/RenFont.h"
#include "tests/ui/UIFixture.h"
#include "ui/UIQuad.h"
#include "ui/widgets/UIWidgetRadioButton.h"

namespace {

class SelectorTest : public UIFixture {
protected:
    // A row from (100, 200) to (600, 230), the arrows 200 apart.
    static std::unique_ptr<UIWidgetRadioButton> Selector(int options) {
        auto selector = std::make_unique<UIWidgetRadioButton>(1001, L"Detail", 81);
        for (int i = 0; i < options; ++i) selector->AddOption(10 * i, L"Level " + std::to_wstring(i));
        selector->FinishSetup();
        selector->SetLayout(100.0f, 200.0f, 600.0f, 230.0f, 0.0f, 200.0f);
        return selector;
    }
    static void ClickOn(UIWidgetRadioButton& selector, const UIQuad& arrow) {
        FloatRect bounds;
        arrow.GetBounds(bounds);
        PointAt((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
        Input().select = true;
        selector.Update();
    }
};

}  // namespace

TEST_F(SelectorTest, TheRowLaysOutItsFrameLabelArrowsAndOptionText) {
    auto selector = Selector(3);
    FloatRect bounds;
    selector->rightArrow->GetBounds(bounds);
    EXPECT_EQ(bounds, (FloatRect{569.5f, 204.5f, 224.5f, 589.5f}));
    selector->leftArrow->GetBounds(bounds);
    EXPECT_EQ(bounds, (FloatRect{349.5f, 204.5f, 224.5f, 369.5f}));  // 600 - 30 - 200 - 20
    EXPECT_FLOAT_EQ(selector->label.x, 110.0f);
    EXPECT_FLOAT_EQ(selector->label.y, 215.0f);
    EXPECT_FLOAT_EQ(selector->optionText.x, (580.0f + 360.0f) / 2.0f);
    EXPECT_EQ(selector->optionText.flags, 82u);
    EXPECT_EQ(selector->optionText.text, L"Level 0");
    EXPECT_EQ(selector->tooltip, L"[UI_LEFTRIGHT_TO_CHANGE]");
}

TEST_F(SelectorTest, TheArrowsStepWithoutWrappingAndEveryClickIsConsumed) {
    struct Case {
        const char* what;
        int options;
        uint32_t start;
        bool right;
        uint32_t after;
        bool changed;
    } cases[] = {
        {"right", 3, 0, true, 1, true},
        {"left", 3, 2, false, 1, true},
        {"left on the first", 3, 0, false, 0, true},
        {"right on the last", 3, 2, true, 2, true},
        {"no options", 0, 0, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto selector = Selector(c.options);
        selector->SetSelection(c.start);
        ClickOn(*selector, c.right ? *selector->rightArrow : *selector->leftArrow);
        EXPECT_EQ(selector->GetSelection(), c.after);
        EXPECT_EQ((selector->flags & UIWidget::kChanged) != 0, c.changed);
        // No widget after it sees the click.
        EXPECT_FALSE(Input().select);
        EXPECT_EQ(selector->optionText.text, c.options ? L"Level " + std::to_wstring(c.after) : L"");
        if (c.options == 0) {
            EXPECT_FLOAT_EQ(selector->leftArrow->red[0], UIWidgetRadioButton::kArrowDimmed.red);
            EXPECT_FLOAT_EQ(selector->rightArrow->red[0], UIWidgetRadioButton::kArrowDimmed.red);
        }
        // The changed bit lasts one update.
        selector->Update();
        EXPECT_EQ(selector->flags & UIWidget::kChanged, 0u);
    }
    // The arrows are lit where they lead somewhere: on the middle option both, on the first
    // the right one only.
    auto selector = Selector(3);
    PointAt(200.0f, 215.0f);
    selector->Update();
    EXPECT_FLOAT_EQ(selector->leftArrow->red[0], UIWidgetRadioButton::kArrowDimmed.red);
    EXPECT_FLOAT_EQ(selector->rightArrow->red[0], UIWidgetRadioButton::kArrowEnabled.red);
    // The cursor keys change nothing.
    Input().direction = UIInput::kRight;
    selector->Update();
    EXPECT_EQ(selector->GetSelection(), 0u);
}

TEST_F(SelectorTest, SelectionByIndexOrKeyChangesNothingForWhatIsNotThere) {
    auto selector = Selector(3);
    selector->SelectByKey(20);
    EXPECT_EQ(selector->GetSelection(), 2u);
    EXPECT_EQ(selector->GetSelectedKey(), 20);
    selector->SelectByKey(99);
    EXPECT_EQ(selector->GetSelection(), 2u);
    selector->SetSelection(3);
    EXPECT_EQ(selector->GetSelection(), 2u);
    EXPECT_EQ(selector->flags & UIWidget::kChanged, 0u);
    EXPECT_EQ(Selector(0)->GetSelectedKey(), -1);
}

TEST_F(SelectorTest, ALongOptionShrinksByTenthsUntilItFitsWithTenToSpare) {
    struct Case {
        const char* what;
        std::wstring text;
        float gap;
        float scale;
    } cases[] = {
        // 8 units a glyph at scale 1: "Level 0" is 42 units at 0.75 in a room of 190.
        {"a short option", L"Level 0", 200.0f, 0.75f},
        // 40 glyphs: 320 units at 1, at most 190: 0.55 is 176 (0.65 is 208).
        {"a long option", std::wstring(40, L'W'), 200.0f, 0.55f},
        // No room at all between the arrows: the scale stops at its least.
        {"no room", L"Level 0", 0.0f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIWidgetRadioButton selector(1001, L"Detail", 81);
        selector.AddOption(0, c.text);
        selector.FinishSetup();
        selector.SetLayout(100.0f, 200.0f, 600.0f, 230.0f, 0.0f, c.gap);
        selector.Draw();
        EXPECT_NEAR(selector.optionText.scale, c.scale, 1e-4f);
        // Every frame starts again from the option scale.
        selector.Draw();
        EXPECT_NEAR(selector.optionText.scale, c.scale, 1e-4f);
        UI().Render();
    }
}

TEST_F(SelectorTest, ADisabledSelectorIsNeverChangedAndFadesToItsDimLook) {
    auto selector = Selector(3);
    selector->SetDisabled(true);
    ClickOn(*selector, *selector->rightArrow);
    EXPECT_EQ(selector->GetSelection(), 0u);
    EXPECT_EQ(selector->flags & (UIWidget::kHighlighted | UIWidget::kChanged), 0u);
    EXPECT_TRUE(Input().select);  // not consumed: the click was not its own
    Input().Reset();
    auto fresh = Selector(3);
    fresh->SetDisabled(true);
    Frame(1.0f);
    EXPECT_TRUE(fresh->FadeIn());
    EXPECT_FLOAT_EQ(fresh->label.alpha, 0.5f);
    EXPECT_FLOAT_EQ(fresh->optionText.alpha, 0.5f);
    EXPECT_FLOAT_EQ(fresh->frame->alpha[0], 0.15f);
    EXPECT_FLOAT_EQ(fresh->leftArrow->alpha[0], 0.5f);
    EXPECT_FLOAT_EQ(fresh->rightArrow->alpha[3], 0.5f);
    EXPECT_TRUE(fresh->FadeOut());
    EXPECT_FLOAT_EQ(fresh->rightArrow->alpha[3], 0.0f);
}
