// What the parts of AIWeapon (AIWeapon.cpp, AIWeaponModes.cpp, AIWeaponFiring.cpp) share: the
// sound flags of its one-shot sounds, the collision types a shot meets, and the vector steps of
// its aim.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/math/MathTypes.h"

namespace aiweapon_parts {

constexpr uint32_t kPlayNowExclusive = 9;
// The collision types a shot and a line of fire meet.
constexpr uint32_t kShotCollisionMask = 2;

// Steeper than 30 degrees above or below the horizontal.
inline bool IsSteep(const Vec3& v) {
    return v.y * v.y > 0.25f * (v.x * v.x + v.y * v.y + v.z * v.z);
}

inline Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 Scale(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace aiweapon_parts
