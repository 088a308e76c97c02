// UIScreenOptions: the options menu over the plain backdrop picture, leading to the profiles and
// the four option screens (graphics, audio, game, player controls). It is reached from the main
// menu and, in a game, from the pause screen, where the profile cannot change: there the
// change-profile button is hidden.
#pragma once

#include <cstdint>

#include "ui/UIScreen.h"

class UIWidgetTextButton;
class UIWidgetTexturedQuad;

class UIScreenOptions : public UIScreen {
public:
    static constexpr int32_t kScreenId = 16;
    enum Button { kChangeProfile, kGraphics, kAudio, kGame, kPlayer, kBack, kButtonCount };

    UIScreenOptions();

    int32_t Update() override;
    void Enter() override;

    UIWidgetTextButton* GetButton(Button button) const { return m_Buttons[button]; }
    UIWidgetTexturedQuad* GetBackdrop() const { return m_Backdrop; }

private:
    UIWidgetTexturedQuad* m_Backdrop = nullptr;
    UIWidgetTextButton* m_Buttons[kButtonCount] = {};
};
