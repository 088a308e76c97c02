// The railgun: its two-stage sight, a reload asked for while zoomed, the beam that ends at
// terrain and pierces everything before it once, the shockwave's row of delayed blasts, who
// spends, the beam's, star's and impacts' look, and the empty weapon that goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/Builder.h"
#include "core/LivePointer.h"
#include "particles/systems/ParticleSystemGeneric.h"
#include "particles/systems/ParticleSystemSimple3D.h"
#include "player/weapons/AIWeaponRailgun.h"
#include "tests/player/weapons/GrenadeTestSupport.h"
#include "world/DamageInfo.h"
#include "world/EventColliderBlast.h"

namespace {

using world_test::Block;
using world_test::Box;

// Kinds told apart, and the beam's impacts made as the application makes them.
class RailHost : public KindsHost {
public:
    // Does the real spawning as well as counting, because the piercing test checks both the number
    // of impacts and the particle systems they leave.
    void RailGunHitEffect(const Vec3& point, const Vec3& normal) override {
        ++impacts;
        AIWeaponRailgun::SpawnHitEffect(point, normal);
    }
    int impacts = 0;
};

class RailgunTest : public GrenadeTest {
protected:
    void SetUp() override {
        GrenadeTest::SetUp();
        SetColliderHost(&m_Rail);
        // Static because the shared class data keeps plain pointers to these animations; they have
        // to outlive the single fixture object that binds them.
        static std::vector<std::unique_ptr<Animation>> anims;
        SetClassAnimLengths(AIWeaponRailgun::SharedClassData(),
                            {{AIWAS_INHAND, 1.0f}, {AIWAS_FIRE1, 0.5f}, {AIWAS_FIRE2, 0.5f}, {AIWAS_MODE12, 0.2f},
                             {AIWAS_INHAND2, 1.0f}, {AIWAS_MODE21, 0.2f}, {AIWAS_RELOAD, 1.0f}},
                            anims);
        m_Holder = new TestPlayer;
        m_Gun = new AIWeaponRailgun;
        m_Gun->BuildCollidables();
    }
    void TearDown() override {
        // The gun goes before the animation lists it shares are emptied. Clearing them and the
        // bound flag keeps this test's lengths from reaching a later user of the class data.
        delete m_Gun;
        AIWeaponClassData& data = AIWeaponRailgun::SharedClassData();
        for (auto& list : data.anims) list.clear();
        data.setsBound = false;
        GrenadeTest::TearDown();
    }
    // Also serves to hand a gun already held by a soldier to the player: the last call decides who
    // counts as the holder. Both mode times are set to now, so no time from an earlier mode
    // carries over.
    void Hold(bool player) {
        m_Holder->playerHeld = player;
        m_Gun->SetOwner(m_Holder, player);
        m_Gun->SetMode(AIWEAPMODE_INHAND);
        const double now = GameTime::GetSessionGameTime();
        m_Gun->SetModeTimes(now, now);
        m_Gun->SetActive(true);
    }
    // Frames of the step for the seconds; the wish is set in the first frame only when asked
    // (a press), in every frame otherwise.
    void Run(double seconds, eAIWeapMode desired, bool press = false, double step = 0.01) {
        // Adding a half rounds to the nearest frame; a quotient such as 0.3 / 0.1, which comes out
        // just under 3, would otherwise lose one.
        const int frames = int(seconds / step + 0.5);
        for (int i = 0; i < frames; ++i) {
            Step(step);
            if (!press || i == 0) m_Gun->SetDesiredMode(desired);
            // The release comes in the second frame and stands for the rest of the run, so a press
            // needs a run of at least two frames to be let go.
            if (press && i == 1) m_Gun->SetDesiredMode(AIWEAPMODE_INHAND);
            m_Gun->Process();
        }
    }
    // A new gun of the tuning set now (the first gun reads the class's tuning).
    void Remake(bool player) {
        delete m_Gun;
        m_Gun = new AIWeaponRailgun;
        m_Gun->BuildCollidables();
        // The new gun has neither owner nor aim, so both are given again; a test that wants
        // another direction sets its matrix after Remake.
        Hold(player);
        AimAlongX();
    }
    float Zoom() const {
        ViewZoomRecord record;
        m_Gun->GetViewZoom(record, false);
        return record.factor;
    }
    // The gun at the origin looking down +x.
    void AimAlongX() {
        // The third row is the forward direction, here (1, 0, 0), and the first is the right, (0,
        // 0, -1); changing one without the other would leave the axes no longer at right angles.
        Matrix44 m;
        m.m[0][0] = 0; m.m[0][2] = -1;
        m.m[2][0] = 1; m.m[2][2] = 0;
        m_Gun->SetMatrix(m);
    }
    std::vector<EventColliderBlast*> Blasts() const {
        std::vector<EventColliderBlast*> found;
        // The result is a separate vector, so a caller may delete the blasts it lists without
        // disturbing a walk over m_Objects. They come in that list's order, not by fire time.
        for (GameObject* object : m_Objects)
            if (auto* blast = dynamic_cast<EventColliderBlast*>(object)) found.push_back(blast);
        return found;
    }
    RailHost m_Rail;
    TestPlayer* m_Holder = nullptr;
    AIWeaponRailgun* m_Gun = nullptr;
};

TEST_F(RailgunTest, BuiltByNameWithItsSlugs) {
    ASSERT_NE(BuilderRegistry::Instance().FindByType<AIWeaponRailgun>(), nullptr);
    EXPECT_EQ(m_Gun->GetWeaponType(), AIWT_RAILGUN);
    EXPECT_EQ(m_Gun->GetUsePrompt().GetKey(), InternedName("USERAILGUN"));
    EXPECT_EQ(m_Gun->GetSlugs(), 10);
    EXPECT_EQ(m_Gun->GetAmmoType(1), AIAT_SLUG);
    EXPECT_NE(m_Gun->GetFlash(), nullptr);
}

TEST_F(RailgunTest, ThreePressesOfTheSecondTriggerRaiseTheSightTwiceAndLowerIt) {
    Hold(true);
    Step(0.01);
    // The first press is made by hand rather than through Run, so that the mode can be checked in
    // the very frame of the press.
    m_Gun->SetDesiredMode(AIWEAPMODE_FIRE2);
    m_Gun->Process();
    ASSERT_EQ(m_Gun->GetMode(), AIWEAPMODE_MODE12);
    m_Gun->SetDesiredMode(AIWEAPMODE_INHAND);
    Run(0.1, AIWEAPMODE_INHAND, true);
    // The raise lasts 0.2 s and runs from 1 to 2, so after 0.1 s the factor is 1 + 0.5 = 1.5.
    EXPECT_NEAR(Zoom(), 1.5f, 1e-4f) << "half-way through the first raise";
    Run(0.2, AIWEAPMODE_INHAND, true);
    EXPECT_FLOAT_EQ(Zoom(), 2.0f);
    EXPECT_EQ(m_Gun->GetZoomStage(), 1);
    const float stages[] = {5.0f, 1.0f};
    for (float expected : stages) {
        // Each run holds one press and outlasts the 0.2 s change, so the factor is read at rest:
        // first the second stage, then back to none.
        Run(0.5, AIWEAPMODE_FIRE2, true);
        EXPECT_FLOAT_EQ(Zoom(), expected);
    }
    EXPECT_EQ(m_Gun->GetZoomStage(), 0);
    EXPECT_EQ(m_Gun->GetMode(), AIWEAPMODE_INHAND);
    ViewZoomRecord record;
    m_Gun->GetViewZoom(record, true);
    EXPECT_FLOAT_EQ(record.factor, 1.0f);
    EXPECT_TRUE(record.active);
}

TEST_F(RailgunTest, AReloadAskedForWhileZoomedLowersTheSightFirst) {
    Hold(true);
    m_Holder->reserve[AIAT_SLUG] = 5;
    m_Gun->SetSlugs(7);
    Run(0.5, AIWEAPMODE_FIRE2, true);
    ASSERT_EQ(m_Gun->GetZoomStage(), 1);
    Step(0.01);
    m_Gun->SetDesiredMode(AIWEAPMODE_RELOAD);
    m_Gun->Process();
    EXPECT_EQ(m_Gun->GetMode(), AIWEAPMODE_MODE21);
    EXPECT_TRUE(m_Gun->GetReloadAfterZoomOut());
    // The wish is withdrawn at once, so only the remembered flag can start the reload when the 0.2
    // s lowering ends.
    m_Gun->SetDesiredMode(AIWEAPMODE_INHAND);
    Run(0.3, AIWEAPMODE_INHAND, true);
    EXPECT_EQ(m_Gun->GetMode(), AIWEAPMODE_RELOAD) << "the wish carried across the lowering";
    EXPECT_FALSE(m_Gun->GetReloadAfterZoomOut());
    Run(1.1, AIWEAPMODE_INHAND, true);
    // Three slugs fill the magazine from 7 to 10, which leaves 5 - 3 = 2 in reserve.
    EXPECT_EQ(m_Gun->GetSlugs(), 10);
    EXPECT_EQ(m_Holder->GetAmmo(AIAT_SLUG), 2);
}

TEST_F(RailgunTest, NoReloadWithoutSlugsOrWhenFull) {
    Hold(true);
    struct Case {
        int32_t loaded, reserve;
    } const cases[] = {{5, 0}, {10, 5}};
    for (const Case& c : cases) {
        m_Gun->SetSlugs(c.loaded);
        m_Holder->reserve[AIAT_SLUG] = c.reserve;
        // The reload is asked for in every frame, not just pressed once, so the refusal has to
        // hold each time.
        Run(0.05, AIWEAPMODE_RELOAD);
        EXPECT_NE(m_Gun->GetMode(), AIWEAPMODE_RELOAD) << c.loaded << " " << c.reserve;
    }
}

TEST_F(RailgunTest, TheShockwaveLaysABlastEveryFiveMetresFromTenOnEachALittleLater) {
    SetTuning(1247, 0.0f);  // no spread: the beam ends where the wall is
    Remake(true);
    // Where terrain ends the beam, and the blasts laid.
    struct Case {
        float wall;
        int blasts;
    } const cases[] = {{12.0f, 1}, {10.0f, 0}, {1000.0f, 18}};
    // The muzzle of a gun without an aim: 0.75 m ahead of it.
    const float muzzle = 0.75f;
    for (const Case& c : cases) {
        // The near face is placed from the muzzle, not the origin, so that the case's number is
        // the length of the beam.
        Block* wall = Place(Box({muzzle + c.wall, -5, -5}, {muzzle + c.wall + 1, 5, 5}), true);
        // Blasts of the round before are still waiting for their time. The queue is emptied before
        // they are deleted so that no event is left for one that is gone, and the count below is
        // of this shot alone.
        EventQueue::Instance().Clear();
        for (EventColliderBlast* old : Blasts()) delete old;
        m_Gun->Fire(1.0f);
        // A blast is laid at 10 m, 15 m and so on while that is short of the beam's end: 12 m
        // leaves room for one, exactly 10 m for none. The wall at 1000 m is out of reach, so the
        // beam ends at 100 m and the row runs from 10 to 95, which makes 18.
        EXPECT_EQ(m_Gun->GetLastBlastCount(), c.blasts) << c.wall;
        auto blasts = Blasts();
        // Sorted by time, the index gives both place and delay: the third blast lies 20 m from the
        // muzzle and goes off 0.1 s after the shot.
        std::sort(blasts.begin(), blasts.end(),
                  [](EventColliderBlast* a, EventColliderBlast* b) { return a->GetFireTime() < b->GetFireTime(); });
        ASSERT_EQ(int(blasts.size()), c.blasts) << c.wall;
        const double now = GameTime::GetSessionGameTime();
        for (size_t i = 0; i < blasts.size(); ++i) {
            EXPECT_NEAR(blasts[i]->m_Pos.x, muzzle + 10.0f + 5.0f * float(i), 1e-3f);
            EXPECT_NEAR(blasts[i]->GetFireTime(), now + 0.05 * double(i), 1e-6);
            EXPECT_FLOAT_EQ(blasts[i]->m_DamageInfo.m_Intensity[DAMAGETYPE_BLAST], 50.0f);
            EXPECT_FLOAT_EQ(blasts[i]->m_Rad1, 1.0f);
            EXPECT_FLOAT_EQ(blasts[i]->m_Rad2, 10.0f);
        }
        // The far wall is beyond the beam's reach, so only the near ones are asked about damage.
        if (c.wall < 100.0f) {
            EXPECT_EQ(wall->m_Damage.size(), 1u) << "the terrain takes the beam";
        }
        // Left standing, the wall at 10 m would stop the beam of the next case too.
        delete wall;
    }
}

TEST_F(RailgunTest, TheBeamPiercesEveryObjectOnItsWayOnceAndStopsOnlyAtTerrain) {
    SetTuning(1247, 0.0f);
    Remake(false);
    std::vector<Block*> soldiers;
    for (float x : {5.0f, 10.0f, 15.0f}) soldiers.push_back(Place(Box({x, -1, -1}, {x + 0.5f, 1, 1})));
    Block* beyond = Place(Box({40, -1, -1}, {41, 1, 1}));
    Place(Box({30, -5, -5}, {31, 5, 5}), true);
    // Taken before the shot because the count covers every living system. The beam and its stars
    // are of another class and do not enter the difference, which is 8.
    const int32_t systemsBefore = ParticleSystemGeneric::GetInstanceCount();
    m_Gun->Fire(1.0f);
    for (Block* soldier : soldiers) {
        // No events are run here, so delayed blasts have added nothing and the single entry is the
        // beam's own.
        ASSERT_EQ(soldier->m_Damage.size(), 1u);
        EXPECT_FLOAT_EQ(soldier->m_Damage[0].m_Intensity[DAMAGETYPE_PIERCEHARD], 100.0f);
    }
    EXPECT_TRUE(beyond->m_Damage.empty()) << "the terrain ends it";
    EXPECT_EQ(m_Gun->GetSlugs(), 10) << "a soldier's shot spends nothing";
    EXPECT_EQ(m_Rail.impacts, 3);
    EXPECT_EQ(ParticleSystemGeneric::GetInstanceCount() - systemsBefore, 2 * 3 + 2) << "two at each and two at the end";
    // Another machine's copy of the shot hurts nothing it pierces.
    m_Gun->Fire(0.0f);
    // The argument of Fire scales the damage: at 0 the hit is still recorded, as the last entry,
    // but with no damage.
    EXPECT_FLOAT_EQ(soldiers[0]->m_Damage.back().m_fDamage, 0.0f);
    // The player's shot spends a slug.
    Hold(true);
    AimAlongX();
    m_Gun->Fire(1.0f);
    EXPECT_EQ(m_Gun->GetSlugs(), 9);
}

TEST_F(RailgunTest, AShotMakesFiveBeamSystemsAndTwoStarsOfSixToEightPetals) {
    SetTuning(1247, 0.0f);
    Remake(false);
    const uint64_t madeBefore = ParticleSystemSimple3D::GetMadeCount();
    // Systems present before the shot are remembered so that they can be left out; the indexes
    // used below then count only what this shot made.
    std::vector<ParticleSystemSimple3D*> before;
    for (GameObject* object : m_Objects)
        if (auto* s = dynamic_cast<ParticleSystemSimple3D*>(object)) before.push_back(s);
    m_Gun->Fire(1.0f);
    EXPECT_EQ(ParticleSystemSimple3D::GetMadeCount() - madeBefore, 7u);
    std::vector<ParticleSystemSimple3D*> made;
    for (GameObject* object : m_Objects)
        if (auto* s = dynamic_cast<ParticleSystemSimple3D*>(object))
            if (std::find(before.begin(), before.end(), s) == before.end()) made.push_back(s);
    // Must stop the test on a mismatch, since the indexes below reach up to 6. They also rely on
    // m_Objects keeping the order of making: the five beam systems, then the two stars.
    ASSERT_EQ(made.size(), 7u);
    // 100 m of beam: 25 segments of 4 m; the twirls one quad each, the profile two, its copy one,
    // the tube three.
    EXPECT_EQ(m_Gun->GetLastSegmentCount(), 25);
    const size_t perSegment[] = {1, 1, 2, 1, 3};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(made[size_t(i)]->GetQuads().size(), 25 * perSegment[i]) << i;
    EXPECT_DOUBLE_EQ(made[1]->GetStartDelay(), 0.25) << "the second twirl waits";
    EXPECT_FLOAT_EQ(made[0]->m_Velocity.x, 5.0f);
    EXPECT_FLOAT_EQ(made[2]->m_Velocity.x, 6.0f);
    EXPECT_FLOAT_EQ(made[4]->m_Velocity.x, 0.0f);
    for (int star = 5; star < 7; ++star) {
        const size_t petals = made[size_t(star)]->GetQuads().size();
        EXPECT_GE(petals, 6u);
        EXPECT_LE(petals, 8u);
        EXPECT_EQ(made[size_t(star)]->GetQuads()[0].slot, 0);
        // The slot holds the address of the gun's own matrix, not a copy, so the star follows the
        // gun as it moves.
        EXPECT_EQ(made[size_t(star)]->GetAttachmentSlot(0), &m_Gun->GetMatrix());
        EXPECT_LT(made[size_t(star)]->GetQuads()[0].value, 0.125f);
    }
    EXPECT_EQ(made[4]->GetQuads()[0].slot, -1) << "the beam lies in world space";
}

TEST_F(RailgunTest, AVerticalShotMakesFlatQuadsAndIsOtherwiseTheSame) {
    SetTuning(1247, 0.0f);
    Remake(false);
    // Turns the forward row to (0, 1, 0), straight up, and the up row to (0, 0, -1) to keep the
    // axes at right angles.
    Matrix44 up;
    up.m[1][1] = 0; up.m[1][2] = -1;
    up.m[2][1] = 1; up.m[2][2] = 0;
    m_Gun->SetMatrix(up);
    Block* roof = Place(Box({-1, 20, -1}, {1, 21, 1}), true);
    m_Gun->Fire(1.0f);
    ASSERT_EQ(roof->m_Damage.size(), 1u);
    // The roof at 20 m is 19.25 m from the muzzle, which leaves room for the blasts at 10 and 15 m
    // but not for one at 20.
    EXPECT_EQ(m_Gun->GetLastBlastCount(), 2);
    ParticleSystemSimple3D* twirl = nullptr;
    // Keeps the first system found, which is the first twirl of the beam.
    for (GameObject* object : m_Objects)
        if (auto* s = dynamic_cast<ParticleSystemSimple3D*>(object); s && !twirl) twirl = s;
    ASSERT_NE(twirl, nullptr);
    const auto& corners = twirl->GetQuads()[0].corners;
    EXPECT_FLOAT_EQ(Vec3Length(corners[0] - corners[3]), 0.0f) << "no width across a vertical beam";
}

TEST_F(RailgunTest, TheTwentyFirstImpactUsesTheFirstAnchorAgain) {
    // The anchors are shared by the whole class and the next one depends on the impacts made
    // before, so the test starts from whatever index it finds instead of from 0.
    const int first = AIWeaponRailgun::GetNextAnchor();
    for (int i = 0; i < AIWeaponRailgun::kAnchorCount; ++i)
        AIWeaponRailgun::SpawnHitEffect({float(i), 0, 0}, {0, 1, 0});
    EXPECT_EQ(AIWeaponRailgun::GetNextAnchor(), first);
    // Row 3 holds the position: the first impact of the loop, at x = 0, is still in its anchor
    // after the round is complete.
    EXPECT_FLOAT_EQ(AIWeaponRailgun::GetAnchor(first).m[3][0], 0.0f);
    AIWeaponRailgun::SpawnHitEffect({99, 0, 0}, {0, 1, 0});
    EXPECT_FLOAT_EQ(AIWeaponRailgun::GetAnchor(first).m[3][0], 99.0f);
}

TEST_F(RailgunTest, TakingEverySlugOutOfADroppedRailgunDeletesIt) {
    // Turns null when the gun is deleted, so the end can be checked without touching m_Gun, which
    // by then points at nothing valid.
    LivePointer<AIWeaponRailgun> watched(m_Gun);
    m_Holder->maximum = 4;
    m_Gun->TransferAmmoTo(m_Holder);
    // The deletion goes through the event queue, so the events are run before each look at the
    // pointer. Here 4 of the 10 slugs were taken and the gun stays.
    RunEvents();
    ASSERT_NE(watched.Get(), nullptr) << "six slugs are left";
    EXPECT_EQ(m_Gun->GetSlugs(), 6);
    m_Holder->maximum = 100;
    m_Gun->TransferAmmoTo(m_Holder);
    RunEvents();
    EXPECT_EQ(watched.Get(), nullptr);
    // TearDown deletes m_Gun, so it needs a living gun in place of the one that has gone.
    m_Gun = new AIWeaponRailgun;
}

TEST_F(RailgunTest, TuningSpacesBlastsAtLeastATenthOfAMetreApart) {
    float values[18] = {10, 3, 100, 1, 100, 50, 1, 10, 0, 0.05f, 2, 5, 0.1f, 0.25f, 0.1f, 0.25f, 0.1f, 0.25f};
    // The spacing is the ninth value, index 8, here 0. Without the lower limit a row laid at that
    // spacing would never get on along the beam.
    EXPECT_FLOAT_EQ(RailgunTuning::FromValues(values).spacing, 0.1f);
    values[8] = -3.0f;
    EXPECT_FLOAT_EQ(RailgunTuning::FromValues(values).spacing, 0.1f);
    // A shot whose end is at its muzzle lays no blasts and no segments.
    SetTuning(1246, 0.0f);
    SetTuning(1247, 0.0f);
    Remake(false);
    // With a beam of length 0 the first blast, due at 10 m, is already past the end, and there is
    // nothing to divide into segments.
    m_Gun->Fire(1.0f);
    EXPECT_EQ(m_Gun->GetLastBlastCount(), 0);
    EXPECT_EQ(m_Gun->GetLastSegmentCount(), 0);
}

}  // namespace
