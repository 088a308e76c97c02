// WorldObjectContextGroup: a set of closed contexts joined to each other through child, parent
// and portal links. Its box grows to enclose its members; it is filed into the context tree
// like any object. Every group is in the program's list of groups until it is deleted. Groups
// and contexts refer to each other without owning.
#pragma once

#include <list>
#include <vector>

#include "world/WorldObject.h"

class WorldObjectContext;

class WorldObjectContextGroup : public WorldObject {
    PQ_DECLARE_CLASS(WorldObjectContextGroup)
public:
    // Box (-1, -1, -1) to (1, 1, 1), storage class 0, no members.
    WorldObjectContextGroup();
    // Leaves the list of groups; its members lose it as their group.
    ~WorldObjectContextGroup() override;

    void DeclareVariables() override;
    // "AABB" is written from the box and never read.
    void WriteVariables() override;
    Vec3 GetPosition() const override;
    // The position is ignored; the group is only re-filed.
    void SetPosition(const Vec3&) override { UpdateContext(); }

    // Makes the context a member (context->SetGroup(this)).
    void Add(WorldObjectContext* context);
    const std::vector<WorldObjectContext*>& GetContexts() const { return m_Members; }
    bool Holds(const WorldObjectContext* context) const;

    // The member, drawn within the last 60 frames, whose box shares the largest part with the
    // box (squared diagonal of the intersection); the first wins ties; none when no member
    // overlaps it.
    WorldObjectContext* FindBestContext(const AABoundingBox& box) const;

    static const std::list<WorldObjectContextGroup*>& GetAll();
    // Deletes every group.
    static void DeleteAll();
    // Takes a context that goes out of every group.
    static void ForgetContext(const WorldObjectContext* context);

private:
    friend class WorldObjectContext;
    // Adds a member; false when it already was one.
    bool AddMember(WorldObjectContext* context);

    std::vector<WorldObjectContext*> m_Members;
    std::list<WorldObjectContextGroup*>::iterator m_Position;
};
