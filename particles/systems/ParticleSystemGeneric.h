// ParticleSystemGeneric: the general-purpose emitter, driven by one ResourceParticleGeneric.
// The materials keep a pool of them (MaterialManager) and start one for every particle effect
// of a hit: Start launches one burst of the resource's "LaunchNum" particles at the hit point,
// and the system stays active until its particles have lived out the resource's longest life.
// Reset drops the live particles at once and deactivates the system, so a pooled system can be
// taken again for a new hit.
//
// It places, counts and ages the particles of a burst; it gives them no motion, colour or size
// ramps, trails or decals, and a placed emitter has no on/off rhythm.
#pragma once

#include <cstdint>

#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "particles/systems/ParticleSystemActor.h"
#include "particles/resources/ResourceParticleGeneric.h"
#include "particles/resources/ResourceParticleTypeSimple.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class ParticleSystemGeneric : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemGeneric)
public:
    // Stopped: inactive, no particles, storage class 2, holding the start-up resource
    // "ParticleGeneric_Resource_DustRing" (by name until such a resource exists).
    ParticleSystemGeneric();
    // Leaves the material manager's pool, when it is in it.
    ~ParticleSystemGeneric() override;

    // "ParticleResource".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // One burst of the resource at the position: nothing when the reference holds no resource;
    // otherwise the system takes the resource and becomes active, and (unless the resource's
    // start delay has not yet passed) launches its particles. The scale is kept (with its
    // square root) for the particles' later growth; count 0 is the burst of a hit, a count
    // above 0 asks for that many particles of a continuous emitter.
    void Start(ResourcePtr<ResourceParticleGeneric> resource, const Vec3* position, const Vec3* direction,
               const Vec3* incoming, const float* scale, int32_t count);
    // Drops every live particle (counted as freed) and deactivates the system.
    void Reset();
    // Holds the resource, unless it holds it already.
    void SetResource(ResourcePtr<ResourceParticleGeneric> resource);

    // Particles whose life is over are dropped; the system deactivates when none is left.
    void Process() override;

    ResourceParticleGeneric* GetResource() const { return m_Resource.Get(); }
    ResourceParticleTypeSimple* GetTypeResource() const { return m_TypeResource.Get(); }
    const Vec3& GetStartPosition() const { return m_Position; }
    Vec3 GetDirection() const override { return m_Direction; }
    float GetScale() const { return m_Scale; }
    bool IsStarted() const { return m_Started; }
    size_t GetLiveCount() const { return m_Particles.size(); }

    // Systems that exist, and their live particles together.
    static int32_t GetInstanceCount() { return s_InstanceCount; }
    static int32_t GetLiveParticleCount() { return s_LiveParticleCount; }
    // Bursts started so far by every system (a count for the statistics and the tests).
    static uint64_t GetStartCount() { return s_StartCount; }

private:
    static double Now();
    void DropParticles();

    ResourcePtr<ResourceParticleGeneric> m_Resource;
    // The type resource whose render type the particles draw with, held while they may live, so
    // a script unload cannot take the type from under them.
    ResourcePtr<ResourceParticleTypeSimple> m_TypeResource;
    Vec3 m_Position;
    Vec3 m_Direction;
    Vec3 m_Incoming;
    float m_Scale = 1.0f;
    float m_ScaleRoot = 1.0f;
    double m_StartTime = 0.0;
    double m_EndTime = 0.0;  // the game time when the burst's last particle dies
    bool m_Started = false;
    bool m_On = false;

    static int32_t s_InstanceCount;
    static int32_t s_LiveParticleCount;
    static uint64_t s_StartCount;
};
