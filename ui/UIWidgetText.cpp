/*
 * Builds the simple widgets on the base class's fade and pointer rules. Each wraps one object, a
 * text element, a text box or a quad, and its Draw hands pointers to that object's parts to the
 * manager's queues. The button's Update runs on its measured text: the measure gives the bounds,
 * the bounds the highlight, and the highlight decides whether select counts.
 */
#include "ui/UIWidgetText.h"

#include "render/screen/RenFont.h"
#include "resources/TextLine.h"
#include "ui/TextBox.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIScreen.h"

namespace {

void Measure(const TextElement& text, int font, FloatRect& bounds) {
    // Without that font the caller's rectangle stays as it was.
    if (const RenFont* measure = UIManager::Instance().GetFont(font)) bounds = measure->MeasureText(text);
}

// Text lines take their colours from 0 to 255, while UIColour and TextElement here use 0 to 1.
constexpr float kOpaque = 255.0f;
// A message line stays as long as its box: the static box never ages it.
constexpr double kMessageSeconds = 10.0;

}  // namespace

// ---- Static text ----------------------------------------------------------------------------

UIWidgetStaticText::UIWidgetStaticText(int32_t id, const std::wstring& value, uint32_t textFlags) : UIWidget(id) {
    // Alpha starts at 0, so the text stays invisible until FadeIn raises it. Only the low 16 bits
    // of the flags are passed on.
    text.Init(value, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, textFlags & 0xFFFF);
}

bool UIWidgetStaticText::FadeIn() {
    return FadeAlphaIn(text.alpha, 1.0f);
}

bool UIWidgetStaticText::FadeOut() {
    return FadeAlphaOut(text.alpha);
}

void UIWidgetStaticText::GetBounds(FloatRect& bounds) const {
    Measure(text, firstFont ? UIManager::kFirstFont : UIManager::kSecondFont, bounds);
}

void UIWidgetStaticText::Draw() {
    if (visible) UIManager::Instance().QueueText(&text, firstFont);
}

// ---- Text button ----------------------------------------------------------------------------

UIWidgetTextButton::UIWidgetTextButton(int32_t id, const std::wstring& value, uint32_t textFlags) : UIWidget(id) {
    label.Init(value, 0.0f, 0.0f, 0.0f, kLabelNormal.red, kLabelNormal.green, kLabelNormal.blue, 0.0f, 1.0f,
               textFlags & 0xFFFF);
}

int32_t UIWidgetTextButton::Update() {
    // Cleared before the early return below, so an activation lasts until the next update even
    // when the pointer has left.
    flags &= ~kActivated;
    UIManager& ui = UIManager::Instance();
    FloatRect bounds;
    GetBounds(bounds);
    // A disabled button never becomes highlighted here, so it returns below without tooltip,
    // activation or beep.
    SetHighlighted(PointerIsOver(bounds) && !disabled);
    if (!(flags & kHighlighted)) return 0;
    // The screen gets a pointer to this button's own string, not a copy, so the string must live
    // as long as the screen may read it.
    if (!tooltip.empty())
        if (UIScreen* screen = ui.GetScreen()) screen->tooltip = &tooltip;
    const UIInput* input = ui.GetInput();
    if (input && input->select && !disabled) {
        flags |= kActivated;
        ui.PlayBeepSound();
    }
    return 0;
}

void UIWidgetTextButton::SetHighlighted(bool on) {
    UIWidget::SetHighlighted(on);
    // Disabled wins over highlighted. Paint sets the alpha as well, so a label in the middle of a
    // fade jumps to the full alpha of its colour.
    Paint(label, disabled ? kLabelDisabled : on ? kLabelHighlighted : kLabelNormal);
}

bool UIWidgetTextButton::FadeIn() {
    const UIColour& resting = disabled ? kLabelDisabled : kLabelNormal;
    label.red = resting.red;
    label.green = resting.green;
    label.blue = resting.blue;
    // A disabled label rests at 0.5, which at kFadeRate it reaches from 0 in 0.125 s, half the
    // time of an enabled one.
    return FadeAlphaIn(label.alpha, resting.alpha);
}

bool UIWidgetTextButton::FadeOut() {
    return FadeAlphaOut(label.alpha);
}

void UIWidgetTextButton::GetBounds(FloatRect& bounds) const {
    Measure(label, UIManager::kFirstFont, bounds);
}

void UIWidgetTextButton::Draw() {
    if (visible) UIManager::Instance().QueueText(&label, true);
}

// ---- Text box -------------------------------------------------------------------------------

UIWidgetTextBox::UIWidgetTextBox(int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom, RenFont* font,
                                 float scale)
    : UIWidget(id), m_Box(std::make_unique<TextBoxStatic>(left, top, right, bottom, font, scale)) {}

// Defined here because the header only forward-declares TextBoxStatic, and unique_ptr needs the
// complete type to delete it.
UIWidgetTextBox::~UIWidgetTextBox() = default;

void UIWidgetTextBox::AddText(const ResourcePtr<ResourceStringTable>& entry, float red, float green, float blue,
                              float alpha, double seconds) {
    m_Box->AddLine(TextLine(entry, red, green, blue, alpha, seconds));
}

void UIWidgetTextBox::AddLine(const std::wstring& value) {
    m_Box->AddLine(TextLine(value, kOpaque, kOpaque, kOpaque, kOpaque, kMessageSeconds));
}

int32_t UIWidgetTextBox::Update() {
    m_Box->Update(UIManager::Instance().GetFrameDelta());
    return 0;
}

void UIWidgetTextBox::Draw() {
    if (!visible) return;
    // Lines without text or without an element are skipped; the rest go to the second font's list.
    for (const auto& line : m_Box->GetLines())
        if (line->HasText() && line->GetElement()) UIManager::Instance().QueueText(line->GetElement(), false);
}

// ---- Picture --------------------------------------------------------------------------------

UIWidgetTexturedQuad::UIWidgetTexturedQuad(int32_t id) : UIWidget(id), m_Quad(std::make_unique<UIQuad>()) {}

UIWidgetTexturedQuad::~UIWidgetTexturedQuad() = default;

void UIWidgetTexturedQuad::Draw() {
    if (visible) UIManager::Instance().QueueQuad(m_Quad.get());
}
