/*
 * Flies a camera from controller actions and keys, and can circle a point instead. Update turns
 * and moves the camera, writes the view through LookAt, and then lets UpdateOrbit overwrite that
 * view while the orbit is on. The matrix is input as well as output: movement follows the axes
 * found in it, so the caller must pass a valid view on each call. Both modes share m_Position,
 * because LookAt stores whatever eye it is given.
 */
#include "game/DebugCamera.h"

#include <algorithm>
#include <cmath>

#include "app/input/DirectInput.h"
#include "app/input/GameAction.h"
#include "platform/math/Math.h"

namespace {

const Vec3 kWorldUp{0, 1, 0};

// The number-pad keys and the speed multiplier each sets, in the order they are tried.
constexpr struct {
    int key;
    float multiplier;
} kSpeedKeys[] = {
    {0x4F, 0.1f}, {0x50, 0.2f}, {0x51, 0.5f}, {0x4B, 2.0f}, {0x4C, 5.0f},
    {0x4D, 10.0f}, {0x47, 15.0f}, {0x48, 25.0f}, {0x49, 50.0f},
};

// A null keyboard counts as no key held, so the camera also runs without one.
bool Held(const DIDevice* keyboard, int key) {
    return keyboard && keyboard->KeyDown(key);
}

bool WentDown(const DIDevice* keyboard, int key) {
    return keyboard && keyboard->KeyPressed(key);
}

// A unit vector for any angles: yaw 0 and pitch 0 look along +z, yaw of half pi along +x, and a
// positive pitch looks upward.
Vec3 LookDirection(float yaw, float pitch) {
    return {std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}

}  // namespace

// Needs an eye apart from the target and an up vector not parallel to the look; otherwise there is
// nothing to normalize.
void DebugCamera::LookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Matrix44& view) {
    const Vec3 d = Vec3Normalize(target - eye);
    // Removing the part of up that lies along the look leaves a vector square to it, so the three
    // axes are perpendicular.
    const Vec3 u = Vec3Normalize(up - d * Vec3Dot(d, up));
    const Vec3 r = Vec3Cross(u, d);
    view.m[0][0] = r.x, view.m[0][1] = u.x, view.m[0][2] = d.x, view.m[0][3] = 0.0f;
    view.m[1][0] = r.y, view.m[1][1] = u.y, view.m[1][2] = d.y, view.m[1][3] = 0.0f;
    view.m[2][0] = r.z, view.m[2][1] = u.z, view.m[2][2] = d.z, view.m[2][3] = 0.0f;
    // Moves the eye to the origin of view space: from (0, 0, -5) looking along +z the last entry
    // is 5, so the world origin lies 5 ahead.
    view.m[3][0] = -Vec3Dot(r, eye), view.m[3][1] = -Vec3Dot(u, eye), view.m[3][2] = -Vec3Dot(d, eye);
    view.m[3][3] = 1.0f;
    m_Direction = d;
    m_Right = r;
    m_Position = eye;
}

void DebugCamera::ReadAxes() {
    const GameActionSource* controller = m_Source ? m_Source->GetFirstController() : nullptr;
    auto action = [&](eGameAction a) { return controller ? controller->NotifyAction(a, 0) : 0; };
    const int32_t lookRight = action(ACTION_LOOKRIGHT), lookLeft = action(ACTION_LOOKLEFT);
    const int32_t lookDown = action(ACTION_LOOKDOWN), lookUp = action(ACTION_LOOKUP);
    const int32_t backward = action(ACTION_MOVEBACKWARD), forward = action(ACTION_MOVEFORWARD);
    const int32_t strafeRight = action(ACTION_STRAFERIGHT), strafeLeft = action(ACTION_STRAFELEFT);
    const int32_t down = action(ACTION_MOVEDOWN), up = action(ACTION_MOVEUP);
    // Opposite actions cancel when both are given, and without a controller all five axes are 0.
    m_YawAxis = lookLeft - lookRight;
    m_PitchAxis = lookUp - lookDown;
    m_ForwardAxis = forward - backward;
    m_StrafeAxis = strafeRight - strafeLeft;
    m_VerticalAxis = up - down;
}

void DebugCamera::ReadSpeedKeys(const DIDevice* keyboard) {
    // While held it shuts out the other speed keys; the multiplier stays 1 after release, until
    // another of them is pressed.
    if (Held(keyboard, kKeyNumPad0)) {
        m_SpeedMultiplier = 1.0f;
        return;
    }
    // The first match in table order wins if several keys go down in one frame.
    for (const auto& speed : kSpeedKeys) {
        if (WentDown(keyboard, speed.key)) {
            m_SpeedMultiplier = speed.multiplier;
            return;
        }
    }
}

void DebugCamera::Update(const DIDevice* mouse, const DIDevice* keyboard, double step, Matrix44& view) {
    // A step that is not a number must not carry the camera off to nowhere.
    if (!(step > 0.0)) step = 0.0;
    ReadAxes();
    ReadSpeedKeys(keyboard);
    // Not scaled by the step: at the rate of 0.01 an axis value of 3 turns 0.03 radians, even when
    // the step is 0.
    m_Yaw += static_cast<float>(m_YawAxis) * m_TurnRate;
    const bool inverted = m_Source && m_Source->GetFirstProfileInvertMouse() == 1;
    if (inverted)
        m_Pitch += static_cast<float>(m_PitchAxis) * m_TurnRate;
    else
        m_Pitch -= static_cast<float>(m_PitchAxis) * m_TurnRate;
    // Stops just short of vertical, where the look would be parallel to kWorldUp and LookAt could
    // not form its axes.
    m_Pitch = std::clamp(m_Pitch, -kPitchLimit, kPitchLimit);

    // Along the look, up and right vectors of the view as it stands.
    const float s = m_SpeedMultiplier * m_MoveSpeed;
    // LookAt stores the axes as columns, hence the column reads. The view has not been rewritten
    // yet, so this frame's movement follows the heading from before the turn.
    const Vec3 look{view.m[0][2], view.m[1][2], view.m[2][2]};
    const Vec3 upward{view.m[0][1], view.m[1][1], view.m[2][1]};
    const Vec3 right{view.m[0][0], view.m[1][0], view.m[2][0]};
    // With s at 2, forward and strafe of 1 each give a length of 2.83, which the next step cuts to
    // 2. With no input the vector is zero and is not normalized, as the test is strictly greater.
    m_Velocity = (look * static_cast<float>(m_ForwardAxis) + upward * static_cast<float>(m_VerticalAxis) +
                  right * static_cast<float>(m_StrafeAxis)) *
                 s;
    // Two axes at once move no faster than one.
    if (Vec3LengthSq(m_Velocity) > s * s) m_Velocity = Vec3Normalize(m_Velocity) * s;
    m_Position += m_Velocity * static_cast<float>(step);

    LookAt(m_Position, m_Position + LookDirection(m_Yaw, m_Pitch), kWorldUp, view);
    UpdateOrbit(mouse, keyboard, step, view);
}

void DebugCamera::UpdateOrbit(const DIDevice*, const DIDevice* keyboard, double step, Matrix44& view) {
    if (!(step > 0.0)) step = 0.0;
    // The keys change the orbit by time, not by frame: a step of 0.02 at multiplier 5 gives 0.1.
    const float k = static_cast<float>(step) * m_SpeedMultiplier;
    // Acts on the press and not while held, or the orbit would flip every frame. The new centre is
    // the camera's own position, taken before LookAt below replaces it.
    if (WentDown(keyboard, kKeyNumPadEnter)) {
        m_Orbiting = m_Orbiting ? 0 : 1;
        if (m_Orbiting) StartOrbit(m_Position);
    }
    if (!m_Orbiting) return;

    const bool control = Held(keyboard, kKeyRightControl);
    const bool shift = Held(keyboard, kKeyRightShift);
    // One key of this chain acts per frame, Up before Down and so on, and Ctrl wins over Shift.
    // The lower limit on the radius is applied just when shrinking it.
    if (Held(keyboard, kKeyUp)) {
        if (control)
            m_OrbitLift += k;
        else if (shift)
            m_OrbitLookHeight += k;
        else
            m_OrbitRadius = std::max(m_OrbitRadius - k, kLeastOrbitRadius);
    } else if (Held(keyboard, kKeyDown)) {
        if (control)
            m_OrbitLift -= k;
        else if (shift)
            m_OrbitLookHeight -= k;
        else
            m_OrbitRadius += k;
    } else if (Held(keyboard, kKeyLeft)) {
        m_OrbitAngularSpeed += k;
    } else if (Held(keyboard, kKeyRight)) {
        m_OrbitAngularSpeed -= k;
    } else if (Held(keyboard, kKeyHome)) {
        m_OrbitHeight += k;
    } else if (Held(keyboard, kKeyEnd)) {
        m_OrbitHeight -= k;
    }

    // The eye runs on a level circle of radius r times the root of two round the centre.
    const float a = m_OrbitAngle, r = m_OrbitRadius;
    const Vec3& c = m_OrbitCentre;
    // With radius 2 and angle 0 the eye stands 2 along x and 2 along z from the centre, so 2.83
    // away on the level.
    const Vec3 eye{c.x + (std::sin(a) + std::cos(a)) * r, c.y + m_OrbitHeight + m_OrbitLift,
                   c.z + (std::cos(a) - std::sin(a)) * r};
    // Lift is in both eye and target and raises the view without tilting it; height moves the eye
    // alone, and look height the target alone.
    const Vec3 target{c.x, c.y + m_OrbitLift + m_OrbitLookHeight, c.z};
    // This leaves the orbit's eye in m_Position, so when the orbit is turned off, flight goes on
    // from there with its own yaw and pitch.
    LookAt(eye, target, kWorldUp, view);
    // Advanced after the view is written, so a new orbit shows angle 0 first. The speed multiplier
    // plays no part here.
    m_OrbitAngle += static_cast<float>(step) * m_OrbitAngularSpeed;
}

void DebugCamera::ApplyToMatrix(Matrix44& view) {
    LookAt(m_Position, m_Position + LookDirection(m_Yaw, m_Pitch), kWorldUp, view);
}

void DebugCamera::SetFromViewMatrix(const Matrix44& view) {
    m_Pitch = -std::asin(std::clamp(view.m[2][1], -1.0f, 1.0f));
    m_Yaw = -std::atan2(view.m[2][0], view.m[2][2]);
    // The translation row is the negated eye turned by the rotation, so negating it and undoing
    // the rotation gives the eye. The copy's own translation is zeroed so that its inverse adds no
    // shift. If there is no inverse, the old position stays.
    Matrix44 rotation = view;
    rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
    Matrix44 inverse;
    if (MatrixInverse(inverse, nullptr, rotation))
        m_Position = Vec3TransformCoord(Vec3{-view.m[3][0], -view.m[3][1], -view.m[3][2]}, inverse);
    m_Right = {view.m[0][0], view.m[0][1], view.m[0][2]};
    m_Up = {view.m[1][0], view.m[1][1], view.m[1][2]};
    m_Direction = {view.m[2][0], view.m[2][1], view.m[2][2]};
}

// Resets the speed and radius too, so SetOrbitSpeed and SetOrbitRadius take effect only when
// called after it. With the speed at 0 the camera stands still until it is changed.
void DebugCamera::StartOrbit(const Vec3& centre) {
    m_OrbitCentre = centre;
    m_OrbitAngle = m_OrbitAngularSpeed = m_OrbitHeight = m_OrbitLift = m_OrbitLookHeight = 0.0f;
    m_OrbitRadius = kOrbitRadius;
}
