// The turning bodies' inline maths give the maths library's answers to the bit: the turn
// matrix and its product with a frame, the point taken into a frame and the repaired frame.
// The cases that catch a reordered or dropped term are the zeros (signed, from zero and
// negative-zero angles), products too small for a float, cosines below zero and angles with no
// finite value; a sweep of random turns and frames covers the rest.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "core/Geometry.h"
#include "player/weapons/ProjectileFrame.h"

namespace {

// Bit for bit, except that a not-a-number matches any other (the compiler may swap the operands
// of a product, and with them which not-a-number comes out).
bool SameBits(const float* a, const float* b, int count) {
    for (int i = 0; i < count; ++i) {
        if (std::isnan(a[i]) && std::isnan(b[i])) continue;
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return false;
    }
    return true;
}

// Every answer of the inline forms against the library's for one turn of one frame.
void ExpectLibraryAnswers(float yaw, float pitch, const Matrix44& frame, const Vec3& point) {
    SCOPED_TRACE(testing::Message() << "yaw " << yaw << ", pitch " << pitch);
    const Matrix44 rotation = MatrixRotationYawPitchRoll(yaw, pitch, 0.0f);
    const Matrix44 inlineRotation = projectile_frame::YawPitch(yaw, pitch);
    ASSERT_TRUE(SameBits(&rotation.m[0][0], &inlineRotation.m[0][0], 16));
    const Matrix44 turned = MatrixMultiply(rotation, frame);
    const Matrix44 inlineTurned = projectile_frame::Turned(yaw, pitch, frame);
    ASSERT_TRUE(SameBits(&turned.m[0][0], &inlineTurned.m[0][0], 16));
    Matrix44 repaired = turned, inlineRepaired = turned;
    MatrixOrthogonalise(repaired);
    projectile_frame::Orthogonalise(inlineRepaired);
    ASSERT_TRUE(SameBits(&repaired.m[0][0], &inlineRepaired.m[0][0], 16));
    Vec3 local;
    InverseTransformPoint(point, turned, local);
    const Vec3 inlineLocal = projectile_frame::IntoFrame(point, turned);
    ASSERT_TRUE(SameBits(&local.x, &inlineLocal.x, 3));
}

Matrix44 FrameAt(float yaw, float pitch, float roll, const Vec3& at) {
    Matrix44 m = MatrixRotationYawPitchRoll(yaw, pitch, roll);
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    return m;
}

TEST(TurnMathsTest, TheEdgeAnglesGiveTheLibrarysBits) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float angles[] = {0.0f,  -0.0f,   1e-30f,  -1e-30f,    1e-42f, -1e-42f, 1e-20f,
                            2.5f,  -2.5f,   3.1415927f, -3.1415927f, 1.5707964f, -1.5707964f, 1e6f,
                            -1e6f, 1e30f, inf,     -inf,       nan};
    // A frame at the origin along z (zeros everywhere a product can make a signed one), one
    // below zero on every axis, and one turned through all three angles.
    const Matrix44 frames[] = {Matrix44{}, FrameAt(0.0f, 0.0f, 0.0f, {-5.0f, -0.0f, -7.0f}),
                               FrameAt(2.0f, -0.7f, 0.3f, {12.0f, -3.0f, 40.0f})};
    for (const Matrix44& frame : frames)
        for (float yaw : angles)
            for (float pitch : angles) ExpectLibraryAnswers(yaw, pitch, frame, {3.0f, -1.0f, 9.0f});
}

TEST(TurnMathsTest, RandomTurnsOfRandomFramesGiveTheLibrarysBits) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < 20000; ++i) {
        // Mostly a frame's small turns, now and then beyond half a turn.
        const float spread = i % 4 == 0 ? 7.0f : 0.2f;
        const Matrix44 frame = FrameAt(unit(rng) * 4.0f, unit(rng) * 4.0f, unit(rng) * 4.0f,
                                       {unit(rng) * 100.0f, unit(rng) * 100.0f, unit(rng) * 100.0f});
        ExpectLibraryAnswers(unit(rng) * spread, unit(rng) * spread, frame,
                             {unit(rng) * 50.0f, unit(rng) * 50.0f, unit(rng) * 50.0f});
        if (HasFatalFailure()) return;
    }
}

}  // namespace
