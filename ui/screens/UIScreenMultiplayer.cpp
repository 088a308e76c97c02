/*
 * Builds two menu screens from shared button parts and turns an activated button into the next
 * screen. Each Enter clears the old widget pointers, lets the base class enter, and then adds its
 * widgets with ids that run on from 1001 into the screen decor. Each Update runs the base update
 * first and returns its answer unless a button decides otherwise. The multiplayer menu answers
 * with the button's target, while the server-full screen has the manager start a level with the
 * main menu.
 */
#include "ui/screens/UIScreenMultiplayer.h"

#include "Multiplayer/MultiplayerGame.h"
#include "core/GameMode.h"
#include "ui/UIManager.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"

namespace {

// The rows stand in the order of the Button enum, because Enter and Update use one index for the
// row, the button and the enum value.
constexpr uiscreens::MenuRow kMultiplayerRows[UIScreenMultiplayer::kButtonCount] = {
    {"UI_MP_JOIN_SERVER", 285.0f, UIScreenMultiplayer::kJoinScreen, nullptr},
    {"UI_CREATE_SERVER", 320.0f, UIScreenMultiplayer::kCreateScreen, nullptr},
    {"UI_BACK", 365.0f, 0, "UI_TT_RETURN_MAINMENU"},
};
// The level lists of the create screen offer the multiplayer levels.
constexpr int32_t kMultiplayerLevels = 1;

}  // namespace

UIScreenMultiplayer::UIScreenMultiplayer() : UIScreen(kScreenId) {
    showVideo = true;
}

void UIScreenMultiplayer::Enter() {
    for (UIWidgetTextButton*& button : m_Buttons) button = nullptr;
    UIScreen::Enter();
    int32_t id = 1001;
    for (int i = 0; i < kButtonCount; ++i) {
        const uiscreens::MenuRow& row = kMultiplayerRows[i];
        m_Buttons[i] = Add(uiscreens::MakeButton(id++, row.key, row.tooltip, uiscreens::kMenuX, row.y, row.target));
    }
    const std::wstring title = GetUIText("UI_MULTIPLAYER");
    AddScreenDecor(id, &title, true, true, true);
    SetGameMode(GAMEMODE_MULTIPLAYER);
    // A client game leaves its server first; either game then goes.
    if (MultiplayerClientGame* client = MultiplayerClientGame::Get()) client->quitGame();
    DestroyMultiplayerGames();
}

int32_t UIScreenMultiplayer::Update() {
    const int32_t next = UIScreen::Update();
    for (Button button : {kCreate, kJoin}) {
        if (!uiscreens::Activated(m_Buttons[button])) continue;
        // Join sets the list kind as well as create, and both do so before the target is returned,
        // so it is in place when the next screen is entered.
        uiscreens::SetLevelListKind(kMultiplayerLevels);
        return m_Buttons[button]->GetTargetScreen();
    }
    if (uiscreens::Activated(m_Buttons[kBack])) {
        const int32_t target = m_Buttons[kBack]->GetTargetScreen();
        UIManager::Instance().GoBack();
        return target;
    }
    return next;
}

UIScreenServerFull::UIScreenServerFull() : UIScreen(kScreenId) {}

void UIScreenServerFull::Enter() {
    m_Continue = nullptr;
    UIScreen::Enter();
    // Nothing to go back to: the refused game is gone.
    UIManager::Instance().ClearScreenHistory();
    int32_t id = 1001;
    m_Continue = Add(uiscreens::MakeButton(id++, "UI_CONTINUE", "UI_CONTINUE", uiscreens::kMenuX, 250.0f, 0));
    const std::wstring title = GetUIText("UI_MP_FULL");
    AddScreenDecor(id, &title, true, true, true);
}

int32_t UIScreenServerFull::Update() {
    const int32_t next = UIScreen::Update();
    UIManager& ui = UIManager::Instance();
    // The first press sets the front-end mode, so a button still activated in a later frame does
    // not start the level a second time.
    if (uiscreens::Activated(m_Continue) && ui.mode != UIManager::kModeFrontEnd) {
        ui.mode = UIManager::kModeFrontEnd;
        ui.StartLevel(std::string(), UIManager::kMainMenuScreen);
    }
    return next;
}
