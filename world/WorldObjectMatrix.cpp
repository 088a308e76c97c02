#include "world/WorldObjectMatrix.h"

#include <algorithm>
#include <cmath>

#include "core/NetworkLink.h"
#include "platform/math/Math.h"

void WorldObjectMatrix::OnMatrixChanged() {
    UpdateContext();
    // Without a network link no object has a live net object: the lookup is skipped.
    if (GetNetworkLink()) SetNetDirty();
}

void WorldObjectMatrix::SetRotation(float x, float y, float z) {
    Matrix44 rotation = MatrixRotationYawPitchRoll(y, x, z);
    const Matrix44& current = GetMatrix();
    for (int c = 0; c < 4; ++c) rotation.m[3][c] = current.m[3][c];
    GetMatrix() = rotation;
    OnMatrixChanged();
    MarkPositionStale();
}

Vec3 WorldObjectMatrix::GetAngles() const { return AnglesOf(GetMatrix()); }

Vec3 WorldObjectMatrix::AnglesOf(const Matrix44& m) {
    // Rounding may leave |m32| a little above 1, where asin has no value.
    const float m32 = std::clamp(m.m[2][1], -1.0f, 1.0f);
    Vec3 angles;
    angles.x = -std::asin(m32);
    angles.y = std::atan2(m.m[2][0], m.m[2][2]);
    const float across = std::sqrt(m.m[2][0] * m.m[2][0] + m.m[2][2] * m.m[2][2]);
    float z;
    // At a pitch of +-90 degrees the forward axis has no horizontal part: the quotient would
    // be infinite or not a number; the roll then reads from the sign of m12 alone.
    const float t = across > 0.0f ? m.m[0][1] / across : (m.m[0][1] < 0.0f ? -2.0f : (m.m[0][1] > 0.0f ? 2.0f : 0.0f));
    if (t <= -1.0f)
        z = -kPi / 2;
    else if (t > 1.0f)
        z = kPi / 2;
    else
        z = std::asin(t);
    if (m.m[1][1] < 0.0f) z = z > 0.0f ? kPi - z : -kPi - z;
    angles.z = z;
    return angles;
}
