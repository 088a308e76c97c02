// The level lists: a scrolling list of levels on the left, the chosen level's name and preview
// picture on the right, "UI_LOAD_LEVEL" (to the difficulty) and "UI_BACK" under the list. The row
// chosen becomes the application's level at once and is remembered in the profile, so that the
// next visit opens on it.
//
// UIScreenLevelSelect lists the single-player levels of the kind the application offers (the
// single-player menu offers the extra levels through it); only in single player.
// UIScreenLevelAttackSelect lists the campaign and extra levels the current profile has unlocked
// for level attack, with the profile's best score and time on each; entering it switches the game
// to level attack, and Back or Escape return to the main menu.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/UIScreen.h"

class GameInfo;
class LevelRecord;
class UIWidgetStaticText;
class UIWidgetTextButton;
class UIWidgetTexturedQuad;
class UIWidgetVScrollList;

// What both lists share: the widgets and the copied levels, whose positions are the rows' keys.
class UIScreenLevelList : public UIScreen {
public:
    static constexpr int32_t kDifficultyScreen = 4;
    static constexpr int32_t kMainMenuScreen = 7;
    static constexpr uint32_t kVisibleRows = 16;
    // The preview's place: 256 x 192 centred on x 695.
    static constexpr float kPreviewLeft = 567.0f, kPreviewTop = 210.0f, kPreviewRight = 823.0f, kPreviewBottom = 402.0f;

    void Leave() override;

    UIWidgetVScrollList* GetList() const { return m_List; }
    UIWidgetStaticText* GetLevelName() const { return m_LevelName; }
    UIWidgetTexturedQuad* GetPreview() const { return m_Preview; }
    UIWidgetTextButton* GetLoadButton() const { return m_Load; }
    UIWidgetTextButton* GetBackButton() const { return m_Back; }
    const std::vector<GameInfo*>& GetLevels() const { return m_Levels; }

protected:
    explicit UIScreenLevelList(int32_t id) : UIScreen(id) {}

    // Widget ids count on from `id`: the list panel, its label, the list, the info panel, its
    // label, the level's name and the preview; the buttons at x (y 570 and 600).
    void BuildPanels(int32_t& id);
    void BuildButtons(int32_t& id, float x);
    // The level of a row's key: a position of the copied levels, checked, and alive.
    GameInfo* LevelAt(int32_t key) const;
    // The selected row's level, or none (an empty list).
    GameInfo* SelectedLevel() const;
    void ShowPreview(const GameInfo& level);
    // The load button and the double click of a row both lead to the difficulty.
    int32_t ListChanges(int32_t result);
    virtual void ShowSelectedLevel() = 0;
    virtual void Forget();

    std::vector<GameInfo*> m_Levels;  // the level list's own, for one visit
    UIWidgetVScrollList* m_List = nullptr;
    UIWidgetStaticText* m_LevelName = nullptr;
    UIWidgetTexturedQuad* m_Preview = nullptr;
    UIWidgetTextButton* m_Load = nullptr;
    UIWidgetTextButton* m_Back = nullptr;
    UIWidgetTexturedQuad* m_ListPanel = nullptr;
    UIWidgetTexturedQuad* m_InfoPanel = nullptr;
};

class UIScreenLevelSelect : public UIScreenLevelList {
public:
    static constexpr int32_t kScreenId = 23;

    UIScreenLevelSelect();
    int32_t Update() override;
    void Enter() override;

private:
    void ShowSelectedLevel() override;
    void Forget() override;

    UIWidgetTexturedQuad* m_Backdrop = nullptr;
};

class UIScreenLevelAttackSelect : public UIScreenLevelList {
public:
    static constexpr int32_t kScreenId = 33;

    UIScreenLevelAttackSelect();
    int32_t Update() override;
    void Enter() override;

    UIWidgetStaticText* GetBestScore() const { return m_BestScore; }
    UIWidgetStaticText* GetBestTime() const { return m_BestTime; }

private:
    void ShowSelectedLevel() override;
    // The level's name, best score and time and preview; `record` is the level's record when
    // `known` (Enter has them all by name), otherwise the profile's score is searched for it.
    void ShowLevel(GameInfo* level, const LevelRecord* record, bool known);
    void Forget() override;

    UIWidgetStaticText* m_BestScore = nullptr;
    UIWidgetStaticText* m_BestTime = nullptr;
};
