// The kinds of render model, by name.
#pragma once

#include <cstdint>

#include "core/PQEnumTable.h"

// How a model is drawn ("Model Type"): instanced models cull their small and distant
// instances, first-person models are the player's own.
enum eRenModelType : int32_t {
    RENMODELTYPE_GENERIC = 0,
    RENMODELTYPE_TERRAIN = 1,
    RENMODELTYPE_INSTANCED = 2,
    RENMODELTYPE_FIRSTPERSON = 3,
};
PQ_ENUM_TABLE(eRenModelType);
