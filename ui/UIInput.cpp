#include "ui/UIInput.h"

#include <algorithm>

#include "app/input/DirectInput.h"

void UIInput::Poll(const DIDevice* keyboard, const DIDevice* mouse, float unitsPerCountX,
                   float unitsPerCountY) {
    ++m_PollCount;
    if (keyboard) {
        if (keyboard->KeyPressed(kReturnKey)) select = keySelect = true;
        if (keyboard->KeyPressed(kEscapeKey)) back = true;
        // A later arrow wins over an earlier one pressed in the same frame.
        const int arrows[] = {kUpKey, kDownKey, kLeftKey, kRightKey};
        for (int i = 0; i < 4; ++i)
            if (keyboard->KeyPressed(arrows[i])) direction = i;
    }
    if (!mouse) return;
    cursorX = std::clamp(cursorX + static_cast<float>(mouse->GetX()) * unitsPerCountX, 0.0f, kMaxX);
    cursorY = std::clamp(cursorY + static_cast<float>(mouse->GetY()) * unitsPerCountY, 0.0f, kMaxY);
    if (mouse->ButtonPressed(0)) {
        doubleClick = (mouse->GetButtonState(0) & kInputDoubleClick) != 0;
        select = true;
    }
    if (mouse->ButtonPressed(1)) back = true;
}

void UIInput::Reset() {
    direction = kNone;
    back = false;
    select = false;
    keySelect = false;
}
