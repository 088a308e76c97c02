// RagDoll: a model object of the world turned into loose physical boxes, one per component of
// its model, when a creature or soldier dies or an object breaks. The rag-doll list creates,
// lists and steps them once per frame.
//
// This first slice holds what the list relies on: the parent model, the full-body flag, the
// time since the motion last started and the active flag with the global count of active
// rag-dolls. The bones and their simulation come with the rag-doll physics.
#pragma once

#include <cstdint>

#include "game/objects/GameObject.h"

class RagDoll : public GameObject {
    PQ_DECLARE_CLASS(RagDoll)
public:
    RagDoll();  // as the builder makes it: no parent, partial
    // For a model; the parent is not owned. Deletable follows the full flag.
    RagDoll(GameObject* parent, bool full);
    ~RagDoll() override;  // an active rag-doll leaves the global count

    void DeclareVariables() override { GameObject::DeclareVariables(); }
    void ReadVariables() override { GameObject::ReadVariables(); }
    void WriteVariables() override { GameObject::WriteVariables(); }

    // One step of the simulation: the time active grows by the step.
    virtual void Update(float step);

    // Every change of the active flag goes through here, which keeps the global count.
    void SetActive(uint8_t active);
    bool IsActive() const { return m_bActive != 0; }
    // The number of active rag-dolls alive.
    static int32_t GetActiveCount();

    GameObject* GetParentObject() const;  // none once the parent died
    bool IsFullRagdoll() const { return m_FullRagdoll; }
    bool IsDeletable() const { return m_Deletable; }
    float GetTimeActive() const { return m_TimeActive; }

private:
    GameObject* m_ParentObject = nullptr;
    float m_Mass = 0.0f;
    float m_TimeActive = 0.0f;
    bool m_FullRagdoll = false;
    bool m_Deletable = false;
    uint8_t m_bActive = 0;
};
