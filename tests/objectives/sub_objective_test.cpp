// Sub-objectives: their properties and saved members, the HUD marker of a place that goes once
// the first player reaches it (and stays gone), of an object that it follows, the actions they
// pass over when complete, the last action they run again once finished, and a new location.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "ai/AIPickupItem.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "objective_support.h"
#include "objectives/ObjectiveHooks.h"
#include "objectives/SubObjective.h"
#include "ui/hud/ObjectiveMarker.h"

namespace {

using namespace objective_test;

// A world object standing where the test puts it, with a box of the given size around it.
class TestPlacedObject : public WorldObject {
    PQ_DECLARE_CLASS(TestPlacedObject)
public:
    Vec3 GetPosition() const override { return m_Position; }
    void SetPosition(const Vec3& position) override {
        m_Position = position;
        GetWorldBox().SetCentreSize(position, m_Size);
    }
    void SetSize(const Vec3& size) {
        m_Size = size;
        SetPosition(m_Position);
    }

private:
    Vec3 m_Position{0, 0, 0};
    Vec3 m_Size{1, 2, 1};
};

PQ_REGISTER_BUILDER(TestPlacedObject);

// Finishes at every step without marking itself complete (as an action that failed its objective
// does).
class TestUnmarkedAction : public ObjectiveAction {
    PQ_DECLARE_CLASS(TestUnmarkedAction)
public:
    bool Process() override {
        g_Log.push_back("process " + GetName());
        return false;
    }
};

PQ_REGISTER_BUILDER(TestUnmarkedAction);

// An objective item, taken (hidden) or back in the world.
class TestItem : public AIPickupItem {
    PQ_DECLARE_CLASS(TestItem)
public:
    bool Apply(AIEntity*) override { return true; }
};

class SubObjectiveTest : public ObjectiveTest {
protected:
    void SetUp() override {
        ObjectiveTest::SetUp();
        HUDManager::Instance().CreateMarkers();
        player = Make<TestPlacedObject>("Player_Body");
        ObjectiveHooks hooks;
        hooks.firstPlayerEntity = [this] { return hasPlayer ? static_cast<WorldObject*>(player) : nullptr; };
        SetObjectiveHooks(hooks);
    }
    void TearDown() override {
        ObjectiveTest::TearDown();
        SetObjectiveHooks({});
    }
    // A sub-objective at the position whose actions run for those frames each.
    SubObjective* Sub(const std::string& name, const Vec3& position, const std::vector<int>& frames) {
        auto* sub = Make<SubObjective>(name);
        sub->SetPosition(position);
        std::vector<ObjectiveAction*> actions;
        for (size_t i = 0; i < frames.size(); ++i) {
            auto* action = Make<TestStepAction>(name + "_" + std::to_string(i));
            action->m_Frames = frames[i];
            actions.push_back(action);
        }
        sub->SetActions(actions);
        return sub;
    }
    static const ObjectiveMarker* Marker(int id) { return HUDManager::Instance().GetMarker(id); }
    static bool Shown(const SubObjective* sub) {
        const int id = sub->GetLocation().markerId;
        return id != -1 && !Marker(id)->free;
    }

    TestPlacedObject* player = nullptr;
    bool hasPlayer = true;
};

TEST_F(SubObjectiveTest, PropertiesAndSavedMembersAreReadAndWrittenBack) {
    Load(Object("TestPlacedObject", "Lift_Cage") + Step("Reach", 0, "2") + Step("Ride", 0, "1") + Step("Elsewhere") +
         Object("SubObjective", "At_The_Cage",
                "\tPositionType: { \"WorldObject\" }\n\tPosition:\n\t{\n\t\tx: { \"3\" }\n\t\ty: { \"-2\" }\n"
                "\t\tz: { \"40\" }\n\t}\n\tHideMarkerWhenThere: { \"0\" }\n\tMarkerRadius: { \"4\" }\n"
                "\tTrackableObject: { \"Lift_Cage\" }\n\tActions: " +
                    List({"Reach", "Ride"}) + "\n") +
         Object("SubObjective", "Not_A_Body", "\tTrackableObject: { \"Reach\" }\n"));
    auto* sub = Find<SubObjective>("At_The_Cage");
    ASSERT_NE(sub, nullptr);
    const ObjectiveLocation& location = sub->GetLocation();
    EXPECT_EQ(location.kind, POSITIONTARGET_WORLDOBJECT);
    EXPECT_EQ(sub->GetPosition(), (Vec3{3, -2, 40}));
    EXPECT_FALSE(location.hideMarkerWhenThere);
    EXPECT_EQ(location.markerRadius, 4.0f);
    EXPECT_EQ(location.GetTrackable(), Find<WorldObject>("Lift_Cage"));
    EXPECT_EQ(location.markerId, -1);
    // Sorted by Order and written back so.
    std::vector<std::string> names;
    for (ObjectiveAction* action : sub->GetActions()) names.push_back(action->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Ride", "Reach"}));
    sub->WriteVariables();
    PQVariableSet* set = sub->GetVariableSet();
    EXPECT_EQ(set->FindAs<ObjectiveReferenceList>("Actions")->GetElementText(0), "Ride");
    EXPECT_EQ(set->Find("PositionType")->ToString(), "WorldObject");
    EXPECT_EQ(set->Find("TrackableObject")->ToString(), "Lift_Cage");
    // A trackable object that is no world object is none; the defaults.
    auto* plain = Find<SubObjective>("Not_A_Body");
    EXPECT_EQ(plain->GetLocation().GetTrackable(), nullptr);
    EXPECT_EQ(plain->GetLocation().kind, POSITIONTARGET_WORLDPOSITION);
    EXPECT_TRUE(plain->GetLocation().hideMarkerWhenThere);
    EXPECT_EQ(plain->GetLocation().markerRadius, 1.0f);
    EXPECT_EQ(plain->GetStorageClass(), GameObject::STORAGE_INSTANCE);

    // A quick save names the running action (none at the list's end) and the released flag.
    sub->Trigger();
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    sub->WriteVariables();
    auto* group = set->FindAs<PQVariableSet>(SubObjective::kQuickSaveGroup);
    EXPECT_EQ(group->Find("m_itrAction")->ToString(), "Ride");
    EXPECT_EQ(group->Find("m_bDeRegistedPositionWithHUD")->ToString(), "0");
    EXPECT_EQ(group->GetLockState(), 2);
    plain->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(plain->GetVariableSet()->FindAs<PQVariableSet>(SubObjective::kQuickSaveGroup)->Find("m_itrAction")->ToString(),
              "");
}

// The saved running action comes back when it is one of the list's; one of another list, or none,
// is the list's end.
TEST_F(SubObjectiveTest, TheSavedActionPositionNamesAnActionOfItsOwnList) {
    Load(Step("First") + Step("Second") + Step("Foreign"));
    const struct {
        const char* saved;
        size_t expected;
    } cases[] = {{"Second", 1}, {"First", 0}, {"Foreign", 2}, {"", 2}, {"Missing", 2}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        const std::string name = "Saved_Sub_" + std::to_string(n++);
        LoadSaved(Object("SubObjective", name,
                         "\tActions: " + List({"First", "Second"}) +
                             "\n\tQUICKSAVE_SubObjective:\n\t{\n\t\tm_itrAction: { \"" + c.saved +
                             "\" }\n\t\tm_bDeRegistedPositionWithHUD: { \"1\" }\n\t}\n"));
        auto* sub = Find<SubObjective>(name);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->GetActionPosition(), c.expected);
        EXPECT_TRUE(sub->IsMarkerReleased());
        // The next frame runs the saved action, not the one the fresh list started at (never
        // triggered again, it finishes at once and the next is triggered).
        g_Log.clear();
        sub->Process();
        if (c.expected < 2) {
            ASSERT_FALSE(g_Log.empty());
            EXPECT_EQ(g_Log.front(), "process " + std::string(c.saved));
        } else {
            EXPECT_TRUE(g_Log.empty());
        }
    }
}

// Writing the properties sorts the list by Order again while an action runs: the next frame runs
// the action now at the running position.
TEST_F(SubObjectiveTest, AFrameRunsTheActionAtThePositionAfterTheListIsSortedAgain) {
    SubObjective* sub = Sub("Resorted", Vec3{0, 0, 50}, {5, 5});
    const std::vector<ObjectiveAction*> actions = sub->GetActions();
    sub->Trigger();
    g_Log.clear();
    EXPECT_TRUE(sub->Process());
    EXPECT_EQ(g_Log, (std::vector<std::string>{"process Resorted_0"}));
    actions[1]->SetOrder(actions[0]->GetOrder() - 1.0f);
    sub->WriteVariables();
    ASSERT_EQ(sub->GetActions().front(), actions[1]);
    g_Log.clear();
    EXPECT_TRUE(sub->Process());  // never triggered, Resorted_1 finishes at once
    EXPECT_EQ(g_Log, (std::vector<std::string>{"process Resorted_1", "trigger Resorted_0"}));
}

// "HideMarkerWhenThere" with radius 5: the marker goes once the player's box comes within 5 of
// the place and does not come back when the player leaves; without the flag, or without a player,
// it stays until the actions are done.
TEST_F(SubObjectiveTest, AMarkerOfAPlaceGoesForGoodOnceThePlayerIsThere) {
    struct Case {
        const char* what;
        bool hide;
        bool hasPlayer;
        bool shownNear;
    };
    const Case cases[] = {
        {"hidden when there", true, true, false},
        {"kept when there", false, true, true},
        {"no player", true, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HUDManager::Instance().HideAllMarkers();
        hasPlayer = c.hasPlayer;
        SubObjective* sub = Sub("Well_" + std::to_string(n++), Vec3{30, 0, 40}, {1000});
        ObjectiveLocation location(POSITIONTARGET_WORLDPOSITION, Vec3{30, 0, 40}, c.hide, 5.0f, nullptr);
        sub->SetLocation(location, true);
        sub->Trigger();
        player->SetPosition(Vec3{30, 0, 60});
        EXPECT_TRUE(sub->Process());
        ASSERT_TRUE(Shown(sub));
        EXPECT_EQ(Marker(sub->GetLocation().markerId)->position, (Vec3{30, 0, 40}));
        player->SetPosition(Vec3{30, 0, 44});  // the box's near face 3.5 away
        EXPECT_TRUE(sub->Process());
        EXPECT_EQ(Shown(sub), c.shownNear);
        player->SetPosition(Vec3{30, 0, 80});
        EXPECT_TRUE(sub->Process());
        EXPECT_EQ(Shown(sub), c.shownNear);
    }
}

// A "WorldObject" marker follows its object, the height of the object's box above it; once the
// object is deleted the marker stays where it was and the sub-objective runs on. In a multiplayer
// game an item someone carries points nowhere.
TEST_F(SubObjectiveTest, AMarkerOfAnObjectFollowsItByItsHeight) {
    auto* cage = Make<TestPlacedObject>("Cage");
    cage->SetSize(Vec3{2, 3, 2});
    cage->SetPosition(Vec3{10, 0, 20});
    SubObjective* sub = Sub("Ride", Vec3{0, 0, 0}, {1000});
    sub->SetLocation(ObjectiveLocation(POSITIONTARGET_WORLDOBJECT, Vec3{}, true, 1.0f, cage), true);
    ASSERT_TRUE(Shown(sub));
    const int id = sub->GetLocation().markerId;
    EXPECT_EQ(Marker(id)->position, (Vec3{10, 3, 20}));
    cage->SetPosition(Vec3{10, -8, 20});
    sub->Trigger();
    EXPECT_TRUE(sub->Process());
    EXPECT_EQ(Marker(id)->position, (Vec3{10, -5, 20}));
    delete cage;
    EXPECT_TRUE(sub->Process());
    EXPECT_EQ(sub->GetLocation().markerId, id);
    EXPECT_EQ(Marker(id)->position, (Vec3{10, -5, 20}));

    auto* item = Make<TestItem>("Carried_Key");
    SubObjective* fetch = Sub("Fetch", Vec3{}, {1000});
    fetch->SetLocation(ObjectiveLocation(POSITIONTARGET_WORLDOBJECT, Vec3{}, true, 1.0f, item), true);
    fetch->Trigger();
    item->SetAvailable(false);
    EXPECT_TRUE(fetch->Process());
    EXPECT_TRUE(Shown(fetch));  // single player: still shown
    MultiplayerGame game;
    EXPECT_TRUE(fetch->Process());
    EXPECT_FALSE(Shown(fetch));
}

// Complete actions are passed over one a frame, neither run nor triggered (the first is triggered
// all the same); the last action of a finished sub-objective runs again while its objective stays
// in Main, and its marker stays away.
TEST_F(SubObjectiveTest, CompleteActionsArePassedOverAndAFinishedOneRunsItsLastAgain) {
    SubObjective* sub = Sub("Passes", Vec3{0, 0, 50}, {0, 0, 0});
    const std::vector<ObjectiveAction*> actions = sub->GetActions();
    actions[0]->SetComplete(true);
    actions[1]->SetComplete(true);
    sub->Trigger();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"trigger Passes_0"}));
    g_Log.clear();
    EXPECT_TRUE(sub->Process());  // 0 is passed over; 1 is complete: not triggered
    EXPECT_TRUE(g_Log.empty());
    EXPECT_TRUE(sub->Process());  // 1 is passed over, 2 triggered
    EXPECT_EQ(g_Log, (std::vector<std::string>{"trigger Passes_2"}));
    g_Log.clear();
    EXPECT_FALSE(sub->Process());  // 2 runs and ends: finished
    EXPECT_FALSE(Shown(sub));
    EXPECT_TRUE(sub->IsMarkerReleased());
    EXPECT_EQ(g_Log, (std::vector<std::string>{"process Passes_2"}));

    // Two sub-objectives: the finished one's last action, not marked complete, is run again
    // every frame.
    auto* objective = Make<Objective>("Two_Places");
    SubObjective* quick = Sub("Quick", Vec3{0, 0, 20}, {});
    quick->SetActions({Make<TestUnmarkedAction>("Quick_0")});
    SubObjective* slow = Sub("Slow", Vec3{0, 0, 30}, {3});
    objective->SetSubObjectives({quick, slow});
    StartLevel();  // into Main: both triggered
    g_Log.clear();
    for (int frame = 0; frame < 3; ++frame) Frame();
    EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "process Quick_0"), 3);
    EXPECT_FALSE(Shown(quick));
    EXPECT_TRUE(Shown(slow));
    EXPECT_EQ(objective->GetState(), ObjectiveState_Main::Instance());
    Frame();  // the slow one ends: Success, every marker released
    EXPECT_EQ(objective->GetState(), ObjectiveState_Success::Instance());
    EXPECT_FALSE(Shown(slow));
}

// Without actions a sub-objective shows no marker and finishes at once; with all eight markers
// taken it runs without one; a new location gives it a new marker, none takes it away.
TEST_F(SubObjectiveTest, WhatAMarkerComesToWithoutActionsWithoutRoomAndWithANewLocation) {
    SubObjective* empty = Sub("Empty", Vec3{1, 0, 1}, {});
    empty->Trigger();
    EXPECT_EQ(empty->GetLocation().markerId, -1);
    EXPECT_FALSE(empty->Process());

    for (int slot = 0; slot < HUDManager::kMarkerSlots; ++slot) HUDManager::Instance().AddMarker(Vec3{}, Vec3{});
    SubObjective* crowded = Sub("Crowded", Vec3{2, 0, 2}, {5});
    crowded->Trigger();
    EXPECT_EQ(crowded->GetLocation().markerId, -1);
    EXPECT_TRUE(crowded->Process());
    EXPECT_EQ(crowded->GetLocation().markerId, -1);
    HUDManager::Instance().HideAllMarkers();

    crowded->SetLocation(ObjectiveLocation(POSITIONTARGET_WORLDPOSITION, Vec3{7, 0, 7}, true, 1.0f, nullptr), true);
    ASSERT_TRUE(Shown(crowded));
    EXPECT_EQ(crowded->GetPosition(), (Vec3{7, 0, 7}));
    EXPECT_FALSE(crowded->IsMarkerReleased());
    crowded->SetLocation(crowded->GetLocation(), false);
    EXPECT_FALSE(Shown(crowded));
    EXPECT_EQ(crowded->GetLocation().kind, POSITIONTARGET_NONE);
    EXPECT_TRUE(crowded->Process());  // still runs, pointing nowhere
    EXPECT_FALSE(Shown(crowded));
}

TEST_F(SubObjectiveTest, TheFirstPlayersEntityIsTakenOnlyWhileItLivesAndIsAWorldObject) {
    // The application hands the record's entity over unchecked; the objectives check it, and a
    // check is kept from one frame to the next only while the entity stays and nothing dies.
    const void* given = nullptr;
    ObjectiveHooks hooks;
    hooks.firstPlayerEntity = [&given] { return given; };
    SetObjectiveHooks(hooks);
    auto* body = Make<TestPlacedObject>("Body_Tarnwick");
    auto* step = Make<TestStepAction>("Step_Tarnwick");  // an object, not a world object
    auto* other = Make<TestPlacedObject>("Body_Ostrel");

    given = body;
    EXPECT_EQ(objectivehooks::FirstPlayerEntity(), body);
    EXPECT_EQ(objectivehooks::FirstPlayerEntity(), body);  // asked again, nothing changed
    given = step;
    EXPECT_EQ(objectivehooks::FirstPlayerEntity(), nullptr);
    given = body;
    EXPECT_EQ(objectivehooks::FirstPlayerEntity(), body);
    delete other;  // a death elsewhere: the kept answer is checked again and holds
    EXPECT_EQ(objectivehooks::FirstPlayerEntity(), body);
    delete body;  // the record still names it
    EXPECT_EQ(objectivehooks::FirstPlayerEntity(), nullptr);
    auto* next = Make<TestPlacedObject>("Body_Vessany");
    given = next;
    EXPECT_EQ(objectivehooks::FirstPlayerEntity(), next);
    given = nullptr;
    EXPECT_EQ(objectivehooks::FirstPlayerEntity(), nullptr);

    // A new entity made where the dead one was: no death tells of it, and it is taken.
    constexpr std::align_val_t kAlignment{alignof(TestPlacedObject)};
    void* storage = ::operator new(sizeof(TestPlacedObject), kAlignment);
    auto* first = ::new (storage) TestPlacedObject;
    given = first;
    EXPECT_EQ(objectivehooks::FirstPlayerEntity(), first);
    first->~TestPlacedObject();
    EXPECT_EQ(objectivehooks::FirstPlayerEntity(), nullptr);
    auto* second = ::new (storage) TestPlacedObject;
    EXPECT_EQ(objectivehooks::FirstPlayerEntity(), second);
    second->~TestPlacedObject();
    ::operator delete(storage, kAlignment);
}

}  // namespace
