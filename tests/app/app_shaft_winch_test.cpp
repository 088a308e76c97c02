// The shaft's winch in a run of the sample level: once the lift-cage objective has the cage's key
// and allows the winch, working it opens the shaft's door and holds it so (the lamp inside lit,
// the view through the mouth open) and raises the square's alarm by one; a save taken then holds
// the door opening or open and the alarm's count. The objectives before are skipped by a jump
// once the opening has had its two seconds (with the alarm quiet then, the opening clears the
// rubble first): the muster, current then, is left with nothing to do.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "objectives/AICounter.h"
#include "objectives/AIDoor.h"
#include "objectives/Objective.h"
#include "objectives/ObjectiveManager.h"
#include "objectives/WorldObjectUsableAABB.h"
#include "packages/CompressedScript.h"
#include "tests/ai/AITestEntity.h"
#include "tests/app/AppHooksSupport.h"
#include "tests/support/TempFolder.h"
#include "world/WorldObjectLight.h"
#include "world/WorldObjectPortal.h"

namespace {

namespace fs = std::filesystem;

constexpr double kJumpAt = 2.5;
constexpr double kShaftWinchGiveUpAt = 12.0;

// The block of the object of that name in a saved state's text; empty when it is not there.
std::string ShaftWinchBlock(const std::string& text, const std::string& name) {
    const size_t guid = text.find("__GUID: { \"" + name + "\" }");
    if (guid == std::string::npos) return "";
    const size_t end = text.find("\n}\n", guid);
    return text.substr(guid, end == std::string::npos ? std::string::npos : end - guid);
}

struct Winching {
    bool jumped = false;
    bool worked = false;
    bool seen = false;
    int alarmBefore = -1;
    std::vector<std::string> problems;
    void Expect(bool holds, const std::string& what) {
        if (!holds) problems.push_back(what);
    }
};

// A miner standing in the winch's box.
AITestEntity* MinerAt(const Vec3& feet) {
    auto* miner = new AITestEntity(AITYPEID_HUMAN);
    AABoundingBox box;
    box.Set({-0.4f, 0.0f, -0.4f}, {0.4f, 1.8f, 0.4f});
    miner->SetModelBox(box);
    miner->SetPosition(feet);
    miner->UpdateBounds();
    miner->UpdateContext();
    return miner;
}

void LookAfterTheWinch(Winching& w, GameSession& session) {
    auto* door = Named<AIDoor>("Cinderholt_ShaftDoor");
    auto* alarm = Named<AICounter>("Cinderholt_AlarmCounter");
    auto* lamp = Named<WorldObjectLight>("Cinderholt_ShaftLamp");
    w.Expect(door && alarm && lamp, "the shaft's door, the alarm and the lamp are there");
    if (!door || !alarm || !lamp) return;
    w.Expect(door->GetState() == DOORSTATE_OPENING || door->GetState() == DOORSTATE_OPENED, "the winch opens the door");
    w.Expect(alarm->GetValue() == w.alarmBefore + 1, "the winch raises the alarm by one");
    w.Expect(lamp->GetDynamic() && lamp->IsOn(), "the shaft's lamp, switched by script, is dynamic and on");
    w.Expect(door->GetPortal(0) && door->GetPortal(0)->IsActive(), "the view into the shaft is open");

    TempFolder folder("winchsave");
    const std::string path = (fs::path(folder.Path()) / "state.sav").string();
    w.Expect(session.WriteStateFile(path), "the state is written");
    std::vector<uint8_t> bytes;
    w.Expect(ReadCompressedScript(path, bytes), "the state reads back");
    const std::string text(bytes.begin(), bytes.end());
    const std::string doorBlock = ShaftWinchBlock(text, "Cinderholt_ShaftDoor");
    w.Expect(doorBlock.find("DoorState: { \"DOORSTATE_OPENING\" }") != std::string::npos ||
                 doorBlock.find("DoorState: { \"DOORSTATE_OPENED\" }") != std::string::npos,
             "the save holds the door opening or open");
    w.Expect(ShaftWinchBlock(text, "Cinderholt_AlarmCounter").find("Value: { \"" + std::to_string(w.alarmBefore + 1) + "\" }") !=
                 std::string::npos,
             "the save holds the alarm's count");
}

// The sound mixes on the run's stopwatch too, as the game clock counts: what waits on a line
// being heard (the sample level's opening hands the view to the player once its speech is
// done) waits as long in game time however fast the frames go.
using ShaftWinchRunTest = AppRecordedLevelTest;

// The run plays a thirtieth of a second a frame on its own stopwatch, for at most a second past
// the time it gives up: on the wall clock it played as many frames as the machine could.
constexpr int kShaftWinchMostFrames = int(kShaftWinchGiveUpAt * 30.0) + 30;

}  // namespace

TEST_F(ShaftWinchRunTest, WorkingTheWinchOpensTheShaftDoorAndRaisesTheAlarm) {
    Winching w;
    RunSteppedSampleLevel(kShaftWinchMostFrames, [&w](GameSession& session, double now) {
        ObjectiveManager& objectives = ObjectiveManager::Instance();
        if (!w.jumped && now >= kJumpAt) {
            w.jumped = true;
            objectives.AddCollectedItem("Cinderholt_CageKey");
            // The muster ends with nothing left to do there, and the lift-cage objective follows.
            if (Objective* current = objectives.GetCurrentObjective()) current->SetSubObjectives({});
            objectives.JumpToObjective(3.0f, true);
        }
        auto* winch = Named<WorldObjectUsableAABB>("Cinderholt_ShaftWinch");
        if (w.jumped && !w.worked && winch && winch->GetUsableFlag()) {
            auto* alarm = Named<AICounter>("Cinderholt_AlarmCounter");
            w.alarmBefore = alarm ? alarm->GetValue() : -1;
            const AABoundingBox& box = winch->GetBox();
            AITestEntity* miner = MinerAt((box.GetMin() + box.GetMax()) * 0.5f);
            w.Expect(winch->IsUsable(miner), "a miner in the box may work the winch");
            winch->Use(miner);
            delete miner;
            w.worked = true;
            return;
        }
        // The objective's list moves on to the winch's actions in a later frame.
        auto* alarm = Named<AICounter>("Cinderholt_AlarmCounter");
        if (w.worked && !w.seen && alarm && alarm->GetValue() != w.alarmBefore) {
            w.seen = true;
            LookAfterTheWinch(w, session);
            session.SetFinished(true);
        }
        if (now >= kShaftWinchGiveUpAt) session.SetFinished(true);
    });
    EXPECT_TRUE(w.worked) << "the winch was never allowed";
    EXPECT_TRUE(w.seen) << "the alarm never moved after the winch";
    EXPECT_TRUE(w.problems.empty()) << ::testing::PrintToString(w.problems);
}
