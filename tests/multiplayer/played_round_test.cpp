// A deathmatch on Vessrigg played by four processes of the game. The host sets the frag limit to
// 5; the clients join one after another, so that each has a known number and so a known first
// place on the deck. In the round every machine shows the other three players as bodies standing
// where their own machines put them. The host steps off its spawn point onto the beacon (a pickup
// taken, and seen taken on every machine), the second joiner steps off to the other side, and the
// last joiner, from the spawn point just short of the first joiner's, fires at it until it is
// downed: the kill line shows on every machine, the downed player asks to come back and stands
// again on a spawn point, and every machine ends with the same table of scores.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/multiplayer/MenuScripts.h"
#include "tests/multiplayer/MultiplayerHarness.h"

namespace {

using namespace mpscript;

constexpr unsigned kRunLimitSeconds = 300;
constexpr int kPlayers = 4;

// In join order: the host, the target, the bystander, the shooter.
constexpr const char* kNames[kPlayers] = {"HELIA", "ORVEN", "BRESK", "TULMA"};
constexpr const char* kAddresses[kPlayers] = {"127.0.0.110", "127.0.0.111", "127.0.0.112", "127.0.0.113"};
enum { kHost, kTarget, kBystander, kShooter };

// The frag limit's left arrow on the create screen: 20 (where it starts) → 15 → 10 → 5.
constexpr float kFragLeftX = 730.0f, kFragY = 260.0f;
constexpr int kFragSteps = 3;
// The time limit's right arrow: no limit → one minute, the host's game clock from the round's
// start (the play takes about half of it). Its end takes every machine back to the lobby.
constexpr float kTimeLimitX = 900.0f, kTimeLimitY = 385.0f;
constexpr int kTimeSteps = 1;
constexpr const char* kRoundOver = "wait screen 12 within 180000";
// Each machine's own player is the level's first.
constexpr const char* kOwnPlayer = "AIPlayer_0001";
// The first three spawn points stand down the middle at x 6, 10 and 14, the fourth at 8, all
// facing aft; the beacon lies 3 to port of the first.
constexpr const char* kOnBeacon = " 6 3 0.6";
constexpr const char* kStarboardStep = " 14 -3 0.6";
// Back from the beacon to the deck's forward end, more than a grenade's reach from every spawn
// point and from where the others stand.
constexpr const char* kForeEnd = " 0 3 0.6";
// The lines every machine shows when the shooter downs the target and when the host downs itself.
constexpr const char* kKillLine = "TULMA downed ORVEN";
constexpr const char* kSuicideLine = "HELIA fell to their own hand";

std::string Wait(const std::string& what) { return "wait " + what + kNetworkWait; }
std::string ChatOf(const char* name, const std::string& text) { return "(" + std::string(name) + ") " + text; }

// A line said in the round's chat (T opens it); the time after it.
int SayInRound(InputScript& script, int at, const std::string& text) {
    script.Key(at, LetterKey('T'));
    const int end = Type(script, at + 300, text);
    script.Key(end + 200, 28);
    return end + 400;
}

// Into the round: entered by all, and every other player seen as a body on the deck.
InputScript& IntoTheRound(InputScript& script, int at) {
    JoinFromLobby(script, at)
        .Line(at + 500, Wait("playing"))
        .Line(at + 600, Wait("entered " + std::to_string(kPlayers)));
    return script.Line(at + 700, Wait("bodies " + std::to_string(kPlayers - 1)));
}

InputScript HostScript() {
    InputScript host;
    ToMultiplayerMenu(host, kNames[kHost]);
    host.ClickAt(12000, kMenuX, 320.0f).Line(12500, "wait screen 15");
    for (int i = 0; i < kFragSteps; ++i) host.ClickAt(12550 + 150 * i, kFragLeftX, kFragY);
    for (int i = 0; i < kTimeSteps; ++i) host.ClickAt(13000 + 150 * i, kTimeLimitX, kTimeLimitY);
    host.ClickAt(13400, 880.0f, 500.0f).Line(13900, std::string("wait screen 12") + kNetworkWait);
    host.Line(14000, Wait("players " + std::to_string(kPlayers)));
    IntoTheRound(host, 15000);
    // Off the first spawn point to port, onto the beacon.
    host.Line(16000, "keyboard 30 press")
        .Line(16100, Wait(std::string("near ") + kOwnPlayer + kOnBeacon))
        .Line(16200, "keyboard 30 release")
        .Line(16300, Wait("taken 1"));
    // Once the shooter has downed the target and the target is back, where it came back is
    // looked at, the scores are read and the last line said.
    // Once the shooter has downed the target, the host falls by its own hand: back to the deck's
    // forward end, well away from the others, the eye turned down, three hand grenades at its
    // feet, each thrown before the last went off (the shield takes the first two, and it grows
    // back only a while after its last loss); down, it holds the fire control to come back.
    host.Line(16500, Wait("chat " + ChatOf(kNames[kShooter], "FIRED")))
        .Line(16600, "keyboard 31 press")
        .Line(16700, Wait(std::string("near ") + kOwnPlayer + kForeEnd))
        .Line(16800, "keyboard 31 release")
        .Line(16900, "mouse y 500")
        .Line(17000, "mouse y 500");
    for (int i = 0; i < 3; ++i) host.Line(17500 + 2000 * i, "keyboard 34 press").Line(17600 + 2000 * i, "keyboard 34 release");
    host.Line(22000, "wait fallen within 15000")
        .Line(22100, "mouse 0 press")
        .Line(22200, Wait("standing"))
        .Line(22300, "mouse 0 release");
    // Where the target came back is looked at, the scores are read and the last line said.
    host.Line(22400, Wait("chat " + ChatOf(kNames[kTarget], "BACK")))
        .Line(22500, Wait("bodies " + std::to_string(kPlayers - 1)))
        .Line(22600, Wait("scores " + std::to_string(kPlayers)));
    const int end = SayInRound(host, 23000, "GG");
    return host.Line(end + 100, kRoundOver).Key(end + 1500, 57);
}

InputScript ClientScript(int me) {
    InputScript client;
    JoinServer(ToMultiplayerMenu(client, kNames[me]), false).Line(15000, Wait("players " + std::to_string(kPlayers)));
    // The host's beacon is seen taken on every machine.
    IntoTheRound(client, 15500).Line(16300, Wait("taken 1"));
    int at = 16500;
    if (me == kShooter) {
        // At the target once the others are off the line: firing until the target is downed,
        // and a line to say so.
        client.Line(at, Wait("chat " + ChatOf(kNames[kBystander], "OFF")))
            .Line(at + 100, Wait("bodies " + std::to_string(kPlayers - 1)))
            .Line(at + 200, "mouse 0 press")
            .Line(at + 300, Wait(std::string("chat ") + kKillLine))
            .Line(at + 400, "mouse 0 release");
        at = SayInRound(client, at + 600, "FIRED");
    } else if (me == kTarget) {
        // Downed, it asks to come back with the fire control, held: the host takes the request
        // only once its copy has fallen and lies waiting, which this machine cannot see. It says
        // so once it stands again.
        client.Line(at, Wait("fallen"))
            .Line(at + 100, "mouse 0 press")
            .Line(at + 200, Wait("standing"))
            .Line(at + 300, "mouse 0 release");
        at = SayInRound(client, at + 400, "BACK");
    } else if (me == kBystander) {
        client.Line(at, "keyboard 32 press")
            .Line(at + 100, Wait(std::string("near ") + kOwnPlayer + kStarboardStep))
            .Line(at + 200, "keyboard 32 release");
        at = SayInRound(client, at + 300, "OFF");
    }
    client.Line(at, Wait("chat " + ChatOf(kNames[kHost], "GG")))
        .Line(at + 100, Wait("scores " + std::to_string(kPlayers)))
        .Line(at + 200, kRoundOver);
    return client.Key(at + 1000, 57);
}

// What a wait said it found once met (the first time), without the script's clock.
std::string Found(mptest::GameMachine& machine, const std::string& wait) {
    for (const std::string& line : machine.LinesStartingWith("Input script: " + wait + " at "))
        return line.substr(line.find(" ms") + 3);
    return "(" + wait + " not met)";
}

// Where a "bodies" line puts a player: its x and z (true), or false when the line does not name it.
bool PlaceOf(const std::string& line, const std::string& name, float& x, float& z) {
    const size_t at = line.find(" " + name + " at ");
    float y = 0.0f;
    return at != std::string::npos && std::sscanf(line.c_str() + at + name.size() + 5, "%f %f %f", &x, &y, &z) == 3;
}

}  // namespace

TEST(MultiplayerPlayedRoundTest, EveryMachineShowsTheOthersWhereTheyStandAndEveryPickupTaken) {
    mptest::MultiplayerRun run;
    for (int i = 0; i < kPlayers; ++i) run.Add(kNames[i], kAddresses[i]);
    mptest::GameMachine& host = run[0];
    host.Start(HostScript(), {}, kRunLimitSeconds);
    // One joiner at a time: each one's number, and so its first place, is its place in line.
    for (int i = 1; i < kPlayers; ++i) {
        run[size_t(i)].Start(ClientScript(i), {{"TOLVENAR_NET_DISCOVERY", std::string(kAddresses[0]) + ":3307"}},
                             kRunLimitSeconds);
        const std::string joined = "Network: player " + std::to_string(i + 1) + " is " + kNames[i];
        if (!host.WaitForLine(joined, 120)) break;
    }
    run.WaitAll();
    const std::string report = run.Report();
    for (size_t i = 0; i < run.Size(); ++i) ASSERT_EQ(run[i].Wait(), 0) << run[i].Name() << report;

    // Entering the round, each machine shows each other player on its own spawn point: the
    // first three down the middle of the deck, the fourth just short of the target.
    const char* const kFirstPlaces[kPlayers] = {" at 6 ", " at 10 ", " at 14 ", " at 8 "};
    for (size_t i = 0; i < run.Size(); ++i) {
        const std::string bodies = Found(run[i], "bodies 3");
        for (int j = 0; j < kPlayers; ++j)
            if (size_t(j) != i) {
                const std::string entry = std::to_string(j + 1) + " " + kNames[j] + kFirstPlaces[j];
                EXPECT_NE(bodies.find(entry), std::string::npos) << run[i].Name() << ": " << entry << " in" << bodies;
            }
    }
    // The shooter, looking again before it fires, sees the host and the bystander where their
    // own machines moved them, off the line of fire to either side.
    const std::vector<std::string> looks = run[kShooter].LinesStartingWith("Input script: bodies 3 at ");
    ASSERT_EQ(looks.size(), 2u) << report;
    const struct {
        int player;
        float x, z;
    } kMoved[] = {{kHost, 6.0f, 3.0f}, {kBystander, 14.0f, -3.0f}};
    for (const auto& moved : kMoved) {
        float x = 0.0f, z = 0.0f;
        ASSERT_TRUE(PlaceOf(looks[1], kNames[moved.player], x, z)) << looks[1];
        EXPECT_NEAR(x, moved.x, 1.0f) << looks[1];
        EXPECT_NEAR(z, moved.z, 1.0f) << looks[1];
    }
    // The target came back on one of the spawn points a comeback picks (a little off it), as
    // the host sees it.
    const std::vector<std::string> again = run[kHost].LinesStartingWith("Input script: bodies 3 at ");
    ASSERT_EQ(again.size(), 2u) << report;
    float backX = 0.0f, backZ = 0.0f;
    ASSERT_TRUE(PlaceOf(again[1], kNames[kTarget], backX, backZ)) << again[1];
    EXPECT_TRUE(std::abs(backX - 6.0f) < 0.5f || std::abs(backX - 10.0f) < 0.5f || std::abs(backX - 14.0f) < 0.5f)
        << again[1];
    EXPECT_NEAR(backZ, 0.1f, 0.5f) << again[1];
    for (size_t i = 0; i < run.Size(); ++i) {
        // One table of scores on every machine: the shooter's kill and the target's death, the
        // host's suicide (a frag off, a death on).
        EXPECT_EQ(Found(run[i], "scores 4"), " (4: 1 HELIA -1/1, 2 ORVEN 0/1, 3 BRESK 0/0, 4 TULMA 1/0)")
            << run[i].Name() << report;
        EXPECT_TRUE(run[i].Said(std::string("Network: ") + kKillLine)) << run[i].Name() << report;
        EXPECT_TRUE(run[i].Said(std::string("Network: ") + kSuicideLine)) << run[i].Name() << report;
        // Once the round's minute was up, every machine was back in the lobby.
        EXPECT_EQ(run[i].LinesStartingWith("Input script: screen 12 at ").size(), 2u) << run[i].Name() << report;
        // The beacon the host picked up was taken on every machine.
        EXPECT_NE(Found(run[i], "taken 1").find("Vessrigg_Beacon"), std::string::npos) << run[i].Name() << report;
        EXPECT_FALSE(run[i].Said("Input script: stopped")) << run[i].Name() << report;
    }
}
