// The Mk4 rifle and its sticky grenade: runs of at least a burst, the magazine that refills once
// the trigger is let go, the heat's puffs, vents and hisses, the grenade thrown at the middle of
// its throw, the HUD's heat; the grenade sticking, waiting as a mine and going off.
#include <gtest/gtest.h>

#include <memory>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "models/animation/Animation.h"
#include "particles/systems/ParticleSystemMoritiaMk4HitFlash.h"
#include "particles/systems/ParticleSystemMoritiaMk4Vent.h"
#include "particles/systems/ParticleSystemMuzzleFlash.h"
#include "player/weapons/AIMissileMoritiaMk4Grenade.h"
#include "player/weapons/AIWeaponMoritiaMk4.h"
#include "render/screen/ScreenSprite.h"
#include "tests/player/weapons/GrenadeTestSupport.h"
#include "ui/hud/HUDBar.h"
#include "world/DamageInfo.h"

namespace {

using world_test::Box;

// Drives one rifle frame by frame and reads back its rounds, magazines, effects and HUD. A test
// that fires calls Hold first, which gives the rifle an owner and an in-hand mode, then Run, which
// moves the session clock, asks for a mode and processes the rifle. The animation lengths sit in
// class data shared by the rifles, so SetUp fills them and TearDown empties them. StickyTest,
// further down, does the same for a grenade alone: it launches one, processes it and watches
// whether it sticks, waits or explodes.
class Mk4Test : public GrenadeTest {
protected:
    void SetUp() override {
        GrenadeTest::SetUp();
        // Static so that the animations outlast a single fixture, as the shared class data they
        // are bound to does.
        static std::vector<std::unique_ptr<Animation>> anims;
        // These lengths fix the moments the tests count on: a throw of 0.5 s has its middle at
        // 0.25 s, and a reload is over after 1 s.
        SetClassAnimLengths(AIWeaponMoritiaMk4::SharedClassData(),
                            {{AIWAS_INHAND, 1.0f}, {AIWAS_FIRE1, 0.05f}, {AIWAS_FIRE2, 0.5f}, {AIWAS_RELOAD, 1.0f}},
                            anims);
        m_Holder = new TestPlayer;
        m_Rifle = new AIWeaponMoritiaMk4;
        m_Rifle->BuildCollidables();
    }
    void TearDown() override {
        delete m_Rifle;
        AIWeaponClassData& data = AIWeaponMoritiaMk4::SharedClassData();
        // The class data outlives the rifle, so its lists are emptied and marked unbound;
        // otherwise the next SetUp would start from this test's animations.
        for (auto& list : data.anims) list.clear();
        data.setsBound = false;
        GrenadeTest::TearDown();
    }
    void Hold(bool player) {
        m_Holder->playerHeld = player;
        m_Rifle->SetOwner(m_Holder, player);
        m_Rifle->SetMode(AIWEAPMODE_INHAND);
        const double now = GameTime::GetSessionGameTime();
        // Start and end are the same moment, so the in-hand mode is already over and the first
        // processed frame can pass to the mode asked for.
        m_Rifle->SetModeTimes(now, now);
        m_Rifle->SetActive(true);
    }
    // Frames of the step for the seconds, asking for the mode; the number of rounds fired.
    int Run(double seconds, eAIWeapMode desired, double step = 0.01) {
        const uint64_t before = Rounds();
        // The half rounds to the nearest frame: without it a quotient a hair under 20 for 0.2 s
        // would be cut to 19 frames.
        const int frames = int(seconds / step + 0.5);
        for (int i = 0; i < frames; ++i) {
            // The clock moves before the rifle is processed, so even the first frame sees one step
            // of elapsed time.
            Step(step);
            m_Rifle->SetDesiredMode(desired);
            m_Rifle->Process();
        }
        return int(Rounds() - before);
    }
    // Rounds are counted by the starts of the muzzle flash rather than by the magazine, so a
    // soldier's rounds, which spend nothing, count too and a refill cannot hide one.
    uint64_t Rounds() const { return m_Rifle->GetMuzzleFlash()->GetStartCount(); }
    // Vents are numbered from 0 here: 0 to 2 are the body's, which smoke once a run has ended, and
    // 3 and 4 are the pair that puffs during it.
    uint64_t VentStarts(int vent) const { return m_Rifle->GetVent(vent)->GetStartCount(); }
    TestPlayer* m_Holder = nullptr;
    AIWeaponMoritiaMk4* m_Rifle = nullptr;
};

TEST_F(Mk4Test, BuiltByNameWithItsMagazinesAndAmmunition) {
    ASSERT_NE(BuilderRegistry::Instance().FindByType<AIWeaponMoritiaMk4>(), nullptr);
    ASSERT_NE(BuilderRegistry::Instance().FindByType<AIMissileMoritiaMk4Grenade>(), nullptr);
    EXPECT_EQ(m_Rifle->GetWeaponType(), AIWT_MORITIA_MK4);
    EXPECT_EQ(m_Rifle->GetUsePrompt().GetKey(), InternedName("USEMORITIAMK4"));
    EXPECT_EQ(m_Rifle->GetBullets(), 100);
    EXPECT_EQ(m_Rifle->GetGrenades(), 10);
    EXPECT_EQ(m_Rifle->GetAmmo(0), -1) << "the bullets never run out for good";
    EXPECT_EQ(m_Rifle->GetAmmo(1), 10);
    EXPECT_EQ(m_Rifle->GetAmmoType(0), AIAT_BULLET);
    EXPECT_EQ(m_Rifle->GetAmmoType(1), AIAT_GRENADE);
    EXPECT_GE(m_Rifle->GetMaxRange(1), 1000000.0f) << "a soldier never chooses the grenade";
    // No grenade has been launched in this test, so the user counted here is the rifle's own hold
    // on the class data.
    EXPECT_GE(AIMissileMoritiaMk4Grenade::GetClassUsers(), 1) << "the rifle keeps its grenade's class data";
}

TEST_F(Mk4Test, HeldFireGivesFifteenRoundsASecondAndARunIsAtLeastABurst) {
    Hold(true);
    EXPECT_EQ(Run(1.0, AIWEAPMODE_FIRE1), 15);
    EXPECT_EQ(m_Rifle->GetBullets(), 85) << "the magazine does not refill while firing";
    Run(2.0, AIWEAPMODE_INHAND);
    // Let go after three: the run still fires its fifteen.
    Run(0.2, AIWEAPMODE_FIRE1);
    // Held for 0.2 s at fifteen a second the rifle fired three rounds, whose count was dropped
    // above and is added by hand; the other twelve must come after the trigger is let go.
    EXPECT_EQ(Run(2.0, AIWEAPMODE_INHAND) + 3, 15);
    // Fewer only when the bullets run out.
    Run(3.0, AIWEAPMODE_INHAND);
    // Four is fewer than the fifteen of a run, so here the magazine and not the length of the run
    // ends the firing.
    m_Rifle->SetBullets(4);
    EXPECT_EQ(Run(0.01, AIWEAPMODE_FIRE1) + Run(1.0, AIWEAPMODE_INHAND), 4);
}

TEST_F(Mk4Test, AnEmptyMagazineRefillsOnceTheTriggerIsLetGo) {
    Hold(true);
    m_Rifle->SetBullets(0);
    EXPECT_EQ(Run(0.5, AIWEAPMODE_FIRE1), 0) << "no round";
    EXPECT_EQ(m_Rifle->GetDryClicks(), 0u) << "and no click: the bullets are never short";
    EXPECT_EQ(m_Rifle->GetBullets(), 0) << "none comes back while the trigger is held";
    const double released = GameTime::GetSessionGameTime();
    // 0.09 s and then 0.02 s more put one check on each side of the 0.1 s mark: nothing at 0.09,
    // one bullet at 0.11.
    Run(0.09, AIWEAPMODE_INHAND);
    EXPECT_EQ(m_Rifle->GetBullets(), 0);
    Run(0.02, AIWEAPMODE_INHAND);
    EXPECT_EQ(m_Rifle->GetBullets(), 1) << "the first after 0.1 s";
    // Zero stands for "not full yet". The loop gives up after 1000 frames, or 10 s, and then
    // leaves the zero for the comparison below to fail on.
    double full = 0.0;
    for (int i = 0; i < 1000 && full == 0.0; ++i) {
        Run(0.01, AIWEAPMODE_INHAND);
        if (m_Rifle->GetBullets() == 100) full = GameTime::GetSessionGameTime() - released;
    }
    // At a steady 0.1 s a bullet the hundred would take 10 s; 5.5 s means that later bullets come
    // back faster than the first.
    EXPECT_NEAR(full, 5.5, 0.1);
}

TEST_F(Mk4Test, AfterARunTheVentsSmokeForTheHeatSquaredWithAHissByTheBulletsLeft) {
    Hold(true);
    // The bullets left when the trigger is let go: which hiss, if any.
    struct Case {
        int32_t left;
        uint64_t longHiss, shortHiss;
    } const cases[] = {{50, 0, 0}, {49, 1, 0}, {60, 0, 1}, {80, 0, 0}};
    // The first three cases close in on the limits: 50 left gives no hiss, 49 the long one and 60
    // the short one, while 80 is too cool for either. The counters only grow, so each case
    // compares them with their values before it.
    for (const Case& c : cases) {
        const uint64_t longBefore = m_Rifle->GetVentSoundCount(false), shortBefore = m_Rifle->GetVentSoundCount(true);
        // One more than the case's number, because the round fired next takes it: 51 becomes 50,
        // which is heat 0.5.
        m_Rifle->SetBullets(c.left + 1);
        m_Rifle->FirePrimary(1.0f);  // the run's last round
        // A single in-hand frame is enough to end the run and pay the vent it owes.
        Run(0.01, AIWEAPMODE_INHAND);
        EXPECT_EQ(m_Rifle->GetVentSoundCount(false) - longBefore, c.longHiss) << c.left;
        EXPECT_EQ(m_Rifle->GetVentSoundCount(true) - shortBefore, c.shortHiss) << c.left;
        if (c.left == 50) {
            // Heat 0.5: vents 1 to 3 for 0.25 s (their resource's time is 1 s).
            for (int vent = 0; vent < 3; ++vent) {
                // The time is the heat squared times the resource's second: 0.5 * 0.5 * 1 s = 0.25
                // s.
                const auto& last = m_Rifle->GetVent(vent)->GetLastVent();
                EXPECT_NEAR(last.endTime - last.time, 0.25, 1e-6) << vent;
            }
        }
        // The debt is cleared once the vents have smoked, so the next case starts with none owed.
        EXPECT_FALSE(m_Rifle->GetNeedToVent());
    }
}

TEST_F(Mk4Test, DuringARunTwoVentsPuffEachTimeTheHeatClimbsATenthAboveTheLastPuff) {
    Hold(true);
    // From a last puff at 0.2 the next is due at 0.3. 65 bullets are heat 0.35, so the vents puff
    // and the level moves to 0.35; 56 are 0.44, short of 0.45; 54 are 0.46, which puffs again.
    m_Rifle->SetPuffLevel(0.2f);
    // The bullets before the frame (heat = 1 - bullets / 100), and whether vents 4 and 5 puff.
    struct Case {
        int32_t bullets;
        bool puffs;
        float level;
    } const cases[] = {{65, true, 0.35f}, {56, false, 0.35f}, {54, true, 0.46f}};
    for (const Case& c : cases) {
        const uint64_t before = VentStarts(3);
        m_Rifle->SetBullets(c.bullets);
        Run(0.01, AIWEAPMODE_FIRE1);
        EXPECT_EQ(VentStarts(3) - before, c.puffs ? 1u : 0u) << c.bullets;
        // Both vents must have started equally often, so a puff from only one of the pair fails
        // here.
        EXPECT_EQ(VentStarts(4) - VentStarts(3), 0u);
        EXPECT_NEAR(m_Rifle->GetPuffLevel(), c.level, 1e-5f) << c.bullets;
        EXPECT_EQ(VentStarts(0), 0u) << "the body's vents wait for the run's end";
    }
    // A puff runs for the resource's whole second. Scaled by the heat squared, like the smoke
    // after a run, it would last only about 0.21 s at heat 0.46.
    EXPECT_NEAR(m_Rifle->GetVent(3)->GetLastVent().endTime - m_Rifle->GetVent(3)->GetLastVent().time, 1.0, 1e-6);
}

TEST_F(Mk4Test, TheGrenadeLeavesInTheFrameThatCrossesTheMiddleOfTheThrow) {
    Hold(true);
    Run(0.2, AIWEAPMODE_FIRE2);
    EXPECT_EQ(m_Rifle->GetThrowCount(), 0u) << "0.2 s into the 0.5 s throw";
    // This brings the throw to 0.3 s, past its middle at 0.25 s and still short of its end.
    Run(0.1, AIWEAPMODE_FIRE2);
    EXPECT_EQ(m_Rifle->GetThrowCount(), 1u);
    EXPECT_EQ(m_Rifle->GetGrenades(), 9);
    Run(0.5, AIWEAPMODE_INHAND);
    EXPECT_EQ(m_Rifle->GetThrowCount(), 1u) << "one a throw";
    // A frame that passes both the middle and the end leaves the throw first: none, none spent.
    const double start = GameTime::GetSessionGameTime();
    m_Rifle->SetMode(AIWEAPMODE_FIRE2);
    // A throw squeezed into 0.05 s has its middle at 0.025 s, so the one step of 0.1 s below jumps
    // over both moments at once.
    m_Rifle->SetModeTimes(start, start + 0.05);
    m_Rifle->SetDesiredMode(AIWEAPMODE_INHAND);
    Step(0.1);
    m_Rifle->Process();
    EXPECT_NE(m_Rifle->GetMode(), AIWEAPMODE_FIRE2);
    EXPECT_EQ(m_Rifle->GetThrowCount(), 1u);
    EXPECT_EQ(m_Rifle->GetGrenades(), 9);
}

TEST_F(Mk4Test, ASoldierThrowsAndFiresWithoutSpendingAndIsReadyWhileItHasBullets) {
    Hold(false);
    EXPECT_TRUE(m_Rifle->IsReadyToFire(0));
    Run(0.5, AIWEAPMODE_FIRE1);
    Run(1.0, AIWEAPMODE_FIRE2);
    // The count shows that a grenade did leave, so the full ten below means none was spent, not
    // that none was thrown.
    EXPECT_EQ(m_Rifle->GetThrowCount(), 1u);
    EXPECT_EQ(m_Rifle->GetGrenades(), 10);
    EXPECT_EQ(m_Rifle->GetBullets(), 100);
}

TEST_F(Mk4Test, TheHUDShowsTheHeatAndTheCounterPulsesAboveThreeQuarters) {
    Hold(true);
    // The owner has to be set before this call: whether the heat meter is made depends on the
    // holder being the player, as the second rifle below shows.
    m_Rifle->CreateHUDSprites();
    HUDBar* meter = m_Rifle->GetHeatMeter();
    ASSERT_NE(meter, nullptr);
    ScreenSprite* counter = m_Rifle->GetHUDSprite(0);
    ASSERT_NE(counter, nullptr);
    // The vents hang on the first component matrix (the model here has none of the name) at
    // their offsets.
    EXPECT_FLOAT_EQ(m_Rifle->GetVent(0)->GetAttachmentOffset().x, 0.31f);
    EXPECT_FLOAT_EQ(m_Rifle->GetVent(4)->GetAttachmentOffset().y, 0.06f);
    m_Rifle->SetBullets(0);
    // The magazine and the meter are only read when the rifle is processed, so a frame must pass
    // before the sprites show the new heat.
    Run(0.01, AIWEAPMODE_INHAND);
    EXPECT_EQ(counter->currentFrame, 0) << "the counter never shows its empty frame";
    EXPECT_TRUE(counter->flags & ScreenSprite::kFlashing);
    Run(3.0, AIWEAPMODE_INHAND);
    EXPECT_FALSE(counter->flags & ScreenSprite::kFlashing) << "cool again";
    // 24 bullets are heat 0.76, and the round fired in the next frame leaves 23, heat 0.77, above
    // the three quarters where the pulse starts.
    m_Rifle->SetBullets(24);
    Run(0.01, AIWEAPMODE_FIRE1);
    EXPECT_TRUE(counter->flags & ScreenSprite::kFlashing) << "heat 0.77";
    // The time has to cover the rest of the run as well: fourteen more rounds take almost a second
    // and leave 9 bullets, and only then can the refill climb back past 25.
    Run(3.0, AIWEAPMODE_INHAND);
    EXPECT_FALSE(counter->flags & ScreenSprite::kFlashing);
    // A soldier's rifle has no meter.
    auto* other = new AIWeaponMoritiaMk4;
    auto* soldier = new TestHolder;
    other->SetOwner(soldier, false);
    other->CreateHUDSprites();
    EXPECT_EQ(other->GetHeatMeter(), nullptr);
    delete other;
}

TEST_F(Mk4Test, AQuickLoadRestoresTheMagazineTheRunAndTheVentAndMakesTheEffects) {
    Hold(true);
    m_Rifle->DeclareVariables();
    m_Rifle->SetBullets(37);
    // Firing directly, with no processed frame after it, leaves the vent still owed, which is the
    // state the save must carry.
    m_Rifle->FirePrimary(1.0f);  // 36 left, a vent owed
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    m_Rifle->WriteVariables();
    auto* loaded = new AIWeaponMoritiaMk4;
    loaded->DeclareVariables();
    PQVariableSet* group = FindMember<PQVariableSet>(m_Rifle->GetVariableSet(), AIWeaponMoritiaMk4::kQuickSaveGroup);
    PQVariableSet* into = FindMember<PQVariableSet>(loaded->GetVariableSet(), AIWeaponMoritiaMk4::kQuickSaveGroup);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(into, nullptr);
    // The loaded rifle's group is unlocked before values are put into it. The copying by name
    // below takes the place of a save file between the two rifles.
    into->SetLocked(0);
    for (const char* name : {"m_AmmoBullet", "m_BurstNum"})
        FindMember<PQVariableTemplate<int32_t>>(into, name)->SetValue(FindMember<PQVariableTemplate<int32_t>>(group, name)->Get());
    FindMember<PQVariableBool>(into, "m_bNeedToVent")->SetValue(FindMember<PQVariableBool>(group, "m_bNeedToVent")->Get());
    // Set by hand instead of copied, so that the 12.5 read back below can only have come through
    // the variable.
    FindMember<PQVariableTemplate<float>>(into, "m_LastLoadTime")->SetValue(12.5f);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    loaded->ReadVariables();
    // The phase belongs to the one registry that everything shares, so it goes back to running
    // before anything else is done with the objects.
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(loaded->GetBullets(), 36);
    EXPECT_TRUE(loaded->GetNeedToVent());
    EXPECT_DOUBLE_EQ(loaded->GetLastLoadTime(), 12.5);
    // BuildCollidables was not called on this rifle by the test, as it was on the one in SetUp, so
    // loading has to provide the effects itself.
    EXPECT_NE(loaded->GetVent(4), nullptr);
    EXPECT_NE(loaded->GetMuzzleFlash(), nullptr);
    delete loaded;
}

TEST_F(Mk4Test, OnlyGrenadesReloadAndAPickUpGivesOnlyGrenades) {
    Hold(true);
    m_Rifle->SetGrenades(7);
    m_Holder->reserve[AIAT_GRENADE] = 2;
    // 1.2 s covers the 1 s reload. The reserve of 2 is added to the 7 left and used up, so the
    // magazine ends at 9, short of its ten.
    Run(1.2, AIWEAPMODE_RELOAD);
    EXPECT_EQ(m_Rifle->GetGrenades(), 9);
    EXPECT_EQ(m_Holder->GetAmmo(AIAT_GRENADE), 0);
    m_Rifle->TransferAmmoTo(m_Holder);
    EXPECT_EQ(m_Holder->GetAmmo(AIAT_GRENADE), 9);
    EXPECT_EQ(m_Holder->GetAmmo(AIAT_BULLET), 0) << "bullets are never given";
}

// ---- The sticky grenade ---------------------------------------------------------------------------

// A moving model: what a grenade meets in flight and goes off against.
class Walker : public AITestEntity {
    PQ_DECLARE_CLASS(Walker)
public:
    explicit Walker(eAITypeID kind) : AITestEntity(kind) {
        GetCollisionInfo().SetCollidable(0, COLLIDABLE_BOUNDINGBOX, 1.0f);
        // As an object it is met by a grenade in flight, and as a bullet target it is struck by
        // the rifle's rounds.
        GetCollisionInfo().SetFlags(COLTYPE_OBJECT | COLTYPE_BULLET);
    }
    void BuildCollidables() override {}
};

class StickyTest : public GrenadeTest {
protected:
    // A grenade thrown at the wall at z = 5 from just before it, stuck there after one frame.
    AIMissileMoritiaMk4Grenade* StickToWall() {
        // The wall must stand before the launch. At 20 a second the 0.05 s frame would carry the
        // grenade from 4.5 to 5.5, through the face at 5, so it meets the wall in that one frame.
        Place(Box({-10, -10, 5}, {10, 10, 6}));
        auto* grenade = new AIMissileMoritiaMk4Grenade;
        grenade->Launch({0, 0, 4.5f}, {0, 0, 20}, nullptr);
        Step(0.05);
        grenade->Process();
        return grenade;
    }
    // Makes the entity a cube of twice half a side, centred on the place. Stand ran while it still
    // had its old box, so the position is given again and the context updated once the new box is
    // set.
    template <class T>
    T* Sized(T* entity, const Vec3& at, float half) {
        Stand(entity, at);
        AABoundingBox box;
        box.Set({-half, -half, -half}, {half, half, half});
        entity->SetModelBox(box);
        entity->SetPosition(at);
        entity->UpdateContext();
        return entity;
    }
    void Wait(AIMissileMoritiaMk4Grenade* grenade, double seconds, double step = 0.05) {
        // Stops at the explosion, so a grenade that has gone off is not processed again; the
        // seconds are therefore an upper limit.
        for (int i = 0; i < int(seconds / step + 0.5) && !grenade->HasExploded(); ++i) {
            Step(step);
            grenade->Process();
        }
    }
};

TEST_F(StickyTest, TheWorldHoldsItAndItWaitsAsAMine) {
    AIMissileMoritiaMk4Grenade* grenade = StickToWall();
    ASSERT_TRUE(grenade->IsStuck());
    EXPECT_FALSE(grenade->HasExploded());
    EXPECT_NEAR(grenade->GetPosition().z, 5.0f - 0.001f, 1e-4f);
    EXPECT_EQ(grenade->GetCollisionInfo().GetFlags(), uint32_t(COLTYPE_BULLET)) << "rounds meet it";
    const Vec3 at = grenade->GetPosition();
    Wait(grenade, 5.0);
    EXPECT_FALSE(grenade->HasExploded());
    EXPECT_EQ(grenade->GetPosition().z, at.z) << "a stuck grenade never moves";
}

TEST_F(StickyTest, ACreatureHitInFlightSetsItOffAtOnce) {
    auto* bug = new Walker(AITYPEID_BUG);
    // The near face of this box is at z = 5, where the wall's is in StickToWall, and the flight is
    // the same; only what is struck differs.
    Sized(bug, {0, 0, 5.5f}, 0.5f);
    auto* grenade = new AIMissileMoritiaMk4Grenade;
    grenade->Launch({0, 0, 4.5f}, {0, 0, 20}, nullptr);
    Step(0.05);
    grenade->Process();
    EXPECT_TRUE(grenade->HasExploded());
    EXPECT_FALSE(grenade->IsStuck());
}

TEST_F(StickyTest, OnlyPiercingRoundsSetOffAStuckOneAndNothingAFlyingOne) {
    auto* flying = new AIMissileMoritiaMk4Grenade;
    // Launched far off to the side and never processed, so it is still in flight when the damage
    // comes.
    flying->Launch({0, 100, 0}, {0, 0, 1}, nullptr);
    DamageInfo pierce({0, 0, 0}, {0, 1, 0}, {0, 0, 0}, nullptr, 1.0f);
    pierce.m_Intensity[DAMAGETYPE_PIERCESOFT] = 5.0f;
    flying->ApplyDamage(pierce);
    EXPECT_FALSE(flying->IsExploding());
    AIMissileMoritiaMk4Grenade* grenade = StickToWall();
    // The kinds of damage, and whether each sets it off.
    struct Case {
        // The piercing kind stands last: once set off, the grenade stays so, and a later case
        // expecting false would fail.
        int type;
        bool sets;
    } const cases[] = {{DAMAGETYPE_BLAST, false}, {DAMAGETYPE_HEAT, false}, {DAMAGETYPE_PIERCEHARD, true}};
    for (const Case& c : cases) {
        DamageInfo damage({0, 0, 0}, {0, 1, 0}, {0, 0, 0}, nullptr, 1.0f);
        damage.m_Intensity[c.type] = 10.0f;
        grenade->ApplyDamage(damage);
        EXPECT_EQ(grenade->IsExploding(), c.sets) << c.type;
    }
    auto* soldier = new TestHolder;
    DamageInfo shot({0, 0, 0}, {0, 1, 0}, {0, 0, 0}, soldier, 1.0f);
    shot.m_Intensity[DAMAGETYPE_PIERCESOFT] = 1.0f;
    grenade->ApplyDamage(shot);
    EXPECT_EQ(grenade->GetOwner(), soldier) << "the soldier who shot it is its owner";
    // Damage only marks the grenade as exploding; the blast itself comes in the next processed
    // frame.
    Wait(grenade, 0.05);
    EXPECT_TRUE(grenade->HasExploded());
}

TEST_F(StickyTest, ADoorThatMovesAgainstItSetsItOff) {
    AIMissileMoritiaMk4Grenade* grenade = StickToWall();
    const Vec3 at = grenade->GetPosition();
    auto* away = Place(Box({-10, -10, 20}, {10, 10, 21}));
    grenade->OnMoverPreMove(away);
    EXPECT_FALSE(grenade->IsExploding());
    // A slab 2 by 2 and 0.1 thick centred on the grenade, so the two overlap once the move is
    // done.
    auto* door = Place(Box(at - Vec3{1, 1, 0.05f}, at + Vec3{1, 1, 0.05f}));
    grenade->OnMoverPostMove(door);
    EXPECT_TRUE(grenade->IsExploding());
}

TEST_F(StickyTest, ABugIsNearByItsBoxCentreLessAQuarterOfItsDiagonal) {
    AIMissileMoritiaMk4Grenade* grenade = StickToWall();
    const Vec3 at = grenade->GetPosition();
    // 6 m off: a bug of a 1 m box (diagonal 1.73) is too far, one of a 4 m box (6.93) is near.
    auto* small = Sized(new Walker(AITYPEID_BUG), at + Vec3{6, 0, 0}, 0.5f);
    Wait(grenade, 0.5);
    EXPECT_FALSE(grenade->HasExploded());
    // Removed so that the larger bug, standing on the same spot, is the only one the grenade can
    // react to.
    delete small;
    // The quarter diagonals make the difference: the small bug counts as 6 - 0.43 = 5.57 off, this
    // one as 6 - 1.73 = 4.27.
    Sized(new Walker(AITYPEID_BUG), at + Vec3{6, 0, 0}, 2.0f);
    Wait(grenade, 0.3);
    EXPECT_TRUE(grenade->HasExploded());
}

TEST_F(StickyTest, AtTheEndOfItsLifeAHumanBesideItMakesItWait) {
    AIMissileMoritiaMk4Grenade* grenade = StickToWall();
    auto* soldier = Sized(new Walker(AITYPEID_HUMAN), grenade->GetPosition() + Vec3{2, 0, 0}, 0.5f);
    // Long enough to pass the end of its life. That the grenade explodes below as soon as the
    // soldier is gone shows that only he was holding it back.
    Wait(grenade, 61.0, 0.1);
    EXPECT_FALSE(grenade->HasExploded()) << "the soldier stands within its blast";
    // Moved away: it goes at the next check, within a quarter second.
    soldier->SetPosition(grenade->GetPosition() + Vec3{40, 0, 0});
    soldier->UpdateContext();
    Wait(grenade, 0.3);
    EXPECT_TRUE(grenade->HasExploded());
}

// ---- The spark on a struck creature -------------------------------------------------------------

TEST_F(Mk4Test, ARoundStrikingACreatureSparksATenthShortOfTheHitAndOneStrikingASoldierDoesNot) {
    Hold(true);
    const Matrix44 aim = MatrixTranslation(0, 0, 0);  // from the origin along +z
    // The rifle is given the address of a local matrix, so it is taken back at the end, before the
    // matrix goes and while the rifle still lives.
    m_Rifle->SetAimMatrix(&aim);
    const struct {
        eAITypeID kind;
        bool spark;
    } cases[] = {{AITYPEID_BUG, true}, {AITYPEID_HUMAN, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        auto* struck = Stand(new Walker(c.kind), {0, 0, 10});
        AABoundingBox box;
        box.Set({-1, -1, -1}, {1, 1, 1});
        struck->SetModelBox(box);
        struck->SetPosition({0, 0, 10});
        struck->UpdateContext();
        const uint64_t before = ParticleSystemMoritiaMk4HitFlash::GetStartCount();
        m_Rifle->FirePrimary(1.0f);
        // Checked for both kinds, so the missing spark on a soldier cannot be put down to a round
        // that missed.
        ASSERT_EQ(m_Rifle->GetLastShotHit(), struck) << "the round struck the walker's box";
        EXPECT_EQ(ParticleSystemMoritiaMk4HitFlash::GetStartCount(), before + (c.spark ? 1 : 0));
        if (c.spark) {
            const ParticleSystemMoritiaMk4HitFlash* spark = nullptr;
            for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
                if (auto* found = dynamic_cast<ParticleSystemMoritiaMk4HitFlash*>(object)) spark = found;
            ASSERT_NE(spark, nullptr);
            // The box's near face is at z = 9: the spark stands a tenth before it.
            EXPECT_NEAR(spark->GetPosition().z, 8.9f, 0.05f);
            EXPECT_FLOAT_EQ(spark->GetFlash().m_Width, AIWeaponMoritiaMk4::kHitFlashSize);
        }
        // The next walker stands in the same place, so this one has to go before the next round is
        // fired.
        delete struck;
    }
    m_Rifle->SetAimMatrix(nullptr);
}

}  // namespace
