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

// The turning bodies' maths (the homing rocket and the mounted guns, each every frame): the
// maths library's answers to the bit, inline where the library's form makes whole products
// of matrices mostly zero.
// MatrixRotationYawPitchRoll(yaw, pitch, 0): the library makes it as the product of three
// rotations (roll about z, none here, then pitch about x, then yaw about y), two whole matrix
// products. With finite angles every term those products add is one of the nine below or an
// exact zero, and the zeros change nothing but the sign of a zero result: each product of the
// library ends on a term of +0, which makes a zero result +0, hence the "+ 0.0f" here (kept by
// the compiler, which honours the signs of zeros). An angle that is not finite goes through the
// library itself, whose not-a-number fills other places.
inline Matrix44 YawPitch(float yaw, float pitch) {
    if (!(std::isfinite(yaw) && std::isfinite(pitch))) return MatrixRotationYawPitchRoll(yaw, pitch, 0.0f);
    const float sp = std::sin(pitch), cp = std::cos(pitch);
    const float sy = std::sin(yaw), cy = std::cos(yaw);
    const float p = sp + 0.0f, q = -sp + 0.0f;
    Matrix44 out;
    out.m[0][0] = cy + 0.0f;
    out.m[0][1] = 0.0f;
    out.m[0][2] = -sy + 0.0f;
    out.m[1][0] = p * sy + 0.0f;
    out.m[1][1] = cp + 0.0f;
    out.m[1][2] = p * cy + 0.0f;
    out.m[2][0] = cp * sy + 0.0f;
    out.m[2][1] = q;
    out.m[2][2] = cp * cy + 0.0f;
    return out;
}

// MatrixRotationYawPitchRoll(yaw, pitch, 0) x m.
inline Matrix44 Turned(float yaw, float pitch, const Matrix44& m) {
    return MatrixMultiply(YawPitch(yaw, pitch), m);
}

// InverseTransformPoint: p taken back through a frame whose axes are at right angles.
inline Vec3 IntoFrame(const Vec3& p, const Matrix44& m) {
    const Vec3 v = p - aigeometry::Row(m, 3);
    const Vec3 a1 = aigeometry::Row(m, 0), a2 = aigeometry::Row(m, 1), a3 = aigeometry::Row(m, 2);
    return {Vec3Dot(v, a1) / Vec3Dot(a1, a1), Vec3Dot(v, a2) / Vec3Dot(a2, a2), Vec3Dot(v, a3) / Vec3Dot(a3, a3)};
}

// MatrixOrthogonalise: the axes rebuilt around the forward one; row 4 and column 4 untouched.
inline void Orthogonalise(Matrix44& m) {
    const Vec3 forward = Vec3Normalize(aigeometry::Row(m, 2));
    const Vec3 right = Vec3Normalize(Vec3Cross(aigeometry::Row(m, 1), forward));
    const Vec3 up = Vec3Cross(forward, right);
    const Vec3 axes[3] = {right, up, forward};
    for (int k = 0; k < 3; ++k) {
        m.m[k][0] = axes[k].x;
        m.m[k][1] = axes[k].y;
        m.m[k][2] = axes[k].z;
    }
}

// A trail its body no longer draws ends (EndTrail), and the body forgets it.
inline void ReleaseTrail(LivePointer<ParticleSystemSmokeTrail>& kept) {
    EndTrail(kept.Get());
    kept.Reset(nullptr);
}

}  // namespace projectile_frame
