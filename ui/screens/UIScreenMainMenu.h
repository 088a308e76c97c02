// UIScreenMainMenu: the hub of the front end, over the backdrop movie: single player,
// multiplayer, options, extras, credits and exit (which asks first). Escape leads to the
// profiles. Every visit starts the menus afresh: the back history goes, the game mode, the kind
// of level the lists offer and the chosen level are reset, and a multiplayer game left over is
// ended.
#pragma once

#include <cstdint>

#include "ui/UIScreen.h"

class UIWidgetTextButton;

class UIScreenMainMenu : public UIScreen {
public:
    static constexpr int32_t kScreenId = 7;
    static constexpr int32_t kProfileScreen = 24;
    // The exit dialog's answers.
    static constexpr int32_t kExitYes = 1;
    static constexpr int32_t kExitNo = 2;
    enum Button { kSinglePlayer, kMultiplayer, kOptions, kExtras, kCredits, kExit, kButtonCount };

    UIScreenMainMenu();

    int32_t Update() override;
    bool TransitionIn() override;
    void Enter() override;
    void OnDialogResult(int32_t result) override;

    UIWidgetTextButton* GetButton(Button button) const { return m_Buttons[button]; }

private:
    UIWidgetTextButton* m_Buttons[kButtonCount] = {};
};
