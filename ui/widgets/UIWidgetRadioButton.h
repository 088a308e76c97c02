// UIWidgetRadioButton: a labelled row that shows one option of a list and steps through the
// list with a left and a right arrow (the option and server screens' settings). The row is a
// translucent frame with the label at its left and the option text centred between the two
// arrows at its right; the list never wraps, and only the arrows change the option (not the
// cursor keys). A long option text is drawn smaller until it fits between the arrows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/screen/TextElement.h"
#include "ui/UIWidget.h"

class UIQuad;

class UIWidgetRadioButton : public UIWidget {
public:
    static constexpr UIColour kArrowEnabled{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr UIColour kArrowDimmed{0.31f, 0.39f, 0.43f, 1.0f};
    static constexpr UIColour kArrowDisabled{0.31f, 0.39f, 0.43f, 0.5f};
    static constexpr float kArrowSize = 20.0f;
    static constexpr int32_t kLeftArrowAtlas[4] = {33, 1, 30, 30};
    static constexpr int32_t kRightArrowAtlas[4] = {33, 33, 30, 30};
    static constexpr float kOptionScale = 0.75f;
    // The option text shrinks by this much a step until it fits, to this scale at the least.
    static constexpr float kShrinkStep = 0.1f;
    static constexpr float kSmallestScale = 0.1f;
    // Room kept free between the option text and the arrows.
    static constexpr float kSpare = 10.0f;

    using Option = std::pair<int32_t, std::wstring>;

    UIWidgetRadioButton(int32_t id, const std::wstring& labelText, uint32_t labelFlags);
    ~UIWidgetRadioButton() override;

    void AddOption(int32_t key, const std::wstring& text);
    // The first option shows, when there is one.
    bool FinishSetup() override;
    // The option at that index shows; an index past the list changes nothing. No flag, no sound.
    void SetSelection(uint32_t index);
    // SetSelection of the first option of that key; nothing when none has it.
    void SelectByKey(int32_t key);
    // The frame over the row, the label at its left and the arrows `gap` apart at its right.
    void SetLayout(float left, float top, float right, float bottom, float depth, float gap);

    int32_t Update() override;
    void SetHighlighted(bool on) override;
    bool FadeIn() override;
    bool FadeOut() override;
    void Draw() override;

    uint32_t GetSelection() const { return selected; }
    // The selected option's key, or -1 without options.
    int32_t GetSelectedKey() const { return options.empty() ? -1 : options[selected].first; }

    std::wstring tooltip;
    TextElement label;
    TextElement optionText;
    std::unique_ptr<UIQuad> leftArrow, rightArrow, frame;
    uint32_t selected = 0;
    std::vector<Option> options;
    float optionScale = kOptionScale;
};
