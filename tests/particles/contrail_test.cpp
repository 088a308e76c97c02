// The contrail behind a craft: points only while the craft moves faster than its resource's
// "MinVisibleSpeed", the points it has ageing out when it stops, and "MaxVisibleSpeed" kept with
// the data without changing the trail.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "core/TextObjectReader.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "tests/particles/ResourceTeardown.h"
#include "particles/resources/ResourceParticleConTrail.h"
#include "particles/systems/ParticleSystemConTrail.h"
#include "resources/ResourceManager.h"

namespace {

class ConTrailTest : public ::testing::Test {
protected:
    void SetUp() override {
        SeedRandomR250();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameTime::SetRealTimeSource(&Stopwatch);
        s_Seconds = 0;
        m_Clock.Reset(0.0);
        m_Clock.SetPaused(false);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
    }
    void TearDown() override {
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        GameTime::SetRealTimeSource(nullptr);
        DestroyTuningAndResources();
    }
    void Step(double seconds) {
        s_Seconds += seconds;
        m_Clock.Advance();
    }
    // The points a fresh trail on `resource` lays while its craft moves `perFrame` units in each
    // of `frames` frames of 1/20 s (after the frame that starts the path).
    size_t PointsLaid(ResourceParticleConTrail* resource, float perFrame, int frames) {
        auto* trail = new ParticleSystemConTrail(ResourcePtr<ResourceParticleConTrail>(resource));
        Matrix44 craft;
        trail->Follow(&craft, {0, 0, 0});
        Step(0.05);
        trail->Process();
        for (int i = 0; i < frames; ++i) {
            craft.m[3][0] += perFrame;
            Step(0.05);
            trail->Process();
        }
        const size_t laid = trail->GetPuffs().size();
        delete trail;
        return laid;
    }
    static long double Stopwatch() { return s_Seconds; }
    static inline long double s_Seconds = 0;
    GameTime m_Clock;
    GameObjectList m_Objects;
};

TEST_F(ConTrailTest, PointsAreLaidOnlyAboveTheLeastVisibleSpeed) {
    auto* resource = new ResourceParticleConTrail;
    resource->m_Rate = 100.0f;  // a point every 0.01 units
    resource->m_Life = 100.0f;
    resource->m_MinVisibleSpeed = 2.0f;
    const struct {
        float speed;  // units a second
        bool points;
    } cases[] = {{0.0f, false}, {1.8f, false}, {2.4f, true}, {40.0f, true}};
    for (const auto& c : cases) EXPECT_EQ(PointsLaid(resource, c.speed * 0.05f, 4) > 0, c.points) << c.speed;
    // "MaxVisibleSpeed" draws nothing: a fast craft lays as many points under any value of it.
    const size_t laid = PointsLaid(resource, 1.0f, 4);
    resource->m_MaxVisibleSpeed = 0.001f;
    EXPECT_EQ(PointsLaid(resource, 1.0f, 4), laid);
    delete resource;
}

TEST_F(ConTrailTest, AStoppedCraftsPointsStillAgeAndGo) {
    auto* resource = new ResourceParticleConTrail;
    resource->m_Life = 0.5f;
    auto* trail = new ParticleSystemConTrail(ResourcePtr<ResourceParticleConTrail>(resource));
    Matrix44 craft;
    trail->Follow(&craft, {0, 0, 0});
    Step(0.05);
    trail->Process();
    craft.m[3][0] += 2.0f;  // 40 units a second
    Step(0.05);
    trail->Process();
    ASSERT_FALSE(trail->GetPuffs().empty());
    for (const auto& point : trail->GetPuffs()) EXPECT_EQ(point.m_Velocity.x, 0.0f);  // laid still
    for (int i = 0; i < 12; ++i) {
        Step(0.05);
        trail->Process();
    }
    EXPECT_TRUE(trail->GetPuffs().empty());
    delete trail;
    delete resource;
}

TEST_F(ConTrailTest, PointsAreSpacedByTheRateAndAJumpLaysAtMostAThousand) {
    auto* resource = new ResourceParticleConTrail;
    resource->m_Rate = 10.0f;
    resource->m_Life = 100.0f;
    resource->m_MinVisibleSpeed = 0.0f;
    const struct {
        float move;
        size_t laid;
    } cases[] = {{1.0f, 9}, {5000.0f, 999}};
    for (const auto& c : cases) {
        auto* trail = new ParticleSystemConTrail(ResourcePtr<ResourceParticleConTrail>(resource));
        Matrix44 craft;
        trail->Follow(&craft, {0, 0, 0});
        Step(0.05);
        trail->Process();  // the first frame only starts the chain
        EXPECT_TRUE(trail->GetPuffs().empty());
        craft.m[3][0] += c.move;
        Step(0.05);
        trail->Process();
        ASSERT_EQ(trail->GetPuffs().size(), c.laid) << c.move;
        const float gap = std::next(trail->GetPuffs().begin())->m_TrailPoint.x - trail->GetPuffs().front().m_TrailPoint.x;
        EXPECT_NEAR(gap, c.move > 100.0f ? 5.0f : 0.1f, 1e-3f) << c.move;
        delete trail;
    }
    delete resource;
}

TEST_F(ConTrailTest, TheRibbonsFourOldestQuadsAreTransparentAndTheHeadStaysNearTheEngine) {
    auto* resource = new ResourceParticleConTrail;
    resource->m_Rate = 2.0f;
    resource->m_Life = 100.0f;
    resource->m_MinVisibleSpeed = 0.0f;
    resource->m_StartWidth = 1.0f;
    auto* trail = new ParticleSystemConTrail(ResourcePtr<ResourceParticleConTrail>(resource));
    Matrix44 craft;
    trail->Follow(&craft, {0, 0, 0});
    Step(0.05);
    trail->Process();
    craft.m[3][0] += 4.0f;  // seven points half a unit apart
    Step(0.05);
    trail->Process();
    ASSERT_EQ(trail->GetPuffs().size(), 7u);
    int n = 0;
    for (const ConTrailParticle& p : trail->GetPuffs()) {
        EXPECT_EQ(p.m_Colour >> 24 == 0, n <= 3) << n;
        ++n;
    }
    // The head joins the newest point to the engine while the engine is near; 25 units away it
    // keeps its last shape.
    EXPECT_FLOAT_EQ(trail->GetHead().m_Position.x, 4.0f);
    craft.m[3][0] += 25.0f;
    craft.m[3][1] += 1000.0f;  // the path jumps far (no point between), the head stays
    resource->m_MinVisibleSpeed = 1.0e9f;  // no new point
    Step(0.05);
    trail->Process();
    EXPECT_FLOAT_EQ(trail->GetHead().m_Position.x, 4.0f);
    // The owner's end: no more points, and the ribbon deletes itself once empty.
    trail->Release();
    EXPECT_FALSE(trail->IsEmitting());
    EXPECT_TRUE(trail->WillDeleteWhenEmpty());
    delete trail;
    delete resource;
}

TEST_F(ConTrailTest, ATrailMadeWithoutOneAsksForTheDefaultResourceAndTheTopSpeedIsKept) {
    LoadedObjectList().clear();
    ASSERT_TRUE(LoadScriptText("contrails.resources",
                               "class_ResourceParticleConTrail:\n{\n\t__GUID: { \"ConTrail_Resource_Default\" }\n"
                               "\tMaxVisibleSpeed: { \"12.5\" }\n}\n"));
    ReflectLoadedObjects(false);
    LoadedObjectList().clear();
    auto* fallback = dynamic_cast<ResourceParticleConTrail*>(ObjectRegistry::Instance().FindByName("ConTrail_Resource_Default"));
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->m_MaxVisibleSpeed, 12.5f);
    fallback->WriteVariables();
    EXPECT_EQ(fallback->GetVariableSet()->FindAs<PQVariableFloat>("MaxVisibleSpeed")->Get(), 12.5f);
    auto* trail = new ParticleSystemConTrail;
    EXPECT_EQ(trail->GetConTrailResource(), fallback);
    delete trail;
}

}  // namespace
