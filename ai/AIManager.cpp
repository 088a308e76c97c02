#include "ai/AIManager.h"

#include <algorithm>

#include "ai/AIUsable.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "packages/tuning/TuningDataManager.h"

namespace {

// The tuning value "WarriorRumbleVolumeFactor".
constexpr int kWarriorRumbleVolumeFactor = 1409;

AIManager*& Current() {
    static AIManager* current = nullptr;
    return current;
}

}  // namespace

AIManager::~AIManager() {
    // A usable object that outlives the manager must not reach into it when it goes.
    for (AIUsable* usable : m_Usables) usable->ForgetManager();
    if (Current() == this) Current() = nullptr;
}

AIManager* AIManager::GetCurrent() {
    return Current();
}

void AIManager::SetCurrent(AIManager* manager) {
    Current() = manager;
}

AIManager::UsablePosition AIManager::RegisterUsable(AIUsable* usable) {
    m_Usables.push_front(usable);
    return m_Usables.begin();
}

void AIManager::UnregisterUsable(UsablePosition position) {
    m_Usables.erase(position);
}

void AIManager::AddPlayer(Abstract* entity) {
    if (!entity || std::find(m_Players.begin(), m_Players.end(), entity) != m_Players.end()) return;
    m_Players.push_back(entity);
}

void AIManager::RemovePlayer(Abstract* entity) {
    std::erase(m_Players, entity);
}

Abstract* AIManager::GetPlayer(int index) const {
    if (index < 0 || index >= GetPlayerCount()) return nullptr;
    return ObjectRegistry::Instance().FindLive(m_Players[static_cast<size_t>(index)]);
}

void AIManager::AddRumble(float volumeChange, int countChange) {
    m_RumbleSum += volumeChange;
    m_RumbleCount += countChange;
}

float AIManager::GetRumbleRampMultiplier() const {
    const float now = static_cast<float>(GameTime::GetSessionGameTime());
    if (now < m_RampStartTime) return m_RampStartVolume;
    // At the very start of a ramp of no length there is nothing to interpolate over: the ramp is
    // done, so its target holds (interpolating would divide 0 by 0).
    if (now > m_RampEndTime || m_RampEndTime <= m_RampStartTime) return m_RampEndVolume;
    return m_RampStartVolume +
           (now - m_RampStartTime) / (m_RampEndTime - m_RampStartTime) * (m_RampEndVolume - m_RampStartVolume);
}

void AIManager::SetRumbleRamp(float targetVolume, float duration) {
    const float now = static_cast<float>(GameTime::GetSessionGameTime());
    m_RampStartVolume = GetRumbleRampMultiplier();
    m_RampEndVolume = targetVolume;
    m_RampStartTime = now;
    m_RampEndTime = now + std::max(duration, 0.0f);
}

float AIManager::GetRumbleVolumeFactor() {
    const float ramp = GetRumbleRampMultiplier();
    const float a = m_RumbleSum * 0.01f;
    if (a <= 0.0f) return ramp * a;
    const float c = std::min(static_cast<float>(m_RumbleCount) * 0.01f, 1.0f);
    if (c <= 0.0f) return 0.0f;  // contributions without contributors: nothing to ease by
    const float ease = (1.0f - (1.0f - c) * (1.0f - c)) / c;
    if (m_RumbleVolume < 0.0f)
        m_RumbleVolume = TuningDataManager::Instance()->GetValue(kWarriorRumbleVolumeFactor);
    return ramp * std::min(ease * m_RumbleVolume * a, 1.0f);
}
