// ParticleSystemBlastCloud: a one-shot ground blast. At a point, scaled by one radius, a ball of
// debris rises and falls back, a flat splash of "fingers" spreads and sinks, and a ring of cloud
// puffs spreads outwards and upwards, all fading, while the debris-shower sound plays; half a
// second per unit of radius later the system deletes itself. Its tuning is the shared resource
// "BlastCloud_Resource"; without it a start shows nothing and the system goes at its first
// frame. Its draws are the particles' own.
#pragma once

#include <cstdint>
#include <vector>

#include "particles/resources/ResourceParticleBlastCloud.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class ParticleSystemBlastCloud : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemBlastCloud)
public:
    static constexpr const char* kSoundName = "SndDebrisShower";
    // The puffs one start may make, whatever the resource asks.
    static constexpr int32_t kMaxPuffs = 1024;

    // The shared resource's three looks; never saved.
    ParticleSystemBlastCloud();

    // Only the base object's "Package".
    void DeclareVariables() override { GameObject::DeclareVariables(); }
    void ReadVariables() override { GameObject::ReadVariables(); }
    void WriteVariables() override { GameObject::WriteVariables(); }

    // The blast at the point of the radius, lasting 0.5 s a unit of radius, its sound queued.
    // Values of no number show nothing.
    void Start(float x, float y, float z, float radius);
    // Debris, fingers and puffs follow d from 0 to 1; at the end the system queues its deletion.
    void Process() override;
    void UpdateBounds() override {}
    Vec3 GetPosition() const override { return m_Position; }
    void SetPosition(const Vec3& position) override { m_Position = position; }

    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    const ParticleMoving& GetDebris() const { return m_Debris; }
    const ParticleMoving& GetFingers() const { return m_Fingers; }
    const std::vector<ParticleMoving>& GetPuffs() const { return m_Puffs; }
    double GetStartTime() const { return m_StartTime; }
    double GetEndTime() const { return m_EndTime; }
    static uint64_t GetStartCount() { return s_Starts; }

private:
    Vec3 m_Position{0, 0, 0};
    float m_Radius = 0.0f;
    double m_StartTime = 0.0;
    double m_EndTime = 0.0;
    ParticleMoving m_Debris;
    ParticleMoving m_Fingers;
    ParticleMoving m_CloudTemplate;
    std::vector<ParticleMoving> m_Puffs;
    ResourcePtr<ResourceParticleBlastCloud> m_Resource;
    bool m_Shown = false;
    bool m_Ending = false;
    static inline uint64_t s_Starts = 0;
};
