/*
 * Makes the demonstration's own start, main menu, options, pause and end screens and offers them
 * ahead of the full game's. A visit goes the same way in all of them: Enter clears the old widget
 * pointers and builds new widgets, then Update runs the base class first and turns a pressed
 * button into a target id or a call on the interface manager. Levels are started through
 * LoadLevel, and the three end screens share DemoUIScreenEnd, which adds a fade, music and a pause
 * that Leave undoes. An id without a screen here goes on to OfferUIScreen.
 */
#include "ui/screens/demo/DemoUIScreens.h"

#include <string>

#include "audio/AudioManager.h"
#include "core/GameMode.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "game/GlobalNames.h"
#include "game/SaveGameManager.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"
#include "ui/screens/UIScreens.h"

namespace {

using uiscreens::Activated;
using uiscreens::MakeButton;
using uiscreens::kMenuX;

// These ids are button targets or the screen handed to StartLevel; they need not be screens of
// this folder, since OfferDemoUIScreen passes an id it does not know to the full game's offer.
constexpr int32_t kDifficultyScreen = 4;
constexpr int32_t kOptionsScreen = 16;
constexpr int32_t kPauseScreen = 26;
constexpr int32_t kGraphicsScreen = 19, kAudioScreen = 20, kPlayerScreen = 22;
// A volume setting at or below this counts as silent already, and the pause screen then leaves
// that group's mute alone.
constexpr float kLoudEnough = 0.001f;
// The logo's texels in the atlas (left, top, width, height).
constexpr int32_t kLogoAtlas[4] = {0, 384, 512, 118};

std::unique_ptr<UIWidgetTexturedQuad> Logo(int32_t id, float x0, float y0, float x1, float y1, float shade) {
    auto logo = std::make_unique<UIWidgetTexturedQuad>(id);
    logo->GetQuad().SetAtlasRect(kLogoAtlas);
    logo->GetQuad().SetRect(x0, y0, x1, y1, 0.0f);
    logo->GetQuad().SetColour(shade, shade, shade, 1.0f);
    logo->FinishSetup();
    return logo;
}

void AddDecor(UIScreen& screen, int32_t& id, const char* titleKey) {
    const std::wstring title = GetUIText(titleKey);
    screen.AddScreenDecor(id, &title, true, true, true);
}

std::string CurrentLevelName() {
    const GameSession* session = GameSession::GetCurrent();
    return session ? session->GetLevelName() : std::string();
}

void LoadLevel(int mode, const std::string& level, int32_t screen) {
    UIManager& ui = UIManager::Instance();
    // The mode goes in before StartLevel, so the start already finds the right one: in game for a
    // restart, front end for the way back to the menu.
    ui.mode = mode;
    ui.StartLevel(level, screen);
}

void SetGamePaused(bool pause, bool picture) {
    if (GameSession* session = GameSession::GetCurrent()) GameSession::GetHost().SetGamePaused(*session, pause, picture);
}

}  // namespace

// ---- Start ------------------------------------------------------------------------------------

DemoUIScreenStart::DemoUIScreenStart() : UIScreen(kScreenId) {}

void DemoUIScreenStart::Enter() {
    m_Start = nullptr;
    UIScreen::Enter();
    // The constructor leaves showVideo alone, unlike the full game's title screen; what stands
    // behind the widgets here is the level.
    UIManager::Instance().showLevelBehind = true;
    int32_t id = 1001;
    // The black copy is added before the bright one and stands 4 units further right and down, so
    // it shows along those edges.
    Add(Logo(id++, 260.0f, 224.0f, 772.0f, 342.0f, 0.0f));  // its shadow
    Add(Logo(id++, 256.0f, 220.0f, 768.0f, 338.0f, 1.0f));
    auto start = MakeButton(id++, "UI_START_DEMO", nullptr, kMenuX, 384.0f, kMainMenuScreen);
    start->visible = false;
    m_Start = Add(std::move(start));
    Add(uiscreens::MakeText(id++, kTitle, kMenuX, 550.0f, 0.5f, false));
    Add(uiscreens::MakeText(id++, kCopyright, kMenuX, 565.0f, 0.5f, false));
    AddScreenDecor(id, nullptr, false, true, true);
    m_Delay = kStartDelay;
}

int32_t DemoUIScreenStart::Update() {
    const int32_t result = UIScreen::Update();
    UIManager& ui = UIManager::Instance();
    if (m_Delay > 0.0f) {
        m_Delay -= ui.GetFrameDelta();
        if (m_Delay < 0.0f) {
            m_Delay = 0.0f;
            if (m_Start) m_Start->visible = true;
        }
    }
    const UIInput* input = ui.GetInput();
    // Select or back counts even while the button is still hidden, so the delay can be skipped.
    if (!Activated(m_Start) && !(input && (input->select || input->back))) return result;
    // A negative delay ends the count for this visit; otherwise a press during the wait would let
    // the button appear again after it is hidden below.
    m_Delay = -1.0f;
    if (!m_Start) return result;
    m_Start->visible = false;
    return m_Start->GetTargetScreen();
}

// ---- Main menu --------------------------------------------------------------------------------

DemoUIScreenMainMenu::DemoUIScreenMainMenu() : UIScreen(kScreenId) {}

void DemoUIScreenMainMenu::Enter() {
    for (UIWidgetTextButton*& button : m_Buttons) button = nullptr;
    UIScreen::Enter();
    UIManager& ui = UIManager::Instance();
    ui.showLevelBehind = true;
    int32_t id = 1001;
    m_Buttons[kPlay] = Add(MakeButton(id++, "UI_PLAY_DEMO", "UI_TT_PLAY_DEMO", kMenuX, 250.0f, kDifficultyScreen));
    // Without the demonstration's level there is nothing to play.
    m_Buttons[kPlay]->SetDisabled(uiscreens::LiveGameInfo(CurrentGameInfo()) == nullptr);
    m_Buttons[kOptions] = Add(MakeButton(id++, "UI_OPTIONS", "UI_TT_CONFIGURE_OPTIONS", kMenuX, 285.0f, kOptionsScreen));
    m_Buttons[kExit] = Add(MakeButton(id++, "UI_EXIT", "UI_EXIT", kMenuX, 320.0f, 0));
    AddDecor(*this, id, "UI_MAIN_MENU");
    // The main menu is the root: with the history empty, nothing entered earlier can be gone back
    // to from it.
    ui.ClearScreenHistory();
    SetGameMode(GAMEMODE_CAMPAIGN);
    uiscreens::SetLevelListKind(0);
}

int32_t DemoUIScreenMainMenu::Update() {
    const int32_t result = UIScreen::Update();
    if (Activated(m_Buttons[kPlay])) {
        SetGameMode(GAMEMODE_CAMPAIGN);
        return m_Buttons[kPlay]->GetTargetScreen();
    }
    if (Activated(m_Buttons[kOptions])) return m_Buttons[kOptions]->GetTargetScreen();
    // The question only opens here; the answer comes later to OnDialogResult, where any answer but
    // kExitYes changes nothing.
    if (Activated(m_Buttons[kExit])) uiscreens::AskAreYouSure("UI_EXIT_GAME", kExitYes, kExitNo);
    return result;
}

void DemoUIScreenMainMenu::OnDialogResult(int32_t result) {
    if (result == kExitYes) UIManager::Instance().ExitGame();
}

// ---- Options ----------------------------------------------------------------------------------

DemoUIScreenOptions::DemoUIScreenOptions() : UIScreen(kScreenId) {}

void DemoUIScreenOptions::Enter() {
    for (UIWidgetTextButton*& button : m_Buttons) button = nullptr;
    UIScreen::Enter();
    UIManager::Instance().showLevelBehind = false;
    int32_t id = 1001;
    m_Buttons[kGraphics] =
        Add(MakeButton(id++, "UI_GRAPHICS", "UI_TT_CONFIGURE_GRAPHICS", kMenuX, 250.0f, kGraphicsScreen));
    m_Buttons[kAudio] = Add(MakeButton(id++, "UI_AUDIO", "UI_TT_CONFIGURE_AUDIO", kMenuX, 285.0f, kAudioScreen));
    m_Buttons[kPlayer] =
        Add(MakeButton(id++, "UI_PLAYER", "UI_TT_CONFIGURE_PLAYER_CONTROLS", kMenuX, 320.0f, kPlayerScreen));
    m_Buttons[kBack] = Add(MakeButton(id++, "UI_BACK", "UI_TT_BACK_PREVIOUS_SCREEN", kMenuX, 355.0f, 0));
    AddDecor(*this, id, "UI_OPTIONS");
}

int32_t DemoUIScreenOptions::Update() {
    const int32_t result = UIScreen::Update();
    // The pages' ids sit in their buttons, so a further page needs only its enumerator, a button
    // in Enter and its name in this list.
    for (const Button page : {kGraphics, kAudio, kPlayer})
        if (Activated(m_Buttons[page])) return m_Buttons[page]->GetTargetScreen();
    if (Activated(m_Buttons[kBack])) {
        UIManager::Instance().GoBack();
        return m_Buttons[kBack]->GetTargetScreen();
    }
    return result;
}

// ---- Pause ------------------------------------------------------------------------------------

DemoUIScreenPause::DemoUIScreenPause() : UIScreen(kScreenId) {}

void DemoUIScreenPause::Enter() {
    for (UIWidgetTextButton*& button : m_Buttons) button = nullptr;
    AudioManager& audio = AudioManager::Instance();
    if (uiscreens::Setting("SoundFXVolume") > kLoudEnough) audio.SetEffectsMuted(true);
    if (uiscreens::Setting("MusicVolume") > kLoudEnough) audio.SetMusicMuted(true);
    UIScreen::Enter();
    UIManager& ui = UIManager::Instance();
    ui.showLevelBehind = false;
    ui.ClearScreenHistory();
    // Coming back from the options can find the clock already stopped; testing it keeps the pause
    // and its picture from being asked for a second time.
    if (GameSession* session = GameSession::GetCurrent(); session && !session->GetClock().IsPaused())
        GameSession::GetHost().SetGamePaused(*session, true, true);
    int32_t id = 1001;
    m_Buttons[kContinue] = Add(MakeButton(id++, "UI_CONTINUE", "UI_TT_RESUME_CURRENT_GAME", kMenuX, 250.0f, 0));
    m_Buttons[kOptions] = Add(MakeButton(id++, "UI_OPTIONS", "UI_TT_CONFIGURE_OPTIONS", kMenuX, 285.0f, kOptionsScreen));
    m_Buttons[kRestart] =
        Add(MakeButton(id++, "UI_RESTART_LEVEL", "UI_TT_RESTART_CURRENT_LEVEL", kMenuX, 320.0f, 0));
    m_Buttons[kExit] = Add(MakeButton(id++, "UI_EXIT_LEVEL", "UI_TT_RETURN_MAINMENU", kMenuX, 355.0f, 0));
    AddDecor(*this, id, "UI_PAUSED");
}

int32_t DemoUIScreenPause::Update() {
    int32_t result = UIScreen::Update();
    UIManager& ui = UIManager::Instance();
    if (Activated(m_Buttons[kContinue])) {
        result = m_Buttons[kContinue]->GetTargetScreen();
        ui.CloseUI(0);
    } else if (Activated(m_Buttons[kOptions])) {
        result = m_Buttons[kOptions]->GetTargetScreen();
    } else if (Activated(m_Buttons[kRestart])) {
        LoadLevel(UIManager::kModeInGame, CurrentLevelName(), kPauseScreen);
    } else if (Activated(m_Buttons[kExit])) {
        LoadLevel(UIManager::kModeFrontEnd, gnames::kUserInterfaceLevel, UIManager::kMainMenuScreen);
    }
    // Escape gives the level back as continue does.
    const UIInput* input = ui.GetInput();
    // Tested last, so it outweighs a button pressed in the same frame: options and Escape together
    // close the interface and return 0.
    if (input && input->back) {
        ui.CloseUI(0);
        return 0;
    }
    return result;
}

// ---- End screens ------------------------------------------------------------------------------

DemoUIScreenEnd::DemoUIScreenEnd(int32_t id, bool restart, const char* musicName)
    : UIScreen(id), m_HasRestart(restart), m_MusicName(musicName) {}

void DemoUIScreenEnd::Enter() {
    m_Backdrop = nullptr;
    for (UIWidgetTextButton*& button : m_Buttons) button = nullptr;
    // TransitionIn raises both from zero, so a second visit has to reset them to fade again.
    m_Alpha = m_Brightness = 0.0f;
    UIScreen::Enter();
    UIManager& ui = UIManager::Instance();
    // The backdrop starts fully transparent, so the level has to stay visible until the fade has
    // covered it.
    ui.showLevelBehind = true;
    ui.ClearScreenHistory();
    int32_t id = 1001;
    auto backdrop = std::make_unique<UIWidgetTexturedQuad>(id++);
    UIQuad& quad = backdrop->GetQuad();
    // The frame the pause kept when the level ended.
    const std::string picture = SaveGameManager::Instance()->GetThumbnailSourcePath();
    if (!picture.empty()) quad.SetTexture(picture);
    // One unit beyond each side of the 1024 by 768 screen, so that no edge of the level shows
    // through.
    quad.SetRect(-1.0f, -1.0f, 1025.0f, 769.0f, 0.0f);
    quad.SetColour(0.0f, 0.0f, 0.0f, 0.0f);
    quad.SetTexCoordsFromPixels(0, 0, 1024, 768);
    backdrop->FinishSetup();
    m_Backdrop = Add(std::move(backdrop), true);
    float y = 450.0f;
    // Rows are given out in call order: with restart they stand at 450, 485 and 520, without it
    // the two exits take 450 and 485.
    auto button = [&](Button which, const char* key, const char* tooltip) {
        m_Buttons[which] = Add(MakeButton(id++, key, tooltip, 768.0f, y, 0), false, true);
        y += 35.0f;
    };
    if (m_HasRestart) button(kRestart, "UI_RESTART_LEVEL", "UI_TT_RESTART_CURRENT_LEVEL");
    button(kExitMainMenu, "UI_EXIT_MAINMENU", "UI_EXIT_MAINMENU");
    button(kExitGame, "UI_EXIT_GAME", "UI_EXIT_GAME");
}

// Fades in two stages, returning false meanwhile: opacity rises first with the picture black, then
// brightness rises from black to the full picture. An opacity of 0.98 raised by 0.05 is held to 1,
// and brightness begins in that same frame. The base class's transition runs only after both are
// 1, and true is returned only when it too is done. Without a backdrop the base class decides
// alone.
bool DemoUIScreenEnd::TransitionIn() {
    UIManager& ui = UIManager::Instance();
    ui.StopMusic();
    if (!m_Backdrop) return UIScreen::TransitionIn();
    const float dt = ui.GetFrameDelta();
    bool faded = false;
    if (m_Alpha < 1.0f) m_Alpha += dt * kAlphaRate;
    if (m_Alpha >= 1.0f) {
        m_Alpha = 1.0f;
        if (m_Brightness < 1.0f) m_Brightness += dt * kBrightnessRate;
        if (m_Brightness >= 1.0f) {
            m_Brightness = 1.0f;
            faded = UIScreen::TransitionIn();
        }
        // A missing music is looked for again in every later frame.
        if (!m_Music.IsHeld()) m_Music.Play(m_MusicName);
    }
    m_Backdrop->GetQuad().SetColour(m_Brightness, m_Brightness, m_Brightness, m_Alpha);
    if (!faded) return false;
    // Only now is the level paused and no longer shown: the opaque picture hides it, and before
    // this the fade needed it behind.
    SetGamePaused(true, false);
    ui.showLevelBehind = false;
    SetToggledWidgetsVisible(true);
    return true;
}

int32_t DemoUIScreenEnd::Update() {
    const int32_t result = UIScreen::Update();
    if (Activated(m_Buttons[kRestart])) {
        LoadLevel(UIManager::kModeInGame, CurrentLevelName(), kBriefingScreen);
    } else if (Activated(m_Buttons[kExitMainMenu])) {
        LoadLevel(UIManager::kModeFrontEnd, gnames::kUserInterfaceLevel, UIManager::kMainMenuScreen);
    } else if (Activated(m_Buttons[kExitGame])) {
        uiscreens::AskAreYouSure("UI_EXIT_GAME", kExitYes, kExitNo);
    }
    return result;
}

void DemoUIScreenEnd::Leave() {
    m_Music.Stop();
    // Undoes the pause of TransitionIn; it is also called when the fade was cut short, and then
    // asks for a state the session may already have.
    SetGamePaused(false, false);
    m_Backdrop = nullptr;
    for (UIWidgetTextButton*& button : m_Buttons) button = nullptr;
    UIScreen::Leave();
}

void DemoUIScreenEnd::OnDialogResult(int32_t result) {
    if (result == kExitYes) UIManager::Instance().ExitGame();
}

DemoUIScreenGameOver::DemoUIScreenGameOver() : DemoUIScreenEnd(kScreenId, true, "GlobalMenuMusicPlayerDeathMusic") {}

// The false leaves out the restart button, so the way to the main menu takes the first row.
DemoUIScreenMissionSuccess::DemoUIScreenMissionSuccess()
    : DemoUIScreenEnd(kScreenId, false, "GlobalMenuMusicSucessMusic") {}

DemoUIScreenMissionFailure::DemoUIScreenMissionFailure()
    : DemoUIScreenEnd(kScreenId, true, "GlobalMenuMusicPlayerDeathMusic") {}

// ---- The offer --------------------------------------------------------------------------------

std::unique_ptr<UIScreen> OfferDemoUIScreen(int32_t id, bool demo) {
    // The demonstration's screens are looked up first, so where both builds have a screen for an
    // id, the demonstration's wins. Outside the demonstration this lookup is skipped and the
    // answer is the full game's alone.
    if (demo) {
        switch (id) {
            case DemoUIScreenStart::kScreenId:
                return std::make_unique<DemoUIScreenStart>();
            case DemoUIScreenMainMenu::kScreenId:
                return std::make_unique<DemoUIScreenMainMenu>();
            case DemoUIScreenOptions::kScreenId:
                return std::make_unique<DemoUIScreenOptions>();
            case DemoUIScreenPause::kScreenId:
                return std::make_unique<DemoUIScreenPause>();
            case DemoUIScreenGameOver::kScreenId:
                return std::make_unique<DemoUIScreenGameOver>();
            case DemoUIScreenMissionSuccess::kScreenId:
                return std::make_unique<DemoUIScreenMissionSuccess>();
            case DemoUIScreenMissionFailure::kScreenId:
                return std::make_unique<DemoUIScreenMissionFailure>();
            default:
                break;
        }
    }
    return OfferUIScreen(id, demo);
}

// Takes the place of InstallUIScreens: the function installed here reaches the full game's screens
// itself, for either value of the flag.
void InstallDemoUIScreens() {
    UIManager::SetScreenOffer(&OfferDemoUIScreen);
}
