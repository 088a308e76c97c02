// AIWeaponSpawner: a level object that keeps a weapon of one type lying at its place. At the
// start of the level it makes the weapon at its own matrix; each time that weapon is taken (a
// human picks it up) or destroyed while the level plays, it queues a new one after a random
// delay between its two bounds, as often as its total allows (a negative total never runs
// out). The respawn is an event of the game's queue, EventAIWeaponSpawner_Spawn, so a quick
// save keeps it with the spawner it serves.
//
// Properties: "Position", "Angle" (degrees: pitch x, yaw y, roll z; read with 0.017452007 a
// degree and written back with 57.3, the level tools' pair), "WeaponType", "TotalNumber",
// "RespawnDelayMin", "RespawnDelayMax" and the group "QUICKSAVE_AIWeaponSpawner" ("m_pWeapon").
#pragma once

#include "ai/AITypes.h"
#include "core/LivePointer.h"
#include "game/objects/Event.h"
#include "world/WorldObjectMatrix.h"

class AIWeapon;
class EventAIWeaponSpawner_Spawn;

class AIWeaponSpawner : public WorldObjectMatrix {
    PQ_DECLARE_CLASS(AIWeaponSpawner)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_AIWeaponSpawner";
    static constexpr float kRadiansPerDegree = 0.017452007f;
    static constexpr float kDegreesPerRadian = 57.3f;

    // The class each weapon type is made of ("AIWeaponMoritiaMk4" for 0 ...), none beyond the
    // nine a spawner can place.
    static const char* GetWeaponClassName(int32_t type);
    // A new weapon of the type through its class's builder: none for a type without a class, or
    // a class not linked into the program.
    static AIWeapon* MakeWeapon(int32_t type);

    // Storage class 2, the identity matrix, a Moritia Mk4 without limit every 10 s.
    AIWeaponSpawner();
    ~AIWeaponSpawner() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    const Matrix44& GetMatrix() const override { return m_Matrix; }
    Matrix44& GetMatrix() override { return m_Matrix; }
    // The box of size 1 round the spawner's position.
    void UpdateBounds() override;
    // The first weapon, unless the total is 0, a weapon already lies here or one is on its way.
    void StartInPlay() override;

    // Makes the weapon of the type at the spawner's matrix and records it; a type without a
    // class makes nothing and uses up nothing.
    void Spawn();
    // The placed weapon was taken: forgotten, and the next one queued while the total allows.
    void OnWeaponTaken();

    eAIWeaponType GetWeaponType() const { return m_WeaponType; }
    void SetWeaponType(eAIWeaponType type) { m_WeaponType = type; }
    int32_t GetTotalNumber() const { return m_TotalNumber; }
    void SetTotalNumber(int32_t total) { m_TotalNumber = total; }
    double GetRespawnDelayMin() const { return m_RespawnDelayMin; }
    double GetRespawnDelayMax() const { return m_RespawnDelayMax; }
    void SetRespawnDelays(double minimum, double maximum) {
        m_RespawnDelayMin = minimum;
        m_RespawnDelayMax = maximum;
    }
    // The weapon lying here now (none once taken or destroyed).
    AIWeapon* GetWeapon() const;
    // The respawn on its way, none when nothing is queued.
    EventAIWeaponSpawner_Spawn* GetPendingSpawn() const;
    // (pitch, yaw, roll) in degrees from the matrix, as "Angle" is written back.
    static Vec3 DegreesOf(const Matrix44& m);

private:
    friend class EventAIWeaponSpawner_Spawn;
    // Links the weapon to this spawner, so that taking it tells the spawner.
    void Adopt(AIWeapon* weapon);

    Matrix44 m_Matrix;
    eAIWeaponType m_WeaponType = AIWT_MORITIA_MK4;
    int32_t m_TotalNumber = -1;
    double m_RespawnDelayMin = 10.0;
    double m_RespawnDelayMax = 10.0;
    LivePointer<AIWeapon> m_Weapon;
    LivePointer<EventAIWeaponSpawner_Spawn> m_Pending;
    PQVariableSet* m_QuickSave = nullptr;
};

// The respawn of one spawner's weapon; a spawner gone by then spawns nothing.
class EventAIWeaponSpawner_Spawn : public Event {
    PQ_DECLARE_CLASS(EventAIWeaponSpawner_Spawn)
public:
    EventAIWeaponSpawner_Spawn() = default;
    // Queued at that game time for the spawner.
    EventAIWeaponSpawner_Spawn(AIWeaponSpawner* spawner, double fireTime);

    void DeclareVariables() override;
    // "m_pSpawner" read back, and the spawner told that its respawn is on its way.
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute() override;

    // The spawner while it lives and is one.
    AIWeaponSpawner* GetSpawner() const { return m_Spawner.Get(); }

private:
    LivePointer<AIWeaponSpawner> m_Spawner;
};
