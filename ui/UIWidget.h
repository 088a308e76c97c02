// UIWidget: one element of a menu screen (a text, a button, a picture). The screen updates its
// visible widgets every frame, draws them all, and fades them in as it enters and out as it
// leaves. A widget never draws directly: it queues its texts on the interface's lists for the
// frame (UIManager::QueueText). The widget under the pointer is the highlighted one, and the
// input's select activates it; the highlight does not move by keyboard.
#pragma once

#include <cstdint>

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
    // A widget's label, and its value text, as it is shown normally, under the pointer and
    // disabled.
    static constexpr UIColour kLabelHighlighted{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr UIColour kLabelNormal{0.71f, 0.79f, 0.83f, 1.0f};
    static constexpr UIColour kLabelDisabled{0.71f, 0.79f, 0.83f, 0.5f};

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
    virtual void SetDisabled(bool value) { disabled = value; }
    // The screen that choosing the widget leads to (0: none).
    virtual int32_t GetTargetScreen() const { return m_TargetScreen; }
    // The area the widget covers; left untouched by widgets without one.
    virtual void GetBounds(FloatRect& bounds) const { (void)bounds; }
    void SetTargetScreen(int32_t id) { m_TargetScreen = id; }

    uint32_t flags = 0;
    // A hidden widget is neither updated nor drawn.
    bool visible = true;
    bool disabled = false;

private:
    int32_t m_Id;
    int32_t m_TargetScreen = 0;
};
