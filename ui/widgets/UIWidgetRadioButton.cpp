/*
 * Turns pointer clicks on two arrow quads into an index within the options, and shows the text at
 * that index. AddOption fills the list, FinishSetup picks the first entry, and Update then moves
 * the index, raises kChanged and refreshes the text. SetHighlighted picks the colours and runs
 * before Update looks at clicks; the arrows of a highlighted row are coloured by Update itself.
 * Draw derives the text scale from where the arrows stand, so SetLayout has to come first.
 */
#include "ui/widgets/UIWidgetRadioButton.h"

#include <algorithm>

#include "render/screen/RenFont.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIScreen.h"

namespace {

// The lookup runs once, when the first radio button is built; the constructor then copies the text
// into each widget's own tooltip.
const std::wstring& SharedTooltip() {
    static const std::wstring text = GetUIText("UI_LEFTRIGHT_TO_CHANGE");
    return text;
}

// The colour's own alpha is ignored: the quad starts fully transparent and FadeIn brings it up.
std::unique_ptr<UIQuad> AtlasQuad(const int32_t (&atlas)[4], const UIColour& colour) {
    auto quad = std::make_unique<UIQuad>();
    quad->SetAtlasRect(atlas);
    quad->SetColour(colour.red, colour.green, colour.blue, 0.0f);
    return quad;
}

}  // namespace

UIWidgetRadioButton::UIWidgetRadioButton(int32_t id, const std::wstring& labelText, uint32_t labelFlags)
    : UIWidget(id),
      tooltip(SharedTooltip()),
      leftArrow(AtlasQuad(kLeftArrowAtlas, kArrowDimmed)),
      rightArrow(AtlasQuad(kRightArrowAtlas, kArrowDimmed)),
      frame(AtlasQuad(kFrameAtlasRect, kFrameNormal)) {
    label.Init(labelText, 0.0f, 0.0f, 0.0f, kLabelNormal.red, kLabelNormal.green, kLabelNormal.blue, 0.0f, 0.75f,
               labelFlags & 0xFFFF);
    optionText.Init(std::wstring(), 0.0f, 0.0f, 0.0f, kValueNormal.red, kValueNormal.green, kValueNormal.blue, 0.0f,
                    kOptionScale, 82);
}

// Defined here because the header only forward-declares UIQuad, and unique_ptr needs the complete
// type to delete it.
UIWidgetRadioButton::~UIWidgetRadioButton() = default;

void UIWidgetRadioButton::AddOption(int32_t key, const std::wstring& text) {
    options.emplace_back(key, text);
}

bool UIWidgetRadioButton::FinishSetup() {
    if (!options.empty()) {
        selected = 0;
        optionText.SetText(options.front().second);
    }
    return true;
}

void UIWidgetRadioButton::SetSelection(uint32_t index) {
    if (options.empty() || index >= options.size()) return;
    selected = index;
    optionText.SetText(options[index].second);
}

void UIWidgetRadioButton::SelectByKey(int32_t key) {
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i].first == key) {
            SetSelection(static_cast<uint32_t>(i));
            return;
        }
}

void UIWidgetRadioButton::SetLayout(float left, float top, float right, float bottom, float depth, float gap) {
    const float mid = (top + bottom) / 2.0f;
    frame->SetRect(left, top, right, bottom, depth);
    label.SetPosition(left + 10.0f, mid, depth);
    label.flags = 81;
    rightArrow->SetRect(right - 30.0f, mid - 10.0f, right - 10.0f, mid + 10.0f, depth);
    // With right = 400 and gap = 40 the right arrow spans 370 to 390 and the left one 310 to 330,
    // and the option text is centred at 350, midway between them.
    const float arrowLeft = right - 30.0f - gap - kArrowSize;
    leftArrow->SetRect(arrowLeft, mid - 10.0f, arrowLeft + kArrowSize, mid + 10.0f, depth);
    optionText.SetPosition(((right - 20.0f) + (arrowLeft + 10.0f)) / 2.0f, mid, depth);
    optionText.flags = 82;
}

int32_t UIWidgetRadioButton::Update() {
    flags &= ~kChanged;
    UIManager& ui = UIManager::Instance();
    UIInput* input = ui.GetInput();
    SetHighlighted(PointerIsOver(*frame) && !disabled);
    if (flags & kHighlighted) {
        const bool empty = options.empty();
        // An empty list is treated apart because size() - 1 would wrap round to a huge index.
        const uint32_t last = empty ? 0 : static_cast<uint32_t>(options.size() - 1);
        if (input && input->select && PointerIsOver(*leftArrow)) {
            if (!empty) {
                if (selected > 0) --selected;
                // Raised even when the index was already 0, so kChanged reports a click on the
                // arrow rather than a different option.
                flags |= kChanged;
            }
            // No other widget sees this click.
            input->select = false;
            ui.PlayClickSound();
        }
        // A click taken by the left arrow has been cleared by now, so one click cannot step both
        // ways.
        if (input && input->select && PointerIsOver(*rightArrow)) {
            if (!empty) {
                // With three options last is 2, so a click at index 2 gives min(3, 2) and stays
                // there.
                selected = std::min(selected + 1, last);
                flags |= kChanged;
            }
            input->select = false;
            ui.PlayClickSound();
        }
        // The screen receives a pointer to this widget's own string, so the widget must outlive
        // the screen's use of it.
        if (!tooltip.empty())
            if (UIScreen* screen = ui.GetScreen()) screen->tooltip = &tooltip;
        // Must follow the SetHighlighted call above, which leaves the arrows of a highlighted row
        // unpainted because their colour depends on the index just updated.
        Paint(*leftArrow, !empty && selected > 0 ? kArrowEnabled : kArrowDimmed);
        Paint(*rightArrow, !empty && selected < last ? kArrowEnabled : kArrowDimmed);
    }
    // The clicks above change the index directly, without SetSelection, so the text is brought
    // into line here.
    optionText.SetText(options.empty() ? std::wstring() : options[selected].second);
    return 0;
}

void UIWidgetRadioButton::SetHighlighted(bool on) {
    UIWidget::SetHighlighted(on);
    // Tested first, so a disabled row keeps its disabled colours even if a caller asks for the
    // highlight.
    if (disabled) {
        Paint(label, kLabelDisabled);
        Paint(optionText, kValueDisabled);
        Paint(*leftArrow, kArrowDisabled);
        Paint(*rightArrow, kArrowDisabled);
        Paint(*frame, kFrameDisabled);
    } else if (on) {
        Paint(label, kLabelHighlighted);
        Paint(optionText, kValueHighlighted);
        Paint(*frame, kFrameHighlighted);
    } else {
        Paint(label, kLabelNormal);
        Paint(optionText, kValueNormal);
        Paint(*leftArrow, kArrowDimmed);
        Paint(*rightArrow, kArrowDimmed);
        Paint(*frame, kFrameNormal);
    }
}

bool UIWidgetRadioButton::FadeIn() {
    bool done = FadeTextIn(label, disabled ? kLabelDisabled : kLabelNormal);
    // The fade stands to the left of && so that it runs on every call; with done first, an
    // unfinished label would hold back the other parts.
    done = FadeTextIn(optionText, disabled ? kValueDisabled : kValueNormal) && done;
    done = FadeQuadIn(*frame, disabled ? kFrameDisabled : kFrameNormal) && done;
    done = FadeQuadIn(*leftArrow, disabled ? kArrowDisabled : kArrowDimmed) && done;
    return FadeQuadIn(*rightArrow, disabled ? kArrowDisabled : kArrowDimmed) && done;
}

bool UIWidgetRadioButton::FadeOut() {
    bool done = FadeAlphaOut(label.alpha);
    done = FadeAlphaOut(optionText.alpha) && done;
    done = FadeQuadOut(*frame) && done;
    done = FadeQuadOut(*leftArrow) && done;
    return FadeQuadOut(*rightArrow) && done;
}

void UIWidgetRadioButton::Draw() {
    if (!visible) return;
    UIManager& ui = UIManager::Instance();
    // Starts again from the full scale on each draw, so a short option that follows a long one is
    // not left small.
    optionText.scale = optionScale;
    if (const RenFont* font = ui.GetFont(UIManager::kSecondFont)) {
        FloatRect left, right;
        leftArrow->GetBounds(left);
        rightArrow->GetBounds(right);
        // Arrows 40 apart leave a room of 30. From the default scale the text goes 0.75, 0.65 and
        // so on to 0.15, then stops at 0.1, at most seven steps.
        const float room = right.left - left.right - kSpare;
        // Down to the smallest scale: a room of nothing would otherwise shrink it for ever.
        for (FloatRect text = font->MeasureText(optionText);
             text.right - text.left > room && optionText.scale > kSmallestScale + 1e-4f;
             text = font->MeasureText(optionText))
            optionText.scale = std::max(kSmallestScale, optionText.scale - kShrinkStep);
    }
    ui.QueueText(&label, false);
    ui.QueueText(&optionText, false);
    ui.QueueQuad(frame.get());
    ui.QueueQuad(leftArrow.get());
    ui.QueueQuad(rightArrow.get());
}
