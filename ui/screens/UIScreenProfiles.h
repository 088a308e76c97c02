// The player profiles of the front end.
//
// UIScreenProfileSelect lists the profile files of the user's folder and loads one (it becomes
// the current profile and the main menu follows), makes a new one (UIScreenProfileSettings),
// or deletes one after a question. Reached from the start screen, or by Escape from the main
// menu, it offers no way back: a profile must be chosen. From the options menu it does.
//
// UIScreenProfileSettings makes a profile of a typed name (at most 15 characters, a name that
// can be a file of the user's folder): written at once, it becomes the current profile and the
// main menu follows. Leaving with a name typed asks first.
#pragma once

#include <cstdint>

#include "ui/UIScreen.h"

class UIWidgetTextBox;
class UIWidgetTextButton;
class UIWidgetTextEdit;
class UIWidgetTexturedQuad;
class UIWidgetVScrollList;

class UIScreenProfileSelect : public UIScreen {
public:
    static constexpr int32_t kScreenId = 24;
    static constexpr int32_t kMainMenuScreen = 7;
    static constexpr int32_t kNewProfileScreen = 25;
    static constexpr int32_t kDeleteYes = 1;
    static constexpr int32_t kDeleteNo = 2;
    static constexpr uint32_t kVisibleRows = 12;

    UIScreenProfileSelect();

    int32_t Update() override;
    void Enter() override;
    void Leave() override;
    void OnDialogResult(int32_t result) override;

    UIWidgetVScrollList* GetList() const { return m_List; }
    UIWidgetTextButton* GetLoadButton() const { return m_Load; }
    UIWidgetTextButton* GetNewButton() const { return m_New; }
    UIWidgetTextButton* GetDeleteButton() const { return m_Delete; }
    UIWidgetTextButton* GetBackButton() const { return m_Back; }
    UIWidgetTextBox* GetInfoBox() const { return m_Info; }

private:
    void FillList();
    void UpdateButtons();
    // The selected row's profile, loaded as the only one.
    void LoadSelected();
    void Forget();

    UIWidgetVScrollList* m_List = nullptr;
    UIWidgetTextButton* m_New = nullptr;
    UIWidgetTextButton* m_Back = nullptr;
    UIWidgetTextButton* m_Load = nullptr;
    UIWidgetTextButton* m_Delete = nullptr;
    UIWidgetTexturedQuad* m_LeftPanel = nullptr;
    UIWidgetTexturedQuad* m_RightPanel = nullptr;
    UIWidgetTextBox* m_Info = nullptr;
};

class UIScreenProfileSettings : public UIScreen {
public:
    static constexpr int32_t kScreenId = 25;
    static constexpr int32_t kMainMenuScreen = 7;
    static constexpr int32_t kMaximumNameLength = 15;
    static constexpr int32_t kLeaveYes = 1;
    static constexpr int32_t kLeaveNo = 2;
    // The answers of the profile list's creation.
    static constexpr int32_t kCreated = 0;
    static constexpr int32_t kNameTaken = 2;

    UIScreenProfileSettings();

    int32_t Update() override;
    void Enter() override;
    void Leave() override;
    void OnDialogResult(int32_t result) override;

    UIWidgetTextEdit* GetNameField() const { return m_Name; }
    UIWidgetTextButton* GetBackButton() const { return m_Back; }
    UIWidgetTextButton* GetCreateButton() const { return m_Create; }

private:
    void UpdateCreateButton();
    bool NameTyped() const;
    void Forget();

    UIWidgetTextEdit* m_Name = nullptr;
    UIWidgetTextButton* m_Back = nullptr;
    UIWidgetTextButton* m_Create = nullptr;
};
