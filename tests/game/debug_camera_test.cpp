// The debug camera of the game view: free flight on controller 0's actions, the number-pad
// speeds, the pitch limit, the orbit, driven frame by frame with scripted keys and steps.
#include <gtest/gtest.h>

#include <cmath>

#include "game/DebugCamera.h"
#include "platform/math/Math.h"
#include "tests/game/DebugCameraSupport.h"
#include "tests/support/MathExpect.h"

namespace {

constexpr double kStep = 0.1;

class DebugCameraTest : public ::testing::Test {
protected:
    DebugCameraTest() { camera.SetSource(&source); }
    // One frame; what went down this frame is only held in the next.
    void Frame(double step = kStep) {
        camera.Update(nullptr, &keyboard, step, view);
        keyboard.NextFrame();
    }
    void Hold(eGameAction action) { source.controller.actions.insert(action); }
    void Let(eGameAction action) { source.controller.actions.erase(action); }

    DebugCamera camera;
    ScriptedCameraSource source;
    ScriptedKeyboard keyboard;
    Matrix44 view;
};

}  // namespace

TEST_F(DebugCameraTest, LookAtIsTheLeftHandedLookAtAndKeepsItsAxes) {
    const Vec3 eye{1, 2, 3}, target{4, 2, 7};
    camera.LookAt(eye, target, {0, 1, 0}, view);
    ExpectNear(view, MatrixLookAtLH(eye, target, {0, 1, 0}));
    ExpectNear(camera.GetDirection(), Vec3{0.6f, 0, 0.8f});
    ExpectNear(camera.GetRight(), Vec3{0.8f, 0, -0.6f});
    ExpectNear(camera.GetPosition(), eye);
}

TEST_F(DebugCameraTest, WithoutInputTheViewLooksAlongYawAndPitchFromWhereItIs) {
    Hold(ACTION_LOOKLEFT);
    Hold(ACTION_LOOKDOWN);
    Hold(ACTION_MOVEFORWARD);
    for (int i = 0; i < 30; ++i) Frame();
    source.controller.actions.clear();
    const Vec3 at = camera.GetPosition();
    Frame();
    // Turning is per frame: 30 frames of 0.01 radians each.
    EXPECT_NEAR(camera.GetYaw(), 0.3f, 1e-5f);
    EXPECT_NEAR(camera.GetPitch(), 0.3f, 1e-5f);
    ExpectNear(camera.GetPosition(), at);
    const float yaw = camera.GetYaw(), pitch = camera.GetPitch();
    const Vec3 look{std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    ExpectNear(view, MatrixLookAtLH(at, at + look, {0, 1, 0}), 1e-5f);
    // The same look-at without reading input.
    Matrix44 again;
    camera.ApplyToMatrix(again);
    ExpectNear(again, view);
}

TEST_F(DebugCameraTest, PitchStaysWithinItsLimitAndInvertMouseTurnsItTheOtherWay) {
    const struct {
        int32_t invert;
        float limit;
    } cases[] = {{0, -DebugCamera::kPitchLimit}, {1, DebugCamera::kPitchLimit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.invert);
        DebugCamera fresh;
        source.invertMouse = c.invert;
        fresh.SetSource(&source);
        Hold(ACTION_LOOKUP);
        fresh.Update(nullptr, &keyboard, kStep, view);
        EXPECT_FLOAT_EQ(fresh.GetPitch(), c.limit > 0 ? 0.01f : -0.01f);
        for (int i = 0; i < 1000; ++i) fresh.Update(nullptr, &keyboard, kStep, view);
        EXPECT_FLOAT_EQ(fresh.GetPitch(), c.limit);
        Let(ACTION_LOOKUP);
    }
}

TEST_F(DebugCameraTest, TwoAxesAtOnceMoveNoFasterThanOne) {
    Hold(ACTION_MOVEFORWARD);
    Frame();
    EXPECT_NEAR(Vec3Length(camera.GetVelocity()), 1.0f, 1e-6f);
    Hold(ACTION_STRAFERIGHT);
    Hold(ACTION_MOVEUP);
    Frame();
    EXPECT_NEAR(Vec3Length(camera.GetVelocity()), 1.0f, 1e-6f);
    // Forward, right and up of the view as it stood, in equal parts.
    const float third = 1.0f / std::sqrt(3.0f);
    ExpectNear(camera.GetVelocity(), Vec3{third, third, third}, 1e-5f);
}

TEST_F(DebugCameraTest, NumberPadSetsTheSpeedAndKeypadZeroHeldForcesOne) {
    const struct {
        int key;
        float multiplier;
    } keys[] = {{0x4F, 0.1f}, {0x50, 0.2f}, {0x51, 0.5f}, {0x4B, 2.0f}, {0x4C, 5.0f},
                {0x4D, 10.0f}, {0x47, 15.0f}, {0x48, 25.0f}, {0x49, 50.0f}};
    for (const auto& k : keys) {
        keyboard.Press(k.key);
        Frame();
        keyboard.Release(k.key);
        EXPECT_FLOAT_EQ(camera.GetSpeedMultiplier(), k.multiplier) << k.key;
    }
    // Keypad 5 makes a forward second five units long, and stays until another key.
    keyboard.Press(0x4C);
    Frame();
    keyboard.Release(0x4C);
    Hold(ACTION_MOVEFORWARD);
    const Vec3 before = camera.GetPosition();
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_NEAR(camera.GetPosition().z - before.z, 5.0f, 1e-4f);
    // Keypad 0 held wins over a speed key going down in the same frame.
    keyboard.Press(DebugCamera::kKeyNumPad0);
    keyboard.Press(0x49);
    Frame();
    EXPECT_FLOAT_EQ(camera.GetSpeedMultiplier(), 1.0f);
}

TEST_F(DebugCameraTest, OrbitCirclesThePointItStartedAtAndItsRadiusStopsAtAHalf) {
    Hold(ACTION_MOVEFORWARD);
    Hold(ACTION_MOVEUP);
    for (int i = 0; i < 20; ++i) Frame();
    source.controller.actions.clear();
    const Vec3 p = camera.GetPosition();
    keyboard.Press(DebugCamera::kKeyNumPadEnter);
    Frame();
    ASSERT_TRUE(camera.IsOrbiting());
    ExpectNear(camera.GetOrbitCentre(), p);
    // Angle 0: the eye is at (r, 0, r) from the centre, r times the root of two away.
    ExpectNear(camera.GetPosition(), p + Vec3{2.0f, 0.0f, 2.0f}, 1e-5f);
    const Vec3 offset = camera.GetPosition() - p;
    EXPECT_NEAR(std::sqrt(offset.x * offset.x + offset.z * offset.z), 2.0f * 1.4142136f, 1e-5f);
    ExpectNear(view, MatrixLookAtLH(camera.GetPosition(), p, {0, 1, 0}), 1e-5f);

    keyboard.Press(DebugCamera::kKeyUp);
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_FLOAT_EQ(camera.GetOrbitRadius(), DebugCamera::kLeastOrbitRadius);
    // Right Ctrl lifts eye and target; right Shift the target alone.
    keyboard.Press(DebugCamera::kKeyRightControl);
    Frame();
    EXPECT_NEAR(camera.GetOrbitLift(), 0.1f, 1e-6f);
    keyboard.Release(DebugCamera::kKeyRightControl);
    keyboard.Press(DebugCamera::kKeyRightShift);
    Frame();
    EXPECT_NEAR(camera.GetOrbitLookHeight(), 0.1f, 1e-6f);
    keyboard.held.clear();
    // Left spins it up; the angle grows by the step times the speed.
    keyboard.Press(DebugCamera::kKeyLeft);
    Frame();
    keyboard.held.clear();
    EXPECT_NEAR(camera.GetOrbitAngularSpeed(), 0.1f, 1e-6f);
    const float angle = camera.GetOrbitAngle();
    Frame();
    EXPECT_NEAR(camera.GetOrbitAngle() - angle, 0.01f, 1e-6f);

    // Off again: the eye stays where the orbit left it.
    keyboard.Press(DebugCamera::kKeyNumPadEnter);
    const Vec3 eye = camera.GetPosition();
    Frame();
    EXPECT_FALSE(camera.IsOrbiting());
    ExpectNear(camera.GetPosition(), eye, 1e-5f);
}

TEST_F(DebugCameraTest, ViewMatrixGivesBackPitchYawAndEye) {
    const struct {
        float yaw, pitch;
    } cases[] = {{0.7f, 0.0f}, {0.0f, -0.4f}, {-2.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaw);
        const Vec3 eye{5, -2, 9};
        const Vec3 look{std::sin(c.yaw) * std::cos(c.pitch), std::sin(c.pitch),
                        std::cos(c.yaw) * std::cos(c.pitch)};
        const Matrix44 m = MatrixLookAtLH(eye, eye + look, {0, 1, 0});
        camera.SetFromViewMatrix(m);
        EXPECT_NEAR(camera.GetPitch(), c.pitch, 1e-5f);
        EXPECT_NEAR(camera.GetYaw(), c.yaw, 1e-5f);
        ExpectNear(camera.GetPosition(), eye, 1e-4f);
        ExpectNear(camera.GetDirection(), Vec3{m.m[2][0], m.m[2][1], m.m[2][2]});
        Matrix44 again;
        camera.ApplyToMatrix(again);
        ExpectNear(again, m, 1e-4f);
    }
}

TEST_F(DebugCameraTest, AStepThatIsNoNumberMovesNothing) {
    Hold(ACTION_MOVEFORWARD);
    Frame(std::nan(""));
    ExpectNear(camera.GetPosition(), Vec3{0, 0, 0});
}
