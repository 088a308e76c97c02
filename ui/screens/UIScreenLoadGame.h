// UIScreenLoadGame: lists the current profile's saved games and shows the chosen one's level,
// name, difficulty, health and date with its picture (the save's own, or the level's preview
// for a save made when a campaign level started); loads it, starting its level at once, or
// deletes it after asking. Reached from the single-player menu, the pause screen and the
// mission-end screen.
#pragma once

#include <cstdint>
#include <string>

#include "ui/UIScreen.h"

struct SaveGameInfo;
class UIWidgetStaticText;
class UIWidgetTextButton;
class UIWidgetTexturedQuad;
class UIWidgetVScrollList;

class UIScreenLoadGame : public UIScreen {
public:
    static constexpr int32_t kScreenId = 27;
    static constexpr int32_t kDeleteYes = 1, kDeleteNo = 2;

    UIScreenLoadGame();

    int32_t Update() override;
    void Enter() override;
    void Leave() override;
    void OnDialogResult(int32_t result) override;

    // The visit's widgets (none outside a visit).
    UIWidgetVScrollList* GetList() const { return m_List; }
    UIWidgetTextButton* GetLoadButton() const { return m_Load; }
    UIWidgetTextButton* GetDeleteButton() const { return m_Delete; }
    UIWidgetTextButton* GetBackButton() const { return m_Back; }
    UIWidgetTexturedQuad* GetThumbnail() const { return m_Thumbnail; }
    enum Text { kLevel, kName, kDifficulty, kHealth, kDate, kTextCount };
    UIWidgetStaticText* GetText(Text text) const { return m_Texts[text]; }

private:
    void Forget();
    void FillSaveList();
    void ShowSelectedSave();
    void LoadSelectedSave();
    // The record of the selected row's key, when the key is a place of the manager's list.
    const SaveGameInfo* SelectedRecord() const;
    // The first record named like the selected row (none when none is).
    const SaveGameInfo* FirstNamedLikeSelection() const;
    void ShowThumbnail(const SaveGameInfo& record);

    UIWidgetVScrollList* m_List = nullptr;
    UIWidgetTextButton* m_Back = nullptr;
    UIWidgetTextButton* m_Load = nullptr;
    UIWidgetTextButton* m_Delete = nullptr;
    UIWidgetTexturedQuad* m_Backdrop = nullptr;
    UIWidgetTexturedQuad* m_Thumbnail = nullptr;
    UIWidgetStaticText* m_Texts[kTextCount] = {};
};
