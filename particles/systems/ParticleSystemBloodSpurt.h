// ParticleSystemBloodSpurt: the blood where a soldier is hit. One start throws two groups of
// droplets from the point, a directed spurt and a looser spray, which fly, fall, change size and
// fade each on its own life; one time in four it also predicts where the blood meets the
// terrain and schedules a splat decal (an EventDecal) for that moment. Once started it lives on
// its own, nobody holds it: it deletes itself in the first frame with no droplet left.
//
// Every spurt takes its tuning from the shared resource "BloodSpurt_Resource_Human"; without
// it a spurt has no droplets and goes at its first frame. All its randomness comes from the
// particles' own generator, so a fight plays the same however much blood it spills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "particles/resources/ResourceParticleBlood.h"
#include "particles/systems/ParticlePool.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"

class ParticleType;
class ResourceDecal;

class ParticleSystemBloodSpurt : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemBloodSpurt)
public:
    // A group's values, as the resource gives them.
    using Kind = ResourceParticleBloodSpurt::Kind;
    struct Tuning {
        ParticleType* type = nullptr;  // not owned
        ParticleTexRect texture;
        Kind spurt{0xFFFFFFFFu, 0, 0.1f, 0.1f, 1.0f, 10.0f, 1.0f, 1.0f};
        Kind spray{0xFFFFFFFFu, 0, 0.1f, 0.1f, 1.0f, 1.0f, 1.0f, 1.0f};
        ResourceDecal* splats[4] = {nullptr, nullptr, nullptr, nullptr};  // not owned
    };
    // The droplets one group may launch per start.
    static constexpr int32_t kMaxLaunch = 1024;
    // Gravity 1 pulls this many units per second, per second.
    static constexpr float kGravityScale = 10.0f;

    // Tuned from the shared resource and its splat decals (no droplets when it is missing); box
    // (-1, -1, -1)..(1, 1, 1); never saved.
    ParticleSystemBloodSpurt();
    ~ParticleSystemBloodSpurt() override;

    // The tuning of the shared resource "BloodSpurt_Resource_Human" and of the decals
    // "ResourceDecal_HBldSplat1".."4", or the empty tuning when the resource is not there.
    static Tuning SharedTuning();
    void SetTuning(const Tuning& tuning);
    const Tuning& GetTuning() const { return m_Tuning; }

    // What a hit calls on the spurt it has just made: the start is recorded (GetLastSpurt) and
    // both groups launched. Non-finite values start nothing, and the spurt goes at its first
    // frame.
    void Start(const Vec3& position, const Vec3& direction);
    // Launches both groups from the position and maybe schedules a splat, unrecorded.
    void Launch(const Vec3& position, const Vec3& direction);
    // The droplets age, fall, move, resize and fade; the dead ones go; with none left the
    // system queues its own deletion.
    void Process() override;
    void UpdateBounds() override {}

    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    // The splat a drop thrown from the point at the velocity (under gravity 10) makes: the
    // first terrain it meets within two half-second segments. False when it meets none. `ahead`
    // is the time from now, `normal` the drop's way reversed.
    bool PredictSplat(const Vec3& position, const Vec3& velocity, Vec3& point, Vec3& normal, double& ahead);

    const ParticlePool<ParticleMoving>& GetSpurt() const { return m_Spurt; }
    const ParticlePool<ParticleMoving>& GetSpray() const { return m_Spray; }

    // The last start a hit made: where, which way and how fast, at what game time.
    struct StartRecord {
        Vec3 position{0, 0, 0};
        Vec3 velocity{0, 0, 0};
        double time = 0.0;
        std::string resource;  // the blood spurt resource read, empty when there was none
        int32_t fast = 0;      // droplets along the direction ("Spurt" / "LaunchNum"), as launched
        int32_t slow = 0;      // droplets around it ("Spray" / "LaunchNum"), as launched
    };
    static const StartRecord& GetLastSpurt() { return s_Last; }
    static uint64_t GetTotalStartCount() { return s_TotalStarts; }
    // The systems alive now, program-wide.
    static size_t GetLiveCount() { return s_Live; }
    static uint64_t GetSplatCount() { return s_Splats; }

protected:
    // A ray from one point to the other against the terrain alone; the hit point on a hit.
    virtual bool ProbeTerrain(const Vec3& from, const Vec3& to, Vec3& point);

private:
    void Mirror(ParticleMoving& particle) const;
    void Age(ParticlePool<ParticleMoving>& pool, const Kind& kind, float step, bool& first);

    Tuning m_Tuning;
    ParticleMoving m_SpurtTemplate;
    ParticleMoving m_SprayTemplate;
    ParticlePool<ParticleMoving> m_Spurt;
    ParticlePool<ParticleMoving> m_Spray;
    bool m_Ending = false;
    static StartRecord s_Last;
    static inline uint64_t s_TotalStarts = 0;
    static inline uint64_t s_Splats = 0;
    static inline size_t s_Live = 0;
};
