// DustSteps: the steps the dust systems (plain dust, terrain dust, the burst dust and the ring)
// take alike: mirroring a new particle's picture, the centred random draws a kick-up is made of,
// how far an emitter's clock is behind, the size and fade curves, the per-frame ageing pass and
// the bound variables of their kick-up box. Each step draws from the particle generator exactly
// as many times, and in the same order, as its callers always did: the campaign replays the
// particle sequence.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/PQVariableTemplate.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"

// One draw picks which way the picture is mirrored: bit 0 across, bit 1 up and down.
inline void DustFlipPicture(Particle& particle, float minU, float maxU, float minV, float maxV) {
    const uint32_t flip = ParticleRandomR250();
    particle.m_U0 = (flip & 1u) ? minU : maxU;
    particle.m_U1 = (flip & 1u) ? maxU : minU;
    particle.m_V0 = (flip & 2u) ? minV : maxV;
    particle.m_V1 = (flip & 2u) ? maxV : minV;
}

// Three draws, x first, each read as 0.5 - unit: a point in the unit box about the origin.
inline Vec3 DustCentredDraws() {
    Vec3 d;
    d.x = 0.5f - ParticleRandomUnit();
    d.y = 0.5f - ParticleRandomUnit();
    d.z = 0.5f - ParticleRandomUnit();
    return d;
}

// A kick-up velocity: the base with each axis pushed by up to half the spread either way.
inline Vec3 DustSpreadVelocity(const Vec3& base, float spread) {
    const Vec3 d = DustCentredDraws();
    return {base.x + d.x * spread, base.y + d.y * spread, base.z + d.z * spread};
}

// How many particles an emitter owes since `last` at `rate` a second, at most `cap`. A
// millionth of a particle of slack: "two intervals back" must give two, not the one that
// time - (time - 2 / rate) rounded below 2 would truncate to.
inline double DustDue(double time, double last, double rate, double cap) {
    return std::clamp(std::trunc((time - last) * rate + 1e-6), 0.0, cap);
}

// Grows fast and settles: 0 at birth, 1 at the end of life, over the life fraction t.
inline float DustGrowth(float t) {
    return 1.0f - (1.0f - t) * (1.0f - t);
}

// The colour's own alpha scaled by `fade` (never below zero), its RGB kept.
inline uint32_t DustFaded(uint32_t colour, float fade) {
    return (uint32_t(std::max(float(colour >> 24) * fade, 0.0f)) << 24) | (colour & 0x00FFFFFFu);
}

// Ages every live particle of `pool`: `age(p)` gives its new age; one that reaches `life` is
// killed, the others keep the age and are moved by `move(p, age, age / life)`. The system's
// bounds are rebuilt around where the live ones end up.
template <class Pool, class Age, class Move>
void DustAgeParticles(ParticleSystemActor& system, Pool& pool, float life, Age&& age, Move&& move) {
    bool first = true;
    for (size_t i = pool.GetFirstLive(), end = pool.GetSize(); i < end; ++i) {
        auto& p = pool[i];
        const float a = age(p);
        if (!(a < life)) {
            pool.Kill(i);
            continue;
        }
        p.m_Time = a;
        move(p, a, a / life);
        if (first) {
            system.ResetBounds(p.m_Position);
            first = false;
        } else {
            system.GrowBounds(p.m_Position);
        }
    }
}

// A float variable bound to `field`, added to `set`.
inline PQVariableFloat* DustBoundFloat(PQVariableSet* set, const char* name, float* field) {
    auto* variable = new PQVariableFloat(name, *field);
    variable->Bind(field);
    set->Add(variable);
    return variable;
}

// A group of three bound floats, x, y and z, added to `set`.
inline void DustBoundVector(PQVariableSet* set, const char* name, Vec3* field) {
    auto* group = new PQVariableSet(name);
    DustBoundFloat(group, "x", &field->x);
    DustBoundFloat(group, "y", &field->y);
    DustBoundFloat(group, "z", &field->z);
    set->Add(group);
}

// The emitter timing the dust systems keep as float variables: its kick-up rate, how long it
// stays active and its start delay; each read from `set` where the set has it.
inline void ReadDustTiming(PQVariableSet* set, double& rate, double& timeActive, double& startDelay) {
    if (auto* variable = set->FindAs<PQVariableFloat>("KickupRate")) rate = double(variable->Get());
    if (auto* variable = set->FindAs<PQVariableFloat>("TimeActive")) timeActive = double(variable->Get());
    if (auto* variable = set->FindAs<PQVariableFloat>("StartDelay")) startDelay = double(variable->Get());
}

inline void WriteDustTiming(PQVariableSet* set, double rate, double timeActive, double startDelay) {
    if (auto* variable = set->FindAs<PQVariableFloat>("KickupRate")) variable->SetValue(float(rate));
    if (auto* variable = set->FindAs<PQVariableFloat>("TimeActive")) variable->SetValue(float(timeActive));
    if (auto* variable = set->FindAs<PQVariableFloat>("StartDelay")) variable->SetValue(float(startDelay));
}
