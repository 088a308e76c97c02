// UIScreenPause: the menu over a running level, opened by the pause key (and shown again after
// a restarted level has loaded). Outside a network game it stops the game clock, keeping the
// frame as the picture a save shows, and mutes the game's sounds; it offers continue, save,
// load, options, restart and exit as the kind of game allows, and asks before a restart or an
// exit. Continue and Escape give the level back; it is the root of Back for the screens it
// leads to.
#pragma once

#include <cstdint>

#include "ui/UIScreen.h"

class UIWidgetTextButton;
class UIWidgetTexturedQuad;

class UIScreenPause : public UIScreen {
public:
    static constexpr int32_t kScreenId = 26;
    enum Button { kContinue, kSave, kLoad, kOptions, kRestart, kExit, kButtonCount };
    // The two questions' answers.
    static constexpr int32_t kExitYes = 1, kExitNo = 2, kRestartYes = 3, kRestartNo = 4;

    UIScreenPause();

    int32_t Update() override;
    void Enter() override;
    void Leave() override;
    void OnDialogResult(int32_t result) override;

    // The visit's buttons (none when the kind of game does not offer it) and backdrop.
    UIWidgetTextButton* GetButton(Button button) const { return m_Buttons[button]; }
    UIWidgetTexturedQuad* GetBackdrop() const { return m_Backdrop; }

private:
    void Forget();

    UIWidgetTexturedQuad* m_Backdrop = nullptr;
    UIWidgetTextButton* m_Buttons[kButtonCount] = {};
};
