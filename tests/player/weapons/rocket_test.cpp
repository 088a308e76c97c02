// The rocket: its frame at launch (a vertical launch too), the straight unlocked flight and its
// lifetime, the locked turn growing over the flight, the wobble, targets ahead, behind, to the
// side, dying and deleted, the hit just off the surface, the owner and other rockets passed
// through, the explosion and the end, the network's delete, and the quick save's trails.
#include <gtest/gtest.h>

#include <cmath>

#include "core/ObjectRegistry.h"
#include "particles/systems/ParticleSystemExplosion.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "player/weapons/AIMissileRocket.h"
#include "tests/player/weapons/RocketTestSupport.h"
#include "world/DamageInfo.h"

namespace {

using world_test::Box;

class RocketFlightTest : public RocketTest {
protected:
    AIMissileRocket* Fire(const Vec3& at, const Vec3& direction, AIEntity* owner = nullptr, AIEntity* target = nullptr,
                          int zone = 0) {
        AIRocketTargetInfo info;
        info.SetTarget(target);
        info.SetPointIndex(target ? zone : -1);
        auto* rocket = new AIMissileRocket;
        rocket->Launch(at, direction, owner, info);
        return rocket;
    }
    // One frame of the step for the rocket.
    void Fly(AIMissileRocket* rocket, double step = 0.0625) {
        Step(step);
        rocket->Process();
    }
    // Frames until it explodes (at most ten).
    void FlyToTheEnd(AIMissileRocket* rocket) {
        for (int frame = 0; frame < 10 && !rocket->HasExploded(); ++frame) Fly(rocket);
    }
    template <class T>
    int Count() {
        int n = 0;
        for (GameObject* object : m_Objects) n += dynamic_cast<T*>(object) ? 1 : 0;
        return n;
    }
};

TEST_F(RocketFlightTest, ItsFrameFollowsTheLaunchAndAVerticalOneTakesTheWorldsXAxis) {
    const struct {
        Vec3 direction;
        Vec3 right;
    } cases[] = {
        {{0, 0, 1}, {1, 0, 0}},
        {{1, 0, 0}, {0, 0, -1}},
        {{0, 1, 0}, {1, 0, 0}},   // straight up: (0, 1, 0) x d is nothing
        {{0, -1, 0}, {1, 0, 0}},  // straight down
    };
    for (const auto& c : cases) {
        AIMissileRocket* rocket = Fire({1, 2, 3}, c.direction);
        const Matrix44& m = rocket->GetMatrix();
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) ASSERT_TRUE(std::isfinite(m.m[r][k]));
        EXPECT_EQ(Forward(rocket), c.direction);
        EXPECT_EQ((Vec3{m.m[0][0], m.m[0][1], m.m[0][2]}), c.right);
        EXPECT_EQ(rocket->GetPosition(), Vec3(1, 2, 3));
        EXPECT_TRUE(rocket->IsActive());
        ASSERT_NE(rocket->GetFlameTrail(), nullptr);
        EXPECT_EQ(rocket->GetFlameTrail()->GetAttachment(), &rocket->GetMatrix());
        EXPECT_GE(rocket->GetStartWeaveX(), 0.0f);
        EXPECT_LT(rocket->GetStartWeaveY(), 1.0f);
    }
}

TEST_F(RocketFlightTest, AnUnlockedRocketFliesStraightAndExplodesOnlyPastItsLifetime) {
    AIMissileRocket* rocket = Fire({0, 10, 0}, {0, 0, 1});
    // Lifetime 0.5 s: eight frames of 0.0625 s reach it exactly, the ninth passes it.
    for (int frame = 1; frame <= 8; ++frame) {
        Fly(rocket);
        ASSERT_FALSE(rocket->HasExploded()) << frame;
        EXPECT_NEAR(rocket->GetPosition().z, 20.0f * 0.0625f * float(frame), 1e-4f);
        EXPECT_EQ(Forward(rocket), Vec3(0, 0, 1));
    }
    Fly(rocket);
    EXPECT_TRUE(rocket->HasExploded());
}

TEST_F(RocketFlightTest, TheLockedTurnGrowsFromNothingToTheFullRateAtTheLockedLifetime) {
    // A bug 90 degrees to the side asks for a turn of 1 rad; the frame's limit cuts it.
    ZoneBug* bug = Bug({50, 10, 0});
    AIMissileRocket* rocket = Fire({0, 10, 0}, {0, 0, 1}, nullptr, bug);
    const float rate = AIMissileRocket::GetTuning().turnRate;
    const float dt = 0.0625f;
    // Locked lifetime 0.25 s: a = 0.75, 0.5, 0.25, 0; the rate times 1 - a^2.
    const float expected[] = {0.4375f * rate * dt, 0.75f * rate * dt, 0.9375f * rate * dt, rate * dt};
    for (float turn : expected) {
        const Vec3 before = Forward(rocket);
        Fly(rocket, dt);
        EXPECT_NEAR(Angle(before, Forward(rocket)), turn, 2e-3f);
        EXPECT_GT(Forward(rocket).x, before.x) << "towards the bug";
    }
    // The first frame past the locked lifetime ends it.
    Fly(rocket, dt);
    EXPECT_TRUE(rocket->HasExploded());
}

TEST_F(RocketFlightTest, RightAfterLaunchALockedRocketTurnsByAlmostNothing) {
    ZoneBug* bug = Bug({50, 10, 0});
    RocketTuning t = AIMissileRocket::GetTuning();
    t.lockedLifeTime = 5.0f;
    AIMissileRocket::SetTuning(t);
    AIMissileRocket* rocket = Fire({0, 10, 0}, {0, 0, 1}, nullptr, bug);
    const Vec3 before = Forward(rocket);
    Fly(rocket, 0.01);
    // a = 0.998: 1 - a^2 of the rate.
    EXPECT_LT(Angle(before, Forward(rocket)), 0.004f * t.turnRate * 0.01f + 1e-5f);
}

TEST_F(RocketFlightTest, AheadOnlyTheWobbleBendsItAndBehindNothingSteers) {
    RocketTuning t = AIMissileRocket::GetTuning();
    t.lockedLifeTime = 5.0f;
    const struct {
        const char* what;
        Vec3 bug;
        float weave;
        float most;
    } cases[] = {
        {"ahead, no wobble", {0, 10, 60}, 0.0f, 1e-6f},
        {"behind, no wobble", {0, 10, -60}, 0.0f, 1e-6f},
        // Each of pitch and yaw bends by at most WeaveAngle x WeaveFrequency x dt.
        {"ahead, wobbling", {0, 10, 60}, 30.0f * RocketTuning::kDegreesToRadians,
         std::sqrt(2.0f) * 30.0f * RocketTuning::kDegreesToRadians * 2.0f * 0.05f + 1e-5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t.weaveAngle = c.weave;
        AIMissileRocket::SetTuning(t);
        ZoneBug* bug = Bug(c.bug);
        AIMissileRocket* rocket = Fire({0, 10, 0}, {0, 0, 1}, nullptr, bug);
        for (int frame = 0; frame < 4; ++frame) {
            const Vec3 before = Forward(rocket);
            Fly(rocket, 0.05);
            EXPECT_LE(Angle(before, Forward(rocket)), c.most);
        }
        EXPECT_FALSE(rocket->HasExploded());
    }
}

TEST_F(RocketFlightTest, ADyingTargetIsHomedOnAtItsBoxCentreAndADeletedOneIsDropped) {
    RocketTuning t = AIMissileRocket::GetTuning();
    t.lockedLifeTime = 0.5f;
    t.nolockLifeTime = 5.0f;
    AIMissileRocket::SetTuning(t);
    // The zone sits far to the left of the body; dying, the body's centre (to the right) counts.
    ZoneBug* dying = Bug({50, 10, 0});
    MoveZone(dying, {-50, 10, 0});
    dying->SetMode(AIMODE_DYING);
    AIMissileRocket* rocket = Fire({0, 10, 0}, {0, 0, 1}, nullptr, dying);
    Fly(rocket);
    EXPECT_GT(Forward(rocket).x, 0.0f) << "towards the box, not the zone";

    ZoneBug* doomed = Bug({50, 10, 0});
    AIMissileRocket* second = Fire({0, 10, 0}, {0, 0, 1}, nullptr, doomed);
    delete doomed;
    EXPECT_EQ(second->GetTargetInfo().GetTarget(), nullptr);
    const Vec3 from = second->GetPosition();
    Fly(second);
    EXPECT_NEAR(Vec3Length(second->GetPosition() - from), t.nolockSpeed * 0.0625f, 1e-4f) << "the unlocked speed";
    // Judged on the unlocked lifetime from then on: 0.5 s is not its end.
    for (int frame = 0; frame < 8; ++frame) Fly(second);
    EXPECT_FALSE(second->HasExploded());
}

TEST_F(RocketFlightTest, AHitEndsItJustOffTheSurfacePassingItsOwnerAndOtherRockets) {
    auto* owner = Stand(new TestPlayer, {0, 10, 1});
    owner->GetCollisionInfo().SetCollidable(0, COLLIDABLE_BOUNDINGBOX, 1.0f);
    owner->GetCollisionInfo().SetFlags(COLTYPE_OBJECT);
    // Another rocket lies on the path too.
    AIMissileRocket* other = Fire({0, 10, 1.5f}, {0, 1, 0});
    other->SetActive(false);
    Place(Box({-5, 5, 2}, {5, 15, 3}));
    AIMissileRocket* rocket = Fire({0, 10, 0}, {0, 0, 1}, owner);
    FlyToTheEnd(rocket);
    ASSERT_TRUE(rocket->HasExploded());
    EXPECT_NEAR(rocket->GetPosition().z, 2.0f - 0.001f, 1e-5f);
}

TEST_F(RocketFlightTest, TheExplosionBlastsHidesAndDeletesTheRocketFiveSecondsOn) {
    auto* victim = Place(Box({-1, 9, 3}, {1, 11, 4}));
    auto* owner = Stand(new TestPlayer, {0, 0, -30});
    AIMissileRocket* rocket = Fire({0, 10, 0}, {0, 0, 1}, owner);
    FlyToTheEnd(rocket);
    ASSERT_TRUE(rocket->HasExploded());
    EXPECT_LT(rocket->GetTime(), 0.5f) << "a hit, not the lifetime";
    EXPECT_FALSE(rocket->IsActive());
    EXPECT_FALSE(rocket->GetRenderInstance()->IsVisible());
    ASSERT_FALSE(victim->m_Damage.empty());
    EXPECT_FLOAT_EQ(victim->m_Damage.back().m_Intensity[DAMAGETYPE_BLAST], AIMissileRocket::GetTuning().strengthBlast);
    EXPECT_FLOAT_EQ(victim->m_Damage.back().m_Intensity[DAMAGETYPE_HEAT], AIMissileRocket::GetTuning().strengthHeat);
    EXPECT_EQ(victim->m_Damage.back().m_pAggressor, owner);
    EXPECT_EQ(Count<ParticleSystemExplosion>(), 1);
    for (GameObject* object : m_Objects) {
        if (auto* explosion = dynamic_cast<ParticleSystemExplosion*>(object)) {
            EXPECT_FLOAT_EQ(explosion->GetSize(), AIMissileRocket::GetTuning().falloffRadius);
        }
    }
    // The trails are let go: no more puffs, gone once theirs are.
    for (GameObject* object : m_Objects) {
        if (auto* trail = dynamic_cast<ParticleSystemSmokeTrail*>(object)) {
            EXPECT_FALSE(trail->m_bLaunch);
            EXPECT_TRUE(trail->m_bAutoDelete);
        }
    }
    EXPECT_EQ(rocket->GetFlameTrail(), nullptr);
    const void* handle = rocket;
    RunEvents();
    EXPECT_NE(ObjectRegistry::Instance().FindLive(handle), nullptr) << "still there";
    for (int i = 0; i < 51; ++i) Step(0.1);
    RunEvents();
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(handle), nullptr);
}

TEST_F(RocketFlightTest, TheNetworksDeleteFreezesItToExplodeOrEndsItAtOnce) {
    AIMissileRocket* frozen = Fire({0, 10, 0}, {0, 0, 1});
    frozen->Remove({3, 4, 5}, true);
    EXPECT_TRUE(frozen->IsDetonating());
    // It waits where it is for its lifetime's end.
    for (int frame = 0; frame < 8; ++frame) {
        Fly(frozen);
        EXPECT_EQ(frozen->GetPosition(), Vec3(3, 4, 5));
        EXPECT_FALSE(frozen->HasExploded());
    }
    Fly(frozen);
    EXPECT_TRUE(frozen->HasExploded());
    EXPECT_EQ(frozen->GetPosition(), Vec3(3, 4, 5));

    AIMissileRocket* ended = Fire({0, 10, 0}, {0, 0, 1});
    ParticleSystemSmokeTrail* trail = ended->GetSmokeTrail();
    const void* handle = ended;
    ended->Remove({0, 0, 0}, false);
    EXPECT_FALSE(trail->m_bLaunch) << "its trails let go";
    EXPECT_TRUE(trail->m_bAutoDelete);
    EXPECT_EQ(trail->GetAttachment(), nullptr);
    RunEvents();
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(handle), nullptr);
}

TEST_F(RocketFlightTest, AQuickSaveInFlightRestoresTheTrailsBehindIt) {
    ZoneBug* bug = Bug({0, 10, 60});
    AIMissileRocket* rocket = Fire({0, 10, 0}, {0, 0, 1}, nullptr, bug, 0);
    Fly(rocket);
    ParticleSystemSmokeTrail* flame = rocket->GetFlameTrail();
    ParticleSystemSmokeTrail* smoke = rocket->GetSmokeTrail();
    ObjectRegistry& registry = ObjectRegistry::Instance();
    registry.SetPhase(PHASE_QUICKSAVE_WRITE);
    rocket->DeclareVariables();
    rocket->WriteVariables();
    // As a load finds them: loose.
    flame->SetAttachment(nullptr, {0, 0, 0});
    smoke->SetAttachment(nullptr, {0, 0, 0});
    registry.SetPhase(PHASE_QUICKSAVE_READ);
    rocket->ReadVariables();
    registry.SetPhase(PHASE_RUNNING);
    EXPECT_EQ(rocket->GetTargetInfo().GetTarget(), bug);
    EXPECT_EQ(rocket->GetTargetInfo().GetPointIndex(), 0);
    EXPECT_FLOAT_EQ(rocket->GetTime(), 0.0625f);
    ASSERT_EQ(rocket->GetFlameTrail(), flame);
    ASSERT_EQ(flame->GetAttachment(), &rocket->GetMatrix());
    ASSERT_EQ(smoke->GetAttachment(), &rocket->GetMatrix());
    const Vec3 at = rocket->GetPosition();
    EXPECT_NEAR(flame->GetNozzlePoint().z, at.z - 0.75f, 1e-4f);
    EXPECT_NEAR(smoke->GetNozzlePoint().z, at.z - 1.0f, 1e-4f);
}

TEST(RocketTargetInfoTest, ItWatchesItsTargetAndComparesTargetAndZone) {
    auto* bug = new AITestEntity(AITYPEID_BUG);
    AIRocketTargetInfo a;
    a.SetTarget(bug);
    a.SetPointIndex(2);
    AIRocketTargetInfo b;
    b = a;
    EXPECT_TRUE(a == b);
    b.SetPointIndex(3);
    EXPECT_FALSE(a == b);
    delete bug;
    EXPECT_EQ(a.GetTarget(), nullptr);
    EXPECT_EQ(a.GetPointIndex(), 2) << "the zone stays";
    a.Clear();
    EXPECT_EQ(a.GetPointIndex(), -1);
}

}  // namespace
