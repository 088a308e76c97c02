/*
 * Keeps a selected index and a window of rows over two parallel arrays, and draws that window with
 * a fixed pool of text elements. Update handles the arrows and row clicks, which move the
 * selection through SetSelection or the step methods, and these drag the window along. ClampView
 * restores the link between selection and window at the start of Update and again in Draw, because
 * rows may be cleared or added in between. SetLayout must run before rows can show, as it sizes
 * the pool and sets the row geometry used for both drawing and hit tests.
 */
#include "ui/widgets/UIWidgetVScrollList.h"

#include <algorithm>

#include "render/screen/ScreenSprite.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"

namespace {

std::unique_ptr<UIQuad> PanelQuad(const UIColour& colour) {
    auto quad = std::make_unique<UIQuad>();
    quad->SetAtlasRect(UIWidgetVScrollList::kPanelAtlas);
    quad->SetColour(colour.red, colour.green, colour.blue, 0.0f);
    return quad;
}

// A picture of the interface folder, taken whole.
std::unique_ptr<UIQuad> PictureQuad(const char* name, const UIColour& colour) {
    auto quad = std::make_unique<UIQuad>(UserInterfaceFolderPath() + name);
    // Four corner pairs running round the picture, from (0, 0) to (1, 1), so the whole texture is
    // used.
    quad->SetTexCoords(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f);
    quad->SetColour(colour.red, colour.green, colour.blue, 0.0f);
    return quad;
}

}  // namespace

UIWidgetVScrollList::UIWidgetVScrollList(int32_t id)
    : UIWidget(id),
      frame(PanelQuad(kFrameColour)),
      background(PanelQuad(kBackgroundColour)),
      upArrow(PictureQuad("ui_arrow_up.dds", kArrowNormal)),
      downArrow(PictureQuad("ui_arrow_down.dds", kArrowNormal)),
      pageUpArrow(PictureQuad("ui_dblarrow_up.dds", kArrowNormal)),
      pageDownArrow(PictureQuad("ui_dblarrow_down.dds", kArrowNormal)),
      moreAbove(PictureQuad("ui_more_up.dds", kMoreColour)),
      moreBelow(PictureQuad("ui_more_down.dds", kMoreColour)),
      selectionBar(PanelQuad(kFrameColour)) {}

// Placed here, where UIQuad is complete, so that the unique_ptr members can delete their quads.
UIWidgetVScrollList::~UIWidgetVScrollList() = default;

void UIWidgetVScrollList::SetLayout(float x, float y, float depth, float width, float height, uint32_t rowsInView) {
    rowWidth = width;
    rowHeight = height;
    visibleRows = rowsInView;
    // The 8 is 4 of margin above the rows and 4 below. Ten rows of height 20 at y = 100 give a
    // bottom of 308, with rows from 104 to 304.
    const float bottom = y + static_cast<float>(rowsInView) * height + 8.0f;
    const float arrows = x + width + 8.0f;
    frame->SetRect(x, y, x + width + 34.0f, bottom, depth);
    background->SetRect(x + 2.0f, y + 2.0f, x + width + 6.0f, bottom - 2.0f, depth);
    pageUpArrow->SetRect(arrows, y + 4.0f, arrows + 24.0f, y + 52.0f, depth);
    upArrow->SetRect(arrows, y + 54.0f, arrows + 24.0f, y + 78.0f, depth);
    downArrow->SetRect(arrows, bottom - 78.0f, arrows + 24.0f, bottom - 54.0f, depth);
    pageDownArrow->SetRect(arrows, bottom - 52.0f, arrows + 24.0f, bottom - 4.0f, depth);
    moreAbove->SetRect(x + width - 18.0f, y - 10.0f, x + width - 2.0f, y + 6.0f, depth);
    moreBelow->SetRect(x + width - 18.0f, bottom - 6.0f, x + width - 2.0f, bottom + 10.0f, depth);
    selectionBar->SetRect(x + 4.0f, y + 4.0f, x + 4.0f + width, y + 4.0f + height, depth);
    originX = x + 4.0f;
    originY = y + 4.0f;
    rowTextX = x + 6.0f;
    firstRowTextY = y + 4.0f + height / 2.0f;
    // One element for each place in view. This may reallocate, so pointers from GetShownText do
    // not hold across a new layout.
    shown.resize(rowsInView);
    for (TextElement& text : shown)
        text.Init(std::wstring(), 0.0f, 0.0f, 0.0f, kValueNormal.red, kValueNormal.green, kValueNormal.blue, 1.0f,
                  kRowTextScale, kRowTextFlags);
}

// Both arrays must grow and shrink together, since one index addresses a row's key and its text.
void UIWidgetVScrollList::AddItem(int32_t key, const std::wstring& value) {
    keys.push_back(key);
    texts.push_back(value);
}

void UIWidgetVScrollList::Clear() {
    keys.clear();
    texts.clear();
    selected = 0;
    // The view stays, so that a refill that selects its old row again keeps that part in view;
    // the next update or draw brings the selected row into it (ClampView).
}

void UIWidgetVScrollList::ClampView() {
    if (keys.empty()) {
        firstVisible = 0;
        return;
    }
    selected = std::min<uint32_t>(selected, static_cast<uint32_t>(keys.size() - 1));
    // A refill shorter than the old view would otherwise show no row and have no way back.
    if (firstVisible > selected) firstVisible = selected;
    // With 5 rows in view from row 3 and row 12 selected, 12 > 7 moves the view to start at 8, so
    // it shows 8 to 12. The test for zero visible rows keeps the unsigned subtraction from
    // wrapping.
    if (visibleRows > 0 && selected > firstVisible + visibleRows - 1) firstVisible = selected - visibleRows + 1;
}

void UIWidgetVScrollList::SetSelection(uint32_t index) {
    // Choosing the current row again raises no kChanged, so callers that need the flag regardless
    // set it themselves.
    if (keys.empty() || index >= keys.size() || index == selected) return;
    selected = index;
    if (index < firstVisible) firstVisible = index;
    if (visibleRows > 0 && index > firstVisible + visibleRows - 1) firstVisible = index - visibleRows + 1;
    flags |= kChanged;
}

void UIWidgetVScrollList::SelectByKey(int32_t key) {
    if (keys.empty()) return;
    const auto found = std::find(keys.begin(), keys.end(), key);
    // A missing key falls back to row 0, which counts as a change if another row was selected.
    SetSelection(found == keys.end() ? 0u : static_cast<uint32_t>(found - keys.begin()));
}

void UIWidgetVScrollList::SelectByText(const std::wstring& value) {
    if (texts.empty()) return;
    const auto found = std::find(texts.begin(), texts.end(), value);
    SetSelection(found == texts.end() ? 0u : static_cast<uint32_t>(found - texts.begin()));
}

int32_t UIWidgetVScrollList::GetSelectedKey() const {
    return selected < keys.size() ? keys[selected] : -1;
}

std::wstring UIWidgetVScrollList::GetSelectedText() const {
    return selected < texts.size() ? texts[selected] : std::wstring();
}

const TextElement* UIWidgetVScrollList::GetShownText(uint32_t index) const {
    // The first test also protects the subtraction in the last one, which would wrap for a row
    // above the view. The element belongs to a place, not a row, so after scrolling the same
    // pointer shows another row.
    if (index < firstVisible || index >= keys.size() || index - firstVisible >= shown.size()) return nullptr;
    return &shown[index - firstVisible];
}

void UIWidgetVScrollList::StepUp() {
    if (selected > 0) {
        --selected;
        // A shift of one is enough because the selected row was in view before the step.
        if (selected < firstVisible) --firstVisible;
    }
    // Raised even at the top row, where nothing moves.
    flags |= kChanged;
}

void UIWidgetVScrollList::StepDown() {
    // Written as selected + 1 rather than size() - 1, which would wrap on an empty list.
    if (selected + 1 < keys.size()) {
        ++selected;
        if (selected >= firstVisible + visibleRows) ++firstVisible;
    }
    flags |= kChanged;
}

void UIWidgetVScrollList::PageUp() {
    // The first press goes to the top row in view, the next moves a page. With 5 rows in view from
    // 10 and row 12 selected, it selects 10, then 5 with the view starting at 5.
    if (selected != firstVisible) {
        SetSelection(firstVisible);
        return;
    }
    for (uint32_t step = 0; step < visibleRows; ++step) StepUp();
}

void UIWidgetVScrollList::PageDown() {
    // True when the selection is on the bottom row in view. From rows 10 to 14 with 14 selected,
    // five steps select 19 and show 15 to 19.
    if (firstVisible + visibleRows == selected + 1) {
        for (uint32_t step = 0; step < visibleRows; ++step) StepDown();
        return;
    }
    const size_t last = keys.empty() ? 0 : keys.size() - 1;
    // The limit matters when the list ends inside the view: 3 rows in a view of 5 select min(4, 2)
    // = 2.
    SetSelection(static_cast<uint32_t>(std::min<size_t>(firstVisible + visibleRows - 1, last)));
}

int32_t UIWidgetVScrollList::Update() {
    flags &= ~kChanged;
    chosen = false;
    ClampView();
    if (keys.empty()) return 0;
    UIManager& ui = UIManager::Instance();
    UIInput* input = ui.GetInput();
    // Also covers a missing input, so input can be dereferenced below wherever select is true.
    const bool select = input && input->select;
    struct Arrow {
        UIQuad* quad;
        void (UIWidgetVScrollList::*step)();
    } arrows[] = {{pageUpArrow.get(), &UIWidgetVScrollList::PageUp},
                  {upArrow.get(), &UIWidgetVScrollList::StepUp},
                  {downArrow.get(), &UIWidgetVScrollList::StepDown},
                  {pageDownArrow.get(), &UIWidgetVScrollList::PageDown}};
    for (const Arrow& arrow : arrows) {
        if (PointerIsOver(*arrow.quad)) {
            Paint(*arrow.quad, kArrowHover);
            if (select) {
                (this->*arrow.step)();
                ui.PlayClickSound();
            }
        } else {
            Paint(*arrow.quad, kArrowNormal);
        }
    }
    FloatRect area;
    background->GetBounds(area);
    // With SetLayout's numbers, taking the border off the background leaves exactly the rows'
    // rectangle, so clicks on the margin are ignored.
    area.left += kBorder;
    area.top += kBorder;
    area.right -= kBorder;
    area.bottom -= kBorder;
    if (select && PointerIsOver(area)) {
        for (uint32_t i = 0; i < visibleRows; ++i) {
            const FloatRect row{originX, originY + static_cast<float>(i) * rowHeight,
                                originY + static_cast<float>(i + 1) * rowHeight, originX + rowWidth};
            if (!PointerIsOver(row)) continue;
            // A row past the last selects nothing.
            SetSelection(firstVisible + i);
            if (input->doubleClick) {
                // The first click of the pair has usually selected the row already, and
                // SetSelection then leaves the flag alone, so it is raised here.
                flags |= kChanged;
                chosen = true;
                ui.PlayBeepSound();
            } else {
                ui.PlayClickSound();
            }
            break;
        }
    }
    return 0;
}

void UIWidgetVScrollList::GetBounds(FloatRect& bounds) const {
    frame->GetBounds(bounds);
}

bool UIWidgetVScrollList::FadeIn() {
    bool done = FadeQuadIn(*frame, kFrameColour);
    done = FadeQuadIn(*selectionBar, kFrameColour) && done;
    done = FadeQuadIn(*background, kBackgroundColour) && done;
    for (UIQuad* arrow : {pageUpArrow.get(), upArrow.get(), downArrow.get(), pageDownArrow.get()})
        done = FadeQuadIn(*arrow, kArrowNormal) && done;
    done = FadeQuadIn(*moreAbove, kMoreColour) && done;
    return FadeQuadIn(*moreBelow, kMoreColour) && done;
}

bool UIWidgetVScrollList::FadeOut() {
    // The rows go as the screen starts to leave.
    if (!keys.empty()) Clear();
    bool done = true;
    for (UIQuad* quad : {frame.get(), background.get(), upArrow.get(), downArrow.get(), pageUpArrow.get(),
                         pageDownArrow.get(), moreAbove.get(), moreBelow.get(), selectionBar.get()})
        done = FadeQuadOut(*quad) && done;
    return done;
}

void UIWidgetVScrollList::Draw() {
    if (!visible) return;
    UIManager& ui = UIManager::Instance();
    for (UIQuad* quad : {frame.get(), background.get(), pageUpArrow.get(), pageDownArrow.get(), upArrow.get(),
                         downArrow.get()})
        ui.QueueQuad(quad);
    // Needed before the subtractions below: a selection above the view would make selected -
    // firstVisible wrap.
    ClampView();
    if (keys.empty()) return;
    if (firstVisible > 0) ui.QueueQuad(moreAbove.get());
    if (firstVisible + visibleRows < keys.size()) ui.QueueQuad(moreBelow.get());
    // With originY = 104, rows of 20, row 12 selected and row 10 first, the bar's top is 104 + 2 *
    // 20 = 144.
    const float barTop = originY + static_cast<float>(selected - firstVisible) * rowHeight;
    selectionBar->SetRect(originX, barTop, originX + rowWidth, barTop + rowHeight, 0.0f);
    ui.QueueQuad(selectionBar.get());
    for (uint32_t index = firstVisible; index < firstVisible + visibleRows && index < keys.size(); ++index) {
        TextElement& text = shown[index - firstVisible];
        // While the view stands still the texts match and SetText is skipped; after scrolling,
        // each place takes over its new row's text.
        if (text.text != texts[index]) text.SetText(texts[index]);
        Paint(text, index == selected ? kValueHighlighted : kValueNormal);
        text.SetPosition(rowTextX, firstRowTextY + static_cast<float>(index - firstVisible) * rowHeight, 0.0f);
        ui.QueueText(&text, false);
    }
}
