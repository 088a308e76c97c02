/*
 * Lists the text names of the light enums in the order of their values.
 */
#include "world/LightTypes.h"

#include "core/PQVariableEnum.h"

PQ_ENUM_NAMES(eLightPriority, "Lowest", "Low", "Normal", "High", "Highest");

PQ_ENUM_NAMES(eLightInfluence, "Terrain", "Models", "Both");

PQ_ENUM_NAMES(eLightType, "LIGHT_DIRECTIONAL", "LIGHT_POINT", "LIGHT_SPOT");
