// ParticleSystemCloud: a box filled with a fixed number of billboards that drift slowly, now and
// then turn at random and bounce off the box's walls: motes, spores or smoke hanging in a room.
// ParticleSystemAtmosphere: a cloud that travels with an entity, its box re-centred on the entity
// every frame and every mote carried along by the entity's movement. Both take their look from a
// cloud resource named in their properties.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/AIEntity.h"
#include "core/Watcher.h"
#include "particles/resources/ResourceParticleBlastCloud.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticleSystemActor.h"
#include "resources/ResourcePtr.h"

class ParticleSystemCloud : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemCloud)
public:
    // A count from a level is capped here: each mote is drawn every frame.
    static constexpr int kMaxParticles = 16384;

    // No resource, no motes; box (-10, -10, -10)-(10, 10, 10).
    ParticleSystemCloud();
    ~ParticleSystemCloud() override;

    // "ParticleResource", "AABB" ("Min", "Max"), "Particles", "Active".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // The box only grows as the simulation goes.
    void UpdateBounds() override {}

    // The template takes the resource's look; nothing without one.
    virtual void Reinitialise();
    // The motes made afresh in the box.
    void Populate();

    Vec3 GetPosition() const override;
    // Repopulates in the box as it was, then moves the box.
    void SetPosition(const Vec3& point) override;

    void Process() override;
    // One step of `dt` seconds, each mote moved by `carry` besides its drift.
    void Step(float dt, const Vec3& carry = {0.0f, 0.0f, 0.0f});

    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    ResourceParticleCloud* GetResource() const { return m_Resource.Get(); }
    void SetResource(ResourceParticleCloud* resource);
    const std::vector<ParticleMoving>& GetParticles() const { return m_Motes; }
    std::vector<ParticleMoving>& GetParticles() { return m_Motes; }

    int32_t m_Count = 0;

protected:
    // The box moved to the point, keeping its size.
    void CentreBox(const Vec3& point);

    ResourcePtr<ResourceParticleCloud> m_Resource;
    ParticleMoving m_Template;
    Vec3 m_BoxMinimumValue, m_BoxMaximumValue;
    std::vector<ParticleMoving> m_Motes;
};

class ParticleSystemAtmosphere : public ParticleSystemCloud, public Watcher {
    PQ_DECLARE_CLASS(ParticleSystemAtmosphere)
public:
    ParticleSystemAtmosphere() = default;
    ~ParticleSystemAtmosphere() override;

    // The cloud's, then "SourceEntity".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Placed on its source and filled; nothing without a source.
    void Activate() override;
    // The box follows the source and carries the motes; nothing without a source.
    void Process() override;
    // The box only, without repopulating.
    void SetPosition(const Vec3& point) override;

    void SetSourceEntity(AIEntity* entity);
    AIEntity* GetSourceEntity() const { return m_Source; }
    void OnWatchableDestroyed(Watchable* watchable) override;

private:
    AIEntity* m_Source = nullptr;  // watched, not owned
};
