// ParticleSystemSimple3D: textured 3-D quads placed in space rather than turned to the view: a
// weapon's beam and muzzle star, a bug's sparks, the flash over the player's view. Its creator
// gives it a resource, an active time ("TimeActive") and a delay before its quads show
// ("StartDelay"), lends it up to ten matrices (attachment slots) and adds quads of two kinds:
// corner quads (Start) of four corners, each in the frame of one slot (or in world space, slot
// -1), and segments (AddEmitter) stretched between two slots' positions with their broad side
// to the camera. Each has a start delay of its own; world-space corner quads drift by the
// system's velocity.
//
// Each frame, once its start delay has passed, the system ages its quads with the game clock;
// a segment fades as 1 - f² of the resource's colour, a corner quad from the alpha scale to
// nothing over the resource's "LifeTime" (or along an arc). A corner quad with a slot is placed
// in a frame: the camera's, turned by the system's angle, under "AlignToScreen"; slot 0's for
// every quad under "OneMatrixForAllQuads" (turned to the camera with "AlignToScreenAtPos"); else
// the quad's own slot's. The texture mirroring is drawn again "UVRandomSpeed" times a second.
// A quad whose life is over goes; once the active time is over and no quad is left, the system
// deletes itself through the event queue. An owner that dies takes the slots with it: its quads
// stay at their stored corners.
//
// The kick-up emitter of the dust family is carried: its particles age out at "LifeTime", are
// never drawn and never keep the system alive.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ai/AISwitchOnOffable.h"
#include "game/objects/GameObject.h"
#include "core/LivePointer.h"
#include "game/objects/Processable.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticleSystemActor.h"
#include "particles/resources/ResourceParticleSimple3D.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"
#include "world/AABoundingBox.h"

class WorldObjectLight;

class ParticleSystemSimple3D : public ParticleSystemActor, public AISwitchOnOffable {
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
    // slot (a segment's two), its start delay after the system's, the game time it was started,
    // its age once started, and where and how it was last drawn.
    struct Simple3DQuad {
        std::array<Vec3, 4> corners;
        int32_t slot = -1;
        int32_t slot2 = -1;
        float value = 0.0f;  // the start delay, seconds
        double time = 0.0;
        float age = 0.0f;
        bool started = false;
        QuadParticle particle;
    };
    using Quad = Simple3DQuad;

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
    // A segment from the first slot's position to the second's, shown `delay` seconds after the
    // system's start delay. Slots outside 0 to 9, or not lent, leave it on the corners of the
    // latest corner quad.
    void AddEmitter(int32_t first, int32_t second, float delay);

    // The light the resource asks for ("Light" / "On"), made while dynamic lights are on: a
    // point light of its range, colours and multiplier that goes with the quads.
    void SetUpLight();
    WorldObjectLight* GetLight() const { return m_Light; }

    // ---- The kick-up emitter
    // `count` particles in the kick-up box at the kick-up velocity and variance.
    void Emit(int32_t count);
    // `count` particles in a box of that centre and size, at that velocity and variance; the
    // configured box, velocity and variance are kept.
    void KickUpAt(int32_t count, const Vec3& centre, const Vec3& size, const Vec3& velocity, float variance);
    // A higher rate restarts the emission clock.
    void SetKickUpRate(double rate);
    double GetKickUpRate() const { return m_KickUpRate; }
    size_t GetKickUpCount() const { return m_KickUps.size(); }
    double m_LastT = kUnlimited;  // the emission clock; -999 restarts it on the next frame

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

    // Lit segments, then started corner quads, to the list of the system's render target.
    void CollectParticles(ParticleBucket* lists, int32_t zero) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;
    // A restart of the active state restarts the clock.
    void OnProcessActiveChanged(bool active) override;

    double GetTimeActive() const { return m_TimeActive; }
    double GetStartDelay() const { return m_StartDelay; }
    double GetStartTime() const { return m_StartTime; }
    bool IsAutoDelete() const { return m_AutoDelete; }
    bool IsAttached() const { return m_Attached; }
    float GetAngle() const { return m_Angle; }
    const std::vector<Quad>& GetQuads() const { return m_Quads; }
    const std::vector<Quad>& GetSegments() const { return m_Segments; }
    const QuadParticle& GetTemplate() const { return m_Template; }
    uint64_t GetQuadCount() const { return m_QuadCount; }
    // The frames in which the system had corner quads.
    int32_t GetFrameCounter() const { return m_FrameCounter; }
    static uint64_t GetTotalQuadCount() { return s_TotalQuads; }
    static uint64_t GetMadeCount() { return s_Made; }
    // The systems alive and their live quads, for the performance report.
    static int32_t GetLiveCount() { return s_Live; }
    static int32_t GetLiveQuadCount() { return s_LiveQuads; }

private:
    // The resource's render type, size, colour and pass into the quad template and the quad
    // colours; nothing without a resource.
    void Reinitialise();
    void UpdateQuads(double t, float dt);
    void UpdateSegments(double t, float dt);
    // The texture rectangle mirrored by one draw of the particles' generator.
    void Mirror(Particle& particle) const;
    void AgeKickUps(float dt);
    // The frame's box: the first point empties it, the next grow it. Inline: every quad of
    // every frame passes here.
    void Grow(const Vec3& point) {
        if (!m_Boxed) {
            ResetBounds(point);
            m_Boxed = true;
            return;
        }
        GrowBounds(point);
    }
    WorldObjectLight* LiveLight();

    ResourcePtr<ResourceParticleSimple3D> m_Resource;
    AABoundingBox m_KickUpBox;
    double m_KickUpRate = 0.0;
    Vec3 m_KickUpVelocity{0, 0, 0};
    float m_KickUpVariance = 0.0f;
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
    std::vector<Quad> m_Segments;
    std::vector<Particle3D> m_KickUps;
    QuadParticle m_Template;
    double m_LastFlipTime = kUnlimited;
    bool m_Boxed = false;
    WorldObjectLight* m_Light = nullptr;  // made and deleted by the system
    bool m_Glow = false;
    bool m_Distort = false;
    uint64_t m_QuadCount = 0;
    int32_t m_FrameCounter = 0;
    static uint64_t s_TotalQuads;
    static uint64_t s_Made;
    static int32_t s_Live;
    static int32_t s_LiveQuads;
};
