// The ash brood at the shaft's mouth, in a level run through the application's own services:
// the muster (the second objective) starts it as it begins, the brood keeper down the shaft
// then carries a health bar and takes half the damage, and the hinged arm shakes; the muster
// won at the well (held by a warden) stops the brood, after which the group makes nothing more, not even the
// respawn of a member lost before the stop; the level's state saved then holds the bugs the brood spawned
// and its spawning off.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ai/AISpawnGroup.h"
#include "game/objects/EventDeleteAbstract.h"
#include "ai/bugs/AIBugBabyPlasma.h"
#include "game/GameSession.h"
#include "models/ModelAnimated.h"
#include "objectives/Objective.h"
#include "objectives/ObjectiveActionStay.h"
#include "objectives/ObjectiveManager.h"
#include "packages/CompressedScript.h"
#include "tests/app/AppHooksSupport.h"

namespace {

struct Brood {
    enum Stage { WAITING, STARTED, STOPPED, DONE } stage = WAITING;
    double startedAt = 0.0, stoppedAt = 0.0;
    std::set<std::string> spawned;  // the brood's members seen before the stop
    std::vector<std::string> problems;
    void Expect(bool holds, const std::string& what) {
        if (!holds) problems.push_back(what);
    }
};

std::set<std::string> Members(const AISpawnGroup& group) {
    std::set<std::string> names;
    for (AIEntity* member : group.GetMembers())
        if (ObjectRegistry::Instance().FindLiveAs<AIEntity>(member)) names.insert(member->GetName());
    return names;
}

class AshBroodTest : public AppSampleLevelTest {
protected:
    std::string SavePath() const { return m_Hooks.Documents() + "/AshBrood"; }
};

}  // namespace

TEST_F(AshBroodTest, TheMusterStartsTheBroodAndItsEndStopsIt) {
    Brood brood;
    App().SetStepObserver([&](const std::string& step) {
        GameSession* session = GameSession::GetCurrent();
        if (step != "Frame.Present" || !session) return;
        const double now = session->GetClock().GetGameTime();
        auto* group = Named<AISpawnGroup>("Cinderholt_AshBrood");
        if (!group) {
            brood.Expect(false, "the level has its ash brood");
            brood.stage = Brood::DONE;
            session->SetFinished(true);
            return;
        }
        switch (brood.stage) {
            case Brood::WAITING: {
                if (!group->IsSpawning()) {
                    if (now > 30.0) {
                        brood.Expect(false, "the brood started within 30 s");
                        brood.stage = Brood::DONE;
                        session->SetFinished(true);
                    }
                    return;
                }
                Objective* current = ObjectiveManager::Instance().GetCurrentObjective();
                brood.Expect(current && current->GetName() == "Cinderholt_Objective_Muster", "it starts with the muster");
                auto* keeper = Named<AIBugBabyPlasma>("Cinderholt_BroodKeeper");
                brood.Expect(keeper && keeper->HasHealthBar(), "the keeper has a health bar");
                brood.Expect(keeper && keeper->GetVulnerability() == 0.5f, "the keeper takes half the damage");
                auto* arm = Named<ModelAnimated>("Cinderholt_HingeArm");
                brood.Expect(arm && arm->GetAnimation() && arm->GetAnimation()->GetName() == "Cinderholt_HingeArm_Shake",
                             "the arm shakes");
                brood.spawned = Members(*group);
                brood.Expect(brood.spawned.size() == 2, "a wave of two");
                // One of them is lost at once: its respawn is queued 2 to 4 s on.
                if (!brood.spawned.empty()) new EventDeleteAbstract(Named<AIEntity>(brood.spawned.begin()->c_str()), now);
                // The player's walk to the well is not scripted: warden 1, who stands within 4 of
                // the well, is the one who must stay there to win the muster.
                auto* hold = Named<ObjectiveActionStayInVicinity>("Cinderholt_Sub_Well_Hold");
                brood.Expect(hold != nullptr, "the well is to be held");
                if (hold) hold->SetEntity(Named<AIEntity>("Cinderholt_Warden_1"));
                brood.startedAt = now;
                brood.stage = Brood::STARTED;
                return;
            }
            case Brood::STARTED:
                for (const std::string& name : Members(*group)) brood.spawned.insert(name);
                if (!group->IsSpawning()) {
                    brood.stoppedAt = now;
                    brood.stage = Brood::STOPPED;
                } else if (now > brood.startedAt + 30.0) {
                    brood.Expect(false, "the muster was won within 30 s");
                    brood.stage = Brood::DONE;
                    session->SetFinished(true);
                }
                return;
            case Brood::STOPPED:
                for (const std::string& name : Members(*group))
                    brood.Expect(brood.spawned.count(name) != 0, name + " spawned after the stop");
                // Past the latest respawn the lost member could have asked for.
                if (now > brood.stoppedAt + 5.0) {
                    // The level's state as a save game holds it.
                    brood.Expect(session->SaveState(SavePath()), "the state is saved");
                    brood.stage = Brood::DONE;
                    session->SetFinished(true);
                }
                return;
            case Brood::DONE:
                return;
        }
    });
    UnattendedRun run;
    run.framesPerLevel = 1 << 30;
    App().SetUnattendedRun(run);
    App().SetQuit(false);
    App().SetLevelName("Level_Cinderholt");
    App().RunLevel();
    App().SetStepObserver(nullptr);
    ASSERT_EQ(brood.stage, Brood::DONE);
    EXPECT_TRUE(brood.problems.empty()) << ::testing::PrintToString(brood.problems);

    FileDataRef saved = OpenCompressedScript(SavePath());
    ASSERT_TRUE(saved);
    const std::string state(reinterpret_cast<const char*>(saved->GetData()), saved->GetSize());
    saved.Reset();
    std::set<std::string> inSave;
    const std::string kind = "\nclass_AIBugBabyPlasma:";
    for (size_t at = state.find(kind); at != std::string::npos; at = state.find(kind, at + 1)) {
        const std::string object = state.substr(at, state.find("\nclass_", at + 1) - at);
        if (object.find("Group: { \"Cinderholt_AshBrood\" }") == std::string::npos) continue;
        const size_t name = object.find("__GUID: { \"") + 11;
        inSave.insert(object.substr(name, object.find('"', name) - name));
    }
    EXPECT_FALSE(inSave.empty());
    for (const std::string& name : inSave) EXPECT_EQ(brood.spawned.count(name), 1u) << name;
    const size_t group = state.find("__GUID: { \"Cinderholt_AshBrood\" }");
    ASSERT_NE(group, std::string::npos);
    const std::string block = state.substr(group, state.find("\n}\n", group) - group);
    EXPECT_NE(block.find("m_bSpawning: { \"0\" }"), std::string::npos) << block;
}
