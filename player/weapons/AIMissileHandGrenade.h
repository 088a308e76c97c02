// AIMissileHandGrenade: a hand grenade in flight or lying on the ground. The player's
// first-person grenade and the soldiers' throws make one and Launch it; another machine's throw
// arrives as a call that launches a copy. It flies under gravity in sub-steps of at most one
// radius, bounces (keeping a share of its tangential speed and losing some normal speed), rolls
// with drag and turns like a rolling ball. Once its fuse has run out it explodes, in a
// single-player game only while no player and no visible soldier stands within the safe radius
// (checked once a period); a grenade kept waiting for "ActiveTime" becomes a hand-grenade pickup
// that keeps its velocity. A bullet, heat or blast hit sets it off at once.
//
// This is also the frame every projectile follows: its own flight in Process, a collider against
// the world, and at its end particles, a sound, a blast, hiding, no more processing and its
// deletion queued for later (so that the sound and the blast outlive it).
//
// Kept pointers: the owner (the thrower, later the human whose damage set it off) is a live
// pointer, so a thrower that died counts as none.
#pragma once

#include <array>
#include <cstdint>

#include "core/LivePointer.h"
#include "game/objects/Processable.h"
#include "models/WorldObjectModel.h"
#include "player/weapons/ProjectileSound.h"
#include "resources/ResourcePtr.h"

class AIEntity;

// The hand grenade's tuning ("TDS_handGrenade").
struct HandGrenadeTuning {
    float radius = 0.1f;
    float bounceNormalLoss = 5.0f;
    float bounceParallelVel = 0.75f;
    float rollingDrag = 2.5f;
    float activeTime = 10.0f;
    float checkDelay = 0.1f;
    float force = 100.0f;
    float hotSpot = 3.5f;
    float fallOff = 6.0f;
    float safePlayer = 12.0f;
    float safeHuman = 6.0f;
    // Ids 1325 to 1335 now; a check period of 0 or less (or not a number) reads 0.001.
    static HandGrenadeTuning Read();
    // The flight's four (1325 to 1328) alone; the rest keep their defaults.
    static HandGrenadeTuning ReadMovement();
    // Read as it stands this frame: the values of a frame's first call, kept for the frame's
    // other grenades while no tuning value changes; each new frame of the session's clock reads
    // again (the player's difficulty may have changed), and without a clock every call reads.
    static const HandGrenadeTuning& ReadForFrame();
};

class AIMissileHandGrenade : public WorldObjectModel, public Processable {
    PQ_DECLARE_CLASS(AIMissileHandGrenade)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIMissileHandGrenade";
    static constexpr const char* kModelName = "AIModel_HandGrenade_3rd";
    static constexpr const char* kExplodeSound = "SndExplodeHandGrenade";
    static constexpr const char* kThrowSound = "SndThrowGrenade";
    static constexpr const char* kPickupResource = "AmmoPickupResource_HandGrenade_1";
    // A frame runs at most this many sub-steps, the last taking the time left: a radius of 0 or
    // a huge velocity cannot hang it.
    static constexpr int kMaxSubSteps = 256;
    static constexpr double kDeleteDelay = 3.0;
    // The explosion's blast: "NB_Resource_HandGrenadeExplosion_Control", then "_p1" to "_p6".
    static constexpr int kEffectCount = 7;

    // Storage class 2, processed in group 2, a class user; the model shown; the explosion and
    // throw sounds made.
    AIMissileHandGrenade();
    ~AIMissileHandGrenade() override;

    // The class data (the model and the two sounds), loaded by the first user; the soldiers'
    // class data counts itself too, so that their grenades are ready.
    static void AddClassUser();
    static void RemoveClassUser();
    static int32_t GetClassUsers();
    // The explosion's start-up references, made by name on the first call (the application
    // asks while it starts).
    static const std::array<ResourceBasePtr, kEffectCount>& GetExplosionEffects();

    // Throws it: the box of the radius, the owner kept, placed, the velocity, the fuse, the
    // normal up, not rolling; the local player of a multiplayer game announces it; the throw
    // sound plays and the flight sound starts.
    void Launch(AIEntity* owner, const Vec3& position, const Vec3& velocity, double fuse);
    // Another machine's throw, as its call gives it.
    void LaunchFromNet(const Vec3& position, const Vec3& velocity, float fuse, AIEntity* owner);
    // Bullets hit it (one box shape on every level) until it explodes.
    void BuildCollidables() override;
    // Pierce, blast or heat above 0 sets it off (a human aggressor becomes the owner); nothing
    // once exploded.
    void ApplyDamage(DamageInfo& damage) override;
    // Hidden, inactive, deleted in 3 s: the blast's particles, the damage, the explosion sound.
    void Explode(const Vec3& at, float strength);
    // The multiplayer delete: hidden, inactive, deleted in 3 s; exploded with strength 0 when
    // asked.
    void Remove(const Vec3& at, bool explode);
    void SetPositionAndVelocity(const Vec3& position, const Vec3& velocity);
    void Process() override;

    // "QUICKSAVE_AIMissileHandGrenade": "GetIsActive", "m_pOwner", "m_Time", "m_Vel",
    // "m_bRolling", "m_Normal", "m_bExploded", written and read only in quick saves.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The owner while it lives.
    AIEntity* GetOwner() const;
    float GetTime() const { return m_Time; }
    const Vec3& GetVelocity() const { return m_Vel; }
    bool IsRolling() const { return m_Rolling; }
    const Vec3& GetNormal() const { return m_Normal; }
    bool HasExploded() const { return m_Exploded; }
    // How many sub-steps the last frame took.
    int GetLastSubSteps() const { return m_LastSubSteps; }
    void SetNetPlayerId(int32_t id) { m_NetPlayerId = id; }
    int32_t GetNetPlayerId() const { return m_NetPlayerId; }
    ProjectileSound& GetExplosionSound() { return m_ExplosionSound; }
    ProjectileSound& GetThrowSound() { return m_ThrowSound; }
    ProjectileSound& GetFlightSound() { return m_FlightSound; }

private:
    // One frame of flight from the position it lies at: sub-steps, bounces and rolling; the
    // position reached.
    Vec3 Fly(float dt, const HandGrenadeTuning& tuning, const Vec3& from);
    void Turn(float dt, float radius, const Vec3& at);
    // After the fuse: explodes once a check period, unless someone stands within the safe
    // radius (single player); a grenade kept waiting too long becomes a pickup.
    void CheckFuse(float dt, const Vec3& at, const HandGrenadeTuning& tuning);
    bool IsAreaClear(const Vec3& at, const HandGrenadeTuning& tuning) const;
    void BecomePickup(const Vec3& at);
    void SendFired(const Vec3& position, const Vec3& velocity, float fuse);

    LivePointer<AIEntity> m_Owner;
    float m_Time = 0.0f;
    Vec3 m_Vel{0, 0, 0};
    bool m_Rolling = false;
    Vec3 m_Normal{0, 1, 0};
    bool m_Exploded = false;
    int32_t m_NetPlayerId = 0;
    int m_LastSubSteps = 0;
    ProjectileSound m_ExplosionSound;
    ProjectileSound m_ThrowSound;
    ProjectileSound m_FlightSound;
    PQVariableSet* m_QuickSave = nullptr;
};
