// AITrigger: turns an event of an AI entity (it entered a box, passed a waypoint, was offered by
// its squad) into a run of script actions. A filter says which entities may set it off (one
// entity, the members of one group, one member id, one kind; unset parts accept any), a count
// says how many more times it may go off (negative: without end), and its actions run with the
// entity as their triggerer. It has no position and no per-frame work: the objects that list it
// offer it entities, and one count serves them all.
//
// Properties: the group "Triggerer" ("TriggererEntity_Ref", "TriggererGroup_Ref",
// "TriggererEntity_ID", "TriggererType_ID"), "TimesToTrigger" and "Actions". The remaining count
// travels in "TimesToTrigger" itself; there is no quick-save group.
//
// The filters are compared by identity and are not watched: a filter object that dies never
// matches again, not even a new object made at its address. The actions are checked alive and
// typed at each firing; one that died is passed over.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/AIEntity.h"
#include "ai/AIGroup.h"
#include "core/LivePointer.h"
#include "game/objects/GameObject.h"
#include "world/AITypeID.h"

class AIAction;

class AITrigger : public GameObject {
    PQ_DECLARE_CLASS(AITrigger)
public:
    AITrigger() = default;
    ~AITrigger() override;  // forgets the actions; they are not its own

    // The filters, the count and the actions, then the variables take the fields' values.
    void DeclareVariables() override;
    // The filters as the references give them (no type test), the count, the actions that are
    // AIActions (others skipped with a diagnostic), then the storage class: 2 with a count of
    // 0 or more, else 1 with an entity or group filter, else 0.
    void ReadVariables() override;
    void WriteVariables() override;

    // Whether the entity may set the trigger off: active, the count not spent, inside every
    // filter that is set. Null is refused. Inline (below): a box offers every entity it finds to
    // each trigger of its lists, and most triggers refuse most of a crowd.
    bool Accepts(AIEntity* entity) const;
    // Runs every living action with the triggerer (none allowed), then counts one use. Tests
    // neither the filter nor the count.
    void Fire(AIEntity* triggerer);
    // Accepts, then Fire; whether it fired.
    bool TryFire(AIEntity* entity) {
        if (!Accepts(entity)) return false;
        Fire(entity);
        return true;
    }

    int32_t GetTimesToTrigger() const { return m_TimesToTrigger; }
    void SetTimesToTrigger(int32_t times) { m_TimesToTrigger = times; }
    void SetEntityFilter(Abstract* entity) {
        m_EntityFilter.Set(ObjectRegistry::Instance().FindLive(entity));
    }
    // The entity filter while it lives; none when unset or gone.
    Abstract* GetEntityFilter() const { return m_EntityFilter.Get(); }
    void SetGroupFilter(Abstract* group) {
        m_GroupFilter.Set(ObjectRegistry::Instance().FindLive(group));
    }
    void SetMemberIdFilter(int32_t id) { m_MemberIdFilter = id; }
    void SetTypeFilter(eAITypeID type) { m_TypeFilter = type; }
    // Appends a living action; none is ignored.
    void AddAction(AIAction* action);
    // The actions that still live, in list order.
    std::vector<AIAction*> GetActions() const;

private:
    SerialPointer<Abstract> m_EntityFilter;
    SerialPointer<Abstract> m_GroupFilter;
    int32_t m_MemberIdFilter = -1;
    eAITypeID m_TypeFilter = AITYPEID_NULL;
    int32_t m_TimesToTrigger = -1;
    std::vector<SerialPointer<AIAction>> m_Actions;
};

inline bool AITrigger::Accepts(AIEntity* entity) const {
    // Every test only reads, and all must hold: the trigger's own come first, and the entity's
    // active flag last, so that a filter refusing a crowd's members (a box listening for the
    // player among hundreds of bugs) reads as little of each as it can.
    if (!entity || m_TimesToTrigger == 0) return false;
    if (m_EntityFilter.IsSet() && m_EntityFilter.Get() != static_cast<Abstract*>(entity))
        return false;
    if (m_MemberIdFilter >= 0 && entity->GetMemberId() != m_MemberIdFilter) return false;
    if (m_GroupFilter.IsSet()) {
        Abstract* group = m_GroupFilter.Get();
        if (!group || group != static_cast<Abstract*>(entity->GetGroup())) return false;
    }
    if (m_TypeFilter != AITYPEID_NULL && !entity->IsA(m_TypeFilter)) return false;
    return entity->IsActive();
}
