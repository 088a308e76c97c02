// ParticleSystemBulletHitDust: the dust a shot raises where it strikes: four puffs laid along a
// direction from the point (at a quarter, a half, three quarters and the whole of it, each
// shaken by up to an eighth of its length per axis), growing from half to the whole size and
// fading, the farther ones first, over the duration; then the system deletes itself. Every
// system reads the shared resource "BulletHitDust_Resource"; without it a start shows nothing
// and the system goes at its first frame. Its draws are the particles' own.
#pragma once

#include <cstdint>

#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"

class ParticleSystemBulletHitDust : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemBulletHitDust)
public:
    static constexpr int kPuffs = 4;

    // Box (-1, -1, -1)..(1, 1, 1); never saved; the span 0 to 1 until Start.
    ParticleSystemBulletHitDust();

    // Only the base object's "Package".
    void DeclareVariables() override { GameObject::DeclareVariables(); }
    void ReadVariables() override { GameObject::ReadVariables(); }
    void WriteVariables() override { GameObject::WriteVariables(); }

    // The puffs along the direction from the point, to the size over the duration. Values of no
    // number show nothing.
    void Start(const Vec3& position, const Vec3& direction, float size, float duration);
    // The puffs grow and fade; at the end the system queues its deletion.
    void Process() override;
    void UpdateBounds() override {}
    Vec3 GetPosition() const override { return m_Puffs[0].m_Position; }
    void SetPosition(const Vec3& position) override;

    // All four puffs to list 1 when the resource's type adds (destination ONE), else list 0.
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    const ParticleMoving& GetPuff(int i) const { return m_Puffs[i]; }
    double GetStartTime() const { return m_StartTime; }
    double GetEndTime() const { return m_EndTime; }
    static uint64_t GetStartCount() { return s_Starts; }

private:
    double m_StartTime = 0.0;
    double m_EndTime = 1.0;
    ParticleMoving m_Puffs[kPuffs];
    float m_Size = 0.0f;
    bool m_Shown = false;
    bool m_Ending = false;
    static inline uint64_t s_Starts = 0;
};
