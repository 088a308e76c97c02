// UIScreenOptionsPlayer: the current profile's controls: the two inputs of every action and the
// mouse's inversion, camera shake and sensitivity, in four groups (look, move, shoot, interact)
// chosen from a left-hand panel, one group shown at a time. The profile is read on entering and
// written back and saved on every leave (which also hands the bindings to the game's controller).
#pragma once

#include <cstdint>
#include <vector>

#include "ui/UIScreen.h"

class UIWidgetBindController;
class UIWidgetRadioButton;
class UIWidgetStaticText;
class UIWidgetTextButton;

class UIScreenOptionsPlayer : public UIScreen {
public:
    static constexpr int32_t kScreenId = 22;
    enum Group { kLook, kMove, kShoot, kInteract, kGroupCount };
    enum OptionRow { kInvertMouse, kCameraShake, kMouseSensitivity, kOptionRowCount };

    UIScreenOptionsPlayer();

    int32_t Update() override;
    void Enter() override;
    void Leave() override;

    // The group's rows hidden, the new group's shown and named in the title.
    void ShowGroup(int group);
    int GetCurrentGroup() const { return m_CurrentGroup; }
    UIWidgetTextButton* GetGroupButton(Group group) const { return m_GroupButtons[group]; }
    UIWidgetTextButton* GetBackButton() const { return m_Back; }
    UIWidgetStaticText* GetGroupTitle() const { return m_GroupTitle; }
    const std::vector<UIWidget*>& GetGroupRows(Group group) const { return m_Groups[group]; }
    // The binding row of the profile's action (the profile's pair, as PlayerProfile::eBindingPair);
    // none for a pair without a row.
    UIWidgetBindController* GetBindingRow(int pair) const;
    UIWidgetRadioButton* GetOptionRow(OptionRow row) const { return m_OptionRows[row]; }

private:
    void SetGroupVisible(int group, bool visible);

    UIWidgetTextButton* m_GroupButtons[kGroupCount] = {};
    UIWidgetTextButton* m_Back = nullptr;
    UIWidgetStaticText* m_GroupTitle = nullptr;
    std::vector<UIWidget*> m_Groups[kGroupCount];
    int m_CurrentGroup = kLook;
    // The rows by the order of the binding table.
    std::vector<UIWidgetBindController*> m_BindingRows;
    UIWidgetRadioButton* m_OptionRows[kOptionRowCount] = {};
};
