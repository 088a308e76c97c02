// FlyCamera: a free camera for looking round a level away from the player, steered by the mouse
// and the keyboard (the game view's free-camera mode). The mouse turns it; W, S, A, D fly it
// forward, back and sideways, Q and Z straight up and down (the movement keys of a new
// profile); the number-pad keys 1 to 9 choose a speed from 1 to 256 units a second, each twice
// the one before. It writes the camera's view matrix.
#pragma once

#include "platform/math/MathTypes.h"

class DIDevice;

// What one step of the fly camera reads.
struct FlyCameraInput {
    float mouseX = 0.0f;  // mouse movement since the last read, in counts; right is positive
    float mouseY = 0.0f;  // down is positive
    bool forward = false, back = false, left = false, right = false, up = false, down = false;
    int speedKey = 0;  // 1 to 9 for a number-pad key going down, 0 for none
};
// The input of this step from the devices; either may be null (nothing is read from it).
FlyCameraInput ReadFlyCameraInput(const DIDevice* mouse, const DIDevice* keyboard);

class FlyCamera {
public:
    static constexpr float kTurnPerCount = 0.0025f;  // radians per mouse count
    static constexpr float kPitchLimit = 1.55f;      // just short of straight up or down
    static constexpr float kDefaultSpeed = 8.0f;     // speed key 4
    static constexpr float kLongestStep = 0.1f;      // the game clock's longest step

    // Puts the camera at `from` looking at `to`, and writes that view.
    void Aim(const Vec3& from, const Vec3& to, const Vec3& up, Matrix44& view);
    // Turns and moves the camera by the input over the step (seconds, at most the longest
    // step) and writes the view.
    void Update(const FlyCameraInput& input, float step, Matrix44& view);

    const Vec3& GetPosition() const { return m_Position; }
    float GetYaw() const { return m_Yaw; }
    float GetPitch() const { return m_Pitch; }
    float GetSpeed() const { return m_Speed; }
    // The unit vector the camera looks along.
    Vec3 GetForward() const;

private:
    Vec3 m_Position{0, 0, 0};
    float m_Yaw = 0.0f;    // about the vertical axis; 0 looks along +z
    float m_Pitch = 0.0f;  // positive looks up
    float m_Speed = kDefaultSpeed;
};
