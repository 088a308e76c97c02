/*
 * Builds a column of menu buttons over the current session and turns the chosen one into a next
 * screen's id, a closed UI or a yes/no question. Enter creates the widgets and keeps plain
 * pointers to them; Update reads these each frame, and a button that was not offered stays null
 * and never counts as activated. Restart and exit only open a question in Update; the answer
 * arrives in OnDialogResult, which starts the level again or the front end. Leave drops the
 * pointers.
 */
#include "ui/screens/UIScreenPause.h"

#include <string>

#include "Multiplayer/MultiplayerGame.h"
#include "audio/AudioManager.h"
#include "audio/MusicManager.h"
#include "core/GameMode.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"

namespace {

constexpr float kPauseRowGap = 35.0f;
constexpr float kFirstRow = 250.0f;
constexpr int32_t kSaveScreen = 28;
constexpr int32_t kLoadScreen = 27;
constexpr int32_t kOptionsScreen = 16;

// Goes by the network mode, while the choice of buttons in Enter goes by the game mode; the two
// are separate tests.
bool InNetworkGame() {
    return GetMultiplayerMode() != MULTIPLAYER_NONE;
}

// A yes/no question of the caption's text and "UI_ARE_YOU_SURE"; the music set aside for later
// is dropped, as the level it belongs to is about to go.
void Ask(const char* caption, int32_t yes, int32_t no) {
    uiscreens::AskAreYouSure(caption, yes, no);
    MusicManager::Instance().SetStoredTrack(nullptr);
}

}  // namespace

UIScreenPause::UIScreenPause() : UIScreen(kScreenId) {}

// The pointers do not own their widgets, which Add hands to the screen. Clearing them on the way
// in and out keeps a visit from reaching a widget of an earlier one.
void UIScreenPause::Forget() {
    m_Backdrop = nullptr;
    for (UIWidgetTextButton*& button : m_Buttons) button = nullptr;
}

void UIScreenPause::Enter() {
    Forget();
    const bool network = InNetworkGame();
    // In a network game the others play on: their sounds and the clock keep going.
    if (!network) {
        AudioManager::Instance().SetEffectsMuted(true);
        AudioManager::Instance().SetMusicMuted(true);
    }
    UIScreen::Enter();
    UIManager::Instance().ClearScreenHistory();
    GameSession* session = GameSession::GetCurrent();
    // A clock that already stands is left alone: coming back from a screen opened here, with the
    // game still paused, takes no second picture, so the first one stays.
    if (session && !session->GetClock().IsPaused() && !network)
        GameSession::GetHost().SetGamePaused(*session, true, true);

    m_Backdrop = Add(uiscreens::MakeBackdrop(1001), true);
    int32_t id = 1002;
    const int32_t mode = GetGameMode();
    const bool saving = mode == GAMEMODE_CAMPAIGN && uiscreens::LevelListKind() == 0;
    using uiscreens::MakeButton;
    using uiscreens::kMenuX;
    // y moves down only for a row that is made, so the column has no holes. A campaign with saving
    // has its rows at 250, 285, 320, 355, 390 and 425; a mode that is neither campaign nor
    // multiplayer has continue, options and exit at 250, 285 and 320.
    float y = kFirstRow;
    m_Buttons[kContinue] = Add(MakeButton(id++, "UI_CONTINUE", "UI_TT_RESUME_CURRENT_GAME", kMenuX, y, 0));
    if (saving) {
        m_Buttons[kSave] = Add(MakeButton(id++, "UI_SAVE_GAME", "UI_SAVE_GAME", kMenuX, y += kPauseRowGap, kSaveScreen));
        m_Buttons[kSave]->SetDisabled(!session || !session->CanQuickSave(false));
        m_Buttons[kLoad] = Add(MakeButton(id++, "UI_LOAD_GAME", "UI_LOAD_GAME", kMenuX, y += kPauseRowGap, kLoadScreen));
    }
    if (mode != GAMEMODE_MULTIPLAYER)
        m_Buttons[kOptions] =
            Add(MakeButton(id++, "UI_OPTIONS", "UI_TT_CONFIGURE_OPTIONS", kMenuX, y += kPauseRowGap, kOptionsScreen));
    if (mode == GAMEMODE_CAMPAIGN)
        m_Buttons[kRestart] =
            Add(MakeButton(id++, "UI_RESTART_LEVEL", "UI_TT_RESTART_CURRENT_LEVEL", kMenuX, y += kPauseRowGap, 0));
    m_Buttons[kExit] = Add(MakeButton(id++, "UI_EXIT_LEVEL", "UI_EXIT_LEVEL", kMenuX, y += kPauseRowGap, 0));
    const std::wstring title = GetUIText("UI_PAUSED");
    AddScreenDecor(id, &title, true, true, true);
}

int32_t UIScreenPause::Update() {
    int32_t next = UIScreen::Update();
    UIManager& ui = UIManager::Instance();
    using uiscreens::Activated;
    if (Activated(m_Buttons[kContinue])) {
        next = m_Buttons[kContinue]->GetTargetScreen();
        ui.CloseUI(0);
    } else if (Activated(m_Buttons[kSave])) {
        next = m_Buttons[kSave]->GetTargetScreen();
    } else if (Activated(m_Buttons[kLoad])) {
        next = m_Buttons[kLoad]->GetTargetScreen();
    } else if (Activated(m_Buttons[kOptions])) {
        next = m_Buttons[kOptions]->GetTargetScreen();
    } else if (Activated(m_Buttons[kRestart])) {
        Ask("UI_RESTART_LEVEL", kRestartYes, kRestartNo);
    } else if (Activated(m_Buttons[kExit])) {
        Ask("UI_EXIT_LEVEL", kExitYes, kExitNo);
    }
    // Escape gives the level back whatever else the frame held.
    const UIInput* input = ui.GetInput();
    if (input && input->back) {
        ui.CloseUI(0);
        return 0;
    }
    return next;
}

void UIScreenPause::Leave() {
    Forget();
    UIScreen::Leave();
}

// The two No answers match neither branch, so the menu stays as it was.
void UIScreenPause::OnDialogResult(int32_t result) {
    UIManager& ui = UIManager::Instance();
    if (result == kExitYes) {
        ui.StopSounds(true);
        ui.keepGameAudio = true;
        ui.mode = UIManager::kModeFrontEnd;
        ui.StartLevel(std::string(), GetGameMode() == GAMEMODE_LEVELATTACK ? UIManager::kLevelAttackSelectScreen
                                                                 : UIManager::kMainMenuScreen);
    } else if (result == kRestartYes) {
        ui.StopSounds(true);
        GameSession* session = GameSession::GetCurrent();
        // The name is copied into a string of its own, so it stays valid whatever StartLevel does
        // to the session.
        const std::string level = session ? session->GetLevelName() : std::string();
        ui.mode = UIManager::kModeInGame;
        ui.StartLevel(level, kScreenId);
    }
}
