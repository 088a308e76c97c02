// Commanding a squad from a script: the named squad or a triggering member's, never the
// player's or a crate's; members moved between squads, refused at six, renumbered; following,
// hot spots, formation, waypoint and mode passed on; references of the wrong kind doing nothing;
// what is kept in the level's state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIHotspot.h"
#include "ai/AIWaypoint.h"
#include "ai/actions/AIActionsSquad.h"
#include "ai/humans/AIHuman.h"
#include "ai/humans/AISquad.h"
#include "player/AIPlayer.h"
#include "tests/ai/actions/action_support.h"

namespace {

using action_test::ActionTest;
using action_test::Fixture;
using action_test::Load;
using action_test::Make;
using action_test::Named;
using action_test::Object;
using action_test::Property;

class SquadActionsTest : public ActionTest {
protected:
    AIHuman* Soldier(const std::string& name) {
        auto* human = Make<AIHuman>(name);
        human->SetActive(true);
        return human;
    }
    // A squad of the count of soldiers, named after it.
    AISquad* Squad(const std::string& name, int members) {
        auto* squad = Make<AISquad>(name);
        for (int i = 0; i < members; ++i) squad->AddMember(Soldier(name + "_" + std::to_string(i)));
        return squad;
    }
    static std::vector<std::string> Roll(const AISquad& squad) {
        std::vector<std::string> names;
        for (AIHuman* member : squad.GetMembers())
            names.push_back(member->GetName() + "#" + std::to_string(member->GetSquadMemberId()));
        return names;
    }
};

}  // namespace

TEST_F(SquadActionsTest, WithoutASquadTheTriggeringMembersSquadIsCommandedAndThePlayersIsNone) {
    AISquad* squad = Squad("Ember", 2);
    auto* mode = Make<AIA_Squad_SetMode>("Ember_Move");
    mode->SetValue(AISQUADMODE_MOVING);
    auto* player = Make<AIPlayer>("Player_Hask");
    player->SetActive(true);
    // The player is in no squad; a crate or nobody is no soldier; a lone soldier has none.
    for (Abstract* by : {static_cast<Abstract*>(player), static_cast<Abstract*>(Make<Fixture>("Ember_Crate")),
                         static_cast<Abstract*>(Soldier("Ember_Loner")), static_cast<Abstract*>(nullptr)})
        mode->Run(by);
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_STILL);
    mode->Run(squad->GetMember(1));
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_MOVING);

    // A named squad is commanded whoever runs the action; a name of another kind commands nothing.
    AISquad* other = Squad("Cinder", 1);
    mode->SetValue(AISQUADMODE_FOLLOWFREE);
    mode->SetTarget(other);
    mode->Run(squad->GetMember(0));
    EXPECT_EQ(other->GetMode(), AISQUADMODE_FOLLOWFREE);
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_MOVING);
    mode->SetTarget(squad->GetMember(0));  // a soldier is no squad
    mode->SetValue(AISQUADMODE_STILL);
    mode->Run(squad->GetMember(0));
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_MOVING);
}

TEST_F(SquadActionsTest, MembersMoveBetweenSquadsAreRefusedAtSixAndAreRenumbered) {
    AISquad* ember = Squad("Ember", 3);
    AISquad* cinder = Squad("Cinder", 2);
    auto* add = Make<AIA_Squad_AddMember>("Ember_Add");
    add->SetTarget(cinder);
    add->SetSecond(ember->GetMember(1));
    add->Run(nullptr);
    EXPECT_EQ(Roll(*ember), (std::vector<std::string>{"Ember_0#0", "Ember_2#1"}));
    EXPECT_EQ(Roll(*cinder), (std::vector<std::string>{"Cinder_0#0", "Cinder_1#1", "Ember_1#2"}));

    // A seventh soldier is refused, yet has left its old squad all the same.
    AISquad* full = Squad("Ashen", 6);
    AIHuman* seventh = ember->GetMember(0);
    add->SetTarget(full);
    add->SetSecond(seventh);
    add->Run(nullptr);
    EXPECT_EQ(full->GetMemberCount(), 6);
    EXPECT_EQ(seventh->GetSquad(), nullptr);
    EXPECT_EQ(Roll(*ember), (std::vector<std::string>{"Ember_2#0"}));

    // Removing member 1 of three leaves the others numbered 0 and 1 in their old order.
    auto* remove = Make<AIA_Squad_RemoveMember>("Cinder_Remove");
    remove->SetTarget(cinder);
    remove->SetSecond(cinder->GetMember(1));
    remove->Run(nullptr);
    EXPECT_EQ(Roll(*cinder), (std::vector<std::string>{"Cinder_0#0", "Ember_1#1"}));

    // A member that is no soldier, or has gone, changes nothing.
    auto* crate = Make<Fixture>("Cinder_Crate");
    AIHuman* gone = Soldier("Cinder_Gone");
    add->SetTarget(cinder);
    for (Abstract* member : {static_cast<Abstract*>(crate), static_cast<Abstract*>(gone), static_cast<Abstract*>(nullptr)}) {
        if (member == gone) delete gone;
        add->SetSecond(member);
        add->Run(nullptr);
        remove->SetSecond(member);
        remove->Run(nullptr);
    }
    EXPECT_EQ(Roll(*cinder), (std::vector<std::string>{"Cinder_0#0", "Ember_1#1"}));
}

TEST_F(SquadActionsTest, FollowingWaypointsFormationsAndHotSpotsArePassedOnAsTheSquadTakesThem) {
    AISquad* squad = Squad("Ember", 3);
    // Following: an entity is followed; detaching a moving squad keeps it moving.
    auto* attach = Make<AIA_Squad_AttatchOnPath>("Ember_Follow");
    attach->SetTarget(squad);
    AIHuman* guide = Soldier("Ember_Guide");
    attach->SetSecond(Make<Fixture>("Ember_Cart"));  // no entity: nothing
    attach->Run(nullptr);
    EXPECT_EQ(squad->GetFollowEntity(), nullptr);
    attach->SetSecond(guide);
    attach->Run(nullptr);
    EXPECT_EQ(squad->GetFollowEntity(), guide);
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_FOLLOWONPATH);
    squad->SetMode(AISQUADMODE_MOVING);
    auto* detach = Make<AIA_Squad_Detatch>("Ember_Detach");
    detach->SetTarget(squad);
    detach->Run(nullptr);
    EXPECT_EQ(squad->GetFollowEntity(), nullptr);
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_MOVING);

    // One waypoint set twice enters the history once; a name of another kind sets nothing.
    AIWaypoint* cairn = MakeWaypoint({10, 0, 0});
    auto* point = Make<AIA_Squad_SetWayPoint>("Ember_Point");
    point->SetTarget(squad);
    point->SetValue(Make<Fixture>("Ember_Signpost"));
    point->Run(nullptr);
    EXPECT_EQ(squad->GetWaypoint(), nullptr);
    point->SetValue(cairn);
    point->Run(nullptr);
    point->Run(nullptr);
    EXPECT_EQ(squad->GetWaypoint(), cairn);
    EXPECT_EQ(squad->GetHistory().size(), 1u);

    // The count of formations is no formation: the squad keeps its own.
    auto* formation = Make<AIA_Squad_SetFormation>("Ember_Form");
    formation->SetTarget(squad);
    formation->SetValue(AISQUADFORMATION_LINE);
    formation->Run(nullptr);
    EXPECT_EQ(squad->GetFormation(), AISQUADFORMATION_LINE);
    formation->SetValue(AISQUADFORMATION_NUMTYPES__DO_NOT_USE);
    formation->Run(nullptr);
    EXPECT_EQ(squad->GetFormation(), AISQUADFORMATION_LINE);
    auto* spacing = Make<AIA_Squad_SetFormationSpacing>("Ember_Spread");
    spacing->SetTarget(squad);
    spacing->SetValue(2.5f);
    spacing->Run(nullptr);
    EXPECT_EQ(squad->GetFormationSpacing(), 2.5f);

    // Three members, two free hot spots in range: the first two get one each, the third none.
    std::vector<AIHotspot*> spots;
    for (const Vec3& at : {Vec3{1, 0, 0}, Vec3{-1, 0, 0}}) {
        spots.push_back(Make<AIHotspot>("Ember_Post"));
        spots.back()->SetType(AIHST_ANY);
        spots.back()->SetPosition(at);
    }
    auto* hotSpots = Make<AIA_Squad_GoToHotSpots>("Ember_Posts");
    hotSpots->SetTarget(squad);
    hotSpots->SetValue(AIHST_ANY, 5.0f);
    hotSpots->Run(nullptr);
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_GOTOHOTSPOTS_DONTUSE);
    EXPECT_NE(squad->GetMemberHotSpot(0), nullptr);
    EXPECT_NE(squad->GetMemberHotSpot(1), nullptr);
    EXPECT_NE(squad->GetMemberHotSpot(0), squad->GetMemberHotSpot(1));
    EXPECT_EQ(squad->GetMemberHotSpot(2), nullptr);
    squad->SetMode(AISQUADMODE_STILL);  // lets them go
    for (AIHotspot* spot : spots) delete spot;
}

TEST_F(SquadActionsTest, WhatIsKeptInTheLevelsState) {
    const struct {
        const char* cls;
        const char* properties;
        int storage;
    } cases[] = {
        {"AIA_Squad_AddMember", "", 1},
        {"AIA_Squad_AttatchOnPath", "", 1},
        {"AIA_Squad_SaySpeechBank", "", 1},
        {"AIA_Squad_RemoveMember", "", 0},
        {"AIA_Squad_RemoveMember", "\tMember: { \"Ember_Keeper\" }\n", 1},
        {"AIA_Squad_Detatch", "", 0},
        {"AIA_Squad_GoToHotSpots", "\tSquad: { \"Ember_Keeper\" }\n", 1},
        {"AIA_Squad_SetMode", "\tTarget: { \"Ember_Nobody\" }\n", 0},
        {"AIA_Squad_SetWayPoint", "\tTarget: { \"Ember_Keeper\" }\n", 1},
    };
    Soldier("Ember_Keeper");
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "Ember_Kept" + std::to_string(n++);
        Load(Object(c.cls, name, c.properties));
        auto* action = Named<AIAction>(name);
        ASSERT_NE(action, nullptr) << c.cls;
        EXPECT_EQ(action->GetStorageClass(), c.storage) << c.cls << " " << c.properties;
    }
}
