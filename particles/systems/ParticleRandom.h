// ParticleRandom: the R250 generator the particle systems draw their cosmetic randomness from
// (where a particle is born, how it is mirrored, its spread, the shared turbulence, a light's
// flicker). It is apart from the game's own generator, so that how many particles a frame
// happens to emit never shifts the sequence the fight, the spawners and the weapons draw from.
// Its table is filled from a fixed seed of its own (not from the C runtime's generator, which
// fills the game's table), so its sequence is the same in every run.
#pragma once

#include <cstdint>

#include "core/RandomR250.h"

RandomR250Generator& ParticleRandomGenerator();
// Puts the generator back at the start of its sequence.
void ReseedParticleRandom();
uint32_t ParticleRandomR250();
// One draw read as unsigned over 2^32: [0, 1).
float ParticleRandomUnit();
