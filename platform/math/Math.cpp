/*
 * Implements the vector, matrix, quaternion and plane functions for row vectors: a point is
 * multiplied from the left, translation sits in row 3, and in a product the left factor acts
 * first. The matrix builders start from a default Matrix44, the identity, and write only the
 * elements that differ. Quaternions follow the same order and turn the same way as the matrices,
 * so the conversions between the two agree. Angles are in radians. The functions keep no state,
 * and several share a helper such as Minors, Perspective or QuatRotationAxis.
 */
#include "platform/math/Math.h"

#include <cmath>

// ---- Vectors -------------------------------------------------------------------------------
float Vec2Length(const Vec2& a) {
    return std::sqrt(Vec2LengthSq(a));
}
float Vec4Length(const Vec4& a) {
    return std::sqrt(Vec4LengthSq(a));
}

Vec2 Vec2Normalize(const Vec2& a) {
    float length = Vec2Length(a);
    // The comparison also sends a NaN length to the default vector, not just a zero one.
    return length > 0.0f ? a * (1.0f / length) : Vec2{};
}

Vec4 Vec4Normalize(const Vec4& a) {
    float length = Vec4Length(a);
    return length > 0.0f ? a * (1.0f / length) : Vec4{};
}

Vec4 Vec4Transform(const Vec4& v, const Matrix44& m) {
    const auto& r = m.m;
    // Each result component is v dotted with one column of m, so row 3 is added in proportion to
    // v.w: fully for a point with w 1, not at all for a direction with w 0.
    return {v.x * r[0][0] + v.y * r[1][0] + v.z * r[2][0] + v.w * r[3][0],
            v.x * r[0][1] + v.y * r[1][1] + v.z * r[2][1] + v.w * r[3][1],
            v.x * r[0][2] + v.y * r[1][2] + v.z * r[2][2] + v.w * r[3][2],
            v.x * r[0][3] + v.y * r[1][3] + v.z * r[2][3] + v.w * r[3][3]};
}

Vec4 Vec3Transform(const Vec3& v, const Matrix44& m) {
    return Vec4Transform({v.x, v.y, v.z, 1}, m);
}

Vec3 Vec3TransformCoord(const Vec3& v, const Matrix44& m) {
    Vec4 h = Vec3Transform(v, m);
    // With w 0 there is nothing to divide by, and the undivided x, y and z are returned.
    if (h.w == 0.0f) return {h.x, h.y, h.z};
    float inv = 1.0f / h.w;
    return {h.x * inv, h.y * inv, h.z * inv};
}

Vec3 Vec3TransformNormal(const Vec3& v, const Matrix44& m) {
    // A w of 0 keeps the translation row out of the result. The length is not restored, so a
    // scaling matrix scales the result too.
    Vec4 h = Vec4Transform({v.x, v.y, v.z, 0}, m);
    return {h.x, h.y, h.z};
}

Vec3 Vec3Project(const Vec3& v, const ProjectViewport& viewport, const Matrix44& projection,
                 const Matrix44& view, const Matrix44& world) {
    // World acts first and projection last; the divide by w then gives normalized coordinates. An
    // x of -1 lands on viewport.x and an x of 1 on viewport.x + width. The y axis is flipped
    // because the viewport's y grows downwards: n.y of 1 gives viewport.y, the top edge.
    const Vec3 n = Vec3TransformCoord(v, world * view * projection);
    return {viewport.x + (1.0f + n.x) * viewport.width * 0.5f,
            viewport.y + (1.0f - n.y) * viewport.height * 0.5f,
            viewport.minZ + n.z * (viewport.maxZ - viewport.minZ)};
}

// ---- Matrices ------------------------------------------------------------------------------
Matrix44 MatrixIdentity() {
    return Matrix44{};
}

// Compares exactly, without a tolerance, so a matrix that is off by one rounding step is not the
// identity. A negative zero still passes and a NaN fails.
bool MatrixIsIdentity(const Matrix44& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

Matrix44 MatrixMultiply(const Matrix44& a, const Matrix44& b) {
    // The product is built in a separate matrix, so the caller can assign it to either operand.
    Matrix44 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                          a.m[r][3] * b.m[3][c];
    return out;
}

Matrix44 MatrixTranspose(const Matrix44& m) {
    Matrix44 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[r][c] = m.m[c][r];
    return out;
}

namespace {
// The 2x2 minors of the top two and the bottom two rows, shared by the determinant and the
// inverse (Laplace expansion along the row pairs).
struct Minors {
    // Both arrays go through the column pairs in the order 01, 02, 03, 12, 13, 23; s takes them
    // from rows 0 and 1, c from rows 2 and 3. The first factor is widened to double before
    // multiplying, which makes each product of two floats exact.
    double s[6], c[6];
    explicit Minors(const Matrix44& matrix) {
        const auto& m = matrix.m;
        s[0] = double(m[0][0]) * m[1][1] - double(m[1][0]) * m[0][1];
        s[1] = double(m[0][0]) * m[1][2] - double(m[1][0]) * m[0][2];
        s[2] = double(m[0][0]) * m[1][3] - double(m[1][0]) * m[0][3];
        s[3] = double(m[0][1]) * m[1][2] - double(m[1][1]) * m[0][2];
        s[4] = double(m[0][1]) * m[1][3] - double(m[1][1]) * m[0][3];
        s[5] = double(m[0][2]) * m[1][3] - double(m[1][2]) * m[0][3];
        c[5] = double(m[2][2]) * m[3][3] - double(m[3][2]) * m[2][3];
        c[4] = double(m[2][1]) * m[3][3] - double(m[3][1]) * m[2][3];
        c[3] = double(m[2][1]) * m[3][2] - double(m[3][1]) * m[2][2];
        c[2] = double(m[2][0]) * m[3][3] - double(m[3][0]) * m[2][3];
        c[1] = double(m[2][0]) * m[3][2] - double(m[3][0]) * m[2][2];
        c[0] = double(m[2][0]) * m[3][1] - double(m[3][0]) * m[2][1];
    }
    double Determinant() const {
        // Each minor of the top rows meets the one with the other two columns, so the two indices
        // add up to 5: s[0] on columns 01 goes with c[5] on columns 23.
        return s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0];
    }
};
}  // namespace

float MatrixDeterminant(const Matrix44& m) {
    return static_cast<float>(Minors(m).Determinant());
}

bool MatrixInverse(Matrix44& out, float* determinant, const Matrix44& matrix) {
    Minors k(matrix);
    double det = k.Determinant();
    // Written before the singular test, so the caller gets it on failure too. It can round to 0 as
    // a float while the inverse exists: scaling by 1e-20 on three axes has the determinant 1e-60,
    // which only the double holds. The return value is what tells whether out was set.
    if (determinant) *determinant = static_cast<float>(det);
    // On this path out keeps its old contents.
    if (det == 0.0 || !std::isfinite(det)) return false;
    const auto& m = matrix.m;
    const double* s = k.s;
    const double* c = k.c;
    // The adjugate, that is the transposed cofactors, still to be divided by the determinant. It
    // is finished before out is written, so out may be the same matrix as the input. For a scaling
    // by 2 on three axes the first entry is 4 and the determinant 8, giving 0.5.
    double b[4][4] = {
        {m[1][1] * c[5] - m[1][2] * c[4] + m[1][3] * c[3],
         -m[0][1] * c[5] + m[0][2] * c[4] - m[0][3] * c[3],
         m[3][1] * s[5] - m[3][2] * s[4] + m[3][3] * s[3],
         -m[2][1] * s[5] + m[2][2] * s[4] - m[2][3] * s[3]},
        {-m[1][0] * c[5] + m[1][2] * c[2] - m[1][3] * c[1],
         m[0][0] * c[5] - m[0][2] * c[2] + m[0][3] * c[1],
         -m[3][0] * s[5] + m[3][2] * s[2] - m[3][3] * s[1],
         m[2][0] * s[5] - m[2][2] * s[2] + m[2][3] * s[1]},
        {m[1][0] * c[4] - m[1][1] * c[2] + m[1][3] * c[0],
         -m[0][0] * c[4] + m[0][1] * c[2] - m[0][3] * c[0],
         m[3][0] * s[4] - m[3][1] * s[2] + m[3][3] * s[0],
         -m[2][0] * s[4] + m[2][1] * s[2] - m[2][3] * s[0]},
        {-m[1][0] * c[3] + m[1][1] * c[1] - m[1][2] * c[0],
         m[0][0] * c[3] - m[0][1] * c[1] + m[0][2] * c[0],
         -m[3][0] * s[3] + m[3][1] * s[1] - m[3][2] * s[0],
         m[2][0] * s[3] - m[2][1] * s[1] + m[2][2] * s[0]},
    };
    double inv = 1.0 / det;
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) out.m[r][col] = static_cast<float>(b[r][col] * inv);
    return true;
}

Matrix44 MatrixTranslation(float x, float y, float z) {
    Matrix44 out;
    out.m[3][0] = x;
    out.m[3][1] = y;
    out.m[3][2] = z;
    return out;
}

Matrix44 MatrixScaling(float x, float y, float z) {
    Matrix44 out;
    out.m[0][0] = x;
    out.m[1][1] = y;
    out.m[2][2] = z;
    return out;
}

// A positive angle turns y towards z: at a quarter turn row 1 becomes (0, 0, 1), the image of the
// y axis.
Matrix44 MatrixRotationX(float angle) {
    float s = std::sin(angle), c = std::cos(angle);
    Matrix44 out;
    out.m[1][1] = c;
    out.m[1][2] = s;
    out.m[2][1] = -s;
    out.m[2][2] = c;
    return out;
}

// A positive angle turns z towards x, which is why the minus sign sits in row 0 here and not in
// the lower row as for X and Z.
Matrix44 MatrixRotationY(float angle) {
    float s = std::sin(angle), c = std::cos(angle);
    Matrix44 out;
    out.m[0][0] = c;
    out.m[0][2] = -s;
    out.m[2][0] = s;
    out.m[2][2] = c;
    return out;
}

// A positive angle turns x towards y.
Matrix44 MatrixRotationZ(float angle) {
    float s = std::sin(angle), c = std::cos(angle);
    Matrix44 out;
    out.m[0][0] = c;
    out.m[0][1] = s;
    out.m[1][0] = -s;
    out.m[1][1] = c;
    return out;
}

// Rodrigues' formula, laid out for row vectors. For the axis (0, 0, 1) the t terms leave only
// m[2][2] = t + c = 1, and the rest equals MatrixRotationZ.
Matrix44 MatrixRotationAxis(const Vec3& axis, float angle) {
    Vec3 v = Vec3Normalize(axis);
    float s = std::sin(angle), c = std::cos(angle), t = 1.0f - c;
    Matrix44 out;
    out.m[0][0] = t * v.x * v.x + c;
    out.m[0][1] = t * v.x * v.y + s * v.z;
    out.m[0][2] = t * v.x * v.z - s * v.y;
    out.m[1][0] = t * v.x * v.y - s * v.z;
    out.m[1][1] = t * v.y * v.y + c;
    out.m[1][2] = t * v.y * v.z + s * v.x;
    out.m[2][0] = t * v.x * v.z + s * v.y;
    out.m[2][1] = t * v.y * v.z - s * v.x;
    out.m[2][2] = t * v.z * v.z + c;
    return out;
}

Matrix44 MatrixRotationYawPitchRoll(float yaw, float pitch, float roll) {
    // Roll acts first, then pitch, then yaw. QuatRotationYawPitchRoll keeps the same order, and
    // the two must change together.
    return MatrixRotationZ(roll) * MatrixRotationX(pitch) * MatrixRotationY(yaw);
}

// Expects a unit quaternion, as nothing is normalized here. A quarter turn about z has z = w =
// 0.7071, so zz and zw are 0.5, m[0][0] is 0 and m[0][1] is 1, as in MatrixRotationZ.
Matrix44 MatrixRotationQuaternion(const Quat& q) {
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float xw = q.x * q.w, yw = q.y * q.w, zw = q.z * q.w;
    Matrix44 out;
    out.m[0][0] = 1 - 2 * (yy + zz);
    out.m[0][1] = 2 * (xy + zw);
    out.m[0][2] = 2 * (xz - yw);
    out.m[1][0] = 2 * (xy - zw);
    out.m[1][1] = 1 - 2 * (xx + zz);
    out.m[1][2] = 2 * (yz + xw);
    out.m[2][0] = 2 * (xz + yw);
    out.m[2][1] = 2 * (yz - xw);
    out.m[2][2] = 1 - 2 * (xx + yy);
    return out;
}

Matrix44 MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
    Vec3 z = Vec3Normalize(at - eye);
    // The up vector must not be parallel to the view direction, or the cross product is zero and
    // leaves no x axis.
    Vec3 x = Vec3Normalize(Vec3Cross(up, z));
    Vec3 y = Vec3Cross(z, x);
    Matrix44 out;
    // The camera's axes go into the columns, the transpose of its own rotation, because the matrix
    // takes world points into camera space.
    out.m[0][0] = x.x, out.m[0][1] = y.x, out.m[0][2] = z.x;
    out.m[1][0] = x.y, out.m[1][1] = y.y, out.m[1][2] = z.y;
    out.m[2][0] = x.z, out.m[2][1] = y.z, out.m[2][2] = z.z;
    // Row 3 moves the eye to the origin. An eye at (0, 0, -5) looking at the origin gives m[3][2]
    // = 5, so the origin ends up 5 units in front.
    out.m[3][0] = -Vec3Dot(x, eye);
    out.m[3][1] = -Vec3Dot(y, eye);
    out.m[3][2] = -Vec3Dot(z, eye);
    return out;
}

namespace {
// Copies the view depth into w and maps depth to 0 at zNear and 1 at zFar after the divide. With
// planes 1 and 2, m[2][2] is 2 and m[3][2] is -2: depth 1 gives 0 / 1, depth 2 gives 2 / 2. The
// planes must differ.
Matrix44 Perspective(float xScale, float yScale, float zNear, float zFar) {
    Matrix44 out;
    out.m[0][0] = xScale;
    out.m[1][1] = yScale;
    out.m[2][2] = zFar / (zFar - zNear);
    out.m[2][3] = 1;
    out.m[3][2] = -zNear * zFar / (zFar - zNear);
    // Clears the identity's 1, which would otherwise make w the depth plus 1.
    out.m[3][3] = 0;
    return out;
}
}  // namespace

Matrix44 MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
    // fovY is the full vertical angle, hence the half. A right angle gives yScale 1, and an aspect
    // of 2 then gives an x scale of 0.5.
    float yScale = 1.0f / std::tan(fovY * 0.5f);
    return Perspective(yScale / aspect, yScale, zNear, zFar);
}

Matrix44 MatrixPerspectiveLH(float width, float height, float zNear, float zFar) {
    // Width and height are measured on the near plane: a point there at x = width / 2 gets x =
    // zNear and w = zNear, so 1 after the divide.
    return Perspective(2 * zNear / width, 2 * zNear / height, zNear, zFar);
}

Matrix44 MatrixOrthoLH(float width, float height, float zNear, float zFar) {
    return MatrixOrthoOffCenterLH(-width / 2, width / 2, -height / 2, height / 2, zNear, zFar);
}

Matrix44 MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear,
                                float zFar) {
    Matrix44 out;
    out.m[0][0] = 2 / (right - left);
    out.m[1][1] = 2 / (top - bottom);
    out.m[2][2] = 1 / (zFar - zNear);
    // The swapped denominators carry the minus sign of the offset. With left 0 and right 800 the
    // scale is 0.0025 and this is -1, so x 0 maps to -1 and x 800 to 1.
    out.m[3][0] = (left + right) / (left - right);
    out.m[3][1] = (top + bottom) / (bottom - top);
    out.m[3][2] = zNear / (zNear - zFar);
    return out;
}

// Splits m into scale, then rotation, then translation, reading the scale from the lengths of the
// first three rows. Shear has no place in the result. Scale and translation are set even when it
// returns false.
bool MatrixDecompose(Vec3& scale, Quat& rotation, Vec3& translation, const Matrix44& m) {
    translation = {m.m[3][0], m.m[3][1], m.m[3][2]};
    Vec3 axes[3];
    for (int k = 0; k < 3; ++k) axes[k] = {m.m[k][0], m.m[k][1], m.m[k][2]};
    scale = {Vec3Length(axes[0]), Vec3Length(axes[1]), Vec3Length(axes[2])};
    // A negative triple product means m mirrors, which no quaternion can express, so the sign goes
    // into scale.z. For the diagonal -1, 1, 1 the scale becomes (1, 1, -1) and the rotation a half
    // turn about y, which together give m again.
    if (Vec3Dot(Vec3Cross(axes[0], axes[1]), axes[2]) < 0) scale.z = -scale.z;
    // A flattened axis has no direction left to divide out, so the rotation falls back to the
    // identity.
    if (scale.x == 0 || scale.y == 0 || scale.z == 0) {
        rotation = QuatIdentity();
        return false;
    }
    Matrix44 pure;
    const float s[3] = {scale.x, scale.y, scale.z};
    for (int k = 0; k < 3; ++k) {
        pure.m[k][0] = axes[k].x / s[k];
        pure.m[k][1] = axes[k].y / s[k];
        pure.m[k][2] = axes[k].z / s[k];
    }
    rotation = QuatRotationMatrix(pure);
    return true;
}

// ---- Quaternions ---------------------------------------------------------------------------
float QuatLength(const Quat& q) {
    return std::sqrt(QuatDot(q, q));
}

Quat QuatNormalize(const Quat& q) {
    float length = QuatLength(q);
    if (length == 0.0f) return {0, 0, 0, 0};
    float inv = 1.0f / length;
    return {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}

Quat QuatInverse(const Quat& q) {
    // Dividing the conjugate by the squared length makes this right for non-unit quaternions too:
    // (0, 0, 0, 2) gives w = 2 / 4 = 0.5.
    float lengthSq = QuatDot(q, q);
    if (lengthSq == 0.0f) return {0, 0, 0, 0};
    float inv = 1.0f / lengthSq;
    return {-q.x * inv, -q.y * inv, -q.z * inv, q.w * inv};
}

Quat QuatMultiply(const Quat& a, const Quat& b) {
    // The Hamilton product b * a: with row vectors, a's rotation is applied first.
    return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
            b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
            b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w,
            b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

Quat QuatRotationAxis(const Vec3& axis, float angle) {
    Vec3 v = Vec3Normalize(axis);
    // Half the angle is used because a quaternion acts twice in a rotation: a quarter turn about z
    // is (0, 0, 0.7071, 0.7071).
    float s = std::sin(angle * 0.5f);
    return {v.x * s, v.y * s, v.z * s, std::cos(angle * 0.5f)};
}

Quat QuatRotationYawPitchRoll(float yaw, float pitch, float roll) {
    Quat qRoll = QuatRotationAxis({0, 0, 1}, roll);
    Quat qPitch = QuatRotationAxis({1, 0, 0}, pitch);
    Quat qYaw = QuatRotationAxis({0, 1, 0}, yaw);
    return QuatMultiply(QuatMultiply(qRoll, qPitch), qYaw);
}

// Expects a pure rotation; MatrixDecompose divides the scale out first. Each branch takes a
// component known to be large from the diagonal and divides by s, four times that component, to
// get the others. This keeps s at about 2 or more. A half turn about x has the diagonal 1, -1, -1
// and trace -1: w is 0 and can't be the divisor, so the x branch gets s = 4 and (1, 0, 0, 0).
Quat QuatRotationMatrix(const Matrix44& matrix) {
    const auto& m = matrix.m;
    float trace = m[0][0] + m[1][1] + m[2][2];
    Quat q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s, s / 4};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2;
        q = {s / 4, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] - m[2][1]) / s};
    } else if (m[1][1] > m[2][2]) {
        float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2;
        q = {(m[0][1] + m[1][0]) / s, s / 4, (m[1][2] + m[2][1]) / s, (m[2][0] - m[0][2]) / s};
    } else {
        float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2;
        q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, s / 4, (m[0][1] - m[1][0]) / s};
    }
    return q;
}

void QuatToAxisAngle(const Quat& q, Vec3& axis, float& angle) {
    Quat n = QuatNormalize(q);
    // Rounding can leave w slightly beyond 1, where acos gives NaN.
    float w = n.w > 1.0f ? 1.0f : (n.w < -1.0f ? -1.0f : n.w);
    angle = 2.0f * std::acos(w);
    Vec3 v = Vec3Normalize({n.x, n.y, n.z});
    // Without a rotation there is no axis, so x stands in for it. A zero quaternion also gets the
    // x axis, with the angle pi.
    axis = Vec3LengthSq(v) > 0 ? v : Vec3{1, 0, 0};
}

Quat QuatSlerp(const Quat& a, const Quat& b, float t) {
    float cosine = QuatDot(a, b);
    Quat to = b;
    // A quaternion and its negative are the same rotation, so b is negated to take the shorter way
    // round. At t = 1 the result can therefore be -b.
    if (cosine < 0) {
        cosine = -cosine;
        to = {-b.x, -b.y, -b.z, -b.w};
    }
    float wa, wb;
    // Near 1 the sine below goes to zero and the division would lose its precision. The cutoff
    // also keeps a cosine rounded above 1 away from acos.
    if (cosine > 0.9999f) {
        // Nearly the same rotation: the arc is a line.
        wa = 1 - t;
        wb = t;
    } else {
        float theta = std::acos(cosine);
        float sine = std::sin(theta);
        // The weights keep a constant turning speed along the arc and a unit result for unit
        // inputs. With theta a right angle and t 0.5, both are 0.7071.
        wa = std::sin((1 - t) * theta) / sine;
        wb = std::sin(t * theta) / sine;
    }
    return {wa * a.x + wb * to.x, wa * a.y + wb * to.y, wa * a.z + wb * to.z, wa * a.w + wb * to.w};
}

// ---- Planes --------------------------------------------------------------------------------
PlaneEquation PlaneFromPoints(const Vec3& a, const Vec3& b, const Vec3& c) {
    // The order of the points decides the side the normal faces: (0, 0, 0), (1, 0, 0), (0, 1, 0)
    // give (0, 0, 1), and swapping the last two flips it. Points on one line have a zero cross
    // product and define no plane.
    return PlaneFromPointNormal(a, Vec3Normalize(Vec3Cross(b - a, c - a)));
}

PlaneEquation PlaneFromPointNormal(const Vec3& point, const Vec3& normal) {
    // d is chosen so that the plane equation gives 0 at the point: (0, 0, 5) with the normal (0,
    // 0, 1) gives d = -5.
    return {normal.x, normal.y, normal.z, -Vec3Dot(point, normal)};
}

PlaneEquation PlaneNormalize(const PlaneEquation& p) {
    float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    if (length == 0.0f) return p;
    float inv = 1.0f / length;
    // d is scaled with the normal, so the plane stays where it was.
    return {p.a * inv, p.b * inv, p.c * inv, p.d * inv};
}

bool PlaneIntersectLine(Vec3& out, const PlaneEquation& p, const Vec3& a, const Vec3& b) {
    Vec3 d = b - a;
    float denominator = PlaneDotNormal(p, d);
    // The line runs parallel to the plane or lies in it; out is left unchanged.
    if (denominator == 0.0f) return false;
    // Treats a and b as points on an endless line, so the hit can lie outside the stretch between
    // them. For the plane z = 5, a at the origin and b at (0, 0, 1), the factor is 5 and the hit
    // (0, 0, 5), beyond b.
    out = a + d * (-PlaneDotCoord(p, a) / denominator);
    return true;
}
