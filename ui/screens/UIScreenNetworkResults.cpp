/*
 * Shows how a network game ended and leads out of it. The connection error screen goes straight
 * back to the front end's level, while the co-operative results fade in over the finished level
 * and then restart play. The result is read once in Enter, and the later steps all use it: the
 * music, the text and the choice of the next level. TransitionIn pauses the session when the
 * picture is up, and Leave ends that pause. Update gathers a continue from the button or from the
 * network, makes a host wait for its acknowledgements, and then starts a level for the server or
 * client game.
 */
#include "ui/screens/UIScreenNetworkResults.h"

#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "ai/RegisterManager.h"
#include "audio/MusicManager.h"
#include "game/GameInfo.h"
#include "game/GameSession.h"
#include "game/PlayerProfile.h"
#include "platform/os/Os.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"

// ---- The connection error ------------------------------------------------------------------------

UIScreenConnectionError::UIScreenConnectionError() : UIScreen(kScreenId) {}

void UIScreenConnectionError::Enter() {
    m_Exit = nullptr;
    UIScreen::Enter();
    // The lost game is gone: nothing to go back to.
    UIManager::Instance().ClearScreenHistory();
    Add(uiscreens::MakeBackdrop(1001), true);
    int32_t id = 1002;
    m_Exit = Add(uiscreens::MakeButton(id++, "UI_EXIT_LEVEL", "UI_TT_RETURN_MAINMENU", uiscreens::kMenuX, 384.0f, 0));
    const std::wstring title = GetUIText("UI_MP_CONNECTION_ERROR");
    AddScreenDecor(id, &title, true, true, true);
}

int32_t UIScreenConnectionError::Update() {
    const int32_t result = UIScreen::Update();
    if (uiscreens::Activated(m_Exit)) {
        UIManager& ui = UIManager::Instance();
        ui.mode = UIManager::kModeFrontEnd;
        ui.StartLevel(kFrontEndLevel, UIManager::kMainMenuScreen);
    }
    return result;
}

// ---- The co-operative results ----------------------------------------------------------------------

namespace {

// Values and labels differ in these flags, and Label also gives its text the label colour.
constexpr uint32_t kValueFlags = 0x49, kLabelFlags = 0x4C;

std::unique_ptr<UIWidgetStaticText> Label(int32_t id, const char* key, float y) {
    auto label = uiscreens::MakeText(id, GetUIText(key), 491.52f, y, 0.75f, true, kLabelFlags);
    label->text.SetColour(uiscreens::kLabelRed, uiscreens::kLabelGreen, uiscreens::kLabelBlue, 1.0f);
    return label;
}

// The co-operative level that follows a won one: the multiplayer list's co-operative level
// numbered one more, with its index in the list; null when the won level was the last.
GameInfo* NextCoopLevel(int32_t& index) {
    const GameInfo* level = uiscreens::LiveGameInfo(CurrentGameInfo());
    GameInfoManager* manager = GameInfoManager::Instance();
    // Without a running level or a list there is nothing to follow, and the caller replays the
    // current level.
    if (!level || !manager) return nullptr;
    const std::vector<GameInfo*>& list = manager->GetList(GITYPE_MULTIPLAYER);
    for (size_t i = 0; i < list.size(); ++i) {
        GameInfo* next = uiscreens::LiveGameInfo(list[i]);
        // After a won level with id 12 this looks for id 13 of the same game type. The list is
        // searched as a whole, so its order does not matter and a gap in the ids ends the series.
        if (next && next->GetID() == level->GetID() + 1 &&
            next->GetMultiplayerGameType() == level->GetMultiplayerGameType()) {
            // The index counts every entry of the multiplayer list, also those of other game
            // types, and is written only when a level is found.
            index = static_cast<int32_t>(i);
            return next;
        }
    }
    return nullptr;
}

}  // namespace

UIScreenCOOPResults::UIScreenCOOPResults() : UIScreen(kScreenId) {}

// Drops the pointers without deleting anything. Enter calls it before the widgets are made and
// Leave before the base class leaves, and the null tests in SetNames and the transitions cover the
// time between.
void UIScreenCOOPResults::Forget() {
    m_Continue = nullptr;
    m_Backdrop = nullptr;
    m_Result = m_LevelName = m_PlayerName = nullptr;
}

void UIScreenCOOPResults::Enter() {
    Forget();
    // The screen object is used again for later visits, so the music and the flags of the last one
    // are put back to their start here.
    m_Music.Stop();
    m_MusicAsked = false;
    m_FadedIn = false;
    m_ContinueAsked = false;
    const RegisterManager* results = RegisterManager::Instance();
    // A missing register manager counts as a failed mission.
    m_Success = results && results->GetModeWon();
    UIScreen::Enter();
    UIManager& ui = UIManager::Instance();
    ui.showLevelBehind = true;
    ui.ClearScreenHistory();
    auto backdrop = uiscreens::MakeBackdrop(1001, 1);
    // The backdrop starts black and fully transparent, so the level behind it is still seen when
    // the fade begins.
    backdrop->GetQuad().SetColour(0.0f, 0.0f, 0.0f, 0.0f);
    m_Backdrop = Add(std::move(backdrop), true);
    // Everything but the backdrop waits, hidden, until it is bright.
    int32_t id = 1002;
    Add(uiscreens::MakeText(id++, GetUIText("UI_MP_COOP"), 122.4f, 135.2f, 1.0f, true, kValueFlags), false, true);
    Add(Label(id++, "UI_LEVELATTACK_LABELLEVEL", 135.2f), false, true);
    // The text in angle brackets is only a stand-by: SetNames replaces it below, and it stays when
    // there is no live level info.
    m_LevelName = Add(uiscreens::MakeText(id++, L"<LEVEL NAME>", 512.0f, 135.2f, 0.75f, true, kValueFlags), false, true);
    Add(Label(id++, "UI_LEVELATTACK_LABELPLAYER", 165.2f), false, true);
    m_PlayerName =
        Add(uiscreens::MakeText(id++, L"<PLAYER NAME>", 512.0f, 165.2f, 0.75f, true, kValueFlags), false, true);
    m_Result = Add(uiscreens::MakeText(id++, GetUIText(m_Success ? "UI_MISSION_SUCCESS" : "UI_LEVELATTACK_LABELMISSIONFAILED"),
                                       uiscreens::kMenuX, 384.0f, 1.0f),
                   false, true);
    m_Continue = Add(uiscreens::MakeButton(id++, "UI_CONTINUE", "UI_CONTINUE", 901.6f, 632.8f, 0, 0x64), false, true);
    SetToggledWidgetsVisible(false);
    SetNames();
}

void UIScreenCOOPResults::SetNames() {
    if (const GameInfo* level = uiscreens::LiveGameInfo(CurrentGameInfo()); level && m_LevelName)
        m_LevelName->SetText(level->GetDisplayString());
    if (const PlayerProfile* profile = uiscreens::CurrentProfile(); profile && m_PlayerName)
        m_PlayerName->SetText(plat::NarrowToWide1252(profile->GetName()));
}

// Runs once a frame until it returns true, which needs both the base transition and the backdrop's
// fade to be finished. Without a backdrop the base transition alone decides.
bool UIScreenCOOPResults::TransitionIn() {
    UIManager& ui = UIManager::Instance();
    if (!m_MusicAsked) {
        // Set at the first call, so the following frames of the fade do not start the music over
        // again.
        m_MusicAsked = true;
        MusicManager::Instance().Stop();
        ui.StopMusic();
        m_Music.Play(m_Success ? kSuccessMusic : kFailureMusic);
    }
    const bool done = UIScreen::TransitionIn();
    if (!m_Backdrop) return done;
    UIQuad& quad = m_Backdrop->GetQuad();
    // Black over the level in half a second, then the picture brightens in another half.
    const float rate = UIWidget::kFadeRate * ui.GetFrameDelta() * 0.5f;
    // The end of the fade is remembered, because the base transition may finish in a later frame
    // than the backdrop.
    if (uiscreens::FadeBackdropIn(quad, rate)) m_FadedIn = true;
    if (!done || !m_FadedIn) return false;
    // The session is paused and the level behind switched off only now, since the level shows
    // through the backdrop during the fade.
    uiscreens::SetSessionPaused(true);
    ui.showLevelBehind = false;
    SetToggledWidgetsVisible(true);
    return true;
}

bool UIScreenCOOPResults::TransitionOut() {
    const bool done = UIScreen::TransitionOut();
    SetToggledWidgetsVisible(false);
    if (!m_Backdrop) return done;
    UIQuad& quad = m_Backdrop->GetQuad();
    const float step = UIWidget::kFadeRate * UIManager::Instance().GetFrameDelta() * 0.5f;
    // The fade is stepped before the two results are joined, so it goes on even while the base
    // transition is unfinished.
    const bool gone = uiscreens::FadeBackdropOut(quad, step);
    return done && gone;
}

int32_t UIScreenCOOPResults::Update() {
    const int32_t result = UIScreen::Update();
    bool asked = uiscreens::Activated(m_Continue);
    MultiplayerServerGame* server = MultiplayerServerGame::Get();
    MultiplayerClientGame* client = MultiplayerClientGame::Get();
    // The host's continue reached this client: it restarts too.
    if (client && client->GetContinueRequest()) {
        // The request is cleared as it is taken, so one notice from the host leads to one restart.
        client->SetContinueRequest(false);
        asked = true;
    }
    if (server) {
        // Each press starts the two seconds of acknowledgements again.
        if (asked) {
            // The host does not restart in the frame of the press. Later frames come back here
            // with asked false and pass the test below once the wait is done.
            server->BeginAckWait();
            m_ContinueAsked = true;
            return result;
        }
        if (!m_ContinueAsked || !server->IsAckWaitDone()) return result;
        server->EndAckWait();
        m_ContinueAsked = false;
    } else if (!asked) {
        // A client, or a machine with no network game, needs no wait and goes on in the same frame
        // as its continue.
        return result;
    }
    UIManager& ui = UIManager::Instance();
    ui.StopSounds(false);
    const GameSession* session = GameSession::GetCurrent();
    // The current level is the default, and it stays in place when the mission failed or no next
    // level is found.
    std::string level = session ? session->GetLevelName() : std::string();
    // A won level leads every machine on to the next of its series; a lost one, or the last,
    // is played again. Each machine finds the same next level in its own list, as the host's
    // notice carries no name; the host's record and a client's join target name it from now on.
    int32_t index = -1;
    // A failed mission skips the search. The index is used only inside this branch, where the
    // search has set it, so the -1 never reaches the unsigned cast below.
    if (GameInfo* next = m_Success ? NextCoopLevel(index) : nullptr) {
        level = next->GetDirectory();
        uiscreens::SetCurrentGameInfo(next);
        const std::string name = plat::WideToNarrow1252(next->GetDisplayString());
        if (server) {
            server->SetLevelKey(level);
            server->SetLevelDisplayName(name);
            server->SetLevelIndex(index);
        }
        if (client) client->SetJoinTargetLevel(level, name, static_cast<uint32_t>(index));
    }
    ui.mode = UIManager::kModeInGame;
    ui.StartLevel(level, kBriefingScreen);
    ui.keepGameAudio = true;
    if (client) {
        // Client and server take the same three steps in the same order, after the new level has
        // been asked for.
        client->DetachNetObjects();
        client->SetSessionChangeGuard(true);
        client->EndRoundWithLevel();
    }
    if (server) {
        server->DetachNetObjects();
        server->SetSessionChangeGuard(true);
        server->EndRoundWithLevel();
    }
    return result;
}

void UIScreenCOOPResults::Leave() {
    // The music is stopped and the pause lifted here, so neither outlasts the screen, whichever
    // way it is left.
    m_Music.Stop();
    m_MusicAsked = false;
    uiscreens::SetSessionPaused(false);
    Forget();
    UIScreen::Leave();
}
