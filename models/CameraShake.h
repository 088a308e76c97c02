// Camera shakers: short-lived disturbances of the view of the camera that is current when they
// are made. Explosions, weapons, creatures and the script action that shakes the camera make
// one and forget it; the camera keeps it and, once per frame while the game runs and before the
// scene is drawn, lets it turn the view, deleting it once it reports that it is over.
//
// CameraShakerRotate turns the view by pitch, heading and roll angles that follow an envelope
// over the shake's span (rising with fade in, falling with fade out, up and down with both) and
// then oscillate at their frequencies, jitter at random, or hold as a steady jolt. The angles
// are scaled by the tuning value "ShakeAmplitude" and the span, measured from the moment the
// shake is made, by "ShakeDuration" (group "Shake").
//
// The process-wide camera-shake switch is on at program start; the console turns it off and on.
// While it is off, shakers stay alive without moving the camera.
#pragma once

#include "platform/math/MathTypes.h"
#include "render/scene/RenCamera.h"

void SetCameraShakeEnabled(bool enabled);
bool IsCameraShakeEnabled();

// The base: it joins the shakes of the current camera when made and is over at its first
// update.
class CameraShaker : public RenCameraShaker {
public:
    // Joins the current camera's shakes, when a camera is current (IsHeld tells).
    CameraShaker();
    bool UpdateShake(RenCamera& camera) override;
    // Whether a camera took the shaker; one that none took belongs to its maker.
    bool IsHeld() const { return m_Held; }

private:
    bool m_Held = false;
};

class CameraShakerRotate : public CameraShaker {
public:
    static constexpr int kAmplitudeValue = 1047;
    static constexpr int kDurationValue = 1048;

    // Game times of the span, peak angles in radians (pitch, heading, roll), oscillations per
    // second, and the kind: random jitter, or a steady jolt; fade in, fade out.
    CameraShakerRotate(double start, double end, const Vec3& angles, const Vec3& frequencies, bool random, bool jolt,
                       bool fadeIn, bool fadeOut);
    // Makes one for the current camera; nothing (and none) when no camera is current.
    static CameraShakerRotate* Start(double start, double end, const Vec3& angles, const Vec3& frequencies,
                                     bool random, bool jolt, bool fadeIn, bool fadeOut);

    // Waits before its start, is over from its end; in between turns the view.
    bool UpdateShake(RenCamera& camera) override;
    // The envelope at a fraction u of the span.
    float Envelope(float u) const;

    double GetStartTime() const { return m_StartTime; }
    double GetEndTime() const { return m_EndTime; }
    const Vec3& GetAngles() const { return m_Angles; }

private:
    double m_StartTime;
    double m_EndTime;
    Vec3 m_Angles;
    Vec3 m_Frequencies;
    bool m_Random;
    bool m_Jolt;
    bool m_FadeIn;
    bool m_FadeOut;
};
