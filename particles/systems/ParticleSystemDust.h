// ParticleSystemDust: a cloud of soft billboards kicked up at a steady rate from random points
// of a box in world space. Each leaves the box with the kick-up velocity and a random variance on
// it, is pushed about by the turbulence every dust system shares, falls, is dragged towards the
// local wind, grows and fades over its life. The system can wait for a start delay, stop by
// itself after an active time, start with a full cloud, be switched off and on, freeze while far
// from the camera, drain its particles when made inactive, and delete itself once empty.
//
// Emission is by rate: `m_LastT` is the time up to which particles have been emitted, so the
// fraction of a particle a frame leaves over stays in it; the effect quality thins what comes
// out, carrying its own fraction. An empty system restarts two rate intervals back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ai/AISwitchOnOffable.h"
#include "core/PQVariableAbstractRef.h"
#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticlePool.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "world/AABoundingBox.h"

class ResourceParticleDust;

class ParticleSystemDust : public ParticleSystemActor, public AISwitchOnOffable {
    PQ_DECLARE_CLASS(ParticleSystemDust)
public:
    // `m_LastT` and "TimeActive" at this value mean "not yet" and "forever".
    static constexpr double kNever = -999.0;

    // The tuning of the particles: life, sizes, colour, the forces, the level-of-detail factor,
    // the distance beyond which a system with particles freezes, the texture rectangle and where
    // the particles are drawn (0 blended, 2 distortion, 4 glow).
    struct Look {
        float lifeTime = 1.5f;
        float startSize = 0.5f;
        float endSize = 1.5f;
        uint32_t colour = 0x80C8B89Au;
        float diffusion = 0.0f;
        float gravity = 0.0f;
        float drag = 0.0f;
        float lodFactor = 1.0f;
        float dontDrawProcessDist = 400.0f;
        float minU = 0.0f, maxU = 1.0f, minV = 0.0f, maxV = 1.0f;
        eParticleRenderTargets target = PARTICLERENDERTARGET_SCREEN;
        ParticleType* type = nullptr;
        // Without a type, the named particle type resource's, once it has loaded.
        const char* typeName = "ParticleType_Blend";
    };

    // Rate 0, switched on, active in the particle group; box (-1, 0, -1) to (1, 0, 1).
    ParticleSystemDust();
    ~ParticleSystemDust() override;

    // The look, then the template particle is made again from it.
    void SetLook(const Look& look);
    const Look& GetLook() const { return m_Look; }

    // The look a dust resource gives: its type's render type, pass, colour, rectangle, sizes,
    // life, forces, level-of-detail factor and freezing distance.
    static Look LookOf(const ResourceParticleDust& resource);

    // The resource that names the look (checked alive at each use), and the template again. A
    // dust resource replaces the look each time the system binds it; another kind leaves it.
    void SetResource(Abstract* resource);
    Abstract* GetResource() const;

    // The box is copied; SetCentre moves it, keeping its size.
    void SetKickupBox(const AABoundingBox& box) { m_KickupBox = box; }
    void SetCentre(const Vec3& centre);
    const AABoundingBox& GetKickupBox() const { return m_KickupBox; }
    Vec3 GetPosition() const override;
    void SetPosition(const Vec3& point) override;

    // One frame of emission and motion at `time` (seconds) over `step`.
    virtual void Simulate(double time, float step);
    // `count` particles in a box of that centre and size, at that velocity and variance; the
    // configured box, velocity and variance are kept.
    virtual void KickUpAt(int count, const Vec3& centre, const Vec3& size, const Vec3& velocity, float variance);
    // `count` particles with the variance given, the configured variance kept.
    void KickUpBurst(int count, float variance);
    // Up to `count` particles, after the effect quality; none while draining.
    virtual void Emit(int count);
    // The template particle from the look, and the shared turbulence when it is empty.
    virtual void Reinitialise();

    // The full cloud of a started-populated system, simulated on its own clock; the start time.
    void Activate() override;
    // A placed system starts with the level: its pre-population and start delay run from there.
    void StartInPlay() override;
    void Process() override;
    void OnProcessActiveChanged(bool active) override;

    // The level's properties: "ParticleResource", "KickupAABB" ("Min", "Max"), "KickupRate",
    // "KickupVelocity", "KickupVariance", "bStartPopulated", "AutoDelete", "Active",
    // "TimeActive", "StartDelay", and "QUICKSAVE_ParticleSystemDust" (the start and last times,
    // read and written only by a quick load and save).
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;
    void UpdateBounds() override {}

    // Whether the system is far from the camera with particles alive; a thaw restarts the
    // emission two rate intervals before `time`.
    bool TestFreeze(double time);

    // How many of `count` particles the effect quality lets out, the fraction left over carried
    // in `carry` (kept in [0, 1]) so that a thinned stream loses none: quality 0 emits nothing,
    // 1 half, 3 a share that falls to a quarter as the renderer's load factor reaches 1, any
    // other value all (`loadShare` is the part of quality 3's share the full load takes away).
    // At most kMaxEmitPerCall come out at once.
    static constexpr int kMaxEmitPerCall = 4096;
    static int QualityShare(int count, int quality, float loadFactor, float& carry, float loadShare = 0.75f);

    // The effect quality and the renderer's load factor, as the particle host answers them.
    static int GetEffectQuality();
    static float GetLoadFactor();

    // The turbulence every dust system shares: 50 vectors summing to zero and one cursor, so
    // that a particle's kick costs one read and the kicks of any 50 reads cancel out. Built from
    // the particles' own generator by the first system that finds it empty; FreeTurbulence empties it.
    static constexpr size_t kTurbulenceSize = 50;
    static void BuildTurbulence();
    static void FreeTurbulence();
    static bool HasTurbulence();
    // The vector at the cursor; the cursor moves on (after the last it wraps to the first).
    static const Vec3& NextTurbulence();
    static size_t GetTurbulenceCursor();
    static const std::vector<Vec3>& GetTurbulenceTable();

    size_t GetLiveCount() const { return m_Particles.GetLiveCount(); }
    const ParticlePool<ParticleMoving>& GetParticles() const { return m_Particles; }
    const ParticleMoving& GetTemplate() const { return m_Template; }
    bool IsDeletionQueued() const { return m_DeletionQueued; }
    bool IsDraining() const { return m_Draining; }
    bool IsFrozen() const { return m_Frozen; }
    float GetCarry() const { return m_Carry; }
    void SetCarry(float carry) { m_Carry = carry; }

    Vec3 m_KickupVelocity{0, 0, 0};
    float m_KickupVariance = 0.0f;
    double m_KickupRate = 0.0;
    bool m_AutoDelete = false;
    bool m_StartPopulated = false;
    int32_t m_LevelOfDetail = 0;
    double m_TimeActive = kNever;
    double m_StartDelay = 0.0;
    double m_StartTime = 0.0;
    double m_LastT = kNever;

protected:
    static bool IsFinitePoint(const Vec3& point);
    // The look's type, or the named type resource's while the look has none.
    ParticleType* LookType() const;
    static double Now();
    static float FrameStep();

    ParticleMoving m_Template;
    ParticlePool<ParticleMoving> m_Particles;
    float m_Carry = 0.0f;

private:
    Look m_Look;
    PQVariableAbstractRef* m_ResourceRef = nullptr;  // owned by the variable set
    // The property values the box and the doubles are read from and written to.
    Vec3 m_BoxMinimumValue{-1, 0, -1}, m_BoxMaximumValue{1, 0, 1};
    float m_RateValue = 0.0f;
    float m_StartTimeValue = 0.0f, m_LastTValue = float(kNever);
    Abstract* m_Resource = nullptr;  // checked alive before use
    AABoundingBox m_KickupBox;
    bool m_Draining = false;
    bool m_ReentryGuard = false;
    bool m_Frozen = false;
    bool m_DeletionQueued = false;
};
