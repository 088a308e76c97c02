// Groups: the members a selection runs actions on, moving the group object with its members,
// switching members on without restarting those already on, leaving the group, what a fresh
// group stands on, the desired alert and mode that only quick saves carry, and a destruction
// in play that ends even when a member names another group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIActionList.h"
#include "ai/AIGroup.h"
#include "core/PQVariableEnum.h"
#include "platform/math/Math.h"
#include "tests/ai/actions/action_support.h"

namespace {

using action_test::ActionTest;
using action_test::g_Log;
using action_test::LogAction;
using action_test::Make;
using action_test::NextDrawIs;
using action_test::TestEntity;

// A group that counts its removal hook.
class CountingGroup : public AIGroup {
public:
    // Membership has two halves: the group's list and the member's own group pointer and id. Both
    // are set here, and a later test makes them disagree on purpose.
    void Join(AIEntity* entity, int32_t memberId) {
        AddMember(entity);
        entity->SetGroupAndMemberId(this, memberId);
    }
    // This counts and does not call the base version, so a list that is empty after a removal was
    // shortened outside this hook.
    void RemoveMember(AIEntity*) override { ++removals; }
    int removals = 0;
};

class AIGroupTest : public ActionTest {
protected:
    std::vector<TestEntity*> Join(CountingGroup& group, const std::vector<int32_t>& ids) {
        std::vector<TestEntity*> members;
        // There are four names, so at most four ids may be passed; a fifth would read past the
        // array.
        const char* names[] = {"Vessa_Orm", "Tull_Brand", "Quill_Hesk", "Marro_Fenn"};
        for (size_t i = 0; i < ids.size(); ++i) {
            members.push_back(Make<TestEntity>(names[i]));
            group.Join(members.back(), ids[i]);
        }
        return members;
    }
};

bool Near(const Vec3& a, const Vec3& b) {
    // The length is squared, so the limit of 1e-8 means points less than 1e-4 apart.
    return Vec3LengthSq(a - b) < 1e-8f;
}

}  // namespace

TEST_F(AIGroupTest, ASelectionRunsTheActionsOnItsMembersOnly) {
    const struct {
        const char* what;
        std::vector<int32_t> ids;
        bool all, random;
        int32_t memberId;
        // The last row's 0x60000000 is 0.375 of the 32-bit range; scaled to three members that
        // gives 1.125, so index 1.
        uint32_t draw;
        std::vector<std::string> want;
        // How many random numbers the call may use up: none for an empty group even with the
        // random flag set, and one for a random selection even when the all flag makes the pick
        // irrelevant.
        int draws;
    } cases[] = {
        {"empty group, every flag", {}, true, true, 3, 0, {}, 0},
        {"id -1 only", {-1, 0, -1, 2}, false, false, -1, 0, {"Vessa_Orm", "Quill_Hesk"}, 0},
        {"random and all", {0, 1, 2}, true, true, 7, 0x80000000u, {"Vessa_Orm", "Tull_Brand", "Quill_Hesk"}, 1},
        // The draw picks the second member; its id 5 is shared with the third.
        {"random picks an id", {0, 5, 5}, false, true, -1, 0x60000000u, {"Tull_Brand", "Quill_Hesk"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_Log.clear();
        auto* group = Make<CountingGroup>("Ridge_Band");
        const std::vector<TestEntity*> members = Join(*group, c.ids);
        auto* mark = Make<LogAction>("Mark");
        AIActionRefList actions;
        actions.Append(mark);
        NextDrawIs(c.draw);
        // The result is dropped on purpose: reading the count clears it, so the next reading
        // covers only the call under test.
        Draws();
        group->ApplyActionsToMembers(actions, c.all, c.random, c.memberId);
        EXPECT_EQ(Draws(), c.draws);
        std::vector<std::string> got;
        // Only the text after the first '<', the member's name, is compared. An entry without '<'
        // is kept whole, because npos + 1 wraps to 0.
        for (const std::string& entry : g_Log) got.push_back(entry.substr(entry.find('<') + 1));
        EXPECT_EQ(got, c.want);
        delete group;  // in play it takes its members with it
        delete mark;
    }
}

TEST_F(AIGroupTest, MovingTheGroupMovesItsMembersByTheSameOffset) {
    // The members are not deleted by hand here: the group still lists them when it goes out of
    // scope in play, and its destruction deletes them.
    CountingGroup group;
    EXPECT_TRUE(Near(group.GetPosition(), {0, 1.25f, 0}));
    const std::vector<TestEntity*> members = Join(group, {0, 1});
    members[0]->SetPosition({3, 0, 4});
    members[1]->SetPosition({-2, 1, 7});

    // Setting the position the group already has gives a zero offset, so members placed after
    // joining must stay where they are.
    group.SetPosition(group.GetPosition());
    EXPECT_TRUE(Near(members[0]->GetPosition(), {3, 0, 4}));
    EXPECT_TRUE(Near(members[1]->GetPosition(), {-2, 1, 7}));

    // The offset is the new position minus the old, (10, 0, -5), so the member at (3, 0, 4) lands
    // on (13, 0, -1).
    group.SetPosition({10, 1.25f, -5});
    EXPECT_TRUE(Near(members[0]->GetPosition(), {13, 0, -1}));
    EXPECT_TRUE(Near(members[1]->GetPosition(), {8, 1, 2}));
    EXPECT_TRUE(Near(group.GetPosition(), {10, 1.25f, -5}));
    // The box travels with the group: it reaches 5 to each side in x and z and 1.25 up and down
    // from the position, so its floor is at y = 0.
    EXPECT_TRUE(Near(group.GetWorldBox().GetMin(), {5, 0, -10}));
    EXPECT_TRUE(Near(group.GetWorldBox().GetMax(), {15, 2.5f, 0}));
}

TEST_F(AIGroupTest, SwitchingOnRestartsOnlyTheMembersThatWereOff) {
    CountingGroup group;
    const std::vector<TestEntity*> members = Join(group, {0, 1});
    members[1]->SetActive(false);
    // The counts are taken after the setup, so starts caused by creating, joining or switching off
    // do not matter.
    const int onStarts = members[0]->starts;
    const int offStarts = members[1]->starts;
    group.SetMembersActive(true);
    EXPECT_EQ(members[0]->starts, onStarts);
    EXPECT_EQ(members[1]->starts, offStarts + 1);
    EXPECT_TRUE(members[1]->IsActive());

    group.SetMembersActive(false);
    EXPECT_FALSE(members[0]->IsActive());
    EXPECT_FALSE(members[1]->IsActive());
}

TEST_F(AIGroupTest, OnlyAMemberLeavesAndRunsTheRemovalHook) {
    CountingGroup group;
    const std::vector<TestEntity*> members = Join(group, {4});
    auto* stranger = Make<TestEntity>("Pell_Stray");
    group.RemoveIfMember(stranger);
    EXPECT_EQ(group.removals, 0);
    EXPECT_EQ(group.GetMembers().size(), 1u);

    group.RemoveIfMember(members[0]);
    EXPECT_EQ(group.removals, 1);
    EXPECT_TRUE(group.GetMembers().empty());
    // Leaving clears the member's half of the link too: no group, and id -1.
    EXPECT_EQ(members[0]->GetGroup(), nullptr);
    EXPECT_EQ(members[0]->GetMemberId(), -1);

    // A member's death in play leaves the group the same way.
    auto* late = Make<TestEntity>("Ondra_Vey");
    group.Join(late, 9);
    delete late;
    EXPECT_EQ(group.removals, 2);
    EXPECT_TRUE(group.GetMembers().empty());
    delete stranger;
    // This member has left the list, so the group no longer deletes it; the stranger was never on
    // it.
    delete members[0];
}

TEST_F(AIGroupTest, TheDesiredAlertAndModeTravelOnlyInQuickSaves) {
    auto* group = Make<CountingGroup>("Ash_Circle");
    group->DeclareVariables();
    group->SetDesiredAlert(AIALERT_ATTACK);
    group->SetDesiredMode(AIMODE_FIGHTING);
    // Neither lookup is checked for null, so this may be called only after DeclareVariables has
    // built the set.
    auto text = [&](const char* name) {
        return group->GetVariableSet()->FindAs<PQVariableSet>("QUICKSAVE_AIGroup")->Find(name)->ToString();
    };
    group->WriteVariables();  // in play: the quick-save members keep their old values
    EXPECT_EQ(text("m_DesAlert"), "AIALERT_IDLE");

    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    group->WriteVariables();
    EXPECT_EQ(text("m_DesAlert"), "AIALERT_ATTACK");
    EXPECT_EQ(text("m_DesMode"), "AIMODE_FIGHTING");

    // The live values are changed so that they differ from the stored ones; otherwise a read that
    // did nothing would look the same as one that restored them.
    group->SetDesiredAlert(AIALERT_IDLE);
    group->SetDesiredMode(AIMODE_STILL);
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    group->ReadVariables();
    EXPECT_EQ(group->GetDesiredAlert(), AIALERT_IDLE);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    group->ReadVariables();
    EXPECT_EQ(group->GetDesiredAlert(), AIALERT_ATTACK);
    EXPECT_EQ(group->GetDesiredMode(), AIMODE_FIGHTING);
    // The phase belongs to the shared registry, so it is put back before the group is deleted and
    // later tests run.
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    delete group;
}

TEST_F(AIGroupTest, ADestructionInPlayDeletesEveryMemberEvenOneNamingAnotherGroup) {
    auto* other = Make<CountingGroup>("Far_Watch");
    auto* group = Make<CountingGroup>("Near_Watch");
    const std::vector<TestEntity*> members = Join(*group, {0, 1});
    // Listed here, but pointing at the other group: its death would leave the wrong list.
    members[1]->SetGroupAndMemberId(other, 3);
    // Raw pointers would dangle after the delete; a SerialPointer gives null once its object is
    // gone, so the deaths can be checked.
    const SerialPointer<TestEntity> first(members[0]), second(members[1]);
    delete group;
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(second.Get(), nullptr);
    // The second member named this group but was never on its list, so its death must not run the
    // hook here.
    EXPECT_EQ(other->removals, 0);
    delete other;
}

TEST_F(AIGroupTest, OutsidePlayTheMembersOutliveTheirGroup) {
    auto* group = Make<CountingGroup>("Cold_Band");
    const std::vector<TestEntity*> members = Join(*group, {0});
    ObjectRegistry::Instance().SetPhase(PHASE_SESSION);
    delete group;
    // Only the group's destruction has to happen outside play; the running phase is restored
    // before the member is looked up and deleted by hand.
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_NE(ObjectRegistry::Instance().FindLive(members[0]), nullptr);
    delete members[0];
}
