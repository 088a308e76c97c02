// The HUD's small state-driven pieces: the banner, the use icon, the chat line, the weapon name,
// the upload bar, the objective countdown, the status line, the target player's name and the
// level-attack counters with their popups. Each acts on its fixed element and does nothing while
// the element does not exist.
#include <algorithm>
#include <sstream>

#include "Multiplayer/MultiplayerGame.h"
#include "core/PQVariableEnum.h"
#include "core/StringUtil.h"
#include "game/objects/GameTime.h"
#include "platform/math/Math.h"
#include "render/scene/RenCamera.h"
#include "render/screen/ScreenSprite.h"
#include "render/screen/TextElement.h"
#include "ui/hud/HUDBar.h"
#include "ui/hud/HUDHost.h"
#include "ui/hud/HUDManager.h"

PQ_ENUM_NAMES(eHUD_PROGRESS_STATE, "HUD_PROGRESS_INITIALISE", "HUD_PROGRESS_MAIN", "HUD_PROGRESS_PAUSED",
              "HUD_PROGRESS_RESET", "HUD_PROGRESS_FINISHED", "HUD_PROGRESS_MAXREALSTATES", "HUD_PROGRESS_OFF");

namespace {

// The text keys of the upload phases 0 to 4.
constexpr const char* kProgressKeys[] = {"HUD_PROGRESS_INITIATING_UPLOAD", "HUD_PROGRESS_MAIN", "HUD_PROGRESS_PAUSED",
                                         "HUD_PROGRESS_CONNECTION_LOST", "HUD_PROGRESS_UPLOAD_COMPLETE"};
constexpr float kTimerWarningSeconds = 30.0f;
constexpr float kTimerBlinkSeconds = 0.1f;

std::wstring MinutesSeconds(float seconds) {
    std::wostringstream text;
    FormatMinutesSeconds(text, seconds);
    return text.str();
}

}  // namespace

void HUDManager::SetBannerVisible(bool visible) {
    ScreenSprite* icon = m_Elements.bannerIcon;
    if (icon) icon->SetShown(visible);
    if (m_Elements.bannerText) m_Elements.bannerText->SetShown(visible);
    if (!icon || !visible) return;
    // A banner shown again starts its entrance again.
    icon->StopScale(1.0f);
    icon->ScaleDown(1.0f, 1.0f, 2.5f);
    icon->StopFlash();
    icon->Flash(0.2f, 10.0f);
}

bool HUDManager::IsBannerVisible() const {
    return m_Elements.bannerText && m_Elements.bannerText->IsShown();
}

void HUDManager::SetUseIconVisible(bool visible) {
    if (m_Elements.useIcon) m_Elements.useIcon->SetShown(visible);
}

bool HUDManager::IsUseIconVisible() const { return m_Elements.useIcon && m_Elements.useIcon->IsDrawn(); }

void HUDManager::SetChatLineVisible(bool visible) {
    if (m_Elements.chatBar) m_Elements.chatBar->SetShown(visible);
    if (m_Elements.chatLine) m_Elements.chatLine->SetShown(visible);
}

void HUDManager::ShowWeaponName(const wchar_t* name) {
    HudTextElement* text = m_Elements.weaponName;
    if (!name || !text) return;
    text->SetText(name);
    text->SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    m_WeaponNameTimeLeft = kWeaponNameSeconds;
}

void HUDManager::UpdateWeaponName(bool shown) {
    HudTextElement* text = m_Elements.weaponName;
    if (!text) return;
    text->SetShown(shown);
    if (!shown) return;
    m_WeaponNameTimeLeft -= m_FrameStep;
    if (m_WeaponNameTimeLeft < 0.0f) {
        m_WeaponNameTimeLeft = 0.0f;
        text->alpha = std::max(0.0f, text->alpha - 10.0f * m_FrameStep);
    }
}

void HUDManager::SetProgressState(int state) {
    m_ProgressState = state;
    if (!m_Elements.progressText) return;
    const bool real = state >= 0 && state < HUD_PROGRESS_MAXREALSTATES;
    m_Elements.progressText->SetText(real ? GetHUDText(kProgressKeys[state]) : std::wstring());
}

void HUDManager::SetProgressValue(float value) {
    m_ProgressValue = value;
    const bool shown = value >= 0.0f;
    if (HUDBar* bar = m_Elements.progressBar) {
        bar->SetFraction(value);
        bar->SetVisible(shown);
    }
    if (m_Elements.progressText) m_Elements.progressText->SetShown(shown);
}

void HUDManager::ShowObjectiveTimer(bool show) {
    m_bShowObjectiveTimer = show;
    if (m_Elements.timeRemaining) m_Elements.timeRemaining->SetShown(show);
    if (HudTextElement* timer = m_Elements.objectiveTimer) {
        timer->SetShown(show);
        timer->SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    }
    ms_ObjectiveTimerBlink = 0.0f;
}

void HUDManager::SetObjectiveTimer(double seconds) {
    HudTextElement* timer = m_Elements.objectiveTimer;
    if (!timer) return;
    if (!timer->IsShown()) ShowObjectiveTimer(true);
    const auto shown = static_cast<float>(seconds);
    if (shown < kTimerWarningSeconds) {
        ms_ObjectiveTimerBlink -= m_FrameStep;
        if (ms_ObjectiveTimerBlink < 0.0f) {
            // Red has no green.
            if (timer->green < 0.5f)
                timer->SetColour(1.0f, 1.0f, 1.0f, timer->alpha);
            else
                timer->SetColour(1.0f, 0.0f, 0.0f, timer->alpha);
            ms_ObjectiveTimerBlink = kTimerBlinkSeconds;
        }
    }
    timer->SetText(MinutesSeconds(shown));
}

void HUDManager::SetStatusLine(bool show, const std::wstring& text) {
    HudTextElement* line = m_Elements.statusLine;
    if (!line) return;
    line->SetShown(show);
    if (show) line->SetText(text);
}

void HUDManager::ShowTargetPlayerName(int playerId) {
    HudTextElement* name = m_Elements.targetPlayerName;
    if (!name) return;
    name->SetShown(false);
    const MultiplayerGame* game = MultiplayerGame::GetRunning();
    if (playerId <= 0 || !game) return;
    const MultiplayerPlayerSlot* slot = game->FindPlayerSlot(playerId);
    if (!slot) return;
    name->SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    if (game->GetGameType() == MultiplayerGame::kTeamDeathmatch) {
        if (slot->team == 1)
            name->SetColour(1.0f, 0.2f, 0.2f, 1.0f);
        else if (slot->team == 0)
            name->SetColour(0.2f, 0.2f, 1.0f, 1.0f);
    }
    name->SetText(std::wstring(slot->name.begin(), slot->name.end()));
    name->SetShown(true);
}

void HUDManager::SetScore(int score) {
    if (HudTextElement* value = m_Elements.levelAttack[HUDLevelElements::kScoreValue]) value->SetNumber(score);
}

void HUDManager::SetKillCount(int kills) {
    if (HudTextElement* value = m_Elements.levelAttack[HUDLevelElements::kKillsValue]) value->SetNumber(kills);
}

void HUDManager::AddScorePopup(int points, const Vec3& worldPosition) {
    const std::wstring text = L"+" + std::to_wstring(points);
    HudTextElement* fixed = CreateTextElement(false);
    fixed->Init(text, 870, 560, 0, 1, 1, 1, 1, 0.5f, 0x14);
    fixed->SetShown(true);
    m_ScorePopups.push_front(fixed);

    if (const RenCamera* camera = RenCamera::Current()) {
        const ProjectViewport screen = DisplayProjectViewport();
        const Vec3 s =
            Vec3Project(worldPosition, screen, camera->GetProjection(), camera->GetView(), MatrixIdentity());
        if (s.x >= 0.0f && s.x <= GetVirtualScreenWidth() && s.y >= 0.0f && s.y <= GetVirtualScreenHeight()) {
            HudTextElement* placed = CreateTextElement(false);
            placed->Init(text, s.x, s.y, s.z, 1, 1, 1, 1, 0.75f, 0x12);
            placed->SetShown(true);
            m_ScorePopups.push_back(placed);
        }
    }
    if (HudTextElement* value = m_Elements.levelAttack[HUDLevelElements::kScoreValue]) value->scale = 1.5f;
}

void HUDManager::UpdateLevelAttack() {
    const double gameTime = GameTime::GetSessionGameTime();
    HudTextElement* time = m_Elements.levelAttack[HUDLevelElements::kTimeValue];
    if (time) time->SetText(MinutesSeconds(static_cast<float>(gameTime)));
    HudTextElement* score = m_Elements.levelAttack[HUDLevelElements::kScoreValue];
    if (score) score->scale = std::max(1.0f, score->scale - 2.0f * m_FrameStep);
    if (hudhost::HasSession()) {
        if (score) score->SetNumber(hudhost::LevelAttackScore());
        if (time && gameTime > hudhost::LevelAttackTimeLimit()) time->SetColour(1.0f, 0.0f, 0.0f, 1.0f);
    }
    for (auto it = m_ScorePopups.begin(); it != m_ScorePopups.end();) {
        HudTextElement* popup = *it;
        popup->alpha -= 2.0f * m_FrameStep;
        if (popup->alpha > 0.0f) {
            popup->scale += 0.5f * m_FrameStep;
            popup->y -= 50.0f * m_FrameStep;
            ++it;
        } else {
            DestroyTextElement(popup);
            it = m_ScorePopups.erase(it);
        }
    }
}
