/*
 * Gives both enums' values their text names, listed in value order.
 */
#include "models/AnimationMethods.h"

#include "core/PQVariableEnum.h"

PQ_ENUM_NAMES(eAnimationMethod, "STANDARD", "SKELETAL");

PQ_ENUM_NAMES(eInterpolationMethod, "NEAREST_KEY", "LINEAR");
