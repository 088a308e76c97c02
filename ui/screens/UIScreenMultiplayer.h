// UIScreenMultiplayer: the main menu's way into network play, over the backdrop movie: join a
// server or create one. Entering it makes the program a multiplayer one and ends any server or
// client game left over from an earlier visit, so both ways start from a clean game.
// UIScreenServerFull: the server refused the connection because it is full; its only way out
// is continue, back to the main menu in the front end.
#pragma once

#include <cstdint>

#include "ui/UIScreen.h"

class UIWidgetTextButton;

class UIScreenMultiplayer : public UIScreen {
public:
    static constexpr int32_t kScreenId = 9;
    static constexpr int32_t kJoinScreen = 14;
    static constexpr int32_t kCreateScreen = 15;
    enum Button { kJoin, kCreate, kBack, kButtonCount };

    UIScreenMultiplayer();

    void Enter() override;
    int32_t Update() override;

    UIWidgetTextButton* GetButton(Button button) const { return m_Buttons[button]; }

private:
    UIWidgetTextButton* m_Buttons[kButtonCount] = {};
};

class UIScreenServerFull : public UIScreen {
public:
    static constexpr int32_t kScreenId = 11;

    UIScreenServerFull();

    void Enter() override;
    int32_t Update() override;

    UIWidgetTextButton* GetContinue() const { return m_Continue; }

private:
    UIWidgetTextButton* m_Continue = nullptr;
};
