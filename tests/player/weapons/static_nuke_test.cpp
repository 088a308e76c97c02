// The nuke missile's curve and arrival, and the launcher that fires it: ammunition, target,
// script actions, manning and leaving.
#include <gtest/gtest.h>

#include <cmath>

#include "player/weapons/ProjectileFrame.h"
#include "ai/AIAction.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "game/objects/EventQueue.h"
#include "player/weapons/AIMissileNuke.h"
#include "player/weapons/AIStaticNukeLauncher.h"
#include "tests/player/weapons/StaticGunTestSupport.h"

// An action that counts its runs and keeps its last triggerer.
class CountingAction : public AIAction {
    PQ_DECLARE_CLASS(CountingAction)
public:
    void Execute(Abstract* triggerer) override {
        ++runs;
        last = triggerer;
    }
    int runs = 0;
    Abstract* last = nullptr;
};

namespace {

using world_test::Box;

void ExpectNear(const Vec3& got, const Vec3& want, float tolerance, const char* what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

class NukeTest : public StaticGunTest {
protected:
    void SetUp() override {
        StaticGunTest::SetUp();
        AIMissileNuke::AddClassUser();
        AIMissileNuke::SetFlightSpeed(100.0f);
        AIMissileNuke::SetClimbFactor(1.0f);
    }
    void TearDown() override {
        StaticGunTest::TearDown();
        AIMissileNuke::RemoveClassUser();
    }
    // A missile launched from the point along the direction at the target, at game time 0.
    AIMissileNuke* Launch(const Vec3& from, const Vec3& direction, const Vec3& target, AIAction* actions = nullptr) {
        auto* missile = new AIMissileNuke;
        missile->Launch(projectile_frame::LookAlong(direction, from), target, nullptr, actions);
        return missile;
    }
    // A launcher at the placement with the ammunition, aimed at the target.
    AIStaticNukeLauncher* Launcher(WorldObject* target, int32_t ammo = 1, const Matrix44& placement = MatrixIdentity()) {
        auto* launcher = new AIStaticNukeLauncher;
        launcher->DeclareVariables();
        launcher->SetMatrix(placement);
        launcher->SetAmmo(ammo);
        launcher->SetLaunchTarget(target);
        launcher->BuildCollidables();
        return launcher;
    }
    world_test::Block* Mound() { return Place(Box({-2, 0, 98}, {2, 4, 102})); }
};

TEST_F(NukeTest, TheFlightLastsByTheClimbAndTheDistance) {
    struct Case {
        float climb;
        Vec3 direction;
        double duration;
        Vec3 endTangent;
        const char* what;
    };
    // From the origin at a point 100 m ahead: straight at it with no climb it arrives as it
    // left; with climb 1 the flight is sqrt(2) longer and the end bends down; launched upwards
    // the end is twice the line to the target less the launch direction.
    const float r = std::sqrt(0.5f);
    const Case cases[] = {
        {0.0f, {0, 0, 1}, 1.0, {0, 0, 100}, "straight, no climb"},
        {1.0f, {0, 0, 1}, std::sqrt(2.0), {0, -100 * r, 100 * r}, "straight, climb 1"},
        {0.0f, {0, r, r}, 1.0, {0, -47.98414f, 87.73552f}, "upwards, no climb"},
    };
    for (const Case& c : cases) {
        AIMissileNuke::SetClimbFactor(c.climb);
        AIMissileNuke* missile = Launch({0, 0, 0}, c.direction, {0, 0, 100});
        EXPECT_NEAR(missile->GetEndTime() - missile->GetStartTime(), c.duration, 1e-5) << c.what;
        ExpectNear(missile->GetEndTangent(), c.endTangent, 1e-3f, c.what);
        ExpectNear(missile->GetStartTangent(), c.direction * 100.0f, 1e-3f, c.what);
        delete missile;
    }
}

TEST_F(NukeTest, ItFollowsTheHermiteCurveThroughEverythingAndArrivesOnce) {
    Place(Box({-10, -10, 40}, {10, 10, 41}));  // a wall across its way
    auto* impact = new CountingAction;
    AIMissileNuke* missile = Launch({0, 0, 0}, {0, 0.6f, 0.8f}, {0, 0, 100}, impact);
    const double t0 = missile->GetStartTime(), t1 = missile->GetEndTime();
    for (double s : {0.25, 0.5, 0.75}) {
        const double now = t0 + s * (t1 - t0);
        missile->Process(now);
        // The curve by its formula.
        const double T = t1 - t0;
        const double h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s, h11 = s * s * s - s * s;
        const Vec3 A = missile->GetStartPoint(), B = missile->GetEndPoint();
        const Vec3 U = missile->GetStartTangent(), W = missile->GetEndTangent();
        const Vec3 want = A * float(h00) + B * float(1 - h00) + U * float(h10 * T) + W * float(h11 * T);
        ExpectNear(missile->GetPosition(), want, 1e-2f, "on the curve");
        EXPECT_EQ(impact->runs, 0) << "nothing stops it before its end";
    }
    // It looks along its way: the forward axis leads to the next point.
    const Matrix44& m = missile->GetMatrix();
    EXPECT_GT(m.m[2][2], 0.0f);
    missile->Process(t1);
    EXPECT_EQ(impact->runs, 1);
    EXPECT_EQ(impact->last, nullptr) << "no triggerer";
    EXPECT_TRUE(missile->HasArrived());
    missile->Process(t1 + 1.0);
    EXPECT_EQ(impact->runs, 1) << "once";
    EventQueue::Instance().ProcessUntil(1.0);
    delete impact;
}

TEST_F(NukeTest, AMissileAtItsMuzzleOrPastItsTimeArrivesAtItsFirstUpdate) {
    auto* impact = new CountingAction;
    // Aimed at its own muzzle: no division by nothing, a flight of no length.
    AIMissileNuke* atMuzzle = Launch({5, 5, 5}, {0, 0, 1}, {5, 5, 5}, impact);
    EXPECT_EQ(atMuzzle->GetEndTime(), atMuzzle->GetStartTime());
    // With no line to the target the launch direction stands in for it, bent by the climb.
    const float r = std::sqrt(0.5f);
    ExpectNear(atMuzzle->GetEndTangent(), {0, -100 * r, 100 * r}, 1e-3f, "arrives bent down");
    atMuzzle->Process(0.0);
    EXPECT_EQ(impact->runs, 1);
    // Processed first long after its end.
    AIMissileNuke* late = Launch({0, 0, 0}, {0, 0, 1}, {0, 0, 100}, impact);
    late->Process(50.0);
    EXPECT_EQ(impact->runs, 2);
    // A speed of nothing or below reads as the least speed, not an endless or negative flight.
    for (float speed : {0.0f, -5.0f}) {
        AIMissileNuke::SetFlightSpeed(speed);
        EXPECT_FLOAT_EQ(AIMissileNuke::GetFlightSpeed(), AIMissileNuke::kLeastSpeed);
    }
    EventQueue::Instance().ProcessUntil(1.0);
    delete impact;
}

TEST_F(NukeTest, LaunchValuesStayForLaterLaunchesOfEveryLauncher) {
    world_test::Block* mound = Mound();
    AIStaticNukeLauncher* first = Launcher(mound, 2);
    AIStaticNukeLauncher* second = Launcher(mound, 2);
    FindMember<PQVariableFloat>(first->GetVariableSet(), "MissileSpeed")->SetValue(50.0f);
    FindMember<PQVariableFloat>(first->GetVariableSet(), "MissileClimb")->SetValue(0.0f);
    first->ReadVariables();
    first->SetLaunchTarget(mound);
    first->Fire();
    EXPECT_FLOAT_EQ(AIMissileNuke::GetFlightSpeed(), 50.0f);
    EXPECT_FLOAT_EQ(AIMissileNuke::GetClimbFactor(), 0.0f);
    // A missile made without a launcher flies by the values the last launch set.
    auto* loose = new AIMissileNuke;
    loose->Launch(MatrixIdentity(), {0, 0, 100}, nullptr, nullptr);
    EXPECT_NEAR(loose->GetEndTime() - loose->GetStartTime(), 2.0, 1e-5);
    // The other launcher sets its own before its launch.
    second->Fire();
    EXPECT_FLOAT_EQ(AIMissileNuke::GetFlightSpeed(), 100.0f);
    EXPECT_FLOAT_EQ(AIMissileNuke::GetClimbFactor(), 1.0f);
    delete loose;
}

TEST_F(NukeTest, TheLauncherNeedsATargetButAScriptedFireNeedsNoAmmunition) {
    ASSERT_NE(BuilderRegistry::Instance().FindByType<AIStaticNukeLauncher>(), nullptr);
    ASSERT_NE(BuilderRegistry::Instance().FindByType<AIMissileNuke>(), nullptr);
    world_test::Block* mound = Mound();
    auto* fired = new CountingAction;
    auto* impact = new CountingAction;
    // No target: nothing is launched, the fire actions do not run.
    AIStaticNukeLauncher* aimless = Launcher(nullptr);
    aimless->SetActions(nullptr, fired, impact);
    aimless->Fire();
    EXPECT_EQ(aimless->GetLaunchCount(), 0u);
    EXPECT_EQ(fired->runs, 0);
    EXPECT_EQ(aimless->GetAmmoCount(), 1);
    // A target deleted meanwhile is no target.
    world_test::Block* gone = Place(Box({0, 0, 50}, {1, 1, 51}));
    AIStaticNukeLauncher* orphan = Launcher(gone);
    delete gone;
    orphan->Fire();
    EXPECT_EQ(orphan->GetLaunchCount(), 0u);
    // Out of missiles a script still fires, and the count goes below nothing.
    AIStaticNukeLauncher* empty = Launcher(mound, 0);
    empty->SetActions(nullptr, fired, impact);
    empty->Fire();
    EXPECT_EQ(empty->GetLaunchCount(), 1u);
    EXPECT_EQ(empty->GetAmmoCount(), -1);
    EXPECT_EQ(fired->runs, 1);
    EXPECT_EQ(empty->GetWeaponType(), AIWT_STATIC_NUKE);
    EXPECT_EQ(empty->GetUsePrompt().GetKey(), InternedName("USESTATICNUKE"));
    // The view record.
    ViewZoomRecord zoom;
    empty->GetViewZoom(zoom, false);
    EXPECT_FLOAT_EQ(zoom.factor, 2.0f);
    const float values[4] = {0.8f, 1.0f, 0.8f, 1.0f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(zoom.values[i], values[i]);
    EXPECT_EQ(zoom.active, 1);
    empty->GetViewZoom(zoom, true);
    EXPECT_FLOAT_EQ(zoom.factor, 1.0f);
    EXPECT_EQ(zoom.active, 0);
    delete fired;
    delete impact;
}

TEST_F(NukeTest, UseActionsRunOnceAndSwitchTheLauncherOff) {
    world_test::Block* mound = Mound();
    AIStaticNukeLauncher* launcher = Launcher(mound);
    auto* used = new CountingAction;
    launcher->SetActions(used, nullptr, nullptr);
    auto* player = Stand(new MountedPlayer, {0, 0.5f, 0});
    ASSERT_TRUE(launcher->IsUsable(player));
    launcher->Use(player);
    EXPECT_EQ(used->runs, 1);
    EXPECT_EQ(used->last, player) << "the user became the owner";
    EXPECT_FALSE(launcher->IsSwitchedOn());
    EXPECT_FALSE(launcher->IsUsable(player)) << "not processing: no further use";
    EXPECT_TRUE(player->switchedTo.empty()) << "never manned";
    delete used;
}

TEST_F(NukeTest, AMannedLauncherFiresOncePerUpdateAndLeavesThePlayerBehindIt) {
    world_test::Block* mound = Mound();
    const Matrix44 placed = MatrixRotationYawPitchRoll(0.5f, 0, 0) * MatrixTranslation(3, 0, 4);
    AIStaticNukeLauncher* launcher = Launcher(mound, 3, placed);
    auto* player = Stand(new MountedPlayer, {3, 0.5f, 4});
    launcher->Use(player);
    ASSERT_EQ(player->switchedTo.size(), 1u);
    // The player's switch: it owns the launcher, which it wants in hand.
    launcher->SetOwner(player, true);
    launcher->SetDesiredMode(AIWEAPMODE_INHAND);
    launcher->SetActive(true);
    // Each update with the fire held launches one, until none is left.
    for (int frame = 0; frame < 5; ++frame) {
        player->controls.firePrimary = true;
        launcher->Process();
    }
    EXPECT_EQ(launcher->GetLaunchCount(), 3u);
    EXPECT_EQ(launcher->GetAmmoCount(), 0);
    EXPECT_EQ(player->clears, 5);
    // The view sits at the view offset in the launcher's frame.
    Vec3 eye;
    TransformPoint({0, 1.75f, 0.25f}, placed, eye);
    ExpectNear(Vec3{player->view.m[3][0], player->view.m[3][1], player->view.m[3][2]}, eye, 1e-4f, "eye");
    // The use key lets go: the player stands at (-0.375, 0, -0.75) of the launcher's frame.
    player->controls.use = true;
    launcher->Process();
    Vec3 behind;
    TransformPoint(AIStaticNukeLauncher::kLeavePoint, placed, behind);
    ExpectNear(player->GetPosition(), behind, 1e-4f, "behind");
    EXPECT_EQ(launcher->GetOwner(), nullptr);
    EXPECT_FALSE(launcher->IsActive());
    ASSERT_EQ(player->switchedTo.size(), 2u);
    EXPECT_EQ(player->switchedTo.back(), nullptr) << "a carried weapon is taken up again";
}

}  // namespace
