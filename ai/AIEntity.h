// AIEntity: the base of AI entities, a world object. This first slice holds what the world
// needs: a living entity is in its context's AI entity list while it stands in the context; a
// dummy entity ("DummyEntity") is not.
#pragma once

#include "world/WorldObject.h"
#include "world/WorldObjectContext.h"

class AIEntity : public WorldObject {
    PQ_DECLARE_CLASS(AIEntity)
public:
    AIEntity() = default;
    // Leaves the AI entity list of its context.
    ~AIEntity() override;

    void OnEnterContext() override;
    void OnLeaveContext() override;

    bool IsDummy() const { return m_Dummy; }
    // Takes effect at the next entry into a context.
    void SetDummy(bool dummy) { m_Dummy = dummy; }

private:
    WorldObjectContext* m_ListedIn = nullptr;
    WorldObject::ObjectList::iterator m_AIPosition{};
    bool m_Dummy = false;
};
