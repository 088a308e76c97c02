// ParticleSystemSimple3D: textured 3-D quads placed in space rather than turned to the view: a
// weapon's beam and muzzle star, a bug's sparks, the flash over the player's view. Its creator
// gives it a resource, an active time ("TimeActive") and a delay before its quads show
// ("StartDelay"), lends it up to ten matrices (attachment slots) and starts quads of four
// corners, each in the frame of one slot (or in world space, slot -1) and with a start delay of
// its own; quads in world space drift by the system's velocity.
//
// Each frame, once its start delay has passed, the system ages its quads with the game clock,
// fades each from the alpha scale to nothing over the resource's "LifeTime" (or along an arc)
// and places the corners of a quad with a slot in its frame: the camera's, turned by the
// system's angle, under "AlignToScreen"; slot 0's for every quad under "OneMatrixForAllQuads";
// else the quad's own slot's. A quad whose life is over goes; once the active time is over and
// no quad is left, the system deletes itself through the event queue. An owner that dies takes
// the slots with it: its quads stay at their stored corners.
//
// The kick-up emitter, the segments between two slots, the texture flips and the light come
// with the rest of the particle simulation.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/objects/GameObject.h"
#include "core/LivePointer.h"
#include "game/objects/Processable.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticleSystemActor.h"
#include "particles/resources/ResourceParticleSimple3D.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"
#include "world/AABoundingBox.h"

class ParticleSystemSimple3D : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemSimple3D)
public:
    static constexpr int kSlotCount = 10;
    // The most quads one system keeps: a creator that starts more loses the oldest.
    static constexpr size_t kMaxQuads = 4096;
    static constexpr double kUnlimited = -999.0;

    // A quad as the renderer draws it: its four corners where they stand, corner 0's colour on
    // all four.
    class QuadParticle : public Particle3D {
    public:
        void SetCorners(const std::array<Vec3, 4>& corners) {
            m_Position = corners[0], m_Corner1 = corners[1], m_Corner2 = corners[2], m_Corner3 = corners[3];
        }
        std::array<Vec3, 4> Corners() const { return {m_Position, m_Corner1, m_Corner2, m_Corner3}; }
        void SetColour(uint32_t colour) { m_Colour = m_Colour1 = m_Colour2 = m_Colour3 = colour; }
    };

    // One quad: the corners it was started with (in its slot's frame, or in world space), its
    // slot, its start delay after the system's, the game time it was started, its age once
    // started, and where and how it was last drawn.
    struct Quad {
        std::array<Vec3, 4> corners;
        int32_t slot = -1;
        float value = 0.0f;  // the start delay, seconds
        double time = 0.0;
        float age = 0.0f;
        bool started = false;
        QuadParticle particle;
    };

    // The builder's: no resource, no slots.
    ParticleSystemSimple3D();
    // A system of the resource with its kick-up (a box, a rate, a velocity and a variance),
    // its active time and start delay in seconds, and the object that made it and lends it its
    // slots' matrices (none allowed): once that object dies the slots are no longer read.
    // It deletes itself once its quads are gone after the active time.
    ParticleSystemSimple3D(const ResourcePtr<ResourceParticleSimple3D>& resource, const AABoundingBox& kickUpBox,
                           double kickUpRate, const Vec3& kickUpVelocity, float kickUpVariance, double timeActive,
                           double startDelay, Abstract* owner);
    ~ParticleSystemSimple3D() override;

    ResourceParticleSimple3D* GetResource() const { return m_Resource.Get(); }
    const ResourcePtr<ResourceParticleSimple3D>& GetResourceRef() const { return m_Resource; }

    // Stores the matrix (kept, not copied: the caller keeps it alive) in the slot; a slot
    // outside 0 to 9 is ignored.
    void SetAttachmentSlot(int slot, const Matrix44* matrix);
    const Matrix44* GetAttachmentSlot(int slot) const;

    // A quad of the four corners in the frame of the slot (-1: world space; a slot outside the
    // ten reads as world space), shown `delay` seconds after the system's start delay, in the
    // quad colours as they are now.
    void Start(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, int32_t slot, float delay);

    // The drift of the world-space quads, units per second.
    Vec3 m_Velocity{0, 0, 0};
    // The colours of the quads still to be started (corner 0 and the three further corners):
    // the resource's "Colour" at construction; creators may write them.
    std::array<uint32_t, 4> m_QuadColours{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // A started quad's alpha at age 0, fading to none over its life; creators may write it.
    float m_AlphaScale = 255.0f;

    // Once the start delay has passed: one step of the quads at the game clock.
    void Process() override;
    // One step at game time t, dt seconds after the last.
    void Simulate(double t, float dt);

    // The current camera's world matrix (its view's inverse), brought up to date by every call
    // and by every step of a system: creators lend it to a slot so that quads follow the view.
    // The identity while no camera is current.
    static const Matrix44* GetCameraMatrix();

    // Started quads, to the list of the system's render target.
    void CollectParticles(ParticleBucket* lists, int32_t zero) override;

    double GetTimeActive() const { return m_TimeActive; }
    double GetStartDelay() const { return m_StartDelay; }
    double GetStartTime() const { return m_StartTime; }
    bool IsAutoDelete() const { return m_AutoDelete; }
    bool IsAttached() const { return m_Attached; }
    float GetAngle() const { return m_Angle; }
    const std::vector<Quad>& GetQuads() const { return m_Quads; }
    uint64_t GetQuadCount() const { return m_QuadCount; }
    static uint64_t GetTotalQuadCount() { return s_TotalQuads; }
    static uint64_t GetMadeCount() { return s_Made; }
    // The systems alive and their live quads, for the performance report.
    static int32_t GetLiveCount() { return s_Live; }
    static int32_t GetLiveQuadCount() { return s_LiveQuads; }

private:
    // The resource's colour into the quad colours; nothing without a resource.
    void Reinitialise();
    void UpdateQuads(double t, float dt);

    ResourcePtr<ResourceParticleSimple3D> m_Resource;
    AABoundingBox m_KickUpBox;
    [[maybe_unused]] double m_KickUpRate = 0.0;
    Vec3 m_KickUpVelocity{0, 0, 0};
    [[maybe_unused]] float m_KickUpVariance = 0.0f;
    double m_TimeActive = kUnlimited;
    double m_StartDelay = 0.0;
    double m_StartTime = 0.0;
    // The object that lent the slots' matrices (an entity, a weapon; none allowed): kept by its
    // serial number, so an object made later at a dead owner's address is never taken for it.
    SerialPointer<Abstract> m_Owner;
    bool m_HasOwner = false;
    bool m_AutoDelete = false;
    bool m_Attached = true;
    bool m_DeleteQueued = false;
    float m_Angle = 0.0f;
    std::array<const Matrix44*, kSlotCount> m_Slots{};
    std::vector<Quad> m_Quads;
    uint64_t m_QuadCount = 0;
    static uint64_t s_TotalQuads;
    static uint64_t s_Made;
    static int32_t s_Live;
    static int32_t s_LiveQuads;
};
