// The player's sounds and the shield's recharge: the recharge after its strict delay with its
// one start sound, the clamp at full, the at-zero warning that loops while the shield is empty,
// a loss that waits the delay again, damage sounds never restarted and attack sounds always.
#include <gtest/gtest.h>

#include "audio/AudioManager.h"
#include "tests/ai/AITestEntity.h"
#include "tests/player/PlayerTestSupport.h"

namespace {

using namespace player_test;

// A quiet playable that counts its stops.
class StoppedPlayable : public QuietPlayable {
public:
    explicit StoppedPlayable(int& deaths, int& stops) : QuietPlayable(deaths), m_Stops(stops) {}
    bool Stop() override {
        ++m_Stops;
        status = 0;
        return true;
    }

private:
    int& m_Stops;
};
class StoppedSound : public ResourceSound {
    PQ_DECLARE_CLASS(StoppedSound)
public:
    AudioPlayable* CreatePlayable() override { return Keep(new StoppedPlayable(QuietSound::Deaths(), stops)); }
    int stops = 0;
};

class PlayerSoundsTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        AIPlayer::DamageTuning() = PlayerDamageTuning();
        // A sounding playable is listed, so that a stop reaches it.
        AudioManager::Instance();
        m_AtZero = new StoppedSound;
        m_AtZero->SetName("Snd_Player_AtZero");
        m_Sounds.push_back(m_AtZero);
        Effects().SetSoundEffect(PSFXT_SHIELDATZERO, m_AtZero);
        m_Player = MakeHearingPlayer("Oslet_Varran");
        ASSERT_NE(m_Player, nullptr);
    }
    void TearDown() override {
        PlayerFixture::TearDown();
        AudioManager::DestroyInstance();
    }
    int Plays(int effect) const { return PlayerFixture::Plays(m_Player->GetSoundEffect(effect)); }
    StoppedSound* m_AtZero = nullptr;
    AIPlayer* m_Player = nullptr;
};

TEST_F(PlayerSoundsTest, TheShieldRechargesStrictlyAfterTheDelayWithOneStartSoundAndStopsAtFull) {
    m_Player->m_ShieldVal = 0.5f;
    m_Player->m_ShieldDamageTime = 0.0f;
    m_Player->RegenerateShield(true, 5.0, 0.1f);
    EXPECT_FLOAT_EQ(m_Player->m_ShieldVal, 0.5f);
    EXPECT_EQ(Plays(PSFXT_SHIELDREGENERATE), 0);
    m_Player->RegenerateShield(true, 5.1, 0.1f);
    EXPECT_FLOAT_EQ(m_Player->m_ShieldVal, 0.51f);
    EXPECT_EQ(Plays(PSFXT_SHIELDREGENERATE), 1);
    EXPECT_EQ(LastFlags(m_Player->GetSoundEffect(PSFXT_SHIELDREGENERATE)), 9u);
    m_Player->RegenerateShield(true, 5.2, 0.1f);
    EXPECT_EQ(Plays(PSFXT_SHIELDREGENERATE), 1);

    // A frame that passes full is clamped; the next does nothing.
    m_Player->m_ShieldVal = 0.995f;
    m_Player->RegenerateShield(true, 6.0, 0.1f);
    EXPECT_EQ(m_Player->m_ShieldVal, 1.0f);
    m_Player->RegenerateShield(true, 6.1, 0.1f);
    EXPECT_EQ(m_Player->m_ShieldVal, 1.0f);

    // A loss while recharging waits the whole delay again, then starts with the sound again.
    m_Player->m_ShieldVal = 0.6f;
    m_Player->RegenerateShield(true, 7.0, 0.1f);
    m_Clock.Reset(7.05);
    m_Player->LoseShield(0.1f, 0);
    EXPECT_FLOAT_EQ(m_Player->m_ShieldDamageTime, 7.05f);
    const float held = m_Player->m_ShieldVal;
    for (double t = 7.1; t < 12.05; t += 0.1) m_Player->RegenerateShield(true, t, 0.1f);
    EXPECT_FLOAT_EQ(m_Player->m_ShieldVal, held);
    m_Player->RegenerateShield(true, 12.1, 0.1f);
    EXPECT_GT(m_Player->m_ShieldVal, held);
    EXPECT_EQ(Plays(PSFXT_SHIELDREGENERATE), 2);
    // The remote player's step recharges in silence.
    m_Player->m_ShieldVal = 0.2f;
    m_Player->m_ShieldDamageTime = 0.0f;
    m_Player->RegenerateShield(false, 5.05, 0.1f);
    EXPECT_EQ(Plays(PSFXT_SHIELDREGENERATE), 2);
}

TEST_F(PlayerSoundsTest, TheAtZeroWarningLoopsWhileTheShieldIsEmptyAndAnyChargeStopsIt) {
    AudioPlayable* warning = m_Player->GetSoundEffect(PSFXT_SHIELDATZERO);
    ASSERT_NE(warning, nullptr);
    m_Player->m_ShieldDamageTime = 100.0f;  // no recharge in these frames
    const struct {
        float shield;
        int plays;
        int stops;
    } frames[] = {{0.0005f, 1, 0}, {0.0005f, 1, 0}, {0.0f, 1, 0}, {0.5f, 1, 1}, {0.5f, 1, 1}, {0.0f, 2, 1}};
    double now = 1.0;
    for (const auto& f : frames) {
        m_Player->m_ShieldVal = f.shield;
        m_Player->RegenerateShield(true, now += 0.1, 0.1f);
        // The device reports it sounding once it was started.
        if (PlayerFixture::Plays(warning) > 0 && Quiet(warning)->status == 0 && f.plays > f.stops)
            Quiet(warning)->status = 1;
        EXPECT_EQ(PlayerFixture::Plays(warning), f.plays) << f.shield;
        EXPECT_EQ(m_AtZero->stops, f.stops) << f.shield;
    }
    EXPECT_EQ(LastFlags(warning), 0x109u);
}

TEST_F(PlayerSoundsTest, ADamageSoundStillSoundingIsNotRestartedWhileAttackSoundsAlwaysAre) {
    AudioPlayable* soft = m_Player->GetDamageSoundPlayable(DAMAGETYPE_PIERCESOFT);
    DamageInfo first({0, 1, 1}, {0, 0, -1}, {0, 1, 5}, nullptr, 1.0f);
    first.m_Intensity[DAMAGETYPE_PIERCESOFT] = 1.0f;
    m_Player->ApplyDamage(first);
    Quiet(soft)->status = 1;
    DamageInfo second = first;
    m_Player->ApplyDamage(second);
    EXPECT_EQ(PlayerFixture::Plays(soft), 1);
    // The hard bullets' sound is the other one, only when no soft part came with them.
    DamageInfo hard = first;
    hard.m_Intensity[DAMAGETYPE_PIERCESOFT] = 0.0f;
    hard.m_Intensity[DAMAGETYPE_PIERCEHARD] = 1.0f;
    m_Player->ApplyDamage(hard);
    EXPECT_EQ(PlayerFixture::Plays(m_Player->GetDamageSoundPlayable(DAMAGETYPE_PIERCEHARD)), 1);

    Quiet(m_Player->GetSoundEffect(PSFXT_WARRIORATTACK))->status = 1;
    m_Player->PlayWarriorAttackSound();
    m_Player->PlayWarriorAttackSound();
    EXPECT_EQ(Plays(PSFXT_WARRIORATTACK), 2);
    // A hopper's hit ends with its attack sound, sounding or not.
    AITestEntity hopper(AITYPEID_BUGHOPPER);
    Quiet(m_Player->GetSoundEffect(PSFXT_HOPPERATTACK))->status = 1;
    for (int hit = 0; hit < 2; ++hit) {
        DamageInfo slash({0, 1, 1}, {0, 0, -1}, {0, 1, 5}, &hopper, 1.0f);
        slash.m_Intensity[DAMAGETYPE_SLASH] = 1.0f;
        m_Player->ApplyDamage(slash);
    }
    EXPECT_EQ(Plays(PSFXT_HOPPERATTACK), 2);
    // A blast with heat brings the flame sound, placed where it struck.
    DamageInfo flame({3, 1, 4}, {0, 0, -1}, {3, 1, 9}, nullptr, 1.0f);
    flame.m_Intensity[DAMAGETYPE_BLAST] = 1.0f;
    flame.m_Intensity[DAMAGETYPE_HEAT] = 1.0f;
    m_Player->ApplyDamage(flame);
    EXPECT_EQ(Plays(PSFXT_TANKERFLAMEATTACK), 1);
    EXPECT_FLOAT_EQ(Quiet(m_Player->GetSoundEffect(PSFXT_TANKERFLAMEATTACK))->GetPosition().z, 4.0f);
}

TEST_F(PlayerSoundsTest, APickupIsHeardOnlyWhenSomethingWasAddedAndEmptyEntriesAreSilent) {
    m_Player->SetMaxAmmo(AIAT_HANDGRENADE, 4);
    EXPECT_EQ(m_Player->AddAmmo(AIAT_HANDGRENADE, 3), 3);
    EXPECT_EQ(Plays(PSFXT_INVENTORYPICKUP), 1);
    EXPECT_EQ(m_Player->AddAmmo(AIAT_HANDGRENADE, 3), 1);
    EXPECT_EQ(m_Player->AddAmmo(AIAT_HANDGRENADE, 3), 0);
    EXPECT_EQ(Plays(PSFXT_INVENTORYPICKUP), 2);
    // An objective item taken is heard too.
    AIPickupItemObjective item;
    EXPECT_TRUE(item.Apply(m_Player));
    EXPECT_EQ(Plays(PSFXT_INVENTORYPICKUP), 3);
    // A player made while the resource had no jump sound has no playable for it.
    Effects().SetSoundEffect(PSFXT_JUMPLAND, nullptr);
    AIPlayer* other = MakePlayer("Brin_Halloway");
    other->CreateSoundPlayables();
    EXPECT_EQ(other->GetSoundEffect(PSFXT_JUMPLAND), nullptr);
    EXPECT_NE(other->GetSoundEffect(PSFXT_JUMPTAKEOFF), nullptr);
    // Made once: a second call makes no second playable.
    AudioPlayable* takeoff = other->GetSoundEffect(PSFXT_JUMPTAKEOFF);
    other->CreateSoundPlayables();
    EXPECT_EQ(other->GetSoundEffect(PSFXT_JUMPTAKEOFF), takeoff);
}

}  // namespace
