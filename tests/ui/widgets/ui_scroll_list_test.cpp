// The scroll list: its geometry, the answers of an empty list, clicks on rows (a single click,
// a double click, below the rows), the arrows' steps and pages over a list longer than its view,
// the indicators of hidden rows, selection by index, key and text, and a refill that keeps the
// selected row in view.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/ui/UIFixture.h"
#include "ui/UIQuad.h"
#include "ui/widgets/UIWidgetVScrollList.h"

namespace {

class ScrollListTest : public UIFixture {
protected:
    void BeforeResources() override {
        for (const char* arrow : {"ui_arrow_up.dds", "ui_arrow_down.dds", "ui_dblarrow_up.dds", "ui_dblarrow_down.dds",
                                  "ui_more_up.dds", "ui_more_down.dds"})
            Picture(arrow, 32, 32);
    }
    // A list at (100, 100) of rows 300 by 20, ten in view, with `count` rows keyed 100 + i.
    static std::unique_ptr<UIWidgetVScrollList> List(int count, uint32_t inView = 10) {
        auto list = std::make_unique<UIWidgetVScrollList>(1001);
        list->SetLayout(100.0f, 100.0f, 0.0f, 300.0f, 20.0f, inView);
        for (int i = 0; i < count; ++i) list->AddItem(100 + i, L"Row " + std::to_wstring(i));
        return list;
    }
    static void Click(UIWidgetVScrollList& list, float x, float y, bool twice = false) {
        PointAt(x, y);
        Input().select = true;
        Input().doubleClick = twice;
        list.Update();
        Input().Reset();
        Input().doubleClick = false;
    }
    static void ClickOn(UIWidgetVScrollList& list, const UIQuad& quad) {
        FloatRect bounds;
        quad.GetBounds(bounds);
        Click(list, (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    }
    // Row i of the view's middle.
    static float RowY(int i) { return 104.0f + 20.0f * float(i) + 10.0f; }
    // Whether the indicator was queued by a draw.
    static bool Queued(const UIQuad& quad) {
        for (const UIQuad* queued : UI().GetQueuedQuads())
            if (queued == &quad) return true;
        return false;
    }
};

}  // namespace

TEST_F(ScrollListTest, TheLayoutPlacesTheFrameTheArrowsTheIndicatorsAndTheRows) {
    auto list = List(3);
    const auto bounds = [](const UIQuad& quad) {
        FloatRect r;
        quad.GetBounds(r);
        return FloatRect{r.left + 0.5f, r.top + 0.5f, r.bottom + 0.5f, r.right + 0.5f};
    };
    // B = 100 + 10 x 20 + 8 = 308; A = 100 + 300 + 8 = 408.
    EXPECT_EQ(bounds(*list->frame), (FloatRect{100, 100, 308, 434}));
    EXPECT_EQ(bounds(*list->background), (FloatRect{102, 102, 306, 406}));
    EXPECT_EQ(bounds(*list->pageUpArrow), (FloatRect{408, 104, 152, 432}));
    EXPECT_EQ(bounds(*list->upArrow), (FloatRect{408, 154, 178, 432}));
    EXPECT_EQ(bounds(*list->downArrow), (FloatRect{408, 230, 254, 432}));
    EXPECT_EQ(bounds(*list->pageDownArrow), (FloatRect{408, 256, 304, 432}));
    EXPECT_EQ(bounds(*list->moreAbove), (FloatRect{382, 90, 106, 398}));
    EXPECT_EQ(bounds(*list->moreBelow), (FloatRect{382, 302, 318, 398}));
    // The arrows show their whole pictures.
    EXPECT_FLOAT_EQ(list->upArrow->u[2], 1.0f);
    list->Draw();
    const TextElement* second = list->GetShownText(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->text, L"Row 1");
    EXPECT_FLOAT_EQ(second->x, 106.0f);
    EXPECT_FLOAT_EQ(second->y, 104.0f + 10.0f + 20.0f);
    EXPECT_EQ(second->flags, 17u);
    EXPECT_FLOAT_EQ(second->scale, 0.5f);
    UI().Render();
}

TEST_F(ScrollListTest, AnEmptyListAnswersNothingAndIgnoresClicks) {
    auto list = List(0);
    EXPECT_EQ(list->GetSelectedKey(), -1);
    EXPECT_EQ(list->GetSelectedText(), L"");
    ClickOn(*list, *list->pageDownArrow);
    Click(*list, 200.0f, RowY(0), true);
    EXPECT_EQ(list->flags & UIWidget::kChanged, 0u);
    EXPECT_FALSE(list->chosen);
    list->Draw();
    // The frame, the background and the four arrows only.
    EXPECT_EQ(UI().GetQueuedQuads().size(), 6u);
    UI().Render();
    // Emptied after use: the answers of an empty list again.
    auto used = List(5);
    used->SetSelection(3);
    used->Clear();
    EXPECT_EQ(used->GetSelectedKey(), -1);
    EXPECT_EQ(used->GetSelection(), 0u);
}

TEST_F(ScrollListTest, ClicksOnTheRows) {
    struct Case {
        const char* what;
        uint32_t selectedBefore;
        int row;
        bool twice;
        uint32_t selectedAfter;
        bool changed, chosen;
    } cases[] = {
        {"a click on another row", 0, 2, false, 2, true, false},
        {"a click on the selected row", 2, 2, false, 2, false, false},
        {"a double click on the selected row", 2, 2, true, 2, true, true},
        {"a double click on another row", 0, 1, true, 1, true, true},
        {"below a short list's rows", 1, 6, false, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = List(4);
        list->SetSelection(c.selectedBefore);
        list->Update();
        Click(*list, 200.0f, RowY(c.row), c.twice);
        EXPECT_EQ(list->GetSelection(), c.selectedAfter);
        EXPECT_EQ((list->flags & UIWidget::kChanged) != 0, c.changed);
        EXPECT_EQ(list->chosen, c.chosen);
        // Both last one frame.
        list->Update();
        EXPECT_FALSE(list->chosen);
    }
}

TEST_F(ScrollListTest, TheArrowsPageAndStepThroughAListLongerThanItsView) {
    auto list = List(25);
    struct Step {
        const char* what;
        int arrow;  // 0 page up, 1 up, 2 down, 3 page down
        uint32_t selected, first;
    } steps[] = {
        {"page down selects the last row in view", 3, 9, 0},
        {"again: a page further", 3, 19, 10},
        {"again: to the last row", 3, 24, 15},
        {"page down at the end stays", 3, 24, 15},
        {"up one", 1, 23, 15},
        {"page up jumps to the first in view", 0, 15, 15},
        {"then pages", 0, 5, 5},
        {"down one", 2, 6, 5},
        {"page up jumps", 0, 5, 5},
        {"and pages to the top", 0, 0, 0},
        {"up at the top stays", 1, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const UIQuad* arrows[] = {list->pageUpArrow.get(), list->upArrow.get(), list->downArrow.get(),
                                  list->pageDownArrow.get()};
        ClickOn(*list, *arrows[s.arrow]);
        EXPECT_EQ(list->GetSelection(), s.selected);
        EXPECT_EQ(list->GetFirstVisibleRow(), s.first);
        EXPECT_TRUE(list->flags & UIWidget::kChanged);
        EXPECT_FLOAT_EQ(arrows[s.arrow]->red[0], UIWidgetVScrollList::kArrowHover.red);
    }
}

TEST_F(ScrollListTest, TheIndicatorsShowExactlyWhenRowsAreHidden) {
    struct Case {
        int rows;
        uint32_t select;
        bool above, below;
    } cases[] = {{10, 9, false, false}, {11, 0, false, true}, {11, 10, true, false}, {30, 15, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        auto list = List(c.rows);
        list->SetSelection(c.select);
        list->Draw();
        EXPECT_EQ(Queued(*list->moreAbove), c.above);
        EXPECT_EQ(Queued(*list->moreBelow), c.below);
        UI().Render();
    }
}

TEST_F(ScrollListTest, SelectionByIndexKeyAndText) {
    auto list = List(30);
    list->SetSelection(12);
    EXPECT_EQ(list->GetFirstVisibleRow(), 3u);  // the row comes into view at the bottom
    EXPECT_TRUE(list->flags & UIWidget::kChanged);
    list->Update();
    list->SetSelection(12);  // the current index: nothing
    EXPECT_EQ(list->flags & UIWidget::kChanged, 0u);
    list->SetSelection(30);  // past the list: nothing
    EXPECT_EQ(list->GetSelection(), 12u);
    list->SelectByKey(107);
    EXPECT_EQ(list->GetSelection(), 7u);
    EXPECT_EQ(list->GetSelectedKey(), 107);
    list->SelectByText(L"Row 20");
    EXPECT_EQ(list->GetSelectedText(), L"Row 20");
    list->SelectByKey(999);  // none: the first row
    EXPECT_EQ(list->GetSelection(), 0u);
    list->SetSelection(20);
    list->SelectByText(L"nowhere");
    EXPECT_EQ(list->GetSelection(), 0u);
}

TEST_F(ScrollListTest, ARefillKeepsTheSelectedRowInViewAndShowsNoRowPastTheLast) {
    auto list = List(40);
    list->SetSelection(35);
    ASSERT_EQ(list->GetFirstVisibleRow(), 26u);
    // Filled again with the same rows, the old row selected again: the same part in view.
    list->Clear();
    for (int i = 0; i < 40; ++i) list->AddItem(100 + i, L"Row " + std::to_wstring(i));
    list->SelectByKey(135);
    list->Update();
    EXPECT_EQ(list->GetFirstVisibleRow(), 26u);
    // Filled with fewer rows than the first in view: the view comes back to the selected row.
    list->Clear();
    for (int i = 0; i < 5; ++i) list->AddItem(200 + i, L"Short " + std::to_wstring(i));
    list->Update();
    EXPECT_EQ(list->GetFirstVisibleRow(), 0u);
    list->Draw();
    EXPECT_EQ(UI().GetQueuedTexts(UIManager::kSecondFont).size(), 5u);
    UI().Render();
    ClickOn(*list, *list->downArrow);
    EXPECT_EQ(list->GetSelection(), 1u);
    // A fade out empties the list as the screen leaves.
    Frame(0.1f);
    EXPECT_FALSE(list->FadeOut());
    EXPECT_EQ(list->GetRowCount(), 0u);
}
