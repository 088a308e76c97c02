// Script actions on the visible and physical side of level objects.
//
// AIA_Model_SetRender ("Target", "Render"): shows or hides a model; without a target, the
// triggering object's. A named target that was destroyed stays unaffected even when another
// object later takes its place in memory: the action follows the target by reference.
// AIA_SetPhysicsControlled ("Target", "SetControlled"): hands a dynamic model to the rag-doll
// physics (once: a model that has its rag doll keeps it) or takes it back; "HasBeenControlled",
// once set, stays.
// AIA_PhysicsKicker ("Target", "Offset", "Radius", "Force", "Damage", "Flame"): with a target, a
// kick of blast Force (and heat Force with "Flame") from the offset point through the target;
// without one, a physics blast of that radius at the offset read as a world point, which pushes
// what it touches and carries almost no damage. "Damage" is kept with the action and changes
// nothing.
//
// Targets are tested for their class when the action runs (a model, a dynamic model, a world
// object); any other object makes the run do nothing.
#pragma once

#include "ai/AIActionTarget.h"
#include "core/PQVariableAbstractRef.h"
#include "platform/math/MathTypes.h"

class AIA_Model_SetRender : public AIActionOnTarget {
    PQ_DECLARE_CLASS(AIA_Model_SetRender)
public:
    void DeclareVariables() override;
    // The target pattern, then the follower points at the target (or at nothing).
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetRender(bool render) { m_Render = render; }

private:
    PQVariableAbstractRef m_Follower;  // loses the target when it is destroyed
    bool m_Render = true;
};

class AIA_SetPhysicsControlled : public AIActionOnTarget {
    PQ_DECLARE_CLASS(AIA_SetPhysicsControlled)
public:
    void DeclareVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetControlled(bool controlled) { m_SetControlled = controlled; }

private:
    bool m_SetControlled = false;
};

class AIA_PhysicsKicker : public AIActionOnTarget {
    PQ_DECLARE_CLASS(AIA_PhysicsKicker)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetKick(const Vec3& offset, float radius, float force, bool flame) {
        m_Offset = offset;
        m_Radius = radius;
        m_Force = force;
        m_Flame = flame;
    }

private:
    Vec3 m_Offset{0, 0, 0};
    float m_Radius = 0.0f;
    float m_Force = 0.0f;
    bool m_Damage = false;
    bool m_Flame = false;
};
