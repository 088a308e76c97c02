// What the entity's geometry (ground fitting, waypoint segments, views, the planners and the
// key-framed interpolators) shares: a matrix's rows in the row-vector layout, and a normalisation
// that answers false for a vector without a finite length.
#pragma once

#include <cmath>

#include "platform/math/Math.h"

namespace aigeometry {

inline Vec3 Row(const Matrix44& m, int r) {
    return {m.m[r][0], m.m[r][1], m.m[r][2]};
}

inline void SetRow(Matrix44& m, int r, const Vec3& v, float w) {
    m.m[r][0] = v.x;
    m.m[r][1] = v.y;
    m.m[r][2] = v.z;
    m.m[r][3] = w;
}

// A row of a rigid matrix: the position's row ends in 1, the axes' in 0.
inline void SetRow(Matrix44& m, int r, const Vec3& v) {
    SetRow(m, r, v, r == 3 ? 1.0f : 0.0f);
}

inline Matrix44 FromRows(const Vec3& right, const Vec3& up, const Vec3& forward,
                         const Vec3& position) {
    Matrix44 m;
    SetRow(m, 0, right);
    SetRow(m, 1, up);
    SetRow(m, 2, forward);
    SetRow(m, 3, position);
    return m;
}

// The unit vector, or false when it has no length (or no finite one).
inline bool Normalised(const Vec3& v, Vec3& out) {
    const float length = Vec3Length(v);
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    out = v / length;
    return true;
}

}  // namespace aigeometry
