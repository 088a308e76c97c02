// The Mk2 shotgun rifle: the rifle's bursts with their pause and tail-off, the blast of up to ten
// pellets from the same magazine with its kick and its flash, the blasts a magazine holds, a
// remote copy's catch-up and the burst kept across a quick save.
#include <gtest/gtest.h>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "core/Builder.h"
#include "core/PQVariableTemplate.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemMuzzleFlash.h"
#include "particles/systems/ParticleSystemShotgunMuzzleFlash.h"
#include "particles/systems/ParticleSystemTracerFire.h"
#include "player/weapons/AIWeaponMoritiaMk2Shotgun.h"
#include "render/screen/ScreenSprite.h"
#include "tests/player/weapons/WeaponTestSupport.h"

namespace {

using world_test::Block;
using world_test::Box;

class Mk2ShotgunTest : public WeaponWorldTest {
protected:
    void SetUp() override {
        WeaponWorldTest::SetUp();
        m_Holder = new TestHolder;
        m_Rifle = new AIWeaponMoritiaMk2Shotgun;
        m_Rifle->BuildCollidables();
        m_Defaults = AIWeaponMoritiaMk2Shotgun::GetTuning();
    }
    void TearDown() override {
        AIWeaponMoritiaMk2Shotgun::SetTuning(m_Defaults);
        WeaponWorldTest::TearDown();
    }
    // In hand from the time given, as if the pick-up had just ended.
    void Hold(bool player, double from = 0.0) {
        m_Holder->playerHeld = player;
        m_Rifle->SetOwner(m_Holder, player);
        m_Rifle->SetActive(true);
        m_Rifle->ForceModeForTest(AIWEAPMODE_INHAND);
        m_Rifle->SetModeTimes(from, from);
    }
    // Frames of 0.01 s (a little after each hundredth) asking for the mode; the frames at which
    // a rifle round left.
    std::vector<double> Run(double from, double to, eAIWeapMode desired) {
        std::vector<double> shots;
        for (int i = 0; from + 0.01 * i <= to + 1e-9; ++i) {
            const double now = from + 0.01 * i + 0.001;
            At(now);
            const uint64_t before = Rounds();
            m_Rifle->SetDesiredMode(desired);
            m_Rifle->Process();
            if (Rounds() > before) shots.push_back(now);
        }
        return shots;
    }
    uint64_t Rounds() const { return m_Rifle->GetMuzzleFlash()->GetStartCount(); }
    uint64_t Blasts() const { return m_Rifle->GetBlastFlash()->GetStartCount(); }

    TestHolder* m_Holder = nullptr;
    AIWeaponMoritiaMk2Shotgun* m_Rifle = nullptr;
    Mk2ShotgunTuning m_Defaults;
};

TEST_F(Mk2ShotgunTest, TheRifleIsBuiltByNameWithItsPromptsAndDefaults) {
    Abstract* made = BuilderRegistry::Instance().CreateByName(InternedName("class_AIWeaponMoritiaMk2Shotgun"));
    ASSERT_NE(dynamic_cast<AIWeaponMoritiaMk2Shotgun*>(made), nullptr);
    delete made;
    EXPECT_EQ(m_Rifle->GetWeaponType(), AIWT_MORITIA_MK2_SHOTGUN);
    EXPECT_EQ(m_Rifle->GetUsePrompt().GetKey(), InternedName("USEMORITIAMK2SHOTGUN"));
    EXPECT_EQ(m_Rifle->GetPickUpPrompt().GetKey(), InternedName("PICKUPMORITIAMK2SHOTGUN"));
    EXPECT_EQ(m_Rifle->GetAmmo(0), 100);
    EXPECT_EQ(m_Rifle->GetAmmoType(1), AIAT_BULLET);
    EXPECT_FLOAT_EQ(m_Rifle->GetFireInterval(1), 0.1f);
    EXPECT_FLOAT_EQ(m_Rifle->GetMaxRange(0), 100.0f);
    EXPECT_FLOAT_EQ(m_Rifle->GetMaxRange(1), 25.0f);
    EXPECT_FLOAT_EQ(m_Rifle->GetMinRange(2), 1000000.0f);
    EXPECT_EQ(m_Rifle->GetBlastFlash()->GetResourceRef().GetKeptName(), AIWeaponMoritiaMk2Shotgun::kBlastFlashResource);
    EXPECT_EQ(m_Rifle->GetTracer()->GetResourceRef().GetKeptName(), AIWeaponMoritiaMk2Shotgun::kTracerResource);
}

TEST_F(Mk2ShotgunTest, TheBlastsLeftCountAShortLastBlast) {
    struct Case {
        int32_t magazine, blasts;
    };
    for (const Case c : {Case{10, 1}, Case{11, 2}, Case{20, 2}, Case{1, 1}, Case{0, 0}, Case{-3, 0}}) {
        m_Rifle->SetAmmo(c.magazine);
        EXPECT_EQ(m_Rifle->GetAmmo(1), c.blasts) << c.magazine;
    }
    EXPECT_EQ(m_Rifle->GetAmmo(2), 0);
}

TEST_F(Mk2ShotgunTest, AHeldTriggerFiresBurstsOfFiveAndThePauseRestsTheSpread) {
    Hold(false);
    // 0.0 to 0.4, the pause from 0.5 (its tail-off clears the rest flag), the next burst at 0.7;
    // each seen at the frame on or after its time.
    const std::vector<double> shots = Run(0.0, 0.75, AIWEAPMODE_FIRE1);
    const double expected[] = {0.0, 0.1, 0.2, 0.3, 0.4, 0.7};
    ASSERT_EQ(shots.size(), std::size(expected));
    for (size_t i = 0; i < shots.size(); ++i) EXPECT_NEAR(shots[i], expected[i] + 0.005, 0.0065) << i;
    EXPECT_EQ(m_Rifle->GetBurstNum(), 1);
    // Without a pause there is no tail-off: the next burst's first round has the wide spread.
    Mk2ShotgunTuning noPause = m_Defaults;
    noPause.primary.burstPause = 0.0;
    AIWeaponMoritiaMk2Shotgun::SetTuning(noPause);
    Hold(false, 1.0);
    const std::vector<double> more = Run(1.0, 1.55, AIWEAPMODE_FIRE1);
    ASSERT_EQ(more.size(), 6u);
    EXPECT_NEAR(more[5], 1.505, 0.0065);
    EXPECT_TRUE(m_Rifle->GetFiredSinceRest());
}

TEST_F(Mk2ShotgunTest, TheBlastFiresUpToTenPelletsFromTheMagazineAndKicksOnce) {
    Block* wall = new Block(Box({-30, -30, 10}, {30, 30, 11}));
    wall->UpdateContext();
    Hold(true);
    struct Case {
        int32_t magazine;
        size_t pellets;
        int32_t left;
    };
    for (const Case c : {Case{100, 10, 90}, Case{4, 4, 0}, Case{1, 1, 0}}) {
        wall->m_Damage.clear();
        m_Rifle->SetAmmo(c.magazine);
        const uint64_t rounds = Rounds();
        m_Rifle->FireSecondary(1.0f);
        EXPECT_EQ(wall->m_Damage.size(), c.pellets) << c.magazine;
        EXPECT_EQ(m_Rifle->GetAmmo(0), c.left) << c.magazine;
        EXPECT_EQ(Rounds(), rounds) << "no rifle flash, no tracer";
        for (const DamageInfo& d : wall->m_Damage) {
            EXPECT_FLOAT_EQ(d.m_Intensity[DAMAGETYPE_PIERCEHARD], 5.0f);
            EXPECT_FLOAT_EQ(d.m_Intensity[DAMAGETYPE_PIERCESOFT], 0.0f);
        }
    }
    EXPECT_EQ(m_Rifle->GetAmmo(1), 0);
    const ParticleSystemShotgunMuzzleFlash::Flash& flash = m_Rifle->GetBlastFlash()->GetLastFlash();
    EXPECT_EQ(flash.variant, 1);
    EXPECT_FLOAT_EQ(flash.offset.z, 1.5f * 0.75f);
    // The blast leaves the rest flag as it was: the rifle's next round is still a first one.
    EXPECT_FALSE(m_Rifle->GetFiredSinceRest());
}

TEST_F(Mk2ShotgunTest, TheBlastLastsItsAnimationAndSendsItsOneShotFlagOnly) {
    std::vector<std::unique_ptr<Animation>> anims;
    SetClassAnimLengths(AIWeaponMoritiaMk2Shotgun::ClassData(), {{AIWAS_FIRE2, 0.7f}, {AIWAS_INHAND, 2.0f}}, anims);
    auto ghostHeld = std::make_unique<MultiplayerNetObject>();
    m_Holder->SetNetGhost(ghostHeld.get());
    m_Holder->localInMultiplayer = true;
    MultiplayerClientGame client;
    Hold(true);
    Run(0.0, 1.5, AIWEAPMODE_FIRE2);
    // At 0.0 and 0.7 (and 1.4): each blast its own message of flag 32; never the firing flag.
    EXPECT_EQ(Blasts(), 3u);
    EXPECT_FALSE(m_Rifle->IsSecondaryFiring());
    ASSERT_EQ(ghostHeld->GetSentCalls().size(), 3u);
    for (const auto& call : ghostHeld->GetSentCalls()) EXPECT_EQ(call.bytes[0], AIWeapon::FIRE_SECONDARY_SHOT);
}

TEST_F(Mk2ShotgunTest, CrouchingNarrowsOnlyTheRiflesRoundsAfterTheFirst) {
    // The spreads the crouch's factor is applied to: SpreadFirst alone first, Spread after; the
    // blast's spread never.
    m_Holder->crouching = true;
    Hold(false);
    const Vec3 e{0.0f, 0.1f, 100.75f};
    const float crouch = TuningDataManager::Instance()->GetValue(AIWeapon::kCrouchAccuracyValue);
    TraceEveryShot(m_Rifle->GetTracer());
    for (const float spread : {1.0f, 5.0f * crouch}) {
        RandomR250Generator ahead = GlobalRandomR250();
        float a[3];
        for (float& draw : a) draw = 0.5f - float(double(ahead.Next()) / 4294967296.0);
        m_Rifle->Shoot(0, 1.0f);
        const Vec3 to = m_Rifle->GetTracer()->GetLastTracer().to;
        EXPECT_NEAR(to.x, e.x + spread * a[2], 1e-3f);
        EXPECT_NEAR(to.z, e.z + spread * a[0], 1e-3f);
    }
}

TEST_F(Mk2ShotgunTest, ARemoteCopyFiresEffectOnlyRoundsAtTheIntervalAndCatchesUp) {
    m_Holder->remote = true;
    Hold(true);
    Run(0.0, 0.0, AIWEAPMODE_INHAND);
    m_Rifle->ApplyFireFlags(AIWeapon::FIRE_PRIMARY_STARTED);
    Run(0.35, 0.35, AIWEAPMODE_INHAND);
    EXPECT_EQ(Rounds(), 4u);  // 0.0, 0.1, 0.2, 0.3 in one long frame
    EXPECT_EQ(m_Rifle->GetAmmo(0), 100);
    // A blast from the network is shown, and spends nothing here.
    m_Rifle->ApplyFireFlags(AIWeapon::FIRE_SECONDARY_SHOT);
    EXPECT_EQ(Blasts(), 1u);
    EXPECT_EQ(m_Rifle->GetAmmo(0), 100);
}

TEST_F(Mk2ShotgunTest, TheBurstCountIsKeptOnlyAcrossAQuickSave) {
    Hold(false);
    Run(0.0, 0.25, AIWEAPMODE_FIRE1);
    EXPECT_EQ(m_Rifle->GetBurstNum(), 3);
    m_Rifle->DeclareVariables();
    PQVariableSet* group = m_Rifle->GetVariableSet()->FindAs<PQVariableSet>(AIWeaponMoritiaMk2Shotgun::kQuickSaveGroup);
    ASSERT_NE(group, nullptr);
    auto* burst = group->FindAs<PQVariableTemplate<int32_t>>("m_BurstNum");
    ASSERT_NE(burst, nullptr);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    m_Rifle->WriteVariables();
    EXPECT_EQ(burst->Get(), 3);
    m_Rifle->RefillAmmo();
    EXPECT_EQ(m_Rifle->GetBurstNum(), 0);
    // An ordinary read leaves the count; a quick load puts it back. "AmmoBullet" reads within
    // the magazine's maximum either way.
    m_Rifle->GetVariableSet()->FindAs<PQVariable>("AmmoBullet")->FromString("500", true);
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    m_Rifle->ReadVariables();
    EXPECT_EQ(m_Rifle->GetBurstNum(), 0);
    EXPECT_EQ(m_Rifle->GetAmmo(0), 100);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    m_Rifle->ReadVariables();
    EXPECT_EQ(m_Rifle->GetBurstNum(), 3);
}

TEST_F(Mk2ShotgunTest, TuningPelletsAreAtLeastOne) {
    float values[19] = {};
    const Mk2ShotgunTuning t = Mk2ShotgunTuning::FromValues(values);
    EXPECT_EQ(t.numBullets, 1);
    EXPECT_EQ(t.primary.burstNumber, 1);
    values[1133 - 1124] = 1.0e7f;
    EXPECT_EQ(Mk2ShotgunTuning::FromValues(values).numBullets, Mk2ShotgunTuning::kMaxPellets);
}

}  // namespace
