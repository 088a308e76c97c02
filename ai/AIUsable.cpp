/*
 * Enters the object in the current manager's usable list and takes it out again through the
 * position kept.
 */
#include "ai/AIUsable.h"

AIUsable::AIUsable() : m_Manager(AIManager::GetCurrent()) {
    if (m_Manager) m_Position = m_Manager->RegisterUsable(this);
}

AIUsable::~AIUsable() {
    if (m_Manager) m_Manager->UnregisterUsable(m_Position);
}

bool AIUsable::IsUsable(AIEntity*) {
    return m_Usable;
}

void AIUsable::Use(AIEntity*) {}
