// The marauder's drop in a run of its own sample level: the craft flies its route with the player
// aboard, who is carried at its seat and cannot leave it; it slows into a low hover and lets the
// player out; the player walks out of the back along the seat's heading until the ramp ends, is
// let go and drops onto the field, which sends the craft down onto the ash. A save taken once it
// has settled holds the craft landed and still and riding no one.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/AIEntityGeometry.h"
#include "ai/vehicles/AIDropship.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "objectives/ObjectiveAction.h"
#include "packages/CompressedScript.h"
#include "player/AIPlayer.h"
#include "tests/app/AppHooksSupport.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using aigeometry::Row;

constexpr double kGiveUpAt = 90.0;
// The run plays a thirtieth of a second a frame on its own stopwatch, a second past the time it
// gives up: on the wall clock it played as many frames as the machine could.
constexpr int kMarauderMostFrames = int(kGiveUpAt * 30.0) + 30;

std::string Block(const std::string& text, const std::string& name) {
    const size_t guid = text.find("__GUID: { \"" + name + "\" }");
    if (guid == std::string::npos) return "";
    const size_t end = text.find("\n}\n", guid);
    return text.substr(guid, end == std::string::npos ? std::string::npos : end - guid);
}

struct Drop {
    bool boardedAtStart = false, hovered = false, landed = false, walking = false, released = false;
    bool onTheField = false, objectiveDone = false, saved = false, walkedWhileHovering = true;
    bool carriedInFlight = true, walkedAft = true;
    float lastSeatZ = 0.0f, releaseSeatZ = 0.0f;
    double releasedAt = -1.0;
    int frames = 0;
    RunFindings findings;
};

void Save(Drop& d, GameSession& session) {
    TempFolder folder("maraudersave");
    const std::string path = (fs::path(folder.Path()) / "state.sav").string();
    d.findings.Expect(session.WriteStateFile(path), "the state is written");
    std::vector<uint8_t> bytes;
    d.findings.Expect(ReadCompressedScript(path, bytes), "the state reads back");
    const std::string craft = Block(std::string(bytes.begin(), bytes.end()), "Velloran_Marauder");
    d.findings.Expect(craft.find("m_FVSpecialMode: { \"AIFVSM_OLDLANDED\" }") != std::string::npos,
                      "the save holds the marauder landed");
    d.findings.Expect(craft.find("MovementMode: { \"AIMODE_STILL\" }") != std::string::npos,
                      "the save holds the marauder still");
    d.findings.Expect(craft.find("Marauder: { \"AIPlayer_0001\" }") == std::string::npos,
                      "the save holds the marauder riding no one");
    d.saved = true;
}

void Watch(Drop& d, GameSession& session, double now) {
    auto* craft = Named<AIDropshipMarauder>("Velloran_Marauder");
    auto* player = Named<AIPlayer>("AIPlayer_0001");
    d.findings.Expect(craft && player, "the marauder and the player are there");
    if (!craft || !player) {
        session.SetFinished(true);
        return;
    }
    if (d.frames++ == 0) d.boardedAtStart = craft->GetRider() == player && player->GetMarauder() == craft;
    if (craft->GetSpecialMode() == AIFVSM_OLDHOVER) d.hovered = true;
    if (craft->GetSpecialMode() == AIFVSM_OLDLANDED) d.landed = true;
    if (craft->GetRider() == player) {
        // Carried: at the seat (or on its way aft from it) in the craft's frame, the weapon put away.
        // The eye stands over the seat in the craft's frame.
        Vec3 local;
        InverseTransformPoint(Row(player->GetViewMatrix(false), 3), craft->GetMatrix(), local);
        const Vec3& seat = craft->GetSeat();
        const bool atSeat = std::fabs(local.x - seat.x) < 0.05f && std::fabs(local.z - seat.z) < 0.05f &&
                            player->m_bDisableWeapon;
        d.carriedInFlight &= atSeat;
        if (craft->IsDisembarking()) {
            if (d.walking && seat.z > d.lastSeatZ) d.walkedAft = false;
            d.walkedWhileHovering &= craft->GetSpecialMode() == AIFVSM_OLDHOVER;
            d.walking = true;
        }
        d.lastSeatZ = seat.z;
    } else if (!d.released && d.frames > 1) {
        d.released = true;
        d.releasedAt = now;
        d.releaseSeatZ = d.lastSeatZ;
        d.findings.Expect(d.walking, "the player is let go only after walking out");
        d.findings.Expect(player->GetMarauder() == nullptr, "the player is told it rides no more");
        d.findings.Expect(!player->m_bDisableWeapon, "the player's weapon is back in hand");
        d.findings.Expect(!d.landed, "the player is let out before the craft lands");
    }
    if (d.released && player->GetPosition().y < 0.05f) d.onTheField = true;
    if (auto* settle = Named<ObjectiveAction>("Velloran_Settle"); settle && settle->IsComplete()) d.objectiveDone = true;
    if (d.onTheField && d.objectiveDone && !d.saved) {
        Save(d, session);
        session.SetFinished(true);
    }
    if (now >= kGiveUpAt) session.SetFinished(true);
}

// The sound mixes on the run's stopwatch too, as the game clock counts: what waits on a line
// being heard (the sample level's opening hands the view to the player once its speech is
// done) waits as long in game time however fast the frames go.
class MarauderDropRunTest : public AppRecordedLevelTest {
protected:
    MarauderDropRunTest() { m_Level = "Level_Velloran"; }
};

}  // namespace

TEST_F(MarauderDropRunTest, ThePlayerRidesDownInTheMarauderWalksOutOfItsBackAndStandsOnTheField) {
    Drop d;
    App().CreatePlayers();
    App().CreateGameWindow();
    RunSteppedSampleLevel(kMarauderMostFrames,
                          [&d](GameSession& session, double now) { Watch(d, session, now); });
    App().DestroyGameWindow();
    App().DeletePlayers();
    EXPECT_TRUE(d.boardedAtStart) << "the player was not aboard from the start";
    EXPECT_TRUE(d.carriedInFlight) << "the player left the seat in flight";
    EXPECT_TRUE(d.hovered) << "the marauder never hovered";
    EXPECT_TRUE(d.walking && d.walkedAft) << "the player did not walk aft";
    EXPECT_TRUE(d.walkedWhileHovering) << "the craft left its hover with the player on the ramp";
    EXPECT_TRUE(d.released) << "the player was never let go";
    // Let go past the ramp's end, 11 behind the craft's middle.
    EXPECT_LT(d.releaseSeatZ, -10.9f);
    EXPECT_TRUE(d.onTheField) << "the player never stood on the field";
    EXPECT_TRUE(d.landed) << "the marauder never landed";
    EXPECT_TRUE(d.objectiveDone) << "the drop never ended with the craft settled";
    EXPECT_TRUE(d.saved);
    EXPECT_TRUE(d.findings.problems.empty()) << ::testing::PrintToString(d.findings.problems);
}
