// ParticleSystemGeneric: the general-purpose emitter, everything it does tuned by one
// ResourceParticleGeneric. Billboards fly out of a point (a burst) or a box (a running
// emitter) with a life, colour and size ramps, drag and gravity; each may carry a streak (a
// "trail", a camera-facing quad along its velocity) that can bounce off the world; a launched
// particle may leave a decal where its predicted flight meets the world; a start sound plays
// at the first on phase; a running emitter switches itself on and off at random intervals.
//
// Used four ways: placed in a level ("AutoStart" runs it at "LaunchNum" particles a second);
// pooled by the materials (inactive until a Start, Reset before reuse, never deleted); spawned
// by a creature or a weapon to follow one of its matrices (it emits at "LaunchNum" a second
// until the effect's life ends, then deletes itself once empty); or started once as a burst.
//
// The particles and their trails live in two pools kept index-aligned: the n-th live trail
// belongs to the n-th live particle, so killing one kills the other at the same slot.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/AISwitchOnOffable.h"
#include "core/Watcher.h"
#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "particles/resources/ResourceParticleGeneric.h"
#include "particles/resources/ResourceParticleTypeSimple.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticlePool.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"
#include "world/AABoundingBox.h"

class AIEntity;
class AudioPlayable;
class ResourceSound;

class ParticleSystemGeneric : public ParticleSystemActor, public AISwitchOnOffable, public Watcher {
    PQ_DECLARE_CLASS(ParticleSystemGeneric)
public:
    // The most particles one burst or one frame of a running emitter launches.
    static constexpr int32_t kMostPerLaunch = 4096;

    // Stopped: inactive, no particles, storage class 2, holding the start-up resource
    // "ParticleGeneric_Resource_DustRing".
    ParticleSystemGeneric();
    // Spawned to follow a creator's matrix (may be null): active and running at once, deleted
    // when its particles are gone after the effect's life. The position is in the matrix's
    // frame; with `followMatrixDirection` the particles launch along the matrix's z axis. The
    // attached entity is watched: when it goes, the matrix is forgotten.
    ParticleSystemGeneric(ResourcePtr<ResourceParticleGeneric> resource, const Vec3* position, const Vec3* direction,
                          const Matrix44* matrix, bool followMatrixDirection, AIEntity* attached);
    // Gives the sounds' playables back; leaves the material manager's pool when in it.
    ~ParticleSystemGeneric() override;

    // "ParticleResource", "SoundStart", "SoundStop", "SoundStartLoop", "SoundStopLoop",
    // "AutoStart", the on and off ranges, "KickupAABB", "AutoDirection" and
    // "QUICKSAVE_ParticleSystemGeneric" (five members, written only by a quick save).
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // One launch: nothing without a resource; otherwise the system takes the resource and
    // becomes active, and once the start delay has passed launches count 0 → "LaunchNum"
    // particles (times the scale with "ScaleNumber") from the position, or count > 0 particles
    // over the emission box. A trail-carrying pooled launch of count 0 ricochets: the particles
    // go along the incoming direction reflected about the direction given.
    void Start(ResourcePtr<ResourceParticleGeneric> resource, const Vec3* position, const Vec3* direction,
               const Vec3* incoming, const float* scale, int32_t count);
    // The on/off rhythm, then `count` particles of the running emission while on.
    virtual void Emit(int32_t count);
    // Every particle and trail dropped (counted as freed); inactive.
    void Reset();
    // Holds the resource and takes its render types, passes and rectangle; the same one again
    // changes nothing.
    void SetResource(ResourcePtr<ResourceParticleGeneric> resource);
    void SetAttachedEntity(AIEntity* entity);
    void OnWatchableDestroyed(Watchable* gone) override;

    // Re-timed; with "AutoStart" one particle and the on phase. The rate is "LaunchNum".
    void Activate() override;
    // A system placed in the level is activated as play starts; systems made in play (pooled,
    // spawned) are not: a pooled one keeps its rate of 0 and so never runs on its own.
    void StartInPlay() override;
    void Process() override;
    void OnProcessActiveChanged(bool active) override;
    // Far from the camera with particles alive: neither simulated nor drawn.
    bool IsBeyondProcessDistance();

    Vec3 GetPosition() const override;
    void SetPosition(const Vec3& point) override;
    // The last launch's direction once launched, else "AutoDirection".
    Vec3 GetDirection() const override { return m_Started ? m_LaunchDirection : m_Direction; }

    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;
    void UpdateBounds() override {}

    // ---- State for the statistics and the tests
    ResourceParticleGeneric* GetResource() const { return m_Resource.Get(); }
    ResourceParticleTypeSimple* GetTypeResource() const { return m_TypeResource.Get(); }
    // Where the last launch was asked for.
    const Vec3& GetStartPosition() const { return m_LaunchPosition; }
    float GetScale() const { return m_Scale; }
    bool IsStarted() const { return m_Started; }
    bool IsOn() const { return m_On; }
    bool IsAutoStart() const { return m_AutoStart; }
    bool IsDraining() const { return m_Draining; }
    bool IsFrozen() const { return m_Frozen; }
    bool IsDeletionQueued() const { return m_DeletionQueued; }
    bool UsesDistanceWidth() const { return m_DistanceWidth; }
    bool IsStartSoundPlayed() const { return m_StartSoundPlayed; }
    const Matrix44* GetFollowedMatrix() const { return m_Matrix; }
    AIEntity* GetAttachedEntity() const { return m_Attached; }
    size_t GetLiveCount() const { return m_Particles.GetLiveCount(); }
    const ParticlePool<ParticleMovingLife>& GetParticles() const { return m_Particles; }
    const ParticlePool<Particle3D>& GetTrails() const { return m_Trails; }
    const ParticleMovingLife& GetTemplate() const { return m_Template; }
    const Particle3D& GetTrailTemplate() const { return m_TrailTemplate; }
    const AABoundingBox& GetEmissionBox() const { return m_EmissionBox; }
    // The trail widening of a glowing ricochet at a camera distance.
    static float DistanceWidth(float distance);

    double m_KickupRate = 0.0;
    double m_NextOffTime = 0.0;
    double m_NextOnTime = 0.0;
    double m_EmissionClock = 0.0;
    double m_StartTime = 0.0;
    bool m_AutoStart = false;
    bool m_InitialAutoStart = false;
    float m_MinOnTime = 100.0f, m_MaxOnTime = 100.0f, m_MinOffTime = 0.0f, m_MaxOffTime = 0.0f;
    bool m_SoundStartLoop = false, m_SoundStopLoop = false;

    // Systems that exist, and the live particles and trails of all of them together.
    static int32_t GetInstanceCount() { return s_InstanceCount; }
    static int32_t GetLiveParticleCount() { return s_LiveParticleCount; }
    // Launches made so far by every system (a count for the statistics and the tests).
    static uint64_t GetStartCount() { return s_StartCount; }

protected:
    // A ray through the world from `from` to `to`: true on a hit, with where the ray stopped
    // and the surface's normal there. The predicted decals and the trails' bounces ask it.
    virtual bool ProbeWorld(const Vec3& from, const Vec3& to, Vec3& end, Vec3& normal) const;

private:
    static double Now();
    static float FrameStep();
    void ApplyRenderTarget(const ResourceParticleGeneric& tuning);
    void SetTextureFlip(const ResourceParticleGeneric& tuning, bool flipX, bool flipY);
    void PlayStartSound();
    void PredictDecal(const ResourceParticleGeneric& tuning, ResourceDecal* decal, const Vec3& from, const Vec3& v,
                      float life);
    void KillAt(size_t index, bool trails);
    void DropParticles();
    void ReleasePlayables();

    ResourcePtr<ResourceParticleGeneric> m_Resource;
    // The render type the particles draw with, held while they may live.
    ResourcePtr<ResourceParticleTypeSimple> m_TypeResource;
    ResourcePtr<ResourceSound> m_StartSound, m_StopSound;
    AudioPlayable* m_StartPlayable = nullptr;
    AudioPlayable* m_StopPlayable = nullptr;
    bool m_StartSoundPlayed = false;

    AIEntity* m_Attached = nullptr;   // watched
    const Matrix44* m_Matrix = nullptr;  // the creator's; forgotten when the attached entity goes
    bool m_UseMatrix = false;
    bool m_FollowMatrixDirection = false;

    Vec3 m_Position{0, 0, 0};
    Vec3 m_Direction{0, 0, 0};
    AABoundingBox m_EmissionBox;
    Vec3 m_BoxMinimumValue{-1, 0, -1}, m_BoxMaximumValue{1, 0, 1};

    bool m_On = false;
    bool m_StopWhenEmpty = false;
    bool m_Started = false;
    bool m_Draining = false;
    bool m_ReentryGuard = false;
    bool m_DeleteWhenFinished = false;
    bool m_DistanceWidth = false;
    bool m_Frozen = false;
    bool m_Glow = false;
    bool m_Distort = false;
    bool m_DeletionQueued = false;

    float m_Scale = 1.0f;
    float m_ScaleRoot = 1.0f;
    float m_CameraDistanceSq = 0.0f;
    Vec3 m_EmissionPoint{0, 0, 0};
    Vec3 m_LaunchPosition{0, 0, 0};
    Vec3 m_LaunchDirection{0, 0, 0};

    ParticleMovingLife m_Template;
    Particle3D m_TrailTemplate;
    ParticlePool<ParticleMovingLife> m_Particles;
    ParticlePool<Particle3D> m_Trails;
    // Each live particle's bounce ray's far end, in its slot, while a frame's rays wait.
    std::vector<Vec3> m_ProbeEnds;

    static int32_t s_InstanceCount;
    static int32_t s_LiveParticleCount;
    static uint64_t s_StartCount;
};
