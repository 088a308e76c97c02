// UIWidgetVScrollList: a vertical list of text rows, each carrying a key, in a frame with a
// column of four arrows at its right (page up, up, down, page down). A fixed number of rows is
// in view; the selected one is shown by a bar and always lies in view. Rows are chosen by a
// click; a double click also reports the row as chosen for that frame. Only the rows in view are
// placed and drawn, so a long list costs a frame no more than a short one: the rows are kept as
// plain keys and texts, and one text element for each place in view shows whichever row is there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/screen/TextElement.h"
#include "ui/UIWidget.h"

class UIQuad;

class UIWidgetVScrollList : public UIWidget {
public:
    static constexpr UIColour kFrameColour{0.31f, 0.39f, 0.43f, 1.0f};
    static constexpr UIColour kBackgroundColour{0.0f, 0.0f, 0.0f, 0.75f};
    static constexpr UIColour kArrowNormal{0.0f, 0.0f, 0.0f, 0.75f};
    static constexpr UIColour kArrowHover{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr UIColour kMoreColour{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr float kBorder = 2.0f;
    static constexpr int32_t kPanelAtlas[4] = {2, 2, 8, 8};
    static constexpr uint32_t kRowTextFlags = 17;  // left, centred on y, no shadow
    static constexpr float kRowTextScale = 0.5f;

    explicit UIWidgetVScrollList(int32_t id);
    ~UIWidgetVScrollList() override;

    // The frame at (x, y), rows of the given size, so many in view.
    void SetLayout(float x, float y, float depth, float rowWidth, float rowHeight, uint32_t visibleRows);
    void AddItem(int32_t key, const std::wstring& text);
    // Deletes every row; the selection goes back to the first row (the view follows it at the
    // next update or draw, unless the selection moves back into the old view first).
    void Clear();

    uint32_t GetSelection() const { return selected; }
    // The row becomes the selected one (and comes into view), with the changed bit; the current
    // one, or an index past the list, changes nothing.
    void SetSelection(uint32_t index);
    // The first row of the key (of the text), or the first row when none has it.
    void SelectByKey(int32_t key);
    void SelectByText(const std::wstring& text);
    // The selected row's key, or -1 when the list is empty; its text, or the empty text.
    int32_t GetSelectedKey() const;
    std::wstring GetSelectedText() const;
    size_t GetRowCount() const { return keys.size(); }
    // The text element that showed the row at the last draw, or null for a row out of view.
    const TextElement* GetShownText(uint32_t index) const;
    uint32_t GetFirstVisibleRow() const { return firstVisible; }
    uint32_t GetVisibleRows() const { return visibleRows; }

    int32_t Update() override;
    void GetBounds(FloatRect& bounds) const override;
    bool FadeIn() override;
    bool FadeOut() override;
    void Draw() override;

    // The arrows' steps.
    void StepUp();
    void StepDown();
    void PageUp();
    void PageDown();

    // Set for the frame in which a row was double-clicked.
    bool chosen = false;
    std::unique_ptr<UIQuad> frame, background, upArrow, downArrow, pageUpArrow, pageDownArrow, moreAbove, moreBelow,
        selectionBar;

private:
    // The selected row in view, and no view past the last row.
    void ClampView();

    // The rows, in the order added: a key and a text each.
    std::vector<int32_t> keys;
    std::vector<std::wstring> texts;
    // One text element a place in view, from the top.
    std::vector<TextElement> shown;
    float originX = 0.0f, originY = 0.0f;
    float rowWidth = 0.0f, rowHeight = 0.0f;
    float rowTextX = 0.0f, firstRowTextY = 0.0f;
    uint32_t visibleRows = 0;
    uint32_t selected = 0;
    uint32_t firstVisible = 0;
};
