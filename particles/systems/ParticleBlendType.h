// The blend factors of particle render types, numbered as the device numbers them; 0 is no
// factor. A type whose destination factor is BLEND_ONE is drawn additively, after the blended
// particles.
#pragma once

#include <cstdint>

#include "core/PQEnumTable.h"

enum eBlendType : int32_t {
    BLEND_INVALID = 0,
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRCCOLOR = 3,
    BLEND_INVSRCCOLOR = 4,
    BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6,
    BLEND_DESTALPHA = 7,
    BLEND_INVDESTALPHA = 8,
    BLEND_DESTCOLOR = 9,
    BLEND_INVDESTCOLOR = 10,
    BLEND_SRCALPHASAT = 11,
    BLEND_BOTHSRCALPHA = 12,
    BLEND_BOTHINVSRCALPHA = 13,
    BLEND_BLENDFACTOR = 14,
    BLEND_INVBLENDFACTOR = 15,
};
PQ_ENUM_TABLE(eBlendType);
