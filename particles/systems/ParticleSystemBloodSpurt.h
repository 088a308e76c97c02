// ParticleSystemBloodSpurt: the spurt of blood (with its decal on the ground) where a soldier
// is hit; once started it lives on its own, nobody holds it.
//
// It records every spurt (where, which way and how fast, at what game time) and counts them;
// it makes no particles and lays no decal itself.
#pragma once

#include <cstdint>

#include "platform/math/MathTypes.h"

class ParticleSystemBloodSpurt {
public:
    struct Spurt {
        Vec3 position{0, 0, 0};
        Vec3 velocity{0, 0, 0};
        double time = 0.0;
    };

    // A spurt at the position along the direction (its length the speed). Non-finite values
    // start nothing.
    static void Start(const Vec3& position, const Vec3& velocity);

    static uint64_t GetTotalStartCount() { return s_TotalStarts; }
    static const Spurt& GetLastSpurt() { return s_Last; }

private:
    static uint64_t s_TotalStarts;
    static Spurt s_Last;
};
