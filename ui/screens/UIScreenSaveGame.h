// UIScreenSaveGame: saves the running campaign under a name the player types, beside the paused
// game's picture and the level, difficulty and health the save would keep; it lists the
// profile's saves and deletes them. Reached from the pause screen, which it goes back to. An
// existing save is never overwritten: a taken name is refused.
#pragma once

#include <cstdint>
#include <string>

#include "ui/UIScreen.h"

class UIWidgetStaticText;
class UIWidgetTextButton;
class UIWidgetTextEdit;
class UIWidgetTexturedQuad;
class UIWidgetVScrollList;

class UIScreenSaveGame : public UIScreen {
public:
    static constexpr int32_t kScreenId = 28;
    static constexpr int32_t kMaximumNameLength = 19;
    // The answers of the two questions: delete the save; leave without saving.
    static constexpr int32_t kDeleteYes = 1, kDeleteNo = 2, kLeaveYes = 3, kLeaveNo = 4;

    UIScreenSaveGame();

    int32_t Update() override;
    void Enter() override;
    void Leave() override;
    void OnDialogResult(int32_t result) override;

    // The visit's widgets (none outside a visit).
    UIWidgetVScrollList* GetList() const { return m_List; }
    UIWidgetTextEdit* GetNameField() const { return m_Name; }
    UIWidgetTextButton* GetSaveButton() const { return m_Save; }
    UIWidgetTextButton* GetDeleteButton() const { return m_Delete; }
    UIWidgetTextButton* GetBackButton() const { return m_Back; }
    UIWidgetTexturedQuad* GetPicture() const { return m_Picture; }
    UIWidgetStaticText* GetLevelText() const { return m_LevelText; }
    UIWidgetStaticText* GetDifficultyText() const { return m_DifficultyText; }
    UIWidgetStaticText* GetHealthText() const { return m_HealthText; }

private:
    void Forget();
    void FillList();
    void UpdateInformation();
    bool NameTyped() const;

    UIWidgetVScrollList* m_List = nullptr;
    UIWidgetTextEdit* m_Name = nullptr;
    UIWidgetTextButton* m_Back = nullptr;
    UIWidgetTextButton* m_Save = nullptr;
    UIWidgetTextButton* m_Delete = nullptr;
    UIWidgetTexturedQuad* m_Picture = nullptr;
    UIWidgetStaticText* m_LevelText = nullptr;
    UIWidgetStaticText* m_DifficultyText = nullptr;
    UIWidgetStaticText* m_HealthText = nullptr;
};
