// A save and a load from the pause screen after a kill, in the sample level run through the
// application's own services: the brood keeper down the shaft, awake once the brood begins, is
// crushed and falls as a rag doll;
// the pause screen opens as the pause key opens it, and the save and the load are made through
// the calls the save and load screens make (the level left and started again from the save, as
// the load screen starts it). The level run restored from the save has the keeper dead on the
// same rag doll, bound to its body, every rag doll of the save back on its own body and none made
// twice, and no rag doll refused as it was read.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ai/bugs/AIBugBabyPlasma.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "game/SaveGameManager.h"
#include "tests/app/AppHooksSupport.h"
#include "ui/UIManager.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"
#include "world/RagDoll.h"

namespace {

constexpr const char* kKeeper = "Cinderholt_BroodKeeper";
constexpr const char* kSaveName = "Keeper Down";

// Each live rag doll's body, by the body's name (a save lists its objects by address: the
// bodies are compared by name, not by order), with how many rag dolls drive it.
std::map<std::string, int> RagDollBodies() {
    std::map<std::string, int> bodies;
    for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
        if (auto* ragDoll = dynamic_cast<RagDoll*>(object))
            if (GameObject* body = ragDoll->GetParentObject()) ++bodies[body->GetName()];
    return bodies;
}

// The keeper's rag doll, when it has one that drives it.
RagDoll* KeepersRagDoll(AIBugBabyPlasma& keeper) {
    RagDoll* ragDoll = keeper.GetRagDoll();
    return ragDoll && ragDoll->GetParentObject() == &keeper ? ragDoll : nullptr;
}

// The sound mixes on the run's stopwatch too: the opening's speech, which the muster waits
// for, lasts as long in frames as in play.
class PauseSaveTest : public AppRecordedLevelTest {
protected:
    PauseSaveTest() : AppRecordedLevelTest(1) {}
};

}  // namespace

TEST_F(PauseSaveTest, AKillSavedAndLoadedFromThePauseScreenComesBackOnItsOwnRagDoll) {
    m_Hooks.SelectNewProfile("Tamsin Vell");
    enum Stage { KILLING, FALLING, PAUSING, LEAVING, DONE } stage = KILLING;
    RunFindings found;
    double killedAt = 0.0, fellAt = 0.0;
    std::map<std::string, int> saved;  // the rag dolls' bodies as saved
    int savedMode = -1;                 // the keeper's
    int paused = 0;                     // frames since the pause was asked for (the clock stands)
    RunSteppedSampleLevel(60 * 30, [&](GameSession& session, double now) {
        auto* keeper = Named<AIBugBabyPlasma>(kKeeper);
        auto stop = [&](const std::string& why) {
            found.Expect(false, why);
            stage = DONE;
            session.SetFinished(true);
        };
        switch (stage) {
            case KILLING: {
                if (!keeper) return stop("the level has its brood keeper");
                // It wakes with the brood, as the muster begins.
                if (!keeper->IsActive()) {
                    if (now > 40.0) stop("the brood keeper wakes within 40 s");
                    return;
                }
                // Crushed, as a carrier running it down kills it: it falls as a rag doll at once.
                keeper->Kill(false, true, 1.0f);
                found.Expect(keeper->GetMode() >= AIMODE_DYING, "the keeper is killed");
                killedAt = now;
                stage = FALLING;
                return;
            }
            case FALLING:
                // A second of its fall, then the pause.
                if (!keeper || !KeepersRagDoll(*keeper)) {
                    if (now > killedAt + 10.0) stop("the keeper falls as a rag doll");
                    fellAt = now;
                    return;
                }
                if (now < fellAt + 1.0) return;
                // As the pause key opens it.
                UIManager::Instance().ShowScreen(UIManager::kPauseScreen);
                stage = PAUSING;
                return;
            case PAUSING: {
                UIManager& ui = UIManager::Instance();
                if (ui.GetCurrentScreenId() != UIManager::kPauseScreen || ui.GetState() != UIManager::kStateActive) {
                    if (++paused > 300) stop("the pause screen opens within 300 frames");
                    return;
                }
                found.Expect(session.GetClock().IsPaused(), "the pause screen stops the clock");
                found.Expect(keeper && KeepersRagDoll(*keeper) && KeepersRagDoll(*keeper)->IsActive(),
                             "the keeper still lies on its rag doll as the game is saved");
                saved = RagDollBodies();
                if (keeper) savedMode = keeper->GetMode();
                // The save screen's save, then the load screen's load of it.
                found.Expect(uiscreens::SaveGameByName(kSaveName) == 0, "the save screen's save is made");
                found.Expect(uiscreens::SelectSaveGame(kSaveName) == 0, "the load screen chooses the save");
                GameInfo* level = uiscreens::LiveGameInfo(CurrentGameInfo());
                if (!level) return stop("the save names the level");
                ui.ClearScreenHistory();
                ui.mode = UIManager::kModeInGame;
                ui.StartLevel(level->GetDirectory(), 0);
                stage = LEAVING;
                return;
            }
            case LEAVING:
                // The interface closes, and with it the level.
                if (++paused > 600) stop("the load leaves the level within 300 frames");
                return;
            case DONE:
                return;
        }
    });
    ASSERT_EQ(stage, LEAVING) << ::testing::PrintToString(found.problems);
    ASSERT_TRUE(found.problems.empty()) << ::testing::PrintToString(found.problems);
    EXPECT_EQ(saved.count(kKeeper), 1u) << ::testing::PrintToString(saved);
    ASSERT_TRUE(App().IsLoadFromSave() || App().IsRestoredFromSave());

    // The level again, from the save.
    enum Again { LOOKING, WATCHING, OVER } again = LOOKING;
    int watched = 0;
    std::map<std::string, int> restored;
    std::vector<std::string> errors;
    ::testing::internal::CaptureStderr();
    RunSteppedSampleLevel(30 * 30, [&](GameSession& session, double) {
        auto* keeper = Named<AIBugBabyPlasma>(kKeeper);
        auto stop = [&](const std::string& why) {
            found.Expect(why.empty(), why);
            again = OVER;
            session.SetFinished(true);
        };
        switch (again) {
            case LOOKING:
                if (!keeper) return stop("the keeper is in the restored level");
                found.Expect(keeper->GetMode() == savedMode && savedMode >= AIMODE_DYING,
                             "the keeper is as dead in the restored level as when saved: " +
                                 std::to_string(keeper->GetMode()) + " (" + std::to_string(savedMode) + ")");
                again = WATCHING;
                return;
            case WATCHING:
                // The rag dolls' first updates, where one read before its body is checked.
                if (++watched < 10) return;
                found.Expect(keeper && KeepersRagDoll(*keeper) != nullptr, "the keeper lies on a rag doll again");
                if (RagDoll* ragDoll = keeper ? KeepersRagDoll(*keeper) : nullptr)
                    found.Expect(!ragDoll->GetBones().empty(), "the keeper's rag doll drives its body's parts");
                restored = RagDollBodies();
                for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
                    if (auto* ragDoll = dynamic_cast<RagDoll*>(object); ragDoll && !ragDoll->GetLastError().empty())
                        errors.push_back(ragDoll->GetLastError());
                return stop("");
            case OVER:
                return;
        }
    });
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(again, OVER);
    EXPECT_TRUE(App().IsRestoredFromSave());
    EXPECT_TRUE(found.problems.empty()) << ::testing::PrintToString(found.problems);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_EQ(said.find("refused"), std::string::npos) << said;
    // Every rag doll saved is back on its own body, one to a body.
    EXPECT_EQ(restored, saved);
}
