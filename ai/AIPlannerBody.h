// What the walker's and the jumper's planners both know of the body they plan for: its owner
// (spared by their casts, never blocked by its own avoidance volume), the avoidance probe they
// aim along a move, the body's footprint and height, the centre of its avoidance sphere in its
// own frame, and the steepest ground it may stand on.
#pragma once

#include <cmath>

#include "ai/AvoidanceVolume.h"
#include "platform/math/MathTypes.h"

class AIEntity;

class AIPlannerBody {
public:
    // The angle SetMaxGradient must move by to take effect (1/57.3 degrees per radian).
    static constexpr float kGradientStep = 0.017452007f;
    static constexpr float kDefaultMaxGradient = 0.7853403f;
    static constexpr float kDefaultGradientCosine = 0.707f;

    void SetOwner(AIEntity* owner) {
        m_Owner = owner;
        m_Probe.SetOwner(owner);
    }
    AIEntity* GetOwner() const { return m_Owner; }
    void SetAvoidanceRadius(float radius) { m_Probe.SetRadius(radius); }
    float GetAvoidanceRadius() const { return m_Probe.GetRadius(); }
    void SetIgnoreRadius(float radius) { m_Probe.SetIgnoreRadius(radius); }
    // The centre of the body's avoidance sphere in its own frame.
    void SetCapsuleOffset(const Vec3& offset) { m_CapsuleOffset = offset; }
    const Vec3& GetCapsuleOffset() const { return m_CapsuleOffset; }
    // Footprint width and length, and the body's height.
    void SetBaseSize(float width, float height, float length) {
        m_Width = width;
        m_Height = height;
        m_Length = length;
    }
    // Stores the angle and its cosine only when it moves by more than kGradientStep.
    void SetMaxGradient(float radians) {
        if (!(radians > m_MaxGradient + kGradientStep || radians < m_MaxGradient - kGradientStep))
            return;
        m_MaxGradient = radians;
        m_MaxGradientCosine = std::cos(radians);
    }
    float GetMaxGradient() const { return m_MaxGradient; }
    float GetMaxGradientCosine() const { return m_MaxGradientCosine; }

protected:
    AIEntity* m_Owner = nullptr;
    Vec3 m_CapsuleOffset{0, 1, 0};
    float m_Width = 1.0f;
    float m_Height = 1.0f;
    float m_Length = 1.0f;
    float m_MaxGradient = kDefaultMaxGradient;
    float m_MaxGradientCosine = kDefaultGradientCosine;
    AvoidanceProbe m_Probe;
};
