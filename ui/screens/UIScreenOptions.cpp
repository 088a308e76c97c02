/*
 * Builds the options menu from a table of rows and sends the player on to the chosen screen. Enter
 * makes the buttons in table order and then fits them to the manager's mode, and Update returns
 * the target of an activated button.
 */
#include "ui/screens/UIScreenOptions.h"

#include "ui/UIManager.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenParts.h"

namespace {

// The rows follow the Button enum, which indexes both this table and the buttons made from it.
constexpr uiscreens::MenuRow kRows[UIScreenOptions::kButtonCount] = {
    {"UI_CHANGE_PROFILE", 250.0f, 24, "UI_SELECT_PLAYER_PROFILE"},
    {"UI_GRAPHICS", 285.0f, 19, "UI_TT_CONFIGURE_GRAPHICS"},
    {"UI_AUDIO", 320.0f, 20, "UI_TT_CONFIGURE_AUDIO"},
    {"UI_GAME", 355.0f, 21, "UI_TT_CONFIGURE_GAME"},
    {"UI_PLAYER", 390.0f, 22, "UI_TT_CONFIGURE_PLAYER_CONTROLS"},
    {"UI_BACK", 460.0f, 0, "UI_TT_BACK_PREVIOUS_SCREEN"},
};

}  // namespace

UIScreenOptions::UIScreenOptions() : UIScreen(kScreenId) {}

void UIScreenOptions::Enter() {
    m_Backdrop = nullptr;
    for (UIWidgetTextButton*& button : m_Buttons) button = nullptr;
    UIScreen::Enter();
    int32_t id = 1001;
    m_Backdrop = Add(uiscreens::MakeBackdrop(id++), true);
    for (int i = 0; i < kButtonCount; ++i) {
        const uiscreens::MenuRow& row = kRows[i];
        m_Buttons[i] = Add(uiscreens::MakeButton(id++, row.key, row.tooltip, uiscreens::kMenuX, row.y, row.target));
    }
    const std::wstring title = GetUIText("UI_OPTIONS");
    AddScreenDecor(id, &title, true, true, true);
    // In a game the profile stays as it is.
    UIWidgetTextButton* change = m_Buttons[kChangeProfile];
    change->visible = UIManager::Instance().mode == UIManager::kModeFrontEnd;
    // The highlight must not stay on a hidden button, so it moves to the graphics button, the next
    // one down.
    if (!change->visible && (change->flags & UIWidget::kHighlighted)) {
        change->SetHighlighted(false);
        m_Buttons[kGraphics]->SetHighlighted(true);
    }
}

int32_t UIScreenOptions::Update() {
    const int32_t result = UIScreen::Update();
    for (int i = kChangeProfile; i <= kPlayer; ++i)
        if (uiscreens::Activated(m_Buttons[i])) return m_Buttons[i]->GetTargetScreen();
    // Back goes through the manager's history, so the 0 in its row is not returned as a target.
    if (uiscreens::Activated(m_Buttons[kBack])) UIManager::Instance().GoBack();
    return result;
}
