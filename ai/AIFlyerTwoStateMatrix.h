// AIFlyerTwoStateMatrix: the interpolator of flying bugs and flying vehicles. Between its two
// keys the position follows a Hermite curve through the keys' velocities (raised or pushed at
// its middle by the midpoint offset), and the rotation mixes the keys' own poses with a banked
// travel pose along the path, by how much the body hovers rather than flies at each key. The
// bank follows the turn rate of the horizontal velocity, its roll rate and roll limited.
//
// Evaluate with update on keeps the last position, velocity and roll for the next frame; it is
// what ApplyAtGameTime passes. A travel direction without length keeps the owner's forward
// axis; a frame step of 0 changes no bank; keys of equal time give the later key.
#pragma once

#include "platform/math/MathTypes.h"

class AIEntity;
class PQVariableSet;

class AIFlyerTwoStateMatrix {
public:
    static constexpr const char* kClassName = "AIFlyerTwoStateMatrix";
    static constexpr int kKeyCount = 2;
    // Key positions closer than this (squared) do not fly: the poses are blended alone.
    static constexpr float kCoincidentSq = 1.0000001e-6f;

    AIFlyerTwoStateMatrix() { Init(); }

    // Times -1.0, velocities, hover values, the last position, velocity, roll, roll rate and
    // the midpoint offset zero, no owner.
    void Init();
    AIEntity* GetOwner() const { return m_Owner; }
    void SetOwner(AIEntity* owner) { m_Owner = owner; }

    // The key's time, pose and velocity (units a second). Its hover value is 1 - c clamped to
    // 0..1, c the cosine between the pose's forward axis and the velocity when that is
    // positive, else forward . velocity: 0 flying along the nose, 1 hovering, sideways or
    // backwards.
    void SetKey(int i, double time, const Matrix44& matrix, const Vec3& velocity);
    double GetKeyTime(int i) const { return m_AITime[Index(i)]; }
    const Matrix44& GetKeyMatrix(int i) const { return m_AIMatrix[Index(i)]; }
    const Vec3& GetKeyVelocity(int i) const { return m_AIVel[Index(i)]; }
    float GetKeyHover(int i) const { return m_fHover[Index(i)]; }
    const Vec3& GetMidpointOffset() const { return m_midpointOffset; }
    void SetMidpointOffset(const Vec3& offset) { m_midpointOffset = offset; }
    float GetLastRoll() const { return m_LastRoll; }
    float GetRollRate() const { return m_RollRate; }
    const Vec3& GetLastPosition() const { return m_LastPos; }
    const Vec3& GetLastVelocity() const { return m_LastVel; }

    // Key 0 := key 1 (time, pose, velocity, hover); the midpoint offset becomes zero.
    void ShiftKeys();
    Matrix44& Evaluate(Matrix44& out, double t, bool update);
    // Evaluate at the current game time with update on, into the owner's matrix.
    void ApplyAtGameTime();

    // The set "AIFlyerTwoStateMatrix": "m_AITime_0_", "m_AITime_1_", "m_AIMatrix_0_",
    // "m_AIMatrix_1_", "m_AIVel_0_", "m_AIVel_1_", "m_fHover_0_", "m_fHover_1_", "m_LastPos",
    // "m_LastVel", "m_LastRoll", "m_RollRate", "m_midpointOffset".
    void DeclareQuickSave(PQVariableSet* parent) const;
    void WriteQuickSave(PQVariableSet* parent) const;
    void ReadQuickSave(PQVariableSet* parent);

private:
    static int Index(int i) { return i < 0 ? 0 : (i >= kKeyCount ? kKeyCount - 1 : i); }
    // The owner's matrix, or key 0 without an owner.
    const Matrix44& CurrentMatrix() const;

    double m_AITime[kKeyCount] = {};
    Matrix44 m_AIMatrix[kKeyCount];
    Vec3 m_AIVel[kKeyCount];
    float m_fHover[kKeyCount] = {};
    AIEntity* m_Owner = nullptr;
    Vec3 m_LastPos;
    Vec3 m_LastVel;
    float m_LastRoll = 0.0f;
    float m_RollRate = 0.0f;
    Vec3 m_midpointOffset;
};
