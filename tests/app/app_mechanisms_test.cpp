// The sample level's mechanisms in a level run through the application's own services: the
// gate's lever, used the way the player's use pass does (every usable asked, the one that answers
// used), is thrown once and plays its throw; thrown, it opens the gate, which stops blocking
// paths once open; the shaft's door, loaded open with nobody near, shuts and closes the view into
// the shaft, and opens it again for a townsman who walks up; the shaft's cage rides down, rests at
// the bottom with its processing off and counts its trip; and a save taken then keeps them so.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/AIManager.h"
#include "ai/AIMarkerBox.h"
#include "ai/AIUsable.h"
#include "models/ResourceObjectAnimation.h"
#include "audio/AudioPlayableManager.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "objectives/AICounter.h"
#include "objectives/AIDoor.h"
#include "objectives/AILift.h"
#include "objectives/AISwitch.h"
#include "packages/CompressedScript.h"
#include "tests/ai/AITestEntity.h"
#include "tests/app/AppHooksSupport.h"
#include "tests/support/TempFolder.h"
#include "world/WorldObjectPortal.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFirstLook = 0.5;
constexpr double kSecondLook = 3.0;
constexpr double kLastLook = 8.0;

struct Machinery : RunFindings {
    int looks = 0;
    bool used = false;
    AITestEntity* townsman = nullptr;  // checked live before use
    AITestEntity* Townsman() const { return ObjectRegistry::Instance().FindLiveAs<AITestEntity>(townsman); }
};

// A townsman whose eye stands at the point, looking along the heading (radians from +z to +x).
AITestEntity* MakeTownsman(const Vec3& eye, float heading) {
    auto* townsman = new AITestEntity(AITYPEID_HUMAN);
    AABoundingBox box;
    box.Set({-0.4f, -1.7f, -0.4f}, {0.4f, 0.1f, 0.4f});
    townsman->SetModelBox(box);
    Matrix44 m = MatrixIdentity();
    m.m[0][0] = std::cos(heading);
    m.m[0][2] = -std::sin(heading);
    m.m[2][0] = std::sin(heading);
    m.m[2][2] = std::cos(heading);
    townsman->GetMatrix() = m;
    townsman->SetPosition(eye);
    townsman->UpdateBounds();
    townsman->UpdateContext();
    return townsman;
}

void FirstLook(Machinery& m) {
    auto* lever = Named<AISwitch>("Cinderholt_GateLever");
    auto* gate = Named<AIDoor>("Cinderholt_Gate");
    auto* shaftDoor = Named<AIDoor>("Cinderholt_ShaftDoor");
    auto* cage = Named<AILift>("Cinderholt_ShaftCage");
    m.Expect(lever && gate && shaftDoor && cage && Named<AICounter>("Cinderholt_CageTrips"), "the mechanisms are there");
    if (!lever || !gate || !shaftDoor || !cage) return;
    m.Expect(gate->GetState() == DOORSTATE_CLOSED, "the gate is shut");
    m.Expect(gate->GetAvoidanceBox() && gate->GetAvoidanceBox()->IsSwitchedOn(), "the shut gate blocks paths");
    m.Expect(shaftDoor->GetState() == DOORSTATE_CLOSING, "the shaft's door, open with nobody near, is shutting");
    m.Expect(!cage->IsActive() && cage->GetState() == LIFTSTATE_AT_TOP, "the cage rests at the top");
    // The clips of the animated models are loaded: they pose the cage, the lever and the door.
    for (const mechanism::MechanismTravel* travel : {&cage->GetTravel(), &lever->GetTravel(), &shaftDoor->GetTravel()}) {
        const ResourceObjectAnimation* clip = travel->GetBackward() ? travel->GetBackward() : travel->GetForward();
        m.Expect(clip && clip->IsLoaded(), "a mechanism's clip is loaded");
    }
    m.Expect(cage->GetWorldBox().GetMin().y > -10.5f, "the cage waits at the top of its run");
    m.Expect(lever->GetState() == SWITCHSTATE_OFF && lever->GetNumTimesUseOn() == 1, "the lever waits to be thrown");

    // The player's use pass: every usable is asked, the one that answers is used.
    const Vec3 at = lever->GetPosition();
    m.townsman = MakeTownsman({at.x - 0.6f, at.y + 0.25f, at.z}, 0.5f * 3.14159265f);
    AIManager* manager = AIManager::GetCurrent();
    m.Expect(manager != nullptr, "the level has its AI manager");
    if (!manager) return;
    for (AIUsable* usable : std::vector<AIUsable*>(manager->GetUsables().begin(), manager->GetUsables().end()))
        if (usable->IsUsable(m.townsman)) {
            usable->Use(m.townsman);
            m.used = m.used || usable == static_cast<AIUsable*>(lever);
        }
    m.Expect(m.used, "the lever answers the townsman facing it");
    m.Expect(lever->GetState() == SWITCHSTATE_SWITCHINGON, "the lever is being thrown");
    m.Expect(lever->GetNumTimesUseOn() == 0, "the lever's one throw is spent");
    // The lever opens the gate through its own "ON" list; the cage goes when the player steps
    // onto its floor (nobody stands there here), so it is sent by hand.
    m.Expect(cage->GoDown(), "the cage starts down");
}

void SecondLook(Machinery& m) {
    auto* lever = Named<AISwitch>("Cinderholt_GateLever");
    auto* gate = Named<AIDoor>("Cinderholt_Gate");
    auto* shaftDoor = Named<AIDoor>("Cinderholt_ShaftDoor");
    if (!lever || !gate || !shaftDoor) return;
    m.Expect(lever->GetState() == SWITCHSTATE_ON && !lever->IsActive(), "the lever is on and rests");
    bool heard = false;
    for (const auto& played : AudioPlayableManager::Instance().GetPlayLog())
        heard = heard || played.playable == lever->GetSounds().GetPlayable(AISwitch::SOUND_USE_ON);
    m.Expect(lever->GetSounds().GetPlayable(AISwitch::SOUND_USE_ON) && heard, "the throw was heard");
    AITestEntity* townsman = m.Townsman();
    m.Expect(townsman && !lever->IsUsable(townsman), "a thrown lever is not used again");
    m.Expect(gate->GetState() == DOORSTATE_OPENING || gate->GetState() == DOORSTATE_OPENED,
             "the thrown lever has set the gate opening");
    m.Expect(shaftDoor->GetState() == DOORSTATE_CLOSED, "the shaft's door is shut");
    m.Expect(shaftDoor->GetPortal(0) && !shaftDoor->GetPortal(0)->IsActive(), "the shut door hides the shaft");
    const AABoundingBox& shut = shaftDoor->GetWorldBox();
    m.Expect(shut.GetMax().z - shut.GetMin().z < 1.0f, "the shut leaf lies across the mouth");
    // The townsman walks up to the shaft's door.
    if (townsman) {
        townsman->SetPosition(shaftDoor->GetCentre() + Vec3{0, 0, -3.0f});
        townsman->UpdateBounds();
        townsman->UpdateContext();
    }
}

// The block of the object of that name in a saved state's text; empty when it is not there.
std::string MechanismsBlock(const std::string& text, const std::string& name) {
    const size_t guid = text.find("__GUID: { \"" + name + "\" }");
    if (guid == std::string::npos) return "";
    const size_t end = text.find("\n}\n", guid);
    return text.substr(guid, end == std::string::npos ? std::string::npos : end - guid);
}

bool Holds(const std::string& block, const std::string& line) {
    return block.find(line) != std::string::npos;
}

// What a save taken now keeps of the mechanisms.
void LookAtTheSave(Machinery& m, GameSession& session) {
    TempFolder folder("mechanismsave");
    const std::string path = (fs::path(folder.Path()) / "state.sav").string();
    m.Expect(session.WriteStateFile(path), "the state is written");
    std::vector<uint8_t> bytes;
    m.Expect(ReadCompressedScript(path, bytes), "the state reads back");
    const std::string text(bytes.begin(), bytes.end());
    m.Expect(Holds(MechanismsBlock(text, "Cinderholt_Gate"), "DoorState: { \"DOORSTATE_OPENED\" }"), "the save holds the gate open");
    const std::string lever = MechanismsBlock(text, "Cinderholt_GateLever");
    m.Expect(Holds(lever, "SwitchState: { \"SWITCHSTATE_ON\" }") && Holds(lever, "NumTimesUseOn: { \"0\" }"),
             "the save holds the lever on, its throw spent");
    m.Expect(Holds(MechanismsBlock(text, "Cinderholt_ShaftDoor"), "DoorState: { \"DOORSTATE_OPENED\" }"),
             "the save holds the shaft's door open");
    m.Expect(Holds(MechanismsBlock(text, "Cinderholt_ShaftCage"), "LiftState: { \"LIFTSTATE_AT_BOTTOM\" }"),
             "the save holds the cage at the bottom");
    m.Expect(Holds(MechanismsBlock(text, "Cinderholt_CageTrips"), "Value: { \"1\" }"), "the save holds the cage's one trip");
}

void LastLook(Machinery& m) {
    auto* gate = Named<AIDoor>("Cinderholt_Gate");
    auto* shaftDoor = Named<AIDoor>("Cinderholt_ShaftDoor");
    auto* cage = Named<AILift>("Cinderholt_ShaftCage");
    if (!gate || !shaftDoor || !cage) return;
    m.Expect(gate->GetState() == DOORSTATE_OPENED, "the gate is open");
    m.Expect(gate->GetAvoidanceBox() && !gate->GetAvoidanceBox()->IsSwitchedOn(), "the open gate blocks nothing");
    m.Expect(shaftDoor->GetState() == DOORSTATE_OPENED, "the shaft's door opened for the townsman");
    m.Expect(shaftDoor->GetPortal(0) && shaftDoor->GetPortal(0)->IsActive() && shaftDoor->GetPortal(1)->IsActive(),
             "the open door shows the shaft");
    m.Expect(cage->GetState() == LIFTSTATE_AT_BOTTOM && !cage->IsActive(), "the cage rests at the bottom");
    m.Expect(cage->GetWorldBox().GetMin().y < -29.0f, "the cage went twenty units down, to the shaft's floor");
    const AABoundingBox& open = shaftDoor->GetWorldBox();
    m.Expect(open.GetMax().z - open.GetMin().z > 2.0f, "the open leaf stands out of the mouth");
    delete m.Townsman();
    if (GameSession* session = GameSession::GetCurrent()) LookAtTheSave(m, *session);
}

// The sound mixes on the run's stopwatch too, as the game clock counts: what waits on a line
// being heard (the sample level's opening hands the view to the player once its speech is
// done) waits as long in game time however fast the frames go.
using MechanismsRunTest = AppRecordedLevelTest;

// The run plays a thirtieth of a second a frame on its own stopwatch, for at most a second past
// its last look: on the wall clock it played as many frames as the machine could.
constexpr int kMechanismsMostFrames = int(kLastLook * 30.0) + 30;

}  // namespace

TEST_F(MechanismsRunTest, TheLeverIsThrownOnceTheGatesOpenAndTheCageRidesDown) {
    Machinery machinery;
    RunSteppedSampleLevel(kMechanismsMostFrames, [&machinery](GameSession& session, double now) {
        const double looks[] = {kFirstLook, kSecondLook, kLastLook};
        if (machinery.looks >= 3 || now < looks[machinery.looks]) return;
        if (machinery.looks == 0) FirstLook(machinery);
        if (machinery.looks == 1) SecondLook(machinery);
        if (machinery.looks == 2) {
            LastLook(machinery);
            session.SetFinished(true);
        }
        ++machinery.looks;
    });
    ASSERT_EQ(machinery.looks, 3) << "the run reached " << kLastLook << " s";
    EXPECT_TRUE(machinery.problems.empty()) << ::testing::PrintToString(machinery.problems);
}
