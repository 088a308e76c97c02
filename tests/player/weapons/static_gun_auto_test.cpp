// The mounted double gun on its own: which bug it chooses and for how long, how it turns, when it
// fires, where its automatic shots land, how it parks, and the pose it blends.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Builder.h"
#include "core/RandomR250.h"
#include "particles/systems/ParticleSystemTracerFire.h"
#include "tests/player/weapons/StaticGunTestSupport.h"

namespace {

using world_test::Box;

TEST_F(StaticGunTest, ItIsBuiltByNameAndAnswersAsAMountedGun) {
    ASSERT_NE(BuilderRegistry::Instance().FindByType<AIStaticGunDouble>(), nullptr);
    AIStaticGunDouble* gun = Gun();
    EXPECT_EQ(gun->GetWeaponType(), AIWT_STATIC_DOUBLE);
    EXPECT_EQ(gun->GetUsePrompt().GetKey(), InternedName("USESTATICGUN"));
    EXPECT_EQ(gun->GetAmmo(0), -1);
    EXPECT_EQ(gun->GetAmmo(1), 0);
    EXPECT_EQ(gun->GetAmmoType(0), AIAT_BULLET);
    EXPECT_FLOAT_EQ(gun->GetMinRange(0), 1.0f);
    EXPECT_FLOAT_EQ(gun->GetMaxRange(0), 100.0f);
    EXPECT_TRUE(gun->IsSwitchedOn());
    EXPECT_TRUE(gun->IsActive()) << "a switched-on gun runs its automatic mode";
    // The pivot sits 1.125 m up the placement's up axis.
    const Matrix44 placed = MatrixRotationYawPitchRoll(0.5f, 0, 0) * MatrixTranslation(10, 2, -4);
    AIStaticGunDouble* turned = Gun(placed);
    EXPECT_NEAR(turned->GetRestMatrix().m[3][1], 2.0f + 1.125f, 1e-5f);
    EXPECT_NEAR(turned->GetRestMatrix().m[2][0], placed.m[2][0], 1e-6f);
    EXPECT_EQ(turned->GetBaseMatrix().m[3][0], 10.0f);
}

TEST_F(StaticGunTest, ItChoosesOnlyVisibleWarriorsAndHoldsTheChoiceUntilTheNextSearch) {
    AIStaticGunDouble* gun = Gun();
    // A gun that does not turn keeps its aim straight ahead, where the nearest-aimed bug is.
    Tune([](StaticGunTuning& t) { t.autoRateHeading = t.autoRatePitch = 0.0f; });
    struct Case {
        eAITypeID kind;
        bool chosen;
        const char* what;
    };
    const Case cases[] = {
        {AITYPEID_BUGWARRIORBASE, true, "a warrior"},
        {AITYPEID_BUG, false, "another bug"},
        {AITYPEID_HUMAN, false, "a human"},
    };
    for (const Case& c : cases) {
        ShapedEntity* entity = Entity(Ahead(30.0f), c.kind);
        gun->SetTarget(nullptr);
        m_Now += 2.0;
        gun->Process(m_Now, 2.0f);
        EXPECT_EQ(gun->GetTarget() == entity, c.chosen) << c.what;
        delete entity;
    }
    // Behind a wall: never chosen.
    world_test::Block* wall = Wall(Box({-3, 0, 14}, {3, 3, 15}));
    ShapedEntity* hidden = Entity(Ahead(30.0f));
    Frames(gun, 1.5);
    EXPECT_EQ(gun->GetTarget(), nullptr);
    delete wall;
    // In sight it is chosen at the next search, and stays the target although a nearer-aimed
    // warrior comes, until the search runs again ("ReTargetTime" 1 s).
    for (int frame = 0; frame < 20 && gun->GetTarget() != hidden; ++frame) Frames(gun, 0.1);
    ASSERT_EQ(gun->GetTarget(), hidden);
    hidden->SetPosition(Ahead(30.0f, 0.3f));
    hidden->UpdateContext();
    ShapedEntity* straight = Entity(Ahead(40.0f));
    Frames(gun, 0.8);
    EXPECT_EQ(gun->GetTarget(), hidden);
    Frames(gun, 0.3);
    EXPECT_EQ(gun->GetTarget(), straight);
}

TEST_F(StaticGunTest, ItFiresOnlyOnceBothAnglesAreReachedWithinTheTurnAllowance) {
    AIStaticGunDouble* gun = Gun();
    // 10 degrees off at 22.5 degrees a second: 0.44 s of turning at 0.1 s a frame.
    Entity(Ahead(30.0f, 10.0f * 0.017452f));
    int firstShotFrame = -1;
    for (int frame = 1; frame <= 10 && firstShotFrame < 0; ++frame) {
        Frames(gun, 0.1);
        if (gun->GetShotCount() > 0) firstShotFrame = frame;
    }
    EXPECT_EQ(firstShotFrame, 5);
    EXPECT_NEAR(gun->GetGunHeading(), 10.0f * 0.017452f, 1e-4f);
    EXPECT_FALSE(gun->IsParked());
    // Then one shot each interval (10 a second).
    const uint64_t before = gun->GetShotCount();
    Frames(gun, 1.0, 0.05f);
    EXPECT_NEAR(double(gun->GetShotCount() - before), 10.0, 1.0);
}

TEST_F(StaticGunTest, ATargetBeyondTheCappedHeadingStopsTheGunAtTheLimitWithoutFire) {
    // "AngleRangeHeading" 90: the manned gun turns 90 degrees, the automatic one only 45.
    AIStaticGunDouble* gun = Gun(MatrixIdentity(), {90.0f});
    Tune([](StaticGunTuning& t) { t.autoRateHeading = 10.0f; });
    EXPECT_NEAR(gun->GetHeadingRange(), 90.0f * 0.017452f, 1e-5f);
    EXPECT_FLOAT_EQ(gun->GetAutoHeadingRange(), AIStaticGunDouble::kAngleCap);
    ShapedEntity* bug = Entity(Ahead(30.0f, 0.5f));
    Frames(gun, 0.2);
    ASSERT_EQ(gun->GetTarget(), bug);
    // It walks out to 60 degrees: the gun stops at 45 and holds its fire.
    ASSERT_GT(gun->GetShotCount(), 0u);
    bug->SetPosition(Ahead(30.0f, 60.0f * 0.017452f));
    bug->UpdateContext();
    const uint64_t shots = gun->GetShotCount();
    Frames(gun, 0.5);
    ASSERT_EQ(gun->GetTarget(), bug);
    EXPECT_FLOAT_EQ(gun->GetGunHeading(), AIStaticGunDouble::kAngleCap);
    EXPECT_EQ(gun->GetShotCount(), shots);
}

TEST_F(StaticGunTest, SureHitsPassWallsAndMissesStartAtTheTargetsDistance) {
    struct Case {
        float hitRate;
        int fromTargetMin, fromTargetMax;
        const char* what;
    };
    // 200 shots each; the seeded generator makes the count exact from run to run.
    const Case cases[] = {{1.0f, 0, 0, "every shot is a sure hit"}, {0.5f, 70, 130, "about half miss"}};
    for (const Case& c : cases) {
        SeedRandomR250();
        // A narrow spread keeps every shot's line on the bug; no search drops it behind the wall.
        AIStaticGunDouble* gun = Gun(MatrixIdentity(), {45.0f, c.hitRate, 1.0f});
        Tune([](StaticGunTuning& t) { t.reTargetTime = 1000.0; });
        ShapedEntity* bug = Entity(Ahead(30.0f));
        Frames(gun, 0.1);
        ASSERT_EQ(gun->GetTarget(), bug) << c.what;
        // A wall rises between them after the choice.
        world_test::Block* wall = Wall(Box({-3, 0, 14}, {3, 3, 15}));
        int fromTarget = 0, shots = 0;
        for (int frame = 0; frame < 1000 && shots < 200; ++frame) {
            const uint64_t before = gun->GetShotCount();
            Frames(gun, 0.1);
            if (gun->GetShotCount() == before) continue;
            ++shots;
            // A miss's segment starts beside the target, 30 m out; a sure hit's at the muzzle.
            if (gun->GetLastShotOrigin().z > 20.0f) ++fromTarget;
        }
        EXPECT_GE(fromTarget, c.fromTargetMin) << c.what;
        EXPECT_LE(fromTarget, c.fromTargetMax) << c.what;
        if (c.hitRate == 1.0f) {
            EXPECT_GE(bug->hits.size(), 190u) << "the wall stops no sure hit";
            EXPECT_TRUE(wall->m_Damage.empty());
            ASSERT_FALSE(bug->hits.empty());
            EXPECT_FLOAT_EQ(bug->hits[0].m_Intensity[DAMAGETYPE_PIERCEHARD], 10.0f);
        }
        EXPECT_TRUE(wall->m_Damage.empty()) << "a miss is counted beyond the wall: " << c.what;
        delete wall;
        delete bug;
        delete gun;
    }
}

TEST_F(StaticGunTest, ItParksAtRestOnceItsTargetIsGone) {
    AIStaticGunDouble* gun = Gun();
    ShapedEntity* bug = Entity(Ahead(30.0f, 0.3f, 0.1f));
    Frames(gun, 2.0);
    ASSERT_GT(gun->GetShotCount(), 0u);
    delete bug;
    Frames(gun, 0.5);
    EXPECT_FALSE(gun->IsParked()) << "still turning back";
    Frames(gun, 2.0);
    EXPECT_TRUE(gun->IsParked());
    EXPECT_LT(std::fabs(gun->GetGunHeading()), 0.001f);
    EXPECT_LT(std::fabs(gun->GetGunPitch()), 0.001f);
}

TEST_F(StaticGunTest, TheNineAimWeightsFollowHeadingAndPitch) {
    using G = AIStaticGunDouble;
    struct Case {
        float heading, pitch;
        int clip;
        float weight, middle;
    };
    const Case cases[] = {
        {0.5f, 0.0f, G::AIM_RIGHT, 0.6367f, 0.3633f},
        {-0.5f, 0.0f, G::AIM_LEFT, 0.6367f, 0.3633f},
        {0.0f, 0.5f, G::AIM_UP, 0.6367f, 0.3633f},
        {0.0f, -0.5f, G::AIM_DOWN, 0.6367f, 0.3633f},
        {0.5f, 0.5f, G::AIM_UP_RIGHT, 0.6367f, 0.3633f},
        {-0.5f, -0.5f, G::AIM_DOWN_LEFT, 0.6367f, 0.3633f},
        {G::kAngleCap, -G::kAngleCap, G::AIM_DOWN_RIGHT, 1.0f, 0.0f},
        {0.0f, 0.0f, G::AIM_MIDDLE, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        float w[G::AIM_COUNT];
        G::ComputeAimWeights(c.heading, c.pitch, w);
        EXPECT_NEAR(w[c.clip], c.weight, 1e-4f) << c.heading << ", " << c.pitch;
        EXPECT_NEAR(w[G::AIM_MIDDLE], c.middle, 1e-4f) << c.heading << ", " << c.pitch;
        float sum = 0.0f;
        for (float x : w) sum += x;
        EXPECT_NEAR(sum, 1.0f, 1e-5f);
    }
}

TEST_F(StaticGunTest, AManningSoldierReceivesThePhaseAndTheWeights) {
    AIStaticGunDouble* gun = Gun();
    auto* soldier = Stand(new PosedSoldier, {0, 0.5f, -1});
    gun->SetOwner(soldier, false);
    Entity(Ahead(30.0f, 0.2f));
    Frames(gun, 1.0);
    ASSERT_FALSE(soldier->poses.empty());
    EXPECT_EQ(gun->GetMode(), AIWEAPMODE_FIRE1);
    const std::vector<float>& last = soldier->poses.back();
    for (int i = 0; i < AIStaticGunDouble::AIM_COUNT; ++i) EXPECT_FLOAT_EQ(last[size_t(i)], gun->GetAimWeights()[i]);
    EXPECT_NEAR(last[AIStaticGunDouble::AIM_RIGHT], 0.2f * AIStaticGunDouble::kBlendScale, 1e-3f);
    EXPECT_FLOAT_EQ(soldier->phases.back(), gun->GetAimPhase());
    // Shots come from the owner: the damage names it.
    EXPECT_GT(gun->GetShotCount(), 0u);
}

TEST_F(StaticGunTest, SwitchedOffItParksAndStopsUntilSwitchedOnAgain) {
    AIStaticGunDouble* gun = Gun();
    Entity(Ahead(30.0f, 0.2f));
    Frames(gun, 0.5);
    gun->SetSwitchedOn(false);
    Frames(gun, 0.1);
    EXPECT_FALSE(gun->IsActive());
    EXPECT_EQ(gun->GetMode(), AIWEAPMODE_NOOWNER);
    EXPECT_EQ(gun->GetMatrix().m[2][0], gun->GetBaseMatrix().m[2][0]);
    gun->SetSwitchedOn(true);
    EXPECT_TRUE(gun->IsActive());
}

}  // namespace

namespace {

TEST_F(StaticGunTest, ARateOrLagOfNothingInTheTuningReadsAsTheLeast) {
    // No rate would make the shot interval endless; no lag would divide by nothing.
    SetTuning(1337, 0.0f);
    SetTuning(1340, -1.0f);
    const StaticGunTuning t = StaticGunTuning::Read();
    EXPECT_NEAR(t.fireInterval, 1000.0, 1e-3);
    EXPECT_FLOAT_EQ(t.gunLag, 0.001f);
    SetTuning(1337, 20.0f);
    EXPECT_NEAR(StaticGunTuning::Read().fireInterval, 0.05, 1e-9);
}

}  // namespace
