// ParticleSystemMoritiaMk4HitFlash: the spark where a Mk4 round strikes a creature: a bright
// flash of the given size that fades fast, and a spray round it that grows to four times that
// size while it fades late. It lasts a tenth of a second, then deletes itself. Its look is the
// shared resource "MoritiaMk4HitFlash_Resource"; its mirroring draws are the particles' own.
#pragma once

#include <cstdint>

#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"

class ParticleSystemMoritiaMk4HitFlash : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemMoritiaMk4HitFlash)
public:
    static constexpr double kLife = 0.1;

    // Storage class 3; box (-1, -1, -1)..(1, 1, 1); the span 0 to 0.1 until Start.
    ParticleSystemMoritiaMk4HitFlash();

    // No properties of its own, not even the base's.
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}

    // The flash at the point, of the size (the spray grows to four times it), for 0.1 s from
    // now. A point or size of no number shows nothing and the system goes at its first frame.
    void Start(const Vec3& position, float size);
    // The flash fades by (1 - f)², the spray by 1 - f² while it grows; at the end the system
    // queues its own deletion.
    void Process() override;
    void UpdateBounds() override {}
    Vec3 GetPosition() const override { return m_Flash.m_Position; }
    void SetPosition(const Vec3& position) override;

    // The flash, then the spray, each in its own list.
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    const ParticleMoving& GetFlash() const { return m_Flash; }
    const ParticleMoving& GetSpray() const { return m_Spray; }
    double GetStartTime() const { return m_StartTime; }
    double GetEndTime() const { return m_EndTime; }
    static uint64_t GetStartCount() { return s_Starts; }

private:
    double m_StartTime = 0.0;
    double m_EndTime = kLife;
    ParticleMoving m_Flash;
    ParticleMoving m_Spray;
    float m_SpraySize = 0.0f;
    bool m_Ending = false;
    static inline uint64_t s_Starts = 0;
};
