// The rocket launcher: the held stream's shrinking interval, the tubes chosen by the rockets
// left, the lock-on sweep (slots filled only while rockets are left, a zone never held twice,
// locks dropped out of the box but not behind), the volley on release, the locks dropped by
// the primary fire, the dry click held back while locking, and its magazine and modes.
#include <gtest/gtest.h>

#include <memory>

#include "core/Builder.h"
#include "core/PQVariableTemplate.h"
#include "models/animation/Animation.h"
#include "player/weapons/AIWeaponRocket.h"
#include "render/screen/ScreenSprite.h"
#include "tests/player/weapons/RocketTestSupport.h"

namespace {

class RocketLauncherTest : public RocketTest {
protected:
    void SetUp() override {
        RocketTest::SetUp();
        AIWeaponClassData& data = AIWeaponRocket::SharedClassData();
        for (auto& list : data.anims) list.clear();
        const std::pair<eAIWeaponAnimSet, float> lengths[] = {
            {AIWAS_INHAND, 1.0f}, {AIWAS_FIRE1, 0.05f}, {AIWAS_FIRE2, 0.5f}, {AIWAS_RELOAD, 1.0f}};
        for (auto [set, length] : lengths) {
            auto anim = std::make_unique<Animation>();
            anim->SetLength(length);
            data.anims[set].push_back(anim.get());
            m_Anims.push_back(std::move(anim));
        }
        data.setsBound = true;
        m_Holder = Stand(new TestPlayer, {0, 10, -2});
        m_Launcher = new AIWeaponRocket;
        m_Launcher->BuildCollidables();
        m_Launcher->SetPosition({0, 10, 0});
    }
    void TearDown() override {
        delete m_Launcher;
        AIWeaponClassData& data = AIWeaponRocket::SharedClassData();
        for (auto& list : data.anims) list.clear();
        data.setsBound = false;
        RocketTest::TearDown();
    }
    void Hold(bool player = false) {
        m_Holder->playerHeld = player;
        m_Launcher->SetOwner(m_Holder, player);
        m_Launcher->SetMode(AIWEAPMODE_INHAND);
        m_Launcher->SetModeTimes(0.0, 0.0);
        m_Launcher->SetActive(true);
    }
    // Frames of the step asking for the mode; the times rockets left at.
    std::vector<double> Run(double seconds, eAIWeapMode desired, double step = 0.01) {
        std::vector<double> shots;
        const int frames = int(seconds / step + 0.5);
        for (int i = 0; i < frames; ++i) {
            Step(step);
            const uint64_t before = m_Launcher->GetLaunchCount();
            m_Launcher->SetDesiredMode(desired);
            m_Launcher->Process();
            for (uint64_t n = before; n < m_Launcher->GetLaunchCount(); ++n) shots.push_back(GameTime::GetSessionGameTime());
        }
        return shots;
    }
    std::vector<AIMissileRocket*> Rockets() {
        std::vector<AIMissileRocket*> rockets;
        for (GameObject* object : m_Objects)
            if (auto* rocket = dynamic_cast<AIMissileRocket*>(object)) rockets.push_back(rocket);
        return rockets;
    }
    std::vector<std::unique_ptr<Animation>> m_Anims;
    TestPlayer* m_Holder = nullptr;
    AIWeaponRocket* m_Launcher = nullptr;
};

TEST_F(RocketLauncherTest, ItIsBuiltByNameWithAFullMagazineOfRockets) {
    ASSERT_NE(BuilderRegistry::Instance().FindByType<AIWeaponRocket>(), nullptr);
    EXPECT_EQ(m_Launcher->GetWeaponType(), AIWT_ROCKET_LAUNCHER);
    EXPECT_EQ(m_Launcher->GetUsePrompt().GetKey(), InternedName("USEROCKETLAUNCHER"));
    EXPECT_EQ(m_Launcher->GetAmmo(0), 50);
    EXPECT_EQ(m_Launcher->GetAmmoType(1), AIAT_ROCKET);
    EXPECT_EQ(m_Launcher->GetLockSlotCount(), 10);
    EXPECT_FLOAT_EQ(m_Launcher->GetMaxRange(0), 100.0f);
    // A stored magazine above the maximum is lowered to it.
    m_Launcher->DeclareVariables();
    FindMember<PQVariableTemplate<int32_t>>(m_Launcher->GetVariableSet(), "AmmoRocket")->SetValue(80);
    m_Launcher->ReadVariables();
    EXPECT_EQ(m_Launcher->GetRockets(), 50);
}

TEST_F(RocketLauncherTest, AHeldStreamShortensItsIntervalThenKeepsTheShortest) {
    Hold();
    const std::vector<double> shots = Run(2.35, AIWEAPMODE_FIRE1);
    // 0.5, 0.44, 0.38, 0.32, 0.26, then 0.2 s apart.
    const double expected[] = {0.01, 0.51, 0.95, 1.33, 1.65, 1.91, 2.11, 2.31};
    ASSERT_EQ(shots.size(), std::size(expected));
    for (size_t i = 0; i < shots.size(); ++i) EXPECT_NEAR(shots[i], expected[i], 0.0101) << i;
    EXPECT_EQ(m_Launcher->GetRockets(), 50 - 8);
    // Released, the next stream starts over at the longest interval.
    Run(0.6, AIWEAPMODE_INHAND);
    EXPECT_EQ(m_Launcher->GetBurstNum(), 0);
}

TEST_F(RocketLauncherTest, RocketsLeaveTheTubesOfTheRocketsLeftInASerpentine) {
    const struct {
        int32_t left;
        Vec3 tube;
    } cases[] = {
        {49, {0.1375f, 0.0625f, 0.0f}},  // the first of a full launcher
        {48, {0.175f, 0.0625f, 0.0f}},
        {45, {0.1375f + 4 * 0.0375f, 0.0625f, 0.0f}},
        {44, {0.1375f + 4 * 0.0375f, 0.025f, 0.0f}},  // the next row runs the other way
        {0, {0.2875f, -0.0875f, 0.0f}},
    };
    for (const auto& c : cases) {
        const Vec3 tube = AIWeaponRocket::TubePoint(c.left);
        EXPECT_NEAR(tube.x, c.tube.x, 1e-6f) << c.left;
        EXPECT_NEAR(tube.y, c.tube.y, 1e-6f) << c.left;
    }
    Hold();
    Run(0.01, AIWEAPMODE_FIRE1);
    const auto rockets = Rockets();
    ASSERT_EQ(rockets.size(), 1u);
    EXPECT_NEAR(rockets[0]->GetPosition().x, 0.1375f, 1e-5f);
    EXPECT_NEAR(rockets[0]->GetPosition().y, 10.0625f, 1e-5f);
    EXPECT_EQ(rockets[0]->GetOwner(), m_Holder);
    EXPECT_EQ(rockets[0]->GetTargetInfo().GetTarget(), nullptr) << "the stream is unguided";
}

TEST_F(RocketLauncherTest, TheSweepLocksOneZoneASlotNeverTwiceAndOnlyWhileRocketsAreLeft) {
    // Five bugs down the aim line.
    std::vector<ZoneBug*> bugs;
    for (int i = 0; i < 5; ++i) bugs.push_back(Bug({0, 10, 20.0f + 10.0f * float(i)}));
    m_Launcher->SetRockets(3);
    Hold();
    Run(0.05, AIWEAPMODE_FIRE2);
    ASSERT_EQ(m_Launcher->GetMode(), AIWEAPMODE_INHAND2);
    EXPECT_EQ(m_Launcher->GetLocksHeld(), 3) << "a fourth slot is never filled with 3 rockets";
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 10; ++j)
            if (i != j && m_Launcher->GetLockSlot(j)->GetTarget()) {
                EXPECT_FALSE(*m_Launcher->GetLockSlot(i) == *m_Launcher->GetLockSlot(j));
            }
    EXPECT_EQ(m_Launcher->GetDryClicks(), 0u) << "no dry click while locking with rockets";
    // Released: one rocket at each lock, at once, each spending one.
    Run(0.01, AIWEAPMODE_INHAND);
    EXPECT_EQ(m_Launcher->GetMode(), AIWEAPMODE_FIRE2);
    const auto rockets = Rockets();
    ASSERT_EQ(rockets.size(), 3u);
    for (AIMissileRocket* rocket : rockets) EXPECT_NE(rocket->GetTargetInfo().GetTarget(), nullptr);
    EXPECT_EQ(m_Launcher->GetRockets(), 0);
    EXPECT_EQ(m_Launcher->GetLocksHeld(), 0);
}

TEST_F(RocketLauncherTest, ALockOutOfTheBoxGoesAndOneStraightBehindStays) {
    ZoneBug* ahead = Bug({0, 10, 30});
    Hold(true);
    // In hand, into the sweep; the lock; its sprite from the next frame on.
    Run(0.03, AIWEAPMODE_FIRE2);
    ASSERT_EQ(m_Launcher->GetLocksHeld(), 1);
    ASSERT_NE(m_Launcher->GetLockSprite(9), nullptr);
    EXPECT_TRUE(m_Launcher->GetLockSprite(0)->IsDrawn());
    EXPECT_FALSE(m_Launcher->GetLockSprite(1)->IsDrawn());
    // The sprite stands 1 m from the aim's origin towards the zone, fully seen near the centre.
    EXPECT_NEAR(m_Launcher->GetLockSprite(0)->z, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(m_Launcher->GetLockSprite(0)->alpha, 1.0f);
    // Straight behind the aim: n = (0, 0, -1) is within the limits.
    MoveZone(ahead, {0, 10, -30});
    Run(0.01, AIWEAPMODE_FIRE2);
    EXPECT_EQ(m_Launcher->GetLockSlot(0)->GetTarget(), ahead);
    // Drifted out to 70 degrees: dropped in that frame.
    MoveZone(ahead, {30 * 0.9397f, 10, 30 * 0.342f});
    Run(0.01, AIWEAPMODE_FIRE2);
    EXPECT_NE(m_Launcher->GetLockSlot(0)->GetTarget(), ahead);
}

TEST_F(RocketLauncherTest, ReleasingWithoutLocksOrSwitchingToThePrimaryFiresNoVolley) {
    Hold();
    Run(0.05, AIWEAPMODE_FIRE2);
    Run(0.01, AIWEAPMODE_INHAND);
    EXPECT_EQ(m_Launcher->GetMode(), AIWEAPMODE_INHAND);
    EXPECT_EQ(m_Launcher->GetLaunchCount(), 0u);

    Bug({0, 10, 30});
    Run(0.05, AIWEAPMODE_FIRE2);
    ASSERT_EQ(m_Launcher->GetLocksHeld(), 1);
    // Straight to the primary: the lock goes unfired, the stream's rocket is unguided.
    Run(0.01, AIWEAPMODE_FIRE1);
    EXPECT_EQ(m_Launcher->GetLocksHeld(), 0);
    for (AIMissileRocket* rocket : Rockets()) EXPECT_EQ(rocket->GetTargetInfo().GetTarget(), nullptr);
}

TEST_F(RocketLauncherTest, ASecondStanceSetFromOutsideReturnsToTheHand) {
    Hold();
    for (eAIWeapMode mode : {AIWEAPMODE_MODE12, AIWEAPMODE_MODE21}) {
        m_Launcher->SetMode(mode);
        m_Launcher->SetModeTimes(0.0, 0.0);
        Run(0.01, AIWEAPMODE_INHAND);
        EXPECT_EQ(m_Launcher->GetMode(), AIWEAPMODE_INHAND) << mode;
    }
}

TEST_F(RocketLauncherTest, ASoldiersLauncherSweepsAlongItsOwnFrameAndRefillsWholly) {
    Bug({0, 10, 30});
    Hold();
    ASSERT_EQ(m_Launcher->GetAimMatrix(), nullptr);
    Run(0.05, AIWEAPMODE_FIRE2);
    EXPECT_EQ(m_Launcher->GetLocksHeld(), 1);
    Run(0.01, AIWEAPMODE_INHAND);
    EXPECT_EQ(m_Launcher->GetRockets(), 49) << "a soldier spends too";
    m_Launcher->AddDryClick();
    m_Launcher->RefillAmmo();
    EXPECT_EQ(m_Launcher->GetRockets(), 50);
    EXPECT_EQ(m_Launcher->GetDryClicks(), 0u);
}

}  // namespace
