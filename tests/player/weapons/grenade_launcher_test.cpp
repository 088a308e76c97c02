// The Mk2 rifle with its grenade launcher and the grenade it lobs: the rifle's bursts, the
// grenade leaving part-way into its fire mode, who spends, the pick-up of both magazines, and
// the grenade's flight, blast and end.
#include <gtest/gtest.h>

#include <memory>

#include "core/Builder.h"
#include "core/PQVariableTemplate.h"
#include "models/animation/Animation.h"
#include "particles/systems/ParticleSystemMuzzleFlash.h"
#include "particles/resources/ResourceParticleSmokeTrail.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "player/weapons/AIMissileMoritiaMk2Grenade.h"
#include "player/weapons/AIWeaponMoritiaMk2Grenade.h"
#include "tests/player/weapons/GrenadeTestSupport.h"
#include "world/DamageInfo.h"

namespace {

using world_test::Box;

// Gives the launcher animations of known length, so that the times of its modes can be worked out
// by hand. These sit in data shared by the whole weapon class, so SetUp() and TearDown() must fill
// and empty it around every test.
class LauncherTest : public GrenadeTest {
protected:
    void SetUp() override {
        GrenadeTest::SetUp();
        // One variant per set the class plays: the grenade's "Fire2" lasts 0.5 s.
        AIWeaponClassData& data = AIWeaponMoritiaMk2Grenade::SharedClassData();
        for (auto& list : data.anims) list.clear();
        const std::pair<eAIWeaponAnimSet, float> lengths[] = {{AIWAS_INHAND, 1.0f}, {AIWAS_FIRE1, 0.05f},
                                                             {AIWAS_FIRE2, 0.5f}, {AIWAS_RELOAD, 1.0f}};
        for (auto [set, length] : lengths) {
            auto anim = std::make_unique<Animation>();
            anim->SetLength(length);
            // The class data gets a plain pointer and m_Anims keeps the ownership. Moving the
            // unique_ptr doesn't move the Animation, so the pointer stays good.
            data.anims[set].push_back(anim.get());
            m_Anims.push_back(std::move(anim));
        }
        data.setsBound = true;
        m_Holder = new TestPlayer;
        m_Launcher = new AIWeaponMoritiaMk2Grenade;
        m_Launcher->BuildCollidables();
    }
    void TearDown() override {
        // A test in which the launcher has already been deleted sets m_Launcher to null, which
        // delete accepts.
        delete m_Launcher;
        AIWeaponClassData& data = AIWeaponMoritiaMk2Grenade::SharedClassData();
        // The shared lists outlive the fixture, while the animations die with m_Anims. Left
        // filled, they would hand dangling pointers to the next user of the class.
        for (auto& list : data.anims) list.clear();
        data.setsBound = false;
        GrenadeTest::TearDown();
    }
    void Hold(bool player) {
        m_Holder->playerHeld = player;
        m_Launcher->SetOwner(m_Holder, player);
        m_Launcher->SetMode(AIWEAPMODE_INHAND);
        // A mode that ended at 0 lets the first frame go straight to the mode asked for.
        m_Launcher->SetModeTimes(0.0, 0.0);
        m_Launcher->SetActive(true);
    }
    // Frames of the step for the seconds, asking for the mode; the shot times.
    std::vector<double> Run(double seconds, eAIWeapMode desired, double step = 0.01) {
        std::vector<double> shots;
        // Rounds to the nearest count, since a quotient such as 0.02 / 0.01 may come out just
        // below 2 and would lose a frame if cut off.
        const int frames = int(seconds / step + 0.5);
        for (int i = 0; i < frames; ++i) {
            // The clock moves on before the update and is never set back, so a run continues where
            // the last one ended and its first frame is one step later.
            Step(step);
            const uint64_t before = Shots();
            m_Launcher->SetDesiredMode(desired);
            m_Launcher->Process();
            // Adds the frame's time once for each shot, so several shots in one frame give equal
            // entries.
            for (uint64_t n = before; n < Shots(); ++n) shots.push_back(GameTime::GetSessionGameTime());
        }
        return shots;
    }
    uint64_t Shots() const { return m_Launcher->GetMuzzleFlash()->GetStartCount(); }
    std::vector<std::unique_ptr<Animation>> m_Anims;
    TestPlayer* m_Holder = nullptr;
    AIWeaponMoritiaMk2Grenade* m_Launcher = nullptr;
};

TEST_F(LauncherTest, TheLauncherIsBuiltByNameWithItsTwoMagazines) {
    Builder* builder = BuilderRegistry::Instance().FindByType<AIWeaponMoritiaMk2Grenade>();
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(m_Launcher->GetWeaponType(), AIWT_MORITIA_MK2_GRENADE);
    EXPECT_EQ(m_Launcher->GetUsePrompt().GetKey(), InternedName("USEMORITIAMK2GRENADE"));
    EXPECT_EQ(m_Launcher->GetAmmo(0), 100);
    EXPECT_EQ(m_Launcher->GetAmmo(1), 5);
    EXPECT_EQ(m_Launcher->GetAmmo(2), 0);
    EXPECT_FLOAT_EQ(m_Launcher->GetMaxRange(0), 100.0f);
    EXPECT_FLOAT_EQ(m_Launcher->GetMaxRange(1), 25.0f);
    EXPECT_FLOAT_EQ(m_Launcher->GetMaxRange(2), 1000000.0f);
    EXPECT_FLOAT_EQ(m_Launcher->GetMinRange(1), 1.0f);
    EXPECT_FLOAT_EQ(m_Launcher->GetFireInterval(1), 0.1f);
    // Read magazines are kept to their maxima.
    m_Launcher->EnsureVariableSet();
    PQVariableSet* set = m_Launcher->GetVariableSet();
    // 9 is above the five grenades it holds and -4 is below nothing, so both ends of the limit are
    // tried. The magazines change only at ReadVariables().
    set->FindAs<PQVariableTemplate<int32_t>>("GrenadeAmmo")->SetValue(9);
    set->FindAs<PQVariableTemplate<int32_t>>("BulletAmmo")->SetValue(-4);
    m_Launcher->ReadVariables();
    EXPECT_EQ(m_Launcher->GetGrenades(), 5);
    EXPECT_EQ(m_Launcher->GetBullets(), 0);
}

TEST_F(LauncherTest, TheRifleFiresBurstsOfFiveWithAPauseBetween) {
    Hold(true);
    const std::vector<double> shots = Run(1.0, AIWEAPMODE_FIRE1);
    // Five shots 0.1 s apart, then a 0.2 s pause: 0, 0.1, ... 0.4, then 0.7 ... 1.0.
    ASSERT_GE(shots.size(), 8u);
    // A shot is recorded at the time of its frame, so a gap may be off by one step of 0.01 s; the
    // tolerance is just over that.
    for (int i = 1; i < 5; ++i) EXPECT_NEAR(shots[size_t(i)] - shots[size_t(i - 1)], 0.1, 0.011) << i;
    // The pause of 0.2 s comes on top of the usual 0.1 s between shots.
    EXPECT_NEAR(shots[5] - shots[4], 0.3, 0.011) << "the burst's pause";
    EXPECT_EQ(m_Launcher->GetBullets(), 100 - int32_t(shots.size())) << "the player spends a bullet a shot";
}

TEST_F(LauncherTest, TheGrenadeLeavesFivePercentIntoItsFireMode) {
    Hold(true);
    Run(0.02, AIWEAPMODE_FIRE2);  // FIRE2 from the first frame: it started at 0.01
    EXPECT_EQ(m_Launcher->GetMode(), AIWEAPMODE_FIRE2);
    EXPECT_EQ(m_Launcher->GetLaunchCount(), 0u) << "0.025 s into the 0.5 s mode is not yet reached";
    // Four frames in, the clock is at 0.04 s and the mode is 0.03 s old, past the launch point at
    // 5% of 0.5 s = 0.025 s. After two frames it was only 0.01 s old.
    Run(0.02, AIWEAPMODE_FIRE2);
    EXPECT_EQ(m_Launcher->GetLaunchCount(), 1u);
    EXPECT_EQ(m_Launcher->GetGrenades(), 4);
    // Ends at about 0.48 s, still inside the mode that runs to 0.51 s, so a second launch in the
    // same mode would show here.
    Run(0.44, AIWEAPMODE_INHAND);
    EXPECT_EQ(m_Launcher->GetLaunchCount(), 1u) << "one a mode";
    // A frame that passes the whole mode leaves it before the launch test: none leaves.
    Run(1.0, AIWEAPMODE_INHAND, 0.1);
    const double start = GameTime::GetSessionGameTime();
    m_Launcher->SetMode(AIWEAPMODE_FIRE2);
    // Sets up a mode of 0.05 s by hand, and the 0.1 s step below passes both its launch point and
    // its end. If Process() tested the launch before leaving the mode, the count would become 2.
    m_Launcher->SetModeTimes(start, start + 0.05);
    m_Launcher->SetDesiredMode(AIWEAPMODE_INHAND);
    Step(0.1);
    m_Launcher->Process();
    EXPECT_NE(m_Launcher->GetMode(), AIWEAPMODE_FIRE2);
    EXPECT_EQ(m_Launcher->GetLaunchCount(), 1u);
}

TEST_F(LauncherTest, ASoldierSpendsNothing) {
    Hold(false);
    Run(0.5, AIWEAPMODE_FIRE1);
    Run(1.0, AIWEAPMODE_FIRE2);
    // Makes sure a grenade really left; otherwise the full magazines below would prove nothing.
    EXPECT_GE(m_Launcher->GetLaunchCount(), 1u);
    EXPECT_EQ(m_Launcher->GetBullets(), 100);
    EXPECT_EQ(m_Launcher->GetGrenades(), 5);
}

TEST_F(LauncherTest, WalkedOverItGivesBothAndGoesOnlyWhenEmptyOfBoth) {
    // Becomes null when the launcher is deleted, so the test can ask whether it still exists
    // without touching freed memory.
    LivePointer<AIWeaponMoritiaMk2Grenade> watched(m_Launcher);
    m_Holder->maximum = 103;
    m_Holder->reserve[AIAT_BULLET] = 100;  // room for 3 bullets only
    m_Launcher->TransferAmmoTo(m_Holder);
    EXPECT_EQ(m_Holder->GetAmmo(AIAT_BULLET), 103);
    EXPECT_EQ(m_Holder->GetAmmo(AIAT_GRENADE), 5);
    // Only the 3 bullets that fit are taken, 100 - 3 = 97, while all five grenades go over.
    EXPECT_EQ(m_Launcher->GetBullets(), 97);
    EXPECT_EQ(m_Launcher->GetGrenades(), 0);
    RunEvents();
    ASSERT_NE(watched.Get(), nullptr) << "bullets are left in it";
    // With the reserve at 0 there is room for 103, more than the 97 left, so this time the
    // launcher is emptied.
    m_Holder->reserve[AIAT_BULLET] = 0;
    m_Launcher->TransferAmmoTo(m_Holder);
    // The deletion is carried out by the event queue, so the pointer is checked only after the
    // events have run.
    RunEvents();
    EXPECT_EQ(watched.Get(), nullptr);
    // The launcher is gone; TearDown() must not delete it a second time.
    m_Launcher = nullptr;
}

// ---- The grenade ------------------------------------------------------------------------------------

class Mk2GrenadeTest : public GrenadeTest {};

TEST_F(Mk2GrenadeTest, GravityThenDragThenTheStep) {
    auto* grenade = new AIMissileMoritiaMk2Grenade;
    grenade->Launch({0, 10, 0}, {0, 0, 10}, nullptr);
    EXPECT_EQ(grenade->GetCollisionInfo().GetFlags(), 0u) << "nothing hits a flying one";
    ASSERT_NE(grenade->GetSmokeTrail(), nullptr);
    EXPECT_EQ(grenade->GetSmokeTrail()->GetPuffs().size(), 2u);
    // The trail holds the address of the grenade's own matrix and follows it from there, so it has
    // to be detached before the grenade is freed.
    EXPECT_EQ(grenade->GetSmokeTrail()->GetAttachment(), &grenade->GetMatrix());
    Step(0.1);
    grenade->Process();
    // Gravity first: 0 - 10 * 0.1 = -1, then the drag factor 0.94 gives -0.94. With the drag first
    // it would stay -1.
    EXPECT_NEAR(grenade->GetVelocity().y, -1.0f * 0.94f, 1e-5f);
    EXPECT_NEAR(grenade->GetVelocity().z, 10.0f * 0.94f, 1e-5f);
    // The step uses the new velocity: 9.4 * 0.1 = 0.94. With the old one it would be 1.0.
    EXPECT_NEAR(grenade->GetPosition().z, 0.94f, 1e-5f);
    EXPECT_NEAR(grenade->GetPosition().y, 10.0f - 0.094f, 1e-5f);
    // It faces along its travel.
    EXPECT_GT(grenade->GetMatrix().m[2][2], 0.99f);
    delete grenade;
}

TEST_F(Mk2GrenadeTest, AnUntouchedGrenadeExplodesInTheAirPastTenSeconds) {
    auto* grenade = new AIMissileMoritiaMk2Grenade;
    // Thrown upwards from high up with nothing placed in the world, so only its age can end the
    // flight.
    grenade->Launch({0, 1000, 0}, {0, 50, 0}, nullptr);
    // 160 * 0.0625 is exactly 10, as 0.0625 is exact in binary. The limit itself is still within
    // the life, and one more frame is over it.
    for (int i = 0; i < 160; ++i) {
        Step(0.0625);
        grenade->Process();
    }
    EXPECT_FALSE(grenade->HasExploded()) << "exactly 10 s";
    Step(0.0625);
    grenade->Process();
    EXPECT_TRUE(grenade->HasExploded());
    EXPECT_FALSE(grenade->IsActive());
    delete grenade;
}

TEST_F(Mk2GrenadeTest, TheBlastStandsOffTheSurfaceAndTheGrenadeGoesFiveSecondsLater) {
    auto* wall = Place(Box({-10, -10, 5}, {10, 10, 6}));
    auto* shooter = new TestHolder;
    auto* grenade = new AIMissileMoritiaMk2Grenade;
    LivePointer<AIMissileMoritiaMk2Grenade> watched(grenade);
    // The wall's near face is 1 m ahead and the frame's travel is 20 * 0.94 * 0.1 = 1.88 m, so the
    // grenade reaches it within this one step.
    grenade->Launch({0, 0, 4}, {0, 0, 20}, shooter);
    // Taken now because the trail outlives the grenade, which can't be asked for it once it is
    // deleted.
    LivePointer<ParticleSystemSmokeTrail> trail(grenade->GetSmokeTrail());
    Step(0.1);
    grenade->Process();
    ASSERT_TRUE(grenade->HasExploded());
    // Stops the test here if the blast missed, since back() on an empty vector is undefined.
    ASSERT_FALSE(wall->m_Damage.empty());
    const DamageInfo& blast = wall->m_Damage.back();
    EXPECT_NEAR(blast.m_Origin.z, 5.0f - 0.001f, 1e-5f) << "the blast's centre";
    EXPECT_EQ(blast.m_pAggressor, shooter);
    EXPECT_FLOAT_EQ(blast.m_Intensity[DAMAGETYPE_BLAST], 50.0f);
    const double exploded = GameTime::GetSessionGameTime();
    // Only the event queue is run on, without another Process(): the deletion is an event set for
    // 5 s after the explosion.
    EventQueue::Instance().ProcessUntil(exploded + 4.9);
    EXPECT_NE(watched.Get(), nullptr);
    EventQueue::Instance().ProcessUntil(exploded + 5.01);
    EXPECT_EQ(watched.Get(), nullptr);
    // Its trail was told to stop and to go with its last puff.
    ASSERT_NE(trail.Get(), nullptr);
    EXPECT_FALSE(trail.Get()->m_bLaunch);
    EXPECT_TRUE(trail.Get()->m_bAutoDelete);
    EXPECT_EQ(trail.Get()->GetAttachment(), nullptr);
}

TEST_F(Mk2GrenadeTest, AGrenadeDeletedInFlightLeavesItsTrailReadingNoMatrix) {
    ResourceParticleSmokeTrail look;
    // The trail finds its look by this name, so the resource must be named before the launch.
    look.SetName(AIMissileMoritiaMk2Grenade::kSmokeTrailName);
    look.DeclareVariables();
    look.m_Life = 1.0f;
    auto* grenade = new AIMissileMoritiaMk2Grenade;
    grenade->Launch({0, 10, 0}, {0, 0, 10}, nullptr);
    LivePointer<ParticleSystemSmokeTrail> trail(grenade->GetSmokeTrail());
    for (int i = 0; i < 3; ++i) {
        Step(0.1);
        grenade->Process();
        // The trail updates after the grenade in each frame, so it reads the matrix of the
        // position just reached.
        trail.Get()->Process();
    }
    ASSERT_NE(trail.Get(), nullptr);
    // The count at the moment of deletion is the ceiling for what follows: puffs may fade, but
    // none may be added.
    const size_t puffs = trail.Get()->GetPuffs().size();
    EXPECT_GT(puffs, 2u);
    delete grenade;
    // The trail lives on without the matrix (under the address sanitiser a read of it would
    // fail here), lays nothing more, and goes with its last puff.
    ASSERT_NE(trail.Get(), nullptr);
    EXPECT_EQ(trail.Get()->GetAttachment(), nullptr);
    // At most 10 s, far longer than the 1 s life given to the look, so a trail that never ends
    // fails the last check rather than hanging the test.
    for (int i = 0; i < 100 && trail.Get(); ++i) {
        Step(0.1);
        trail.Get()->Process();
        // Asked again because the update may have ended the trail.
        if (trail.Get()) {
            EXPECT_LE(trail.Get()->GetPuffs().size(), puffs);
        }
        RunEvents();
    }
    EXPECT_EQ(trail.Get(), nullptr);
}

}  // namespace
