// The dust burst: emission by its tuning's rate while attached, the detach rule of a moving
// burst, the pre-population, the lock to a bone, and the owner or lender going mid-burst.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/Geometry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/Watcher.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemDustEx.h"
#include "platform/math/Math.h"

namespace {

// Owns the matrix a burst borrows by pointer. Its x of 5 tells a particle placed through the
// matrix from one on the burst's fixed base at x = 0.
struct Lender : Watchable {
    Matrix44 matrix = MatrixTranslation(5, 0, 0);
};

// These tests set the tuning directly and mostly do without a resource. The seed is renewed for
// each test, so the random draws do not depend on which tests ran before.
class DustBurstTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Clock.Reset(0.0);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        ReseedParticleRandom();
    }
    void TearDown() override {
        // Objects are destroyed while the list and clock are still current, and the globals are
        // cleared before the members behind them go.
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
    }
    // The resource pointer is empty, so the tuning given here is the only one. It has to be in
    // place before Start, which already uses it to pre-populate.
    ParticleSystemDustEx* Burst(const ParticleSystemDustEx::Tuning& tuning, Watchable* owner = nullptr) {
        auto* burst = new ParticleSystemDustEx(ResourcePtr<ResourceParticleDustEx>(), owner, 0);
        burst->SetTuning(tuning);
        return burst;
    }

    GameTime m_Clock;
    GameObjectList m_Objects;
};

TEST_F(DustBurstTest, TheRateKeepsTheFractionInTheLastTimeWhileAttached) {
    ParticleSystemDustEx::Tuning tuning;
    tuning.kickupRate = 10.0;
    // A still burst stops emitting after this time, so a large value keeps it attached for the
    // whole test.
    tuning.notMovingLife = 100.0f;
    tuning.lifeTime = 10.0f;
    ParticleSystemDustEx* burst = Burst(tuning);
    burst->m_LastT = 1.0;
    // 0.25 s at 10 per second is 2.5 particles: two come out and the last time moves on by two
    // intervals, from 1.0 to 1.2. The remaining 0.05 s stays due for the next step. The step of 0
    // keeps the particles from ageing.
    burst->Simulate(1.25, 0.0f);
    EXPECT_EQ(burst->GetLiveCount(), 2u);
    EXPECT_DOUBLE_EQ(burst->m_LastT, 1.2);
    // Switched off, nothing comes out and the last time follows the clock.
    burst->SetSwitchedOn(false);
    // Because the last time moves up to 2.0, the time spent switched off is not owed as particles
    // later.
    burst->Simulate(2.0, 0.0f);
    EXPECT_EQ(burst->GetLiveCount(), 2u);
    EXPECT_DOUBLE_EQ(burst->m_LastT, 2.0);
}

TEST_F(DustBurstTest, AMovingBurstWithAStillOwnerDetachesOnItsSecondStep) {
    ParticleSystemDustEx::Tuning tuning;
    tuning.moving = true;
    ParticleSystemDustEx* burst = Burst(tuning);
    const Matrix44 still = MatrixTranslation(3, 0, 0);
    burst->Start(&still, {0, 0, 0}, {0, 1, 0}, nullptr);
    // The first step compares the owner's point with the initial last position (1, 0, 0).
    burst->Simulate(0.1, 0.1f);
    EXPECT_TRUE(burst->IsAttached());
    EXPECT_FALSE(burst->IsDetached());
    // The first step saw 3 against 1 and took it as movement, keeping 3 as the last position. Now
    // 3 meets 3, the owner counts as still, and the burst lets go.
    burst->Simulate(0.2, 0.1f);
    EXPECT_FALSE(burst->IsAttached());
    EXPECT_TRUE(burst->IsDetached());
}

TEST_F(DustBurstTest, StartPopulatesTheShareOfALifeAskedFor) {
    // The steps are 0.1 s long: half of a 4 s life is 2 s, or 20 steps. A share of 0.1 percent is
    // 0.004 s, less than one step, and runs none.
    const struct {
        float percent;
        int steps;
    } cases[] = {{50.0f, 20}, {100.0f, 40}, {0.1f, 0}, {0.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        ParticleSystemDustEx::Tuning tuning;
        tuning.lifeTime = 4.0f;
        tuning.startPopulatedPcent = c.percent;
        ParticleSystemDustEx* burst = Burst(tuning);
        burst->Start(nullptr, {0, 0, 0}, {0, 1, 0}, nullptr);
        EXPECT_EQ(burst->GetLastPrePopulateSteps(), c.steps);
    }
}

TEST_F(DustBurstTest, AParticleFollowsTheBoneUntilItsLockTimeThenKeepsItsWorldPlace) {
    ParticleSystemDustEx::Tuning tuning;
    tuning.kickupRate = 10.0;
    tuning.notMovingLife = 100.0f;
    tuning.lifeTime = 5.0f;
    tuning.lockToBoneTime = 0.5f;
    ParticleSystemDustEx* burst = Burst(tuning);
    Matrix44 bone = MatrixTranslation(0, 0, 0);
    // The same matrix serves as the owner's and as the bone's. The burst keeps the pointer, so
    // moving the matrix in place below is enough to move the bone.
    burst->Start(&bone, {0, 0, 0}, {0, 1, 0}, &bone);
    burst->m_LastT = 0.9;
    burst->Simulate(1.0, 0.0f);  // one particle, not yet aged
    ASSERT_EQ(burst->GetLiveCount(), 1u);
    // No further particles, so the first live one stays the particle under test.
    burst->SetSwitchedOn(false);
    // Looks the particle up again at each call and returns a copy, so a value taken earlier is not
    // changed by a later step.
    const auto particle = [&] { return burst->GetParticles()[burst->GetParticles().GetFirstLive()]; };
    const Vec3 onBone = particle().m_Position;

    // Before 0.5 s of age it rides the bone: the bone moves 10 along x, so does the particle.
    MatrixSetTranslation(bone, {10, 0, 0});
    burst->Simulate(1.2, 0.2f);
    EXPECT_NEAR(particle().m_Position.x - onBone.x, 10.0f, 1e-4f);
    EXPECT_FALSE(particle().m_Released);
    // Past it the particle is handed to the world where the bone is, and stays when it moves on.
    burst->Simulate(1.6, 0.4f);
    EXPECT_TRUE(particle().m_Released);
    const Vec3 released = particle().m_Position;
    // A particle still locked would jump 60 along x with the bone, far outside the tolerance.
    MatrixSetTranslation(bone, {-50, 0, 0});
    burst->Simulate(1.7, 0.1f);
    EXPECT_NEAR(particle().m_Position.x, released.x, 1e-4f);
}

TEST_F(DustBurstTest, WhenTheOwnerOrLenderGoesBothMatricesClearAndParticlesSitOnTheFixedBase) {
    for (const bool asOwner : {true, false}) {
        SCOPED_TRACE(asOwner ? "owner" : "lender");
        ParticleSystemDustEx::Tuning tuning;
        tuning.kickupRate = 10.0;
        tuning.notMovingLife = 100.0f;
        tuning.lifeTime = 5.0f;
        // Longer than the test, so the particle is still locked when the matrix goes and must find
        // another base.
        tuning.lockToBoneTime = 100.0f;
        auto lender = std::make_unique<Lender>();
        // The matrix comes from the same object in both rounds; what differs is whether the burst
        // knows it as its owner or as its lender. Either link must notice its end.
        ParticleSystemDustEx* burst = Burst(tuning, asOwner ? lender.get() : nullptr);
        if (!asOwner) burst->SetLender(lender.get());
        // The fixed base for later: with the matrices gone, the particle has to move from x = 5 to
        // this point at y = 7.
        burst->SetCentre({0, 7, 0});
        burst->Start(&lender->matrix, {0, 0, 0}, {0, 1, 0}, &lender->matrix);
        burst->m_LastT = 0.9;
        burst->Simulate(1.0, 0.0f);
        ASSERT_EQ(burst->GetLiveCount(), 1u);
        EXPECT_NEAR(burst->GetParticles()[burst->GetParticles().GetFirstLive()].m_Position.x, 5.0f, 0.6f);

        lender.reset();  // freed: a read through the matrices would be a use after free
        EXPECT_EQ(burst->GetOwnerMatrix(), nullptr);
        EXPECT_EQ(burst->GetFrameMatrix(), nullptr);
        EXPECT_EQ(burst->GetOwner(), nullptr);
        burst->SetSwitchedOn(false);
        burst->Simulate(1.1, 0.1f);
        const Vec3 p = burst->GetParticles()[burst->GetParticles().GetFirstLive()].m_Position;
        EXPECT_NEAR(p.y, 7.0f, 0.6f);
        EXPECT_NEAR(p.x, 0.0f, 0.6f);
        EXPECT_EQ(burst->GetEmitterPosition().x, 5.0f);  // stays where it was
    }
}

TEST_F(DustBurstTest, AStillBurstStopsAfterItsLifeAndDeletesItselfOnceEmpty) {
    ParticleSystemDustEx::Tuning tuning;
    tuning.kickupRate = 20.0;
    tuning.notMovingLife = 0.25f;
    tuning.lifeTime = 0.5f;
    ParticleSystemDustEx* burst = Burst(tuning);
    burst->SetDeleteWhenDone(true);
    burst->Start(nullptr, {0, 0, 0}, {0, 1, 0}, nullptr);
    // Emission ends after 0.25 s and the last particles live 0.5 s more, so about 0.75 s is
    // enough; the loop allows 1.5 s. It stops at the queued deletion, which leaves the object
    // readable for the checks below.
    for (int i = 1; i <= 30 && !burst->IsDeletionQueued(); ++i) burst->Simulate(0.05 * i, 0.05f);
    EXPECT_FALSE(burst->IsAttached());
    EXPECT_TRUE(burst->IsDeletionQueued());
    EXPECT_EQ(burst->GetLiveCount(), 0u);
}

TEST_F(DustBurstTest, TheResourceReadIsTypeTestedAndAnotherClassReadsAsNone) {
    auto* burst = new ParticleSystemDustEx;
    auto* fireball = new ResourceParticleDustEx;
    fireball->m_KickupRate = 10;
    auto* stranger = new ParticleSystemDustEx;  // an object, but not a burst resource
    const struct {
        const char* name;
        Abstract* named;
        bool held;
        double rate;
    } cases[] = {{"a burst resource", fireball, true, 10.0}, {"another class", stranger, false, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        burst->GetVariableSet()->FindAs<PQVariableAbstractRef>("ParticleResource")->Set(c.named, true);
        burst->ReadVariables();
        EXPECT_EQ(burst->GetResource() != nullptr, c.held);
        EXPECT_DOUBLE_EQ(burst->GetTuning().kickupRate, c.rate);
    }
    // Without a resource nothing comes out.
    burst->Start(nullptr, {0, 0, 0}, {0, 1, 0}, nullptr);
    burst->Simulate(0.1, 0.1f);
    burst->Simulate(0.2, 0.1f);
    EXPECT_EQ(burst->GetLiveCount(), 0u);
    // Deleted by hand, as this fixture's teardown does not free resources. The burst let go of it
    // in the second case.
    delete fireball;
}

}  // namespace
