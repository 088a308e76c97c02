// Spawn groups: a wave that closes at its last join and restarts when its last member dies, the
// live limit lowered by the renderer's adaptive load, a group with neither, the start by
// spotting that a script's stop refuses, the group-death actions (named as a list or alone)
// that wait for every spawner to be used up, member ids that are never reused, respawns queued
// per death, and what a departure inside the member's own destruction may still reach.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "render/scene/RenderManager.h"
#include "tests/ai/spawn_support.h"

namespace {

using action_test::g_Log;
using action_test::Load;
using action_test::LogAction;
using action_test::Make;
using action_test::Named;
using action_test::Object;
using spawn_test::SpawnTest;

class SpawnGroupTest : public SpawnTest {
protected:
    void SetUp() override {
        SpawnTest::SetUp();
        m_Group = Make<AISpawnGroup>("Cinder_Brood");
        m_Group->SetRespawnDelays(0, 0);
        m_Template = Template("Cinder_Mite");
    }
    void TearDown() override {
        if (RenderManager* renderer = RenderManager::FindInstance()) renderer->GetStatistics().adaptiveFactor = 0;
        SpawnTest::TearDown();
    }
    // Kills the member at the place of the list (a death in play deletes it).
    void Kill(size_t place) {
        const std::vector<AIEntity*> members = Members(*m_Group);
        ASSERT_LT(place, members.size());
        delete members[place];
    }
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (AIEntity* member : Members(*m_Group)) ids.push_back(member->GetMemberId());
        return ids;
    }

    AISpawnGroup* m_Group = nullptr;
    AITestEntity* m_Template = nullptr;
};

}  // namespace

TEST_F(SpawnGroupTest, AWaveClosesAtItsLastJoinAndRestartsWhenItsLastMemberDies) {
    m_Group->SetLimits(-1, 5, -1);
    AISpawner* first = Spawner("Vent_Ash", m_Group, m_Template, 20);
    AISpawner* second = Spawner("Vent_Soot", m_Group, m_Template, 20);
    m_Group->StartSpawning(false);
    // The first spawner fills the wave on its own; the second finds it closed.
    EXPECT_EQ(Members(*m_Group).size(), 5u);
    EXPECT_EQ(first->GetTotalNumber(), 15);
    EXPECT_EQ(second->GetTotalNumber(), 20);
    EXPECT_FALSE(m_Group->IsSpawnAllowed());
    for (int i = 0; i < 4; ++i) Kill(0);
    RunDue();
    EXPECT_EQ(Members(*m_Group).size(), 1u);  // a wave alive: no refill
    Kill(0);
    EXPECT_EQ(m_Group->GetNumberInCurrentWave(), 0);
    EXPECT_TRUE(Members(*m_Group).empty());  // the refill waits for the queue
    RunDue();
    EXPECT_EQ(Members(*m_Group).size(), 5u);
    EXPECT_EQ(first->GetTotalNumber(), 10);
    EXPECT_EQ(m_Group->GetNumberInCurrentWave(), 5);
}

TEST_F(SpawnGroupTest, TheLimitFallsTowardsTheLowRateLimitAsTheAdaptiveLoadRises) {
    const struct {
        int32_t maxActive, lowFps;
        float factor;
        int32_t want;
    } cases[] = {
        {10, 4, 0.5f, 7}, {10, 4, 0.0f, 10}, {10, 4, 1.0f, 4}, {10, -1, 1.0f, 10},
        {10, 0, 0.7f, 10}, {-1, 4, 1.0f, -1}, {0, 4, 1.0f, 0}, {10, 4, 0.99f, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxActive << " " << c.lowFps << " " << c.factor);
        EXPECT_EQ(AISpawnGroup::EffectiveLimit(c.maxActive, c.lowFps, c.factor), c.want);
    }
    // The group reads the renderer's load at each use.
    m_Group->SetLimits(10, 4, 4);
    EXPECT_EQ(m_Group->GetEffectiveLimit(), 10);
    RenderManager::Instance().GetStatistics().adaptiveFactor = 0.5f;
    EXPECT_EQ(m_Group->GetEffectiveLimit(), 7);
    // Left out of a level file, the low-rate limit is no reduction.
    Load(Object("AISpawnGroup", "Cinder_Swarm",
                "\tSpawning:\n\t{\n\t\tMax_Number_Active: { \"10\" }\n\t}\n"));
    auto* loaded = Named<AISpawnGroup>("Cinder_Swarm");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetEffectiveLimit(), 10);
}

TEST_F(SpawnGroupTest, ALimitedGroupRefillsEachDeathBelowTheLimit) {
    m_Group->SetLimits(3, -1, -1);
    AISpawner* spawner = Spawner("Vent_Ember", m_Group, m_Template, 9);
    m_Group->StartSpawning(false);
    EXPECT_EQ(Members(*m_Group).size(), 3u);
    m_Group->StartSpawning(false);  // already on
    EXPECT_EQ(Members(*m_Group).size(), 3u);
    // Three replacements: six spawned in all, ids 0 to 8 never reused.
    for (int round = 0; round < 3; ++round) {
        Kill(0);
        RunDue();
    }
    EXPECT_EQ(Ids(), (std::vector<int32_t>{3, 4, 5}));
    for (int round = 0; round < 3; ++round) {
        Kill(0);
        RunDue();
    }
    EXPECT_EQ(Ids(), (std::vector<int32_t>{6, 7, 8}));
    EXPECT_EQ(spawner->GetTotalNumber(), 0);
    EXPECT_EQ(m_Group->GetNextMemberId(), 9);
}

TEST_F(SpawnGroupTest, AGroupWithNeitherWavesNorALimitSpawnsOnceAndNeverRefills) {
    m_Group->SetLimits(0, 0, -1);
    Spawner("Vent_Char", m_Group, m_Template, 2);
    m_Group->StartSpawning(false);
    EXPECT_EQ(Members(*m_Group).size(), 2u);
    Kill(0);
    EXPECT_EQ(Queued(), 0u);
}

TEST_F(SpawnGroupTest, RespawnDelaysQueueOneStartPerDeathEachMakingEverySpawnerSpawn) {
    m_Group->SetLimits(4, -1, -1);
    m_Group->SetRespawnDelays(2, 2);
    AISpawner* spawner = Spawner("Vent_Cinder", m_Group, m_Template, 10);
    spawner->SetSpawnDelays(3, 3);
    m_Group->StartSpawning(false);
    for (int i = 0; i < 3; ++i) RunNext();
    ASSERT_EQ(Members(*m_Group).size(), 4u);
    RunNext();  // the limit is reached: the chain ends at its next spawn
    ASSERT_EQ(Queued(), 0u);
    Kill(0);
    Kill(0);
    EXPECT_EQ(Queued(), 2u);
    RunNext();
    // Both starts were due together and each made the spawner spawn once; each spawn began a
    // chain of its own.
    EXPECT_EQ(Members(*m_Group).size(), 4u);
    EXPECT_EQ(spawner->GetTotalNumber(), 4);
    EXPECT_EQ(Queued(), 2u);
}

TEST_F(SpawnGroupTest, AStartBySpottingIsRefusedAfterAScriptStop) {
    const struct {
        const char* what;
        std::vector<std::string> steps;  // "spot", "script", "stop"
        bool spawning;
    } cases[] = {
        {"spot", {"spot"}, true},
        {"spot after a stop", {"stop", "spot"}, false},
        {"script after a stop", {"stop", "script"}, true},
        {"spot after spot and stop", {"spot", "stop", "spot"}, false},
        {"script, stop, script", {"script", "stop", "script"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* group = Make<AISpawnGroup>("Cinder_Watch");
        for (const std::string& step : c.steps) {
            if (step == "stop")
                group->StopSpawning();
            else
                group->StartSpawning(step == "spot");
        }
        EXPECT_EQ(group->IsSpawning(), c.spawning);
        delete group;
    }
}

TEST_F(SpawnGroupTest, TheDeathActionsWaitForEverySpawnerToBeUsedUp) {
    auto* mourn = Make<LogAction>("Mourn");
    m_Group->GetGroupDeathActions().Append(mourn);
    m_Group->SetLimits(-1, -1, -1);
    AISpawner* spent = Spawner("Vent_Spent", m_Group, m_Template, 1);
    AISpawner* full = Spawner("Vent_Full", m_Group, m_Template, 1);
    full->SetSpawnDelays(50, 50);
    m_Group->StartSpawning(false);
    ASSERT_EQ(spent->GetTotalNumber(), 0);
    ASSERT_EQ(full->GetTotalNumber(), 0);
    ASSERT_EQ(Members(*m_Group).size(), 2u);
    full->SetTotalNumber(1);  // one entity still to come
    Kill(0);
    Kill(0);
    RunDue();
    EXPECT_TRUE(g_Log.empty());

    full->SetTotalNumber(0);
    auto* last = Template("Cinder_Straggler");
    m_Group->AddMember(last);
    m_Group->RemoveIfMember(last);  // leaves alive: it is the triggerer
    RunDue();
    EXPECT_EQ(g_Log, std::vector<std::string>{"Mourn<Cinder_Straggler"});

    g_Log.clear();
    auto* fallen = Template("Cinder_Fallen");
    m_Group->AddMember(fallen);
    delete fallen;  // leaves inside its destruction: the actions run without it
    RunDue();
    EXPECT_EQ(g_Log, std::vector<std::string>{"Mourn"});
}

// A death action may be written as one name, without the list's brackets: it reads as the list
// of that one action, as the list form does. Either way it is written back in the list form,
// which reads the same again.
TEST_F(SpawnGroupTest, ADeathActionNamedAloneReadsAsAListOfOne) {
    Make<LogAction>("Mourn");
    Make<LogAction>("Toll");
    Make<action_test::Fixture>("Cairn");
    const struct {
        const char* text;
        std::vector<std::string> actions;
    } cases[] = {
        {"{ \"Mourn\" }", {"Mourn"}},
        {"{ [ \"Mourn\" ] }", {"Mourn"}},
        {"{ [ \"Toll\" , \"Mourn\" , \"Toll\" ] }", {"Toll", "Mourn", "Toll"}},
        {"{ [  ] }", {}},
        {"{ \"Cairn\" }", {}},  // no action
        {"{ \"Nobody\" }", {}},
        {"{ \"_NULL_\" }", {}},
        {"{ \"\" }", {}},
    };
    const auto names = [](AISpawnGroup& group) {
        std::vector<std::string> listed;
        for (AIAction* action : group.GetGroupDeathActions().GetLive()) listed.push_back(action->GetName());
        return listed;
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string name = "Cinder_Read_" + std::to_string(index++);
        Load(Object("AISpawnGroup", name, std::string("\tGroupDeathAction: ") + c.text + "\n"));
        auto* group = Named<AISpawnGroup>(name);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(names(*group), c.actions);

        group->WriteVariables();
        std::ostringstream written;
        group->GetVariableSet()->Find("GroupDeathAction")->WriteText(written, 1);
        EXPECT_EQ(written.str().rfind("\tGroupDeathAction: { [ ", 0), 0u) << written.str();
        Load(Object("AISpawnGroup", name + "_Again", written.str()));
        auto* again = Named<AISpawnGroup>(name + "_Again");
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(names(*again), c.actions);
    }

    // Read alone, the action runs when the group is gone, as a listed one does.
    Load(Object("AISpawnGroup", "Cinder_Alone", "\tGroupDeathAction: { \"Mourn\" }\n"));
    auto* alone = Named<AISpawnGroup>("Cinder_Alone");
    ASSERT_NE(alone, nullptr);
    alone->SetLimits(-1, -1, -1);
    Spawner("Vent_Alone", alone, m_Template, 1);
    alone->StartSpawning(false);
    ASSERT_EQ(Members(*alone).size(), 1u);
    delete Members(*alone)[0];
    RunDue();
    EXPECT_EQ(g_Log, std::vector<std::string>{"Mourn"});
}

TEST_F(SpawnGroupTest, TheRunningStateTravelsOnlyInQuickSaves) {
    m_Group->SetLimits(-1, 3, -1);
    Spawner("Vent_Saved", m_Group, m_Template, 2);
    m_Group->StartSpawning(false);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    m_Group->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    auto* quick = m_Group->GetVariableSet()->FindAs<PQVariableSet>("QUICKSAVE_AISpawnGroup");
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->Find("m_MemberNum")->ToString(), "2");
    EXPECT_EQ(quick->Find("m_bSpawning")->ToString(), "1");
    auto* fresh = Make<AISpawnGroup>("Cinder_Restored");
    m_Group->GetVariableSet()->CopyInto(*fresh->GetVariableSet(), true, true);
    fresh->ReadVariables();
    EXPECT_FALSE(fresh->IsSpawning());
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    fresh->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_TRUE(fresh->IsSpawning());
    EXPECT_EQ(fresh->GetNextMemberId(), 2);
    EXPECT_EQ(fresh->GetNumberInCurrentWave(), 2);
}
