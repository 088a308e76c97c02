// UIScreenOptionsGame: the gameplay options, one row each: the speed of the menus' pointer,
// automatic reloading, the HUD's radar and the weapon names on the HUD. A change goes into the
// settings at once (the pointer moves at the new speed in the next frame); the settings file is
// written once, when the screen is left after a change.
#pragma once

#include <cstdint>

#include "ui/UIScreen.h"

class UIWidgetRadioButton;
class UIWidgetTextButton;

class UIScreenOptionsGame : public UIScreen {
public:
    static constexpr int32_t kScreenId = 21;
    enum Row { kMouseSensitivity, kAutoReload, kRadar, kWeaponNames, kRowCount };

    UIScreenOptionsGame();

    int32_t Update() override;
    void Enter() override;
    void Leave() override;

    UIWidgetRadioButton* GetRow(Row row) const { return m_Rows[row]; }
    UIWidgetTextButton* GetBackButton() const { return m_Back; }
    // A change made since the settings were last written (kept across visits).
    static bool HasUnsavedChange() { return s_Changed; }

private:
    UIWidgetRadioButton* m_Rows[kRowCount] = {};
    UIWidgetTextButton* m_Back = nullptr;
    static inline bool s_Changed = false;
};
