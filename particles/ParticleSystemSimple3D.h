// ParticleSystemSimple3D: textured 3-D quads placed in space rather than turned to the view: a
// weapon's beam and muzzle star, a bug's sparks. Its creator gives it a resource, an active time
// ("TimeActive") and a delay before its quads show ("StartDelay"), lends it up to ten matrices
// (attachment slots) and starts quads of four corners, each in the frame of one slot (or in
// world space, slot -1) and with a value of its own; quads in world space drift by the system's
// velocity.
//
// This first form keeps the resource, the slots, the velocity and the times, and records every
// quad started (corners, slot, value, game time) and counts them; the quads' ageing, fading and
// drawing come with the particle simulation.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/objects/GameObject.h"
#include "particles/ParticleSystemActor.h"
#include "particles/ResourceParticleSimple3D.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"
#include "world/AABoundingBox.h"

class AIEntity;

class ParticleSystemSimple3D : public GameObject, public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemSimple3D)
public:
    static constexpr int kSlotCount = 10;
    // The most quads one system keeps: a creator that starts more loses the oldest.
    static constexpr size_t kMaxQuads = 4096;

    // One quad as it was started.
    struct Quad {
        std::array<Vec3, 4> corners;
        int32_t slot = -1;
        float value = 0.0f;
        double time = 0.0;
    };

    // The builder's: no resource, no slots.
    ParticleSystemSimple3D();
    // A system of the resource with its kick-up (a box, a rate, a velocity and a variance),
    // its active time and start delay in seconds, and the entity that made it (none allowed).
    ParticleSystemSimple3D(const ResourcePtr<ResourceParticleSimple3D>& resource, const AABoundingBox& kickUpBox,
                           double kickUpRate, const Vec3& kickUpVelocity, float kickUpVariance, double timeActive,
                           double startDelay, AIEntity* owner);

    ResourceParticleSimple3D* GetResource() const { return m_Resource.Get(); }
    const ResourcePtr<ResourceParticleSimple3D>& GetResourceRef() const { return m_Resource; }

    // Stores the matrix (kept, not copied: the caller keeps it alive) in the slot; a slot
    // outside 0 to 9 is ignored.
    void SetAttachmentSlot(int slot, const Matrix44* matrix);
    const Matrix44* GetAttachmentSlot(int slot) const;

    // A quad of the four corners in the frame of the slot (-1: world space; a slot outside the
    // ten reads as world space) with its value.
    void Start(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, int32_t slot, float value);

    // The drift of the world-space quads, units per second.
    Vec3 m_Velocity{0, 0, 0};

    double GetTimeActive() const { return m_TimeActive; }
    double GetStartDelay() const { return m_StartDelay; }
    double GetStartTime() const { return m_StartTime; }
    const std::vector<Quad>& GetQuads() const { return m_Quads; }
    uint64_t GetQuadCount() const { return m_QuadCount; }
    static uint64_t GetTotalQuadCount() { return s_TotalQuads; }
    static uint64_t GetMadeCount() { return s_Made; }

private:
    ResourcePtr<ResourceParticleSimple3D> m_Resource;
    AABoundingBox m_KickUpBox;
    [[maybe_unused]] double m_KickUpRate = 0.0;
    Vec3 m_KickUpVelocity{0, 0, 0};
    [[maybe_unused]] float m_KickUpVariance = 0.0f;
    double m_TimeActive = -999.0;
    double m_StartDelay = 0.0;
    double m_StartTime = 0.0;
    std::array<const Matrix44*, kSlotCount> m_Slots{};
    std::vector<Quad> m_Quads;
    uint64_t m_QuadCount = 0;
    static uint64_t s_TotalQuads;
    static uint64_t s_Made;
};
