// AIMissileRocket: the small rocket of the rocket launcher. Without a target it flies straight
// at its unlocked speed; with one (an entity and one of its rocket-target zones) it turns
// towards the zone's world point, by a largest turn that grows from nothing at launch to the
// full rate at the end of its locked lifetime, on a small sinusoidal wobble in pitch and yaw. It
// explodes on the first object its path meets, or in the first frame whose flight time is past
// its lifetime: an explosion, one blast, a sound; it hides, stops and is deleted 5 s later, so
// that the sound and its two trails (let go to die out) outlive it. It has no collision shape:
// rays, blasts and other rockets pass through it.
//
// In a multiplayer game the local player's rocket announces itself; the other machines fly an
// unguided copy from LaunchAtTarget. A delete call from the network ends a copy at once or
// freezes it where it is to explode.
//
// Kept pointers: the owner and the trails are live pointers (a dead owner is no aggressor and
// no ignored object); the target is watched by the target info.
#pragma once

#include <cstdint>

#include "core/LivePointer.h"
#include "game/objects/Processable.h"
#include "models/WorldObjectModel.h"
#include "player/weapons/AIRocketTargetInfo.h"
#include "player/weapons/ProjectileSound.h"

class AIEntity;
class ParticleSystemSmokeTrail;

// The rocket's tuning ("TDS_RocketLauncher", ids 1281 to 1291), angles in radians; a lifetime
// or speed of no number reads 0.
struct RocketTuning {
    static constexpr float kDegreesToRadians = 0.017452f;
    float nolockSpeed = 50.0f;
    float nolockLifeTime = 5.0f;
    float lockedSpeed = 50.0f;
    float lockedLifeTime = 5.0f;
    float turnRate = 180.0f * kDegreesToRadians;
    float weaveAngle = 30.0f * kDegreesToRadians;
    float weaveFrequency = 2.0f;
    float strengthBlast = 50.0f;
    float strengthHeat = 10.0f;
    float hotspotRadius = 1.0f;
    float falloffRadius = 5.0f;
    static RocketTuning Read();
};

class AIMissileRocket : public WorldObjectModel, public Processable {
    PQ_DECLARE_CLASS(AIMissileRocket)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIMissileRocket";
    static constexpr const char* kModelName = "AIModel_RocketMissile";
    static constexpr const char* kFlameTrailName = "SmokeTrail_Resource_RocketFlame";
    static constexpr const char* kSmokeTrailName = "SmokeTrail_Resource_Rocket";
    static constexpr double kDeleteDelay = 5.0;
    // The kind a rocket's entry would take in the projectile table (rockets take none).
    static constexpr int32_t kTableKind = 3;
    // Behind the rocket on its forward axis.
    static constexpr Vec3 kFlameOffset{0.0f, 0.0f, -0.75f};
    static constexpr Vec3 kSmokeOffset{0.0f, 0.0f, -1.0f};

    // Storage class 2, processed in group 2 (inactive until launched), a class user, the model
    // shown; no collision shape.
    AIMissileRocket();
    // The explosion sound handed back; a rocket that never exploded lets its trails go.
    ~AIMissileRocket() override;

    // The class data: the model, the two trails' resources and the tuning (read once, by the
    // first user). The launcher counts itself while its own class data is loaded.
    static void AddClassUser();
    static void RemoveClassUser();
    static int32_t GetClassUsers();
    static const RocketTuning& GetTuning();
    static void SetTuning(const RocketTuning& tuning);

    // Fires it from the point along the unit direction, for the owner, at the target: its
    // frame (a vertical launch takes the world's x axis for its first axis), two trails, the
    // wobble's two phases; the local player of a multiplayer game announces it.
    void Launch(const Vec3& position, const Vec3& direction, AIEntity* owner, const AIRocketTargetInfo& target);
    // Another machine's shot: its owner is that machine's player, found by its number (none
    // when no player has it).
    void LaunchAtTarget(const Vec3& position, const Vec3& direction, const AIRocketTargetInfo& target,
                        int32_t playerId);
    // The delete call: frozen at the point to explode, or deleted at once (its trails let go).
    void Remove(const Vec3& position, bool explode);

    void BuildCollidables() override {}
    void Process() override;

    // "QUICKSAVE_AIMissileRocket": "GetIsActive", "m_pOwner", "m_Time", "m_pFlameTrail",
    // "m_pSmokeTrail", "m_TargetInfo_m_pTarget", "m_TargetInfo_m_PointIndex", "m_StartWeaveX",
    // "m_StartWeaveY"; written and read only in quick saves, the trails attached again after.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    AIEntity* GetOwner() const { return m_Owner.Get(); }
    float GetTime() const { return m_Time; }
    const AIRocketTargetInfo& GetTargetInfo() const { return m_TargetInfo; }
    float GetStartWeaveX() const { return m_StartWeaveX; }
    float GetStartWeaveY() const { return m_StartWeaveY; }
    ParticleSystemSmokeTrail* GetFlameTrail() const;
    ParticleSystemSmokeTrail* GetSmokeTrail() const;
    bool IsDetonating() const { return m_bDetonate; }
    bool HasExploded() const { return m_Exploded; }
    const ProjectileSound& GetExplosionSound() const { return m_ExplosionSound; }

    // What the rocket needs from above the weapons: a player's entity by its number (1 first).
    // The application installs it; without it a copy from the network has no owner.
    using PlayerEntityFinder = AIEntity* (*)(int32_t number);
    static void SetPlayerEntityFinder(PlayerEntityFinder finder);
    static PlayerEntityFinder GetPlayerEntityFinder();

private:
    void Explode(const Vec3& at);
    void ReleaseTrails();
    void AttachTrails();
    void Announce(const Vec3& position, const Vec3& direction);

    // What every frame reads comes first, on the line of the per-frame call's own table.
    bool m_bDetonate = false;
    bool m_Exploded = false;
    float m_Time = 0.0f;
    float m_StartWeaveX = 0.0f;
    float m_StartWeaveY = 0.0f;
    AIRocketTargetInfo m_TargetInfo;
    LivePointer<AIEntity> m_Owner;
    LivePointer<ParticleSystemSmokeTrail> m_FlameTrail;
    LivePointer<ParticleSystemSmokeTrail> m_SmokeTrail;
    ProjectileSound m_ExplosionSound;
    PQVariableSet* m_QuickSave = nullptr;
};
