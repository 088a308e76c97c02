// Per-frame counters of the particle systems, printed by the performance report.
#pragma once

#include <cstdint>

struct ParticleCounters {
    uint32_t totalParticles = 0;
    uint32_t simple3DInstances = 0;
    uint32_t simple3DParticles = 0;
    uint32_t genericInstances = 0;
    uint32_t genericParticles = 0;

    // The program's counters.
    static ParticleCounters& Get() {
        static ParticleCounters counters;
        return counters;
    }
};
