// The heavy shotgun: shells a shot, the pellets' soft piercing falling off with distance (to
// nothing, never below), the cone blast that strikes inside its half angle and spares terrain,
// a remote copy's effect-only shot, the shells shared on a second pick-up, and where the flash
// hangs.
#include <gtest/gtest.h>

#include <cmath>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "core/Builder.h"
#include "particles/systems/ParticleSystemShotgunMuzzleFlash.h"
#include "player/weapons/AIWeaponShotgun.h"
#include "render/screen/ScreenSprite.h"
#include "tests/player/weapons/WeaponTestSupport.h"

namespace {

using world_test::Block;
using world_test::Box;

class HeavyShotgunTest : public WeaponWorldTest {
protected:
    void SetUp() override {
        WeaponWorldTest::SetUp();
        m_Holder = new TestHolder;
        m_Shotgun = new AIWeaponShotgun;
        m_Shotgun->BuildCollidables();
        // A pump (0.8 s) and a double pump (1.2 s).
        SetClassAnimLengths(AIWeaponShotgun::ClassData(),
                            {{AIWAS_PICKUP, 0.5f}, {AIWAS_INHAND, 2.0f}, {AIWAS_FIRE1, 0.8f}, {AIWAS_FIRE2, 1.2f},
                             {AIWAS_RELOAD, 1.0f}},
                            m_Anims);
    }
    void Hold(bool player) {
        m_Holder->playerHeld = player;
        m_Shotgun->SetOwner(m_Holder, player);
        m_Shotgun->SetActive(true);
    }
    // Frames of 0.01 s from the time to the end, asking for the mode.
    void Run(double from, double to, eAIWeapMode desired) {
        for (int i = 0; from + 0.01 * i <= to + 1e-9; ++i) {
            At(from + 0.01 * i);
            m_Shotgun->SetDesiredMode(desired);
            m_Shotgun->Process();
        }
    }
    uint64_t Flashes() const { return m_Shotgun->GetFlash()->GetStartCount(); }
    // The blast's records (those with blast damage) and the pellets' (soft piercing, or nothing).
    static std::vector<DamageInfo> Blasts(const Block* block) {
        std::vector<DamageInfo> out;
        for (const DamageInfo& d : block->m_Damage)
            if (d.m_Intensity[DAMAGETYPE_BLAST] != 0.0f) out.push_back(d);
        return out;
    }
    static size_t Pellets(const Block* block) { return block->m_Damage.size() - Blasts(block).size(); }

    TestHolder* m_Holder = nullptr;
    AIWeaponShotgun* m_Shotgun = nullptr;
    std::vector<std::unique_ptr<Animation>> m_Anims;
};

TEST_F(HeavyShotgunTest, TheShotgunIsBuiltByNameWithItsPromptsAndDefaults) {
    Abstract* made = BuilderRegistry::Instance().CreateByName(InternedName("class_AIWeaponShotgun"));
    ASSERT_NE(dynamic_cast<AIWeaponShotgun*>(made), nullptr);
    delete made;
    EXPECT_EQ(m_Shotgun->GetWeaponType(), AIWT_HEAVY_SHOTGUN);
    EXPECT_EQ(m_Shotgun->GetUsePrompt().GetKey(), InternedName("USESHOTGUN"));
    EXPECT_EQ(m_Shotgun->GetPickUpPrompt().GetKey(), InternedName("PICKUPSHOTGUN"));
    EXPECT_EQ(m_Shotgun->GetShells(), 16);
    EXPECT_EQ(m_Shotgun->GetAmmoType(1), AIAT_SHOTGUN);
    EXPECT_FLOAT_EQ(m_Shotgun->GetFireInterval(0), 0.1f);
    EXPECT_FLOAT_EQ(m_Shotgun->GetMaxRange(0), 40.0f);
    EXPECT_FLOAT_EQ(m_Shotgun->GetMaxRange(1), 30.0f);
    EXPECT_FLOAT_EQ(m_Shotgun->GetMinRange(2), 1000000.0f);
    const ShotgunTuning& t = AIWeaponShotgun::GetTuning();
    EXPECT_EQ(t.fire[1].numberShells, 4);
    EXPECT_FLOAT_EQ(t.fire[1].blastAngle, 30.0f * 0.017452007f);
    EXPECT_EQ(m_Shotgun->GetFlash()->GetResourceRef().GetKeptName(), AIWeaponShotgun::kFlashResource);
}

TEST_F(HeavyShotgunTest, ShotsLeftCountTheShellsEachFireModeTakes) {
    struct Case {
        int32_t shells, primary, secondary;
    };
    for (const Case c : {Case{16, 16, 4}, Case{3, 3, 0}, Case{7, 7, 1}, Case{0, 0, 0}}) {
        m_Shotgun->SetShells(c.shells);
        EXPECT_EQ(m_Shotgun->GetAmmo(0), c.primary) << c.shells;
        EXPECT_EQ(m_Shotgun->GetAmmo(1), c.secondary) << c.shells;
        EXPECT_EQ(m_Shotgun->GetAmmo(2), 0);
    }
}

TEST_F(HeavyShotgunTest, EachShotLastsItsPumpAndThreeShellsMakeNoSecondaryShot) {
    Hold(true);
    m_Shotgun->SetShells(3);
    // The pick-up (0.5 s), then the secondary wish finds too few shells: no shot.
    Run(0.0, 1.0, AIWEAPMODE_FIRE2);
    EXPECT_EQ(Flashes(), 0u);
    EXPECT_EQ(m_Shotgun->GetShells(), 3);
    // The primary: at 1.0, 1.8 and 2.6 s, one shell each, the flash's primary variant.
    Run(1.0, 2.7, AIWEAPMODE_FIRE1);
    EXPECT_EQ(Flashes(), 3u);
    EXPECT_EQ(m_Shotgun->GetShells(), 0);
    EXPECT_EQ(m_Shotgun->GetFlash()->GetLastFlash().variant, 0);
    EXPECT_EQ(m_Shotgun->GetHUDSprite(0)->currentFrame, 1);
    // Four shells: one double shot, variant 2.
    m_Shotgun->SetShells(4);
    Run(3.5, 4.0, AIWEAPMODE_FIRE2);
    EXPECT_EQ(Flashes(), 4u);
    EXPECT_EQ(m_Shotgun->GetShells(), 0);
    EXPECT_EQ(m_Shotgun->GetFlash()->GetLastFlash().variant, 2);
}

TEST_F(HeavyShotgunTest, EveryShotOfTheLocalPlayerSendsItsOwnFlagAndNoFiringFlag) {
    auto ghostHeld = std::make_unique<MultiplayerNetObject>();
    m_Holder->SetNetGhost(ghostHeld.get());
    m_Holder->localInMultiplayer = true;
    MultiplayerClientGame client;
    Hold(true);
    // The pick-up, then pumps at 0.5, 1.3 and 2.1 s; then a double shot at 2.9 s.
    Run(0.0, 2.2, AIWEAPMODE_FIRE1);
    Run(2.9, 3.0, AIWEAPMODE_FIRE2);
    EXPECT_FALSE(m_Shotgun->IsPrimaryFiring());
    std::vector<int> flags;
    for (const auto& call : ghostHeld->GetSentCalls()) flags.push_back(call.bytes[0]);
    EXPECT_EQ(flags, (std::vector<int>{AIWeapon::FIRE_PRIMARY_SHOT, AIWeapon::FIRE_PRIMARY_SHOT,
                                       AIWeapon::FIRE_PRIMARY_SHOT, AIWeapon::FIRE_SECONDARY_SHOT}));
}

TEST_F(HeavyShotgunTest, PelletsPierceLessWithDistanceAndNeverBelowNothing) {
    Hold(false);
    // Without an aim matrix the pellets leave from (0, 0.1, 1) along z; range 40, strength 10.
    const Vec3 origin{0.0f, 0.1f, 1.0f};
    struct Case {
        float nearZ;  // the wall's face
        float expected;  // the soft piercing of a pellet straight ahead
    };
    for (const Case c : {Case{21.0f, 5.0f}, Case{42.0f, 0.0f}}) {
        Block* wall = Place(Box({-20, -20, c.nearZ}, {20, 20, c.nearZ + 1}));
        m_Shotgun->FireBlast(0, 1.0f);
        ASSERT_GT(Pellets(wall), 0u) << c.nearZ;
        for (const DamageInfo& d : wall->m_Damage) {
            if (d.m_Intensity[DAMAGETYPE_BLAST] != 0.0f) continue;
            const float r = Vec3Length(d.m_Pos - origin);
            EXPECT_FLOAT_EQ(d.m_Intensity[DAMAGETYPE_PIERCESOFT], std::max(0.0f, (1.0f - r / 40.0f) * 10.0f));
            EXPECT_GE(d.m_Intensity[DAMAGETYPE_PIERCESOFT], 0.0f);
            EXPECT_NEAR(d.m_Intensity[DAMAGETYPE_PIERCESOFT], c.expected, 0.1f) << c.nearZ;
            EXPECT_EQ(d.m_pAggressor, m_Holder);
        }
        delete wall;
    }
}

TEST_F(HeavyShotgunTest, TheBlastStrikesInsideItsConeAndSparesTerrain) {
    Hold(false);
    // Blast range 40, half angle 15 degrees, strength 50; from (0, 0.1, 1) along z.
    const float z = 1.0f + 20.0f;
    Block* inside = Place(Box({-0.2f, -0.1f, z}, {0.2f, 0.3f, z + 0.4f}));
    // Its nearest point 17 degrees off the axis: its box meets the sphere, but not the cone.
    const float aside = 20.0f * std::tan(17.0f * 0.017452f);
    Block* outside = Place(Box({aside, -0.1f, z}, {aside + 0.4f, 0.3f, z + 0.4f}));
    Block* terrain = Place(Box({-0.2f, -0.1f, z - 5}, {0.2f, 0.3f, z - 4.6f}));
    terrain->GetCollisionInfo().SetFlags(COLTYPE_TERRAIN);
    m_Shotgun->FireBlast(0, 1.0f);
    const std::vector<DamageInfo> blasts = Blasts(inside);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_NEAR(blasts[0].m_Intensity[DAMAGETYPE_BLAST], 0.25f * 50.0f, 1e-3f);
    EXPECT_FLOAT_EQ(blasts[0].m_fDamage, 1.0f);
    EXPECT_TRUE(outside->m_Damage.empty());
    EXPECT_TRUE(terrain->m_Damage.empty());
}

TEST_F(HeavyShotgunTest, ARemoteCopysShotShowsThePelletsButMakesNoBlast) {
    m_Holder->remote = true;
    Hold(true);
    Block* wall = Place(Box({-20, -20, 11}, {20, 20, 12}));
    m_Shotgun->RemoteFirePrimary();
    EXPECT_EQ(Flashes(), 1u);
    EXPECT_EQ(Pellets(wall), wall->m_Damage.size());
    ASSERT_GT(wall->m_Damage.size(), 0u);
    for (const DamageInfo& d : wall->m_Damage) EXPECT_EQ(d.m_fDamage, 0.0f);
    // Another machine's player spends on its own machine.
    EXPECT_EQ(m_Shotgun->GetShells(), 16);
    m_Shotgun->RemoteFireSecondary();
    EXPECT_EQ(m_Shotgun->GetFlash()->GetLastFlash().variant, 2);
    EXPECT_TRUE(Blasts(wall).empty());
    // Another machine's weapon never runs its own cycle.
    Run(0.0, 1.0, AIWEAPMODE_FIRE1);
    EXPECT_EQ(Flashes(), 2u);
}

TEST_F(HeavyShotgunTest, ASecondShotgunPickedUpGivesItsShellsAndKeepsThem) {
    auto* first = new AIWeaponShotgun;
    m_Holder->AddWeapon(first);
    auto* second = new AIWeaponShotgun;
    second->OnPickedUp(m_Holder, true);
    EXPECT_EQ(m_Holder->GetAmmo(AIAT_SHOTGUN), 16);
    EXPECT_EQ(second->GetShells(), 16);
    // Given to the reserve as far as it holds.
    m_Holder->maximum = 20;
    EXPECT_TRUE(second->ShareAmmoWith(m_Holder));
    EXPECT_EQ(m_Holder->GetAmmo(AIAT_SHOTGUN), 20);
    EXPECT_EQ(second->GetShells(), 16);
}

TEST_F(HeavyShotgunTest, TheFlashHangsOnTheBarrelForThePlayerAndOnTheWeaponForASoldier) {
    Hold(false);
    m_Shotgun->CreateHUDSprites();
    const ParticleSystemShotgunMuzzleFlash* flash = m_Shotgun->GetFlash();
    EXPECT_EQ(flash->GetAttachment(), &m_Shotgun->GetMatrix());
    EXPECT_FLOAT_EQ(flash->GetAttachmentOffset().y, 0.1f);
    EXPECT_FLOAT_EQ(flash->GetAttachmentOffset().z, 1.0f);
    EXPECT_EQ(m_Shotgun->GetHUDSprite(0), nullptr);
    Hold(true);
    m_Shotgun->CreateHUDSprites();
    EXPECT_NE(flash->GetAttachment(), nullptr);
    EXPECT_FLOAT_EQ(flash->GetAttachmentOffset().x, -0.5f);
    EXPECT_FLOAT_EQ(flash->GetAttachmentOffset().z, 0.0f);
    ASSERT_NE(m_Shotgun->GetHUDSprite(2), nullptr);
    EXPECT_FLOAT_EQ(m_Shotgun->GetHUDSprite(2)->width, 64.0f);
}

TEST_F(HeavyShotgunTest, ShellsReadWithinTheMaximumAndTuningCountsAtLeastOne) {
    m_Shotgun->DeclareVariables();
    struct Case {
        const char* text;
        int32_t shells;
    };
    for (const Case c : {Case{"99", 16}, Case{"-2", 0}, Case{"9", 9}}) {
        m_Shotgun->GetVariableSet()->FindAs<PQVariable>("AmmoShells")->FromString(c.text, true);
        m_Shotgun->ReadVariables();
        EXPECT_EQ(m_Shotgun->GetShells(), c.shells) << c.text;
    }
    float values[22] = {};
    values[3] = 1.0e6f;  // NumberRayTests
    const ShotgunTuning t = ShotgunTuning::FromValues(values);
    EXPECT_EQ(t.fire[0].numberShells, 1);
    EXPECT_EQ(t.fire[1].numberShells, 1);
    EXPECT_EQ(t.fire[0].numberRayTests, ShotgunTuning::kMaxRayTests);
    EXPECT_EQ(t.fire[1].numberRayTests, 0);
}

}  // namespace
