// UIInput: what the menus read of the keyboard and the mouse, as facts of one frame: a direction
// (the arrow keys), back (Escape, the right button), select (Return, the left button) and the
// pointer's place in the 1024 x 768 interface space. The frame tick polls it while the interface
// is shown; the facts stay set until Reset, which the manager calls at the end of every update
// and a screen calls as it enters and during its fades, so a key pressed during a fade is
// dropped.
#pragma once

#include <cstdint>

class DIDevice;

class UIInput {
public:
    enum Direction : int32_t { kUp = 0, kDown = 1, kLeft = 2, kRight = 3, kNone = 4 };
    // Keyboard scan codes the menus read.
    static constexpr int kReturnKey = 28;
    static constexpr int kEscapeKey = 1;
    static constexpr int kUpKey = 200;
    static constexpr int kDownKey = 208;
    static constexpr int kLeftKey = 203;
    static constexpr int kRightKey = 205;
    // The pointer starts in the middle of the interface space and never leaves it.
    static constexpr float kStartX = 512.0f;
    static constexpr float kStartY = 384.0f;
    static constexpr float kMaxX = 1023.0f;
    static constexpr float kMaxY = 767.0f;

    // Reads the keys pressed and the buttons gone down since the devices' last read, and moves
    // the pointer by the mouse's motion, each count worth the given interface units (the
    // sensitivity and the display's size make them). Either device may be missing.
    void Poll(const DIDevice* keyboard, const DIDevice* mouse, float unitsPerCountX,
              float unitsPerCountY);
    // Clears the facts of the frame; the pointer and the last double click stay.
    void Reset();
    unsigned GetPollCount() const { return m_PollCount; }

    int32_t direction = kNone;
    bool back = false;
    bool select = false;
    // Select came from Return, not from a click: true wherever the pointer is.
    bool keySelect = false;
    float cursorX = kStartX;
    float cursorY = kStartY;
    // The last left click followed the one before it closely.
    bool doubleClick = false;

private:
    unsigned m_PollCount = 0;
};
