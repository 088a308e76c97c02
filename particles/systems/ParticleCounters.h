// Per-frame counters of the particle systems, printed by the performance report.
#pragma once

#include <cstdint>

struct ParticleCounters {
    uint32_t totalParticles = 0;
    uint32_t simple3DInstances = 0;
    uint32_t simple3DParticles = 0;
    uint32_t genericInstances = 0;
    uint32_t genericParticles = 0;

    // Takes the figures from where they are kept: the particles every scene's screen pass
    // collected the last time it drew, and the live simple 3-D and generic systems and theirs.
    static void Refresh();

    // The program's counters.
    static ParticleCounters& Get() {
        static ParticleCounters counters;
        return counters;
    }
};
