#include "ai/AIManager.h"

#include <algorithm>

#include "ai/AIUsable.h"
#include "core/ObjectRegistry.h"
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

void AIManager::AddRumbleContribution(float contribution) {
    m_RumbleSum += contribution;
    m_RumbleCount += 1.0f;
}

void AIManager::ResetRumble() {
    m_RumbleSum = 0.0f;
    m_RumbleCount = 0.0f;
}

float AIManager::GetRumbleVolumeFactor() {
    const float a = m_RumbleSum * 0.01f;
    if (a <= 0.0f) return a;
    const float c = std::min(m_RumbleCount * 0.01f, 1.0f);
    if (c <= 0.0f) return 0.0f;  // contributions without contributors: nothing to ease by
    const float ease = (1.0f - (1.0f - c) * (1.0f - c)) / c;
    if (m_RumbleVolume < 0.0f)
        m_RumbleVolume = TuningDataManager::Instance()->GetValue(kWarriorRumbleVolumeFactor);
    return std::min(ease * m_RumbleVolume * a, 1.0f);
}
