// Switching spawning from a script: a spawner's own switch (squad and vehicle spawners spawn
// once per start, plain ones follow their group), a group's start from its member's trigger
// but not a squad member's, a script's stop that refuses starts by spotting and leaves queued
// respawns to find the group off, a wave still alive, and a queued respawn kept by a save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/actions/AIActionsSpawning.h"
#include "ai/humans/AIHuman.h"
#include "ai/humans/AISquad.h"
#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "packages/CompressedScript.h"
#include "tests/ai/spawn_support.h"
#include "tests/game/save_support.h"

namespace {

using action_test::Fixture;
using action_test::Load;
using action_test::Make;
using action_test::Named;
using action_test::Object;
using action_test::Property;
using action_test::TestGroup;
using action_test::TestSquad;
using spawn_test::NextDrawsAre;
using spawn_test::SpawnTest;

class SpawningActionsTest : public SpawnTest {
protected:
    void SetUp() override {
        SpawnTest::SetUp();
        m_Group = Make<AISpawnGroup>("Soot_Brood");
        m_Group->SetLimits(-1, -1, -1);
        m_Group->SetRespawnDelays(0, 0);
        m_Template = Template("Soot_Grub");
    }
    template <class Action>
    Action* Switch(Abstract* group) {
        auto* action = Make<Action>("Switch_" + std::to_string(++m_Made));
        action->SetTarget(group);
        return action;
    }

    AISpawnGroup* m_Group = nullptr;
    AITestEntity* m_Template = nullptr;
    int m_Made = 0;
};

}  // namespace

// The spawners copy their template by its class name.
PQ_REGISTER_BUILDER(AITestEntity);

TEST_F(SpawningActionsTest, ASpawnersOwnSwitchSpawnsOncePerStartAndAPlainSpawnerFollowsItsGroup) {
    // A squad of one soldier for the squad spawner to copy.
    auto* squad = Make<AISquad>("Soot_Patrol");
    ASSERT_TRUE(squad->AddMember(Make<AIHuman>("Soot_Lead")));
    auto* squads = Make<AISpawnerSquad>("Soot_Gate");
    squads->AddSquadTemplate(squad);
    auto* carts = Make<AISpawnerVehicle>("Soot_Yard");
    carts->AddTemplate(m_Template);
    for (AISpawnerBase* spawner : std::vector<AISpawnerBase*>{squads, carts}) {
        spawner->SetBox({0, 0, 0}, {10, 4, 10});
        spawner->SetTotalNumber(5);
        spawner->SetSpawnDelays(30, 30);  // one spawn at each start, the next far off
    }
    AISpawner* plain = Spawner("Soot_Vent", m_Group, m_Template, 5);
    auto* start = Make<AIA_Spawner_StartSpawning>("Spawner_Start");
    auto* stop = Make<AIA_Spawner_StopSpawning>("Spawner_Stop");

    const struct {
        AISpawnerBase* spawner;
        std::vector<int32_t> left;  // the count after start, start, stop, start
    } cases[] = {
        {squads, {4, 4, 4, 3}},
        {carts, {4, 4, 4, 3}},
        {plain, {5, 5, 5, 5}},  // its group is off: the switch is the group's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spawner->GetName());
        start->SetTarget(c.spawner);
        stop->SetTarget(c.spawner);
        std::vector<int32_t> left;
        for (AIAction* step : std::vector<AIAction*>{start, start, stop, start}) {
            step->Run(nullptr);
            left.push_back(c.spawner->GetTotalNumber());
        }
        EXPECT_EQ(left, c.left);
    }
    // Neither acts on its triggerer, nor on an object that is no spawner.
    start->SetTarget(nullptr);
    carts->StopSpawning();
    start->Run(carts);
    start->SetTarget(Make<Fixture>("Soot_Crate"));
    start->Run(carts);
    EXPECT_EQ(carts->GetTotalNumber(), 3);
}

TEST_F(SpawningActionsTest, AGroupStartWithoutATargetStartsOnlyTheTriggerersSpawnGroup) {
    Spawner("Soot_Vent", m_Group, m_Template, 10);
    auto* squad = Make<TestSquad>("Soot_Watch");
    auto* watchman = Make<AITestEntity>("Soot_Watchman");
    squad->Add(watchman, 0);
    auto* loner = Make<AITestEntity>("Soot_Loner");
    auto* straggler = Make<AITestEntity>("Soot_Straggler");
    m_Group->AddMember(straggler);
    auto* start = Make<AIA_SpawnGroup_StartSpawning>("Group_Start");

    for (Abstract* triggerer : std::vector<Abstract*>{nullptr, loner, watchman, Make<Fixture>("Soot_Crate")}) {
        start->Run(triggerer);
        EXPECT_FALSE(m_Group->IsSpawning());
    }
    start->Run(straggler);
    EXPECT_TRUE(m_Group->IsSpawning());
    EXPECT_EQ(Members(*m_Group).size(), 11u);
    // A named group wins over the triggerer's; the pending marker is no group.
    auto* other = Make<AISpawnGroup>("Soot_Other");
    start->SetTarget(other);
    start->Run(straggler);
    EXPECT_TRUE(other->IsSpawning());
    auto* stop = Switch<AIA_SpawnGroup_StopSpawning>(PendingMarker());
    stop->Run(straggler);
    EXPECT_TRUE(m_Group->IsSpawning());
}

TEST_F(SpawningActionsTest, AScriptStopRefusesStartsBySpottingAndAScriptStartWins) {
    Spawner("Soot_Vent", m_Group, m_Template, 10);
    m_Group->SetLimits(2, -1, -1);
    auto* start = Switch<AIA_SpawnGroup_StartSpawning>(m_Group);
    auto* stop = Switch<AIA_SpawnGroup_StopSpawning>(m_Group);
    stop->Run(nullptr);  // a stop of a group that is off still refuses spotting
    m_Group->StartSpawning(true);
    EXPECT_FALSE(m_Group->IsSpawning());
    start->Run(nullptr);
    EXPECT_TRUE(m_Group->IsSpawning());
    EXPECT_EQ(Members(*m_Group).size(), 2u);
    start->Run(nullptr);  // already on: nothing more
    EXPECT_EQ(Members(*m_Group).size(), 2u);
    // The stop keeps the members and counts.
    stop->Run(nullptr);
    EXPECT_FALSE(m_Group->IsSpawning());
    EXPECT_EQ(Members(*m_Group).size(), 2u);
    EXPECT_EQ(m_Group->GetNextMemberId(), 2);
    m_Group->StartSpawning(true);
    EXPECT_FALSE(m_Group->IsSpawning());
}

TEST_F(SpawningActionsTest, RespawnsComeAtOnceOrAfterTheDelayAndFindAStoppedGroupOff) {
    const struct {
        float minimum, maximum;
        uint32_t draw;
        double delay;  // none when at once
    } cases[] = {
        {0, 0, 0, -1.0},
        {2, 4, 0, 2.0},
        {2, 4, 0x80000000u, 3.0},
        {2, 4, 0xC0000000u, 3.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " draw " << c.draw);
        auto* group = Make<AISpawnGroup>("Soot_Nest");
        group->SetLimits(2, -1, -1);
        group->SetRespawnDelays(c.minimum, c.maximum);
        Spawner("Soot_Nest_Vent", group, m_Template, 10);
        Switch<AIA_SpawnGroup_StartSpawning>(group)->Run(nullptr);
        ASSERT_EQ(Members(*group).size(), 2u);
        NextDrawsAre({c.draw});
        const double diedAt = Now();
        delete Members(*group)[0];
        RunDue();  // the departure is queued at the current time
        if (c.delay < 0) {
            EXPECT_EQ(Members(*group).size(), 2u);
            EXPECT_EQ(Queued(), 0u);
        } else {
            ASSERT_EQ(Queued(), 1u);
            EXPECT_NEAR(EventQueue::Instance().GetFirst()->GetFireTime(), diedAt + c.delay, 1e-5);
            // Stopped before it fires, the respawn finds the group off.
            Switch<AIA_SpawnGroup_StopSpawning>(group)->Run(nullptr);
            RunNext();
            EXPECT_EQ(Members(*group).size(), 1u);
            EXPECT_EQ(Queued(), 0u);
        }
        for (AIEntity* member : Members(*group)) delete member;
        delete Named<AISpawner>("Soot_Nest_Vent");
        delete group;
        EventQueue::Instance().Clear();
    }
}

TEST_F(SpawningActionsTest, AStartWaitsForAWaveThatStillHasAMember) {
    m_Group->SetLimits(-1, 3, -1);
    AISpawner* spawner = Spawner("Soot_Vent", m_Group, m_Template, 10);
    auto* survivor = Template("Soot_Survivor");
    m_Group->AddMember(survivor);
    Switch<AIA_SpawnGroup_StartSpawning>(m_Group)->Run(nullptr);
    EXPECT_TRUE(m_Group->IsSpawning());
    EXPECT_EQ(spawner->GetTotalNumber(), 10);
    delete survivor;
    RunDue();
    EXPECT_EQ(Members(*m_Group).size(), 3u);
    EXPECT_EQ(spawner->GetTotalNumber(), 7);
}

// The shapes of the four: always kept in the level's state; the spawner actions name their
// target as it is bound now, the group actions as the level named it.
TEST_F(SpawningActionsTest, TheActionsAreAlwaysKeptAndWriteTheirTargetsBack) {
    Load(Object("AISpawner", "Soot_Chute") + Object("AISpawnGroup", "Soot_Swarm") +
         Object("AIA_Spawner_StartSpawning", "Chute_Start", Property("Target", "Soot_Chute")) +
         Object("AIA_Spawner_StopSpawning", "Nobody_Stop", Property("Target", "Soot_Nobody")) +
         Object("AIA_SpawnGroup_StartSpawning", "Swarm_Start", Property("Target", "Soot_Swarm")) +
         Object("AIA_SpawnGroup_StopSpawning", "Own_Stop"));
    for (const char* name : {"Chute_Start", "Nobody_Stop", "Swarm_Start", "Own_Stop"}) {
        SCOPED_TRACE(name);
        auto* action = Named<AIAction>(name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetStorageClass(), GameObject::STORAGE_STATIC_REREAD);
    }
    auto target = [](const char* name) {
        AIAction* action = Named<AIAction>(name);
        action->WriteVariables();
        return action->GetVariableSet()->Find("Target")->ToString();
    };
    EXPECT_EQ(target("Nobody_Stop"), "_NULL_");  // a name nobody bore reads as none
    delete Named<AISpawner>("Soot_Chute");
    delete Named<AISpawnGroup>("Soot_Swarm");
    EXPECT_EQ(target("Chute_Start"), "_NULL_");
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    EXPECT_EQ(target("Swarm_Start"), "Soot_Swarm");
    EXPECT_EQ(target("Chute_Start"), "_NULL_");
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    Named<AIAction>("Chute_Start")->Run(nullptr);  // its spawner is gone: nothing
}

namespace {

class SpawningSaveTest : public save_test::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        Session().CreateRootContext();
    }
};

}  // namespace

TEST_F(SpawningSaveTest, AQueuedRespawnComesBackWithItsTimeAndGroup) {
    Load(Object("AISpawnGroup", "Soot_Hive"));
    auto* group = Named<AISpawnGroup>("Soot_Hive");
    ASSERT_NE(group, nullptr);
    new EventAIStartSpawn(group, 12.5);
    const std::string state = m_Saves + "/State";
    ASSERT_TRUE(Session().SaveState(state));
    FileDataRef saved = OpenCompressedScript(state);
    ASSERT_TRUE(saved);
    const std::string text(reinterpret_cast<const char*>(saved->GetData()), saved->GetSize());
    saved.Reset();
    const size_t event = text.find("class_EventAIStartSpawn:");
    ASSERT_NE(event, std::string::npos) << text;
    const std::string record = text.substr(event, text.find("\n}\n", event) - event);
    EXPECT_NE(record.find("EventTime: { \"12.5\" }"), std::string::npos) << record;
    EXPECT_NE(record.find("m_pSpawnGroup: { \"Soot_Hive\" }"), std::string::npos) << record;

    EventQueue::Instance().Clear();
    ASSERT_TRUE(Session().ReadStateFile(state));
    auto* restored = dynamic_cast<EventAIStartSpawn*>(EventQueue::Instance().GetFirst());
    ASSERT_NE(restored, nullptr);
    EXPECT_DOUBLE_EQ(restored->GetFireTime(), 12.5);
    EXPECT_EQ(restored->GetGroup(), Named<AISpawnGroup>("Soot_Hive"));
}
