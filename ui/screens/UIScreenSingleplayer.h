// UIScreenSingleplayer: how to play alone, over the backdrop movie: a new campaign (its first
// level, then the difficulty), continuing a saved campaign (greyed without saves of the current
// profile), the extra levels (only when the installation has some) and level attack (greyed
// until the profile has unlocked a level for it). Each choice sets the kind of level the lists
// offer.
#pragma once

#include <cstdint>
#include <string>

#include "ui/UIScreen.h"

class UIWidgetTextButton;

class UIScreenSingleplayer : public UIScreen {
public:
    static constexpr int32_t kScreenId = 8;
    // The campaign's first level. An installation without it offers no new campaign.
    static constexpr const char* kFirstCampaignLevel = "Level_CommandShip";
    enum Button { kNewCampaign, kContinueCampaign, kExtraLevels, kLevelAttack, kBack, kButtonCount };

    UIScreenSingleplayer();

    int32_t Update() override;
    void Enter() override;

    // None for a button not made (the extra levels without any).
    UIWidgetTextButton* GetButton(Button button) const { return m_Buttons[button]; }

    // The level a new campaign starts with (kFirstCampaignLevel unless a copy of the data for a
    // test starts its campaign elsewhere); empty: back to kFirstCampaignLevel.
    static void SetFirstCampaignLevel(const std::string& level);
    static const std::string& GetFirstCampaignLevel();

private:
    UIWidgetTextButton* m_Buttons[kButtonCount] = {};
};
