// Checks of the maths against values worked out by hand or by an independent computation,
// rather than against the library's own other functions.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "platform/math/Math.h"

namespace {

void ExpectNear(const Matrix44& a, const Matrix44& b, float eps) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], eps) << r << "," << c;
}

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Gauss-Jordan elimination with partial pivoting in double: the determinant and the inverse.
double ReferenceInverse(const Matrix44& in, double out[4][4]) {
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c) a[r][c] = c < 4 ? in.m[r][c] : (c - 4 == r ? 1.0 : 0.0);
    double det = 1;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (pivot != col) {
            std::swap(a[pivot], a[col]);
            det = -det;
        }
        det *= a[col][col];
        double p = a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            double f = a[r][col];
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r][c] = a[r][c + 4];
    return det;
}

Matrix44 FromRows(const float (&rows)[4][4]) {
    Matrix44 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = rows[r][c];
    return m;
}

TEST(MathReviewTest, InverseAndDeterminantOfGeneralMatrices) {
    // No zero element, a projective last column, a view x projection product, and a matrix
    // that needs row exchanges (zero leading elements).
    const Matrix44 cases[] = {
        FromRows({{2, -1, 3, 0.5f}, {1, 4, -2, 1}, {-3, 0.5f, 1, 2}, {0.25f, 2, -1, 3}}),
        MatrixLookAtLH({1, 2, -3}, {0, 1, 4}, {0, 1, 0}) *
            MatrixPerspectiveFovLH(1.0f, 1.5f, 0.5f, 200),
        FromRows({{0, 0, 1, 0}, {0, 2, 0, 0}, {3, 0, 0, 0}, {1, 2, 3, 1}}),
    };
    for (const Matrix44& m : cases) {
        double reference[4][4];
        double det = ReferenceInverse(m, reference);
        EXPECT_NEAR(MatrixDeterminant(m), det, 1e-4 * std::fabs(det));
        Matrix44 inverse;
        float outDet = 0;
        ASSERT_TRUE(MatrixInverse(inverse, &outDet, m));
        EXPECT_NEAR(outDet, det, 1e-4 * std::fabs(det));
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(inverse.m[r][c], reference[r][c],
                            1e-4 * (1 + std::fabs(reference[r][c])))
                    << r << "," << c;
        ExpectNear(m * inverse, MatrixIdentity(), 1e-4f);
        ExpectNear(inverse * m, MatrixIdentity(), 1e-4f);
    }
    // Swapping two rows of the identity gives -1.
    EXPECT_FLOAT_EQ(
        MatrixDeterminant(FromRows({{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}})),
        -1.0f);
}

TEST(MathReviewTest, LookAtAgainstHandValues) {
    // From (1, 2, 3) toward (4, 6, 3): forward (0.6, 0.8, 0); right = up x forward = (0, 0, -1);
    // up = forward x right = (-0.8, 0.6, 0); row 4 = -(right, up, forward) . eye.
    Matrix44 view = MatrixLookAtLH({1, 2, 3}, {4, 6, 3}, {0, 1, 0});
    const float expected[4][4] = {
        {0, -0.8f, 0.6f, 0}, {0, 0.6f, 0.8f, 0}, {-1, 0, 0, 0}, {3, -0.4f, -2.2f, 1}};
    ExpectNear(view, FromRows(expected), 1e-5f);
    ExpectNear(Vec3TransformCoord({4, 6, 3}, view), {0, 0, 5});
}

TEST(MathReviewTest, ProjectionsAgainstHandValues) {
    // A quarter turn of vertical view, twice as wide as high, near 1, far 3.
    const float fov[4][4] = {{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1.5f, 1}, {0, 0, -1.5f, 0}};
    ExpectNear(MatrixPerspectiveFovLH(kPi / 2, 2, 1, 3), FromRows(fov), 1e-6f);
    // A view 4 wide and 2 high at the near distance 2, far 4.
    const float persp[4][4] = {{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 1}, {0, 0, -4, 0}};
    ExpectNear(MatrixPerspectiveLH(4, 2, 2, 4), FromRows(persp), 1e-6f);
    // x from -2 to 6, y from -1 to 5, z from 1 to 5.
    const float ortho[4][4] = {
        {0.25f, 0, 0, 0}, {0, 1.0f / 3, 0, 0}, {0, 0, 0.25f, 0}, {-0.5f, -2.0f / 3, -0.25f, 1}};
    ExpectNear(MatrixOrthoOffCenterLH(-2, 6, -1, 5, 1, 5), FromRows(ortho), 1e-6f);
    // A point halfway in depth of the perspective lands between clip z 0 and w.
    Vec4 clip = Vec3Transform({0, 0, 2}, MatrixPerspectiveFovLH(kPi / 2, 2, 1, 3));
    EXPECT_FLOAT_EQ(clip.z / clip.w, 0.75f);  // (1.5 * 2 - 1.5) / 2
}

TEST(MathReviewTest, QuaternionAgainstHandValues) {
    // A quarter turn about y: q = (0, sin 45, 0, cos 45); forward turns to the right, right to
    // back, as the left-handed rotation matrix does.
    const float h = std::sqrt(0.5f);
    Quat q = QuatRotationAxis({0, 3, 0}, kPi / 2);
    EXPECT_NEAR(q.y, h, 1e-6f);
    EXPECT_NEAR(q.w, h, 1e-6f);
    Matrix44 m = MatrixRotationQuaternion(q);
    ExpectNear(Vec3TransformNormal({0, 0, 1}, m), {1, 0, 0});
    ExpectNear(Vec3TransformNormal({1, 0, 0}, m), {0, 0, -1});

    // Yaw, pitch and roll do not commute: roll first, then pitch, then yaw. Quarter turns take
    // x to y (roll), y to z (pitch), z to x (yaw); and y to -x (roll), -x to +z (yaw).
    ExpectNear(
        Vec3TransformNormal({1, 0, 0}, MatrixRotationYawPitchRoll(kPi / 2, kPi / 2, kPi / 2)),
        {1, 0, 0});
    Quat ypr = QuatRotationYawPitchRoll(kPi / 2, kPi / 2, kPi / 2);
    ExpectNear(Vec3TransformNormal({1, 0, 0}, MatrixRotationQuaternion(ypr)), {1, 0, 0});
    ExpectNear(Vec3TransformNormal({0, 1, 0}, MatrixRotationQuaternion(ypr)), {0, 0, 1});

    // Matrix -> quaternion -> matrix round trips for rotations near each branch.
    for (float angle : {0.01f, 1.0f, 3.1f})
        for (Vec3 axis : {Vec3{1, 0.1f, 0}, Vec3{0.1f, 1, 0}, Vec3{0, 0.1f, 1}, Vec3{-1, 2, 2}}) {
            Matrix44 r = MatrixRotationAxis(axis, angle);
            ExpectNear(MatrixRotationQuaternion(QuatRotationMatrix(r)), r, 1e-5f);
        }
}

}  // namespace
