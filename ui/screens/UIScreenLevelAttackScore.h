// UIScreenLevelAttackScore: the results of a level-attack run, opened over the level when the
// run ends (its success or failure launch, or the player's death). A successful run is booked
// into the profile first: a new best score, a new best time and the extras the run unlocks,
// then the profile is written. The level fades to black behind the score picture over the
// outcome's music; after a success eight result lines show one after another, their numbers
// counting up with a sound per line (select finishes a line at once), after a failure the
// mission-failed line. Continue leaves for the level-attack list in the front end at any time.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/UIScreen.h"
#include "ui/screens/UIScreenSound.h"

class GameInfo;
class LevelRecord;
class PlayerProfile;
class UIWidget;
class UIWidgetStaticText;
class UIWidgetTextButton;
class UIWidgetTexturedQuad;

class UIScreenLevelAttackScore : public UIScreen {
public:
    static constexpr int32_t kScreenId = 5;
    static constexpr int32_t kRowCount = 8;
    static constexpr const char* kSuccessMusic = "GlobalMenuMusicSucessMusic";
    static constexpr const char* kDeathMusic = "GlobalMenuMusicPlayerDeathMusic";
    static constexpr const char* kRevealSound = "SndUIItemReveal";

    UIScreenLevelAttackScore();

    int32_t Update() override;
    bool TransitionIn() override;
    bool TransitionOut() override;
    void Enter() override;
    void Leave() override;

    // The extras the last booking newly added to the profile.
    static int32_t GetUnlockedCount() { return s_Unlocked; }
    // Adds to the profile the extras a successful run of the level earns (the level's own and
    // those of any level, by the level-attack rules); the number newly added.
    static int32_t UnlockExtras(PlayerProfile& profile, int32_t levelId, int32_t difficulty, uint32_t levelScore);

    bool IsNewHighScore() const { return m_NewHighScore; }
    bool IsNewFastTime() const { return m_NewFastTime; }
    UIWidgetTextButton* GetContinueButton() const { return m_Continue; }
    UIWidgetTexturedQuad* GetBackdrop() const { return m_Backdrop; }
    UIWidgetStaticText* GetLevelName() const { return m_LevelName; }
    UIWidgetStaticText* GetPlayerName() const { return m_PlayerName; }
    // Row values, in reveal order (none after a failed run).
    const std::vector<UIWidget*>& GetRevealList() const { return m_Reveal; }
    size_t GetRevealCursor() const { return m_Cursor; }
    // The message lines under the rows: the "new" lines and the unlock line, in order.
    const std::vector<UIWidgetStaticText*>& GetMessages() const { return m_Messages; }
    UIScreenSound& GetMusic() { return m_Music; }
    UIScreenSound& GetRevealSound() { return m_RevealSound; }

private:
    void Forget();
    void UpdateRecords();
    void BuildScoreTable(int32_t& id);
    void FillTexts();
    // What Enter took while it lives; none once gone.
    PlayerProfile* LiveProfile() const;
    LevelRecord* LiveRecord() const;

    PlayerProfile* m_Profile = nullptr;    // checked live before use
    GameInfo* m_Level = nullptr;           // checked live before use
    LevelRecord* m_Record = nullptr;       // checked live before use
    UIWidgetTextButton* m_Continue = nullptr;
    UIWidgetTexturedQuad* m_Backdrop = nullptr;
    UIWidgetStaticText* m_LevelName = nullptr;
    UIWidgetStaticText* m_PlayerName = nullptr;
    UIWidgetStaticText* m_Labels[kRowCount] = {};
    UIWidget* m_Values[kRowCount] = {};
    std::vector<UIWidgetStaticText*> m_Messages;
    bool m_NewHighScore = false;
    bool m_NewFastTime = false;
    bool m_Success = false;
    bool m_FadedIn = false;
    bool m_MusicAsked = false;
    float m_Ends[kRowCount] = {};
    UIScreenSound m_Music;
    UIScreenSound m_RevealSound;
    std::vector<UIWidget*> m_Reveal;  // not owned: the widget list owns them
    size_t m_Cursor = 0;
    float m_RevealTimer = 0.0f;

    static int32_t s_Unlocked;
};
