// ParticleSystemAnimatedOABB: the fire and smoke that burn on dynamic models and wrecks. It
// burns on the boxes of a body (a ModelDetailDynamic) and lives out its life time, then ends:
// it deletes itself, and while the game plays its end tells the body it burnt on, so that the
// body forgets it and leaves the class-wide list of burning systems. Bodies make it through the
// models' hooks, as fire (type 0) or smoke (type 1); a level may also place one on a model by
// name ("TargetModel"), and it deletes itself when that model goes. Its deletion waits in the
// event queue for the queue's next run, which comes before the next frame's processing.
//
// This first form keeps the type, the body, the rate factor, the life time counted down by the
// game clock and the world box of the body it burns on; the emission of its particles, their
// drawing, the fire's damage and its sound come with the particle resources.
#pragma once

#include <cstdint>

#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "models/ModelAttachedParticles.h"
#include "particles/resources/ResourceParticleAnimatedOABB.h"
#include "particles/systems/ParticleSystemActor.h"
#include "resources/ResourcePtr.h"
#include "world/AABoundingBox.h"

class PQVariableAbstractRef;

class ParticleSystemAnimatedOABB : public ParticleSystemActor,
                                   public ModelAttachedParticles {
    PQ_DECLARE_CLASS(ParticleSystemAnimatedOABB)
public:
    static constexpr int kElectric = 2;
    // A life time below this never ends.
    static constexpr float kEndless = -0.999f;

    // Inactive (processed in group 2 once active), rate factor 1, life time 30 s, fire, on
    // nothing; storage class 2; a unit box at the origin.
    ParticleSystemAnimatedOABB();
    // In play, the body it still burns on forgets it.
    ~ParticleSystemAnimatedOABB() override;

    // "TargetModel", "RateFactor", "LifeTime", "Active", then the group
    // "QUICKSAVE_ParticleSystemAnimatedOABB" ("m_eType", "m_bModelRefValid") that only saved
    // states carry.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // 0 fire, 1 smoke, 2 electric, each with its particle resource ("AnimatedOABB_Fire_Resource",
    // "AnimatedOABB_Smoke_Resource", "AnimatedOABB_Electric_Resource"); other values keep the
    // type it had.
    void SetType(int type);
    int GetType() const { return m_Type; }
    // The resource name of a type (none outside the three).
    static const char* GetResourceName(int type);
    const ResourceBasePtr& GetResourceRef() const { return m_Resource; }
    // The tuning its particles take, or none while no resource of that class has the name.
    ResourceParticleAnimatedOABB* GetResource() const { return m_Resource.Get(); }
    // The box it emits from, copied (a wreck's smoke that burns on no body); a system on a body
    // follows the body's box instead.
    void SetBox(const AABoundingBox& box);

    // Counts its life down; ends when it is over. A named model that went takes the system with
    // it; a body without boxes to burn on stops it.
    void Process() override;

    // ---- ModelAttachedParticles
    void SetRateFactor(float factor) override { m_RateFactor = factor; }
    float GetRateFactor() const override { return m_RateFactor; }
    void SetLifeTime(float seconds) override { m_LifeTime = seconds; }
    float GetLifeTime() const override { return m_LifeTime; }
    void SetModel(ModelDetailDynamic* model) override;
    ModelDetailDynamic* GetModel() const override;
    void SetProcessing(bool active) override { SetActive(active); }
    AABoundingBox GetParticleWorldBox() const override;
    Abstract* AsAbstract() override { return this; }

private:
    // The box follows the body while it lives.
    void UpdateBox();
    // Queues the system's deletion, once.
    void End();

    int32_t m_Type = ModelAttachedParticles::kFlames;
    ResourcePtr<ResourceParticleAnimatedOABB> m_Resource;
    ModelDetailDynamic* m_Model = nullptr;  // checked alive before use
    bool m_ModelRefValid = false;           // placed on a model by name
    float m_RateFactor = 1.0f;
    float m_LifeTime = 30.0f;
    PQVariableAbstractRef* m_TargetModel = nullptr;
    bool m_Ending = false;
};
