// The eight marker slots handed out to objectives, the radar, and the row of pickup notices.
#include <string>

#include "game/objects/GameTime.h"
#include "render/screen/ScreenSprite.h"
#include "render/screen/TextElement.h"
#include "ui/hud/HUDManager.h"
#include "ui/hud/ObjectiveMarker.h"

namespace {

// Hands out marker slots by index, updates the used ones against the player's view, and keeps a
// timed list of pickup notices. The index AddMarker returns is the handle MoveMarker and
// RemoveMarker take, and a slot's free flag decides whether UpdateMarkers touches it. The radar
// switch is kept in m_RadarVisible so that markers added later follow it. Notices are merged by
// kind when added; UpdatePickupNotices then ages them, drops the expired ones and lays out the
// rest leftwards.
constexpr int kPickupKinds = HUDLevelElements::kPickupKinds;
constexpr float kNoticeRowRight = 976.0f;
constexpr float kNoticeRowY = 500.0f;
constexpr float kNoticeStep = 32.0f;

}  // namespace

ObjectiveMarker* HUDManager::GetMarker(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_Markers.size()) return nullptr;
    return m_Markers[static_cast<size_t>(index)].get();
}

// Takes the lowest free slot: with 0 and 2 in use it returns 1. When none is free it returns -1
// and changes nothing. A removed slot's index is handed out again, so a caller must drop its index
// once it has removed the marker.
int HUDManager::AddMarker(const Vec3& position, const Vec3& offset) {
    for (size_t slot = 0; slot < m_Markers.size(); ++slot) {
        ObjectiveMarker& marker = *m_Markers[slot];
        if (!marker.free) continue;
        ++ms_MarkerCount;
        marker.free = false;
        marker.SetPosition(position, offset);
        marker.SetOverlayState(true);
        // SetOverlayState has just shown all three overlays, so the blip has to be hidden again
        // afterwards while the radar is off.
        if (!m_RadarVisible && marker.blip) marker.blip->SetShown(false);
        return static_cast<int>(slot);
    }
    return -1;
}

void HUDManager::MoveMarker(int index, const Vec3& position, const Vec3& offset) {
    // Callers hand back what AddMarker gave them, -1 included.
    ObjectiveMarker* marker = GetMarker(index);
    if (marker && !marker->free) marker->SetPosition(position, offset);
}

void HUDManager::RemoveMarker(int index) {
    // A second removal would count a slot that is no longer in use.
    ObjectiveMarker* marker = GetMarker(index);
    if (!marker || marker->free) return;
    marker->SetOverlayState(false);
    marker->free = true;
    --ms_MarkerCount;
}

void HUDManager::HideAllMarkers() {
    for (const auto& marker : m_Markers) {
        marker->free = true;
        marker->SetOverlayState(false);
    }
}

void HUDManager::SetRadarVisible(bool visible) {
    m_RadarVisible = visible;
    if (m_Elements.radar) m_Elements.radar->SetShown(visible);
    for (const auto& marker : m_Markers)
        if (!marker->free && marker->blip) marker->blip->SetShown(visible);
}

void HUDManager::UpdateMarkers(const HUDPlayerView& player) {
    // The reset puts both edge stacks back at 404. Markers update in slot order, so the first one
    // clamped to the left edge takes 404 and the next 444.
    ObjectiveMarker::BeginPass();
    for (const auto& marker : m_Markers)
        if (!marker->free) marker->Update(m_FrameStep, player);
    ObjectiveMarker::EndPass();
}

void HUDManager::AddPickupNotice(int kind, int amount) {
    // A kind beyond the icons has nothing to show.
    if (kind < 0 || kind >= kPickupKinds) return;
    for (PickupNotice& notice : m_PickupNotices) {
        if (notice.kind != kind) continue;
        // A repeat pickup joins the notice already up and restarts its time: 5 and then 3 of one
        // kind read as 8.
        notice.amount += amount;
        notice.timeLeft = kPickupNoticeSeconds;
        return;
    }
    PickupNotice notice;
    notice.kind = kind;
    GetPickupIcons(kind, notice.iconA, notice.iconB);
    notice.countText = CreateTextElement(false);
    notice.countText->SetShown(false);
    notice.amount = amount;
    notice.timeLeft = kPickupNoticeSeconds;
    // The list's copy now holds the only lasting pointer to the count text, which
    // UpdatePickupNotices destroys when the notice expires.
    m_PickupNotices.push_back(notice);
}

void HUDManager::UpdatePickupNotices() {
    // Game time: a notice does not age while the game is paused.
    const GameTime* clock = GameTime::GetSessionClock();
    const double step = clock && !clock->IsPaused() ? clock->GetStep() : 0.0;
    for (PickupNotice& notice : m_PickupNotices) notice.timeLeft -= step;

    float x = kNoticeRowRight;
    for (auto it = m_PickupNotices.begin(); it != m_PickupNotices.end();) {
        PickupNotice& notice = *it;
        if (notice.timeLeft <= 0.0) {
            if (notice.iconA) notice.iconA->SetShown(false);
            if (notice.iconB) notice.iconB->SetShown(false);
            // The count text was made for this notice and goes with it; the icons are only hidden.
            DestroyTextElement(notice.countText);
            it = m_PickupNotices.erase(it);
            continue;
        }
        // A counted notice takes two steps, text at 976 and icon at 944, so the next starts at
        // 912. A notice with amount 0 shows only its second icon and takes one step.
        if (notice.amount != 0) {
            notice.countText->Init(L"x " + std::to_wstring(notice.amount), x, kNoticeRowY, 0.0f, 1, 1, 1, 1, 0.65f,
                                   0x52);
            notice.countText->SetShown(true);
            x -= kNoticeStep;
            if (notice.iconA) {
                notice.iconA->SetPosition(x, kNoticeRowY, 0.0f);
                notice.iconA->SetShown(true);
            }
            if (notice.iconB) notice.iconB->SetShown(false);
        } else {
            if (notice.iconB) {
                notice.iconB->SetPosition(x, kNoticeRowY, 0.0f);
                notice.iconB->SetShown(true);
            }
            if (notice.iconA) notice.iconA->SetShown(false);
            notice.countText->SetShown(false);
        }
        x -= kNoticeStep;
        ++it;
    }
}
