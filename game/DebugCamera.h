// DebugCamera: the game view's free-flying camera for looking round a level away from the
// player, with an orbit mode that circles a fixed point. It flies on the movement and look
// actions of controller 0 (the player's own bindings) and takes its speed and the orbit's
// controls from fixed keys: the number pad sets the speed (keypad 0 held forces 1), keypad
// Enter turns the orbit on and off, and the arrow keys, Home and End (with right Ctrl or right
// Shift) change the orbit. Turning is per frame, movement per second. It writes the view matrix
// it is given.
#pragma once

#include <cstdint>

#include "platform/math/MathTypes.h"

class DIDevice;
class GameActionSource;

// Where the camera finds the actions of controller 0 and profile 0's invert-mouse value.
class DebugCameraSource {
public:
    virtual ~DebugCameraSource() = default;
    // None when there is no controller yet: the camera then reads no action.
    virtual const GameActionSource* GetFirstController() const = 0;
    // 1 turns the pitch the other way; 0 without a profile.
    virtual int32_t GetFirstProfileInvertMouse() const = 0;
};

class DebugCamera {
public:
    static constexpr float kPitchLimit = 1.5697963f;  // half pi less 0.001
    static constexpr float kOrbitRadius = 2.0f;       // a new orbit's radius
    static constexpr float kLeastOrbitRadius = 0.5f;  // the keys shrink it no further

    // Scan codes of the keys it reads.
    static constexpr int kKeyNumPad0 = 0x52;
    static constexpr int kKeyNumPadEnter = 0x9C;
    static constexpr int kKeyRightControl = 0x9D;
    static constexpr int kKeyRightShift = 0x36;
    static constexpr int kKeyUp = 0xC8;
    static constexpr int kKeyDown = 0xD0;
    static constexpr int kKeyLeft = 0xCB;
    static constexpr int kKeyRight = 0xCD;
    static constexpr int kKeyHome = 0xC7;
    static constexpr int kKeyEnd = 0xCF;

    DebugCamera() = default;

    void SetSource(const DebugCameraSource* source) { m_Source = source; }

    // One frame: the actions and keys turn and move the camera over the step (seconds), then
    // the orbit runs; the view matrix is written. The mouse is not read.
    void Update(const DIDevice* mouse, const DIDevice* keyboard, double step, Matrix44& view);
    void UpdateOrbit(const DIDevice* mouse, const DIDevice* keyboard, double step, Matrix44& view);
    // The left-handed look-at; keeps the direction, the right vector and the eye.
    void LookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Matrix44& view);
    // The look-at from the stored position, pitch and yaw, without reading input.
    void ApplyToMatrix(Matrix44& view);
    // Takes pitch, yaw, eye and axes from a view matrix.
    void SetFromViewMatrix(const Matrix44& view);
    // A new orbit round the point; whether the orbit is on does not change.
    void StartOrbit(const Vec3& centre);
    void SetOrbitRadius(float radius) { m_OrbitRadius = radius; }
    void SetOrbitSpeed(float speed) { m_OrbitAngularSpeed = speed; }

    const Vec3& GetPosition() const { return m_Position; }
    const Vec3& GetDirection() const { return m_Direction; }
    const Vec3& GetRight() const { return m_Right; }
    const Vec3& GetUp() const { return m_Up; }
    const Vec3& GetVelocity() const { return m_Velocity; }
    float GetPitch() const { return m_Pitch; }
    float GetYaw() const { return m_Yaw; }
    float GetSpeedMultiplier() const { return m_SpeedMultiplier; }
    float GetMoveSpeed() const { return m_MoveSpeed; }
    bool IsOrbiting() const { return m_Orbiting != 0; }
    const Vec3& GetOrbitCentre() const { return m_OrbitCentre; }
    float GetOrbitRadius() const { return m_OrbitRadius; }
    float GetOrbitAngle() const { return m_OrbitAngle; }
    float GetOrbitAngularSpeed() const { return m_OrbitAngularSpeed; }
    float GetOrbitHeight() const { return m_OrbitHeight; }
    float GetOrbitLift() const { return m_OrbitLift; }
    float GetOrbitLookHeight() const { return m_OrbitLookHeight; }

private:
    void ReadAxes();
    void ReadSpeedKeys(const DIDevice* keyboard);

    Vec3 m_Direction{0, 0, 1};
    Vec3 m_Up{0, 1, 0};
    Vec3 m_Right{1, 0, 0};
    float m_MoveSpeed = 1.0f;
    float m_TurnRate = 0.01f;
    float m_SpeedMultiplier = 1.0f;
    Vec3 m_Position{0, 0, 0};
    Vec3 m_Velocity{0, 0, 0};
    float m_Pitch = 0.0f;
    float m_Yaw = 0.0f;
    int32_t m_YawAxis = 0;
    int32_t m_PitchAxis = 0;
    int32_t m_ForwardAxis = 0;
    int32_t m_StrafeAxis = 0;
    int32_t m_VerticalAxis = 0;
    uint8_t m_Orbiting = 0;
    Vec3 m_OrbitCentre{0, 0, 0};
    float m_OrbitAngle = 0.0f;
    float m_OrbitAngularSpeed = 0.0f;
    float m_OrbitRadius = kOrbitRadius;
    float m_OrbitHeight = 0.0f;
    float m_OrbitLift = 0.0f;
    float m_OrbitLookHeight = 0.0f;
    const DebugCameraSource* m_Source = nullptr;
};
