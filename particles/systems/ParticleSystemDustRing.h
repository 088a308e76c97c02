// ParticleSystemDustRing: the ring of dust a hovering or landing craft's downdraft raises where
// it meets the ground. The craft restarts it each frame it finds ground under it (Start): while
// it is restarted the ring throws puffs out from the hit point along the ground's plane, as many
// a second as its resource's "Count" over "Life", scaled by the strength (1 at the craft, 0 at the
// end of its ray); each puff spreads from "StartRadius" to "EndRadius" over "Life". A ring not
// restarted for a tenth of a second stops throwing and its puffs die out.
//
// This first form throws, moves and ages the puffs; their sizes and colours on screen come with
// the particle renderer's ring support.
#pragma once

#include <deque>

#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "particles/systems/ParticleSystemActor.h"
#include "particles/resources/ResourceParticleDustRing.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class ParticleSystemDustRing : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemDustRing)
public:
    // The longest gap between two restarts that keeps the ring throwing.
    static constexpr double kRestartGap = 0.1;
    // The most puffs one ring keeps.
    static constexpr size_t kPuffLimit = 512;

    struct Puff {
        Vec3 position;
        Vec3 velocity;
        float age = 0.0f;
    };

    // Storage class 2, processed in group 2, no resource until one is given.
    ParticleSystemDustRing();

    // Binds the ring to the resource (none: the ring throws nothing).
    void SetResource(ResourceParticleDustRing* resource);
    ResourceParticleDustRing* GetResource() const { return m_Resource.Get(); }
    // (Re)starts the ring at the point on ground of that normal; strength within 0..1.
    void Start(const Vec3& position, const Vec3& normal, float strength);

    void Process() override;

    const std::deque<Puff>& GetPuffs() const { return m_Puffs; }
    const Vec3& GetCentre() const { return m_Centre; }
    const Vec3& GetNormal() const { return m_Normal; }
    float GetStrength() const { return m_Strength; }
    double GetLastStart() const { return m_LastStart; }

private:
    // One puff at the rim, thrown out along the ground at the angle.
    void Throw(const ResourceParticleDustRing& resource, float angle);

    ResourcePtr<ResourceParticleDustRing> m_Resource;
    Vec3 m_Centre{0, 0, 0};
    Vec3 m_Normal{0, 1, 0};
    float m_Strength = 0.0f;
    double m_LastStart = -1.0e9;
    float m_Owed = 0.0f;   // puffs due but not thrown yet
    float m_Angle = 0.0f;  // where the next puff leaves the rim
    std::deque<Puff> m_Puffs;
};
