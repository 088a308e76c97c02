// The player's first-person hand grenade: the three outcomes of the grenade button (a throw with
// the fuse left, a throw fully primed, a safe put-away), the modes' timing at their ends, the
// digit strip over the countdown, the grenades spent and the throw's point and velocity.
#include <gtest/gtest.h>

#include <memory>

#include "models/animation/Animation.h"
#include "particles/effects/ResourceObjectSFXHandGrenade.h"
#include "platform/math/Math.h"
#include "player/weapons/AIHandGrenadeFirstPerson.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "render/shaders/RenShaderGlow.h"
#include "tests/player/weapons/GrenadeTestSupport.h"

namespace {

using Grenade = AIHandGrenadeFirstPerson;

// Each mode's one variant, of a length exact in binary.
constexpr float kLengths[Grenade::MODE_COUNT] = {0, 0.5f, 1.0f, 0.5f, 0.25f, 0.375f, 0.25f, 0.5f};

class FirstPersonGrenadeTest : public GrenadeTest {
protected:
    void SetUp() override {
        GrenadeTest::SetUp();
        for (int mode = 1; mode < Grenade::MODE_COUNT; ++mode) {
            auto anim = std::make_unique<Animation>();
            anim->SetLength(kLengths[mode]);
            Grenade::SetModeAnimations(mode, {anim.get()});
            m_Anims.push_back(std::move(anim));
        }
        m_Player = new TestPlayer;
        m_Player->reserve[AIAT_HANDGRENADE] = 3;
        m_Grenade = new Grenade;
        m_Grenade->SetOwner(m_Player);
        m_Grenade->SetGlows(&m_Digit, &m_Mouth);
    }
    void TearDown() override {
        delete m_Grenade;
        GrenadeTest::TearDown();
    }
    // One frame: the step, the input, the update.
    void Frame(double step, bool held, bool deactivate = false) {
        Step(step);
        m_Grenade->SetInput(held, deactivate);
        m_Grenade->Process();
    }
    void Frames(int count, bool held, bool deactivate = false) {
        for (int i = 0; i < count; ++i) Frame(0.0625, held, deactivate);
    }
    // The player activates it with the button held (or not) in the frame of now.
    void Activate(bool held) {
        m_Grenade->SetActive(true);
        m_Grenade->SetInput(held, false);
        m_Grenade->Process();
    }
    double Now() const { return GameTime::GetSessionGameTime(); }
    int Grenades() const { return m_Player->GetAmmo(AIAT_HANDGRENADE); }

    std::vector<std::unique_ptr<Animation>> m_Anims;
    TestPlayer* m_Player = nullptr;
    Grenade* m_Grenade = nullptr;
    RenShaderGlow m_Digit, m_Mouth;
};

TEST_F(FirstPersonGrenadeTest, ATapThrowsAtOnceWithTheWholeFuse) {
    EXPECT_FALSE(m_Grenade->IsActive());
    EXPECT_FALSE(m_Grenade->GetRenderInstance()->IsVisible());
    Step(0.0625);
    Activate(false);
    EXPECT_EQ(m_Grenade->GetMode(), Grenade::MODE_THROW);
    ASSERT_NE(m_Grenade->GetLastThrown(), nullptr);
    EXPECT_FLOAT_EQ(m_Grenade->GetLastThrown()->GetTime(), -5.0f) << "fuse 5";
    EXPECT_EQ(Grenades(), 2);
    // The throw plays out and the grenade goes away.
    Frames(7, false);
    EXPECT_TRUE(m_Grenade->IsActive());
    Frame(0.0625, false);  // exactly the end: "Throw" moves on
    EXPECT_EQ(m_Grenade->GetMode(), Grenade::MODE_NONE);
    EXPECT_FALSE(m_Grenade->IsActive());
    EXPECT_FALSE(m_Grenade->GetRenderInstance()->IsVisible());
    EXPECT_EQ(Grenades(), 2) << "one grenade per throw";
}

TEST_F(FirstPersonGrenadeTest, ReleasingDuringOnScreenCountsDownAndWindsUpInOneUpdate) {
    Activate(true);
    EXPECT_EQ(m_Grenade->GetMode(), Grenade::MODE_ONSCREEN);
    Frames(4, true, true);  // an other action is ignored while coming up
    EXPECT_EQ(m_Grenade->GetMode(), Grenade::MODE_ONSCREEN);
    Frames(3, true);
    Frame(0.0625, false);  // "OnScreen" ends exactly now, the button is up
    EXPECT_EQ(m_Grenade->GetMode(), Grenade::MODE_PRETHROW);
    EXPECT_DOUBLE_EQ(m_Grenade->GetModeStartTime(), Now());
    // The wind-up's own update already spent its step of the fuse.
    EXPECT_DOUBLE_EQ(m_Grenade->GetCountDownTime(), 5.0 - 0.0625);
    Frames(3, false, true);  // ignored while winding up
    EXPECT_EQ(m_Grenade->GetMode(), Grenade::MODE_PRETHROW);
    EXPECT_DOUBLE_EQ(m_Grenade->GetCountDownTime(), 5.0 - 0.25);
    Frame(0.0625, false);  // exactly the end of "PreThrow": thrown
    EXPECT_EQ(m_Grenade->GetMode(), Grenade::MODE_THROW);
    ASSERT_NE(m_Grenade->GetLastThrown(), nullptr);
    EXPECT_FLOAT_EQ(m_Grenade->GetLastThrown()->GetTime(), -(5.0f - 0.25f));
    Frame(0.0625, false, true);  // ignored while throwing
    EXPECT_EQ(m_Grenade->GetMode(), Grenade::MODE_THROW);
}

TEST_F(FirstPersonGrenadeTest, AReleaseWhilePrimedThrowsWithNoFuseLeft) {
    Activate(true);
    for (int i = 0; i < 8; ++i) Frame(0.0625, true);  // "OnScreen" over: counting down
    ASSERT_EQ(m_Grenade->GetMode(), Grenade::MODE_COUNTDOWN);
    for (int i = 0; i < 80; ++i) Frame(0.0625, true);  // exactly the fuse's end
    EXPECT_EQ(m_Grenade->GetMode(), Grenade::MODE_COUNTDOWN) << "at its end the countdown waits an update";
    Frame(0.0625, true);
    ASSERT_EQ(m_Grenade->GetMode(), Grenade::MODE_HOLDPRIMED);
    EXPECT_EQ(m_Grenade->GetCountDownTime(), 0.0);
    Frame(0.0625, false);
    EXPECT_EQ(m_Grenade->GetMode(), Grenade::MODE_PRETHROW);
    for (int i = 0; i < 4; ++i) Frame(0.0625, false);
    ASSERT_NE(m_Grenade->GetLastThrown(), nullptr);
    EXPECT_EQ(m_Grenade->GetLastThrown()->GetTime(), 0.0f) << "never below 0";
    EXPECT_EQ(Grenades(), 2);
}

TEST_F(FirstPersonGrenadeTest, PuttingItAwayUsesNoGrenade) {
    const struct {
        const char* name;
        int countdownFrames;  // frames of 0.0625 s held after "OnScreen"
        bool deactivate;      // an other action (else held on past the primed time)
    } cases[] = {
        {"an other action while counting down", 4, true},
        {"an other action while primed", 82, true},
        {"held on past the primed time", 200, false},
    };
    for (const auto& c : cases) {
        m_Grenade->SetActive(false);
        Activate(true);
        for (int i = 0; i < 8; ++i) Frame(0.0625, true);
        int frames = 0;
        for (; frames < c.countdownFrames && m_Grenade->GetMode() != Grenade::MODE_OFFSCREEN; ++frames)
            Frame(0.0625, true);
        if (c.deactivate) Frame(0.0625, true, true);
        // "Deactivated" is never shown: the update that enters it ends in "OffScreen" from now.
        ASSERT_EQ(m_Grenade->GetMode(), Grenade::MODE_OFFSCREEN) << c.name;
        if (c.deactivate) {
            EXPECT_DOUBLE_EQ(m_Grenade->GetModeStartTime(), Now()) << c.name;
        }
        for (int i = 0; i < 6; ++i) Frame(0.0625, false);  // exactly the end of "OffScreen"
        EXPECT_EQ(m_Grenade->GetMode(), Grenade::MODE_NONE) << c.name;
        EXPECT_FALSE(m_Grenade->IsActive()) << c.name;
        EXPECT_EQ(Grenades(), 3) << c.name;
        EXPECT_EQ(m_Grenade->GetLastThrown(), nullptr) << c.name;
    }
}

TEST_F(FirstPersonGrenadeTest, TheDigitStripCountsTheFuseDown) {
    Activate(true);
    for (int i = 0; i < 8; ++i) Frame(0.0625, true);
    ASSERT_EQ(m_Grenade->GetMode(), Grenade::MODE_COUNTDOWN);
    // e: seconds into the countdown (a 0.5 s arming, then four steps over the 4.5 s left).
    const struct {
        double e;
        float offset;
    } cases[] = {{0.25, 0.0f}, {0.5625, 0.0f}, {1.75, 0.2f}, {3.0, 0.4f}, {4.25, 0.6f}, {5.0, 0.8f}};
    double e = 0.0;
    for (const auto& c : cases) {
        while (e < c.e) {
            Frame(0.0625, true);
            e += 0.0625;
        }
        EXPECT_FLOAT_EQ(m_Digit.m_ScrollU, c.offset) << c.e;
    }
    Frame(0.0625, true);
    ASSERT_EQ(m_Grenade->GetMode(), Grenade::MODE_HOLDPRIMED);
    EXPECT_FLOAT_EQ(m_Digit.m_ScrollU, 0.8f) << "primed";
}

// The lights' brightness over the count-down's switch-on ramp, read from the effect resource in
// every frame; an arming that lasts the whole count-down lights the last digit without dividing
// by the time left.
TEST_F(FirstPersonGrenadeTest, TheLightsRampUpFromTheEffectResourceAndAWholeArmingShowsTheLastDigit) {
    auto* effects = new ResourceObjectSFXHandGrenade;
    Activate(true);
    for (int i = 0; i < 8; ++i) Frame(0.0625, true);
    ASSERT_EQ(m_Grenade->GetMode(), Grenade::MODE_COUNTDOWN);
    // e: seconds into the count-down, which began as coming up ended.
    const double begun = m_Grenade->GetModeStartTime();
    const struct {
        double e;
        float brightness;
    } ramp[] = {{0.2, 0.85f}, {0.4, 0.85f}, {0.5, 0.75f}, {1.0, 0.75f}};
    // The clock moves at most 0.1 s a frame: frames of 1/16 s and one to the time.
    const auto runTo = [&](double time) {
        while (Now() < time - 1e-9) Frame(std::min(0.0625, time - Now()), true);
    };
    for (const auto& r : ramp) {
        runTo(begun + r.e);
        EXPECT_NEAR(m_Digit.m_EmissiveFactor, r.brightness, 1e-5);
        EXPECT_NEAR(m_Mouth.m_EmissiveFactor, r.brightness, 1e-5);
    }
    effects->m_BrightnessOn = 0.6f;
    Frame(0.0625, true);
    EXPECT_FLOAT_EQ(m_Digit.m_EmissiveFactor, 0.6f);

    // Arming as long as the count-down (5 s): its last frame shows the last digit.
    effects->m_ActivateTime = 5.0f;
    runTo(begun + 5.0);
    ASSERT_EQ(m_Grenade->GetMode(), Grenade::MODE_COUNTDOWN);
    EXPECT_FLOAT_EQ(m_Digit.m_ScrollU, 0.8f);
    delete effects;
}

TEST_F(FirstPersonGrenadeTest, TheThrowLeavesTheViewsLeftForwardAndUp) {
    // A view turned a quarter about the vertical and pitched up: the throw follows the frame.
    Matrix44 view = MatrixRotationYawPitchRoll(1.5707964f, -0.5f, 0.0f);
    view.m[3][0] = 10.0f;
    view.m[3][1] = 2.0f;
    m_Grenade->SetMatrix(view);
    Step(0.0625);
    Activate(false);
    AIMissileHandGrenade* thrown = m_Grenade->GetLastThrown();
    ASSERT_NE(thrown, nullptr);
    const Vec3 point = Vec3TransformCoord({-0.25f, 0, 0}, view);
    EXPECT_NEAR(thrown->GetPosition().x, point.x, 1e-4f);
    EXPECT_NEAR(thrown->GetPosition().z, point.z, 1e-4f);
    const Vec3 velocity = Vec3TransformNormal({0, 5.0f * view.m[1][1], 15.0f}, view);
    EXPECT_NEAR(thrown->GetVelocity().x, velocity.x, 1e-4f);
    EXPECT_NEAR(thrown->GetVelocity().y, velocity.y, 1e-4f);
    EXPECT_NEAR(thrown->GetVelocity().z, velocity.z, 1e-4f);
    EXPECT_GT(thrown->GetVelocity().x, 10.0f) << "forward is +x";
}

}  // namespace
