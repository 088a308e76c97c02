// AIEntity: the base of every entity the AI moves (soldiers, bugs, the player, unseen
// speakers). This first slice keeps the movement mode and the watchable part that lines of
// speech watch their speakers through.
#pragma once

#include <cstdint>

#include "core/Watcher.h"
#include "world/WorldObject.h"

enum eAIMode : int32_t {
    AIMODE_STILL = 0,
    AIMODE_MOVING,
    AIMODE_FIGHTING,
    AIMODE_IMMOBILE,
    AIMODE_DYING,
    AIMODE_RAGDOLL,
    AIMODE_DEAD,
    AIMODE_DESTROYED,
};

class AIEntity : public WorldObject, public Watchable {
    PQ_DECLARE_CLASS(AIEntity)
public:
    AIEntity() = default;
    ~AIEntity() override = default;

    eAIMode GetMode() const { return m_Mode; }
    void SetMode(eAIMode mode) { m_Mode = mode; }

private:
    eAIMode m_Mode = AIMODE_STILL;
};
