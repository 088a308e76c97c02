// Camera shakers: the rotating shake turns the current camera's view by its envelope, jolt,
// oscillation or jitter over its span (scaled by the "Shake" tuning values), waits before its
// start, ends at its end, and is held still by the console's switch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/CameraShake.h"
#include "packages/tuning/TuningDataManager.h"
#include "platform/math/Math.h"
#include "render/scene/RenCamera.h"

namespace {

constexpr float kEps = 1e-5f;

class CameraShakerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TuningDataManager::DestroyInstance();
        SeedRandomR250();
        m_Camera.MakeCurrent();
        m_Camera.SetView(MatrixTranslation(1, 2, 3));
        GameTime::SetSessionClock(&m_Clock);
        At(10.0);
    }
    void TearDown() override {
        m_Camera.ClearShakers();
        GameTime::SetSessionClock(nullptr);
        SetCameraShakeEnabled(true);
        TuningDataManager::DestroyInstance();
    }
    void At(double time) { m_Clock.Reset(time); }
    static void SetTuning(int value, float to) {
        TuningDataManager::Instance()->GetUnit(TDSTYPE_GLOBALNORMAL, value)->SetValue(to);
    }
    // What the shake's update does to a fresh copy of the view.
    Matrix44 Turned(CameraShakerRotate& shaker, bool* alive = nullptr) {
        m_Camera.SetView(MatrixTranslation(1, 2, 3));
        const bool live = shaker.UpdateShake(m_Camera);
        if (alive) *alive = live;
        return m_Camera.GetView();
    }
    static Matrix44 Expected(float pitch, float heading, float roll) {
        return MatrixMultiply(MatrixTranslation(1, 2, 3), MatrixRotationYawPitchRoll(heading, pitch, roll));
    }
    static void ExpectNear(const Matrix44& a, const Matrix44& b, const std::string& what) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], kEps) << what << " [" << r << "][" << c << "]";
    }

    RenCamera m_Camera;
    GameTime m_Clock{true};
};

TEST_F(CameraShakerTest, TheEnvelopeShapesTheAnglesOverTheSpan) {
    const Vec3 angles{0.1f, 0.2f, 0.3f};
    struct Case {
        const char* what;
        bool fadeIn, fadeOut;
        double at;
        float envelope;
    };
    const Case cases[] = {
        {"both fades, the middle: full angles", true, true, 10.5, 1.0f},
        {"both fades, the start: none", true, true, 10.0, 0.0f},
        {"both fades, a quarter in", true, true, 10.25, 0.75f},
        {"fade in, half way", true, false, 10.5, 0.75f},
        {"fade in, the start", true, false, 10.0, 0.0f},
        {"fade out, half way", false, true, 10.5, 0.75f},
        {"fade out, the start: full", false, true, 10.0, 1.0f},
        {"no fade, anywhere: full", false, false, 10.9, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        At(10.0);
        CameraShakerRotate& shaker = *new CameraShakerRotate(10.0, 11.0, angles, {0, 0, 0}, false, true, c.fadeIn, c.fadeOut);
        EXPECT_FLOAT_EQ(shaker.Envelope(float(c.at - 10.0)), c.envelope);
        At(c.at);
        bool alive = false;
        const Matrix44 view = Turned(shaker, &alive);
        EXPECT_TRUE(alive);
        ExpectNear(view, Expected(angles.x * c.envelope, angles.y * c.envelope, angles.z * c.envelope), c.what);
    }
}

TEST_F(CameraShakerTest, OscillationJoltAndJitter) {
    const Vec3 angles{0.1f, 0.2f, 0.3f};
    const Vec3 frequencies{1.0f, 2.0f, 0.5f};
    // An oscillation: each axis by the sine of its own frequency at t = 0.125 s.
    CameraShakerRotate& swinging = *new CameraShakerRotate(10.0, 12.0, angles, frequencies, false, false, false, false);
    At(10.125);
    const float t = 0.125f;
    ExpectNear(Turned(swinging),
               Expected(angles.x * std::sin(t * 1.0f * 6.2831855f), angles.y * std::sin(t * 2.0f * 6.2831855f),
                        angles.z * std::sin(t * 0.5f * 6.2831855f)),
               "oscillation");
    // A jolt holds the angles whatever the frequencies.
    CameraShakerRotate& jolt = *new CameraShakerRotate(10.0, 12.0, angles, frequencies, false, true, false, false);
    for (double at : {10.0, 10.7, 11.999}) {
        At(at);
        ExpectNear(Turned(jolt), Expected(angles.x, angles.y, angles.z), "jolt at " + std::to_string(at));
    }
    // Jitter stays within the angles and moves from frame to frame.
    CameraShakerRotate& jitter = *new CameraShakerRotate(10.0, 12.0, {0, 0.5f, 0}, frequencies, true, true, false, false);
    At(10.5);
    const Matrix44 first = Turned(jitter);
    const Matrix44 second = Turned(jitter);
    EXPECT_NE(first.m[0][2], second.m[0][2]);
    for (const Matrix44& view : {first, second}) {
        // A turn about y only, by no more than the peak.
        EXPECT_NEAR(view.m[1][1], 1.0f, kEps);
        EXPECT_LE(std::fabs(view.m[0][2]), std::sin(0.5f) + kEps);
    }
}

TEST_F(CameraShakerTest, TheSpanWaitsEndsAndStretchesWithTheTuning) {
    auto* waiting = new CameraShakerRotate(12.0, 13.0, {0.1f, 0.1f, 0.1f}, {}, false, true, false, false);
    ASSERT_TRUE(waiting->IsHeld());
    EXPECT_EQ(m_Camera.GetShakerCount(), 1u);
    // Before its start: the view stays and the shaker stays.
    m_Camera.SetView(MatrixTranslation(1, 2, 3));
    EXPECT_TRUE(waiting->UpdateShake(m_Camera));
    ExpectNear(m_Camera.GetView(), MatrixTranslation(1, 2, 3), "waiting");
    // At its end it is over.
    At(13.0);
    EXPECT_FALSE(waiting->UpdateShake(m_Camera));

    // "ShakeDuration" 2 stretches the span from the moment the shake is made; "ShakeAmplitude"
    // scales the angles.
    SetTuning(CameraShakerRotate::kDurationValue, 2.0f);
    SetTuning(CameraShakerRotate::kAmplitudeValue, 3.0f);
    At(10.0);
    CameraShakerRotate& stretched = *new CameraShakerRotate(10.0, 11.0, {0.1f, 0.2f, 0.0f}, {}, false, true, false, false);
    EXPECT_DOUBLE_EQ(stretched.GetStartTime(), 10.0);
    EXPECT_DOUBLE_EQ(stretched.GetEndTime(), 12.0);
    EXPECT_NEAR(stretched.GetAngles().y, 0.6f, kEps);
    At(9.0);
    CameraShakerRotate& later = *new CameraShakerRotate(10.0, 11.0, {}, {}, false, true, false, false);
    EXPECT_DOUBLE_EQ(later.GetStartTime(), 11.0);
    EXPECT_DOUBLE_EQ(later.GetEndTime(), 13.0);
    m_Camera.ClearShakers();
}

TEST_F(CameraShakerTest, TheSwitchHoldsShakesAndTheBaseEndsAtOnce) {
    CameraShakerRotate& shaker = *new CameraShakerRotate(10.0, 11.0, {0.1f, 0.2f, 0.3f}, {}, false, true, false, false);
    SetCameraShakeEnabled(false);
    At(10.5);
    bool alive = false;
    ExpectNear(Turned(shaker, &alive), MatrixTranslation(1, 2, 3), "switched off");
    EXPECT_TRUE(alive);
    At(12.0);
    EXPECT_TRUE(shaker.UpdateShake(m_Camera)) << "stays alive while the switch is off";
    SetCameraShakeEnabled(true);
    EXPECT_FALSE(shaker.UpdateShake(m_Camera));
    m_Camera.ClearShakers();

    // The plain shaker joins the camera and is over at its first update. (The camera owns every
    // shaker it holds.)
    auto* plain = new CameraShaker;
    EXPECT_TRUE(plain->IsHeld());
    EXPECT_FALSE(plain->UpdateShake(m_Camera));
    m_Camera.ClearShakers();
    EXPECT_EQ(m_Camera.GetShakerCount(), 0u);

    // Without a current camera nothing holds a shake: none is made.
    {
        RenCamera passing;
        passing.MakeCurrent();
    }
    ASSERT_EQ(RenCamera::Current(), nullptr);
    EXPECT_EQ(CameraShakerRotate::Start(10.0, 11.0, {0.1f, 0, 0}, {}, true, false, false, true), nullptr);
}

}  // namespace
