/*
 * Shows the title and waits for a press before leading on. Enter builds the widgets with the start
 * button hidden and sets the countdown, which Update lowers by the frame's time until the button
 * may be seen. Select or back also counts while the button is still hidden, and the next screen's
 * id is read from the button itself.
 */
#include "ui/screens/UIScreenStart.h"

#include "ui/UIHost.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenParts.h"

UIScreenStart::UIScreenStart() : UIScreen(kScreenId) {
    showVideo = true;
}

void UIScreenStart::Enter() {
    m_StartButton = nullptr;
    m_Logo = nullptr;
    UIScreen::Enter();
    int32_t id = 1001;
    auto logo = std::make_unique<UIWidgetTexturedQuad>(id++);
    logo->GetQuad().SetAtlasRect(kLogoAtlas);
    logo->GetQuad().SetRect(kLogoLeft, kLogoTop, kLogoRight, kLogoBottom, 0.0f);
    logo->GetQuad().SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    logo->FinishSetup();
    m_Logo = Add(std::move(logo));

    // The choice between the two next screens is stored in the button, and Update returns it
    // unchanged.
    const int32_t next = uihost::StressTest() ? kMainMenuScreen : kProfileScreen;
    auto start = uiscreens::MakeButton(id++, "UI_START_GAME", nullptr, uiscreens::kMenuX, 384.0f, next);
    start->visible = false;
    m_StartButton = Add(std::move(start));
    Add(uiscreens::MakeText(id++, kTitle, uiscreens::kMenuX, 550.0f, 0.5f, false));
    Add(uiscreens::MakeText(id++, kCopyright, uiscreens::kMenuX, 565.0f, 0.5f, false));
    AddScreenDecor(id, nullptr, false, true, true);
    m_Countdown = kButtonDelay;
}

bool UIScreenStart::TransitionIn() {
    uiscreens::PauseRunningClock();
    return UIScreen::TransitionIn();
}

int32_t UIScreenStart::Update() {
    const int32_t result = UIScreen::Update();
    UIManager& ui = UIManager::Instance();
    if (m_Countdown > 0.0f) {
        m_Countdown -= ui.GetFrameDelta();
        if (m_Countdown < 0.0f) {
            m_Countdown = 0.0f;
            if (m_StartButton) m_StartButton->visible = true;
        }
    }
    const UIInput* input = ui.GetInput();
    const bool activated = m_StartButton && (m_StartButton->flags & UIWidget::kActivated);
    const bool confirmed = input && (input->select || input->back);
    if (!activated && !confirmed && !uihost::StressTest()) return result;
    // Below zero the countdown no longer runs, so the button hidden next is not shown again.
    m_Countdown = -1.0f;
    if (!m_StartButton) return result;
    m_StartButton->visible = false;
    return m_StartButton->GetTargetScreen();
}
