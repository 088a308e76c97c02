/*
 * Names the render targets in the order of their values, 0 to 2.
 */
#include "particles/systems/ParticleRenderTarget.h"

#include "core/PQVariableEnum.h"

PQ_ENUM_NAMES(eParticleRenderTargets, "SCREEN", "GLOW", "DISTORT");
