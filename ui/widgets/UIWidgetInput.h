// The widgets that read raw keys through the input capture: a one-line text field typed into
// from the keyboard (UIWidgetTextEdit: profile and save names, the lobby's chat) and a row that
// shows the two inputs bound to one game action and captures a new key or mouse button for it
// (UIWidgetBindController). Select over either starts it; while it lasts the widget holds the
// capture (the pointer hides and no other widget sees a click), and Return or Escape, a bound
// input or Backspace end it.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "render/screen/TextElement.h"
#include "ui/UIWidget.h"

class DIDevice;
class UIQuad;

class UIWidgetTextEdit : public UIWidget {
public:
    static constexpr UIColour kEditFrameHighlighted{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr UIColour kEditFrameNormal{0.31f, 0.39f, 0.43f, 1.0f};
    static constexpr UIColour kEditInnerHighlighted{0.31f, 0.39f, 0.43f, 1.0f};
    static constexpr UIColour kEditInnerNormal{0.15f, 0.19f, 0.21f, 1.0f};
    static constexpr UIColour kCaretColour{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr int32_t kEditAtlas[4] = {1, 1, 14, 14};
    static constexpr int32_t kCaretAtlas[4] = {2, 2, 4, 4};
    static constexpr float kCaretBlinkTime = 0.25f;
    static constexpr int32_t kDefaultMaximumLength = 10;
    // The keys a field types, in the order it tries them: A to Z, then 0 to 9.
    static const int32_t kTypedKeys[36];
    static constexpr int kSpaceKey = 57, kBackspaceKey = 14, kReturnKey = 28, kEscapeKey = 1;
    static constexpr int kPeriodKey = 52, kCommaKey = 51, kApostropheKey = 40;

    UIWidgetTextEdit(int32_t id, const std::wstring& labelText, uint32_t labelFlags);
    ~UIWidgetTextEdit() override;

    // The frame over the rectangle, the inner panel 2 units inside it, the text at its left.
    void SetLayout(float left, float top, float right, float bottom, float depth);

    int32_t Update() override;
    void HandleCapturedInput() override;
    void SetHighlighted(bool on) override;
    bool FadeIn() override;
    bool FadeOut() override;
    void GetBounds(FloatRect& bounds) const override;
    void Draw() override;

    bool IsEditing() const { return editing; }
    // The shared caret's state (every field blinks one caret).
    static bool IsCaretVisible();
    // The text as editing began, which Escape brings back.
    static const std::wstring& GetSavedText();

    std::wstring tooltip;
    TextElement label;
    TextElement text;
    std::unique_ptr<UIQuad> frame, inner, caret;
    bool editing = false;
    int32_t maximumLength = kDefaultMaximumLength;
    // Also take the period, the comma and the apostrophe.
    bool extraCharacters = false;

    // Adds the key's name when the text is shorter than the maximum, cut to what fits.
    void Append(const std::wstring& addition);

private:
    // The first of the keys pressed this frame whose name the keyboard gives.
    static bool TypedKey(const DIDevice& keyboard, const int32_t* keys, size_t count, std::wstring& name);
};

class UIWidgetBindController : public UIWidget {
public:
    static constexpr int kEscapeKey = 1, kBackspaceKey = 14;
    // The pulse of the label while the row waits, in radians a second.
    static constexpr float kPulseRate = 20.0f;

    UIWidgetBindController(int32_t id, const std::wstring& labelText, uint32_t labelFlags);
    // Leaves the registry.
    ~UIWidgetBindController() override;

    // The frame over the rectangle, the label at its left and the inputs right-aligned at its right.
    void SetLayout(float left, float top, float right, float bottom, float depth);
    // A code takes the first free place (both in use: it becomes the first, the second empties);
    // a negative code clears both. The shown text follows.
    void SetBinding(int32_t code);
    void SetBindings(int32_t first, int32_t second);

    int32_t Update() override;
    void HandleCapturedInput() override;
    void SetHighlighted(bool on) override;
    bool FadeIn() override;
    bool FadeOut() override;
    void Draw() override;

    bool IsWaiting() const { return waiting; }
    // Every row alive.
    static const std::set<UIWidgetBindController*>& Registry();

    std::wstring tooltip;
    TextElement label;
    TextElement valueText;
    TextElement waitingText;
    std::unique_ptr<UIQuad> frame;
    bool waiting = false;
    // Input codes (scan codes 1 to 255, 1000 to 1002 the mouse buttons); 0 none, -1 not set yet.
    int32_t firstBinding = -1;
    int32_t secondBinding = -1;

private:
    // The code leaves the game's controller and every row (each keeping its other input), then
    // joins this row.
    void Bind(int32_t code);
    static void UnbindFromRows(int32_t code);
    void StopWaiting();
};
