/*
 * Checks the vector, matrix, quaternion and plane functions against small hand-worked values and
 * against one another. Vectors are rows multiplied from the left, so in A * B the transform A acts
 * first, and a translation sits in row 3 of the matrix. View space is left-handed with +z forward,
 * and visible depth runs from 0 at the near plane to 1 at the far plane. Computed values are
 * mostly compared within a tolerance, while results such as a zero vector or the target of a
 * refused inverse are compared exactly. The tests share constants and helpers but no mutable
 * state, so their order does not matter.
 */
#include "platform/math/Math.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/MathExpect.h"

namespace {

constexpr float kEps = 1e-5f;

// Two quaternions for the same rotation may differ in sign.
void ExpectSameRotation(const Quat& a, const Quat& b, float eps = kEps) {
    // For unit quaternions the dot product is the cosine of half the angle between the two
    // rotations, so 1 and -1 both mean the same rotation. The cosine is flat near 1: an eps of
    // 1e-5 admits an angle of about 0.009 radians.
    EXPECT_NEAR(std::fabs(QuatDot(a, b)), 1.0f, eps);
}

// An affine matrix with unequal scales, a rotation about all three axes and a translation. Its
// determinant is 2 * 3 * 4 = 24, since rotation and translation each contribute a factor of 1.
Matrix44 SomePlacement() {
    return MatrixScaling(2, 3, 4) * MatrixRotationYawPitchRoll(0.3f, -0.7f, 1.1f) *
           MatrixTranslation(5, -6, 7);
}

TEST(MathTest, NormaliseKeepsZeroAndScalesTheRest) {
    // A zero vector has no direction, and dividing by its length would give NaN, so the normalise
    // functions have to return it as zero. The comparison is exact for that reason.
    EXPECT_EQ(Vec3Normalize({0, 0, 0}), (Vec3{0, 0, 0}));
    EXPECT_EQ(Vec2Normalize({0, 0}), (Vec2{0, 0}));
    EXPECT_EQ(Vec4Normalize({0, 0, 0, 0}), (Vec4{0, 0, 0, 0}));
    ExpectNear(Vec3Normalize({3, 0, 4}), {0.6f, 0, 0.8f});
    EXPECT_NEAR(Vec2Length(Vec2Normalize({-5, 12})), 1.0f, kEps);
    EXPECT_NEAR(Vec4Length(Vec4Normalize({1, 2, 3, 4})), 1.0f, kEps);
    ExpectNear(Vec3Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
    ExpectNear(Vec3Lerp({0, 0, 0}, {2, 4, 6}, 0.25f), {0.5f, 1, 1.5f});
}

TEST(MathTest, RotationsTurnLeftHanded) {
    const float quarter = kPi / 2;
    // Each case is a quarter turn that carries one axis onto another, so a wrong sign or a
    // transposed matrix shows up as the opposite axis. The axis {0, 2, 0} is not of unit length,
    // which requires MatrixRotationAxis to normalise it.
    struct Case {
        Matrix44 rotation;
        Vec3 in, out;
    } cases[] = {
        {MatrixRotationY(quarter), {0, 0, 1}, {1, 0, 0}},  // forward turns to the right
        {MatrixRotationX(quarter), {0, 1, 0}, {0, 0, 1}},
        {MatrixRotationZ(quarter), {1, 0, 0}, {0, 1, 0}},
        {MatrixRotationAxis({0, 2, 0}, quarter), {0, 0, 1}, {1, 0, 0}},
        {MatrixRotationYawPitchRoll(quarter, 0, 0), {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) ExpectNear(Vec3TransformNormal(c.in, c.rotation), c.out);

    // Compares whole matrices at 0.8 radians, where sine and cosine differ and neither is 0 or 1,
    // so that swapping them cannot go unnoticed.
    struct AxisCase {
        Vec3 axis;
        Matrix44 expected;
    } axes[] = {{{1, 0, 0}, MatrixRotationX(0.8f)},
                {{0, 1, 0}, MatrixRotationY(0.8f)},
                {{0, 0, 1}, MatrixRotationZ(0.8f)}};
    for (const AxisCase& c : axes) ExpectNear(MatrixRotationAxis(c.axis, 0.8f), c.expected);
}

TEST(MathTest, QuaternionsAgreeWithMatrices) {
    struct Angles {
        float yaw, pitch, roll;
    } cases[] = {{0, 0, 0},    {0.5f, 0, 0},        {0, 0.5f, 0},
                 {0, 0, 0.5f}, {0.3f, -0.7f, 1.1f}, {3.0f, 1.5f, -2.5f}};
    // The last case has a pitch of 1.5, just short of the quarter turn at 1.5708 where yaw and
    // roll turn about the same axis. The comparison is between rotations and not between angles,
    // so it does not depend on how a rotation splits into angles.
    for (const Angles& a : cases) {
        Matrix44 m = MatrixRotationYawPitchRoll(a.yaw, a.pitch, a.roll);
        Quat q = QuatRotationYawPitchRoll(a.yaw, a.pitch, a.roll);
        ExpectNear(MatrixRotationQuaternion(q), m);
        ExpectSameRotation(QuatRotationMatrix(m), q);
    }
    // Each branch of the matrix-to-quaternion conversion (trace, then the largest diagonal).
    for (float angle : {0.3f, 3.0f})
        for (Vec3 axis : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}, Vec3{1, 2, 3}}) {
            // The upper 3x3 trace of a rotation is 1 + 2 cos(angle): about 2.91 at 0.3 and -0.98
            // at 3.0. The small angle therefore takes the trace branch, and the large one takes
            // the branch of whichever axis dominates.
            Quat q = QuatRotationAxis(axis, angle);
            ExpectSameRotation(QuatRotationMatrix(MatrixRotationAxis(axis, angle)), q);
            Vec3 outAxis;
            float outAngle;
            // Both angles lie between 0 and pi, so the axis comes back with its original sign. It
            // comes back at unit length, hence the normalised expectation for {1, 2, 3}.
            QuatToAxisAngle(q, outAxis, outAngle);
            ExpectNear(outAxis, Vec3Normalize(axis));
            EXPECT_NEAR(outAngle, angle, kEps);
        }

    // The two axes differ, so a and b do not commute and a reversed product would fail.
    // QuatMultiply(a, b) has the order of the matrix product: a turns first, then b.
    Quat a = QuatRotationAxis({1, 0, 0}, 0.4f), b = QuatRotationAxis({0, 1, 1}, -1.2f);
    ExpectNear(MatrixRotationQuaternion(QuatMultiply(a, b)),
               MatrixRotationQuaternion(a) * MatrixRotationQuaternion(b));
    ExpectSameRotation(QuatMultiply(a, QuatInverse(a)), QuatIdentity());
}

TEST(MathTest, Slerp) {
    Quat a = QuatIdentity(), b = QuatRotationAxis({0, 1, 0}, kPi / 2);
    ExpectSameRotation(QuatSlerp(a, b, 0), a);
    ExpectSameRotation(QuatSlerp(a, b, 1), b);
    ExpectSameRotation(QuatSlerp(a, b, 0.5f), QuatRotationAxis({0, 1, 0}, kPi / 4));
    // -b is the same rotation; the shorter arc is taken.
    Quat negB = {-b.x, -b.y, -b.z, -b.w};
    ExpectSameRotation(QuatSlerp(a, negB, 0.5f), QuatRotationAxis({0, 1, 0}, kPi / 4));
    ExpectSameRotation(QuatSlerp(a, a, 0.5f), a);  // no division by a zero sine
}

TEST(MathTest, InverseAndDeterminant) {
    Matrix44 m = SomePlacement();
    Matrix44 inverse;
    float det = 0;
    ASSERT_TRUE(MatrixInverse(inverse, &det, m));
    EXPECT_NEAR(det, 24.0f, 1e-3f);
    ExpectNear(m * inverse, MatrixIdentity(), 1e-4f);
    // The tolerance is 0 because transposing only moves elements and must restore each one
    // exactly.
    ExpectNear(MatrixTranspose(MatrixTranspose(m)), m, 0);

    Matrix44 singular = MatrixScaling(1, 0, 1);
    // A recognisable value that shows whether a refused inverse writes to its output. The
    // determinant is still reported as 0, but the matrix must keep its 9s.
    Matrix44 untouched = MatrixTranslation(9, 9, 9);
    EXPECT_FALSE(MatrixInverse(untouched, &det, singular));
    EXPECT_EQ(det, 0.0f);
    EXPECT_EQ(untouched.m[3][0], 9.0f);
}

TEST(MathTest, TransformCoordAndNormal) {
    Matrix44 m = MatrixTranslation(1, 2, 3);
    ExpectNear(Vec3TransformCoord({1, 1, 1}, m), {2, 3, 4});
    ExpectNear(Vec3TransformNormal({1, 1, 1}, m), {1, 1, 1});
    Matrix44 projective;
    // A default Matrix44 is the identity, so this change alone makes w = 2. Vec3TransformCoord
    // divides by w, taking (4, 6, 8) to (2, 3, 4).
    projective.m[3][3] = 2;
    ExpectNear(Vec3TransformCoord({4, 6, 8}, projective), {2, 3, 4});
}

TEST(MathTest, ViewAndProjections) {
    Vec3 eye = {1, 2, 3}, at = {1, 2, 10};
    Matrix44 view = MatrixLookAtLH(eye, at, {0, 1, 0});
    ExpectNear(Vec3TransformCoord(eye, view), {0, 0, 0});
    ExpectNear(Vec3TransformCoord(at, view), {0, 0, 7});
    ExpectNear(Vec3TransformCoord({2, 2, 3}, view), {1, 0, 0});  // +x stays right

    // Near maps to clip z 0 and far to clip z = w, for every projection.
    Matrix44 projections[] = {MatrixPerspectiveFovLH(kPi / 3, 4.0f / 3, 1, 100),
                              MatrixPerspectiveLH(2, 1.5f, 1, 100), MatrixOrthoLH(8, 6, 1, 100),
                              MatrixOrthoOffCenterLH(-2, 6, -1, 5, 1, 100)};
    for (const Matrix44& p : projections) {
        EXPECT_NEAR(Vec3TransformCoord({0, 0, 1}, p).z, 0.0f, kEps);
        EXPECT_NEAR(Vec3TransformCoord({0, 0, 100}, p).z, 1.0f, kEps);
        // Vec3Transform returns the point before the division by w. For the first perspective, z =
        // 100/99 * (50 - 1), about 49.5, against w = 50; for the orthographic ones, z is about
        // 0.495 against w = 1.
        Vec4 clip = Vec3Transform({0, 0, 50}, p);
        EXPECT_GT(clip.z, 0.0f);
        EXPECT_LT(clip.z, clip.w);
    }
    // The edges of the view volume land on the edges of clip space.
    ExpectNear(Vec3TransformCoord({6, 5, 1}, MatrixOrthoOffCenterLH(-2, 6, -1, 5, 1, 100)),
               {1, 1, 0});
    ExpectNear(Vec3TransformCoord({1, 0.75f, 1}, MatrixPerspectiveLH(2, 1.5f, 1, 100)), {1, 1, 0});
}

TEST(MathTest, Decompose) {
    struct Case {
        Vec3 scale;
    } cases[] = {{{2, 3, 4}}, {{1, 1, 1}}, {{2, 2, -2}}};
    // The case {2, 2, -2} is a mirrored matrix. The same matrix could also be written with the
    // minus sign on x and a different rotation, so the test pins the convention that the flip is
    // reported on z.
    for (const Case& c : cases) {
        Quat rotation = QuatRotationYawPitchRoll(0.3f, -0.7f, 1.1f);
        Matrix44 m = MatrixScaling(c.scale.x, c.scale.y, c.scale.z) *
                     MatrixRotationQuaternion(rotation) * MatrixTranslation(5, -6, 7);
        Vec3 scale, translation;
        Quat outRotation;
        ASSERT_TRUE(MatrixDecompose(scale, outRotation, translation, m));
        ExpectNear(scale, c.scale, 1e-4f);
        ExpectSameRotation(outRotation, rotation, 1e-4f);
        ExpectNear(translation, {5, -6, 7});
    }
    Vec3 scale, translation;
    Quat rotation;
    // A zero scale flattens one axis, and its direction can no longer be recovered from the
    // matrix, so the call reports failure.
    EXPECT_FALSE(MatrixDecompose(scale, rotation, translation, MatrixScaling(1, 0, 1)));
}

TEST(MathTest, Planes) {
    // The order of the points sets which way the normal faces: (1,0,0) x (0,1,0) gives +z.
    // Exchanging the last two points would give c = -1.
    PlaneEquation p = PlaneFromPoints({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_NEAR(p.c, 1.0f, kEps);
    EXPECT_NEAR(p.d, 0.0f, kEps);
    // The plane y = 2, stored with d = -2. PlaneDotCoord includes d and gives 5 - 2 = 3;
    // PlaneDotNormal leaves it out and gives 5.
    PlaneEquation q = PlaneFromPointNormal({0, 2, 0}, {0, 1, 0});
    EXPECT_FLOAT_EQ(PlaneDotCoord(q, {5, 5, 5}), 3.0f);
    EXPECT_FLOAT_EQ(PlaneDotNormal(q, {5, 5, 5}), 5.0f);

    // The normal (0, 3, 4) has length 5, and d is divided by it too: 10 / 5 = 2. With a zero
    // normal there is nothing to divide by, so d stays 5.
    PlaneEquation scaled = PlaneNormalize({0, 3, 4, 10});
    EXPECT_FLOAT_EQ(scaled.b, 0.6f);
    EXPECT_FLOAT_EQ(scaled.d, 2.0f);
    PlaneEquation zero = PlaneNormalize({0, 0, 0, 5});
    EXPECT_EQ(zero.a, 0.0f);
    EXPECT_EQ(zero.d, 5.0f);

    Vec3 hit;
    // The line climbs from y = 1 to y = 4 and meets y = 2 a third of the way along. The second
    // line runs parallel to the plane at y = 0 and never meets it.
    ASSERT_TRUE(PlaneIntersectLine(hit, q, {1, 0, 1}, {1, 4, 1}));
    ExpectNear(hit, {1, 2, 1});
    EXPECT_FALSE(PlaneIntersectLine(hit, q, {0, 0, 0}, {1, 0, 0}));
}

}  // namespace

namespace {

TEST(MathTest, ProjectMapsClipSpaceIntoTheViewport) {
    const Matrix44 view = MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    // With a 90-degree view and an aspect of 1, x and y after the division are simply x/z and y/z
    // in view space.
    const Matrix44 projection = MatrixPerspectiveFovLH(kPi / 2, 1.0f, 1.0f, 100.0f);
    const ProjectViewport screen{0, 0, 1024, 768, 0, 1};
    // The fields are x, y, width, height, then the depth range. The centre lands at 10 + 200/2 =
    // 110 and 20 + 100/2 = 70, and the far plane at 0.25 + 1 * 0.5 = 0.75.
    const ProjectViewport inset{10, 20, 200, 100, 0.25f, 0.75f};
    // Screen y grows downwards. The point (1, 1, 2) has 0.5 for both x and y after the division,
    // giving 512 * 1.5 = 768 across but 384 * 0.5 = 192 down.
    struct Case {
        const char* what;
        Vec3 point;
        ProjectViewport viewport;
        Matrix44 world;
        Vec3 expected;
    } cases[] = {
        {"centre on the near plane", {0, 0, 1}, screen, MatrixIdentity(), {512, 384, 0}},
        {"centre on the far plane", {0, 0, 100}, screen, MatrixIdentity(), {512, 384, 1}},
        // At z = 2 the 90-degree cone spans x and y from -2 to 2.
        {"right and up", {1, 1, 2}, screen, MatrixIdentity(), {768, 192, 100.0f / 99 * 0.5f}},
        {"left and down", {-2, -2, 2}, screen, MatrixIdentity(), {0, 768, 100.0f / 99 * 0.5f}},
        {"an offset viewport and depth range", {0, 0, 100}, inset, MatrixIdentity(), {110, 70, 0.75f}},
        {"through the world matrix", {0, 0, 0}, screen, MatrixTranslation(2, 0, 2), {1024, 384, 100.0f / 99 * 0.5f}},
        // Behind the camera w is negative: the division flips the point and pushes depth past 1.
        {"behind the camera", {1, 0, -2}, screen, MatrixIdentity(), {256, 384, 100.0f / 99 * 1.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The matrices are passed as projection, view, world, the reverse of the order in which
        // they act. All three have one type, so the compiler cannot catch a swap.
        const Vec3 p = Vec3Project(c.point, c.viewport, projection, view, c.world);
        // Pixel positions reach 1024, where neighbouring floats are about 1e-4 apart, so they get
        // a wider tolerance than depth.
        EXPECT_NEAR(p.x, c.expected.x, 1e-3);
        EXPECT_NEAR(p.y, c.expected.y, 1e-3);
        EXPECT_NEAR(p.z, c.expected.z, 1e-5);
    }
}

}  // namespace
