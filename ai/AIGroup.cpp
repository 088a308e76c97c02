#include "ai/AIGroup.h"

#include <algorithm>

#include "ai/AIActionList.h"
#include "ai/AIEntity.h"
#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"

AIGroup::AIGroup() {
    GetWorldBox().Set({-5.0f, 0.0f, -5.0f}, {5.0f, 2.5f, 5.0f});
}

AIGroup::~AIGroup() {
    if (ObjectRegistry::Instance().GetPhase() != PHASE_RUNNING) return;
    // Each member leaves the list before it is deleted, so the loop ends whatever its
    // destruction does.
    while (!m_Members.empty()) {
        AIEntity* member = m_Members.front();
        m_Members.erase(m_Members.begin());
        if (AIEntity* live = ObjectRegistry::Instance().FindLiveAs<AIEntity>(member)) {
            live->SetGroupAndMemberId(nullptr, -1);
            delete live;
        }
    }
}

void AIGroup::AddMember(AIEntity* entity) {
    if (entity && !IsMember(entity)) m_Members.push_back(entity);
}

bool AIGroup::IsMember(const AIEntity* entity) const {
    return entity && std::find(m_Members.begin(), m_Members.end(), entity) != m_Members.end();
}

bool AIGroup::DetachMember(AIEntity* entity) {
    auto at = std::find(m_Members.begin(), m_Members.end(), entity);
    if (!entity || at == m_Members.end()) return false;
    m_Members.erase(at);
    entity->SetGroupAndMemberId(nullptr, -1);
    return true;
}

void AIGroup::RemoveIfMember(AIEntity* entity) {
    if (DetachMember(entity)) RemoveMember(entity);
}

void AIGroup::ApplyActionsToMembers(const AIActionRefList& actions, bool allMembers, bool randomMember,
                                    int32_t memberId) {
    if (m_Members.empty()) return;
    const ObjectRegistry& registry = ObjectRegistry::Instance();
    // The walk goes over the members as they stood when it began.
    const std::vector<AIEntity*> members = m_Members;
    if (randomMember) {
        const size_t pick = size_t((uint64_t{RandomR250()} * members.size()) >> 32);
        if (const AIEntity* chosen = registry.FindLiveAs<AIEntity>(members[pick])) memberId = chosen->GetMemberId();
    }
    for (AIEntity* member : members) {
        AIEntity* live = registry.FindLiveAs<AIEntity>(member);
        if (!live || !IsMember(live)) continue;
        if (!allMembers && live->GetMemberId() != memberId) continue;
        actions.RunAll(live);
    }
}

void AIGroup::SetMembersActive(bool active) {
    const ObjectRegistry& registry = ObjectRegistry::Instance();
    const std::vector<AIEntity*> members = m_Members;
    for (AIEntity* member : members) {
        // A member's start may delete or move another one.
        // Switched on in play, an entity starts as at the level's start by itself.
        AIEntity* live = registry.FindLiveAs<AIEntity>(member);
        if (!live || !IsMember(live) || live->IsActive() == active) continue;
        live->SetActive(active);
    }
}
