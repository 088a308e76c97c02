// ParticleSystemDustRing: the ring of dust a hovering craft blows off the ground beneath it.
// While its owner keeps feeding it a point on the ground, the ground's normal and a size (Start,
// each frame), it launches particles from that point outwards along the ground and a little
// upwards, size x rate of them a second; each slows to rest over its life while it grows and
// fades in and out. A first call after a second or more without one only catches the launch
// clock up, so a craft arriving over dust does not launch the whole gap at once.
#pragma once

#include <cstdint>

#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "particles/resources/ResourceParticleDustRing.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticlePool.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class ParticleSystemDustRing : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemDustRing)
public:
    // A random direction with no part across the normal is drawn again this many times, then
    // the particle is skipped.
    static constexpr int kRadialDraws = 4;

    // The ring's tuning: particles a second at size 1, the outward and upward speeds, the life,
    // the full size and colour, and the texture rectangle.
    struct Tuning {
        float rate = 16.0f;
        float velOut = 9.333333f;
        float velUp = 0.0f;
        float life = 1.5f;
        float size = 8.0f;
        uint32_t colour = 0xFFFFFFFFu;
        float minU = 0.0f, maxU = 1.0f, minV = 0.0f, maxV = 1.0f;
    };
    // The tuning a ring resource gives: its launch rate and speeds, its particles' life, size,
    // colour and texture rectangle (a life that is no positive number reads 1).
    static Tuning TuningFrom(const ResourceParticleDustRing* resource);

    // Storage class 2, processed in group 2, the default ring resource.
    ParticleSystemDustRing();

    // Holds the resource and takes its tuning and particle type; null keeps the type.
    void SetResource(ResourceParticleDustRing* resource);
    ResourceParticleDustRing* GetResource() const { return m_Resource.Get(); }
    void SetTuning(const Tuning& tuning) { m_Tuning = tuning; }
    const Tuning& GetTuning() const { return m_Tuning; }
    // Launches the particles due since the spawn time from the centre.
    void Start(const Vec3& centre, const Vec3& normal, float size);

    void Process() override;
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;
    void UpdateBounds() override {}

    size_t GetLiveCount() const { return m_Particles.GetLiveCount(); }
    const ParticlePool<ParticleMoving>& GetParticles() const { return m_Particles; }
    double GetSpawnTime() const { return m_SpawnTime; }
    // The last size and centre the owner gave.
    float GetSize() const { return m_Size; }
    const Vec3& GetCentre() const { return m_Centre; }

private:
    ResourcePtr<ResourceParticleDustRing> m_Resource;
    Tuning m_Tuning;
    ParticleMoving m_Template;
    ParticlePool<ParticleMoving> m_Particles;
    double m_SpawnTime = 0.0;
    float m_Size = 0.0f;
    Vec3 m_Centre{0, 0, 0};
};
