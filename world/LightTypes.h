// The priority and the reach of a placed light, by name.
#pragma once

#include <cstdint>

#include "core/PQEnumTable.h"

// How much a light matters when lights compete ("Priority").
enum eLightPriority : int32_t {
    LIGHTPRIORITY_LOWEST = 0,
    LIGHTPRIORITY_LOW = 1,
    LIGHTPRIORITY_NORMAL = 2,
    LIGHTPRIORITY_HIGH = 3,
    LIGHTPRIORITY_HIGHEST = 4,
};
PQ_ENUM_TABLE(eLightPriority);

// What a light lights ("Influence").
enum eLightInfluence : int32_t {
    LIGHTINFLUENCE_TERRAIN = 0,
    LIGHTINFLUENCE_MODELS = 1,
    LIGHTINFLUENCE_BOTH = 2,
};
PQ_ENUM_TABLE(eLightInfluence);

// The kind of a placed light ("Type"); the values are the renderer's light types.
enum eLightType : int32_t {
    LIGHT_DIRECTIONAL = 0,
    LIGHT_POINT = 1,
    LIGHT_SPOT = 2,
};
PQ_ENUM_TABLE(eLightType);
