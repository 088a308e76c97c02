// Level and saved-state data whose references name objects of the wrong class, and lists that
// run themselves (the fuzz seeds of the level and saved-state readers): read, every action run
// and the queue processed, nothing is touched that is not of its class, only level objects are
// deleted, and a circle of immediate runs ends.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ai/AIAction.h"
#include "ai/humans/AIHuman.h"
#include "ai/humans/AISquad.h"
#include "tests/ai/actions/action_support.h"
#include "tests/game/save_fuzz_body.h"
#include "tests/game/save_support.h"

namespace {

std::string Seed(const std::string& target, const std::string& name) {
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/fuzz/corpus/" + target + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every live action of the session, run once with the given triggerer.
void RunEveryAction(Abstract* triggerer) {
    std::vector<AIAction*> actions;
    for (GameObject* object : GameSession::GetCurrent()->GetObjectList())
        if (auto* action = dynamic_cast<AIAction*>(object)) actions.push_back(action);
    for (AIAction* action : actions)
        if (AIAction* live = ObjectRegistry::Instance().FindLiveAs<AIAction>(action)) live->Run(triggerer);
}

class WrongClassTest : public action_test::ActionTest {};
class WrongClassSaveTest : public save_test::SaveTest {};

}  // namespace

TEST_F(WrongClassTest, ALevelsActionsAimedAtTheWrongObjectsDoNothingHarmful) {
    const std::string seed = Seed("level", "instancesstatic-script-actions");
    ASSERT_GT(seed.size(), 1u);
    // The objects the seed names from the rest of its level.
    action_test::Make<action_test::Fixture>("Fenmoor_Sluice");
    action_test::Load(seed.substr(1));
    ASSERT_NE(action_test::Named<Abstract>("Fenmoor_Opening"), nullptr);
    for (int round = 0; round < 3; ++round) {
        RunEveryAction(action_test::Named<Abstract>("Fenmoor_Marsh"));
        RunEveryAction(nullptr);
        for (int frame = 0; frame < 5; ++frame) Frame();
    }
    EXPECT_NE(GameSession::GetCurrent(), nullptr);
    // The counter was only ever named where an action or a group belongs; the sluice was named
    // by a delete, the context by a group's delete, which takes whatever it is given.
    EXPECT_NE(action_test::Named<Abstract>("Fenmoor_Alarm"), nullptr);
    EXPECT_EQ(action_test::Named<Abstract>("Fenmoor_Sluice"), nullptr);
    EXPECT_EQ(action_test::Named<Abstract>("Fenmoor_Marsh"), nullptr);
}

// The sound, model, interface and environment actions aimed at sounds, emitters, models and
// counters of the wrong kinds, with component indexes far out of range.
TEST_F(WrongClassTest, SoundAndEnvironmentActionsAimedAtTheWrongObjectsDoNothingHarmful) {
    const std::string seed = Seed("level", "instancesstatic-sound-actions");
    ASSERT_GT(seed.size(), 1u);
    action_test::Load(seed.substr(1));
    ASSERT_NE(action_test::Named<Abstract>("Tarnwick_Peal"), nullptr);
    for (int round = 0; round < 3; ++round) {
        RunEveryAction(action_test::Named<Abstract>("Tarnwick_Belfry"));
        RunEveryAction(nullptr);
        for (int frame = 0; frame < 5; ++frame) Frame();
    }
    EXPECT_NE(GameSession::GetCurrent(), nullptr);
    EXPECT_NE(action_test::Named<Abstract>("Tarnwick_Peals"), nullptr);
}

// Entity, placement, spawning and bug actions aimed at a counter, a waypoint and themselves,
// with percentages, angles, positions and speeds at and beyond the ends of their types.
TEST_F(WrongClassTest, EntityAndBugActionsAimedAtTheWrongObjectsDoNothingHarmful) {
    const std::string seed = Seed("level", "instancesstatic-entity-actions");
    ASSERT_GT(seed.size(), 1u);
    action_test::Load(seed.substr(1));
    ASSERT_NE(action_test::Named<Abstract>("Wyrl_Roar"), nullptr);
    for (int round = 0; round < 3; ++round) {
        RunEveryAction(action_test::Named<Abstract>("Wyrl_Tally"));
        RunEveryAction(action_test::Named<Abstract>("Wyrl_Cairn"));
        RunEveryAction(nullptr);
        for (int frame = 0; frame < 5; ++frame) Frame();
    }
    EXPECT_NE(GameSession::GetCurrent(), nullptr);
    EXPECT_NE(action_test::Named<Abstract>("Wyrl_Tally"), nullptr);
}

// Queued respawns of a squad, of a group far in the future, of themselves and of nobody.
TEST_F(WrongClassSaveTest, QueuedRespawnsOfWhatIsNoSpawnGroupDoNothing) {
    Session().CreateRootContext();
    const std::string seed = Seed("saved_state", "spawn-events");
    ASSERT_FALSE(seed.empty());
    RunSaveFuzzBody(m_Saves, "Mara", reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
    ASSERT_NE(GameSession::GetCurrent(), nullptr);
    for (int frame = 0; frame < 10; ++frame) {
        session_test::g_Now += 0.5L;
        Session().Update();
    }
    EXPECT_NE(GameSession::GetCurrent(), nullptr);
    EXPECT_EQ(ObjectRegistry::Instance().GetPhase(), PHASE_RUNNING);
}

TEST_F(WrongClassSaveTest, ASavedStatesEventsAimedAtTheWrongObjectsDoNothingHarmful) {
    Session().CreateRootContext();
    const std::string seed = Seed("saved_state", "script-actions");
    ASSERT_FALSE(seed.empty());
    RunSaveFuzzBody(m_Saves, "Mara", reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
    ASSERT_NE(GameSession::GetCurrent(), nullptr);
    for (int frame = 0; frame < 10; ++frame) {
        session_test::g_Now += 0.5L;
        Session().Update();
    }
    RunEveryAction(nullptr);
    for (int frame = 0; frame < 10; ++frame) {
        session_test::g_Now += 0.5L;
        Session().Update();
    }
    EXPECT_NE(GameSession::GetCurrent(), nullptr);
    EXPECT_EQ(ObjectRegistry::Instance().GetPhase(), PHASE_RUNNING);
}

// Human and squad actions aimed at a counter, a waypoint and themselves, a soldier and its squad
// among them, with angles, chances and limits beyond the ends of their types and the count of
// formations as a formation.
TEST_F(WrongClassTest, HumanAndSquadActionsAimedAtTheWrongObjectsDoNothingHarmful) {
    const std::string seed = Seed("level", "instancesstatic-human-squad-actions");
    ASSERT_GT(seed.size(), 1u);
    auto* guard = action_test::Make<AIHuman>("Vell_Guard");
    guard->SetActive(true);
    auto* band = action_test::Make<AISquad>("Vell_Band");
    band->AddMember(guard);
    action_test::Load(seed.substr(1));
    ASSERT_NE(action_test::Named<Abstract>("Vell_Wheel"), nullptr);
    for (int round = 0; round < 3; ++round) {
        RunEveryAction(guard);
        RunEveryAction(action_test::Named<Abstract>("Vell_Tally"));
        RunEveryAction(nullptr);
        for (int frame = 0; frame < 5; ++frame) Frame();
    }
    EXPECT_NE(GameSession::GetCurrent(), nullptr);
    EXPECT_EQ(band->GetFormation(), AISQUADFORMATION_DIAMOND);
    EXPECT_EQ(band->GetMemberCount(), 1);
    EXPECT_TRUE(std::isfinite(guard->GetTurnToFaceAngle()));
    EXPECT_NE(action_test::Named<Abstract>("Vell_Tally"), nullptr);
    delete band;  // and its soldier with it
}
