// ParticleSystemDustEx: a burst of dust an owner attaches to itself. It emits from a point given
// by an offset in the owner's frame (or from a fixed point), follows the owner while attached,
// and lets its particles drift, sink along a direction, spread, swirl and, for a while, stay
// locked to a bone before they are handed to the world. It shares the dust's vocabulary (a
// kick-up box, a rate whose fraction stays in `m_LastT`, a switch, an active time, auto delete,
// a particle pool) but has no distance freeze, no effect-quality share and no level of detail.
//
// The owner, and any other object that lends a matrix to the burst, is watched: when it goes,
// both matrices are dropped, the emitter stays where it was, released particles keep their world
// places and the others sit on the fixed base. A burst never reads a dead object's matrix.
#pragma once

#include <cstdint>

#include "ai/AISwitchOnOffable.h"
#include "core/PQVariableAbstractRef.h"
#include "core/Watcher.h"
#include "particles/resources/ResourceParticleDustEx.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticlePool.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"
#include "world/AABoundingBox.h"

// A pool record: the moving particle, its place relative to its base (its world place once
// released) and whether it has been released.
struct DustExParticle : ParticleMoving {
    Vec3 m_Relative{0, 0, 0};
    bool m_Released = false;
};

class ParticleSystemDustEx : public ParticleSystemActor, public AISwitchOnOffable, public Watcher {
    PQ_DECLARE_CLASS(ParticleSystemDustEx)
public:
    static constexpr double kNever = -999.0;

    // The burst's tuning: the emission ("Kickup Rate", "Kickup Velocity", "Kickup Variance"),
    // whether it rides a moving owner ("Moving") or stops emitting after "NotMovingLife", the
    // particles' life, sizes and colour, the drive along the direction ("Gravity", optionally
    // along the frame's normal), the spread while attached and once released, four constant
    // forces, how long a particle stays on the bone, how much of a life is simulated at the
    // start, the texture rectangle and the render target.
    struct Tuning {
        double kickupRate = 0.0;
        Vec3 kickupVelocity{0, 0, 0};
        float kickupVariance = 0.0f;
        bool moving = false;
        float notMovingLife = 0.25f;
        float lifeTime = 1.0f;
        float startSize = 0.25f;
        float endSize = 1.0f;
        uint32_t colour = 0xC0FFB060u;
        float gravity = 0.0f;
        bool gravityAlongNormal = false;
        float diffusion = 0.0f;
        float endDiffusion = 0.0f;
        Vec3 force[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        float lockToBoneTime = 0.0f;
        float startPopulatedPcent = 0.0f;
        float minU = 0.0f, maxU = 1.0f, minV = 0.0f, maxV = 1.0f;
        eParticleRenderTargets target = PARTICLERENDERTARGET_SCREEN;
        ParticleType* type = nullptr;
    };
    // The tuning a burst resource gives: every value it holds, its render type and pass.
    static Tuning TuningFrom(const ResourceParticleDustEx* resource);

    // As the builder makes it: no owner, the fixed base at the origin.
    ParticleSystemDustEx();
    // Takes the resource and the owner (may be null, watched); the render list is replaced by
    // the tuning's target.
    ParticleSystemDustEx(const ResourcePtr<ResourceParticleDustEx>& resource, Watchable* owner, int32_t renderList);
    ~ParticleSystemDustEx() override;

    void SetOwner(Watchable* owner);
    Watchable* GetOwner() const { return m_Owner; }
    // Another object whose matrix the burst is given (a missile lending its own frame with no
    // owner): watched like the owner, its going drops both matrices.
    void SetLender(Watchable* lender);
    void OnWatchableDestroyed(Watchable* watchable) override;

    // The owner's world matrix and a frame matrix (a bone, or the world matrix), each may be
    // null; the offset is in the owner matrix's frame; the direction is normalised and, with a
    // frame matrix, also taken into the frame. Pre-populates when the tuning asks for more than
    // 0.1 percent of a life.
    void Start(const Matrix44* ownerMatrix, const Vec3& offset, const Vec3& direction, const Matrix44* frameMatrix);

    void SetTuning(const Tuning& tuning);
    const Tuning& GetTuning() const { return m_Tuning; }
    ResourceParticleDustEx* GetResource() const { return m_Resource.Get(); }
    void SetDeleteWhenDone(bool done) { m_AutoDelete = done; }

    Vec3 GetCentre() const;
    // The fixed base and the kick-up box's centre.
    void SetCentre(const Vec3& centre);
    void PrePopulate(float percent);
    void Simulate(double time, float step);
    // Emits `count` particles; the box, velocity and variance given change nothing of them (the
    // tuning's are used), and the kick-up velocity and variance become the tuning's.
    void KickUpAt(int count, const Vec3& centre, const Vec3& size, const Vec3& velocity, float variance);
    void Emit(int count);
    void Reinitialise();

    void Process() override;
    void OnProcessActiveChanged(bool active) override;
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;
    void UpdateBounds() override {}

    size_t GetLiveCount() const { return m_Particles.GetLiveCount(); }
    const ParticlePool<DustExParticle>& GetParticles() const { return m_Particles; }
    const Matrix44* GetOwnerMatrix() const { return m_OwnerMatrix; }
    const Matrix44* GetFrameMatrix() const { return m_FrameMatrix; }
    const Vec3& GetEmitterPosition() const { return m_EmitterPosition; }
    const Vec3& GetFixedBase() const { return m_FixedBase; }
    bool IsAttached() const { return m_Attached; }
    bool IsDetached() const { return m_Detached; }
    bool IsDeletionQueued() const { return m_DeletionQueued; }
    int GetLastPrePopulateSteps() const { return m_PrePopulateSteps; }

    double m_KickupRate = 0.0;
    Vec3 m_KickupVelocity{0, 0, 0};
    float m_KickupVariance = 0.0f;
    bool m_AutoDelete = false;
    bool m_Spinning = false;
    float m_SpinAngle = 0.0f;
    float m_SpinSpeed = 0.0f;
    double m_TimeActive = kNever;
    double m_StartDelay = 0.0;
    double m_StartTime = 0.0;
    double m_LastT = kNever;

private:
    static double Now();
    void Drop();

    Tuning m_Tuning;
    ResourcePtr<ResourceParticleDustEx> m_Resource;
    PQVariableAbstractRef* m_ResourceRef = nullptr;  // owned by the variable set
    Watchable* m_Owner = nullptr;
    Watchable* m_Lender = nullptr;
    AABoundingBox m_KickupBox;
    Vec3 m_BoxMinimumValue{-1, 0, -1}, m_BoxMaximumValue{1, 0, 1};
    const Matrix44* m_OwnerMatrix = nullptr;
    const Matrix44* m_FrameMatrix = nullptr;
    Vec3 m_Offset{0, 0, 0};
    Vec3 m_EmitterPosition{0, 0, 0};
    Vec3 m_LastPosition{1, 0, 0};
    Vec3 m_PositionBeforeLast{0, 0, 0};
    Vec3 m_Direction{0, 1, 0};
    Vec3 m_FrameDirection{0, 1, 0};
    Vec3 m_FixedBase{0, 0, 0};
    Vec3 m_EmitterVelocity{0, 0, 0};
    bool m_Attached = true;
    bool m_Detached = false;
    bool m_PrePopulating = false;
    bool m_DeletionQueued = false;
    int m_PrePopulateSteps = 0;
    DustExParticle m_Template;
    ParticlePool<DustExParticle> m_Particles;
};
