// AIMissileCliffMite: the shard a cliff mite spits. It flies straight along its launch
// direction at the mite's "Missile" "Speed" for at most "Missile" "Life" seconds; the first
// thing it meets takes one pierce (soft) hit of "Missile" "Damage" times the factor the mite
// gave it, by the mite, and the shard is gone. One that meets nothing simply ends. The class
// counts its users (the mites' class data): the last one out lets its shared data go.
#pragma once

#include <cstdint>

#include "ai/bugs/BugMissileFlight.h"
#include "core/LivePointer.h"
#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"

class AIEntity;

class AIMissileCliffMite : public GameObject, public Processable {
    PQ_DECLARE_CLASS(AIMissileCliffMite)
public:
    static constexpr int kSpeedValue = 410;
    static constexpr int kLifeValue = 411;
    static constexpr int kDamageValue = 412;

    // As the builder makes it: factor 1.
    AIMissileCliffMite() : AIMissileCliffMite(1.0f) {}
    explicit AIMissileCliffMite(float damageFactor);
    ~AIMissileCliffMite() override = default;

    // Off along the direction (made unit; none flies nowhere and ends at its life).
    void Launch(const Vec3& position, const Vec3& direction, AIEntity* owner);
    void Process() override;

    float GetDamageFactor() const { return m_DamageFactor; }
    // The hit the shard deals: "Damage" times the factor.
    float GetDamage() const;
    bool IsLaunched() const { return m_Launched; }
    bool HasEnded() const { return m_Ended; }
    bool HasHit() const { return m_Hit; }
    const Vec3& GetPosition() const { return m_Flight.position; }
    const Vec3& GetVelocity() const { return m_Flight.velocity; }
    AIEntity* GetOwner() const { return m_Owner.Get(); }

    // The class's users.
    static void AddUser();
    static void RemoveUser();
    static int GetUserCount() { return s_Users; }
    // Shards launched and hits dealt so far, program-wide.
    static uint64_t GetLaunchCount() { return s_LaunchCount; }
    static uint64_t GetHitCount() { return s_HitCount; }

private:
    void End();

    BugMissileFlight m_Flight;
    LivePointer<AIEntity> m_Owner;
    float m_DamageFactor = 1.0f;
    double m_EndTime = 0.0;
    bool m_Launched = false;
    bool m_Ended = false;
    bool m_Hit = false;

    static inline int s_Users = 0;
    static inline uint64_t s_LaunchCount = 0;
    static inline uint64_t s_HitCount = 0;
};
