// Actions run on the members of a group: which members the selection picks (all, a random one
// by its quarter of the draw, those of an id), each member the triggerer of its runs, the
// triggerer's own group without a target group, and a walk that survives an action changing
// the membership.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/actions/AIActionsControl.h"
#include "tests/ai/actions/action_support.h"

namespace {

using action_test::ActionTest;
using action_test::g_Log;
using action_test::Load;
using action_test::Make;
using action_test::Named;
using action_test::NextDrawIs;
using action_test::Object;
using action_test::Property;
using action_test::TestEntity;
using action_test::TestGroup;

// Takes another member out of its group the moment it runs, as a squad's removal does.
class DropMember : public AIAction {
public:
    void Execute(Abstract*) override {
        if (auto* member = ObjectRegistry::Instance().FindLiveAs<AIEntity>(dropped))
            if (AIGroup* group = member->GetGroup()) group->RemoveIfMember(member);
    }
    Abstract* dropped = nullptr;
};

// Deletes another member at once.
class KillMember : public AIAction {
public:
    void Execute(Abstract*) override { delete ObjectRegistry::Instance().FindLive(killed); }
    Abstract* killed = nullptr;
};

class GroupActionsTest : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        m_Group = Make<TestGroup>("Group_Ridge");
        // Four members of the ids 0, 2, 2 and 5... unless a case says otherwise.
        const char* names[] = {"Member_Ansel", "Member_Brisa", "Member_Corvin", "Member_Dace"};
        for (int i = 0; i < 4; ++i) m_Members.push_back(Make<TestEntity>(names[i]));
    }
    void Join(const std::vector<int32_t>& ids) {
        for (size_t i = 0; i < ids.size(); ++i) m_Group->Add(m_Members[i], ids[i]);
    }
    // The names the log holds for the members that received the action "Mark".
    static std::vector<std::string> Marked() {
        std::vector<std::string> members;
        for (const std::string& entry : g_Log) members.push_back(entry.substr(entry.find('<') + 1));
        return members;
    }

    TestGroup* m_Group = nullptr;
    std::vector<TestEntity*> m_Members;
};

}  // namespace

TEST_F(GroupActionsTest, TheSelectionPicksItsMembersAndEachIsTheTriggerer) {
    const struct {
        const char* what;
        std::vector<int32_t> ids;  // of the members that join, in order
        bool all, random;
        int32_t memberId;
        uint32_t draw;  // the draw a random choice gets
        std::vector<std::string> want;
        int draws;
    } cases[] = {
        {"all members", {0, 2, 2, 5}, true, false, -1, 0, {"Member_Ansel", "Member_Brisa", "Member_Corvin", "Member_Dace"}, 0},
        {"id 2", {0, 2, 2, 5}, false, false, 2, 0, {"Member_Brisa", "Member_Corvin"}, 0},
        {"id -1 by default", {0, 2, 2, 5}, false, false, -1, 0, {}, 0},
        // A random member of four different ids: each takes its quarter of the draw's range.
        {"random, first quarter", {0, 1, 2, 3}, false, true, -1, 0x00000000u, {"Member_Ansel"}, 1},
        {"random, end of the first", {0, 1, 2, 3}, false, true, -1, 0x3fffffffu, {"Member_Ansel"}, 1},
        {"random, second quarter", {0, 1, 2, 3}, false, true, -1, 0x40000000u, {"Member_Brisa"}, 1},
        {"random, third quarter", {0, 1, 2, 3}, false, true, -1, 0xbfffffffu, {"Member_Corvin"}, 1},
        {"random, last quarter", {0, 1, 2, 3}, false, true, -1, 0xc0000000u, {"Member_Dace"}, 1},
        {"random, end of the range", {0, 1, 2, 3}, false, true, -1, 0xffffffffu, {"Member_Dace"}, 1},
        // A random member shares its id with others: they all receive the actions.
        {"random, a shared id", {0, 2, 2, 5}, false, true, -1, 0x40000000u, {"Member_Brisa", "Member_Corvin"}, 1},
        {"random and all", {0, 1, 2, 3}, true, true, -1, 0x00000000u, {"Member_Ansel", "Member_Brisa", "Member_Corvin", "Member_Dace"}, 1},
        {"an empty group", {}, true, true, -1, 0, {}, 0},
    };
    Load(Object("LogAction", "Mark") +
         Object("AIA_Group_ApplyActions", "Apply", Property("Target_Group", "Group_Ridge") + "\tActions: { [ \"Mark\" ] }\n"));
    auto* apply = Named<AIA_Group_ApplyActions>("Apply");
    ASSERT_NE(apply, nullptr);
    EXPECT_EQ(apply->GetStorageClass(), GameObject::STORAGE_STATIC_REREAD);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_Log.clear();
        for (TestEntity* member : m_Members) m_Group->RemoveIfMember(member);
        Join(c.ids);
        if (c.random) NextDrawIs(c.draw);
        Draws();
        apply->SetSelection(c.all, c.random, c.memberId);
        apply->Run(m_Members[0]);  // a triggerer that is itself a member changes nothing
        EXPECT_EQ(Marked(), c.want);
        EXPECT_EQ(Draws(), c.draws);
    }
}

TEST_F(GroupActionsTest, WithoutATargetGroupTheTriggerersGroupReceivesTheActions) {
    Join({0, 2, 2, 5});
    Load(Object("LogAction", "Mark") +
         Object("AIA_Group_ApplyActions", "Apply", "\tAll_Members: { \"1\" }\n\tActions: { [ \"Mark\" ] }\n"));
    auto* apply = Named<AIAction>("Apply");
    EXPECT_EQ(apply->GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);
    apply->Run(m_Members[2]);
    EXPECT_EQ(Marked().size(), 4u);
    // No triggerer, one in no group, one that is no entity, a group that is gone: nothing.
    g_Log.clear();
    auto* loner = Make<TestEntity>("Loner");
    auto* post = Make<action_test::Fixture>("Post");
    apply->Run(nullptr);
    apply->Run(loner);
    apply->Run(post);
    delete m_Group;  // its members go with it
    EXPECT_EQ(Named<TestEntity>("Member_Ansel"), nullptr);
    apply->Run(loner);
    EXPECT_TRUE(g_Log.empty());
}

// A listed action takes a later member out of the group, another deletes one: the walk goes on
// over those still alive and still members.
TEST_F(GroupActionsTest, TheWalkSurvivesAnActionThatChangesTheMembership) {
    Join({0, 0, 0, 0});
    auto* drop = Make<DropMember>("Drop");
    drop->dropped = m_Members[1];
    auto* kill = Make<KillMember>("Kill");
    kill->killed = m_Members[2];
    Load(Object("LogAction", "Mark"));
    AIA_Group_ApplyActions* apply = Make<AIA_Group_ApplyActions>("Apply");
    apply->SetGroup(m_Group);
    apply->SetSelection(true, false, -1);
    apply->GetActions().Append(drop);
    apply->GetActions().Append(kill);
    apply->GetActions().Append(Named<AIAction>("Mark"));
    apply->Run(nullptr);
    EXPECT_EQ(Marked(), (std::vector<std::string>{"Member_Ansel", "Member_Dace"}));
    EXPECT_FALSE(m_Group->IsMember(m_Members[1]));
    EXPECT_EQ(m_Members[1]->GetGroup(), nullptr);
    EXPECT_EQ(m_Members[1]->GetMemberId(), -1);
    EXPECT_EQ(m_Group->GetMembers().size(), 2u);  // the deleted member left as it died
}
