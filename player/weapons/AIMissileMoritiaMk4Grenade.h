// AIMissileMoritiaMk4Grenade: the sticky grenade of the Mk4 rifle. It flies as the Mk2 rifle's
// grenade does (gravity, linear drag, a smoke trail, their shared tuning), but what it strikes
// decides what it does: a creature or another moving object sets it off at once; the world, a
// door or a lift holds it, and it becomes a mine. Stuck, it goes off when a bug comes within
// reach (a bug is as near as its box centre less a quarter of its box diagonal, so a large bug
// sets it off from farther), when a piercing round strikes it, when the door or lift it sits on
// moves against it, or when its life is over and no human stands within its blast. In a
// multiplayer game it never sticks: every impact sets it off. Exploded, it hides, stops and is
// deleted 5 s later.
//
// It also stands for another machine's launcher grenades on this one (LaunchRemote): their
// blasts deal no damage.
//
// Kept pointers: the owner and the trail are live pointers.
#pragma once

#include <cstdint>

#include "core/LivePointer.h"
#include "game/objects/Processable.h"
#include "models/WorldObjectModel.h"
#include "player/weapons/ProjectileEffects.h"
#include "player/weapons/ProjectileSound.h"

class AIEntity;
class ParticleSystemSmokeTrail;

class AIMissileMoritiaMk4Grenade : public WorldObjectModel, public Processable {
    PQ_DECLARE_CLASS(AIMissileMoritiaMk4Grenade)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE";
    static constexpr const char* kModelName = "AIModel_MoritiaGrenade";
    static constexpr const char* kSmokeTrailName = "SmokeTrail_Resource_Mk4Grenade";
    static constexpr double kFlightTime = 10.0;
    static constexpr double kDeleteDelay = 5.0;
    // The time a grenade that has just stuck starts from: its first check falls on the first
    // period boundary after it.
    static constexpr float kStuckStartTime = -0.001f;
    // The sphere that meets a moving door or lift.
    static constexpr float kCarrierTouchRadius = 0.1f;
    // Checks more often than this a second are not made, whatever the tuning says.
    static constexpr float kShortestCheckPeriod = 0.001f;
    // The kind of its copies' entries in the projectile table (a mine takes no entry: its
    // copies end by their own flight).
    static constexpr int32_t kTableKind = 4;

    // The mine's tuning (the Mk4's "Grenade" group), read at each use: the checks' period, the
    // bugs' reach and the life after which it wants to go off.
    struct MineTuning {
        float checkTime = 0.25f;
        float checkRadius = 5.0f;
        float checkLife = 60.0f;
        static MineTuning Read();
    };

    // Storage class 2, processed in group 2, a class user, the model shown.
    AIMissileMoritiaMk4Grenade();
    ~AIMissileMoritiaMk4Grenade() override;

    // The class data (the model and the trail's resource); the Mk4 rifle counts itself too.
    static void AddClassUser();
    static void RemoveClassUser();
    static int32_t GetClassUsers();
    static const BlastEffects& GetExplosionEffects();

    // Fires it: owner, place, velocity, time 0, its collision shape, a smoke trail (two puffs at
    // once); the local player of a multiplayer game enters it in the table and announces it.
    void Launch(const Vec3& position, const Vec3& velocity, AIEntity* owner);
    // Another machine's grenade: the same flight, under the firer's id and index; its blast
    // deals no damage and it announces nothing.
    void LaunchRemote(const Vec3& position, const Vec3& velocity, int32_t index, int32_t playerId);
    // The delete call of another machine: moved there, then set off at once (when asked) or
    // deleted.
    void Remove(const Vec3& at, bool explode);

    // A box on every level that bullets meet.
    void BuildCollidables() override;
    // Stuck and live: a piercing round sets it off (a soldier who fired it becomes its owner).
    void ApplyDamage(DamageInfo& damage) override;
    // A moving door or lift that touches it sets it off.
    void OnMoverPreMove(WorldObject* mover) override;
    void OnMoverPostMove(WorldObject* mover) override { OnMoverPreMove(mover); }
    void Process() override;

    // "QUICKSAVE": "GetIsActive", "m_pOwner", "m_Time", "m_Vel", "m_bStuck", "m_bExplode",
    // "m_pSmokeTrail", written and read only in quick saves.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    AIEntity* GetOwner() const;
    float GetTime() const { return m_Time; }
    const Vec3& GetVelocity() const { return m_Vel; }
    bool IsStuck() const { return m_Stuck; }
    bool IsExploding() const { return m_Explode; }
    bool HasExploded() const { return m_Exploded; }
    bool IsRemote() const { return m_Remote; }
    ParticleSystemSmokeTrail* GetSmokeTrail() const;
    int32_t GetNetIndex() const { return m_NetIndex; }
    int32_t GetNetPlayerId() const { return m_NetPlayerId; }

private:
    void Fly(float dt);
    void CheckSurroundings(float dt);
    void Explode(const Vec3& at);
    void Orient(const Vec3& from, const Vec3& to);

    LivePointer<AIEntity> m_Owner;
    float m_Time = 0.0f;
    Vec3 m_Vel{0, 0, 0};
    bool m_Stuck = false;
    bool m_Explode = false;
    bool m_Exploded = false;
    LivePointer<ParticleSystemSmokeTrail> m_SmokeTrail;
    int32_t m_NetIndex = -1;
    int32_t m_NetPlayerId = -1;
    bool m_Remote = false;
    ProjectileSound m_ExplosionSound;
    PQVariableSet* m_QuickSave = nullptr;
};
