// ParticleSystemBloodSpurt: the spurt of blood (with its decal on the ground) where a soldier
// is hit; once started it lives on its own, nobody holds it.
//
// It records every spurt (where, which way and how fast, at what game time, and how many fast
// and slow particles the tuning of "BloodSpurt_Resource_Human" asks for) and counts them; it
// makes no particles and lays no decal itself.
#pragma once

#include <cstdint>
#include <string>

#include "platform/math/MathTypes.h"

class ParticleSystemBloodSpurt {
public:
    // The most particles of either kind one spurt makes, whatever its resource asks.
    static constexpr int32_t kMostPerKind = 256;

    struct Spurt {
        Vec3 position{0, 0, 0};
        Vec3 velocity{0, 0, 0};
        double time = 0.0;
        std::string resource;  // the blood spurt resource read, empty when there was none
        int32_t fast = 0;      // particles along the direction ("Spurt" / "LaunchNum")
        int32_t slow = 0;      // particles around it ("Spray" / "LaunchNum")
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
