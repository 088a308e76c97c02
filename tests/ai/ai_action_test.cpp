// Script actions: the run rule (chance, delay, the queued run and its late roll), the properties
// as a level names them, and the view and chat-script actions against missing, dead, wrong and
// live targets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/AIAction.h"
#include "ai/AIActionsView.h"
#include "ai/AIEntity.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameTime.h"
#include "packages/tuning/TuningDataManager.h"
#include "tests/ai/AITestEntity.h"

namespace {

// Counts its effects.
class CountingAction : public AIAction {
public:
    void Execute(Abstract* triggerer) override {
        ++executed;
        lastTriggerer = triggerer;
    }
    int executed = 0;
    Abstract* lastTriggerer = nullptr;
};

// Something that is not an AI entity.
class Crate : public GameObject {
    PQ_DECLARE_CLASS(Crate)
public:
    void DeclareVariables() override { GameObject::DeclareVariables(); }
};

class AIActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        SeedRandomR250();
        m_Clock.Reset(10.0);
        GameTime::SetSessionClock(&m_Clock);
        AIActionSessionHooks hooks;
        hooks.setViewpoint = [this](Abstract* entity) { viewpoints.push_back(entity); };
        hooks.startChatScript = [this](Abstract* object) {
            started.push_back(object);
            return true;
        };
        SetAIActionSessionHooks(hooks);
    }
    void TearDown() override {
        SetAIActionSessionHooks({});
        EventQueue::DestroyInstance();
        GameTime::SetSessionClock(nullptr);
        TuningDataManager::DestroyInstance();  // the entities read their tuning through it
    }
    // Draws of the game's generator since the last call.
    int Draws() {
        const int index = GlobalRandomR250().GetIndex();
        const int draws =
            (index - m_LastIndex + RandomR250Generator::kSize) % RandomR250Generator::kSize;
        m_LastIndex = index;
        return draws;
    }
    void AdvanceTo(double time) {
        m_Clock.Reset(time);
        EventQueue::Instance().Process();
    }

    GameTime m_Clock;
    int m_LastIndex = 0;
    std::vector<Abstract*> viewpoints;
    std::vector<Abstract*> started;
};

}  // namespace

TEST_F(AIActionTest, TheRunRuleRollsAndDelaysAsTheActionSays) {
    const struct {
        int32_t chance;
        double delayMin, delayMax;
        int drawsAtRun;      // draws made by Run itself
        bool queued;         // an event waits
        double fireAtLeast;  // the event's time lies in [at least, below]
        double fireBelow;
    } cases[] = {
        {100, 0.0, 0.0, 0, false, 0, 0},       // at once, nothing drawn
        {0, 0.0, 0.0, 1, false, 0, 0},         // one roll, never takes effect
        {50, 1.0, 0.0, 0, true, 11.0, 11.0},   // queued; no roll now
        {100, 2.0, 1.0, 0, true, 12.0, 12.0},  // a maximum not above the minimum: exactly 2
        {100, 0.0, 2.0, 1, true, 10.0, 12.0},  // one draw for the delay
        {100, -1.0, 0.0, 0, false, 0, 0},      // neither above 0: immediate
    };
    for (const auto& c : cases) {
        CountingAction action;
        action.SetPercentChance(c.chance);
        action.SetDelays(c.delayMin, c.delayMax);
        Draws();
        action.Run(nullptr);
        EXPECT_EQ(Draws(), c.drawsAtRun) << c.chance << " " << c.delayMin << " " << c.delayMax;
        const Event* waiting = EventQueue::Instance().GetFirst();
        ASSERT_EQ(waiting != nullptr, c.queued) << c.delayMin << " " << c.delayMax;
        if (c.queued) {
            EXPECT_EQ(action.executed, 0);
            EXPECT_GE(waiting->GetFireTime(), c.fireAtLeast);
            if (c.fireBelow > c.fireAtLeast)
                EXPECT_LT(waiting->GetFireTime(), c.fireBelow);
            else
                EXPECT_EQ(waiting->GetFireTime(), c.fireAtLeast);
            EventQueue::DestroyInstance();
        } else {
            EXPECT_EQ(action.executed, c.chance == 100 ? 1 : 0);
        }
    }
}

TEST_F(AIActionTest, AQueuedRunRollsWhenItFiresAgainstTheChanceAsItIsThen) {
    auto* action = new CountingAction;
    action->SetDelays(1.0, 0.0);
    auto* triggerer = new CountingAction;
    action->Run(triggerer);
    action->Run(nullptr);
    AdvanceTo(10.5);
    EXPECT_EQ(action->executed, 0);
    Draws();
    action->SetPercentChance(0);  // lowered while the runs wait
    AdvanceTo(11.0);
    EXPECT_EQ(Draws(), 2);  // one roll each, fired in the order run
    EXPECT_EQ(action->executed, 0);

    // At 100 the fired event still draws once.
    action->SetPercentChance(100);
    action->Run(triggerer);
    delete triggerer;  // a triggerer that went is passed as none
    Draws();
    AdvanceTo(12.0);
    EXPECT_EQ(Draws(), 1);
    EXPECT_EQ(action->executed, 1);
    EXPECT_EQ(action->lastTriggerer, nullptr);

    // An action gone before its run fires: nothing happens.
    action->Run(nullptr);
    delete action;
    AdvanceTo(13.0);
    EXPECT_EQ(EventQueue::Instance().GetFirst(), nullptr);
}

TEST_F(AIActionTest, PropertiesTheTextLeavesOutKeepTheirDefaultsAndTheChanceIsClamped) {
    const struct {
        const char* text;  // "Percent_Chance" as a level writes it; none: not named
        int32_t want;
    } cases[] = {{nullptr, 100}, {"150", 100}, {"-5", 0}, {"40", 40}};
    for (const auto& c : cases) {
        AIA_SetAsViewpoint action;
        PQVariableSet* set = action.GetVariableSet();
        if (c.text) set->Find("Percent_Chance")->FromString(c.text, true);
        set->Find("Delay_Max")->FromString("2.5", true);
        action.ReadVariables();
        EXPECT_EQ(action.GetPercentChance(), c.want) << (c.text ? c.text : "none");
        EXPECT_EQ(action.GetDelayMin(), 0.0);
        EXPECT_EQ(action.GetDelayMax(), 2.5);
        action.SetPercentChance(70);
        action.WriteVariables();
        EXPECT_EQ(set->Find("Percent_Chance")->ToString(), "70");
        EXPECT_EQ(set->Find("Delay_Max")->ToString(), "2.5");
    }
}

// The entity reference: storage class by the target, the level's name kept for quick saves.
TEST_F(AIActionTest, TheViewpointsEntityFollowsTheTargetReferencePattern) {
    auto action = std::make_unique<AIA_SetAsViewpoint>();
    auto* reference = action->GetVariableSet()->FindAs<PQVariableAbstractRef>("Entity");
    ASSERT_NE(reference, nullptr);
    action->ReadVariables();
    EXPECT_EQ(action->GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);

    reference->FromString("Camera_Ridge", true);  // named before the camera exists
    auto* camera = new AITestEntity;
    camera->SetName("Camera_Ridge");
    action->ReadVariables();
    EXPECT_EQ(action->GetEntity(), camera);
    EXPECT_EQ(action->GetStorageClass(), GameObject::STORAGE_STATIC_REREAD);
    EXPECT_EQ(action->GetKeptEntityName(), "Camera_Ridge");

    // A quick save names the camera as the level did, even after it went.
    delete camera;
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    action->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(reference->ToString(), "Camera_Ridge");
    EXPECT_EQ(action->GetEntity(), nullptr);
}

// The chat-script starters hand a live object up to the session, which alone knows chat scripts
// (the application's hook refuses any other object); the viewpoint takes only an AI entity.
TEST_F(AIActionTest, ViewAndChatScriptActionsActOnlyOnALiveTargetOfTheirKind) {
    enum Target { NONE, DEAD, WRONG_CLASS, LIVE };
    const struct {
        Target target;
        size_t wantViews;   // of two runs of AIA_SetAsViewpoint
        size_t wantStarts;  // of two runs each of AIA_ChatScriptStart and AIA_QueueSpeech
    } cases[] = {{NONE, 0, 0}, {DEAD, 0, 0}, {WRONG_CLASS, 0, 4}, {LIVE, 2, 4}};
    for (const auto& c : cases) {
        viewpoints.clear();
        started.clear();
        auto* triggerer = new AITestEntity;
        auto* entity = new AITestEntity;
        auto* crate = new Crate;
        Abstract* target = c.target == NONE          ? nullptr
                           : c.target == WRONG_CLASS ? static_cast<Abstract*>(crate)
                                                     : entity;
        AIA_SetAsViewpoint view;
        view.SetEntity(target);
        AIA_ChatScriptStart start;
        start.SetScript(target);
        AIA_QueueSpeech queue;
        queue.SetScript(target);
        if (c.target == DEAD) {
            delete entity;
            entity = nullptr;
        }
        for (int run = 0; run < 2; ++run) {
            // The triggerer is never taken in the target's place.
            view.Run(triggerer);
            start.Run(triggerer);
            queue.Run(triggerer);
        }
        EXPECT_EQ(viewpoints.size(), c.wantViews) << c.target;
        EXPECT_EQ(started.size(), c.wantStarts) << c.target;
        for (Abstract* seen : viewpoints) EXPECT_EQ(seen, entity);
        for (Abstract* seen : started) EXPECT_EQ(seen, target);
        delete triggerer;
        delete entity;
        delete crate;
    }
    // Without the session's hooks nothing happens.
    viewpoints.clear();
    SetAIActionSessionHooks({});
    AITestEntity camera;
    AIA_SetAsViewpoint view;
    view.SetEntity(&camera);
    view.Run(nullptr);
    EXPECT_TRUE(viewpoints.empty());
}
