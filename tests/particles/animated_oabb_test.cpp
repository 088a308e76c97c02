// The fire and smoke that burn on bodies: made by the models' hook, they live out their life
// time on the game clock and then end, and in play their end lets the body and the class-wide
// list forget them.
#include <gtest/gtest.h>

#include "core/ObjectRegistry.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "models/ModelDetailDynamic.h"
#include "models/ModelDetailDynamicLists.h"
#include "models/ModelHooks.h"
#include "particles/systems/ParticleSystemAnimatedOABB.h"
#include "platform/math/Math.h"
#include "tests/models/ModelsSupport.h"

namespace {

using namespace models_test;

class AnimatedOABBTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        // Systems end through the event queue, which deletes level objects only.
        GameObjectList::SetCurrent(&m_Objects);
        m_Hooks = GetModelHooks();
        ModelHooks hooks;
        hooks.createAttachedParticles = [](int type) -> ModelAttachedParticles* {
            auto* system = new ParticleSystemAnimatedOABB;
            system->SetType(type);
            return system;
        };
        SetModelHooks(hooks);
        ModelDetailDynamicLists::ClearAll();
        m_Clock.SetPaused(false);
        GameTime::SetSessionClock(&m_Clock);
        m_Resource = MakeModel("Model_Wreck", new BoxModel({Bounds({-1, -1, -1}, {1, 1, 1}), Bounds({0, 0, 0}, {2, 1, 1})},
                                                          {MatrixIdentity()}));
    }
    void TearDown() override {
        EventQueue::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        ModelDetailDynamicLists::ClearAll();
        SetModelHooks(m_Hooks);
        ModelsTest::TearDown();
    }
    // One frame of 1/30 s for the system, the queue's run first, as the session runs them.
    void Step(ParticleSystemAnimatedOABB& system) {
        m_Clock.Advance();
        EventQueue::Instance().Process();
        if (ObjectRegistry::Instance().FindLive(&system)) system.Process();
    }
    // The queue's run at the start of the next frame.
    static void NextFrame() { EventQueue::Instance().Process(); }
    ModelDetailDynamic* Wreck() {
        auto* wreck = new ModelDetailDynamic;
        wreck->SetModel(m_Resource);
        wreck->SetPosition({4, 0, 0});
        wreck->GetWorldBox().Set({4, 0, 0}, {6, 1, 1});
        return wreck;
    }

    GameObjectList m_Objects;
    GameTime m_Clock{true};
    ResourceObjectModel* m_Resource = nullptr;
    ModelHooks m_Hooks;
};

TEST_F(AnimatedOABBTest, ANewSystemWaitsUnattached) {
    ParticleSystemAnimatedOABB system;
    EXPECT_FALSE(system.IsActive());
    EXPECT_EQ(system.GetProcessGroup(), 2);
    EXPECT_FLOAT_EQ(system.GetRateFactor(), 1.0f);
    EXPECT_FLOAT_EQ(system.GetLifeTime(), 30.0f);
    EXPECT_EQ(system.GetModel(), nullptr);
    EXPECT_EQ(system.GetStorageClass(), 2);
    // Types 0 to 2 only.
    for (const auto& [given, kept] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 2}, std::pair{-1, 2}, std::pair{0, 0}}) {
        system.SetType(given);
        EXPECT_EQ(system.GetType(), kept) << given;
    }
}

TEST_F(AnimatedOABBTest, AFireLivesItsTimeOnTheBodyAndEndsItselfThere) {
    ModelDetailDynamic* wreck = Wreck();
    wreck->UpdateAttachedParticles(0, 1.0f, 0.0f);
    auto* fire = dynamic_cast<ParticleSystemAnimatedOABB*>(wreck->GetFlames());
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->GetType(), 0);
    EXPECT_TRUE(fire->IsActive());
    EXPECT_EQ(fire->GetModel(), wreck);
    // It burns where the body is.
    const AABoundingBox box = fire->GetParticleWorldBox();
    EXPECT_EQ(box.GetMin(), (Vec3{4, 0, 0}));
    EXPECT_EQ(box.GetMax(), (Vec3{6, 1, 1}));

    // Shortened to three frames: it counts them down and ends on the fourth.
    fire->SetLifeTime(3.0f / 30.0f);
    for (int frame = 0; frame < 3; ++frame) {
        Step(*fire);
        ASSERT_NE(ObjectRegistry::Instance().FindLive(fire), nullptr) << frame;
    }
    EXPECT_LE(fire->GetLifeTime(), 1e-6f);
    Step(*fire);
    // Its end waits for the queue: the body forgets it once it is deleted.
    ASSERT_NE(ObjectRegistry::Instance().FindLive(fire), nullptr);
    EXPECT_EQ(wreck->GetFlames(), fire);
    NextFrame();
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(fire), nullptr);
    EXPECT_EQ(wreck->GetFlames(), nullptr);
    EXPECT_TRUE(ModelDetailDynamicLists::Flames(0)->empty());
    // A new fire may start.
    wreck->UpdateAttachedParticles(0, 1.0f, 0.0f);
    EXPECT_NE(wreck->GetFlames(), nullptr);
    delete wreck;
}

TEST_F(AnimatedOABBTest, AnEndlessSystemNeverEndsAndADetachedOneCallsNobody) {
    ModelDetailDynamic* wreck = Wreck();
    wreck->UpdateAttachedParticles(0, 0.0f, 1.0f);
    auto* smoke = dynamic_cast<ParticleSystemAnimatedOABB*>(wreck->GetSmoke());
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->GetType(), 1);
    smoke->SetLifeTime(-1.0f);
    for (int frame = 0; frame < 100; ++frame) Step(*smoke);
    EXPECT_NE(ObjectRegistry::Instance().FindLive(smoke), nullptr);
    EXPECT_EQ(wreck->GetSmoke(), smoke);
    // The body goes: the smoke is stopped, detached, and ends on its next frame.
    delete wreck;
    EXPECT_EQ(smoke->GetModel(), nullptr);
    EXPECT_FLOAT_EQ(smoke->GetLifeTime(), 0.0f);
    Step(*smoke);
    NextFrame();
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(smoke), nullptr);
}

TEST_F(AnimatedOABBTest, ASystemPlacedOnANamedModelGoesWithIt) {
    ModelDetailDynamic* wreck = Wreck();
    wreck->SetName("Wreck_Kiln");
    Load(ScriptObject("ParticleSystemAnimatedOABB", "Kiln_Smoke",
                      "\tTargetModel: { \"Wreck_Kiln\" }\n\tRateFactor: { \"0.5\" }\n\tLifeTime: { \"-1\" }\n"
                      "\tActive: { \"1\" }\n"));
    auto* smoke = Find<ParticleSystemAnimatedOABB>("Kiln_Smoke");
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->GetModel(), wreck);
    EXPECT_FLOAT_EQ(smoke->GetRateFactor(), 0.5f);
    EXPECT_TRUE(smoke->IsActive());
    Step(*smoke);
    EXPECT_NE(ObjectRegistry::Instance().FindLive(smoke), nullptr);
    delete wreck;
    Step(*smoke);
    NextFrame();
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(smoke), nullptr);
}

}  // namespace
