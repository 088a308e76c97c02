// ModelDetailDynamic: a placed model that can behave as a physical body: handed to a rag-doll
// simulation, knocked loose by blasts, set burning. It computes its world box from its model's
// component boxes. It has no per-frame work of its own; the kinds built on it (animated and
// destructible models, every entity) supply Process. This first slice keeps the body's
// properties, the rag-doll link and the bounds; the blast, fire and quick-save parts follow.
#pragma once

#include "game/objects/Processable.h"
#include "models/WorldObjectModel.h"

class RagDoll;

class ModelDetailDynamic : public WorldObjectModel, public Processable {
    PQ_DECLARE_CLASS(ModelDetailDynamic)
public:
    ModelDetailDynamic();
    ~ModelDetailDynamic() override;

    // "Active", "BeingControlled", "HasBeenControlled" (locked against validation), "Movable",
    // "Breakout_Force", "Density", "Flamable", "Explosive".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Under rag-doll control in play, the rag doll places the components: only the instance
    // is marked; otherwise the world model's bounds.
    void UpdateBounds() override;
    void BuildCollidables() override;

    // The union of the transformed component boxes (the first skipped when there are more);
    // `out` unchanged without a model.
    void GetWorldBounds(AABoundingBox& out) const;
    // The rag doll's constructor (itself) and destructor (none).
    void SetRagDoll(RagDoll* ragDoll);
    RagDoll* GetRagDoll() const { return m_RagDoll; }
    // A script switched control: a body no longer controlled forgets its rag doll.
    void UpdatePhysicsControl();
    virtual void OnRagDollImpact(const Vec3& /*position*/, const Vec3& /*direction*/, float /*strength*/,
                                 int /*component*/) {}

    bool IsBeingControlled() const { return m_BeingControlled; }
    void SetBeingControlled(bool controlled) { m_BeingControlled = controlled; }
    bool HasBeenControlled() const { return m_HasBeenControlled; }
    bool IsMovable() const { return m_Movable; }
    float GetBreakoutForce() const { return m_BreakoutForce; }
    float GetDensity() const { return m_Density; }
    bool IsFlamable() const { return m_Flamable; }
    bool IsExplosive() const { return m_Explosive; }

protected:
    bool m_Movable = true;

private:
    RagDoll* m_RagDoll = nullptr;
    bool m_BeingControlled = false;
    bool m_HasBeenControlled = false;
    float m_BreakoutForce = 0.0f;
    float m_Density = 1.0f;
    bool m_Flamable = false;
    bool m_Explosive = false;
};
