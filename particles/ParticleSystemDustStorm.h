// ParticleSystemDustStorm: the level-wide dust storm, made on first use. This first slice
// keeps its two program-wide flags: whether a storm blows and whether it is drawn. A session
// that ends clears both, so the next level starts calm.
#pragma once

#include "core/ProgramSingleton.h"

class ParticleSystemDustStorm : public ProgramSingleton<ParticleSystemDustStorm> {
public:
    ParticleSystemDustStorm(const ParticleSystemDustStorm&) = delete;
    ParticleSystemDustStorm& operator=(const ParticleSystemDustStorm&) = delete;

    // Sets both flags.
    static void SetStormActive(bool active) {
        s_StormActive = active;
        s_StormVisible = active;
    }
    static bool IsStormActive() { return s_StormActive; }
    static bool IsStormVisible() { return s_StormVisible; }

private:
    friend class ProgramSingleton<ParticleSystemDustStorm>;
    ParticleSystemDustStorm() = default;
    ~ParticleSystemDustStorm() = default;

    static inline bool s_StormActive = false;
    static inline bool s_StormVisible = false;
};
