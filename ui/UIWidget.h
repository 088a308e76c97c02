// UIWidget: one element of a menu screen (a text, a button, a picture). The screen updates its
// visible widgets every frame, draws them all, and fades them in as it enters and out as it
// leaves. A widget never draws directly: it queues its texts on the interface's lists for the
// frame (UIManager::QueueQuad, UIManager::QueueText). The widget under the pointer (strictly
// inside its rectangle) is the highlighted one, and the input's select activates it; the
// highlight does not move by keyboard.
#pragma once

#include <cstdint>

class TextElement;
class UIQuad;
struct FloatRect;

// A colour of the widgets' palette, each component 0 to 1.
struct UIColour {
    float red, green, blue, alpha;
};

class UIWidget {
public:
    // Flag bits. Activated and changed hold for the one frame in which they happen: the widget
    // clears them at the start of its next update.
    static constexpr uint32_t kHighlighted = 0x1;
    static constexpr uint32_t kActivated = 0x2;
    static constexpr uint32_t kChanged = 0x4;
    // Alpha gained or lost per second while any widget fades: a whole fade takes 0.25 s.
    static constexpr float kFadeRate = 4.0f;
    // A widget's label, its value text and the frame of a row widget, as they are shown under the
    // pointer, normally and disabled.
    static constexpr UIColour kLabelHighlighted{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr UIColour kLabelNormal{0.71f, 0.79f, 0.83f, 1.0f};
    static constexpr UIColour kLabelDisabled{0.71f, 0.79f, 0.83f, 0.5f};
    static constexpr UIColour kValueHighlighted{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr UIColour kValueNormal{0.71f, 0.79f, 0.83f, 1.0f};
    static constexpr UIColour kValueDisabled{0.71f, 0.79f, 0.83f, 0.5f};
    static constexpr UIColour kFrameHighlighted{0.31f, 0.39f, 0.43f, 0.75f};
    static constexpr UIColour kFrameNormal{0.31f, 0.39f, 0.43f, 0.35f};
    static constexpr UIColour kFrameDisabled{0.31f, 0.39f, 0.43f, 0.15f};
    // The atlas texels stretched over every row frame (left, top, width, height).
    static constexpr int32_t kFrameAtlasRect[4] = {1, 33, 30, 30};

    explicit UIWidget(int32_t id) : m_Id(id) {}
    virtual ~UIWidget() = default;
    UIWidget(const UIWidget&) = delete;
    UIWidget& operator=(const UIWidget&) = delete;

    // The widget's identity within its screen; screens number theirs from 1001 upwards.
    virtual int32_t GetId() const { return m_Id; }
    // Called by the creator once the widget is configured.
    virtual bool FinishSetup() { return true; }
    // The frame's pointer test and state; a non-zero result ends the screen's widget pass.
    virtual int32_t Update() { return 0; }
    // Queues what the widget shows (nothing while hidden).
    virtual void Draw() = 0;
    // One frame of fading; true once every part has reached its resting alpha (or 0).
    virtual bool FadeIn() { return true; }
    virtual bool FadeOut() { return true; }
    virtual void SetHighlighted(bool on) {
        flags = on ? flags | kHighlighted : flags & ~kHighlighted;
    }
    // Called by the interface's poll instead of its own reading while the widget holds the
    // input capture (UIInput::SetCaptureWidget).
    virtual void HandleCapturedInput() {}
    virtual void SetDisabled(bool value) { disabled = value; }
    // The screen that choosing the widget leads to (0: none).
    virtual int32_t GetTargetScreen() const { return m_TargetScreen; }
    // The area the widget covers; left untouched by widgets without one.
    virtual void GetBounds(FloatRect& bounds) const { (void)bounds; }
    void SetTargetScreen(int32_t id) { m_TargetScreen = id; }

    // One frame of the fade rule, at kFadeRate and the manager's frame time: the alpha towards
    // the resting one (true once there), or towards 0 (true at 0).
    static bool FadeAlphaIn(float& alpha, float resting);
    static bool FadeAlphaOut(float& alpha);
    // The interface's pointer lies strictly inside the rectangle, or the quad's.
    static bool PointerIsOver(const FloatRect& bounds);
    static bool PointerIsOver(const UIQuad& quad);
    // A text's or a quad's colour, all of it (every corner of the quad).
    static void Paint(TextElement& text, const UIColour& colour);
    static void Paint(UIQuad& quad, const UIColour& colour);
    // One frame of the fade rule for a part: its colour becomes the resting one, its alpha
    // rising towards the resting alpha (true once there); or its alpha falling to 0.
    static bool FadeTextIn(TextElement& text, const UIColour& resting);
    static bool FadeQuadIn(UIQuad& quad, const UIColour& resting);
    static bool FadeQuadOut(UIQuad& quad);

    uint32_t flags = 0;
    // A hidden widget is neither updated nor drawn.
    bool visible = true;
    bool disabled = false;

private:
    int32_t m_Id;
    int32_t m_TargetScreen = 0;
};
