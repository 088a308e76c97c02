// Where particles are drawn, by name.
#pragma once

#include <cstdint>

#include "core/PQEnumTable.h"

// The image a particle system draws into ("Render_Target").
enum eParticleRenderTargets : int32_t {
    PARTICLERENDERTARGET_SCREEN = 0,
    PARTICLERENDERTARGET_GLOW = 1,
    PARTICLERENDERTARGET_DISTORT = 2,
};
PQ_ENUM_TABLE(eParticleRenderTargets);
