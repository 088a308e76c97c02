/*
 * Keeps a list of plain member pointers and deletes, moves, switches or runs actions on the
 * entities behind them. Such work can itself delete entities or change the list, so the walks that
 * do it go over a copy, or empty the list as they go, and look each pointer up in the object
 * registry before touching it. The desired alert and mode pass through the property set only in
 * the quick-save phases, while the member list is saved by name through helpers for the derived
 * kinds.
 */
#include "ai/AIGroup.h"

#include <algorithm>

#include "ai/AIActionList.h"
#include "ai/AIEntity.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "core/PQVariableLock.h"
#include "core/RandomR250.h"
#include "platform/math/Math.h"

namespace {

const char* const kMembers = "Members";
const char* const kGroupQuickSaveGroup = "QUICKSAVE_AIGroup";
const char* const kDesAlert = "m_DesAlert";
const char* const kDesMode = "m_DesMode";

PQVariableSet* QuickSaveGroup(PQVariableSet* set) {
    return set ? set->FindAs<PQVariableSet>(kGroupQuickSaveGroup) : nullptr;
}

}  // namespace

AIGroup::AIGroup() {
    GetWorldBox().Set({-5.0f, 0.0f, -5.0f}, {5.0f, 2.5f, 5.0f});
}

AIGroup::~AIGroup() {
    // In any other phase the members are left alone and only the list goes.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_RUNNING) return;
    // Each member leaves the list before it is deleted, so the loop ends whatever its
    // destruction does.
    while (!m_Members.empty()) {
        AIEntity* member = m_Members.front();
        m_Members.erase(m_Members.begin());
        if (AIEntity* live = ObjectRegistry::Instance().FindLiveAs<AIEntity>(member)) {
            // Cleared before the delete, so that the member no longer points at this group, itself
            // half destroyed, while its own destructor runs.
            live->SetGroupAndMemberId(nullptr, -1);
            delete live;
        }
    }
}

void AIGroup::DeclareVariables() {
    WorldObject::DeclareVariables();
    auto* group = new PQVariableSet(kGroupQuickSaveGroup);
    group->Add(new PQVariableEnum<eAIAlert>(kDesAlert, m_DesAlert));
    group->Add(new PQVariableEnum<eAIMode>(kDesMode, m_DesMode));
    GetVariableSet()->Add(group);
    group->SetLocked(kVariableValueLocked);
}

void AIGroup::ReadVariables() {
    WorldObject::ReadVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* group = QuickSaveGroup(FindVariableSet());
    if (!group) return;
    if (auto* alert = group->FindAs<PQVariableEnum<eAIAlert>>(kDesAlert)) m_DesAlert = alert->Get();
    if (auto* mode = group->FindAs<PQVariableEnum<eAIMode>>(kDesMode)) m_DesMode = mode->Get();
}

void AIGroup::WriteVariables() {
    WorldObject::WriteVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE) return;
    PQVariableSet* group = QuickSaveGroup(GetVariableSet());
    if (!group) return;
    // DeclareVariables left the set locked, so the lock is lifted for the two writes and put back
    // after them.
    group->SetLocked(0);
    if (auto* alert = group->FindAs<PQVariableEnum<eAIAlert>>(kDesAlert)) alert->Set(m_DesAlert);
    if (auto* mode = group->FindAs<PQVariableEnum<eAIMode>>(kDesMode)) mode->Set(m_DesMode);
    group->SetLocked(kVariableValueLocked);
}

void AIGroup::DeclareMemberList(PQVariableSet& set) {
    set.Add(new PQVariableListAbstractRef(kMembers));
}

void AIGroup::WriteMemberList(PQVariableSet* set) const {
    auto* list = set ? set->FindAs<PQVariableListAbstractRef>(kMembers) : nullptr;
    if (!list) return;
    // Emptied first, so that a second write does not append the names again. A member that has
    // died leaves no name behind.
    list->Clear();
    for (AIEntity* member : m_Members)
        if (AIEntity* live = ObjectRegistry::Instance().FindLiveAs<AIEntity>(member))
            list->AppendFromString(std::string(), live->GetName(), true);
}

bool AIGroup::ReadMemberList(PQVariableSet* set, size_t most, const std::function<void(AIEntity*)>& joined) {
    auto* list = set ? set->FindAs<PQVariableListAbstractRef>(kMembers) : nullptr;
    if (!list) return false;
    ClearMemberList();
    for (const PQVariableAbstractRef& element : list->GetElements()) {
        auto* entity = element.GetTargetAs<AIEntity>();
        if (!entity) continue;
        // Tested after the name has been resolved, so a name without a living entity takes no
        // place and does not count as left out. With a limit of 2 and the names A, a dead one, B,
        // C, the list becomes A, B and C gives true.
        if (m_Members.size() >= most) return true;
        AddMember(entity);
        if (joined) joined(entity);
    }
    return false;
}

Vec3 AIGroup::GetPosition() const {
    const AABoundingBox& box = GetWorldBox();
    return (box.GetMin() + box.GetMax()) * 0.5f;
}

void AIGroup::SetPosition(const Vec3& position) {
    // Taken before the box moves, because GetPosition reads the box. A new group's centre is (0,
    // 1.25, 0), so a move to (10, 1.25, 0) shifts each living member by (10, 0, 0).
    const Vec3 offset = position - GetPosition();
    const ObjectRegistry& registry = ObjectRegistry::Instance();
    const std::vector<AIEntity*> members = m_Members;
    for (AIEntity* member : members)
        if (AIEntity* live = registry.FindLiveAs<AIEntity>(member)) live->SetPosition(live->GetPosition() + offset);
    AABoundingBox& box = GetWorldBox();
    const Vec3 size = box.GetMax() - box.GetMin();
    box.SetCentreSize(position, size);
    UpdateContext();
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
    // The hook runs once the entity is off the list and has lost its group and id, so an override
    // cannot read its old id from it. DetachMember alone does not call the hook.
    if (DetachMember(entity)) RemoveMember(entity);
}

void AIGroup::ApplyActionsToMembers(const AIActionRefList& actions, bool allMembers, bool randomMember,
                                    int32_t memberId) {
    if (m_Members.empty()) return;
    const ObjectRegistry& registry = ObjectRegistry::Instance();
    // The walk goes over the members as they stood when it began.
    const std::vector<AIEntity*> members = m_Members;
    if (randomMember) {
        // The upper half of the 64-bit product scales a 32-bit draw to 0..size - 1 without a
        // modulo: with 3 members a draw of 2147483648 gives 1.5, cut to 1.
        const size_t pick = size_t((uint64_t{RandomR250()} * members.size()) >> 32);
        // The draw settles an id, not an entity, so members sharing that id all receive the
        // actions. If the picked member is dead, the caller's memberId stays in force.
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
        // The state is read when the member's turn comes, so one that an earlier member's start
        // has already switched is not switched again.
        if (!live || !IsMember(live) || live->IsActive() == active) continue;
        live->SetActive(active);
    }
}
