// AIGroup: a named set of AI entities that level scripts address as one. Its kinds (spawn groups,
// squads) fill the members list; the group itself never adds one and has no builder. This first
// slice holds the members, the box the group starts with, and what an entity needs of its group:
// leaving it when the entity dies in play. The rest of the group (moving and switching its
// members, running actions on them, its quick-save members) follows with its kinds.
#pragma once

#include <vector>

#include "world/WorldObject.h"

class AIEntity;

class AIGroup : public WorldObject {
    PQ_DECLARE_CLASS(AIGroup)
public:
    // Box from (-5, 0, -5) to (5, 2.5, 5).
    AIGroup();
    ~AIGroup() override = default;

    // Appends the entity unless listed; for the kinds that fill the group.
    void AddMember(AIEntity* entity);
    // Takes the entity out of the list, leaving it without a group and with member id -1;
    // false when it was no member.
    bool DetachMember(AIEntity* entity);
    // DetachMember, then RemoveMember when it was a member.
    void RemoveIfMember(AIEntity* entity);
    // Runs after an entity has left the list; the kinds override it.
    virtual void RemoveMember(AIEntity* /*entity*/) {}

    const std::vector<AIEntity*>& GetMembers() const { return m_Members; }

private:
    std::vector<AIEntity*> m_Members;  // not owned; each member leaves before it dies
};
