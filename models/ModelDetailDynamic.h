// ModelDetailDynamic: a placed model that can behave as a physical body: handed to a rag-doll
// simulation, knocked loose by blasts, set burning. It computes its world box from its model's
// component boxes. It has no per-frame work of its own; the kinds built on it (animated and
// destructible models, every entity) supply Process. This first slice keeps the body's
// properties, the rag-doll link and the bounds; the blast, fire and quick-save parts follow.
#pragma once

#include "game/objects/Processable.h"
#include "models/WorldObjectModel.h"
#include "world/RagDoll.h"

class ModelDetailDynamic : public WorldObjectModel, public Processable, public RagDollParent {
    PQ_DECLARE_CLASS(ModelDetailDynamic)
public:
    ModelDetailDynamic();
    // In play its rag-doll leaves the list and goes with it.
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
    void SetRagDoll(RagDoll* ragDoll) override;
    // None once the rag doll died.
    RagDoll* GetRagDoll() const;
    // A script switched control: a body no longer controlled forgets its rag doll.
    void UpdatePhysicsControl();
    // A rag-doll vertex hit the world hard; creature kinds answer it.
    void OnRagDollImpact(const Vec3& /*position*/, const Vec3& /*direction*/, float /*strength*/,
                         int /*component*/) override {}

    // ---- What the rag doll drives
    float GetRagDollDensity() const override { return m_Density; }
    // The component boxes of the render model (of the first model of its detail list).
    size_t GetComponentBoxCount() const override;
    void GetComponentBox(size_t index, Vec3& minimum, Vec3& maximum) const override;
    std::vector<Matrix44>* GetComponentMatrices() override;
    void SetRagDollBounds(const Vec3& minimum, const Vec3& maximum, bool rootDriven) override;
    void UpdateRagDollContext() override { UpdateContext(); }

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
