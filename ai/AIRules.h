// What the AI's rules read, in one form for every kind that uses them: a tuning value, the
// session's game time, and the random draws its chances are compared against, in a double.
#pragma once

#include <algorithm>
#include <cstddef>

#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "packages/tuning/TuningDataManager.h"

namespace airules {

inline float Tuning(int index) {
    return TuningDataManager::Instance()->GetValue(index);
}

// A tuning value compared with a fraction, carried in a double.
inline double Chance(int index) {
    return double(Tuning(index));
}

// The percentage factor, exact in a double: a chance of 100 passes against every fraction (all
// lie below 1) and a chance of 0 against none. (The float 0.01 is 0.0099999998, which lets the
// largest fractions beat a chance of 100.)
inline constexpr double kPercent = 0.01;

inline double Now() {
    return GameTime::GetSessionGameTime();
}

// A random fraction in [0, 1), exact in a double.
inline double Fraction() {
    return double(RandomR250()) * 2.3283064365386963e-10;
}

// A random index below the count (one at the least).
inline size_t Pick(size_t count) {
    return std::min(count - 1, size_t(Fraction() * double(count)));
}

}  // namespace airules
