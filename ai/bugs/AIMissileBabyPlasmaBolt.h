// AIMissileBabyPlasmaBolt: the plasma bolt the baby plasma bug lobs from its abdomen. Launched
// at a start point towards an aimed point, it flies straight there at the bolt speed of the
// bug's tuning ("Bolt"/"Speed") and bursts at the first thing its path hits or, failing that, at
// the point: a blast of the bug's "Bolt" force, hot spot and fall-off that spares the bug that
// fired it. It plays the fire and burst sounds of the bug's effect resource, keeps no pointer
// to anything but its owner (checked alive), and deletes itself after its burst.
//
// Its look is sized by the effect resource's "ScaleFactor": the intensity of its four smoke
// trails, the scale of the splash it bursts in, and the factor on the plasma resource's light
// range for the light it carries while dynamic lights are on. Without the resource it has no
// trails, no light and a splash of scale 1; without the plasma resource, no light.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "core/LivePointer.h"
#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "platform/math/MathTypes.h"
#include "world/Collider.h"

class AIEntity;
class AudioPlayable;
class ParticleSystemSmokeTrail;
class ResourceSound;
class WorldObjectLight;

class AIMissileBabyPlasmaBolt : public GameObject, public Processable {
    PQ_DECLARE_CLASS(AIMissileBabyPlasmaBolt)
public:
    static constexpr int kBlastForceValue = 664;
    static constexpr int kBlastHotSpotValue = 665;
    static constexpr int kBlastFallOffValue = 666;
    static constexpr int kSpeedValue = 687;
    // A bolt that has not arrived by then bursts where it is, whatever its speed.
    static constexpr double kMaxFlightTime = 30.0;
    static constexpr int kTrailCount = 4;
    // The trails' resources, by name, in the order they are made.
    static constexpr std::array<const char*, kTrailCount> kTrailNames = {
        "SmokeTrail_Resource_BabyPlasmaBolt_1", "SmokeTrail_Resource_BabyPlasmaBolt_2",
        "SmokeTrail_Resource_BabyPlasmaBolt_3", "SmokeTrail_Resource_BabyPlasmaBolt_4"};

    // Not launched; not saved with the level.
    AIMissileBabyPlasmaBolt();
    ~AIMissileBabyPlasmaBolt() override;

    // Starts the flight and the fire sound, which flies with the bolt and stops at its burst.
    // `direction` is where the muzzle points (kept for the look of the launch); the bolt
    // itself heads for the target point.
    void Launch(const Vec3& start, const Vec3& direction, const Vec3& target, AIEntity* owner);

    // The flight of one frame: the segment flown is tested against the world (sparing the
    // owner); a hit, or the arrival, bursts the bolt.
    void Process() override;

    bool IsLaunched() const { return m_Launched; }
    bool HasBurst() const { return m_Burst; }
    const Vec3& GetPosition() const { return m_Position; }
    const Vec3& GetTarget() const { return m_Target; }
    const Vec3& GetBurstPoint() const { return m_BurstPoint; }
    double GetArrivalTime() const { return m_ArrivalTime; }
    AIEntity* GetOwner() const;
    // Its trails (none before its first launch, nor after its burst) and its light.
    ParticleSystemSmokeTrail* GetTrail(int trail) const;
    WorldObjectLight* GetLight() const;
    // The fire sound while it flies (none before its launch and after its burst).
    AudioPlayable* GetFireSound() const { return m_FireSound; }

    // Bolts launched and bursts made by every bolt so far (counts for the program's statistics
    // and the tests).
    static uint64_t GetLaunchCount() { return s_LaunchCount; }
    static uint64_t GetBurstCount() { return s_BurstCount; }

    // Where and when the last bursts were, as far as the nearest player stood from each (-1
    // with no player): the level's own record, for the scripted runs that ask what the fight
    // held. A burst of a session whose clock has started again clears the older ones.
    struct BurstRecord {
        double time = 0.0;  // session game time
        float playerDistance = -1.0f;
    };
    static constexpr size_t kBurstRecords = 64;
    static const std::deque<BurstRecord>& GetBurstRecords() { return s_BurstRecords; }

private:
    // Bursts at the point, splashing off the struck surface's normal when it has one.
    void Burst(const Vec3& at, const Vec3* normal);
    static void PlayAt(ResourceSound* sound, const Vec3& at);
    // Trails made on the first launch and sized, the light made (if lights are on) and set.
    void SetUpLook(const Vec3& at);
    // The trails let go to fade on their own, the light deleted.
    void EndLook();
    // The fire sound stopped and handed back.
    void StopFireSound();

    Vec3 m_Start{0, 0, 0};
    Vec3 m_Target{0, 0, 0};
    Vec3 m_Position{0, 0, 0};
    Vec3 m_BurstPoint{0, 0, 0};
    Vec3 m_Direction{0, 0, 1};
    double m_LaunchTime = 0.0;
    double m_ArrivalTime = 0.0;
    LivePointer<AIEntity> m_Owner;
    bool m_Launched = false;
    bool m_Burst = false;
    Collider m_Ray;
    Matrix44 m_Frame;  // where the trails' nozzle is
    std::array<LivePointer<ParticleSystemSmokeTrail>, kTrailCount> m_Trails;
    LivePointer<WorldObjectLight> m_Light;
    AudioPlayable* m_FireSound = nullptr;  // the bolt's own, from its launch to its burst

    static inline uint64_t s_LaunchCount = 0;
    static inline uint64_t s_BurstCount = 0;
    static inline std::deque<BurstRecord> s_BurstRecords;
};
