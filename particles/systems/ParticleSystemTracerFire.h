// ParticleSystemTracerFire: the tracer a bullet weapon draws from its muzzle to where the shot
// ended. The weapon binds its particle resource by name and fires one tracer per shot, unless
// the last one is younger than one over the resource's rate (its "Rate", tracers a second; a
// resource without one does not limit them), so a fast gun shows a tracer only every few
// shots.
//
// It binds the resource, applies the rate and records every tracer fired (from, to, the muzzle
// in the weapon's frame, the game time) and counts them; it draws nothing itself (the tracer
// particle resource holds the look).
#pragma once

#include <cstdint>
#include <string>

#include "game/objects/GameObject.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class ParticleSystemTracerFire : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemTracerFire)
public:
    struct Tracer {
        Vec3 from;
        Vec3 to;
        Vec3 muzzle;  // the offset carried by the matrix
        double time = 0.0;
    };

    // Made at run time by its weapon: storage class 3, no resource, none fired yet.
    ParticleSystemTracerFire();

    void SetResourceByName(const std::string& name) { m_Resource.SetByName(name); }
    const ResourceBasePtr& GetResourceRef() const { return m_Resource; }
    void SetPosition(const Vec3& position) override { m_Position = position; }
    Vec3 GetPosition() const override { return m_Position; }

    // One tracer from the point to the point; false (nothing fired) while the last one is
    // younger than one over the rate.
    bool Fire(const Vec3& from, const Vec3& to, const Vec3& offset, const Matrix44& matrix);
    // Tracers a second: the resource's "Rate" when it has one (0: no limit).
    float GetRate() const;

    uint64_t GetFireCount() const { return m_FireCount; }
    const Tracer& GetLastTracer() const { return m_Last; }
    static uint64_t GetTotalFireCount() { return s_TotalFires; }

private:
    ResourceBasePtr m_Resource;
    Vec3 m_Position;
    Tracer m_Last;
    bool m_Fired = false;
    uint64_t m_FireCount = 0;
    static uint64_t s_TotalFires;
};
