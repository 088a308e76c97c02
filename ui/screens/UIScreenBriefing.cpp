#include "ui/screens/UIScreenBriefing.h"

#include <memory>

#include "game/GameInfo.h"
#include "game/GameSession.h"
#include "game/GameSessionHost.h"
#include "game/RegisterManager.h"
#include "ui/UIHost.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/UIWidgetText.h"

namespace {

// Text flags: left-aligned, centred on y, shadowed; centred both ways, shadowed.
constexpr uint32_t kLeftShadowed = 0x51;
constexpr uint32_t kCentredShadowed = 0x52;
// The briefing box's middle, under which the level's name and the start button stand.
constexpr float kBriefingMiddle = (78.0f + 508.0f) / 2.0f;
// Texts enter the boxes in opaque white and stay.
constexpr float kOpaque = 255.0f;
constexpr double kTextSeconds = 10.0;

void SetGamePaused(bool pause) {
    if (GameSession* session = GameSession::GetCurrent())
        GameSession::GetHost().SetGamePaused(*session, pause, false);
}

}  // namespace

UIScreenBriefing::UIScreenBriefing() : UIScreen(kScreenId) {
    playMusic = false;
}

void UIScreenBriefing::Enter() {
    UIScreen::Enter();
    UIManager& ui = UIManager::Instance();
    // Back never leads here.
    ui.ClearScreenHistory();
    GameSession* session = GameSession::GetCurrent();
    if (session && !session->GetClock().IsPaused()) SetGamePaused(true);

    // Each widget configured, then set up, then the screen's.
    auto add = [this](auto widget) {
        widget->FinishSetup();
        auto* kept = widget.get();
        AddWidget(std::move(widget));
        return kept;
    };
    RenFont* boxFont = ui.GetFont(UIManager::kSecondFont);
    auto briefing =
        std::make_unique<UIWidgetTextBox>(kBriefingBoxId, 78, 134, 508, 658, boxFont, 0.65f);
    auto objectives =
        std::make_unique<UIWidgetTextBox>(kObjectivesBoxId, 576, 134, 988, 320, boxFont, 0.75f);
    if (session) {
        briefing->AddText(session->GetLevelText(GameSession::BRIEFING_TEXT), kOpaque, kOpaque,
                          kOpaque, kOpaque, kTextSeconds);
        objectives->AddText(session->GetLevelText(GameSession::OBJECTIVES_TEXT), kOpaque, kOpaque,
                            kOpaque, kOpaque, kTextSeconds);
    }
    m_BriefingBox = add(std::move(briefing));
    m_ObjectivesBox = add(std::move(objectives));

    // 25 units above the objectives box, shown at once.
    auto heading = std::make_unique<UIWidgetStaticText>(
        kObjectivesHeadingId, GetUIText("UI_MISSION_OBJECTIVES"), kLeftShadowed);
    heading->text.SetPosition(576.0f, 109.0f, 0.0f);
    heading->text.SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    heading->text.scale = 0.75f;
    heading->firstFont = true;
    add(std::move(heading));

    const GameInfo* info = CurrentGameInfo();
    auto name = std::make_unique<UIWidgetStaticText>(
        kLevelNameId, info ? info->GetDisplayString() : std::wstring(), kCentredShadowed);
    name->text.SetPosition(kBriefingMiddle, 615.0f, 0.0f);
    name->text.scale = 0.75f;
    name->firstFont = true;
    m_LevelName = add(std::move(name));

    auto start = std::make_unique<UIWidgetTextButton>(kStartButtonId, GetUIText("UI_START_MISSION"),
                                                      kCentredShadowed);
    start->label.SetPosition(kBriefingMiddle, 645.0f, 0.0f);
    start->SetTargetScreen(0);
    m_StartButton = add(std::move(start));
}

int32_t UIScreenBriefing::Update() {
    const int32_t result = UIScreen::Update();
    UIManager& ui = UIManager::Instance();
    const bool chosen = m_StartButton && (m_StartButton->flags & UIWidget::kActivated);
    // Return starts the mission wherever the pointer is.
    const UIInput* input = ui.GetInput();
    const bool returnPressed = input && input->keySelect;
    const bool nobodyToWaitFor = GameSession::GetHost().IsStressTest() || uihost::Unattended();
    if (!chosen && !returnPressed && !nobodyToWaitFor) return result;
    const int32_t target = m_StartButton ? m_StartButton->GetTargetScreen() : 0;
    ui.CloseUI(0);
    return target;
}

void UIScreenBriefing::Leave() {
    SetGamePaused(false);
    RegisterManager::Instance()->Reset();
    m_StartButton = nullptr;
    m_BriefingBox = nullptr;
    m_ObjectivesBox = nullptr;
    m_LevelName = nullptr;
    UIScreen::Leave();
}
