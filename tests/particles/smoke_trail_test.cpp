// The smoke trail's puffs: how many a trail keeps at each effect quality, the stop plane they
// rest on, the fade-up and the spin, a rate that lays nothing, the wind of the layer a puff is in,
// and the quick save's three samples from which a loaded trail is rebuilt.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "core/ObjectRegistry.h"
#include "tests/particles/ResourceTeardown.h"
#include "platform/math/Math.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/resources/ResourceParticleSmokeTrail.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "resources/ResourceManager.h"
#include "world/Atmospherics.h"
#include "world/WindField.h"

namespace {

class SmokeTrailTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReseedParticleRandom();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameTime::SetRealTimeSource(&Stopwatch);
        s_Seconds = 0;
        m_Clock.Reset(0.0);
        m_Clock.SetPaused(false);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        SetParticleHost({});
        m_Resource = new ResourceParticleSmokeTrail;
        m_Resource->m_Random = 0.0f;
        m_Resource->m_Life = 100.0f;
        m_Reference.Set(m_Resource);
    }
    void TearDown() override {
        SetParticleHost({});
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        GameTime::SetRealTimeSource(nullptr);
        m_Reference.Set(nullptr);
        delete m_Resource;
        DestroyTuningAndResources();
    }
    void Step(double seconds) {
        s_Seconds += seconds;
        m_Clock.Advance();
    }
    // A trail on the fixture's resource whose path has started at the nozzle.
    ParticleSystemSmokeTrail* StartedTrail(Matrix44& nozzle) {
        auto* trail = new ParticleSystemSmokeTrail(m_Reference);
        trail->SetAttachment(&nozzle, {0, 0, 0});
        Step(0.05);
        trail->Process();
        return trail;
    }
    static long double Stopwatch() { return s_Seconds; }
    static inline long double s_Seconds = 0;
    GameTime m_Clock;
    GameObjectList m_Objects;
    ResourceParticleSmokeTrail* m_Resource = nullptr;
    ResourcePtr<ResourceParticleSmokeTrail> m_Reference;
};

TEST_F(SmokeTrailTest, ThePuffLimitFollowsTheEffectQuality) {
    const struct {
        int quality;
        float load;
        size_t limit;
    } cases[] = {{0, 0.0f, 128}, {1, 0.0f, 256}, {2, 0.5f, 1024}, {3, 1.0f, 64}, {3, 0.0f, 1024}, {3, 0.5f, 544},
                 {7, 0.0f, 64}, {-1, 0.0f, 64}};
    for (const auto& c : cases)
        EXPECT_EQ(ParticleSystemSmokeTrail::PuffLimit(c.quality, c.load), c.limit) << c.quality << " " << c.load;
}

TEST_F(SmokeTrailTest, TheOldestPuffsGoFirstBeyondTheLimit) {
    SetParticleHost({[] { return 0; }, nullptr, nullptr, nullptr});  // 128 puffs
    m_Resource->m_Rate = 10.0f;
    Matrix44 nozzle;
    ParticleSystemSmokeTrail* trail = StartedTrail(nozzle);
    for (int frame = 0; frame < 4; ++frame) {
        nozzle.m[3][0] += 10.0f;  // 99 or 100 puffs a frame
        Step(0.05);
        trail->Process();
    }
    EXPECT_EQ(trail->GetPuffs().size(), 129u);
    // The newest stay: the oldest kept was laid in the last two frames.
    EXPECT_GT(trail->GetPuffs().front().m_Position.x, 20.0f);
    delete trail;
}

TEST_F(SmokeTrailTest, ARateOfNothingLaysNothing) {
    for (float rate : {0.0f, -4.0f, std::nanf("")}) {
        m_Resource->m_Rate = rate;
        Matrix44 nozzle;
        ParticleSystemSmokeTrail* trail = StartedTrail(nozzle);
        nozzle.m[3][0] += 10.0f;
        Step(0.05);
        trail->Process();
        EXPECT_TRUE(trail->GetPuffs().empty()) << rate;
        delete trail;
    }
}

// A puff is dragged towards the base wind plus the wind of each layer whose band strictly holds
// its height, that layer's wind taken one to two times over by its gust: at a band's edge, and
// between the bands, the base wind alone.
TEST_F(SmokeTrailTest, APuffTakesTheWindOfTheLayersItIsIn) {
    Atmospherics& air = *Atmospherics::Instance();
    WindField& wind = air.GetWind();
    wind.m_BaseWind = {0.0f, 0.0f, 2.0f};
    wind.m_BandHalfHeight = 10.0f;
    for (int i = 0; WindLayer* layer = wind.GetLayer(i); ++i) layer->m_Wind = {0.0f, 0.0f, 0.0f};
    wind.GetLayer(1)->m_Wind = {4.0f, 0.0f, 0.0f};  // the layer at height 0
    m_Resource->m_Rate = 0.0f;                       // only the puffs laid here
    const struct {
        float height, leastX, mostX;
    } cases[] = {{0.0f, 4.0f, 8.0f}, {9.9f, 4.0f, 8.0f}, {10.0f, 0.0f, 0.0f}, {-10.0f, 0.0f, 0.0f}, {40.0f, 0.0f, 0.0f}};
    Matrix44 nozzle;
    auto* trail = new ParticleSystemSmokeTrail(m_Reference);
    trail->SetAttachment(&nozzle, {0, 0, 0});
    for (const auto& c : cases) {
        nozzle.m[3][1] = c.height;
        trail->EmitParticles(1);
    }
    for (int frame = 0; frame < 400; ++frame) {
        Step(0.05);
        trail->Process();
    }
    ASSERT_EQ(trail->GetPuffs().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ParticleMoving& puff = trail->GetPuffs()[i];
        SCOPED_TRACE(cases[i].height);
        EXPECT_FLOAT_EQ(puff.m_Position.y, cases[i].height);  // no layer here blows upwards
        EXPECT_GE(puff.m_Velocity.x, cases[i].leastX - 0.3f);
        EXPECT_LE(puff.m_Velocity.x, cases[i].mostX + 0.3f);
        EXPECT_NEAR(puff.m_Velocity.z, 2.0f, 0.3f);
    }
    delete trail;
    delete Atmospherics::Existing();
}

TEST_F(SmokeTrailTest, APuffMovingIntoTheStopPlaneRestsJustAboveIt) {
    m_Resource->m_Gravity = 1.0f;
    Matrix44 nozzle;
    nozzle.m[3][1] = -0.5f;
    auto* trail = new ParticleSystemSmokeTrail(m_Reference);
    trail->m_bWind = false;
    trail->SetAttachment(&nozzle, {0, 0, 0});
    const Vec3 point{0, 0, 0}, normal{0, 1, 0};
    trail->SetStopPlane(&point, &normal);
    trail->EmitParticles(1);
    Step(0.05);
    trail->Process();
    ASSERT_EQ(trail->GetPuffs().size(), 1u);
    EXPECT_FLOAT_EQ(trail->GetPuffs().front().m_Position.y, 0.001f);
    EXPECT_FLOAT_EQ(trail->GetPuffs().front().m_Velocity.y, 0.0f);
    delete trail;
}

TEST_F(SmokeTrailTest, FadeUpAndSpinFollowTheResource) {
    m_Resource->m_FadeUpTime = 0.5f;
    m_Resource->m_RandomRotation = 2.0f;
    Matrix44 nozzle;
    auto* trail = new ParticleSystemSmokeTrail(m_Reference);
    trail->m_bWind = false;
    trail->SetAttachment(&nozzle, {0, 0, 0});
    trail->EmitParticles(1);
    for (int frame = 0; frame < 5; ++frame) {
        Step(0.05);
        trail->Process();
        EXPECT_GE(trail->GetSpinSpeed(), 0.0f);
        EXPECT_LT(trail->GetSpinSpeed(), 2.0f);
    }
    // Age 0.25 of a 0.5 s fade-up: half the alpha the colour has at that age (254, a little on
    // the way to the transparent end colour over a life of 100 s).
    const ParticleMoving& puff = trail->GetPuffs().front();
    EXPECT_EQ(puff.m_Colour >> 24, 127u);
    EXPECT_TRUE(trail->m_bSpin);
    EXPECT_NE(puff.m_RotationSine, 0.0f);
    delete trail;
}

TEST_F(SmokeTrailTest, AQuickSaveKeepsThreeSamplesAndALoadRebuildsTheTrail) {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    m_Resource->m_Rate = 2.0f;
    m_Resource->m_Gravity = 0.5f;
    Matrix44 nozzle;
    ParticleSystemSmokeTrail* trail = StartedTrail(nozzle);
    trail->m_bWind = false;
    trail->DeclareVariables();
    PQVariableSet* group = FindMember<PQVariableSet>(trail->GetVariableSet(), ParticleSystemSmokeTrail::kQuickSaveGroup);
    ASSERT_NE(group, nullptr);
    const auto count = [group] { return FindMember<PQVariableInt>(group, "NumParticles")->Get(); };

    // One puff: nothing to rebuild from.
    trail->EmitParticles(1);
    registry.SetPhase(PHASE_QUICKSAVE_WRITE);
    trail->WriteVariables();
    EXPECT_EQ(count(), 0);

    for (int frame = 0; frame < 20; ++frame) {
        nozzle.m[3][0] += 2.0f;
        Step(0.05);
        registry.SetPhase(PHASE_RUNNING);
        trail->Process();
    }
    const size_t n = trail->GetPuffs().size();
    ASSERT_GT(n, 50u);
    registry.SetPhase(PHASE_QUICKSAVE_WRITE);
    trail->WriteVariables();
    EXPECT_EQ(count(), int32_t(n));
    const Vec3 mean = FindMember<PQVariableSetVector3>(group, "ParticlePos_1_")->GetValue();

    auto* loaded = new ParticleSystemSmokeTrail(m_Reference);
    loaded->DeclareVariables();
    PQVariableSet* into = FindMember<PQVariableSet>(loaded->GetVariableSet(), ParticleSystemSmokeTrail::kQuickSaveGroup);
    for (size_t i = 0; i < group->GetMembers().size(); ++i)
        if (!group->GetMembers()[i]->AsSet())
            into->GetMembers()[i]->FromString(group->GetMembers()[i]->ToString(), true);
        else
            for (size_t k = 0; k < 3; ++k)
                into->GetMembers()[i]->AsSet()->GetMembers()[k]->FromString(
                        group->GetMembers()[i]->AsSet()->GetMembers()[k]->ToString(), true);
    registry.SetPhase(PHASE_QUICKSAVE_READ);
    loaded->ReadVariables();
    registry.SetPhase(PHASE_RUNNING);
    ASSERT_EQ(loaded->GetPuffs().size(), n);
    Vec3 sum;
    for (const ParticleMoving& puff : loaded->GetPuffs()) sum = sum + puff.m_Position;
    const Vec3 rebuilt = sum * (1.0f / float(n));
    EXPECT_NEAR(rebuilt.x, mean.x, 0.5f);
    EXPECT_NEAR(rebuilt.y, mean.y, 0.05f);

    // A saved count beyond the limit is clamped to it.
    SetParticleHost({[] { return 0; }, nullptr, nullptr, nullptr});
    FindMember<PQVariableInt>(into, "NumParticles")->FromString("100000", true);
    auto* huge = new ParticleSystemSmokeTrail(m_Reference);
    huge->DeclareVariables();
    PQVariableSet* hugeGroup = FindMember<PQVariableSet>(huge->GetVariableSet(), ParticleSystemSmokeTrail::kQuickSaveGroup);
    FindMember<PQVariableInt>(hugeGroup, "NumParticles")->FromString("100000", true);
    registry.SetPhase(PHASE_QUICKSAVE_READ);
    huge->ReadVariables();
    registry.SetPhase(PHASE_RUNNING);
    EXPECT_EQ(huge->GetPuffs().size(), 128u);
    delete huge;
    delete loaded;
    delete trail;
}

}  // namespace
