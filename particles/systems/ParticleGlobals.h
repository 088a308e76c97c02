// The program-wide state the particle systems share, put back as a run starts it, so that a
// test sees the same start whatever ran before it in the same process.
#pragma once

// The game's random generator (as the run seeds it) and the particles' own; the renderer's
// pass and frame flags, depth range and buckets; the performance counters; the render types'
// class-wide programs, falloff volume and counts, and the renderer's record of the current
// pixel program.
void ResetParticleGlobalsForTests();
