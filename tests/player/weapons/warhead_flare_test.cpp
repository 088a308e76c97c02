// The falling warhead (gravity and quadratic drag, the hit that ends it on the surface, the
// lifetime, the blast) and the bouncing missile flare that burns out and goes.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Builder.h"
#include "particles/systems/ParticleSystemExplosion.h"
#include "particles/systems/ParticleSystemFlare.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "player/weapons/AIMissileFlare.h"
#include "player/weapons/AIMissileWarhead.h"
#include "render/models/RenModelInstance.h"
#include "tests/player/weapons/GrenadeTestSupport.h"
#include "world/DamageInfo.h"

namespace {

using world_test::Box;

class WarheadTest : public GrenadeTest {
protected:
    // Counts by dynamic_cast over the fixture's object list, so objects of derived classes count
    // too. An object whose deletion is only queued is still counted, so tests that expect zero
    // call RunEvents first.
    template <class T>
    int Count() {
        int n = 0;
        for (GameObject* object : m_Objects) n += dynamic_cast<T*>(object) != nullptr;
        return n;
    }
    // Frames of the step until the warhead goes off (at most the frames given).
    void Fly(AIMissileWarhead* warhead, double step, int frames = 100000) {
        // Time moves on before each update, so Process sees a frame of the full step. The frame
        // limit ends the loop for a warhead that never goes off, so a caller has to check
        // HasExploded itself afterwards.
        for (int i = 0; i < frames && !warhead->HasExploded(); ++i) {
            Step(step);
            warhead->Process();
        }
    }
};

TEST_F(WarheadTest, FromRestItFallsToTenMetresASecondAndFastItLosesSpeedQuickly) {
    auto* warhead = new AIMissileWarhead;
    warhead->Launch({0, 500, 0}, {0, 0, 0}, nullptr);
    // 9000 frames of 1 ms are 9 s: long enough to settle at the final speed, yet short of the ten
    // second lifetime. At 10 m/s or less it falls no more than 90 m of its 500.
    Fly(warhead, 0.001, 9000);
    ASSERT_FALSE(warhead->HasExploded()) << warhead->GetTime() << " " << warhead->GetPosition().y;
    // Where 0.1 s^2 = 10 (a frame's gravity comes before its drag: 1 ms frames end 0.01 short).
    EXPECT_NEAR(warhead->GetVelocity().y, -10.0f, 0.015f);
    EXPECT_NEAR(warhead->GetVelocity().x, 0.0f, 1e-6f);

    auto* fast = new AIMissileWarhead;
    fast->Launch({0, 500, 0}, {100, 0, 0}, nullptr);
    // One very short frame keeps the drag close to its first value. The speed drops by about 0.1 x
    // 100 x 100 x 0.001 = 1 m/s, from 100 to 99; over a longer frame the drag would weaken as the
    // speed fell.
    Step(0.001);
    fast->Process();
    // 0.1 x 100 x 100: 1000 m/s/s along the flight.
    EXPECT_NEAR((100.0f - fast->GetVelocity().x) / 0.001f, 1000.0f, 1.0f);
}

TEST_F(WarheadTest, AHitEndsItOnTheSurfaceWithItsBlastPassingItsOwner) {
    Floor();
    auto* owner = Stand(new TestPlayer, {0, 5, 0});
    // The owner gets a collidable box and object flags because the warhead starts at its position.
    // Without something there to hit, passing the owner would prove nothing.
    owner->GetCollisionInfo().SetCollidable(0, COLLIDABLE_BOUNDINGBOX, 1.0f);
    owner->GetCollisionInfo().SetFlags(COLTYPE_OBJECT);
    // The box begins 0.5 m beside the line of fall, so the warhead misses it and any damage it
    // receives comes from the blast on the floor.
    auto* victim = Place(Box({0.5f, 0, -1}, {1.5f, 2, 1}));
    auto* warhead = new AIMissileWarhead;
    // With drag slowing it from 30 m/s, the 5 m down to the floor take roughly 0.2 s, far below
    // the one second limit checked after the flight.
    warhead->Launch({0, 5, 0}, {0, -30, 0}, owner);
    ASSERT_NE(warhead->GetTrail(), nullptr);
    Fly(warhead, 0.01);
    ASSERT_TRUE(warhead->HasExploded());
    EXPECT_LT(warhead->GetTime(), 1.0f) << "the floor, not the lifetime, and not its owner";
    // The comparison is exact because the warhead has to be put at the hit point. A 0.01 s frame
    // covers up to 0.3 m, so the plain end of its last move would lie below the floor.
    EXPECT_EQ(warhead->GetPosition().y, 0.0f) << "exactly on the surface";
    ASSERT_FALSE(victim->m_Damage.empty());
    const DamageInfo& damage = victim->m_Damage.back();
    EXPECT_FLOAT_EQ(damage.m_Intensity[DAMAGETYPE_BLAST], 50.0f);
    EXPECT_FLOAT_EQ(damage.m_Intensity[DAMAGETYPE_HEAT], 5.0f);
    EXPECT_EQ(damage.m_pAggressor, owner);
    ASSERT_EQ(Count<ParticleSystemExplosion>(), 1);
    for (GameObject* object : m_Objects)
        if (auto* explosion = dynamic_cast<ParticleSystemExplosion*>(object)) {
            EXPECT_FLOAT_EQ(explosion->GetSize(), 5.0f);
        }
    // Still there and shown until the event queue runs; then gone, its trail let go.
    EXPECT_TRUE(warhead->GetRenderInstance()->IsVisible());
    // The trail pointer is taken before the events run, because the warhead cannot be asked for it
    // once it is deleted. The trail itself outlives the warhead for now: it stops launching and is
    // marked to delete itself.
    ParticleSystemSmokeTrail* trail = warhead->GetTrail();
    RunEvents();
    EXPECT_EQ(Count<AIMissileWarhead>(), 0);
    EXPECT_FALSE(trail->m_bLaunch);
    EXPECT_TRUE(trail->m_bAutoDelete);
}

TEST_F(WarheadTest, WithoutAHitItGoesOffInTheFirstUpdatePastTenSeconds) {
    auto* warhead = new AIMissileWarhead;
    warhead->Launch({0, 900, 0}, {0, 0, 0}, nullptr);
    int frames = 0;
    // No floor is placed, and ten seconds at about 10 m/s use up only some 100 m of the 900, so
    // the lifetime is what ends this flight. The limit of 2000 frames stops a warhead that never
    // goes off.
    while (!warhead->HasExploded() && frames < 2000) {
        Step(0.1);
        warhead->Process();
        ++frames;
    }
    EXPECT_GT(warhead->GetTime(), 10.0f);
    // One step earlier the time was still at most 10 s, which together with the check above pins
    // the explosion to the first update past the limit. The 1e-4 allows for float rounding.
    EXPECT_LT(warhead->GetTime() - 0.1f, 10.0f + 1e-4f);
    EXPECT_EQ(Count<ParticleSystemExplosion>(), 1);
}

TEST_F(WarheadTest, OneMadeByNameStartsAtRestWithoutATrailAndSharesItsClassData) {
    // The class users are compared with the count before creation, not with a fixed number, so
    // users held elsewhere do not disturb the test. Creating adds one and deleting gives it back.
    const int32_t before = AIMissileWarhead::GetClassUsers();
    Abstract* made = BuilderRegistry::Instance().CreateByName(InternedName("class_AIMissileWarhead"));
    auto* warhead = dynamic_cast<AIMissileWarhead*>(made);
    ASSERT_NE(warhead, nullptr);
    EXPECT_EQ(AIMissileWarhead::GetClassUsers(), before + 1);
    EXPECT_EQ(warhead->GetStorageClass(), GameObject::STORAGE_INSTANCE);
    EXPECT_EQ(warhead->GetProcessGroup(), 2);
    EXPECT_EQ(warhead->GetTime(), 0.0f);
    EXPECT_EQ(warhead->GetVelocity(), Vec3(0, 0, 0));
    warhead->SetPosition({0, 50, 0});
    Step(0.1);
    warhead->Process();
    // The speed changes before the position does: 10 x 0.1 gives 1 m/s, and 1 x 0.1 moves it 0.1
    // m. Moving first would leave it at 50.
    EXPECT_NEAR(warhead->GetPosition().y, 50.0f - 0.1f, 1e-3f);
    delete warhead;
    EXPECT_EQ(AIMissileWarhead::GetClassUsers(), before);
}

// ---- The missile flare ---------------------------------------------------------------------------

class MissileFlareTest : public WarheadTest {};

TEST_F(MissileFlareTest, ARestingFlareIsReflectedAndHalvedEachUpdateAndDoesNotSink) {
    Floor();
    auto* flare = new AIMissileFlare;
    flare->Launch({0, 2, 0}, {3, 0, 0});
    ASSERT_NE(flare->GetFlare(), nullptr);
    EXPECT_EQ(flare->GetFlare()->GetFollowedMatrix(), &flare->GetMatrix());
    float lastSpeed = 1e9f;
    int bounces = 0;
    for (int i = 0; i < 400; ++i) {
        Step(0.01);
        const Vec3 before = flare->GetVelocity();
        flare->Process();
        EXPECT_GE(flare->GetPosition().y, -1e-4f) << "frame " << i;
        // A bounce shows as a vertical speed that turns from down to up within one update.
        if (flare->GetVelocity().y > 0.0f && before.y < 0.0f) {
            ++bounces;
            // Reflected, then halved.
            const Vec3 fallen{before.x, before.y - 10.0f * 0.01f, before.z};
            // The frame's gravity counts before the reflection: falling at -6 m/s it reaches -6.1,
            // is reflected to 6.1 and leaves at 3.05. The sideways speed keeps its sign and is
            // halved as well.
            EXPECT_NEAR(flare->GetVelocity().y, -fallen.y * 0.5f, 1e-4f);
            EXPECT_NEAR(flare->GetVelocity().x, fallen.x * 0.5f, 1e-4f);
        }
        lastSpeed = Vec3Length(flare->GetVelocity());
    }
    EXPECT_GT(bounces, 3);
    // Gravity still adds 0.1 m/s in each 0.01 s frame, so a resting flare keeps a small speed, not
    // an exact zero.
    EXPECT_LT(lastSpeed, 0.2f) << "it comes to rest";
    EXPECT_NEAR(flare->GetPosition().y, 0.0f, 0.11f);
}

TEST_F(MissileFlareTest, ItGoesOnceItsFlareHasBurntOutAndTakesTheFlareWithIt) {
    Floor();
    auto* flare = new AIMissileFlare;
    flare->Launch({0, 0.05f, 0}, {0, 0, 0});
    ParticleSystemFlare* burning = flare->GetFlare();
    // The flare's clock runs on its own Process; its default resource burns 5 s.
    for (int i = 0; i < 49; ++i) {
        Step(0.1);
        // The particle flare is processed first, so the missile sees its burnt-out state in the
        // same frame. 49 frames make 4.9 s, just short of the 5 s burn; the three frames of the
        // next loop reach 5.2 s.
        burning->Process();
        flare->Process();
    }
    EXPECT_FALSE(flare->IsDeletionQueued());
    for (int i = 0; i < 3; ++i) {
        Step(0.1);
        burning->Process();
        flare->Process();
    }
    EXPECT_TRUE(flare->IsDeletionQueued());
    EXPECT_LT(Vec3Length(burning->GetPosition() - flare->GetPosition()), 1e-6f) << "the flare follows its matrix";
    RunEvents();
    EXPECT_EQ(Count<AIMissileFlare>(), 0);
    EXPECT_EQ(Count<ParticleSystemFlare>(), 0);
}

TEST_F(MissileFlareTest, OneMadeFromDataMakesItsFlareAtItsFirstUpdateAndOneAtRestIsSafe) {
    Abstract* made = BuilderRegistry::Instance().CreateByName(InternedName("class_AIMissileFlare"));
    auto* flare = dynamic_cast<AIMissileFlare*>(made);
    ASSERT_NE(flare, nullptr);
    flare->DeclareVariables();
    PQVariableSet* set = flare->GetVariableSet();
    set->Find("PosX")->FromString("4", false);
    set->Find("PosY")->FromString("7", false);
    set->Find("VelZ")->FromString("0", false);
    flare->ReadVariables();
    EXPECT_EQ(flare->GetPosition(), Vec3(4, 7, 0));
    EXPECT_EQ(flare->GetFlare(), nullptr);
    EXPECT_TRUE(flare->GetRenderInstance()->IsVisible());
    // At rest in mid-air: the first test covers its own place, and nothing fails.
    Step(0.0);
    // This update has neither speed nor duration, so the path to test has no length. A direction
    // computed by dividing by that length would turn the position into a not-a-number, which the
    // finite check below would catch.
    flare->Process();
    ASSERT_NE(flare->GetFlare(), nullptr);
    EXPECT_TRUE(std::isfinite(flare->GetPosition().y));
    flare->WriteVariables();
    EXPECT_EQ(set->Find("PosX")->ToString(), "4");
}

}  // namespace
