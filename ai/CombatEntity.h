// What the level statistics and the kill tallies ask of an entity that dies, of its killer and
// of the soldier it was fighting. An AI entity is seen through its adapter (EntityCombatant,
// ai/EntityCombatant.h); the statistics and the objectives need nothing else of the AI classes.
#pragma once

#include <string>

#include "ai/AIStates.h"
#include "platform/math/MathTypes.h"
#include "world/AITypeID.h"

class AIGroup;

class CombatEntity {
public:
    virtual ~CombatEntity() = default;

    // True for the entity's own kind and every kind it derives from.
    virtual bool IsA(eAITypeID type) const = 0;
    // The object name, compared with the player's to tell the player's kills.
    virtual std::string GetObjectName() const = 0;
    // Compared by identity only; none when the entity is in no group.
    virtual const AIGroup* GetGroup() const = 0;
    virtual Vec3 GetPosition() const = 0;

    // What the entity was fighting when it died; none when nothing.
    virtual CombatEntity* GetTarget() const = 0;
    virtual eAIMode GetMovementMode() const = 0;
    virtual float GetHealth() const = 0;

    // A soldier's speech: whether it has a speech set, and playing a numbered event of it.
    virtual bool HasSpeechSet() const { return false; }
    virtual void PlaySpeechEvent(int /*event*/) {}
    // A soldier's last thanks to the player, in game-time seconds.
    virtual double GetLastCommentTime() const { return 0.0; }
    virtual void SetLastCommentTime(double /*time*/) {}

    // The killer's reaction to a death it caused.
    virtual void OnEntitySighted(CombatEntity* /*other*/) {}
};
