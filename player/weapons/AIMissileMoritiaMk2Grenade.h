// AIMissileMoritiaMk2Grenade: the grenade the Mk2 rifle's launcher lobs. It flies under gravity
// with linear drag, trailing smoke, and explodes on the first thing its path crosses, or in the
// air after 10 s; it flies and blasts as the Mk4's grenade does (their tuning, explosion sound
// and smoke are shared). Nothing can hit a flying one: it has no collision shape. Exploded, it
// hides, stops and is deleted 5 s later; its trail is told to stop and go when its puffs have.
//
// In a multiplayer game the local player's grenade enters the projectile table and announces
// itself, and announces its explosion; another machine's grenade arrives as a copy (LaunchRemote)
// that shows the flight and the blast but deals no damage and announces nothing.
//
// Kept pointers: the owner and the trail are live pointers.
#pragma once

#include <array>
#include <cstdint>

#include "core/LivePointer.h"
#include "game/objects/Processable.h"
#include "models/WorldObjectModel.h"
#include "player/weapons/ProjectileSound.h"
#include "resources/ResourcePtr.h"

class AIEntity;
class ParticleSystemSmokeTrail;

class AIMissileMoritiaMk2Grenade : public WorldObjectModel, public Processable {
    PQ_DECLARE_CLASS(AIMissileMoritiaMk2Grenade)
public:
    // This class names its quick-save group plainly.
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE";
    static constexpr const char* kModelName = "AIModel_GrenadeMoritiaMk2";
    static constexpr const char* kSmokeTrailName = "SmokeTrail_Resource_Mk4Grenade";
    static constexpr double kFlightTime = 10.0;
    static constexpr double kDeleteDelay = 5.0;
    // Its explosion: "NB_Resource_BasicExplosion_Control", then "_p1" to "_p6".
    static constexpr int kEffectCount = 7;
    // Its entry in the projectile table: the value 0 (Get never finds it, the entry only
    // reserves the index its end call names) and its own kind.
    static constexpr int32_t kTableValue = 0;
    static constexpr int32_t kTableKind = 2;

    // The grenade's tuning (the Mk4's "Grenade" group), read at each use.
    struct Tuning {
        float drag = 0.6f;
        float blastForce = 50.0f;
        float blastHotspot = 1.5f;
        float blastFalloff = 5.0f;
        static Tuning Read();
    };

    // Storage class 2, processed in group 2, a class user, the model shown; no collision shape.
    AIMissileMoritiaMk2Grenade();
    // In play the trail stops and deletes itself once its puffs are gone.
    ~AIMissileMoritiaMk2Grenade() override;

    // The class data (the model and the trail's resource); the launcher counts itself too.
    static void AddClassUser();
    static void RemoveClassUser();
    static int32_t GetClassUsers();
    static const std::array<ResourceBasePtr, kEffectCount>& GetExplosionEffects();

    // Fires it: owner, place, velocity, time 0, a smoke trail at its matrix (two puffs at once);
    // the local player of a multiplayer game enters it in the table and announces it.
    void Launch(const Vec3& position, const Vec3& velocity, AIEntity* owner);
    // Another machine's grenade: the same flight, entered in this machine's table under the
    // firer's id and index; its blast deals no damage and it announces nothing.
    void LaunchRemote(const Vec3& position, const Vec3& velocity, int32_t index, int32_t playerId);
    // The delete call of another machine: it explodes there (when asked) or just ends.
    void Remove(const Vec3& at, bool explode);

    void BuildCollidables() override {}
    void Process() override;

    // "QUICKSAVE": "GetIsActive", "m_pOwner", "m_Time", "m_Vel", "m_pSmokeTrail", written and
    // read only in quick saves; the trail is attached again after reading.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The owner while it lives.
    AIEntity* GetOwner() const;
    float GetTime() const { return m_Time; }
    const Vec3& GetVelocity() const { return m_Vel; }
    bool HasExploded() const { return m_Exploded; }
    ParticleSystemSmokeTrail* GetSmokeTrail() const;
    int32_t GetNetIndex() const { return m_NetIndex; }
    int32_t GetNetPlayerId() const { return m_NetPlayerId; }

private:
    void Explode(const Vec3& at);
    void StartTrail();
    void Orient(const Vec3& from, const Vec3& to);

    LivePointer<AIEntity> m_Owner;
    float m_Time = 0.0f;
    Vec3 m_Vel{0, 0, 0};
    LivePointer<ParticleSystemSmokeTrail> m_SmokeTrail;
    int32_t m_NetIndex = -1;
    int32_t m_NetPlayerId = -1;
    bool m_Remote = false;
    bool m_Exploded = false;
    ProjectileSound m_ExplosionSound;
    PQVariableSet* m_QuickSave = nullptr;
};
