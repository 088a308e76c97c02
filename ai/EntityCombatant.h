// An AI entity as the level's register and the kill tallies see it, and the one way a bug's or
// a soldier's death is counted in the register. What the dead was fighting is not passed on: it
// only lets a soldier thank the player, which a bug's death does not ask.
#pragma once

#include <string>

#include "ai/AIEntity.h"
#include "ai/CombatEntity.h"

class EntityCombatant : public CombatEntity {
public:
    explicit EntityCombatant(AIEntity* entity = nullptr) : m_Entity(entity) {}
    AIEntity* GetEntity() const { return m_Entity; }
    bool IsA(eAITypeID type) const override { return m_Entity->IsA(type); }
    std::string GetObjectName() const override { return m_Entity->GetName(); }
    const AIGroup* GetGroup() const override { return m_Entity->GetGroup(); }
    Vec3 GetPosition() const override { return m_Entity->GetPosition(); }
    CombatEntity* GetTarget() const override { return nullptr; }
    eAIMode GetMovementMode() const override { return m_Entity->GetMode(); }
    float GetHealth() const override { return m_Entity->GetHealth(); }

private:
    AIEntity* m_Entity;
};

// The death counts in the level's register, the killer (none allowed) seen as the register sees
// entities.
void RegisterEntityDeath(AIEntity* dead, AIEntity* killer);
