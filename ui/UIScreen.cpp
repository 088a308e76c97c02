#include "ui/UIScreen.h"

#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIWidget.h"

UIScreen::UIScreen(int32_t id) : m_Id(id) {}

UIScreen::~UIScreen() = default;

int32_t UIScreen::Update() {
    for (const auto& widget : m_Widgets) {
        if (!widget->visible) continue;
        if (const int32_t result = widget->Update()) return result;
    }
    return 0;
}

void UIScreen::Draw() {
    for (const auto& widget : m_Widgets) widget->Draw();
}

bool UIScreen::TransitionIn() {
    UIManager::Instance().GetInput().Reset();
    bool done = true;
    for (const auto& widget : m_Widgets) done = widget->FadeIn() && done;
    return done;
}

bool UIScreen::TransitionOut() {
    UIManager::Instance().GetInput().Reset();
    bool done = true;
    for (const auto& widget : m_Widgets) done = widget->FadeOut() && done;
    return done;
}

void UIScreen::Enter() {
    UIManager& ui = UIManager::Instance();
    ui.GetInput().Reset();
    ui.SetShowScene(false);
}

void UIScreen::Leave() {
    DeleteWidgets();
}

void UIScreen::AddWidget(std::unique_ptr<UIWidget> widget, bool front) {
    if (!widget) return;
    if (front)
        m_Widgets.push_front(std::move(widget));
    else
        m_Widgets.push_back(std::move(widget));
}

UIWidget* UIScreen::FindWidget(int32_t id) const {
    for (const auto& widget : m_Widgets)
        if (widget->GetId() == id) return widget.get();
    return nullptr;
}

void UIScreen::DeleteWidgets() {
    m_Widgets.clear();
}
