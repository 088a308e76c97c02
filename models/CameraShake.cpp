/*
 * Builds shakers that join the current camera on construction and turn its view at each update
 * until UpdateShake returns false. The base constructor runs first and settles IsHeld, which Start
 * relies on to delete a shaker that found no camera. The tuning factors are applied once, in the
 * derived constructor, so changing them later leaves running shakes as they are.
 */
#include "models/CameraShake.h"

#include <cmath>

#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "packages/tuning/TuningDataManager.h"
#include "platform/math/Math.h"

namespace {

bool g_CameraShakeEnabled = true;

// 2 pi as the shake has always taken it.
constexpr float kTwoPi = 6.2831855f;

}  // namespace

void SetCameraShakeEnabled(bool enabled) {
    g_CameraShakeEnabled = enabled;
}

bool IsCameraShakeEnabled() {
    return g_CameraShakeEnabled;
}

CameraShaker::CameraShaker() {
    if (RenCamera* camera = RenCamera::Current()) {
        camera->AddShaker(this);
        m_Held = true;
    }
}

bool CameraShaker::UpdateShake(RenCamera&) {
    return false;
}

CameraShakerRotate::CameraShakerRotate(double start, double end, const Vec3& angles, const Vec3& frequencies,
                                       bool random, bool jolt, bool fadeIn, bool fadeOut)
    : m_StartTime(start), m_EndTime(end), m_Angles(angles), m_Frequencies(frequencies), m_Random(random),
      m_Jolt(jolt), m_FadeIn(fadeIn), m_FadeOut(fadeOut) {
    const TuningDataManager* tuning = TuningDataManager::Instance();
    m_Angles *= tuning->GetValue(kAmplitudeValue);
    const double now = GameTime::GetSessionGameTime();
    const double duration = tuning->GetValue(kDurationValue);
    // Both ends are scaled about now, so the wait before the start changes too: with now 10 and a
    // factor of 0.5, a span of 12 to 14 becomes 11 to 12.
    m_StartTime = now + (m_StartTime - now) * duration;
    m_EndTime = now + (m_EndTime - now) * duration;
}

CameraShakerRotate* CameraShakerRotate::Start(double start, double end, const Vec3& angles, const Vec3& frequencies,
                                              bool random, bool jolt, bool fadeIn, bool fadeOut) {
    auto* shaker = new CameraShakerRotate(start, end, angles, frequencies, random, jolt, fadeIn, fadeOut);
    if (shaker->IsHeld()) return shaker;
    delete shaker;
    return nullptr;
}

float CameraShakerRotate::Envelope(float u) const {
    if (m_FadeIn && m_FadeOut) return 4.0f * (u - u * u);
    if (m_FadeIn) return 1.0f - (1.0f - u) * (1.0f - u);
    if (m_FadeOut) return 1.0f - u * u;
    return 1.0f;
}

bool CameraShakerRotate::UpdateShake(RenCamera& camera) {
    if (!IsCameraShakeEnabled()) return true;
    const double now = GameTime::GetSessionGameTime();
    if (now < m_StartTime) return true;
    // An end at or before the start leaves no time that passes both tests, so the division below
    // never sees an empty span.
    if (now >= m_EndTime) return false;
    const float t = float(now - m_StartTime);
    const float u = t / float(m_EndTime - m_StartTime);
    Vec3 a = m_Angles * Envelope(u);
    // Random wins when both flags are set; jolt alone leaves just the envelope.
    if (m_Random) {
        a.x *= 1.0f - 2.0f * RandomUnitR250();
        a.y *= 1.0f - 2.0f * RandomUnitR250();
        a.z *= 1.0f - 2.0f * RandomUnitR250();
    } else if (!m_Jolt) {
        a.x *= std::sin(t * m_Frequencies.x * kTwoPi);
        a.y *= std::sin(t * m_Frequencies.y * kTwoPi);
        a.z *= std::sin(t * m_Frequencies.z * kTwoPi);
    }
    // The picture turns about the eye: the rotation comes after the view.
    camera.SetView(MatrixMultiply(camera.GetView(), MatrixRotationYawPitchRoll(a.y, a.x, a.z)));
    return true;
}
