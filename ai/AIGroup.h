// AIGroup: a named set of AI entities that level scripts address as one: they run action lists
// on its members and switch them on and off. Its kinds (spawn groups, squads) fill the member
// list; the group itself never adds one and has no builder: levels place its kinds. Each member
// points back to its group and carries a member id. Moving the group object moves every member
// by the same offset.
//
// Properties: the world object's, then the group "QUICKSAVE_AIGroup" ("m_DesAlert",
// "m_DesMode"), written and read only in quick saves. Nothing else reads the desired alert and
// mode; a group keeps them across a quick save.
//
// A group destroyed while the game plays deletes its members with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "ai/AIStates.h"
#include "world/WorldObject.h"

class AIActionRefList;
class AIEntity;

class AIGroup : public WorldObject {
    PQ_DECLARE_CLASS(AIGroup)
public:
    // Box from (-5, 0, -5) to (5, 2.5, 5).
    AIGroup();
    // While the game plays, every member is taken out of the group and deleted, one by one.
    ~AIGroup() override;

    void DeclareVariables() override;
    // The world object's; the desired alert and mode only while a quick save is read.
    void ReadVariables() override;
    // The world object's; the desired alert and mode only while a quick save is written.
    void WriteVariables() override;

    // The centre of the group's box.
    Vec3 GetPosition() const override;
    // Moves every member by the offset from the box centre to the point, in list order, then
    // the box (same size, centred on the point).
    void SetPosition(const Vec3& position) override;

    eAIAlert GetDesiredAlert() const { return m_DesAlert; }
    eAIMode GetDesiredMode() const { return m_DesMode; }
    void SetDesiredAlert(eAIAlert alert) { m_DesAlert = alert; }
    void SetDesiredMode(eAIMode mode) { m_DesMode = mode; }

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
    bool IsMember(const AIEntity* entity) const;

    // Runs the actions on members, each action through Run with the member as its triggerer.
    // With randomMember one draw picks a member, whose id replaces memberId; then every member
    // whose id is memberId receives them, or every member with allMembers. An empty group draws
    // nothing. An action may change the membership during the walk (a removal runs at once):
    // each member is taken again, alive and still a member, before its actions run.
    void ApplyActionsToMembers(const AIActionRefList& actions, bool allMembers, bool randomMember, int32_t memberId);
    // Switches the per-frame work of every member on (a member switched on in play starts as at
    // the level's start, through its own activation) or off; members already in that state are
    // left alone.
    void SetMembersActive(bool active);

protected:
    // Empties the list alone: the entities keep their group and id, and no hook runs (a kind
    // that rebuilds its list from a level file).
    void ClearMemberList() { m_Members.clear(); }

    // The "Members" list the kinds keep in their properties: declared empty, written with the
    // living members' names, and read back. Reading, when the set has the list, empties the
    // member list (ClearMemberList) and appends the living entities it names in order, each
    // handed to joined after it (also one listed twice), until `most` are members; true when a
    // living entity was left out for that limit.
    static void DeclareMemberList(PQVariableSet& set);
    void WriteMemberList(PQVariableSet* set) const;
    bool ReadMemberList(PQVariableSet* set, size_t most, const std::function<void(AIEntity*)>& joined = {});

private:
    eAIAlert m_DesAlert = AIALERT_IDLE;
    eAIMode m_DesMode = AIMODE_STILL;
    std::vector<AIEntity*> m_Members;  // not owned; each member leaves before it dies
};
