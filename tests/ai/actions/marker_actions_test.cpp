// The objective-marker and dead-body actions: the marker settings a sub-objective is given anew at
// every run (at a position, at an object, none), and the dead bodies the AI manager keeps queued
// for deletion five seconds on, once, and at their saved times after a quick load.
#include <gtest/gtest.h>

#include <string>

#include "ai/AIManager.h"
#include "ai/actions/AIActionsMarker.h"
#include "game/objects/EventQueue.h"
#include "objectives/SubObjective.h"
#include "core/Builder.h"
#include "tests/ai/AITestEntity.h"
#include "tests/ai/actions/action_support.h"
#include "tests/game/save_support.h"
#include "ui/hud/HUDManager.h"
#include "ui/hud/ObjectiveMarker.h"

namespace {

using action_test::ActionTest;
using action_test::Fixture;
using action_test::Load;
using action_test::Make;
using action_test::Named;
using action_test::Object;
using action_test::Property;
using action_test::TestEntity;

class MarkerActionsTest : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        HUDManager::Instance().CreateMarkers();
        m_Sub = Make<SubObjective>("Sub_Quarry");
        m_Sub->SetLocation(ObjectiveLocation(POSITIONTARGET_WORLDPOSITION, {5, 0, 5}, true, 3.0f, nullptr), true);
    }
    void TearDown() override {
        HUDManager::DestroyInstance();
        ActionTest::TearDown();
    }
    AIAction* Action(const std::string& properties) {
        const std::string name = "Mark_" + std::to_string(++m_Made);
        Load(Object("AIA_ObjectiveMarker_SetPos", name, Property("SubObjective", "Sub_Quarry") + properties));
        return Named<AIAction>(name);
    }
    // The HUD marker the sub-objective shows, or none.
    const ObjectiveMarker* Shown() const {
        const int id = m_Sub->GetLocation().markerId;
        const ObjectiveMarker* marker = id == -1 ? nullptr : HUDManager::Instance().GetMarker(id);
        return marker && !marker->free ? marker : nullptr;
    }

    SubObjective* m_Sub = nullptr;
    int m_Made = 0;
};

}  // namespace

TEST_F(MarkerActionsTest, TheMarkerMovesToThePositionOrTheObjectAndComesBack) {
    Action("")->Run(nullptr);  // every default: at the origin
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->position, Vec3(0, 0, 0));
    EXPECT_EQ(m_Sub->GetLocation().kind, POSITIONTARGET_WORLDPOSITION);
    EXPECT_FLOAT_EQ(m_Sub->GetLocation().markerRadius, 1.0f);
    EXPECT_TRUE(m_Sub->GetLocation().hideMarkerWhenThere);

    auto* cart = Make<TestEntity>("Cart_Abernook");
    cart->SetPosition({12, 0, -4});
    cart->UpdateBounds();
    AIAction* follow = Action(Property("PositionType", "WorldObject") + Property("TrackableObject", "Cart_Abernook"));
    follow->Run(nullptr);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_FLOAT_EQ(Shown()->position.x, 12.0f);
    EXPECT_EQ(m_Sub->GetLocation().GetTrackable(), cart);
    Action(Property("PositionType", "WorldObject"))->Run(nullptr);  // no object to follow
    EXPECT_EQ(Shown(), nullptr);

    AIAction* hide = Action(Property("PositionValid", "0"));
    hide->Run(nullptr);
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(m_Sub->GetLocation().kind, POSITIONTARGET_NONE);
    Action(Property("HideMarkerWhenThere", "0") + Property("Radius", "6") +
           "\tPosition:\n\t{\n\t\tx: { \"3\" }\n\t\tz: { \"-8\" }\n\t}\n")
        ->Run(nullptr);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->position, Vec3(3, 0, -8));
    EXPECT_FLOAT_EQ(m_Sub->GetLocation().markerRadius, 6.0f);
    EXPECT_FALSE(m_Sub->GetLocation().hideMarkerWhenThere);
    follow->Run(nullptr);  // the same action again puts the marker back where it says
    EXPECT_EQ(m_Sub->GetLocation().GetTrackable(), cart);
}

// A sub-objective of another class, one deleted since, or none: nothing happens.
TEST_F(MarkerActionsTest, ANonSubObjectiveOrADeadOneIsLeftAlone) {
    Make<Fixture>("Crate_Ellish");
    Load(Object("AIA_ObjectiveMarker_SetPos", "Mark_Crate", Property("SubObjective", "Crate_Ellish")) +
         Object("AIA_ObjectiveMarker_SetPos", "Mark_None", ""));
    Named<AIAction>("Mark_Crate")->Run(nullptr);
    Named<AIAction>("Mark_None")->Run(nullptr);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->position, Vec3(5, 0, 5));
    AIAction* hide = Action(Property("PositionValid", "0"));
    delete m_Sub;
    hide->Run(nullptr);
}

// Every kept body is queued to go five seconds on; the list is then empty, so a second run
// queues nothing.
TEST_F(MarkerActionsTest, DeadBodiesAreQueuedOnceFiveSecondsOn) {
    AIManager* manager = Session().GetAIManager();
    ASSERT_NE(manager, nullptr);
    auto* first = Make<TestEntity>("Body_Harrow");
    auto* second = Make<TestEntity>("Body_Lisk");
    manager->AddDeadBody(first);
    manager->AddDeadBody(second);
    Load(Object("AIA_ClearUpDeadBodies", "Clear_Field"));
    AIAction* clear = Named<AIAction>("Clear_Field");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);
    const size_t queued = EventQueue::Instance().GetCount();
    clear->Run(nullptr);
    EXPECT_TRUE(manager->GetDeadBodies().empty());
    EXPECT_EQ(EventQueue::Instance().GetCount(), queued + 2);
    clear->Run(nullptr);
    EXPECT_EQ(EventQueue::Instance().GetCount(), queued + 2);
    // Five seconds of game time later both have gone.
    for (int i = 0; i < 60 * 5 + 30 && ObjectRegistry::Instance().FindLive(second); ++i) Frame();
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(first), nullptr);
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(second), nullptr);
    EXPECT_GE(Session().GetClock().GetGameTime(), 5.0);
}

namespace {

// A body a save keeps and a load makes again.
class SavedBody : public AITestEntity {
    PQ_DECLARE_CLASS(SavedBody)
};

class DeadBodySaveTest : public save_test::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        Session().CreateRootContext();
    }
    // Session frames of 1/60 s until the game time reaches the moment.
    void FramesUntil(double seconds) {
        for (int i = 0; i < 60 * 20 && Session().GetClock().GetGameTime() < seconds; ++i) Frame();
    }
};

}  // namespace

PQ_REGISTER_BUILDER(SavedBody);

// A save taken within the five seconds holds the deletions at their fire times: loaded, the
// bodies come back and go when the saved time comes, not earlier.
TEST_F(DeadBodySaveTest, ASaveWithinTheFiveSecondsRemovesTheBodiesAtTheirSavedTimes) {
    const std::string state = m_Saves + "/State";
    AIManager* manager = Session().GetAIManager();
    ASSERT_NE(manager, nullptr);
    for (const char* name : {"Body_Orrow", "Body_Tamsk"}) {
        auto* body = Make<SavedBody>(name);
        body->SetStorageClass(GameObject::STORAGE_INSTANCE);
        manager->AddDeadBody(body);
    }
    FramesUntil(1.0);
    const double cleared = Session().GetClock().GetGameTime();
    AIA_ClearUpDeadBodies clear;
    clear.Run(nullptr);
    FramesUntil(2.0);
    ASSERT_TRUE(Session().SaveState(state));
    FramesUntil(cleared + 5.5);
    ASSERT_EQ(Named<Abstract>("Body_Orrow"), nullptr);  // gone in the run that went on

    ASSERT_TRUE(Session().ReadStateFile(state));
    ASSERT_NE(Named<SavedBody>("Body_Orrow"), nullptr);
    ASSERT_NE(Named<SavedBody>("Body_Tamsk"), nullptr);
    FramesUntil(cleared + 4.9);
    EXPECT_NE(Named<SavedBody>("Body_Orrow"), nullptr);
    FramesUntil(cleared + 5.1);
    EXPECT_EQ(Named<SavedBody>("Body_Orrow"), nullptr);
    EXPECT_EQ(Named<SavedBody>("Body_Tamsk"), nullptr);
}
