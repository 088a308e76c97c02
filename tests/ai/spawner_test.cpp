// Spawners: one call empties a zero-delay spawner (as a loop, bounded per call), delays queue
// one spawn per creation and none after the last, a template without a clone operation is
// copied by class name with its values, the six draws of a spawn point, the client that only
// replays the server's spawns and the replay records it refuses; the kinds' switches, the
// "SpawnGroup" that moves a spawner between lists, and squads spawned in formation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "ai/humans/AIHuman.h"
#include "ai/humans/AISquad.h"
#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "game/objects/GameObjectList.h"
#include "tests/ai/spawn_support.h"

namespace {

using action_test::Load;
using action_test::Make;
using action_test::Named;
using action_test::Object;
using action_test::Property;
using spawn_test::NextDrawsAre;
using spawn_test::SpawnTest;

// Gives each test a group without limits and a template entity. An AISpawner creates nothing
// without a group, so most tests attach theirs to m_Group, start the group and then compare its
// live members with the count left in the spawner.
class SpawnerTest : public SpawnTest {
protected:
    void SetUp() override {
        SpawnTest::SetUp();
        m_Group = Make<AISpawnGroup>("Kiln_Brood");
        // The three limits are the live members, the wave size and the low-rate limit; -1 turns
        // each off. How many entities appear then depends on the spawner's own count.
        m_Group->SetLimits(-1, -1, -1);
        m_Group->SetRespawnDelays(0, 0);
        m_Template = Template("Kiln_Grub");
    }
    AISpawnGroup* m_Group = nullptr;
    AITestEntity* m_Template = nullptr;
};

}  // namespace

TEST_F(SpawnerTest, ZeroDelaysEmptyTheSpawnerInOneCallAndALargeCountWaitsInTheQueue) {
    // One call makes at most 256 entities. A count of 1000 therefore leaves 744 to a queued event,
    // while a zero or negative count makes nothing and queues nothing.
    const struct {
        int32_t total;
        size_t made;    // by the one call
        size_t queued;  // spawns left waiting, due now
    } cases[] = {
        {3, 3, 0},
        {1, 1, 0},
        {0, 0, 0},
        {-4, 0, 0},
        {1000, 256, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        // An event left from an earlier case would be counted by Queued() and run by RunDue().
        EventQueue::Instance().Clear();
        auto* group = Make<AISpawnGroup>("Kiln_Swarm");
        group->SetLimits(-1, -1, -1);
        AISpawner* spawner = Spawner("Kiln_Vent", group, m_Template, c.total);
        // The argument says whether the start comes from spotting; false is a start by script.
        group->StartSpawning(false);
        EXPECT_EQ(Members(*group).size(), c.made);
        EXPECT_EQ(Queued(), c.queued);
        if (c.queued) {
            // The rest is due at the present game time, so splitting the work costs the player no
            // delay.
            EXPECT_EQ(EventQueue::Instance().GetFirst()->GetFireTime(), Now());
            EXPECT_EQ(spawner->GetTotalNumber(), c.total - 256);
            RunDue();  // the queue goes on in bounded steps, at the same game time
            EXPECT_EQ(Members(*group).size(), size_t(c.total));
            EXPECT_EQ(spawner->GetTotalNumber(), 0);
        }
        ObjectRegistry::Instance().SetPhase(PHASE_SESSION);  // keep the members out of the way
        delete group;
        delete spawner;
        // The next case has to spawn in play again, so the phase must not stay at the one used for
        // the deletions.
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }
}

// The first entity comes with the start itself, without a delay. After that each creation queues
// the next one, until the third uses up the count and leaves the queue empty.
TEST_F(SpawnerTest, DelaysQueueOneSpawnPerCreationAndNoneAfterTheLast) {
    AISpawner* spawner = Spawner("Kiln_Flue", m_Group, m_Template, 3);
    spawner->SetSpawnDelays(2, 5);
    m_Group->StartSpawning(false);
    for (int made = 1; made <= 3; ++made) {
        SCOPED_TRACE(made);
        EXPECT_EQ(Members(*m_Group).size(), size_t(made));
        if (made == 3) {
            EXPECT_EQ(Queued(), 0u);
            // RunNext reads the first queued event without a check, so the loop has to leave
            // before calling it on an empty queue.
            break;
        }
        ASSERT_EQ(Queued(), 1u);
        // Measured from the present clock, since RunNext moves it to the event's time in every
        // round. The wait is random between 2 and 5, and the small margins allow for rounding.
        const double due = EventQueue::Instance().GetFirst()->GetFireTime() - Now();
        EXPECT_GE(due, 2.0 - 1e-5);
        EXPECT_LE(due, 5.0 + 1e-5);
        RunNext();
    }
}

TEST_F(SpawnerTest, ATemplateWithoutACloneIsBuiltByClassNameWithItsValues) {
    // These two values are set on the template so that finding them in the copy shows that its
    // values were carried over, not just its class.
    m_Template->SetVulnerability(0.25f);
    m_Template->SetCheckGradient(false);
    AISpawner* spawner = Spawner("Kiln_Mouth", m_Group, m_Template, 1);
    spawner->SetNextWaypoint(MakeWaypoint({5, 0, 5}));
    m_Group->StartSpawning(false);
    const std::vector<AIEntity*> members = Members(*m_Group);
    ASSERT_EQ(members.size(), 1u);
    // The cast succeeds only if the copy was built as the template's own class and not as a plain
    // AIEntity.
    auto* copy = dynamic_cast<AITestEntity*>(members[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, m_Template);
    EXPECT_FLOAT_EQ(copy->GetVulnerability(), 0.25f);
    EXPECT_FALSE(copy->GetCheckGradient());
    // The template is an inactive dummy, yet these two states must not travel with its other
    // values: the copy has to take part in play.
    EXPECT_FALSE(copy->IsDummy());
    EXPECT_TRUE(copy->IsActive());
    EXPECT_EQ(copy->GetNextWaypoint(), spawner->GetNextWaypoint());
    // The copy heads for the spawner's waypoint but has come from none.
    EXPECT_EQ(copy->GetPrevWaypoint(), nullptr);
    EXPECT_EQ(copy->GetGroup(), m_Group);
    // The group numbers its members from 0, so its first one has id 0.
    EXPECT_EQ(copy->GetMemberId(), 0);
    // The template stays an inactive dummy.
    EXPECT_TRUE(m_Template->IsDummy());
    EXPECT_FALSE(m_Template->IsActive());
}

// Fixes the order in which the generator is used. Another order would still give valid points, but
// the same draws would then lead to different places and angles.
TEST_F(SpawnerTest, APointTakesSixDrawsAnglesFirstThenZYX) {
    const uint32_t kLow = 0, kHigh = 0xFFFFFFFFu, kHalf = 0x80000000u;
    // These stand for the bottom, the top and the middle of a range. In the box from (0, 0, 0) to
    // (10, 4, 10) they give x and z of 1, 9 and 5, and y of 0, 3 and 1.5: the sides are drawn in
    // by one unit and so is the top, but not the floor.
    const struct {
        const char* what;
        // The third case tells the axes apart: its last three draws are low, high and half, which
        // give z = 1, y = 3 and x = 5. In the last case pitch is 10 with a range of 20, so the low
        // draw gives 10 - 10 = 0, and heading is 0 with a range of 40, so the high draw gives 20.
        std::vector<uint32_t> draws;  // pitch, heading, roll, z, y, x
        Vec3 angleDegrees, rangeDegrees;
        Vec3 wantPosition;
        Vec3 wantAngles;  // radians
    } cases[] = {
        {"lowest draws", {kLow, kLow, kLow, kLow, kLow, kLow}, {0, 0, 0}, {0, 0, 0}, {1, 0, 1}, {0, 0, 0}},
        {"highest draws", {kHigh, kHigh, kHigh, kHigh, kHigh, kHigh}, {0, 0, 0}, {0, 0, 0}, {9, 3, 9}, {0, 0, 0}},
        {"z, y and x in that order", {kHalf, kHalf, kHalf, kLow, kHigh, kHalf}, {0, 0, 0}, {0, 0, 0}, {5, 3, 1}, {0, 0, 0}},
        {"heading 90, no range", {kLow, kHigh, kLow, kHalf, kHalf, kHalf}, {0, 90, 0}, {0, 0, 0}, {5, 1.5f, 5},
         {0, 90.0f * 0.017452007f, 0}},
        {"ranges spread around the angle", {kLow, kHigh, kHalf, kHalf, kHalf, kHalf}, {10, 0, 0}, {20, 40, 6},
         {5, 1.5f, 5}, {0, 20.0f * 0.017452007f, 0}},
    };
    // The group is never started here; PickSpawnPoint is called directly and the count of 1 plays
    // no part.
    AISpawner* spawner = Spawner("Kiln_Grate", m_Group, m_Template, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is in degrees, but the setter takes radians, the angles first and then the
        // full widths of their ranges.
        spawner->SetSpawnAngles({c.angleDegrees.x * AISpawnerBase::kRadiansPerDegree,
                                 c.angleDegrees.y * AISpawnerBase::kRadiansPerDegree,
                                 c.angleDegrees.z * AISpawnerBase::kRadiansPerDegree},
                                {c.rangeDegrees.x * AISpawnerBase::kRadiansPerDegree,
                                 c.rangeDegrees.y * AISpawnerBase::kRadiansPerDegree,
                                 c.rangeDegrees.z * AISpawnerBase::kRadiansPerDegree});
        // Replaces the whole generator state, so a case does not depend on how many draws the ones
        // before it took.
        NextDrawsAre(c.draws);
        // Discards the count so far; the check after the pick must see the pick's own draws alone.
        Draws();
        Vec3 position, angles;
        spawner->PickSpawnPoint(position, angles);
        // All six draws are taken even where a range is zero, as in the first four cases, so the
        // ranges do not shift the sequence.
        EXPECT_EQ(Draws(), 6);
        EXPECT_NEAR(position.x, c.wantPosition.x, 1e-4f);
        EXPECT_NEAR(position.y, c.wantPosition.y, 1e-4f);
        EXPECT_NEAR(position.z, c.wantPosition.z, 1e-4f);
        EXPECT_NEAR(angles.x, c.wantAngles.x, 1e-5f);
        EXPECT_NEAR(angles.y, c.wantAngles.y, 1e-5f);
        EXPECT_NEAR(angles.z, c.wantAngles.z, 1e-5f);
    }
}

TEST_F(SpawnerTest, TheAnglesReadAsDegreesOver57Point3AndWriteBack) {
    Load(Object("AISpawner", "Kiln_Rim",
                "\tSpawn_Angle:\n\t{\n\t\tHeading: { \"90\" }\n\t}\n\tSpawn_Angle_Range:\n\t{\n\t\tPitch: { \"30\" }\n\t}\n"
                "\tTotal_Number: { \"4\" }\n"));
    auto* spawner = Named<AISpawner>("Kiln_Rim");
    ASSERT_NE(spawner, nullptr);
    // 90 / 57.3 is about 1.57068, while a quarter turn is about 1.57080. The comparison is tight
    // enough to fail if the conversion used the exact value of pi.
    EXPECT_FLOAT_EQ(spawner->GetSpawnAngles().y, 90.0f * 0.017452007f);
    EXPECT_FLOAT_EQ(spawner->GetSpawnAngleRanges().x, 30.0f * 0.017452007f);
    EXPECT_EQ(spawner->GetTotalNumber(), 4);
    // Left out of the file, the delays read as 0.
    EXPECT_EQ(spawner->GetSpawnDelayMin(), 0.0f);
    spawner->WriteVariables();
    const std::string heading =
        spawner->GetVariableSet()->FindAs<PQVariableSet>("Spawn_Angle")->Find("Heading")->ToString();
    // The value has gone from text to radians and back to text, so it is compared with a tolerance
    // and not as a string.
    EXPECT_NEAR(std::stof(heading), 90.0f, 1e-3f);
}

// An unchanged count is the sign that nothing was spawned. Both StartSpawning and Spawn are tried,
// so neither way in gets past the missing group.
TEST_F(SpawnerTest, APlainSpawnerAndAnUngroupedOneNeverSpawn) {
    auto* plain = Make<AISpawnerBase>("Kiln_Plain");
    plain->AddTemplate(m_Template);
    plain->SetSpawnDelays(0, 0);
    plain->StartSpawning();
    plain->Spawn();
    // The count was never set, so 1 is what a new spawner starts with.
    EXPECT_EQ(plain->GetTotalNumber(), 1);

    // With a null group the helper neither sets a group nor enters the spawner in one's list.
    AISpawner* loose = Spawner("Kiln_Loose", nullptr, m_Template, 2);
    loose->StartSpawning();
    loose->Spawn();
    EXPECT_EQ(loose->GetTotalNumber(), 2);
    // Its start and stop are no switch: a stop does not keep its group from spawning.
    AISpawner* grouped = Spawner("Kiln_Held", m_Group, m_Template, 1);
    grouped->StopSpawning();
    m_Group->StartSpawning(false);
    // The group's start reached the spawner in spite of the earlier stop and used up its single
    // entity.
    EXPECT_EQ(grouped->GetTotalNumber(), 0);
}

TEST_F(SpawnerTest, ASpawnerDeletedWhileItsSpawnWaitsMakesTheEventDoNothing) {
    AISpawner* spawner = Spawner("Kiln_Shaft", m_Group, m_Template, 3);
    spawner->SetSpawnDelays(1, 1);
    m_Group->StartSpawning(false);
    ASSERT_EQ(Queued(), 1u);
    // Taken before the deletion, while the event is known to be in the queue.
    const double due = EventQueue::Instance().GetFirst()->GetFireTime();
    delete spawner;
    EventQueue::Instance().ProcessUntil(due);
    // The one member comes from the immediate spawn at the start. The waiting event must find its
    // spawner gone, add nothing and queue no successor.
    EXPECT_EQ(Members(*m_Group).size(), 1u);
    EXPECT_EQ(Queued(), 0u);
}

TEST_F(SpawnerTest, AClientOnlyReplaysTheServersSpawnsByTheirRecords) {
    AISpawner* spawner = Spawner("Kiln_Replay", m_Group, m_Template, 5);
    // Its existence is enough to make this session a client, and it lasts to the end of the test.
    // The start that follows therefore creates nothing and leaves the count at 5.
    MultiplayerClientGame client;
    m_Group->StartSpawning(false);
    EXPECT_TRUE(Members(*m_Group).empty());
    EXPECT_EQ(spawner->GetTotalNumber(), 5);

    // Builds a record as it would arrive from the server, including malformed ones.
    auto record = [](int32_t index, const std::string& name, bool terminated = true) {
        SpawnReplayRecord r;
        r.templateIndex = index;
        // The name field has a fixed size, so no more than that is copied.
        std::memcpy(r.name.data(), name.data(), std::min(name.size(), r.name.size()));
        // Fills the whole field, leaving no zero byte to end the name. A reader that looked for
        // the end would run past the field.
        if (!terminated) std::memset(r.name.data(), 'q', r.name.size());
        return r;
    };
    // The spawner has one template, so index 0 is the only valid one; 1 and -1 test both sides of
    // the list.
    const struct {
        const char* what;
        SpawnReplayRecord record;
        const char* want;  // the copy's name, or none
    } cases[] = {
        {"accepted", record(0, "Kiln_Grub_Srv_7"), "Kiln_Grub_Srv_7"},
        {"index past the list", record(1, "Kiln_Grub_Srv_8"), nullptr},
        {"negative index", record(-1, "Kiln_Grub_Srv_9"), nullptr},
        {"name without its end", record(0, "", false), nullptr},
        {"empty name", record(0, ""), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both numbers are taken anew in each round because the accepted record changes them for
        // the cases after it.
        const size_t before = Members(*m_Group).size();
        const int32_t left = spawner->GetTotalNumber();
        spawner->AddReplayRecord(c.record);
        spawner->ReplaySpawns();
        // A refused record is dropped like an accepted one. Were it kept, it would be tried again
        // at the next replay.
        EXPECT_EQ(spawner->GetReplayCount(), 0u);
        if (c.want) {
            ASSERT_EQ(Members(*m_Group).size(), before + 1);
            // The copy bears the name sent by the server, not one made up on the client.
            EXPECT_EQ(Members(*m_Group).back()->GetName(), c.want);
            EXPECT_EQ(spawner->GetTotalNumber(), left - 1);
        } else {
            EXPECT_EQ(Members(*m_Group).size(), before);
            EXPECT_EQ(spawner->GetTotalNumber(), left);
        }
    }
    // A replay queues no follow-up spawn, although the count is not used up: the next one has to
    // come from another record.
    EXPECT_EQ(Queued(), 0u);
}

TEST_F(SpawnerTest, AServerGivesEachCopyANetworkedPlace) {
    // Has to exist before the spawner registers, since registration is what gives the spawner its
    // index in this game.
    MultiplayerServerGame server;
    AISpawner* spawner = Spawner("Kiln_Served", m_Group, m_Template, 2);
    spawner->RegisterWithNetworkGame();
    EXPECT_EQ(spawner->GetNetworkIndex(), 0);
    EXPECT_EQ(server.GetSpawnerById(0), spawner);
    // One spawner is registered, so 1 is just past the end; this and the negative id must give
    // null.
    EXPECT_EQ(server.GetSpawnerById(1), nullptr);
    EXPECT_EQ(server.GetSpawnerById(-1), nullptr);
    m_Group->StartSpawning(false);
    for (AIEntity* member : Members(*m_Group)) EXPECT_TRUE(server.HasNetEntity(member));
    // Exactly the two copies are counted, so the template itself has not been given a place.
    EXPECT_EQ(server.GetNetEntityCount(), 2u);
}

// Unlike AISpawner, this kind works without a group and has a real on and off state. Starting it
// spawns at once, from 5 to 4, and queues the next spawn.
TEST_F(SpawnerTest, ASwitchedSpawnerStartsOnceAndAStopEndsItsChain) {
    auto* vehicle = Make<AISpawnerVehicle>("Kiln_Cart");
    vehicle->AddTemplate(m_Template);
    vehicle->SetTotalNumber(5);
    vehicle->SetSpawnDelays(3, 3);
    vehicle->StartSpawning();
    EXPECT_EQ(vehicle->GetTotalNumber(), 4);
    EXPECT_EQ(Queued(), 1u);
    vehicle->StartSpawning();  // already on: no second spawn
    EXPECT_EQ(vehicle->GetTotalNumber(), 4);
    EXPECT_EQ(Queued(), 1u);
    vehicle->StopSpawning();
    // The stop leaves the waiting event in the queue. When it runs it finds the spawner off, so it
    // spawns nothing and the chain ends there.
    EventQueue::Instance().ProcessUntil(EventQueue::Instance().GetFirst()->GetFireTime());
    EXPECT_EQ(vehicle->GetTotalNumber(), 4);
    EXPECT_EQ(Queued(), 0u);
    vehicle->StartSpawning();  // a fresh chain with an immediate spawn
    EXPECT_EQ(vehicle->GetTotalNumber(), 3);
}

TEST_F(SpawnerTest, AMovedSpawnGroupLeavesTheOldListForTheNewAndTheGroupsListWinsAfterLoading) {
    Load(Object("AISpawnGroup", "Brood_East") + Object("AISpawnGroup", "Brood_West") +
         Object("AISpawner", "Vent_North"));
    auto* east = Named<AISpawnGroup>("Brood_East");
    auto* west = Named<AISpawnGroup>("Brood_West");
    auto* vent = Named<AISpawner>("Vent_North");
    ASSERT_TRUE(east && west && vent);
    // Changes the property as text and reads the variables again, the way an edited or reloaded
    // object takes on a new group.
    auto moveTo = [&](const char* group) {
        vent->GetVariableSet()->Find("SpawnGroup")->FromString(group, true);
        vent->ReadVariables();
    };
    moveTo("Brood_East");
    EXPECT_EQ(east->GetSpawners(), std::vector<AISpawner*>{vent});
    moveTo("Brood_East");  // the same group again: listed once
    // Reading the same group again must not enter the spawner twice, or one start of the group
    // would reach it twice.
    EXPECT_EQ(east->GetSpawners(), std::vector<AISpawner*>{vent});
    moveTo("Brood_West");
    EXPECT_TRUE(east->GetSpawners().empty());
    EXPECT_EQ(west->GetSpawners(), std::vector<AISpawner*>{vent});
    EXPECT_EQ(vent->GetSpawnGroup(), west);

    // A level load reads every object twice: the group's own "Spawners" decide its list.
    Load(Object("AISpawnGroup", "Brood_South", "\tSpawning:\n\t{\n\t\tSpawners: { [ ] }\n\t}\n") +
         Object("AISpawner", "Vent_South", Property("SpawnGroup", "Brood_South")));
    auto* south = Named<AISpawnGroup>("Brood_South");
    auto* ventSouth = Named<AISpawner>("Vent_South");
    ASSERT_TRUE(south && ventSouth);
    // Reads the group once more after the spawner has named it, so that the group's explicit empty
    // list has the last word.
    south->ReadVariables();
    EXPECT_TRUE(south->GetSpawners().empty());
    // The two sides may differ: the spawner still points to the group although the group does not
    // list it.
    EXPECT_EQ(ventSouth->GetSpawnGroup(), south);
}

TEST_F(SpawnerTest, ASquadSpawnerCopiesASquadAndPlacesItsMembersInFormation) {
    auto* squad = Make<AISquad>("Ember_Patrol");
    std::vector<AIHuman*> soldiers;
    for (const char* name : {"Ember_Lead", "Ember_Left", "Ember_Right"}) {
        soldiers.push_back(Make<AIHuman>(name));
        // The order of joining sets the places in the formation, so Ember_Lead is the leader at
        // place 0.
        ASSERT_TRUE(squad->AddMember(soldiers.back()));
    }
    auto* spawner = Make<AISpawnerSquad>("Ember_Gate");
    spawner->SetBox({0, 0, 0}, {10, 4, 10});
    spawner->SetTotalNumber(1);
    spawner->SetSpawnDelays(0, 0);
    spawner->SetSpawnAngles({0, 90 * AISpawnerBase::kRadiansPerDegree, 0}, {0, 0, 0});
    // The switch is checked before anything else is done, so a direct call while off leaves the
    // count alone.
    spawner->Spawn();  // off: nothing
    EXPECT_EQ(spawner->GetTotalNumber(), 1);
    spawner->StartSpawning();  // on, but without squads: nothing
    EXPECT_EQ(spawner->GetTotalNumber(), 1);
    // Starting a spawner that is already on does nothing. Without this stop the later start would
    // not spawn the squad.
    spawner->StopSpawning();

    spawner->AddSquadTemplate(squad);
    // Becoming a template turns the squad and its soldiers into dummies, so the originals stay out
    // of play.
    EXPECT_TRUE(squad->IsDummy());
    for (AIHuman* soldier : soldiers) EXPECT_TRUE(soldier->IsDummy());
    // The half draws put the point in the middle at (5, 1.5, 5). The angle ranges are zero, so the
    // heading stays at 90 degrees whatever is drawn.
    NextDrawsAre({0, 0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u});
    spawner->StartSpawning();
    EXPECT_EQ(spawner->GetTotalNumber(), 0);
    AISquad* copy = nullptr;
    ASSERT_NE(GameObjectList::GetCurrent(), nullptr);
    // The spawner hands back no pointer to what it made, so the copy is found as the squad in the
    // object list that is not the template.
    for (GameObject* object : *GameObjectList::GetCurrent())
        if (object != squad && dynamic_cast<AISquad*>(object)) copy = dynamic_cast<AISquad*>(object);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsDummy());
    EXPECT_TRUE(copy->IsActive());
    EXPECT_NEAR(copy->GetAngle(), 90 * AISpawnerBase::kRadiansPerDegree, 1e-6f);
    const std::vector<AIHuman*> members = copy->GetMembers();
    ASSERT_EQ(members.size(), 3u);
    for (size_t place = 0; place < members.size(); ++place) {
        SCOPED_TRACE(place);
        Vec3 slot;
        float heading = 0;
        // The expected place comes from the copied squad itself, which ties the soldiers to its
        // position and heading. The bound of 1e-6 is on the squared distance, so it allows about
        // 0.001 units.
        copy->GetSlotPosition(int(place), slot, heading);
        EXPECT_LT(Vec3LengthSq(members[place]->GetPosition() - slot), 1e-6f);
        EXPECT_FALSE(members[place]->IsDummy());
        // The copy must have soldiers of its own; sharing the template's would pull the dummies
        // into play.
        EXPECT_NE(members[place], soldiers[place]);
    }
    // The squad stands on the picked point, the leader at its diamond slot turned a quarter:
    // one unit to its left, now along +z.
    EXPECT_LT(Vec3LengthSq(copy->GetPosition() - Vec3{5, 1.5f, 5}), 1e-6f);
    EXPECT_LT(Vec3LengthSq(members[0]->GetPosition() - Vec3{5, 1.5f, 6}), 1e-6f);
}

TEST_F(SpawnerTest, TheSpawningClassesAreRegisteredWithTheirFlags) {
    // Pairs each registry key, the class name after "class_", with the flag its builder must
    // carry.
    const struct {
        const char* key;
        int flag;
    } cases[] = {
        {"class_AISpawner", 0},        {"class_AISpawnerBase", 0},      {"class_EventAISpawn", 0},
        {"class_AISpawnerSquad", 1},   {"class_AISpawnerVehicle", 1},   {"class_AISpawnGroup", 1},
        {"class_EventAIStartSpawn", 0},
    };
    for (const auto& c : cases) {
        const Builder* builder = BuilderRegistry::Instance().Find(InternedName(c.key));
        // Ends the test on a missing class, since the next line reads through the pointer. The key
        // is added to the message to tell which row failed.
        ASSERT_NE(builder, nullptr) << c.key;
        EXPECT_EQ(builder->GetFlag(), c.flag) << c.key;
    }
    // Levels place only the kinds of group.
    EXPECT_EQ(BuilderRegistry::Instance().Find(InternedName("class_AIGroup")), nullptr);
}
