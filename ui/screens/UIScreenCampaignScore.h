// UIScreenCampaignScore: after a won campaign level. Entering books the level into the current
// profile (its score and bug kills into the campaign totals, the level opened for level attack
// at every difficulty, the extras it earns), writes the save the next level starts from and
// makes that level the chosen one; it then shows the level, the profile, the difficulty, the
// player's rank by the booked total and how many extras were unlocked. From here the player
// goes on to the next mission or back to the main menu; after the last campaign level, on to
// the credits, and the outro plays as the screen leaves. The profile is written once, on
// leaving, when the visit changed it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/UIScreen.h"

class GameInfo;
class PlayerProfile;
class UIWidgetStaticText;
class UIWidgetTextButton;
class UIWidgetTexturedQuad;

class UIScreenCampaignScore : public UIScreen {
public:
    static constexpr int32_t kScreenId = 6;
    static constexpr int32_t kCreditsScreen = 18;
    // The level whose end, with no level after it, completes the campaign.
    static constexpr int32_t kLastCampaignLevelId = 11;
    static constexpr const char* kOutroMovie = "outro.avi";
    static constexpr const char* kMenusLevel = "Level_UserInterface";
    // The widest the unlocked message may be: the content area between the margins.
    static constexpr float kMessageWidth = 779.2f;
    enum Button { kNextMission, kMainMenu, kContinue, kButtonCount };

    struct RankRow {
        std::string key;
        int32_t lowest, highest;
    };

    UIScreenCampaignScore();

    int32_t Update() override;
    bool TransitionIn() override;
    bool TransitionOut() override;
    void Enter() override;
    void Leave() override;

    // The rank table, lowest scores first.
    static std::vector<RankRow> BuildRankTable();
    // The text of the rank whose range holds the score; "UI_UNAVAILABLE" for none.
    static std::wstring GetRankText(const std::vector<RankRow>& table, int32_t score);
    // Adds the extras the level earns to the profile: those of the level (or of any level) by
    // their rule, the campaign-complete rules of the profile's difficulty bringing every extra
    // of the level up to that rule, the campaign-score rule by the profile's total. Each rule's
    // extras are collected once; the number newly added.
    static int32_t GrantExtras(PlayerProfile& profile, int32_t levelId);

    // What the visit booked and shows.
    static bool IsProfileChanged() { return s_ProfileChanged; }
    static bool IsCampaignComplete() { return s_CampaignComplete; }
    static int32_t GetExtrasUnlocked() { return s_ExtrasUnlocked; }
    UIWidgetTextButton* GetButton(Button button) const { return m_Buttons[button]; }
    UIWidgetTexturedQuad* GetBackdrop() const { return m_Backdrop; }
    UIWidgetStaticText* GetLevelText() const { return m_LevelText; }
    UIWidgetStaticText* GetProfileText() const { return m_ProfileText; }
    UIWidgetStaticText* GetDifficultyText() const { return m_DifficultyText; }
    UIWidgetStaticText* GetRankText() const { return m_RankText; }
    UIWidgetStaticText* GetUnlockedText() const { return m_UnlockedText; }

private:
    void Forget();
    // Books the level into the profile (the level and profile checked alive by the caller).
    void ApplyResults(PlayerProfile& profile, GameInfo& level, int32_t levelScore);
    // The profile and next level of Enter while they live; none once gone.
    PlayerProfile* LiveProfile() const;
    GameInfo* LiveNextLevel() const;

    PlayerProfile* m_Profile = nullptr;  // checked live before use
    GameInfo* m_NextLevel = nullptr;     // checked live before use
    UIWidgetTextButton* m_Buttons[kButtonCount] = {};
    UIWidgetTexturedQuad* m_Backdrop = nullptr;
    UIWidgetStaticText* m_LevelText = nullptr;
    UIWidgetStaticText* m_ProfileText = nullptr;
    UIWidgetStaticText* m_DifficultyText = nullptr;
    UIWidgetStaticText* m_RankText = nullptr;
    UIWidgetStaticText* m_UnlockedText = nullptr;
    float m_Alpha = 0.0f;

    static bool s_ProfileChanged;
    static bool s_CampaignComplete;
    static int32_t s_ExtrasUnlocked;
};
