// The Mk2 carbine: its two automatic fire modes at their rates, the magazine that only the
// player spends, the counter sprite, the remote copy's effect-only shots and its tuning.
#include <gtest/gtest.h>

#include "core/Builder.h"
#include "particles/systems/ParticleSystemMuzzleFlash.h"
#include "particles/systems/ParticleSystemTracerFire.h"
#include "player/weapons/AIWeaponMoritiaMk2Carbine.h"
#include "render/screen/ScreenSprite.h"
#include "tests/player/weapons/WeaponTestSupport.h"

namespace {

// Every test drives one carbine held by one TestHolder. Its Process() runs the fire modes against
// the clock that At() sets, and the results are read back from the magazine, the counter sprite,
// the tracer and the muzzle flash.
class CarbineTest : public WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        m_Holder = new TestHolder;
        m_Carbine = new AIWeaponMoritiaMk2Carbine;
        m_Carbine->BuildCollidables();
    }
    void Hold(bool player) {
        // The holder's own playerHeld and the flag given to SetOwner() are set from the same
        // value, so the two agree on who is firing.
        m_Holder->playerHeld = player;
        m_Carbine->SetOwner(m_Holder, player);
        m_Carbine->SetActive(true);
    }
    // Frames of 0.01 s from the time to the end, asking for the mode.
    void Run(double from, double to, eAIWeapMode desired) {
        // Each time is computed from the index, so rounding errors don't pile up over thousands of
        // frames. The 1e-9 keeps the end frame in when the sum lands a hair above it, and equal
        // times give exactly one frame.
        for (int i = 0; from + 0.01 * i <= to + 1e-9; ++i) {
            At(from + 0.01 * i);
            m_Carbine->SetDesiredMode(desired);
            m_Carbine->Process();
        }
    }
    // Shots are counted by the starts of the muzzle flash. The count is never reset here, so a
    // test that fires in several rounds must compare differences.
    uint64_t Shots() const { return m_Carbine->GetMuzzleFlash()->GetStartCount(); }
    TestHolder* m_Holder = nullptr;
    AIWeaponMoritiaMk2Carbine* m_Carbine = nullptr;
};

TEST_F(CarbineTest, TheCarbineIsBuiltByNameWithItsPromptsAndDefaults) {
    Builder* builder = BuilderRegistry::Instance().FindByType<AIWeaponMoritiaMk2Carbine>();
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->GetFlag(), 1);
    EXPECT_EQ(m_Carbine->GetWeaponType(), AIWT_MORITIA_MK2_CARBINE);
    EXPECT_EQ(m_Carbine->GetUsePrompt().GetKey(), InternedName("USEMORITIAMK2CARBINE"));
    EXPECT_EQ(m_Carbine->GetPickUpPrompt().GetKey(), InternedName("PICKUPMORITIAMK2CARBINE"));
    EXPECT_EQ(m_Carbine->GetAmmo(0), 150);
    EXPECT_EQ(m_Carbine->GetAmmoType(0), AIAT_BULLET);
    EXPECT_EQ(m_Carbine->GetAmmoType(1), AIAT_NONE);
    EXPECT_FLOAT_EQ(m_Carbine->GetFireInterval(0), 1.0f / 11.0f);
    EXPECT_FLOAT_EQ(m_Carbine->GetFireInterval(1), 1.0f / 20.0f);
    EXPECT_FLOAT_EQ(m_Carbine->GetMinRange(1), 1.0f);
    EXPECT_FLOAT_EQ(m_Carbine->GetMaxRange(0), 100.0f);
    EXPECT_FLOAT_EQ(m_Carbine->GetMaxRange(1), 50.0f);
    EXPECT_FLOAT_EQ(m_Carbine->GetMaxRange(2), 1000000.0f);
    const CarbineTuning& tuning = AIWeaponMoritiaMk2Carbine::GetTuning();
    EXPECT_FLOAT_EQ(tuning.fire[0].strength, 5.0f);
    EXPECT_FLOAT_EQ(tuning.fire[1].strength, 12.0f);
    EXPECT_FLOAT_EQ(tuning.fire[1].spread, 7.0f);
    EXPECT_FLOAT_EQ(tuning.fire[0].shakeAngles.x, 0.7f * 0.017452f);
    EXPECT_EQ(m_Carbine->GetMuzzleFlash()->GetResourceRef().GetKeptName(), AIWeaponMoritiaMk2Carbine::kMuzzleFlashResource);
    EXPECT_EQ(m_Carbine->GetTracer()->GetResourceRef().GetKeptName(), AIWeaponMoritiaMk2Carbine::kTracerResource);
}

TEST_F(CarbineTest, EachFireModeShootsAtItsRateAndASoldierNeverSpends) {
    struct Case {
        eAIWeapMode mode;
        double until;
        uint64_t shots;
    };
    // Shots at k / 11 s (primary) and k / 20 s (secondary) from the first.
    for (const Case& c : {Case{AIWEAPMODE_FIRE1, 0.95, 11}, Case{AIWEAPMODE_FIRE2, 0.96, 20}}) {
        // Both cases share one carbine and start again at time 0, so the mode and its times left
        // by the first case are cleared before the second.
        m_Carbine->SetModeTimes(0.0, 0.0);
        m_Carbine->ForceModeForTest(AIWEAPMODE_NOOWNER);
        const uint64_t before = Shots();
        Hold(false);
        Run(0.0, c.until, c.mode);
        // Primary shots fall at 0, 1/11 ... 10/11 = 0.909 s, which is 11 by 0.95 s. Secondary
        // shots fall at 0, 0.05 ... 0.95 s, which is 20 by 0.96 s. In both cases the next shot is
        // due at 1.0 s, after the run has ended.
        EXPECT_EQ(Shots() - before, c.shots) << int(c.mode);
        EXPECT_EQ(m_Carbine->GetAmmo(0), 150);
        // Leaves no request to fire standing while the next case resets the mode and the owner.
        m_Carbine->SetDesiredMode(AIWEAPMODE_INHAND);
    }
}

TEST_F(CarbineTest, ThePlayerSpendsOneBulletAShotAndTheCounterShowsTheEmptyFrame) {
    Hold(true);
    Run(0.0, 0.95, AIWEAPMODE_FIRE1);
    EXPECT_EQ(Shots(), 11u);
    // 150 less the 11 shots at 0 ... 10/11 s.
    EXPECT_EQ(m_Carbine->GetAmmo(0), 139);
    ScreenSprite* counter = m_Carbine->GetHUDSprite(0);
    ASSERT_NE(counter, nullptr);
    ASSERT_NE(m_Carbine->GetHUDSprite(2), nullptr);
    EXPECT_TRUE(m_Carbine->GetHUDSprite(2)->flags & ScreenSprite::kSecondHudFade);
    EXPECT_EQ(counter->currentFrame, 0);
    EXPECT_FALSE(counter->flags & ScreenSprite::kFlashing);
    // Low: the counter pulses; empty: it stops and shows frame 1.
    m_Carbine->SetAmmo(10);
    // One frame that asks for no shot lets Process() update the sprite while the magazine stays at
    // 10.
    Run(1.0, 1.0, AIWEAPMODE_INHAND);
    EXPECT_TRUE(counter->flags & ScreenSprite::kFlashing);
    m_Carbine->SetAmmo(1);
    // 0.2 s at 11 shots a second has room for three shots, but one bullet is left: the count must
    // stop at 0 and not go negative.
    Run(2.0, 2.2, AIWEAPMODE_FIRE1);
    EXPECT_EQ(m_Carbine->GetAmmo(0), 0);
    EXPECT_EQ(counter->currentFrame, 1);
    EXPECT_FALSE(counter->flags & ScreenSprite::kFlashing);
}

// Shoot() is called directly with the clock standing at 0, so no mode or fire interval takes part.
// Each expected end point is rebuilt from the same random numbers the shot is about to use.
TEST_F(CarbineTest, TheFirstShotAfterARestUsesTheTighterSpread) {
    Hold(false);
    At(0.0);
    // Soldier's shot without an aim matrix: from the muzzle point along the weapon.
    const Vec3 e{0.0f, 0.1f, 100.75f};
    struct Shot {
        float spread;
    };
    // GetLastTracer() must belong to the shot just fired, so no shot may go without a tracer.
    TraceEveryShot(m_Carbine->GetTracer());
    // The first shot comes from rest and spreads by 1, the following ones by 5. The third shows
    // that the wider spread stays.
    for (const Shot s : {Shot{1.0f}, Shot{5.0f}, Shot{5.0f}}) {
        // The next three draws, read ahead on a copy of the generator.
        RandomR250Generator ahead = GlobalRandomR250();
        float a[3];
        // Maps a 32-bit draw to between -0.5 and 0.5: 0 gives 0.5, 2^31 gives 0. A spread of 5
        // therefore moves the end point by at most 2.5 on each axis. The copy has to be taken
        // again before every shot, because Shoot() moves the global generator on.
        for (float& draw : a) draw = 0.5f - float(double(ahead.Next()) / 4294967296.0);
        m_Carbine->Shoot(0, 1.0f);
        const Vec3 to = m_Carbine->GetTracer()->GetLastTracer().to;
        // The draws are used in the order z, y, x, so x takes the third one. Changing the order of
        // the draws in the weapon breaks these three checks.
        EXPECT_NEAR(to.x, e.x + s.spread * a[2], 1e-3f);
        EXPECT_NEAR(to.y, e.y + s.spread * a[1], 1e-3f);
        EXPECT_NEAR(to.z, e.z + s.spread * a[0], 1e-3f);
    }
    EXPECT_TRUE(m_Carbine->GetFiredSinceRest());
}

TEST_F(CarbineTest, TheBurstPausesAfterItsThousandthShot) {
    Hold(false);
    // Shot k of the burst comes at (k - 1) / 11 s: the 1000th at 90.818 s, and the next, with no
    // pause, at 1000 / 11 = 90.909 s.
    const double atPause = 1000.0 / 11.0;
    // Stops at about 90.88 s, after the 1000th shot and before the 1001st, so the full burst count
    // can still be read.
    Run(0.0, atPause - 0.02, AIWEAPMODE_FIRE1);
    EXPECT_EQ(m_Carbine->GetBurstNum(), 1000);
    // This window holds the shot at 90.909 s but not the one after it at 91.0 s.
    Run(atPause - 0.01, atPause + 0.05, AIWEAPMODE_FIRE1);
    // The pause of 0 s took no time and no shot: the next shot came at once, as shot 1 of a burst.
    EXPECT_EQ(m_Carbine->GetBurstNum(), 1);
    EXPECT_EQ(Shots(), 1001u);
}

TEST_F(CarbineTest, ARemoteCopyFiresEffectOnlyShotsAtTheIntervalAndCatchesUpWithinABound) {
    m_Holder->remote = true;
    Hold(false);
    // The copy is asked for AIWEAPMODE_INHAND throughout, so its shots can come only from the fire
    // flags. Without a flag it fires none.
    Run(0.0, 0.0, AIWEAPMODE_INHAND);
    EXPECT_EQ(Shots(), 0u);
    m_Carbine->ApplyFireFlags(AIWeapon::FIRE_PRIMARY_STARTED);
    // A single frame 0.5 s after the start message makes up all the shots due since then; the
    // seventh would be due at 6/11 = 0.545 s.
    Run(0.5, 0.5, AIWEAPMODE_INHAND);
    EXPECT_EQ(Shots(), 6u);  // 0, 1/11 ... 5/11
    Run(10.0, 10.0, AIWEAPMODE_INHAND);
    // By 10 s another 105 shots are due at 11 a second, but one frame fires no more than the
    // bound.
    EXPECT_EQ(Shots(), 6u + AIWeaponMoritiaMk2Carbine::kMaxRemoteShotsPerFrame);
    // A one-shot message fires only while no firing flag runs the copy.
    m_Carbine->ApplyFireFlags(AIWeapon::FIRE_PRIMARY_SHOT);
    EXPECT_EQ(Shots(), 6u + AIWeaponMoritiaMk2Carbine::kMaxRemoteShotsPerFrame);
    // Stop and shot arrive in one message. The stop has to take effect first, or the single shot
    // would be dropped as it was just before.
    m_Carbine->ApplyFireFlags(AIWeapon::FIRE_PRIMARY_STOPPED | AIWeapon::FIRE_PRIMARY_SHOT);
    EXPECT_EQ(Shots(), 7u + AIWeaponMoritiaMk2Carbine::kMaxRemoteShotsPerFrame);
    EXPECT_EQ(m_Carbine->GetAmmo(0), 150);
}

TEST_F(CarbineTest, TheMagazineReadsWithinItsMaximumAndARandomDropWithinTheTuning) {
    // Creates the variables first, since the loop uses what FindAs() returns without a check.
    m_Carbine->DeclareVariables();
    struct Case {
        const char* text;
        int32_t ammo;
    };
    for (const Case c : {Case{"500", 150}, Case{"-3", 0}, Case{"40", 40}}) {
        m_Carbine->GetVariableSet()->FindAs<PQVariable>("AmmoBullet")->FromString(c.text, true);
        // The text changes only the variable; ReadVariables() carries it into the magazine and
        // limits it to 0 ... 150.
        m_Carbine->ReadVariables();
        EXPECT_EQ(m_Carbine->GetAmmo(0), c.ammo) << c.text;
    }
    // Many draws, because one random amount could fall within the limits by luck.
    for (int i = 0; i < 200; ++i) {
        m_Carbine->SetRandomAmmo();
        EXPECT_GE(m_Carbine->GetAmmo(0), 0);
        EXPECT_LE(m_Carbine->GetAmmo(0), 150);
    }
}

TEST_F(CarbineTest, TuningCountsAndRatesAreKeptAboveZero) {
    // All zeros stand for missing or bad tuning: burst counts of 0 and rates of 0.
    float values[24] = {};
    values[0] = -5.0f;  // MaxNumber
    const CarbineTuning t = CarbineTuning::FromValues(values);
    // A negative maximum becomes 0, which is allowed here, while a burst count is raised to at
    // least 1.
    EXPECT_EQ(t.maxNumber, 0);
    for (const CarbineTuning::Fire& fire : t.fire) {
        EXPECT_EQ(fire.burstNumber, 1);
        // The interval is one over the rate, as 11 shots a second give 1/11 s, so a rate of 0 must
        // be replaced before dividing. The result is a long, finite 1000 s.
        EXPECT_DOUBLE_EQ(fire.interval, 1000.0);
    }
}

}  // namespace
