// UIScreenStart: the title screen. The logo, the game's title and the copyright line stand over
// the front end's backdrop movie; two seconds later the "UI_START_GAME" button shows. The button,
// Return or a click anywhere, Escape or the right button all lead on to the profiles (the stress
// test: straight to the main menu, at once). Nothing goes back from here.
#pragma once

#include <cstdint>

#include "ui/UIScreen.h"

class UIWidgetTextButton;
class UIWidgetTexturedQuad;

class UIScreenStart : public UIScreen {
public:
    static constexpr int32_t kScreenId = 2;
    static constexpr int32_t kProfileScreen = 24;
    static constexpr int32_t kMainMenuScreen = 7;
    // The seconds before the start button shows.
    static constexpr float kButtonDelay = 2.0f;
    // The logo's texels in the atlas (left, top, width, height), and where it stands: 512 x 118
    // centred on (512, 307.2), half the screen's width and four tenths of its height.
    static constexpr int32_t kLogoAtlas[4] = {0, 384, 512, 118};
    static constexpr float kLogoLeft = 256.0f, kLogoTop = 248.2f, kLogoRight = 768.0f, kLogoBottom = 366.2f;
    static constexpr const wchar_t* kTitle = L"ORVANTA";
    static constexpr const wchar_t* kCopyright = L"\u00A9 2026 Orvanta Pellucor. All rights reserved.";

    UIScreenStart();

    int32_t Update() override;
    bool TransitionIn() override;
    void Enter() override;

    UIWidgetTextButton* GetStartButton() const { return m_StartButton; }
    UIWidgetTexturedQuad* GetLogo() const { return m_Logo; }
    // Seconds left before the button shows; 0 once shown, -1 once a next screen is chosen.
    float GetCountdown() const { return m_Countdown; }

private:
    UIWidgetTextButton* m_StartButton = nullptr;
    UIWidgetTexturedQuad* m_Logo = nullptr;
    float m_Countdown = kButtonDelay;
};
