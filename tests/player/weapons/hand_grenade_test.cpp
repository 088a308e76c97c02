// The thrown hand grenade: its flight in sub-steps of at most one radius, its bounces and roll,
// the fuse's checks for a clear area, the pickup it becomes when kept waiting, being set off by
// damage, and its blast.
#include <gtest/gtest.h>

#include <cmath>

#include "Multiplayer/MultiplayerGame.h"
#include "models/ModelHooks.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "tests/player/weapons/GrenadeTestSupport.h"
#include "world/DamageInfo.h"

namespace {

using world_test::Box;

class HandGrenadeTest : public GrenadeTest {
protected:
    AIMissileHandGrenade* Throw(const Vec3& at, const Vec3& velocity, double fuse = 100.0, AIEntity* owner = nullptr) {
        auto* grenade = new AIMissileHandGrenade;
        grenade->Launch(owner, at, velocity, fuse);
        return grenade;
    }
    // Frames of the step until the grenade stops processing or the count runs out.
    void Run(AIMissileHandGrenade* grenade, int frames, double step = 0.1) {
        for (int i = 0; i < frames && grenade->IsActive(); ++i) {
            Step(step);
            grenade->Process();
        }
    }
};

// A resource standing for the hand-grenade pickup.
class PickupStandIn : public ResourceObject {
    PQ_DECLARE_CLASS(PickupStandIn)
public:
    void Load() override { m_bLoaded = true; }
    void Unload() override {}
};

TEST_F(HandGrenadeTest, NoSubStepMovesFartherThanTheRadiusAndAFrameEndsWithinItsBound) {
    const struct {
        const char* name;
        float radius;
        Vec3 velocity;
        int fewest, most;
    } cases[] = {
        {"a 30 m/s throw, radius 0.1", 0.1f, {30, 0, 0}, 29, 31},
        {"a slow roll: one step", 0.1f, {0.5f, 0, 0}, 1, 1},
        {"radius 0", 0.0f, {1, 0, 0}, 256, 256},
        {"a huge received velocity", 0.1f, {1e30f, 0, 0}, 256, 256},
    };
    for (const auto& c : cases) {
        SetTuning(1325, c.radius);
        AIMissileHandGrenade* grenade = Throw({0, 50, 0}, c.velocity);
        Step(0.1);
        grenade->Process();
        EXPECT_GE(grenade->GetLastSubSteps(), c.fewest) << c.name;
        EXPECT_LE(grenade->GetLastSubSteps(), c.most) << c.name;
        EXPECT_TRUE(std::isfinite(grenade->GetPosition().x)) << c.name;
        delete grenade;
    }
}

TEST_F(HandGrenadeTest, BouncesRollsAndSlidesByTheSurfacesNormal) {
    Floor();
    Place(Box({5, 0, -100}, {6, 10, 100}));  // a wall whose face looks along -x
    const float r = 0.1f;
    const struct {
        const char* name;
        Vec3 at, velocity;
        double step;
        float vx, vy;  // after the frame
        bool rolling;
        Vec3 normal;
    } cases[] = {
        // 0.75 of the tangential speed kept, 5 m/s of the normal speed lost.
        {"a bounce", {0, r + 0.001f, 0}, {4, -20, 0}, 0.001, 3.0f, 15.0f, false, {0, 1, 0}},
        // Too little normal speed to bounce: it rolls on the floor...
        {"a stop on the floor", {0, r + 0.001f, 0}, {4, -3, 0}, 0.001, 3.0f, 0.0f, true, {0, 1, 0}},
        // ...but slides down a wall.
        {"a stop on a wall", {5 - r - 0.001f, 5, 0}, {3, 0, 0}, 0.001, 0.0f, 0.0f, false, {-1, 0, 0}},
        // Leaving a surface it still touches: only the normal changes.
        {"leaving the wall", {5 - r * 0.5f, 5, 0}, {-2, 0, 0}, 0.001, -2.0f, -0.01f, false, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        AIMissileHandGrenade* grenade = Throw(c.at, c.velocity);
        Step(c.step);
        grenade->Process();
        EXPECT_NEAR(grenade->GetVelocity().x, c.vx, 0.05f) << c.name;
        if (c.rolling || c.vy != 0.0f) {
            EXPECT_NEAR(grenade->GetVelocity().y, c.vy, 0.05f) << c.name;
        }
        EXPECT_EQ(grenade->IsRolling(), c.rolling) << c.name;
        EXPECT_NEAR(grenade->GetNormal().x, c.normal.x, 1e-4f) << c.name;
        EXPECT_NEAR(grenade->GetNormal().y, c.normal.y, 1e-4f) << c.name;
        delete grenade;
    }
}

TEST_F(HandGrenadeTest, RollingDragStopsTheGrenadeWithoutTurningItBack) {
    Floor();
    AIMissileHandGrenade* grenade = Throw({0, 0.101f, 0}, {1, -1, 0});
    Step(0.001);
    grenade->Process();
    ASSERT_TRUE(grenade->IsRolling());
    const float start = grenade->GetVelocity().x;
    Run(grenade, 2);  // 0.2 s at 2.5 m/s²
    EXPECT_NEAR(grenade->GetVelocity().x, start - 0.5f, 0.02f);
    Run(grenade, 10);
    EXPECT_EQ(grenade->GetVelocity().x, 0.0f) << "stopped, not reversed";
    EXPECT_GT(grenade->GetPosition().x, 0.0f);
    EXPECT_NEAR(grenade->GetPosition().y, 0.1f, 0.01f) << "resting on the floor";
    delete grenade;
}

TEST_F(HandGrenadeTest, TheFuseExplodesOnlyWhenTheAreaIsClearAtACheck) {
    Floor();
    // A player 11 m away keeps it from going off; a hidden soldier nearer does not.
    auto* player = Stand(new TestPlayer, {11, 0.5f, 0});
    auto* hidden = Stand(new TestHolder, {2, 0.5f, 0});
    hidden->GetRenderInstance()->SetVisible(false);
    AIMissileHandGrenade* grenade = Throw({0, 0.1f, 0}, {0, 0, 0}, 0.05);
    LivePointer<AIMissileHandGrenade> watched(grenade);
    Run(grenade, 5);
    EXPECT_FALSE(grenade->HasExploded()) << "the player is within 12 m";
    player->SetPosition({13, 0.5f, 0});
    player->UpdateContext();
    // Half a period passes no check; the next period's check finds the area clear.
    Step(0.03);
    grenade->Process();
    EXPECT_FALSE(grenade->HasExploded());
    Step(0.1);
    grenade->Process();
    EXPECT_TRUE(grenade->HasExploded());
    EXPECT_FALSE(grenade->IsActive());
    EXPECT_FALSE(grenade->GetRenderInstance()->IsVisible());
    EXPECT_EQ(grenade->GetCollisionInfo().GetFlags(), 0u);
    // Deleted three seconds later, not before.
    const double exploded = GameTime::GetSessionGameTime();
    EventQueue::Instance().ProcessUntil(exploded + 2.9);
    EXPECT_NE(watched.Get(), nullptr);
    EventQueue::Instance().ProcessUntil(exploded + 3.01);
    EXPECT_EQ(watched.Get(), nullptr);
}

TEST_F(HandGrenadeTest, InAMultiplayerGameItExplodesAtTheFirstCheck) {
    Floor();
    Stand(new TestPlayer, {1, 0.5f, 0});
    MultiplayerServerGame game;
    AIMissileHandGrenade* grenade = Throw({0, 0.1f, 0}, {0, 0, 0}, 0.0);
    Run(grenade, 1, 0.09);
    EXPECT_FALSE(grenade->HasExploded()) << "no check period has passed";
    Run(grenade, 1, 0.02);
    EXPECT_TRUE(grenade->HasExploded());
}

TEST_F(HandGrenadeTest, KeptWaitingInACrowdItBecomesAPickup) {
    Floor();
    struct Asked {
        ResourceObject* pickup = nullptr;
        ModelDetailDynamic* bundle = nullptr;
    };
    static Asked asked;
    asked = Asked();
    const ModelHooks previous = GetModelHooks();
    ModelHooks hooks = previous;
    hooks.createAmmoBundle = [](ResourceObject* pickup) {
        asked.pickup = pickup;
        asked.bundle = new ModelDetailDynamic;
        return asked.bundle;
    };
    SetModelHooks(hooks);
    auto* named = new PickupStandIn;
    named->SetName(AIMissileHandGrenade::kPickupResource);
    Stand(new TestHolder, {1, 0.5f, 0});
    AIMissileHandGrenade* grenade = Throw({0, 0.1f, 0}, {0, 0, 0}, 0.0);
    LivePointer<AIMissileHandGrenade> watched(grenade);
    Run(grenade, 99);
    EXPECT_FALSE(grenade->HasExploded());
    EXPECT_EQ(asked.pickup, nullptr) << "10 s of waiting is not yet over";
    Run(grenade, 2);
    EXPECT_EQ(asked.pickup, named);
    ASSERT_NE(asked.bundle, nullptr);
    EXPECT_NEAR(asked.bundle->GetPosition().x, 0.0f, 1e-4f);
    EXPECT_FALSE(grenade->IsActive()) << "replaced once";
    RunEvents();
    EXPECT_EQ(watched.Get(), nullptr);
    delete asked.bundle;
    delete named;
    SetModelHooks(previous);
}

TEST_F(HandGrenadeTest, AHitSetsItOffOnceAndCreditsAHumanShooter) {
    Floor();
    auto* victim = Place(Box({1, 0, -1}, {2, 2, 1}));
    auto* thrower = new TestHolder;
    auto* shooter = new TestHolder;
    const struct {
        const char* name;
        int type;
        bool explodes;
    } cases[] = {
        {"a punch", DAMAGETYPE_PUNCH, false},
        {"a soft bullet", DAMAGETYPE_PIERCESOFT, true},
        {"a hard bullet", DAMAGETYPE_PIERCEHARD, true},
        {"a blast", DAMAGETYPE_BLAST, true},
        {"heat", DAMAGETYPE_HEAT, true},
    };
    for (const auto& c : cases) {
        AIMissileHandGrenade* grenade = Throw({0, 0.1f, 0}, {0, 0, 0}, 100.0, thrower);
        EXPECT_EQ(grenade->GetCollisionInfo().GetFlags(), uint32_t(COLTYPE_BULLET)) << "bullets hit it";
        DamageInfo hit({0, 0.1f, 0}, {0, 1, 0}, {0, 0.1f, 0}, shooter, 1.0f);
        hit.m_Intensity[c.type] = 10.0f;
        const size_t before = victim->m_Damage.size();
        grenade->ApplyDamage(hit);
        EXPECT_EQ(grenade->HasExploded(), c.explodes) << c.name;
        if (c.explodes) {
            EXPECT_EQ(grenade->GetOwner(), shooter) << c.name;
            ASSERT_EQ(victim->m_Damage.size(), before + 1) << c.name;
            const DamageInfo& blast = victim->m_Damage.back();
            EXPECT_EQ(blast.m_pAggressor, shooter) << c.name;
            EXPECT_GT(blast.m_Intensity[DAMAGETYPE_BLAST], 0.0f) << c.name;
            grenade->ApplyDamage(hit);
            EXPECT_EQ(victim->m_Damage.size(), before + 1) << c.name << ": never twice";
        }
        delete grenade;
    }
}

// The flight's tuning is one read a frame for every grenade: a value set meanwhile shows at
// once, a new frame (or no clock at all) reads again, and so asks the difficulty again.
int g_GrenadeDifficulty = 1;
int g_GrenadeDifficultyAsks = 0;
int GrenadeDifficulty() {
    ++g_GrenadeDifficultyAsks;
    return g_GrenadeDifficulty;
}

TEST_F(HandGrenadeTest, TheFramesTuningIsOneReadUntilAValueChangesOrTheFrameEnds) {
    g_GrenadeDifficulty = 1;
    TuningDataManager::SetDifficultyProvider(&GrenadeDifficulty);
    TuningDataManager::Instance()->GetUnit(TDSTYPE_GLOBALHARD, 1328)->SetValue(2.0f);  // the drag, hard
    SetTuning(1328, 2.5f);
    Step(0.1);
    g_GrenadeDifficultyAsks = 0;
    EXPECT_EQ(HandGrenadeTuning::ReadForFrame().rollingDrag, 2.5f);
    EXPECT_EQ(HandGrenadeTuning::ReadForFrame().rollingDrag, 2.5f);
    EXPECT_EQ(g_GrenadeDifficultyAsks, 1) << "one read for the frame";
    SetTuning(1328, 3.0f);
    EXPECT_EQ(HandGrenadeTuning::ReadForFrame().rollingDrag, 3.0f) << "a value set shows at once";
    g_GrenadeDifficulty = 2;
    EXPECT_EQ(HandGrenadeTuning::ReadForFrame().rollingDrag, 3.0f) << "the difficulty is the frame's";
    Step(0.1);
    EXPECT_EQ(HandGrenadeTuning::ReadForFrame().rollingDrag, 6.0f) << "the next frame asks again";
    GameTime::SetSessionClock(nullptr);
    g_GrenadeDifficultyAsks = 0;
    HandGrenadeTuning::ReadForFrame();
    HandGrenadeTuning::ReadForFrame();
    EXPECT_EQ(g_GrenadeDifficultyAsks, 2) << "without a clock every call reads";
    TuningDataManager::SetDifficultyProvider(nullptr);
}

TEST_F(HandGrenadeTest, ASoldiersGrenadeSeesOnlyTheTerrain) {
    Place(Box({-100, -1, -100}, {100, 0, 100}));         // an object floor at 0
    Place(Box({-100, -6, -100}, {100, -5, 100}), true);  // terrain 5 m below
    auto* soldier = new TestHolder;
    auto* player = new TestPlayer;
    // Both let go just above the object floor.
    AIMissileHandGrenade* theirs = Throw({0, 0.105f, 0}, {0, 0, 0}, 100.0, soldier);
    AIMissileHandGrenade* mine = Throw({3, 0.105f, 0}, {0, 0, 0}, 100.0, player);
    Run(theirs, 30);
    Run(mine, 30);
    EXPECT_NEAR(mine->GetPosition().y, 0.1f, 0.02f) << "the player's lands on the object";
    EXPECT_NEAR(theirs->GetPosition().y, -4.9f, 0.02f) << "the soldier's falls through to the terrain";
    delete theirs;
    delete mine;
}

// Frames with no travel leave the matrix alone; any other frame places the grenade where its
// flight ended, even with no sideways travel to turn it by, and even where it was put from
// outside since (put in the air while rolling, it first leaves the floor's plane, then falls).
TEST_F(HandGrenadeTest, OnlyAGrenadeLyingStillWhereItLayKeepsItsMatrix) {
    Floor();
    const struct {
        const char* name;
        Vec3 at, velocity;
        bool settle;
        Vec3 putAt;  // after settling, unless y is 0
        bool kept;
    } cases[] = {
        {"lying still", {0, 0.101f, 0}, {0.5f, -1, 0.25f}, true, {0, 0, 0}, true},
        {"dropping straight down", {0, 5, 0}, {0, 0, 0}, false, {0, 0, 0}, false},
        {"put in the air elsewhere", {0, 0.101f, 0}, {0.5f, -1, 0.25f}, true, {3, 2, 2}, false},
    };
    for (const auto& c : cases) {
        AIMissileHandGrenade* grenade = Throw(c.at, c.velocity);
        if (c.settle) Run(grenade, 30);
        if (c.putAt.y != 0.0f) grenade->SetPositionAndVelocity(c.putAt, {0, 0, 0});
        const Matrix44 before = grenade->GetMatrix();
        Run(grenade, 2);
        const Matrix44& after = grenade->GetMatrix();
        if (c.kept) {
            ASSERT_EQ(grenade->GetVelocity().x, 0.0f) << c.name << ": at rest";
            ASSERT_EQ(grenade->GetVelocity().z, 0.0f) << c.name << ": at rest";
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 4; ++col) EXPECT_EQ(after.m[row][col], before.m[row][col]) << c.name;
        } else {
            EXPECT_LT(after.m[3][1], before.m[3][1]) << c.name << ": placed where it fell to";
        }
        // The matrix, its cached position and the box the world files it by agree.
        const Vec3 at = grenade->GetPosition();
        EXPECT_EQ(after.m[3][0], at.x) << c.name;
        EXPECT_EQ(after.m[3][1], at.y) << c.name;
        EXPECT_EQ(after.m[3][2], at.z) << c.name;
        const Vec3 centre = grenade->GetWorldBox().GetCentre();
        EXPECT_NEAR(centre.x, at.x, 1e-4f) << c.name;
        EXPECT_NEAR(centre.y, at.y, 1e-4f) << c.name;
        EXPECT_NEAR(centre.z, at.z, 1e-4f) << c.name;
        if (c.putAt.y != 0.0f) {
            EXPECT_EQ(at.x, c.putAt.x) << c.name;
            EXPECT_EQ(at.z, c.putAt.z) << c.name;
        }
        delete grenade;
    }
}

// A speed whose square is below the smallest float is no speed: the sub-step and the drag
// both see none, and the grenade keeps the speed it has.
TEST_F(HandGrenadeTest, ASpeedTooSmallToSquareIsNoneToTheFlightOrTheDrag) {
    Floor();
    AIMissileHandGrenade* grenade = Throw({0, 0.101f, 0}, {0, -1, 0});
    Run(grenade, 3);
    ASSERT_TRUE(grenade->IsRolling());
    grenade->SetPositionAndVelocity(grenade->GetPosition(), {1e-30f, 0, 0});
    Run(grenade, 1);
    EXPECT_EQ(grenade->GetLastSubSteps(), 1);
    EXPECT_EQ(grenade->GetVelocity().x, 1e-30f) << "no drag on a speed of 0";
    EXPECT_TRUE(grenade->IsRolling());
    delete grenade;
}

}  // namespace
