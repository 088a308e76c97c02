// How animations are played and their keys blended; no property holds either yet, the names
// are there for the data that will.
#pragma once

#include <cstdint>

#include "core/PQEnumTable.h"

// How an animation is played; no property holds one.
enum eAnimationMethod : int32_t {
    ANIMATIONMETHOD_STANDARD = 0,
    ANIMATIONMETHOD_SKELETAL = 1,
};
PQ_ENUM_TABLE(eAnimationMethod);

// How keys are blended; no property holds one.
enum eInterpolationMethod : int32_t {
    INTERPOLATION_NEAREST_KEY = 0,
    INTERPOLATION_LINEAR = 1,
};
PQ_ENUM_TABLE(eInterpolationMethod);
