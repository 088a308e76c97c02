// AIMissileMissile: the missile of the missile launcher. It leaves slowly along its launch
// direction while its nose pitches up, then flies at a steady speed, steering back onto an aim
// line: the guiding launcher's position and forward axis while one guides it, otherwise the
// line it was launched along (or, once its launcher let it go, the heading it had then). Its
// forward axis changes by at most "TurnRate" x dt a frame. It explodes on the first object its
// path crosses or at the end of its life, with a wide blast and a small piercing core, two
// staged blasts and a sound; hidden, it waits for that sound to end before it goes.
//
// In a multiplayer game the local player's missile enters the projectile table (kind 5) and
// announces its launch and its end; another machine's arrives as a mirror (LaunchRemote) that
// only moves with its velocity until a delete call ends or explodes it.
//
// Kept pointers: the owner, the guiding launcher (with a type test) and the trails are live
// pointers, so a launcher deleted in flight is never called.
#pragma once

#include <array>
#include <cstdint>

#include "core/LivePointer.h"
#include "game/objects/Processable.h"
#include "models/WorldObjectModel.h"
#include "player/weapons/ProjectileSound.h"
#include "resources/ResourcePtr.h"
#include "world/DamageInfo.h"

class AIEntity;
class AIWeaponMissile;
class ParticleSystemSmokeTrail;

// The missile's tuning ("TDS_MissileLauncher", ids 1298 to 1320): the pitching angle as its
// tangent, the turn rate in radians a second; values of no number read 0, radii and times no
// less than 0.
struct MissileTuning {
    static constexpr float kDegreesToRadians = 0.017452f;
    float launchSpeed = 5.0f;
    float launchingTime = 0.5f;
    float tanPitchingAngle = 0.41418f;
    float flightSpeed = 25.0f;
    float lifeTime = 10.0f;
    float guidance = 0.1f;
    float turnRate = 22.5f * kDegreesToRadians;
    float forceDamage = 100.0f;
    float heatDamage = 100.0f;
    float hotspot = 5.0f;
    float falloff = 25.0f;
    float coreRadius = 1.0f;
    // The core blast's eleven intensities, pierce soft first.
    std::array<float, 11> core{0.0f, 5000.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    static MissileTuning Read();
};

class AIMissileMissile : public WorldObjectModel, public Processable {
    PQ_DECLARE_CLASS(AIMissileMissile)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIMissileMissile";
    static constexpr const char* kModelName = "AIModel_MissileMissile";
    // Its entry in the projectile table: the value 5 (so that Get finds it) and its own kind.
    static constexpr int32_t kTableValue = 5;
    static constexpr int32_t kTableKind = 1;
    static constexpr Vec3 kTrailOffset{0.0f, 0.0f, -0.5f};
    // The staged blasts: a control and four stages, then a control and three.
    static constexpr int kBlastEffectCount = 5;
    static constexpr int kSmokeEffectCount = 4;

    // Storage class 2, processed in group 2 (inactive until launched), a class user, the model
    // shown, the engine's playable made; no collision shape.
    AIMissileMissile();
    // In play, the guiding launcher is told; the playables go back; the trails are let go.
    ~AIMissileMissile() override;

    // The class data: the model, the four trails' resources and the tuning (read by the first
    // user). A launcher counts itself so that everything is ready before its first shot.
    static void AddClassUser();
    static void RemoveClassUser();
    static int32_t GetClassUsers();
    static const MissileTuning& GetTuning();
    static void SetTuning(const MissileTuning& tuning);
    // The two staged blasts' named references (control first), held from start-up on.
    static const std::array<ResourceBasePtr, kBlastEffectCount>& GetBlastEffects();
    static const std::array<ResourceBasePtr, kSmokeEffectCount>& GetSmokeEffects();
    // The core blast's record, one for the class: zero-filled from start-up, its normal and
    // intensities set when the class data loads (and by SetTuning), its place, origin and
    // aggressor at each explosion.
    static const DamageInfo& GetCoreDamage() { return s_CoreDamage; }

    // Fires it from the point along the unit direction for the owner: its frame (a vertical
    // launch takes the world's x axis for its first axis), the three trails (the small one
    // emitting), the engine; the local player of a multiplayer game enters and announces it.
    void Launch(const Vec3& position, const Vec3& direction, AIEntity* owner);
    // The launcher that guides it; none lets it fly on along the heading it has now.
    void SetWeapon(AIWeaponMissile* weapon);
    AIWeaponMissile* GetWeapon() const;
    // Another machine's missile: launched along the velocity without owner, moved only by it.
    void LaunchRemote(const Vec3& position, const Vec3& velocity);
    void SetPositionAndVelocity(const Vec3& position, const Vec3& velocity);
    // The delete call: gone at once; exploding first (with no damage) when asked.
    void Remove(const Vec3& position, bool explode);
    // The network's entry of a mirror.
    void SetNetEntry(int32_t index, int32_t playerId) {
        m_NetIndex = index;
        m_NetPlayerId = playerId;
    }

    void BuildCollidables() override {}
    void Process() override;

    // "QUICKSAVE_AIMissileMissile": "GetIsActive", "m_pOwner", "m_Time", "m_LaunchPos",
    // "m_LaunchDir", "m_pWeapon", "m_pSmallTrail", "m_pFlameTrail", "m_pSmokeTrail",
    // "m_bWaitForExplodeSFX"; written and read only in quick saves, the trails attached again.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    AIEntity* GetOwner() const { return m_Owner.Get(); }
    float GetTime() const { return m_Time; }
    const Vec3& GetLaunchPosition() const { return m_LaunchPos; }
    const Vec3& GetLaunchDirection() const { return m_LaunchDir; }
    Vec3 GetForward() const;
    bool HasExploded() const { return m_Exploded; }
    bool IsWaitingForSound() const { return m_WaitForExplodeSFX; }
    bool IsRemote() const { return m_Remote; }
    int32_t GetNetIndex() const { return m_NetIndex; }
    ParticleSystemSmokeTrail* GetSmallTrail() const;
    ParticleSystemSmokeTrail* GetFlameTrail() const;
    ParticleSystemSmokeTrail* GetSmokeTrail() const;
    const ProjectileSound& GetEngineSound() const { return m_Engine; }

private:
    void Explode(const Vec3& before, const Vec3& at);
    void Blast(const Vec3& at, float strength);
    void Place(const Vec3& right, const Vec3& up, const Vec3& forward, const Vec3& at);
    void ReleaseTrails();
    void AttachTrails();
    void TellWeaponGone();
    void SendDelete(const Vec3& at);

    LivePointer<AIEntity> m_Owner;
    float m_Time = 0.0f;
    Vec3 m_LaunchPos{0, 0, 0};
    Vec3 m_LaunchDir{0, 0, 1};
    LivePointer<AIWeaponMissile> m_Weapon;
    LivePointer<ParticleSystemSmokeTrail> m_SmallTrail;
    LivePointer<ParticleSystemSmokeTrail> m_FlameTrail;
    LivePointer<ParticleSystemSmokeTrail> m_SmokeTrail;
    bool m_Remote = false;
    int32_t m_NetIndex = -1;
    int32_t m_NetPlayerId = -1;
    ProjectileSound m_Engine;
    ProjectileSound m_ExplosionSound;
    bool m_WaitForExplodeSFX = false;
    bool m_Exploded = false;
    PQVariableSet* m_QuickSave = nullptr;

    static DamageInfo s_CoreDamage;
};
