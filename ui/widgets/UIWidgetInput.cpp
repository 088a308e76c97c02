/*
 * Drives two widgets that take raw key presses: one builds up a line of text, the other collects
 * up to two input codes for an action. In both, Update tests the pointer and, on a select, takes
 * the input capture from UIInput; HandleCapturedInput then reads the devices and gives the capture
 * back when the entry ends. The saved text, caret blink and label pulse are file-wide variables,
 * which suits a capture that has one holder at a time. Binding rows also share a registry, so that
 * an input given to one row can be taken from the others.
 */
#include "ui/widgets/UIWidgetInput.h"

#include <cmath>

#include "app/input/DirectInput.h"
#include "platform/os/Os.h"
#include "render/screen/RenFont.h"
#include "ui/UIHost.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIScreen.h"

namespace {

// Shared by every text field: the text as editing began, the caret's blink.
std::wstring s_SavedText;
float s_BlinkTimer = 0.0f;
bool s_CaretVisible = true;
// Shared by every binding row: every row alive, and the label's pulse while one waits.
std::set<UIWidgetBindController*>& Rows() {
    // Built on the first call, so the set exists before the first row is inserted, whatever the
    // order in which static objects are constructed.
    static std::set<UIWidgetBindController*> rows;
    return rows;
}
float s_PulsePhase = 0.0f;

// The text is looked up once, on the first call, and kept for the rest of the run; each field
// copies it into its own tooltip member.
const std::wstring& EditTooltip() {
    static const std::wstring text = GetUIText("UI_SELECT_TO_EDIT");
    return text;
}

const std::wstring& BindTooltip() {
    static const std::wstring text = GetUIText("UI_SELECT_TO_CHANGE");
    return text;
}

// Alpha is passed apart from the colour so that a quad can start transparent: the text field gives
// 0 here and lets FadeIn bring the quad up.
std::unique_ptr<UIQuad> AtlasQuad(const int32_t (&atlas)[4], const UIColour& colour, float alpha) {
    auto quad = std::make_unique<UIQuad>();
    quad->SetAtlasRect(atlas);
    quad->SetColour(colour.red, colour.green, colour.blue, alpha);
    return quad;
}

// The screen keeps a pointer, not a copy, so the string must outlive its use there; callers pass a
// widget's member, never a temporary.
void PointTooltip(const std::wstring& tooltip) {
    if (tooltip.empty()) return;
    if (UIScreen* screen = UIManager::Instance().GetScreen()) screen->tooltip = &tooltip;
}

void SetCapture(UIWidget* widget) {
    if (UIInput* input = UIManager::Instance().GetInput()) input->SetCaptureWidget(widget);
}

// Asked before a release, so that a widget gives back only its own capture and never ends another
// widget's entry.
bool HoldsCapture(const UIWidget* widget) {
    const UIInput* input = UIManager::Instance().GetInput();
    return input && input->GetCaptureWidget() == widget;
}

std::wstring KeyName(int32_t code) {
    const UIInput* input = UIManager::Instance().GetInput();
    return input ? input->GetKeyName(code) : GetUIText("UI_UNBOUND");
}

}  // namespace

// ---- Text field ---------------------------------------------------------------------------------

const int32_t UIWidgetTextEdit::kTypedKeys[36] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38,
                                                   50, 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45,
                                                   21, 44, 11, 2,  3,  4,  5,  6,  7,  8,  9,  10};

// Label, text, frame and inner panel all start at alpha 0 and need FadeIn to show. Only the low 16
// bits of the label's flags are kept.
UIWidgetTextEdit::UIWidgetTextEdit(int32_t id, const std::wstring& labelText, uint32_t labelFlags)
    : UIWidget(id),
      tooltip(EditTooltip()),
      frame(AtlasQuad(kEditAtlas, kEditFrameNormal, 0.0f)),
      inner(AtlasQuad(kEditAtlas, kEditInnerNormal, 0.0f)),
      caret(AtlasQuad(kCaretAtlas, kCaretColour, kCaretColour.alpha)) {
    label.Init(labelText, 0.0f, 0.0f, 0.0f, kLabelNormal.red, kLabelNormal.green, kLabelNormal.blue, 0.0f, 0.75f,
               labelFlags & 0xFFFF);
    text.Init(std::wstring(), 0.0f, 0.0f, 0.0f, kValueNormal.red, kValueNormal.green, kValueNormal.blue, 0.0f, 0.65f, 81);
}

UIWidgetTextEdit::~UIWidgetTextEdit() {
    // A field that goes while it edits gives the input back.
    if (HoldsCapture(this)) SetCapture(nullptr);
}

bool UIWidgetTextEdit::IsCaretVisible() {
    return s_CaretVisible;
}

const std::wstring& UIWidgetTextEdit::GetSavedText() {
    return s_SavedText;
}

// Places neither the label, which is left to the owner, nor the caret, which Update moves behind
// the text. For a rectangle from 100, 200 to 300, 230 the inner panel runs from 102, 202 to 298,
// 228 and the text sits at 105, 215.
void UIWidgetTextEdit::SetLayout(float left, float top, float right, float bottom, float depth) {
    frame->SetRect(left, top, right, bottom, depth);
    inner->SetRect(left + 2.0f, top + 2.0f, right - 2.0f, bottom - 2.0f, depth);
    text.SetPosition(left + 5.0f, (top + bottom) / 2.0f, 0.0f);
}

// The hover test uses the inner panel, not the frame around it. When the pointer leaves, editing
// ends and what was typed stays, since only Escape restores the saved text. A kChanged set by
// Return lasts until the pointer leaves or a new edit is under way.
int32_t UIWidgetTextEdit::Update() {
    UIManager& ui = UIManager::Instance();
    SetHighlighted(PointerIsOver(*inner));
    if (!(flags & kHighlighted)) {
        flags &= ~kChanged;
        editing = false;
        s_CaretVisible = false;
        // Runs on each frame for a field the pointer is not over, so without the ownership test an
        // idle field would cancel the capture of the one in use.
        if (HoldsCapture(this)) SetCapture(nullptr);
        return 0;
    }
    if (editing) {
        // Counts down and flips the caret on passing zero. With frames of 0.1 s, 0.25 goes to
        // 0.15, 0.05 and then -0.05, so the third frame flips it and starts again from 0.25; the
        // overshoot is dropped.
        s_BlinkTimer -= ui.GetFrameDelta();
        if (s_BlinkTimer < 0.0f) {
            s_BlinkTimer = kCaretBlinkTime;
            s_CaretVisible = !s_CaretVisible;
        }
        caret->SetColour(kCaretColour.red, kCaretColour.green, kCaretColour.blue, s_CaretVisible ? 1.0f : 0.0f);
        // Measured again on each editing frame because the text may have grown or shrunk; the
        // caret is a box 16 units wide, starting 2 units after the text's right edge.
        FloatRect bounds;
        if (const RenFont* font = ui.GetFont(UIManager::kSecondFont)) bounds = font->MeasureText(text);
        caret->SetRect(bounds.right + 2.0f, bounds.top + 2.0f, bounds.right + 18.0f, bounds.bottom - 2.0f, 0.0f);
        flags &= ~kChanged;
        return 0;
    }
    const UIInput* input = ui.GetInput();
    if (input && input->select) {
        editing = true;
        SetCapture(this);
        // Saved before any key is handled. The editing branch above returns first, so a second
        // select during the edit cannot overwrite what Escape restores.
        s_SavedText = text.text;
        ui.PlayClickSound();
        return 0;
    }
    PointTooltip(tooltip);
    s_CaretVisible = false;
    return 0;
}

// Takes at most one key a call: with two pressed in the same frame, the one earlier in the list
// wins. A pressed key without a name is passed over, and name is left untouched when nothing is
// found.
bool UIWidgetTextEdit::TypedKey(const DIDevice& keyboard, const int32_t* keys, size_t count, std::wstring& name) {
    for (size_t i = 0; i < count; ++i) {
        std::string narrow;
        if (keyboard.KeyPressed(keys[i]) && keyboard.GetKeyName(static_cast<uint32_t>(keys[i]), narrow)) {
            name = plat::NarrowToWide1252(narrow);
            return true;
        }
    }
    return false;
}

void UIWidgetTextEdit::Append(const std::wstring& addition) {
    // A maximum of zero or less becomes 0, so the field then accepts nothing.
    const size_t maximum = maximumLength > 0 ? static_cast<size_t>(maximumLength) : 0;
    // Also guards the unsigned subtraction below, which would wrap round if the text were already
    // longer than the maximum. With a maximum of 10 and 8 characters present, a name of 5
    // characters adds its first 2.
    if (text.text.size() >= maximum) return;
    // A name of several characters is cut to what fits: the fields feed fixed-size names.
    text.SetText(text.text + addition.substr(0, maximum - text.text.size()));
    UIManager::Instance().PlayClickSound();
}

// One frame can add a letter or digit and also an extra character, and still end the edit, because
// the three groups are tested in turn. Return is tested before Escape and wins if both are
// pressed.
void UIWidgetTextEdit::HandleCapturedInput() {
    const DIDevice* keyboard = uihost::Keyboard();
    if (!keyboard) return;
    UIManager& ui = UIManager::Instance();
    std::wstring name;
    if (TypedKey(*keyboard, kTypedKeys, std::size(kTypedKeys), name)) {
        Append(name);
    } else if (keyboard->KeyPressed(kSpaceKey) && !text.text.empty()) {
        // Reached only when the text is not empty, so typing cannot put a space first.
        Append(L" ");
    } else if (keyboard->KeyPressed(kBackspaceKey) && !text.text.empty()) {
        text.SetText(text.text.substr(0, text.text.size() - 1));
        ui.PlayClickSound();
    }
    const int32_t extra[] = {kPeriodKey, kCommaKey, kApostropheKey};
    if (extraCharacters && TypedKey(*keyboard, extra, std::size(extra), name)) Append(name);
    if (keyboard->KeyPressed(kReturnKey)) {
        editing = false;
        SetCapture(nullptr);
        flags |= kChanged;
        ui.PlayPositiveSound();
    } else if (keyboard->KeyPressed(kEscapeKey)) {
        editing = false;
        SetCapture(nullptr);
        // Comes after the typing above, so a character added in this same frame is undone too.
        text.SetText(s_SavedText);
        ui.PlayNegativeSound();
    }
}

void UIWidgetTextEdit::SetHighlighted(bool on) {
    UIWidget::SetHighlighted(on);
    if (on) {
        Paint(label, kLabelHighlighted);
        Paint(text, kValueHighlighted);
        Paint(*frame, kEditFrameHighlighted);
        Paint(*inner, kEditInnerHighlighted);
    } else {
        Paint(label, kLabelNormal);
        Paint(text, kValueNormal);
        Paint(*frame, kEditFrameNormal);
        Paint(*inner, kEditInnerNormal);
        s_CaretVisible = false;
    }
}

bool UIWidgetTextEdit::FadeIn() {
    const float resting = disabled ? 0.5f : 1.0f;
    bool done = FadeAlphaIn(label.alpha, resting);
    // The fade call stands before "&& done" so that it runs even while another part is unfinished;
    // the other way round, short-circuiting would fade the parts one after another. FadeOut keeps
    // the same order.
    done = FadeAlphaIn(text.alpha, resting) && done;
    done = FadeQuadIn(*frame, kEditFrameNormal) && done;
    return FadeQuadIn(*inner, kEditInnerNormal) && done;
}

bool UIWidgetTextEdit::FadeOut() {
    bool done = FadeAlphaOut(label.alpha);
    done = FadeAlphaOut(text.alpha) && done;
    done = FadeQuadOut(*frame) && done;
    return FadeQuadOut(*inner) && done;
}

void UIWidgetTextEdit::GetBounds(FloatRect& bounds) const {
    frame->GetBounds(bounds);
}

void UIWidgetTextEdit::Draw() {
    if (!visible) return;
    UIManager& ui = UIManager::Instance();
    if (!label.text.empty()) ui.QueueText(&label, false);
    if (!text.text.empty()) ui.QueueText(&text, false);
    ui.QueueQuad(frame.get());
    ui.QueueQuad(inner.get());
    if (s_CaretVisible) ui.QueueQuad(caret.get());
}

// ---- Binding row --------------------------------------------------------------------------------

const std::set<UIWidgetBindController*>& UIWidgetBindController::Registry() {
    return Rows();
}

UIWidgetBindController::UIWidgetBindController(int32_t id, const std::wstring& labelText, uint32_t labelFlags)
    : UIWidget(id), tooltip(BindTooltip()), frame(AtlasQuad(kFrameAtlasRect, kFrameNormal, kFrameNormal.alpha)) {
    label.Init(labelText, 0.0f, 0.0f, 0.0f, kLabelNormal.red, kLabelNormal.green, kLabelNormal.blue, 0.0f, 0.75f,
               labelFlags & 0xFFFF);
    valueText.Init(GetUIText("UI_UNBOUND"), 0.0f, 0.0f, 0.0f, kValueNormal.red, kValueNormal.green, kValueNormal.blue,
                   0.0f, 0.75f, 82);
    waitingText.Init(GetUIText("UI_WAITING_FOR_KEYBIND"), 512.0f, 600.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.6f, 82);
    // From here until the destructor other rows can reach this one through the registry, which
    // holds plain pointers and owns nothing.
    Rows().insert(this);
}

UIWidgetBindController::~UIWidgetBindController() {
    Rows().erase(this);
    if (HoldsCapture(this)) SetCapture(nullptr);
}

void UIWidgetBindController::SetLayout(float left, float top, float right, float bottom, float depth) {
    const float mid = (top + bottom) / 2.0f;
    frame->SetRect(left, top, right, bottom, depth);
    label.SetPosition(left + 10.0f, mid, depth);
    // Replaces the label flags given to the constructor, so those count only for a row that is
    // never laid out.
    label.flags = 81;
    valueText.SetPosition(right - 10.0f, mid, depth);
    valueText.flags = 84;
}

// A new row holds -1 in both places, which is not free (0), so its first code goes through the
// last branch. From new, the codes 17, 200 and 30 give 17 and 0, then 17 and 200, then 30 and 0.
// The second place is thus never filled while the first is empty. A code of 0 on a full row
// empties it.
void UIWidgetBindController::SetBinding(int32_t code) {
    if (code < 0) {
        firstBinding = secondBinding = 0;
        valueText.SetText(KeyName(-1));
        return;
    }
    if (firstBinding == 0)
        firstBinding = code;
    else if (secondBinding == 0)
        secondBinding = code;
    else {
        firstBinding = code;
        secondBinding = 0;
    }
    if (firstBinding == 0 && secondBinding == 0) {
        valueText.SetText(KeyName(0));
        return;
    }
    std::wstring shown = firstBinding > 0 ? KeyName(firstBinding) : std::wstring();
    if (secondBinding >= 1) shown += L" " + GetUIText("UI_OR") + L" " + KeyName(secondBinding);
    valueText.SetText(shown);
}

// On a new or cleared row the two land in the order given. Pass 0 as the second when there is only
// one input: a negative second would clear the first again.
void UIWidgetBindController::SetBindings(int32_t first, int32_t second) {
    SetBinding(first);
    SetBinding(second);
}

int32_t UIWidgetBindController::Update() {
    flags &= ~kActivated;
    UIManager& ui = UIManager::Instance();
    SetHighlighted(PointerIsOver(*frame));
    // Unlike the text field, a waiting row keeps waiting and keeps the capture when the pointer
    // leaves; only the pulse stops.
    if (!(flags & kHighlighted)) return 0;
    PointTooltip(tooltip);
    const UIInput* input = ui.GetInput();
    if (!waiting && input && input->select) {
        waiting = true;
        SetCapture(this);
        ui.PlayClickSound();
        return 0;
    }
    if (waiting) {
        s_PulsePhase += kPulseRate * ui.GetFrameDelta();
        // Swings between 0 and 1, one full cycle taking about 0.31 s at 20 radians a second. The
        // phase is never reset, so a new wait picks up where the last one stopped.
        label.alpha = 0.5f + 0.5f * std::sin(s_PulsePhase);
        valueText.alpha = 0.25f;
    }
    return 0;
}

// Clears the row and then sets the other code again, which moves a surviving second input to the
// first place and refreshes the shown text. SetBinding does not alter the registry, so the loop
// stays valid.
void UIWidgetBindController::UnbindFromRows(int32_t code) {
    for (UIWidgetBindController* row : Registry()) {
        if (row->firstBinding == code) {
            const int32_t other = row->secondBinding;
            row->SetBinding(-1);
            row->SetBinding(other);
        } else if (row->secondBinding == code) {
            const int32_t other = row->firstBinding;
            row->SetBinding(-1);
            row->SetBinding(other);
        }
    }
}

// The removal must come before SetBinding, or this row would lose the code it had just gained. It
// also prevents duplicates: a row with 17 and 200 that captures 17 again becomes 200 and 0, then
// 200 and 17.
void UIWidgetBindController::Bind(int32_t code) {
    uihost::UnbindInput(code);
    UnbindFromRows(code);
    SetBinding(code);
}

void UIWidgetBindController::StopWaiting() {
    waiting = false;
    SetCapture(nullptr);
    UIManager::Instance().PlayPositiveSound();
}

void UIWidgetBindController::HandleCapturedInput() {
    const DIDevice* keyboard = uihost::Keyboard();
    const DIDevice* mouse = uihost::Mouse();
    const UIInput* input = UIManager::Instance().GetInput();
    // Escape and Backspace are tested before the scan for keys, so neither can be bound. Escape
    // leaves the pair as it was, while Backspace empties this row.
    if (keyboard && keyboard->KeyPressed(kEscapeKey)) {
        StopWaiting();
        return;
    }
    if (keyboard && keyboard->KeyPressed(kBackspaceKey)) {
        SetBinding(-1);
        StopWaiting();
        return;
    }
    // Remembers a bound key rather than stopping at once, so that a mouse button pressed in the
    // same frame is bound as well: an empty row given key 17 and the left button ends with 17 and
    // 1000. Either way StopWaiting runs once.
    bool boundKey = false;
    if (keyboard) {
        for (int32_t code = 0; code < 256; ++code) {
            if (!keyboard->KeyPressed(code)) continue;
            // A key without a name (nothing to show) is not bound, nor any after it.
            if (input && input->IsKnownKey(code)) {
                Bind(code);
                boundKey = true;
            }
            break;
        }
    }
    if (mouse) {
        // Only the lowest pressed button is considered; if it has no known name, the row goes on
        // waiting unless a key was bound above.
        for (int button = 0; button < 3; ++button) {
            if (!mouse->ButtonPressed(button)) continue;
            const int32_t code = UIInput::kLeftButtonCode + button;
            if (input && input->IsKnownKey(code)) {
                Bind(code);
                StopWaiting();
                return;
            }
            break;
        }
    }
    if (boundKey) StopWaiting();
}

void UIWidgetBindController::SetHighlighted(bool on) {
    UIWidget::SetHighlighted(on);
    Paint(label, on ? kLabelHighlighted : kLabelNormal);
    Paint(valueText, on ? kValueHighlighted : kValueNormal);
    Paint(*frame, on ? kFrameHighlighted : kFrameNormal);
}

bool UIWidgetBindController::FadeIn() {
    const float resting = disabled ? 0.5f : 1.0f;
    bool done = FadeAlphaIn(label.alpha, resting);
    done = FadeAlphaIn(valueText.alpha, resting) && done;
    // A disabled row's frame fades to its own disabled colour, whereas a disabled text field dims
    // only its texts.
    return FadeQuadIn(*frame, disabled ? kFrameDisabled : kFrameNormal) && done;
}

bool UIWidgetBindController::FadeOut() {
    bool done = FadeAlphaOut(label.alpha);
    done = FadeAlphaOut(valueText.alpha) && done;
    return FadeQuadOut(*frame) && done;
}

void UIWidgetBindController::Draw() {
    if (!visible) return;
    UIManager& ui = UIManager::Instance();
    ui.QueueText(&label, false);
    ui.QueueText(&valueText, false);
    if (waiting) ui.QueueText(&waitingText, false);
    ui.QueueQuad(frame.get());
}
