#include "world/LightTypes.h"

#include "core/PQVariableEnum.h"

PQ_ENUM_NAMES(eLightPriority, "Lowest", "Low", "Normal", "High", "Highest");

PQ_ENUM_NAMES(eLightInfluence, "Terrain", "Models", "Both");
