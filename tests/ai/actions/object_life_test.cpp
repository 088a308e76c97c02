// Removing objects and switching their per-frame work from a script: the deletions wait for the
// next processing of the event queue (in the same frame when the action runs from the queue),
// spare the player and cameras, take a group's members with it, survive a quick save, and the
// switches reach a squad's own work or every member of a spawn group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/objects/EventDeleteAbstract.h"
#include "ai/actions/AIActionsObjectLife.h"
#include "packages/CompressedScript.h"
#include "tests/ai/actions/action_support.h"
#include "tests/game/save_support.h"

namespace {

using action_test::ActionTest;
using action_test::Fixture;
using action_test::Make;
using action_test::Named;
using action_test::TestEntity;
using action_test::TestGroup;
using action_test::TestSquad;

TestEntity* MakeEntity(const std::string& name, eAITypeID kind) {
    auto* entity = new TestEntity(kind);
    entity->SetName(name);
    return entity;
}

class ObjectLifeTest : public ActionTest {
protected:
    static bool Lives(const std::string& name) { return Named<Abstract>(name) != nullptr; }
};

}  // namespace

TEST_F(ObjectLifeTest, ADeleteWaitsForTheQueueAndSparesThePlayerAndCameras) {
    const struct {
        const char* what;
        eAITypeID kind;      // of the object, AITYPEID_NULL for a world object that is no entity
        bool asTarget;       // named as "Target", or run by it as the triggerer
        bool deleted;
    } cases[] = {
        {"a bug that triggers it", AITYPEID_BUG, false, true},
        {"the player that triggers it", AITYPEID_PLAYER, false, false},
        {"a camera as its target", AITYPEID_CAMERA, true, false},
        {"a model as its target", AITYPEID_NULL, true, true},
        {"a soldier as its target", AITYPEID_HUMAN, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Abstract* object = c.kind == AITYPEID_NULL ? static_cast<Abstract*>(Make<Fixture>("Object"))
                                                   : MakeEntity("Object", c.kind);
        auto* remove = Make<AIA_Delete>("Remove");
        if (c.asTarget) remove->SetTarget(object);
        remove->Run(c.asTarget ? nullptr : object);
        remove->Run(c.asTarget ? nullptr : object);  // a second deletion of it is safe
        EXPECT_TRUE(Lives("Object"));                // nothing is deleted during the action
        Frame();
        EXPECT_EQ(Lives("Object"), !c.deleted);
        EXPECT_TRUE(EventQueue::Instance().IsEmpty());
        delete Named<Abstract>("Object");
        delete remove;
    }
    // The session, which a level may name, is no level object: it stays.
    auto* remove = Make<AIA_Delete>("Remove");
    remove->SetTarget(&Session());
    remove->Run(nullptr);
    Frame();
    EXPECT_NE(GameSession::GetCurrent(), nullptr);
}

// Run from a delayed action's event, the deletion happens in that same processing of the queue.
TEST_F(ObjectLifeTest, ADeleteRunFromTheQueueDeletesInTheSameFrame) {
    Make<Fixture>("Rubble");
    auto* remove = Make<AIA_Delete>("Remove");
    remove->SetTarget(Named<Abstract>("Rubble"));
    remove->SetDelays(0.5, 0.0);
    remove->Run(nullptr);
    int frames = 0;
    double fired = 0.0;
    while (Lives("Rubble") && frames < 60) {
        Frame();
        ++frames;
        if (!Lives("Rubble")) fired = Session().GetClock().GetGameTime();
    }
    EXPECT_FALSE(Lives("Rubble"));
    // The first frame past the delay is the frame of the deletion.
    EXPECT_GE(fired, 0.5);
    EXPECT_LT(fired, 0.5 + 1.0 / 60.0 + 1e-9);
}

TEST_F(ObjectLifeTest, DeletingAGroupDeletesItsMembers) {
    auto* group = Make<TestGroup>("SpawnGroup_Brood");
    for (int i = 0; i < 3; ++i) group->Add(MakeEntity("Brood_" + std::to_string(i), AITYPEID_BUG), i);
    auto* loner = MakeEntity("Loner", AITYPEID_BUG);
    auto* remove = Make<AIA_DeleteGroup>("RemoveGroup");
    remove->Run(loner);  // in no group: nothing
    remove->Run(nullptr);
    EXPECT_TRUE(EventQueue::Instance().IsEmpty());
    remove->Run(Named<TestEntity>("Brood_1"));  // its own group
    Frame();
    EXPECT_FALSE(Lives("SpawnGroup_Brood"));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Lives("Brood_" + std::to_string(i)));
    EXPECT_TRUE(Lives("Loner"));
    // A target of any kind is deleted, the player too: only the delete action spares it.
    auto* player = MakeEntity("Player", AITYPEID_PLAYER);
    remove->SetTarget(player);
    remove->Run(nullptr);
    Frame();
    EXPECT_FALSE(Lives("Player"));
}

TEST_F(ObjectLifeTest, TheSwitchesReachASquadsOwnWorkOrEveryMemberOfAGroup) {
    auto* squad = Make<TestSquad>("Squad_Ridge");
    auto* group = Make<TestGroup>("SpawnGroup_Brood");
    std::vector<TestEntity*> soldiers, bugs;
    for (int i = 0; i < 2; ++i) {
        soldiers.push_back(MakeEntity("Soldier_" + std::to_string(i), AITYPEID_HUMAN));
        squad->Add(soldiers.back(), i);
        bugs.push_back(MakeEntity("Bug_" + std::to_string(i), AITYPEID_BUG));
        group->Add(bugs.back(), i);
    }
    auto* off = Make<AIA_SetInactive>("Off");
    auto* on = Make<AIA_SetActive>("On");
    off->SetTarget(squad);
    off->Run(nullptr);
    EXPECT_FALSE(squad->IsActive());
    for (TestEntity* soldier : soldiers) EXPECT_TRUE(soldier->IsActive());  // the squad only

    off->SetTarget(group);
    off->Run(nullptr);
    for (TestEntity* bug : bugs) EXPECT_FALSE(bug->IsActive());
    bugs[1]->SetActive(true);  // already on: switched on again, it starts no second time
    const int starts[] = {bugs[0]->starts, bugs[1]->starts};
    on->SetTarget(group);
    on->Run(nullptr);
    EXPECT_TRUE(bugs[0]->IsActive() && bugs[1]->IsActive());
    EXPECT_EQ(bugs[0]->starts, starts[0] + 1);
    EXPECT_EQ(bugs[1]->starts, starts[1]);

    // Without a target the triggerer is switched; what has no per-frame work is left alone.
    off->SetTarget(nullptr);
    off->Run(soldiers[0]);
    EXPECT_FALSE(soldiers[0]->IsActive());
    off->Run(Make<Fixture>("Post"));
}

namespace {

// A quick save between the delete and the next processing of the queue.
class ObjectLifeSaveTest : public save_test::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        Session().CreateRootContext();
    }
};

// A world object a save keeps.
class SavedRubble : public WorldObject {
    PQ_DECLARE_CLASS(SavedRubble)
};

}  // namespace

PQ_REGISTER_BUILDER(SavedRubble);

TEST_F(ObjectLifeSaveTest, ASaveTakenBeforeTheQueueRanDeletesTheObjectOnceLoaded) {
    const std::string state = m_Saves + "/State";
    Make<SavedRubble>("Rubble")->SetStorageClass(GameObject::STORAGE_INSTANCE);
    auto* remove = Make<AIA_Delete>("Remove");
    remove->SetTarget(Named<Abstract>("Rubble"));
    remove->Run(nullptr);
    ASSERT_TRUE(Session().SaveState(state));
    FileDataRef saved = OpenCompressedScript(state);
    ASSERT_TRUE(saved);
    const std::string text(reinterpret_cast<const char*>(saved->GetData()), saved->GetSize());
    saved.Reset();
    const size_t event = text.find("class_EventDeleteAbstract:");
    ASSERT_NE(event, std::string::npos) << text;
    const std::string record = text.substr(event, text.find("\n}\n", event) - event);
    EXPECT_NE(record.find("EventTime: { \"0\" }"), std::string::npos) << record;
    EXPECT_NE(record.find("m_pAbstract: { \"Rubble\" }"), std::string::npos) << record;

    // The queue runs, then the save is loaded: the rubble comes back with its deletion.
    EventQueue::Instance().Process();
    ASSERT_FALSE(Named<Abstract>("Rubble"));
    ASSERT_TRUE(Session().ReadStateFile(state));
    ASSERT_NE(Named<SavedRubble>("Rubble"), nullptr);
    EventQueue::Instance().Process();
    EXPECT_EQ(Named<SavedRubble>("Rubble"), nullptr);
    EXPECT_TRUE(EventQueue::Instance().IsEmpty());
}
