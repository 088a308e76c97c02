// UIScreenDifficultySelect: the last screen before a single-player level: easy, normal or hard
// (the demonstration build has no normal), or back. Choosing stores the difficulty in the current
// profile, starts the new campaign when one was asked for (the totals zeroed, the profile
// written, the first save made) and starts the chosen level; as the screen leaves, a new
// campaign's intro movie plays. In level attack a difficulty the profile's record of the level
// has not made available cannot be chosen. Without a chosen level no difficulty can be.
#pragma once

#include <cstdint>

#include "ui/UIScreen.h"

class UIWidgetTextButton;
class UIWidgetTexturedQuad;

class UIScreenDifficultySelect : public UIScreen {
public:
    static constexpr int32_t kScreenId = 4;
    static constexpr const char* kIntroMovie = "intro.avi";

    UIScreenDifficultySelect();

    int32_t Update() override;
    void Enter() override;
    void Leave() override;

    // None for a button not made (normal in the demonstration build).
    UIWidgetTextButton* GetEasyButton() const { return m_Easy; }
    UIWidgetTextButton* GetNormalButton() const { return m_Normal; }
    UIWidgetTextButton* GetHardButton() const { return m_Hard; }
    UIWidgetTextButton* GetBackButton() const { return m_Back; }
    // A level start was asked for / it starts a new campaign (both kept until the next visit).
    static bool DifficultyChosen() { return s_DifficultyChosen; }
    static bool CampaignStarted() { return s_CampaignStarted; }

private:
    UIWidgetTexturedQuad* m_Backdrop = nullptr;
    UIWidgetTextButton* m_Easy = nullptr;
    UIWidgetTextButton* m_Normal = nullptr;
    UIWidgetTextButton* m_Hard = nullptr;
    UIWidgetTextButton* m_Back = nullptr;
    // One pair for the program: Leave runs after StartLevel has asked the manager to close.
    static bool s_DifficultyChosen;
    static bool s_CampaignStarted;
};
