// ParticleSystemTracerFire: the tracers a gun draws from its muzzle towards where each shot
// struck. Each accepted shot becomes one line streak flying at the resource's "Speed" from the
// shot's start to its end, "Length" long, and it dies once it has covered the distance. A shot
// within 1 / "NumPerSecond" seconds of the last accepted one is refused (no rate at all: none
// ever fires), and the clock of the last shot starts at 0, so the first shots of a session wait
// that long too. A shot fired with a muzzle matrix attached takes its first step from the
// muzzle's present place along the gun's z axis, so the streak leaves the barrel even when the
// gun moved since the shot was traced.
//
// The streaks live in one pool, recycled in place. Every accepted tracer is counted.
#pragma once

#include <cstdint>
#include <string>

#include "game/objects/GameObject.h"
#include "particles/resources/ResourceParticleTracerFire.h"
#include "particles/systems/ParticlePool.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class ParticleSystemTracerFire : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemTracerFire)
public:
    // One accepted shot as it was asked for.
    struct Tracer {
        Vec3 from;
        Vec3 to;
        Vec3 muzzle;  // the offset carried by the matrix
        double time = 0.0;
    };

    // Storage class 3, no tracer, last shot at 0, bound to "MoritiaTracerFire_Resource_Mk4".
    ParticleSystemTracerFire();

    // Nothing is declared, read or written: tracers live with their gun.
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    void UpdateBounds() override {}

    // Binds the resource of that name; the template streak takes its render type and colour.
    void SetResourceByName(const std::string& name);
    const ResourcePtr<ResourceParticleTracerFire>& GetResourceRef() const { return m_Resource; }
    void SetPosition(const Vec3& position) override { m_Position = position; }
    Vec3 GetPosition() const override { return m_Position; }

    // A shot from `start` to `end` whose first step leaves the muzzle at `offset` in `matrix`'s
    // frame (the caller keeps the matrix alive); false when the rate refused it.
    bool Fire(const Vec3& start, const Vec3& end, const Vec3& offset, const Matrix44* matrix);
    // The same shot with no muzzle attached.
    bool LaunchTracer(const Vec3& start, const Vec3& end);

    void Process() override;
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    const ParticlePool<ParticleLine>& GetTracers() const { return m_Tracers; }
    size_t GetLiveCount() const { return m_Tracers.GetLiveCount(); }

    uint64_t GetFireCount() const { return m_FireCount; }
    const Tracer& GetLastTracer() const { return m_Last; }
    static uint64_t GetTotalFireCount() { return s_TotalFires; }

private:
    bool RateAllows(double now) const;
    void Launch(const Vec3& start, const Vec3& end, double now);

    ResourcePtr<ResourceParticleTracerFire> m_Resource;
    ParticlePool<ParticleLine> m_Tracers;
    ParticleLine m_Template;
    double m_LastFireTime = 0.0;
    Vec3 m_MuzzleOffset{0, 0, 0};
    const Matrix44* m_Matrix = nullptr;  // not owned
    Vec3 m_Position{0, 0, 0};
    Tracer m_Last;
    uint64_t m_FireCount = 0;
    static uint64_t s_TotalFires;
};
