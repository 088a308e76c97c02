/*
 * Shows the gameplay settings as rows and stores a step as soon as it is made. One table ties each
 * row's label and position to the name of its setting, so Enter and Update read and write through
 * the same index. Leave saves the settings if a row was changed.
 */
#include "ui/screens/UIScreenOptionsGame.h"

#include "ui/UIManager.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"
#include "ui/widgets/UIWidgetRadioButton.h"

namespace {

constexpr float kGap = 150.0f;
constexpr float kBackY = 350.0f;

struct OptionsGameRowSpec {
    const char* label;
    const char* setting;
    float top;
};
// The order is that of the Row enum; a row out of place would write to another row's setting.
constexpr OptionsGameRowSpec kOptionsGameRows[UIScreenOptionsGame::kRowCount] = {
    {"UI_UI_MOUSE_SENSITIVITY", "UIMouseSensitivity", 225.0f},
    {"UI_AUTORELOAD", "AutoReload", 250.0f},
    {"UI_RADAR", "HUDRadar", 275.0f},
    {"UI_HUD_WEAPON_NAMES", "HUDWeaponName", 300.0f},
};

}  // namespace

UIScreenOptionsGame::UIScreenOptionsGame() : UIScreen(kScreenId) {}

void UIScreenOptionsGame::Enter() {
    for (UIWidgetRadioButton*& row : m_Rows) row = nullptr;
    m_Back = nullptr;
    UIScreen::Enter();
    int32_t id = 1001;
    for (int i = 0; i < kRowCount; ++i) {
        // The pointer speed runs from 1 to 10, and the other rows are plain switches between off
        // and on.
        const uiscreens::RowOptions options =
            i == kMouseSensitivity ? uiscreens::NumberOptions(1, 10) : uiscreens::OffOnOptions();
        m_Rows[i] = Add(uiscreens::MakeOptionRow(id++, kOptionsGameRows[i].label, kOptionsGameRows[i].top, kGap, options));
        if (i != kMouseSensitivity) m_Rows[i]->SelectByKey(uiscreens::SettingInt(kOptionsGameRows[i].setting));
    }
    m_Back = Add(uiscreens::MakeButton(id++, "UI_BACK", "UI_TT_BACK_PREVIOUS_SCREEN", uiscreens::kMenuX, kBackY, 0));
    const std::wstring title = GetUIText("UI_OPTIONS_GAME");
    AddScreenDecor(id, &title, true, true, true);
    // A stored speed outside the row's numbers leaves it on "1"; the setting keeps its value
    // until the player steps the row.
    m_Rows[kMouseSensitivity]->SelectByKey(uiscreens::SettingInt(kOptionsGameRows[kMouseSensitivity].setting));
}

int32_t UIScreenOptionsGame::Update() {
    const int32_t result = UIScreen::Update();
    if (uiscreens::Activated(m_Back)) {
        UIManager::Instance().GoBack();
    } else {
        for (int i = 0; i < kRowCount; ++i) {
            // The loop stops at the first changed row, so one setting at most is written in a
            // frame, and none in a frame that goes back.
            if (!uiscreens::Changed(m_Rows[i])) continue;
            uiscreens::SetSetting(kOptionsGameRows[i].setting, m_Rows[i]->GetSelectedKey());
            s_Changed = true;
            break;
        }
    }
    return result;
}

void UIScreenOptionsGame::Leave() {
    if (s_Changed) {
        uiscreens::SaveSettings(true);
        // The flag belongs to the class and not to the object, so it has to be cleared here or
        // each later visit would save again.
        s_Changed = false;
    }
    UIScreen::Leave();
}
