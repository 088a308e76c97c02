// RenderRandom: the generator the renderer draws its cosmetic values from (a shader's pulse
// phase and the like). It is apart from the game's own generator, so that how many shaders a
// level or a script happens to make never shifts the sequence the fight, the spawners and the
// weapons draw from. Its table is filled from a fixed seed of its own, so its sequence is the
// same in every run.
#pragma once

#include <cstdint>

#include "core/RandomR250.h"

RandomR250Generator& RenderRandomGenerator();
// Puts the generator back at the start of its sequence.
void ReseedRenderRandom();
uint32_t RenderRandomR250();
