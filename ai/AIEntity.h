// AIEntity: the base of every entity the AI moves (soldiers, bugs, the player, unseen
// speakers), a world object. This first slice keeps the movement mode, the watchable part that
// lines of speech watch their speakers through, and what the world needs: a living entity is in
// its context's AI entity list while it stands in the context; a dummy entity ("DummyEntity") is
// not.
#pragma once

#include <cstdint>

#include "ai/AIStates.h"
#include "core/Watcher.h"
#include "world/WorldObject.h"
#include "world/WorldObjectContext.h"

class AIEntity : public WorldObject, public Watchable {
    PQ_DECLARE_CLASS(AIEntity)
public:
    AIEntity() = default;
    // Leaves the AI entity list of its context.
    ~AIEntity() override;

    eAIMode GetMode() const { return m_Mode; }
    void SetMode(eAIMode mode) { m_Mode = mode; }

    void OnEnterContext() override;
    void OnLeaveContext() override;

    bool IsDummy() const { return m_Dummy; }
    // Takes effect at the next entry into a context.
    void SetDummy(bool dummy) { m_Dummy = dummy; }

private:
    eAIMode m_Mode = AIMODE_STILL;
    WorldObjectContext* m_ListedIn = nullptr;
    WorldObject::ObjectList::iterator m_AIPosition{};
    bool m_Dummy = false;
};
