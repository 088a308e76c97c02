// A co-operative game of the Quellmoor pair played by four processes of the game, with kills. The
// first level's round ends by its rule: the outpost held for its time, the mission is won on
// every machine, and the host's continue takes everyone to the second level. There all four
// stand down the deck's middle facing aft. The first joiner, the foremost, fires at the guard at
// the deck's far end until it lies dead on every machine; the last joiner, just behind it, then
// downs it: in a co-operative game that earns no frag, only a death. The second joiner and the
// last step off the middle, and the host downs the warrior that walks out of the burrow down the
// middle of the deck. Every machine ends with one table: a bug kill each for the host and the first
// joiner, the first joiner's death, no frags.
#include <gtest/gtest.h>

#include <string>

#include "tests/multiplayer/MenuScripts.h"
#include "tests/multiplayer/MultiplayerHarness.h"

namespace {

using namespace mpscript;

constexpr unsigned kCoopKillsRunLimitSeconds = 600;
constexpr int kPlayers = 4;
constexpr int kCoopKillsCooperative = 2;

// In join order. Each machine's own player is the level's first; the round puts them on the
// second level's spawn points down the deck's middle, all facing aft: the host at 1, the
// second joiner at 3, the last at 11 and the first joiner at 13.
constexpr const char* kNames[kPlayers] = {"HALDREN", "CORVISH", "EMBERLY", "QUISTAN"};
constexpr const char* kAddresses[kPlayers] = {"127.0.0.210", "127.0.0.211", "127.0.0.212", "127.0.0.213"};
enum { kCoopKillsHost, kGuardShooter, kBystander, kKiller };
constexpr int kSpawnX[kPlayers] = {1, 13, 3, 11};
constexpr const char* kCoopKillsOwnPlayer = "AIPlayer_0001";
std::string Own(const std::string& rest) { return std::string(kCoopKillsOwnPlayer) + " " + rest; }
// Off the deck's middle, two and a half units: to port (the left-hand key, facing aft) clear
// of the burrow's warrior's path, which comes in from starboard; to starboard for the one near
// the host, clear of the supply crate on the port side.
constexpr int kPortKey = 30, kStarboardKey = 32;
const std::string kToPort = "past " + Own("0 2.5 0");
const std::string kToStarboard = "past " + Own("0 -2.5 180");
// The burrow's warrior where its path halts, short of the first joiner's spawn point; the host's
// line of fire once the second joiner has stepped aside.
constexpr const char* kAtItsHalt = "warriors 1 near 20 0";

// The burrow's first warrior comes forty seconds into the level, and walks for a while.
std::string WaitLong(const std::string& what) { return "wait " + what + " within 150000"; }
std::string Of(int player, const char* what) { return std::string(what) + " " + std::to_string(player + 1) + " 1"; }

// The first level's round, won by holding the outpost: every machine on the results screen, then
// in the second level's lobby (the host's continue, pressed twice: each press starts the clients'
// acknowledgements over, so a second is harmless), then in its round on its own spawn point.
// The time after it.
int ThroughTheFirstLevel(InputScript& script, int me) {
    // The outpost is held for seconds only: a machine may be on the results screen before it
    // has seen the others enter.
    JoinFromLobby(script, 15500).Line(16000, Wait("playing"));
    script.Line(16500, Wait("screen 13"));
    if (me == kCoopKillsHost) script.ClickAt(18500, kContinueX, kContinueY).ClickAt(19000, kContinueX, kContinueY);
    script.Line(19500, Wait("level MP_Quellmoor_2"))
        .Line(20000, Wait("screen 12"))
        .Line(20500, Wait("players " + std::to_string(kPlayers)));
    IntoTheRound(script, 21500, kPlayers);
    script.Line(22300, Wait("near " + Own(std::to_string(kSpawnX[me]) + " 0 0.5")));
    return 22500;
}

// Fire held until the condition holds; the time after it.
int FireUntil(InputScript& script, int at, const std::string& condition) {
    script.Line(at, "mouse 0 press").Line(at + 100, condition).Line(at + 200, "mouse 0 release");
    return at + 300;
}

// The round's end for this run: the table read once every kill's score has come (the first
// joiner's death, both bug kills) and both warriors lie dead here. The host says a last word once
// the standing clients have read theirs, and they leave on it; the fallen one has read its table
// by then, the host's word coming after the scores.
InputScript& AfterTheFight(InputScript& script, int at, int me) {
    script.Line(at, WaitLong(Of(kCoopKillsHost, "bugkills")))
        .Line(at + 100, Wait(Of(kGuardShooter, "bugkills")))
        .Line(at + 200, Wait(Of(kGuardShooter, "deaths")))
        .Line(at + 300, Wait("slain 2"))
        .Line(at + 400, Wait("tallies " + std::to_string(kPlayers)));
    if (me == kCoopKillsHost) {
        int end = at + 500;
        for (int i : {kBystander, kKiller}) script.Line(end += 100, Wait("chat " + ChatOf(kNames[i], "DONE")));
        end = SayInRound(script, end + 100, "GG");
        return script.Key(end + 1500, 57);
    }
    const int end = me == kGuardShooter ? at + 500 : SayInRound(script, at + 500, "DONE");
    return script.Line(end, Wait("chat " + ChatOf(kNames[kCoopKillsHost], "GG"))).Key(end + 1000, 57);
}

InputScript CoopKillsHostScript() {
    InputScript host;
    CreateServer(ToMultiplayerMenu(host, kNames[kCoopKillsHost]), false, kCoopKillsCooperative)
        .Line(14000, Wait("players " + std::to_string(kPlayers)));
    int at = ThroughTheFirstLevel(host, kCoopKillsHost);
    // Once the guard is dead and the two in front off the middle, the burrow's warrior is
    // downed where its path halts.
    host.Line(at, WaitLong("slain 1"))
        .Line(at + 100, WaitLong("chat " + ChatOf(kNames[kBystander], "OFF")))
        .Line(at + 200, WaitLong("chat " + ChatOf(kNames[kKiller], "OFF")))
        .Line(at + 300, WaitLong(kAtItsHalt));
    at = FireUntil(host, at + 400, Wait("slain 2"));
    return AfterTheFight(host, at, kCoopKillsHost);
}

InputScript CoopKillsClientScript(int me) {
    InputScript client;
    JoinServer(ToMultiplayerMenu(client, kNames[me]), false).Line(15000, Wait("players " + std::to_string(kPlayers)));
    int at = ThroughTheFirstLevel(client, me);
    if (me == kGuardShooter) {
        // The guard, straight ahead; then it stands until it is downed, and stays down.
        at = FireUntil(client, at, Wait("slain 1"));
        client.Line(at, WaitLong("fallen"));
    } else if (me == kKiller) {
        // Once the guard is dead here, the first joiner in front of it; then off the middle.
        client.Line(at, WaitLong("slain 1"));
        at = FireUntil(client, at + 100, Wait(Of(kGuardShooter, "deaths")));
        at = SayInRound(client, HoldKeyUntil(client, at, kPortKey, kToPort), "OFF");
    } else {
        at = SayInRound(client, HoldKeyUntil(client, at, kStarboardKey, kToStarboard), "OFF");
    }
    return AfterTheFight(client, at + 100, me);
}

}  // namespace

TEST(MultiplayerCoopKillsTest, BugKillsAreCreditedAlikeEverywhereAndAPlayersKillEarnsNoFrag) {
    mptest::MultiplayerRun run;
    for (int i = 0; i < kPlayers; ++i) run.Add(kNames[i], kAddresses[i]);
    // One joiner at a time: each one's number, and so its spawn point, is its place in line.
    std::string report;
    ASSERT_TRUE(run.PlayJoinersInTurn(CoopKillsHostScript(), CoopKillsClientScript, kCoopKillsRunLimitSeconds, report));

    for (size_t i = 0; i < run.Size(); ++i) {
        mptest::GameMachine& m = run[i];
        // The first level won by its time, the second level's lobby as a co-operative game.
        EXPECT_TRUE(m.Said("Input script: screen 13 at ")) << m.Name() << report;
        EXPECT_TRUE(m.Said(std::string("Level MP_Quellmoor_2: the lobby as the ") + (i ? "client" : "host") +
                           " of a co-operative game"))
            << m.Name() << report;
        // One table everywhere: the guard the first joiner's, the burrow's warrior the host's,
        // each credited once however many rounds struck the dead; the first joiner's death, and
        // no frag for the last joiner's kill.
        EXPECT_EQ(Found(m, "tallies 4"), " (4: 1 HALDREN 0/0/1, 2 CORVISH 0/1/1, 3 EMBERLY 0/0/0, 4 QUISTAN 0/0/0)")
            << m.Name() << report;
        // Both warriors lay dead on every machine.
        EXPECT_NE(Found(m, "slain 2"), "(slain 2 not met 1 times)") << m.Name() << report;
        EXPECT_FALSE(m.Said("Input script: stopped")) << m.Name() << report;
    }
    // The host shows no line for a kill that earns nothing; the clients show it as a kill.
    EXPECT_FALSE(run[kCoopKillsHost].Said("Network: QUISTAN downed CORVISH")) << report;
    for (size_t i = 1; i < run.Size(); ++i) EXPECT_TRUE(run[i].Said("Network: QUISTAN downed CORVISH")) << run[i].Name() << report;
}
