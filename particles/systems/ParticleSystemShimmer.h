// ParticleSystemShimmer: a trail of drifting billboards behind a moving point. While the point
// (an offset in the frame of a world matrix its creator owns) moves, particles are dropped at
// fixed distances along its path, each with the point's speed and a random jitter; they are then
// dragged toward the local wind, pulled down, and fade and resize over their life. Standing still
// it drops nothing; after a pause of over a second the trail starts afresh at the point.
#pragma once

#include <cstdint>
#include <vector>

#include "particles/resources/ResourceParticleShimmer.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticlePool.h"
#include "particles/systems/ParticleSystemActor.h"
#include "resources/ResourcePtr.h"

class ParticleSystemShimmer : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemShimmer)
public:
    static constexpr double kNever = -999.0;
    // At most this many particles are dropped in one frame, however far the point jumped.
    static constexpr int kMaxDropsPerFrame = 1000;

    // The default resource "Shimmer_Resource".
    ParticleSystemShimmer();
    explicit ParticleSystemShimmer(ResourceParticleShimmer* resource);
    ~ParticleSystemShimmer() override;

    // No properties: a creator sets the members below.
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    void UpdateBounds() override {}

    Vec3 GetPosition() const override;
    void SetPosition(const Vec3& point) override;

    // `count` particles at the followed point, standing still.
    void EmitBurst(int count);
    void Process() override;
    // One frame at game time `now` after a step of `dt` seconds.
    void Step(double now, float dt);

    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    ResourceParticleShimmer* GetResource() const { return m_Resource.Get(); }
    void SetResource(ResourceParticleShimmer* resource);
    ParticlePool<ParticleMoving>& GetParticles() { return m_Particles; }

    // Set by the creator: the matrix followed (not owned; none: nothing is dropped) and the
    // emission point in its frame.
    const Matrix44* m_FollowMatrix = nullptr;
    Vec3 m_Offset{0.0f, 0.0f, 0.0f};
    bool m_Emitting = true;
    bool m_DeleteWhenEmpty = false;
    double m_LastDropTime = kNever;
    Vec3 m_LastDropPoint{0.0f, 0.0f, 0.0f};

private:
    void Reinitialise();
    bool FollowedPoint(Vec3& point) const;
    void Drop(const Vec3& velocity, double now);

    ResourcePtr<ResourceParticleShimmer> m_Resource;
    ParticleMoving m_Template;
    // Dead slots are reused, so a steady trail allocates nothing; drawn in the pool's order.
    ParticlePool<ParticleMoving> m_Particles;
    bool m_DeletionQueued = false;
};
