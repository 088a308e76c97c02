// The engine's vector, matrix, quaternion and plane maths over the records of MathTypes.h.
// Row vectors (p x M), left-handed, +y up; projections map view-space z to clip z in [0, w].
// Light on purpose: no standard headers, so every folder may include it.
#pragma once

#include "platform/math/MathTypes.h"

inline constexpr float kPi = 3.14159265358979323846f;

// ---- Vectors -------------------------------------------------------------------------------
inline Vec2 operator+(const Vec2& a, const Vec2& b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(const Vec2& a, const Vec2& b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator-(const Vec2& a) {
    return {-a.x, -a.y};
}
inline Vec2 operator*(const Vec2& a, float s) {
    return {a.x * s, a.y * s};
}
inline Vec2 operator*(float s, const Vec2& a) {
    return a * s;
}
inline bool operator==(const Vec2& a, const Vec2& b) {
    return a.x == b.x && a.y == b.y;
}

inline Vec3 operator+(const Vec3& a, const Vec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator-(const Vec3& a) {
    return {-a.x, -a.y, -a.z};
}
inline Vec3 operator*(const Vec3& a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline Vec3 operator*(float s, const Vec3& a) {
    return a * s;
}
inline Vec3 operator/(const Vec3& a, float s) {
    return {a.x / s, a.y / s, a.z / s};
}
inline Vec3& operator+=(Vec3& a, const Vec3& b) {
    return a = a + b;
}
inline Vec3& operator-=(Vec3& a, const Vec3& b) {
    return a = a - b;
}
inline Vec3& operator*=(Vec3& a, float s) {
    return a = a * s;
}
inline bool operator==(const Vec3& a, const Vec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

inline Vec4 operator+(const Vec4& a, const Vec4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline Vec4 operator-(const Vec4& a, const Vec4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline Vec4 operator*(const Vec4& a, float s) {
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
inline bool operator==(const Vec4& a, const Vec4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

inline float Vec2Dot(const Vec2& a, const Vec2& b) {
    return a.x * b.x + a.y * b.y;
}
inline float Vec2LengthSq(const Vec2& a) {
    return Vec2Dot(a, a);
}
float Vec2Length(const Vec2& a);
Vec2 Vec2Normalize(const Vec2& a);  // a zero vector stays zero
inline Vec2 Vec2Lerp(const Vec2& a, const Vec2& b, float t) {
    return a + (b - a) * t;
}

inline float Vec3Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Vec3Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Vec3LengthSq(const Vec3& a) {
    return Vec3Dot(a, a);
}
// Inline: rockets, walkers and the matrices' orthogonalising call these many times a frame,
// and a call into the math library cost more than the root. (__builtin_sqrtf is the
// library's own root, correctly rounded, without pulling <cmath> into every file.)
inline float Vec3Length(const Vec3& a) {
    return __builtin_sqrtf(Vec3LengthSq(a));
}
inline Vec3 Vec3Normalize(const Vec3& a) {  // a zero vector stays zero
    const float length = Vec3Length(a);
    return length > 0.0f ? a * (1.0f / length) : Vec3{};
}
inline Vec3 Vec3Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}
inline Vec3 Vec3Minimize(const Vec3& a, const Vec3& b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
}
inline Vec3 Vec3Maximize(const Vec3& a, const Vec3& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}

inline float Vec4Dot(const Vec4& a, const Vec4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float Vec4LengthSq(const Vec4& a) {
    return Vec4Dot(a, a);
}
float Vec4Length(const Vec4& a);
Vec4 Vec4Normalize(const Vec4& a);  // a zero vector stays zero
inline Vec4 Vec4Lerp(const Vec4& a, const Vec4& b, float t) {
    return a + (b - a) * t;
}

// (x, y, z, 1) x M.
Vec4 Vec3Transform(const Vec3& v, const Matrix44& m);
// (x, y, z, 1) x M divided by the result's w (unless w is 0).
Vec3 Vec3TransformCoord(const Vec3& v, const Matrix44& m);
// (x, y, z, 0) x M: a direction, no translation.
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix44& m);

// The rectangle and depth range a projected point is mapped into: x and y grow right and down
// from (x, y); depth runs from minZ at the near plane to maxZ at the far one.
struct ProjectViewport {
    float x = 0, y = 0, width = 0, height = 0, minZ = 0, maxZ = 1;
};
// (v, 1) x world x view x projection divided by its w (unless w is 0), then mapped into the
// viewport: x + (1 + nx) * width / 2, y + (1 - ny) * height / 2, minZ + nz * (maxZ - minZ).
Vec3 Vec3Project(const Vec3& v, const ProjectViewport& viewport, const Matrix44& projection,
                 const Matrix44& view, const Matrix44& world);
Vec4 Vec4Transform(const Vec4& v, const Matrix44& m);

// ---- Matrices ------------------------------------------------------------------------------
Matrix44 MatrixIdentity();
bool MatrixIsIdentity(const Matrix44& m);
// a x b: a point goes through a first, then b.
Matrix44 MatrixMultiply(const Matrix44& a, const Matrix44& b);
inline Matrix44 operator*(const Matrix44& a, const Matrix44& b) {
    return MatrixMultiply(a, b);
}
Matrix44 MatrixTranspose(const Matrix44& m);
float MatrixDeterminant(const Matrix44& m);
// False (out untouched) when m is singular. determinant, when given, receives det(m).
bool MatrixInverse(Matrix44& out, float* determinant, const Matrix44& m);

Matrix44 MatrixTranslation(float x, float y, float z);
Matrix44 MatrixScaling(float x, float y, float z);
// Rotations by an angle in radians, clockwise looking along the axis toward the origin.
Matrix44 MatrixRotationX(float angle);
Matrix44 MatrixRotationY(float angle);
Matrix44 MatrixRotationZ(float angle);
Matrix44 MatrixRotationAxis(const Vec3& axis, float angle);  // the axis need not be unit
// Roll about z first, then pitch about x, then yaw about y.
Matrix44 MatrixRotationYawPitchRoll(float yaw, float pitch, float roll);
Matrix44 MatrixRotationQuaternion(const Quat& q);

// View matrix looking from eye at the point at.
Matrix44 MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
// Projections onto clip space with z in [0, w] from the near to the far plane.
Matrix44 MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
Matrix44 MatrixPerspectiveLH(float width, float height, float zNear, float zFar);
Matrix44 MatrixOrthoLH(float width, float height, float zNear, float zFar);
Matrix44 MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear,
                                float zFar);

// Splits m into scale x rotation x translation. False when a scale is zero. A mirrored matrix
// gives a negative z scale.
bool MatrixDecompose(Vec3& scale, Quat& rotation, Vec3& translation, const Matrix44& m);

// ---- Quaternions ---------------------------------------------------------------------------
inline Quat QuatIdentity() {
    return {0, 0, 0, 1};
}
inline float QuatDot(const Quat& a, const Quat& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline Quat QuatConjugate(const Quat& q) {
    return {-q.x, -q.y, -q.z, q.w};
}
float QuatLength(const Quat& q);
Quat QuatNormalize(const Quat& q);  // a zero quaternion stays zero
Quat QuatInverse(const Quat& q);
// The rotation a followed by b, matching MatrixMultiply of their matrices.
Quat QuatMultiply(const Quat& a, const Quat& b);
Quat QuatRotationAxis(const Vec3& axis, float angle);  // the axis need not be unit
Quat QuatRotationYawPitchRoll(float yaw, float pitch, float roll);
// The rotation part of a matrix whose upper 3x3 is a pure rotation.
Quat QuatRotationMatrix(const Matrix44& m);
void QuatToAxisAngle(const Quat& q, Vec3& axis, float& angle);
// Spherical interpolation along the shorter arc; t = 0 gives a, t = 1 gives b (or -b).
Quat QuatSlerp(const Quat& a, const Quat& b, float t);

// ---- Planes --------------------------------------------------------------------------------
// The plane through three points, normal (b - a) x (c - a) normalised.
PlaneEquation PlaneFromPoints(const Vec3& a, const Vec3& b, const Vec3& c);
PlaneEquation PlaneFromPointNormal(const Vec3& point, const Vec3& normal);
inline float PlaneDotCoord(const PlaneEquation& p, const Vec3& v) {
    return p.a * v.x + p.b * v.y + p.c * v.z + p.d;
}
inline float PlaneDotNormal(const PlaneEquation& p, const Vec3& v) {
    return p.a * v.x + p.b * v.y + p.c * v.z;
}
inline float PlaneDot(const PlaneEquation& p, const Vec4& v) {
    return p.a * v.x + p.b * v.y + p.c * v.z + p.d * v.w;
}
// Scales the plane so that its normal has length 1; a plane with a zero normal is returned as
// it is.
PlaneEquation PlaneNormalize(const PlaneEquation& p);
// Where the line from a to b meets the plane; false when it runs parallel.
bool PlaneIntersectLine(Vec3& out, const PlaneEquation& p, const Vec3& a, const Vec3& b);
