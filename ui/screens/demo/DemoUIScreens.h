// The demonstration build's own screens ("-d"): a start screen that offers to start after five
// seconds, a main menu of three items, an options menu of the three pages the demonstration
// keeps, a pause menu, and three end screens (game over, mission success, mission failure) that
// bring the frozen game picture up out of black before their buttons show, with end music. They
// take the full game's ids 2, 7, 16 and 26, and 30 to 32 that only the demonstration has; every
// other screen they lead to (difficulty, briefing, the option pages) is the full game's.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/UIScreen.h"
#include "ui/screens/UIScreenSound.h"

class UIWidgetTextButton;
class UIWidgetTexturedQuad;

// The start screen: the logo over the level behind, the demonstration's title and copyright
// line; the start button shows after five seconds. The button, Return or Escape lead on to the
// main menu at once, before the five seconds too.
class DemoUIScreenStart : public UIScreen {
public:
    static constexpr int32_t kScreenId = 2;
    static constexpr int32_t kMainMenuScreen = 7;
    static constexpr float kStartDelay = 5.0f;
    static constexpr const wchar_t* kTitle = L"ORVANTA \u2014 DEMONSTRATION";
    static constexpr const wchar_t* kCopyright = L"\u00A9 2026 Orvanta Pellucor. A playable taste of the full game.";

    DemoUIScreenStart();
    int32_t Update() override;
    void Enter() override;

    UIWidgetTextButton* GetStartButton() const { return m_Start; }
    // Seconds left before the button shows; 0 once shown, -1 once the menu is chosen.
    float GetStartDelay() const { return m_Delay; }

private:
    UIWidgetTextButton* m_Start = nullptr;
    float m_Delay = kStartDelay;
};

// The main menu: play the demonstration (the difficulty screen, single player), options, exit
// (asked). Play is disabled when the installation lacks the demonstration's level.
class DemoUIScreenMainMenu : public UIScreen {
public:
    static constexpr int32_t kScreenId = 7;
    enum Button { kPlay, kOptions, kExit, kButtonCount };
    static constexpr int32_t kExitYes = 1, kExitNo = 2;

    DemoUIScreenMainMenu();
    int32_t Update() override;
    void Enter() override;
    void OnDialogResult(int32_t result) override;

    UIWidgetTextButton* GetButton(Button button) const { return m_Buttons[button]; }

private:
    UIWidgetTextButton* m_Buttons[kButtonCount] = {};
};

// The options: graphics, audio, player controls, back.
class DemoUIScreenOptions : public UIScreen {
public:
    static constexpr int32_t kScreenId = 16;
    enum Button { kGraphics, kAudio, kPlayer, kBack, kButtonCount };

    DemoUIScreenOptions();
    int32_t Update() override;
    void Enter() override;

    UIWidgetTextButton* GetButton(Button button) const { return m_Buttons[button]; }

private:
    UIWidgetTextButton* m_Buttons[kButtonCount] = {};
};

// The pause menu over the running level: the game's clock stops (its frame kept as the pause
// picture) and its sounds are muted; continue or Escape give the level back, restart loads it
// again behind this menu, exit goes back to the demonstration's main menu.
class DemoUIScreenPause : public UIScreen {
public:
    static constexpr int32_t kScreenId = 26;
    enum Button { kContinue, kOptions, kRestart, kExit, kButtonCount };

    DemoUIScreenPause();
    int32_t Update() override;
    void Enter() override;

    UIWidgetTextButton* GetButton(Button button) const { return m_Buttons[button]; }

private:
    UIWidgetTextButton* m_Buttons[kButtonCount] = {};
};

// What the three end screens share: the pause picture brought up from black over the level
// (opaque in 2.5 s, then full brightness in 1.25 s) while the UI's music stops; then the game
// pauses, the buttons show and the end music plays (bound again every frame while it is
// missing). Restart loads the level behind its briefing, exit to the main menu loads the menus'
// level, exit game asks.
class DemoUIScreenEnd : public UIScreen {
public:
    enum Button { kRestart, kExitMainMenu, kExitGame, kButtonCount };
    static constexpr int32_t kExitYes = 1, kExitNo = 2;
    static constexpr int32_t kBriefingScreen = 3;
    static constexpr float kAlphaRate = 0.4f, kBrightnessRate = 0.8f;

    int32_t Update() override;
    bool TransitionIn() override;
    void Enter() override;
    void Leave() override;
    void OnDialogResult(int32_t result) override;

    UIWidgetTexturedQuad* GetBackdrop() const { return m_Backdrop; }
    // None when the screen does not offer it.
    UIWidgetTextButton* GetButton(Button button) const { return m_Buttons[button]; }
    float GetAlpha() const { return m_Alpha; }
    float GetBrightness() const { return m_Brightness; }
    const UIScreenSound& GetMusic() const { return m_Music; }

protected:
    DemoUIScreenEnd(int32_t id, bool restart, const char* musicName);

private:
    const bool m_HasRestart;
    const char* const m_MusicName;
    UIWidgetTexturedQuad* m_Backdrop = nullptr;
    UIWidgetTextButton* m_Buttons[kButtonCount] = {};
    float m_Alpha = 0.0f;
    float m_Brightness = 0.0f;
    UIScreenSound m_Music;
};

class DemoUIScreenGameOver : public DemoUIScreenEnd {
public:
    static constexpr int32_t kScreenId = 30;
    DemoUIScreenGameOver();
};

class DemoUIScreenMissionSuccess : public DemoUIScreenEnd {
public:
    static constexpr int32_t kScreenId = 31;
    DemoUIScreenMissionSuccess();
};

class DemoUIScreenMissionFailure : public DemoUIScreenEnd {
public:
    static constexpr int32_t kScreenId = 32;
    DemoUIScreenMissionFailure();
};

// The screen of an id: in the demonstration build its own where it has one, else the full
// game's (OfferUIScreen).
std::unique_ptr<UIScreen> OfferDemoUIScreen(int32_t id, bool demo);
// The manager makes its screens through OfferDemoUIScreen from now on.
void InstallDemoUIScreens();
