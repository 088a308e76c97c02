// Script actions on the interface.
//
// AIA_HUDDisplay ("Show"): shows the HUD, fading it in over four seconds, or hides it.
// AIA_LaunchMenu ("MenuName"): ends play on the result screen of the game mode, after recording
// how the level ended. The names "GameOverSuccess Menu", "GameOverDeath Menu" and "GameOverFailure
// Menu" are recognised whatever their letter case, as whole texts, in that order:
//
//   mode            success                   death                     failure                   screen
//   0 campaign      won, not failed           not won, not failed       not won, failed           29, any name
//   1 multiplayer   mode won                  nothing at all            mode not won              13, those two only
//   2 level attack  mode won                  mode not won, not failed  mode not won, failed      5, any name
//
// ("won" is the campaign-won flag, "mode won" the game mode's, "failed" the objective-failure
// flag.) An interface already open stops it, unless this process is in a joined multiplayer game.
// Both keep out of quick saves; neither uses the triggerer.
#pragma once

#include <string>

#include "ai/AIAction.h"

class AIA_HUDDisplay : public AIAction {
    PQ_DECLARE_CLASS(AIA_HUDDisplay)
public:
    // The HUD's fade step, per second: four seconds from nothing to full.
    static constexpr float kFadeStep = 0.25f;

    AIA_HUDDisplay();  // storage class 0
    void DeclareVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetShow(bool show) { m_Show = show; }

private:
    bool m_Show = false;
};

class AIA_LaunchMenu : public AIAction {
    PQ_DECLARE_CLASS(AIA_LaunchMenu)
public:
    static constexpr const char* kSuccess = "GameOverSuccess Menu";
    static constexpr const char* kDeath = "GameOverDeath Menu";
    static constexpr const char* kFailure = "GameOverFailure Menu";

    AIA_LaunchMenu();  // storage class 0
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    const std::string& GetMenuName() const { return m_MenuName; }
    void SetMenuName(const std::string& name) { m_MenuName = name; }

private:
    std::string m_MenuName;
};
