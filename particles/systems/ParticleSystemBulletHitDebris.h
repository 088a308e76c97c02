// ParticleSystemBulletHitDebris: the chips a shot knocks off a surface. One start throws them out
// of the point, each with its own random speed (plus the shot's way, when given), falling under
// gravity, all changing colour and size together over one life drawn at the start; then the
// system deletes itself. Every system reads the shared resource "BulletHitDebris_Resource";
// without it a start throws nothing and the system goes at its first frame. Its draws are the
// particles' own.
#pragma once

#include <cstdint>

#include "particles/systems/ParticlePool.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"

class ResourceParticleBulletHitDebris;

class ParticleSystemBulletHitDebris : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemBulletHitDebris)
public:
    // The chips one start may throw, whatever the resource asks.
    static constexpr int32_t kMaxLaunch = 1024;

    // Box (-1, -1, -1)..(1, 1, 1); never saved; the template takes the shared resource's type.
    ParticleSystemBulletHitDebris();

    // Only the base object's "Package": no level or quick save keeps a chip.
    void DeclareVariables() override { GameObject::DeclareVariables(); }
    void ReadVariables() override { GameObject::ReadVariables(); }
    void WriteVariables() override { GameObject::WriteVariables(); }

    // Throws the chips from the point, along the direction when one is given, and draws the
    // life. A point or direction of no number throws nothing.
    void Start(const Vec3& position, const Vec3* direction = nullptr);
    // The chips fall, move, change colour and size; at the end the system queues its deletion.
    void Process() override;
    void UpdateBounds() override {}
    Vec3 GetPosition() const override { return {0, 0, 0}; }
    void SetPosition(const Vec3&) override {}

    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    // The colour h of the way from the start colour to the end colour, channel by channel.
    static uint32_t Blend(uint32_t start, uint32_t end, float h);

    const ParticlePool<ParticleMoving>& GetChips() const { return m_Chips; }
    double GetStartTime() const { return m_StartTime; }
    double GetEndTime() const { return m_EndTime; }
    static uint64_t GetStartCount() { return s_Starts; }

private:
    ParticleMoving m_Template;
    ParticlePool<ParticleMoving> m_Chips;
    double m_StartTime = 0.0;
    double m_EndTime = 0.0;  // a system never started goes at its first frame
    bool m_Ending = false;
    static inline uint64_t s_Starts = 0;
};
