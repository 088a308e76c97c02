// What the steered projectiles (the guided missile and the homing rocket) share: the frame of a
// body looking along a direction, which stays a frame of numbers straight up or down; values
// read from saves and the network kept finite; and the end of a trail the body drew.
#pragma once

#include <cmath>

#include "ai/AIEntityGeometry.h"
#include "core/LivePointer.h"
#include "core/ObjectRegistry.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "platform/math/Math.h"
#include "player/weapons/ProjectileTrail.h"

namespace projectile_frame {

inline float Finite(float value, float otherwise = 0.0f) {
    return std::isfinite(value) ? value : otherwise;
}

inline bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The first axis of a frame looking along the unit forward axis: (0, 1, 0) x forward, or the
// world's x axis for one looking straight up or down (where that product is nothing).
inline Vec3 FirstAxis(const Vec3& forward) {
    const Vec3 right = Vec3Normalize(Vec3{forward.z, 0.0f, -forward.x});
    return Vec3LengthSq(right) > 0.0f ? right : Vec3{1, 0, 0};
}

// The rigid frame with the axes and the point.
inline Matrix44 Frame(const Vec3& right, const Vec3& up, const Vec3& forward, const Vec3& at) {
    Matrix44 m = MatrixIdentity();
    aigeometry::SetRow(m, 0, right);
    aigeometry::SetRow(m, 1, up);
    aigeometry::SetRow(m, 2, forward);
    aigeometry::SetRow(m, 3, at);
    return m;
}

// Looking along the direction (a zero one looks along z) from the point.
inline Matrix44 LookAlong(const Vec3& direction, const Vec3& at) {
    Vec3 forward = Vec3Normalize(direction);
    if (Vec3LengthSq(forward) == 0.0f) forward = {0, 0, 1};
    const Vec3 right = FirstAxis(forward);
    return Frame(right, Vec3Cross(forward, right), forward, at);
}

// A trail its body no longer draws ends (EndTrail), and the body forgets it.
inline void ReleaseTrail(LivePointer<ParticleSystemSmokeTrail>& kept) {
    EndTrail(kept.Get());
    kept.Reset(nullptr);
}

}  // namespace projectile_frame
