#include "ai/AIGroup.h"

#include <algorithm>

#include "ai/AIEntity.h"

AIGroup::AIGroup() {
    GetWorldBox().Set({-5.0f, 0.0f, -5.0f}, {5.0f, 2.5f, 5.0f});
}

void AIGroup::AddMember(AIEntity* entity) {
    if (entity && std::find(m_Members.begin(), m_Members.end(), entity) == m_Members.end())
        m_Members.push_back(entity);
}

bool AIGroup::DetachMember(AIEntity* entity) {
    auto at = std::find(m_Members.begin(), m_Members.end(), entity);
    if (at == m_Members.end()) return false;
    m_Members.erase(at);
    entity->SetGroupAndMemberId(nullptr, -1);
    return true;
}

void AIGroup::RemoveIfMember(AIEntity* entity) {
    if (DetachMember(entity)) RemoveMember(entity);
}
