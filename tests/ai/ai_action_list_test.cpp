// Action lists and deferred deletion: a list read from level text runs its actions first to last,
// each under its own chance and delay, skips what is not an action and what died since; a
// deletion event deletes its object at the next processing of the queue, once, and only a level
// object; its saved form deletes the object after a load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIActionList.h"
#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/RandomR250.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "game/objects/PackageManager.h"
#include "tests/ai/action_text.h"

namespace {

// What the tally actions did, one entry per Execute: the action's name, and the triggerer's
// after a '<'.
std::vector<std::string> g_TallyLog;

class TallyAction : public AIAction {
    PQ_DECLARE_CLASS(TallyAction)
public:
    void Execute(Abstract* triggerer) override {
        g_TallyLog.push_back(GetName() + (triggerer ? "<" + triggerer->GetName() : ""));
    }
};

// A level object that is no action (a trigger box, a model).
class Signpost : public GameObject {
    PQ_DECLARE_CLASS(Signpost)
};

// An action that removes its triggerer the one safe way.
class RemoveTriggerer : public AIAction {
    PQ_DECLARE_CLASS(RemoveTriggerer)
public:
    void Execute(Abstract* triggerer) override { new EventDeleteAbstract(triggerer, 0.0); }
};

}  // namespace

PQ_REGISTER_BUILDER(TallyAction);
PQ_REGISTER_BUILDER(Signpost);

namespace {

using action_text::Load;
using action_text::Make;
using action_text::Named;
using action_text::Object;

class ActionListTest : public ::testing::Test {
protected:
    void SetUp() override {
        SeedRandomR250();
        Draws = {};
        g_TallyLog.clear();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        m_Clock.Reset(0.0);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
    }
    void TearDown() override {
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        PackageManager::DestroyInstance();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }
    void AdvanceTo(double time) {
        m_Clock.Reset(time);
        EventQueue::Instance().Process();
    }
    GameTime m_Clock;
    GameObjectList m_Objects;
    action_text::DrawCounter Draws;
};

}  // namespace

TEST_F(ActionListTest, AListRunsItsActionsInOrderEachUnderItsOwnChanceAndDelay) {
    Load(Object("TallyAction", "Now") + Object("TallyAction", "Later", "\tDelay_Min: { \"1.0\" }\n") +
         Object("TallyAction", "Never", "\tPercent_Chance: { \"0\" }\n") + Object("Signpost", "Box_Well") +
         Object("AIActionList", "Opening",
                "\tActions: { [ \"Now\" , \"Box_Well\" , \"Later\" , \"Now\" , \"Never\" , \"Nobody\" ] }\n"));
    auto* list = Named<AIActionList>("Opening");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);
    // The signpost and the name nobody bears are left out; the action listed twice stays twice.
    EXPECT_EQ(list->GetActions().GetCount(), 4u);

    Abstract* soldier = Make<Signpost>("Soldier_Aldwen");
    Draws();
    list->Run(soldier);
    EXPECT_EQ(g_TallyLog, (std::vector<std::string>{"Now<Soldier_Aldwen", "Now<Soldier_Aldwen"}));
    EXPECT_EQ(Draws(), 1);  // the roll of "Never"; "Later" rolls when it fires
    AdvanceTo(1.0);
    EXPECT_EQ(g_TallyLog.back(), "Later<Soldier_Aldwen");
    EXPECT_EQ(g_TallyLog.size(), 3u);

    // An action destroyed after the list was read is never run, and is not written back.
    g_TallyLog.clear();
    delete Named<TallyAction>("Now");
    list->Run(nullptr);
    AdvanceTo(2.0);
    EXPECT_EQ(g_TallyLog, std::vector<std::string>{"Later"});
    list->WriteVariables();
    auto* actions = list->GetVariableSet()->FindAs<PQVariableList>("Actions");
    ASSERT_NE(actions, nullptr);
    ASSERT_EQ(actions->GetCount(), 2u);
    EXPECT_EQ(actions->GetElementText(0), "Later");
    EXPECT_EQ(actions->GetElementText(1), "Never");

    // The list's own delay holds its whole run back, and its entries get the kept triggerer.
    g_TallyLog.clear();
    list->SetDelays(3.0, 0.0);
    list->Run(soldier);
    EXPECT_TRUE(g_TallyLog.empty());
    AdvanceTo(5.0);
    EXPECT_TRUE(g_TallyLog.empty());  // the list ran at 5.0; "Later" waits until 6.0
    AdvanceTo(6.0);
    EXPECT_EQ(g_TallyLog, std::vector<std::string>{"Later<Soldier_Aldwen"});
}

TEST_F(ActionListTest, ADeletionEventDeletesItsObjectAtTheNextProcessingOnce) {
    const struct {
        const char* what;
        bool levelObject;  // made while an object list is current
        bool diesFirst;    // destroyed before the event fires
        int events;        // deletions queued for it
    } cases[] = {
        {"a level object", true, false, 1},
        {"queued twice", true, false, 2},
        {"already gone", true, true, 1},
        {"not a level object", false, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.levelObject) GameObjectList::SetCurrent(nullptr);
        auto* rubble = Make<Signpost>("Rubble");
        GameObjectList::SetCurrent(&m_Objects);
        for (int i = 0; i < c.events; ++i) new EventDeleteAbstract(rubble, 0.0);
        EXPECT_EQ(ObjectRegistry::Instance().FindLive(rubble), rubble);  // nothing happens at once
        if (c.diesFirst) delete rubble;
        AdvanceTo(0.0);  // a fire time of 0.0 is due at any game time
        EXPECT_TRUE(EventQueue::Instance().IsEmpty());
        const bool survives = !c.levelObject;
        EXPECT_EQ(Named<Signpost>("Rubble") != nullptr, survives);
        if (survives) delete rubble;
    }
}

TEST_F(ActionListTest, ADeletionQueuedFromAQueuedEventHappensInTheSameProcessing) {
    auto* remove = Make<RemoveTriggerer>("Remove");
    remove->SetDelays(2.0, 0.0);
    auto* rubble = Make<Signpost>("Rubble");
    remove->Run(rubble);
    AdvanceTo(1.9);
    EXPECT_NE(Named<Signpost>("Rubble"), nullptr);
    AdvanceTo(2.0);
    EXPECT_EQ(Named<Signpost>("Rubble"), nullptr);
    EXPECT_TRUE(EventQueue::Instance().IsEmpty());
}

// A saved state holds the deletion with its time and the object's name; read back, it deletes
// the object at the first processing after the load.
TEST_F(ActionListTest, ASavedDeletionDeletesTheObjectAfterTheLoad) {
    auto* rubble = Make<Signpost>("Rubble");
    auto* event = new EventDeleteAbstract(rubble, 0.0);
    event->WriteVariables();
    PQVariableSet* set = event->GetVariableSet();
    EXPECT_EQ(set->Find("EventTime")->ToString(), "0");
    EXPECT_EQ(set->Find("m_pAbstract")->ToString(), "Rubble");
    delete event;  // the state is loaded into a session whose queue is empty

    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    Load(Object("EventDeleteAbstract", "Deletion", "\tEventTime: { \"0\" }\n\tm_pAbstract: { \"Rubble\" }\n"));
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    auto* loaded = Named<EventDeleteAbstract>("Deletion");
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsWaiting());
    EXPECT_EQ(loaded->GetObject(), rubble);
    AdvanceTo(30.0);
    EXPECT_EQ(Named<Signpost>("Rubble"), nullptr);

    // Made by its builder, an event waits for nothing until its variables are read.
    Abstract* built = BuilderRegistry::Instance().CreateByName(InternedName("class_EventDeleteAbstract"));
    ASSERT_NE(dynamic_cast<EventDeleteAbstract*>(built), nullptr);
    EXPECT_FALSE(static_cast<EventDeleteAbstract*>(built)->IsQueued());
    delete built;
}

// A list that runs itself without a delay would never return: the immediate runs nest only so
// deep, and the outermost run returns.
TEST_F(ActionListTest, AListThatRunsItselfEndsAtTheNestingLimit) {
    Load(Object("TallyAction", "Step") + Object("AIActionList", "Circle", "\tActions: { [ \"Step\" , \"Circle\" ] }\n"));
    Named<AIActionList>("Circle")->Run(nullptr);
    EXPECT_EQ(g_TallyLog.size(), size_t(AIActionRefList::kMaxNesting));
    // The limit is on nesting, not on runs: the next run goes as deep again.
    g_TallyLog.clear();
    Named<AIActionList>("Circle")->Run(nullptr);
    EXPECT_EQ(g_TallyLog.size(), size_t(AIActionRefList::kMaxNesting));
}
