/*
 * Builds the front end's root menu from a fixed table of rows and turns a pressed button into the
 * number of the next screen. Enter makes the buttons and then resets what earlier choices left
 * behind; Update takes the first activated button and returns its row's target. Exit has no screen
 * of its own: Update only opens a question, and the answer arrives later in OnDialogResult.
 */
#include "ui/screens/UIScreenMainMenu.h"

#include "Multiplayer/MultiplayerGame.h"
#include "core/GameMode.h"
#include "ui/UIHost.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"

namespace {

// The credits button shows its own label as its help line; exit leads nowhere by itself.
constexpr uiscreens::MenuRow kMainMenuRows[UIScreenMainMenu::kButtonCount] = {
    {"UI_SINGLE_PLAYER", 250.0f, 8, "UI_TT_START_SINGLEPLAYER"},
    {"UI_MULTIPLAYER", 285.0f, 9, "UI_TT_START_MULTIPLAYER"},
    {"UI_OPTIONS", 320.0f, 16, "UI_TT_CONFIGURE_OPTIONS"},
    {"UI_EXTRAS", 355.0f, 17, "UI_TT_UNLOCKABLE_EXTRAS"},
    {"UI_CREDITS", 390.0f, 18, "UI_CREDITS"},
    {"UI_EXIT", 425.0f, 0, "UI_EXIT"},
};

}  // namespace

UIScreenMainMenu::UIScreenMainMenu() : UIScreen(kScreenId) {
    showVideo = true;
}

void UIScreenMainMenu::Enter() {
    for (UIWidgetTextButton*& button : m_Buttons) button = nullptr;
    UIScreen::Enter();
    int32_t id = 1001;
    for (int i = 0; i < kButtonCount; ++i) {
        const uiscreens::MenuRow& row = kMainMenuRows[i];
        m_Buttons[i] = Add(uiscreens::MakeButton(id++, row.key, row.tooltip, uiscreens::kMenuX, row.y, row.target));
    }
    const std::wstring title = GetUIText("UI_MAIN_MENU");
    // The six buttons took ids 1001 to 1006, so the decor starts at 1007.
    AddScreenDecor(id, &title, true, true, true);
    // The root of Back: whatever led here is forgotten, and so are the choices made on the way.
    UIManager::Instance().ClearScreenHistory();
    SetGameMode(GAMEMODE_CAMPAIGN);
    uiscreens::SetLevelListKind(0);
    uiscreens::SetCurrentGameInfo(nullptr);
    DestroyMultiplayerGames();
}

bool UIScreenMainMenu::TransitionIn() {
    uiscreens::PauseRunningClock();
    return UIScreen::TransitionIn();
}

int32_t UIScreenMainMenu::Update() {
    int32_t next = UIScreen::Update();
    UIManager& ui = UIManager::Instance();
    // A stress test takes the single player branch without a press, so this branch checks that the
    // button exists before reading its target.
    if (uiscreens::Activated(m_Buttons[kSinglePlayer]) || uihost::StressTest()) {
        next = m_Buttons[kSinglePlayer] ? m_Buttons[kSinglePlayer]->GetTargetScreen() : next;
    } else if (uiscreens::Activated(m_Buttons[kMultiplayer])) {
        next = m_Buttons[kMultiplayer]->GetTargetScreen();
    } else if (uiscreens::Activated(m_Buttons[kOptions])) {
        next = m_Buttons[kOptions]->GetTargetScreen();
    } else if (uiscreens::Activated(m_Buttons[kExtras])) {
        next = m_Buttons[kExtras]->GetTargetScreen();
    } else if (uiscreens::Activated(m_Buttons[kCredits])) {
        next = m_Buttons[kCredits]->GetTargetScreen();
    } else if (uiscreens::Activated(m_Buttons[kExit])) {
        uiscreens::AskAreYouSure("UI_EXIT_GAME", kExitYes, kExitNo);
    }
    const UIInput* input = ui.GetInput();
    // Back is read last and wins over a button pressed in the same call: with options activated
    // next is 16, yet 24 is returned.
    if (input && input->back) return kProfileScreen;
    return next;
}

void UIScreenMainMenu::OnDialogResult(int32_t result) {
    // The answer no needs no code, as the menu is still in place.
    if (result == kExitYes) UIManager::Instance().ExitGame();
}
