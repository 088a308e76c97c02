/*
 * Turns device state into a view matrix in two steps: ReadFlyCameraInput samples the mouse and
 * keyboard into a plain struct, and Update applies it to the stored position, yaw, pitch and
 * speed. Aim sets position and heading from two points, and later updates carry on from there.
 */
#include "game/FlyCamera.h"

#include <algorithm>
#include <cmath>

#include "app/input/DirectInput.h"
#include "platform/math/Math.h"

namespace {

// Scan codes of the keys the camera reads.
constexpr int kKeyW = 17, kKeyS = 31, kKeyA = 30, kKeyD = 32, kKeyQ = 16, kKeyZ = 44;
// The number-pad digits 1 to 9.
constexpr int kNumberPadKeys[9] = {79, 80, 81, 75, 76, 77, 71, 72, 73};
// The pitch limit keeps the forward vector off this axis; parallel to it, the look-at would have
// no sideways direction.
const Vec3 kWorldUp{0, 1, 0};

bool IsDown(const DIDevice* keyboard, int key) {
    return keyboard->KeyDown(key) || keyboard->KeyHeld(key);
}

}  // namespace

FlyCameraInput ReadFlyCameraInput(const DIDevice* mouse, const DIDevice* keyboard) {
    FlyCameraInput input;
    if (mouse) {
        input.mouseX = static_cast<float>(mouse->GetX());
        input.mouseY = static_cast<float>(mouse->GetY());
    }
    if (keyboard) {
        input.forward = IsDown(keyboard, kKeyW);
        input.back = IsDown(keyboard, kKeyS);
        input.left = IsDown(keyboard, kKeyA);
        input.right = IsDown(keyboard, kKeyD);
        input.up = IsDown(keyboard, kKeyQ);
        input.down = IsDown(keyboard, kKeyZ);
        // When several digits are pressed in one step the highest wins, as it is written last.
        for (int i = 0; i < 9; ++i)
            if (keyboard->KeyPressed(kNumberPadKeys[i])) input.speedKey = i + 1;
    }
    return input;
}

Vec3 FlyCamera::GetForward() const {
    const float c = std::cos(m_Pitch);
    return {c * std::sin(m_Yaw), std::sin(m_Pitch), c * std::cos(m_Yaw)};
}

void FlyCamera::Aim(const Vec3& from, const Vec3& to, const Vec3& up, Matrix44& view) {
    m_Position = from;
    const Vec3 direction = Vec3Normalize(to - from);
    // A point aimed at itself keeps the old heading.
    if (Vec3LengthSq(direction) > 0.0f) {
        // Rounding can push y just past 1, where asin gives NaN, hence the inner clamp. Aiming
        // straight down stores -1.55, not -1.571.
        m_Pitch = std::clamp(std::asin(std::clamp(direction.y, -1.0f, 1.0f)), -kPitchLimit,
                             kPitchLimit);
        m_Yaw = std::atan2(direction.x, direction.z);
    }
    // Uses the caller's target and up, so a roll or a steeper pitch lasts only until the next
    // Update.
    view = MatrixLookAtLH(from, to, up);
}

void FlyCamera::Update(const FlyCameraInput& input, float step, Matrix44& view) {
    // A step that is not a number, or a stall, must not throw the camera across the level.
    if (!(step > 0.0f)) step = 0.0f;
    step = std::min(step, kLongestStep);
    // Key 4 gives 2^3 = 8; with 0 the last chosen speed stays.
    if (input.speedKey >= 1 && input.speedKey <= 9)
        m_Speed = std::ldexp(1.0f, input.speedKey - 1);
    // Wrapping to within pi either side of 0 keeps the angle precise; a NaN let in here would
    // never leave the yaw.
    if (std::isfinite(input.mouseX)) m_Yaw = std::remainder(m_Yaw + input.mouseX * kTurnPerCount, 2.0f * kPi);
    if (std::isfinite(input.mouseY))
        m_Pitch = std::clamp(m_Pitch - input.mouseY * kTurnPerCount, -kPitchLimit, kPitchLimit);

    const Vec3 forward = GetForward();
    // Stays level whatever the pitch; at yaw 0 it is +x.
    const Vec3 right{std::cos(m_Yaw), 0.0f, -std::sin(m_Yaw)};
    auto axis = [](bool plus, bool minus) { return (plus ? 1.0f : 0.0f) - (minus ? 1.0f : 0.0f); };
    const Vec3 move = forward * axis(input.forward, input.back) +
                      right * axis(input.right, input.left) + kWorldUp * axis(input.up, input.down);
    m_Position += move * (m_Speed * step);
    view = MatrixLookAtLH(m_Position, m_Position + forward, kWorldUp);
}
