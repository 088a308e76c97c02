// SurfaceEffects: what the ground under a walking bug shows of it. Dust: one dust system whose
// kick-up box stands at the bug's feet and whose look comes from the dust resource of the
// material the bug stands on (none without one). Footfalls: points fixed to bones of the bug's
// model; each frame a point that passed down through the bug's ground plane strikes: whatever
// lies under it takes punch damage in proportion to the speed of the strike, and the player's
// camera shakes, more for a near and fast strike.
//
// A bug owns at most one. It makes it in BuildCollidables (emitters, UpdateEmitters, then
// SetupDust once), keeps the box at its feet with SetPosition from UpdateBounds, runs
// CheckFootfalls at the end of its frame and deletes it when it is finally dead.
//
// The material and the dust system are checked alive at each use: a level's package may delete
// the material, and a released system belongs to itself.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/LivePointer.h"
#include "platform/math/MathTypes.h"
#include "world/Collider.h"

class Abstract;
class AIBug;
class ParticleSystemDust;
class ResourceMaterial;

// One footfall point: a point in a bone's frame and the strength of its strikes.
struct SurfaceEffectsEmitter {
    AIBug* m_pOwner = nullptr;
    int m_Bone = 0;
    Vec3 m_Offset;
    float m_Strength = 1.0f;
    Vec3 m_Position;  // world position at the last update

    // m_Position from the bone's current matrix; the owner's position when the instance has no
    // such bone.
    void UpdatePosition();
    // The strike test of one frame, casting `ray` down at a strike; whether the point struck.
    bool CheckFootfall(Collider& ray);
};

class SurfaceEffects {
public:
    // The tuning values of the footfall's camera shake ("BlastCameraShake").
    static constexpr int kShakeTimeValue = 12;
    static constexpr int kShakeScaleValue = 13;
    static constexpr int kShakeMaxAngleXValue = 14;
    static constexpr int kShakeMaxAngleYValue = 15;
    static constexpr int kShakeMaxAngleZValue = 16;
    // Degrees to radians for the shake's limits.
    static constexpr float kShakeDegreeFactor = 0.017452007f;

    explicit SurfaceEffects(AIBug* owner);
    // The emitters go; in play the dust system is released (it dies on its own).
    virtual ~SurfaceEffects();
    SurfaceEffects(const SurfaceEffects&) = delete;
    SurfaceEffects& operator=(const SurfaceEffects&) = delete;

    // A point in the bone's frame, placed at once through the bone's matrix.
    void AddEmitter(int bone, const Vec3& offset, float strength);
    void UpdateEmitters();
    bool HasEmitters() const { return !m_Emitters.empty(); }
    size_t GetEmitterCount() const { return m_Emitters.size(); }
    const SurfaceEffectsEmitter& GetEmitter(size_t index) const { return m_Emitters[index]; }

    // The one-time set-up of the dust: the kick-up settings, then the surface under the bug
    // found by a terrain ray (a known surface keeps its material).
    void SetupDust(const Vec3& size, const Vec3& velocity, float variance);
    // The box's centre; the dust follows. Without a surface yet, the ground is looked for again
    // once the bug has moved a metre from where it was last looked for.
    void SetPosition(const Vec3& point);
    // A new surface: the old dust is released and the new material's dust made, when it has
    // a dust resource. The current material again does nothing.
    void SetSurface(const ResourceMaterial* material);
    // The kick-up rate; a rate above the system's makes it emit at once.
    void SetKickupRate(double rate);
    // A burst of motes now; nothing without dust.
    void KickUpBurst(int count, float variance);
    // Every emitter's strike test, in the order added.
    void CheckFootfalls();

    // The dust system while it lives.
    ParticleSystemDust* GetDust() const;
    const ResourceMaterial* GetSurface() const;
    double GetKickupRate() const { return m_KickupRate; }
    const Vec3& GetPosition() const { return m_Position; }

    // The shake of one strike: scale x strength x speed, divided by the squared distance to
    // the player when that is above 0, each angle lowered to its limit.
    static Vec3 ShakeAmplitudes(float strength, float speed, float distanceSq);

    // One footfall: the bug whose foot struck, the point, and whether the ground ray found
    // something under it to strike.
    struct Strike {
        const AIBug* owner = nullptr;
        Vec3 point{0, 0, 0};
        bool struck = false;
    };
    // Footfalls so far, program-wide, and the last of them.
    static uint64_t GetStrikeCount() { return s_StrikeCount; }
    static const Strike& GetLastStrike() { return s_LastStrike; }

private:
    // The system's new rate; a higher one restarts its emission from now.
    static void Restart(ParticleSystemDust& dust, double rate);
    // The surface under `position` found by a terrain ray along `up`, and its dust made.
    void ProbeGround(const Vec3& position, const Vec3& up);
    // A new system showing the resource (the old one released first).
    void CreateDust(Abstract* resource);
    void ReleaseDust();
    void SyncDustVariant();

    AIBug* m_pOwner;
    // Side by side, apart from the ray: every frame reads each emitter, and a crowd's bugs do
    // not fit in the caches.
    std::vector<SurfaceEffectsEmitter> m_Emitters;
    Collider m_Ray;  // the emitters' ground ray at a strike, kept for reuse
    const ResourceMaterial* m_pSurface = nullptr;
    // Asked for every frame (the dust follows the bug): checked live again only after a death.
    LivePointer<ParticleSystemDust> m_Dust;
    Vec3 m_KickupSize{0, 0, 0};
    Vec3 m_KickupVelocity{0, 0, 0};
    float m_KickupVariance = -1.0f;
    double m_KickupRate = 0.0;
    Vec3 m_Position{0, 0, 0};
    bool m_GroundSought = false;  // the dust has been set up: a bug off the ground looks again
    Vec3 m_LastProbe{0, 0, 0};

    friend struct SurfaceEffectsEmitter;
    static uint64_t s_StrikeCount;
    static Strike s_LastStrike;
};
