// AIMissileTigerSpit: the fireball spat by the tiger spit and by the blaster. Launched at a
// point towards an aim point, it flies straight on at the tiger spit's bolt speed ("Bolt" /
// "Speed") and bursts at the first thing it meets, with the blast its spitter gave it (force,
// hot spot, fall-off) sparing the spitter. The spitter's fireball dust glows where it bursts and
// its smoke trail follows it (each only when the spitter named one that exists). It keeps its
// owner and trail by live pointer and deletes itself after the burst or after kMaxFlightTime.
#pragma once

#include <cstdint>

#include "ai/bugs/BugMissileFlight.h"
#include "core/LivePointer.h"
#include "core/Watcher.h"
#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "particles/resources/ResourceParticleDustEx.h"
#include "particles/resources/ResourceParticlePlasmaSplash.h"
#include "particles/resources/ResourceParticleSmokeTrail.h"
#include "resources/ResourcePtr.h"

class AIEntity;

class AIMissileTigerSpit : public GameObject, public Processable, public Watchable {
    PQ_DECLARE_CLASS(AIMissileTigerSpit)
public:
    static constexpr int kSpeedValue = 249;
    // A spit that met nothing by then bursts where it is.
    static constexpr double kMaxFlightTime = 10.0;

    // As the builder makes it: no effects.
    AIMissileTigerSpit();
    AIMissileTigerSpit(const ResourcePtr<ResourceParticleDustEx>& fireball,
                       const ResourcePtr<ResourceParticleSmokeTrail>& smokeTrail);
    // A trail still puffing is let go: it fades out on its own.
    ~AIMissileTigerSpit() override;

    void SetBlast(float force, float hotSpot, float fallOff);
    // Off it goes from the position towards the aim point; a zero aim flies nowhere and
    // bursts at once.
    void Launch(const Vec3& position, const Vec3& aimPoint, AIEntity* owner);
    void Process() override;

    bool IsLaunched() const { return m_Launched; }
    bool HasBurst() const { return m_Burst; }
    const Vec3& GetPosition() const { return m_Flight.position; }
    const Vec3& GetVelocity() const { return m_Flight.velocity; }
    const Vec3& GetBurstPoint() const { return m_BurstPoint; }
    float GetBlastForce() const { return m_Force; }
    AIEntity* GetOwner() const { return m_Owner.Get(); }
    ParticleSystemSmokeTrail* GetSmokeTrail() const { return m_Trail.Get(); }

    // Spits launched and bursts made so far, program-wide.
    static uint64_t GetLaunchCount() { return s_LaunchCount; }
    static uint64_t GetBurstCount() { return s_BurstCount; }

protected:
    // The tuning index of the flight speed; the firefly's fireball flies at its own.
    int m_SpeedValue = kSpeedValue;
    // The splash its burst throws, by resource name; none for the spit.
    const char* m_SplashName = nullptr;

private:
    void Burst(const Vec3& at, const Vec3& normal);

    ResourcePtr<ResourceParticleDustEx> m_Fireball;
    ResourcePtr<ResourceParticleSmokeTrail> m_SmokeTrail;
    ResourcePtr<ResourceParticlePlasmaSplash> m_Splash;
    BugMissileFlight m_Flight;
    Matrix44 m_Frame;  // where the trail's nozzle is
    LivePointer<AIEntity> m_Owner;
    LivePointer<ParticleSystemSmokeTrail> m_Trail;
    Vec3 m_BurstPoint{0, 0, 0};
    float m_Force = 0.0f;
    float m_HotSpot = 0.0f;
    float m_FallOff = 0.0f;
    bool m_Launched = false;
    bool m_Burst = false;

    static inline uint64_t s_LaunchCount = 0;
    static inline uint64_t s_BurstCount = 0;
};
