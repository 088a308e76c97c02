#include "ai/AIManager.h"

#include <algorithm>

#include "core/ObjectRegistry.h"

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
