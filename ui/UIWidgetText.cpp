#include "ui/widgets/UIWidgetText.h"

#include <algorithm>

#include "render/screen/RenFont.h"
#include "resources/TextLine.h"
#include "ui/TextBox.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"

namespace {

float Step() {
    return UIWidget::kFadeRate * UIManager::Instance().GetFrameDelta();
}

// The alpha one frame further towards the resting one; true once there.
bool FadeTowards(float& alpha, float resting) {
    alpha = std::min(alpha + Step(), resting);
    return alpha >= resting;
}

bool FadeAway(float& alpha) {
    alpha -= Step();
    if (!(alpha > 0.0f)) alpha = 0.0f;
    return alpha == 0.0f;
}

void Measure(const TextElement& text, int font, FloatRect& bounds) {
    if (const RenFont* measure = UIManager::Instance().GetFont(font))
        bounds = measure->MeasureText(text);
}

void Paint(TextElement& text, const UIColour& colour) {
    text.SetColour(colour.red, colour.green, colour.blue, colour.alpha);
}

}  // namespace

// ---- Static text ----------------------------------------------------------------------------

UIWidgetStaticText::UIWidgetStaticText(int32_t id, const std::wstring& value, uint32_t textFlags)
    : UIWidget(id) {
    text.Init(value, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, textFlags & 0xFFFF);
}

bool UIWidgetStaticText::FadeIn() {
    return FadeTowards(text.alpha, 1.0f);
}

bool UIWidgetStaticText::FadeOut() {
    return FadeAway(text.alpha);
}

void UIWidgetStaticText::GetBounds(FloatRect& bounds) const {
    Measure(text, firstFont ? UIManager::kFirstFont : UIManager::kSecondFont, bounds);
}

void UIWidgetStaticText::Draw() {
    if (visible)
        UIManager::Instance().QueueText(&text,
                                        firstFont ? UIManager::kFirstFont : UIManager::kSecondFont);
}

// ---- Text button ----------------------------------------------------------------------------

UIWidgetTextButton::UIWidgetTextButton(int32_t id, const std::wstring& value, uint32_t textFlags)
    : UIWidget(id) {
    label.Init(value, 0.0f, 0.0f, 0.0f, kLabelNormal.red, kLabelNormal.green, kLabelNormal.blue,
               0.0f, 1.0f, textFlags);
}

int32_t UIWidgetTextButton::Update() {
    flags &= ~kActivated;
    UIManager& ui = UIManager::Instance();
    const UIInput& input = ui.GetInput();
    FloatRect bounds;
    GetBounds(bounds);
    const bool over = bounds.left < input.cursorX && input.cursorX < bounds.right &&
                      bounds.top < input.cursorY && input.cursorY < bounds.bottom;
    SetHighlighted(over && !disabled);
    if (!(flags & kHighlighted)) return 0;
    if (input.select && !disabled) flags |= kActivated;
    return 0;
}

void UIWidgetTextButton::SetHighlighted(bool on) {
    UIWidget::SetHighlighted(on);
    Paint(label, disabled ? kLabelDisabled : on ? kLabelHighlighted : kLabelNormal);
}

bool UIWidgetTextButton::FadeIn() {
    const UIColour& resting = disabled ? kLabelDisabled : kLabelNormal;
    label.red = resting.red;
    label.green = resting.green;
    label.blue = resting.blue;
    return FadeTowards(label.alpha, resting.alpha);
}

bool UIWidgetTextButton::FadeOut() {
    return FadeAway(label.alpha);
}

void UIWidgetTextButton::GetBounds(FloatRect& bounds) const {
    Measure(label, UIManager::kFirstFont, bounds);
}

void UIWidgetTextButton::Draw() {
    if (visible) UIManager::Instance().QueueText(&label, UIManager::kFirstFont);
}

// ---- Text box -------------------------------------------------------------------------------

UIWidgetTextBox::UIWidgetTextBox(int32_t id, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom, RenFont* font, float scale)
    : UIWidget(id), m_Box(std::make_unique<TextBoxStatic>(left, top, right, bottom, font, scale)) {}

UIWidgetTextBox::~UIWidgetTextBox() = default;

void UIWidgetTextBox::AddText(const ResourcePtr<ResourceStringTable>& entry, float red, float green,
                              float blue, float alpha, double seconds) {
    m_Box->AddLine(TextLine(entry, red, green, blue, alpha, seconds));
}

int32_t UIWidgetTextBox::Update() {
    m_Box->Update(UIManager::Instance().GetFrameDelta());
    return 0;
}

void UIWidgetTextBox::Draw() {
    if (!visible) return;
    for (const auto& line : m_Box->GetLines())
        if (line->HasText() && line->GetElement())
            UIManager::Instance().QueueText(line->GetElement(), UIManager::kSecondFont);
}
