// A deathmatch on Vessrigg played by four processes of the game. The host sets the frag limit to
// 5; the clients join one after another, so that each has a known number and so a known first
// place on the deck. In the round every machine shows the other three players as bodies standing
// where their own machines put them. The host steps off its spawn point onto the beacon (a pickup
// taken, and seen taken on every machine), the second joiner steps off to the other side, and the
// last joiner looks at them. The host then falls by its own hand grenades; the last joiner steps
// back down the middle and fires at the first joiner until it is downed, five times, the downed
// player asking to come back each time and standing again on a spawn point. The fifth kill
// reaches the frag limit: the kill and suicide lines show on every machine, every machine has the
// same table of scores and is back in the lobby.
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

// The frag limit's left arrow on the create screen: 20 (where it starts) → 15 → 10 → 5. The time
// limit stays off: the round ends on the shooter's fifth kill, and that takes every machine back
// to the lobby.
constexpr float kFragLeftX = 730.0f, kFragY = 260.0f;
constexpr int kFragSteps = 3;
constexpr int kFragLimit = 5;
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
// The shooter's firing place, back down the middle from its spawn point: every point a comeback
// picks lies ahead of it on its line of fire.
constexpr const char* kFiringPlace = " 2 0 0.6";
// The lines every machine shows when the shooter downs the target and when the host downs itself.
constexpr const char* kKillLine = "TULMA downed ORVEN";
constexpr const char* kSuicideLine = "HELIA fell to their own hand";

std::string Wait(const std::string& what) { return "wait " + what + kNetworkWait; }
std::string Back(int kill) { return "BACK" + std::string(1, char('A' + kill - 1)); }
std::string ShooterFrags(int n) { return Wait("frags " + std::to_string(kShooter + 1) + " " + std::to_string(n)); }

// The round over (the frag limit): back in the lobby, the scores read, and away. The five kills
// take longer than one network wait's bound.
InputScript& AfterTheRound(InputScript& script, int at) {
    return script.Line(at, "wait frags " + std::to_string(kShooter + 1) + " " + std::to_string(kFragLimit) + " within 180000")
        .Line(at + 100, Wait("scores " + std::to_string(kPlayers)))
        .Line(at + 200, kRoundOver)
        .Key(at + 1200, 57);
}

InputScript HostScript() {
    InputScript host;
    ToMultiplayerMenu(host, kNames[kHost]);
    host.ClickAt(12000, kMenuX, 320.0f).Line(12500, "wait screen 15");
    for (int i = 0; i < kFragSteps; ++i) host.ClickAt(12550 + 150 * i, kFragLeftX, kFragY);
    host.ClickAt(13100, 880.0f, 500.0f).Line(13600, std::string("wait screen 12") + kNetworkWait);
    host.Line(14000, Wait("players " + std::to_string(kPlayers)));
    IntoTheRound(host, 15000, kPlayers);
    // Off the first spawn point to port, onto the beacon.
    host.Line(16000, "keyboard 30 press")
        .Line(16100, Wait(std::string("near ") + kOwnPlayer + kOnBeacon))
        .Line(16200, "keyboard 30 release")
        .Line(16300, Wait("taken 1"));
    int at = SayInRound(host, 16400, "ON");
    // Once the shooter has looked, the host falls by its own hand: back to the deck's forward
    // end, well away from the others, the eye turned down, three hand grenades at its feet, each
    // thrown before the last went off (the shield takes the first two whole, and it grows back
    // only a while after its last loss). It stays down: the round's end brings it back.
    host.Line(at, Wait("chat " + ChatOf(kNames[kShooter], "LOOKED")))
        .Line(at + 100, "keyboard 31 press")
        .Line(at + 200, Wait(std::string("near ") + kOwnPlayer + kForeEnd))
        .Line(at + 300, "keyboard 31 release")
        .Line(at + 400, "mouse y 500")
        .Line(at + 500, "mouse y 500");
    for (int i = 0; i < 3; ++i)
        host.Line(at + 1000 + 2000 * i, "keyboard 34 press").Line(at + 1100 + 2000 * i, "keyboard 34 release");
    at += 6000;
    // Where the target came back the first time is looked at.
    host.Line(at, "wait fallen within 15000")
        .Line(at + 100, Wait("chat " + ChatOf(kNames[kTarget], Back(1))))
        .Line(at + 200, Wait("bodies " + std::to_string(kPlayers - 1)));
    return AfterTheRound(host, at + 300);
}

InputScript ClientScript(int me) {
    InputScript client;
    JoinServer(ToMultiplayerMenu(client, kNames[me]), false).Line(15000, Wait("players " + std::to_string(kPlayers)));
    // The host's beacon is seen taken on every machine.
    IntoTheRound(client, 15500, kPlayers).Line(16300, Wait("taken 1"));
    int at = 16500;
    if (me == kShooter) {
        // Once the others are off the line it looks at them; once the host has fallen it steps
        // back to its firing place and fires at the target until it is downed, again each time
        // the target is back, until the fifth kill ends the round.
        client.Line(at, Wait("chat " + ChatOf(kNames[kBystander], "OFF")))
            .Line(at + 100, Wait("chat " + ChatOf(kNames[kHost], "ON")))
            .Line(at + 200, Wait("bodies " + std::to_string(kPlayers - 1)));
        at = SayInRound(client, at + 300, "LOOKED");
        client.Line(at, Wait(std::string("chat ") + kSuicideLine))
            .Line(at + 100, "keyboard 31 press")
            .Line(at + 200, Wait(std::string("near ") + kOwnPlayer + kFiringPlace))
            .Line(at + 300, "keyboard 31 release");
        at += 400;
        for (int kill = 1; kill <= kFragLimit; ++kill) {
            if (kill > 1) client.Line(at, Wait("chat " + ChatOf(kNames[kTarget], Back(kill - 1))));
            client.Line(at + 100, "mouse 0 press").Line(at + 200, ShooterFrags(kill)).Line(at + 300, "mouse 0 release");
            at += 400;
        }
    } else if (me == kTarget) {
        // Downed, it asks to come back with the fire control, held: the host takes the request
        // only once its copy has fallen and lies waiting, which this machine cannot see. It says
        // so once it stands again; the fifth time the round is over.
        for (int kill = 1; kill < kFragLimit; ++kill) {
            client.Line(at, ShooterFrags(kill))
                .Line(at + 100, Wait("fallen"))
                .Line(at + 200, "mouse 0 press")
                .Line(at + 300, Wait("standing"))
                .Line(at + 400, "mouse 0 release");
            at = SayInRound(client, at + 500, Back(kill));
        }
    } else if (me == kBystander) {
        client.Line(at, "keyboard 32 press")
            .Line(at + 100, Wait(std::string("near ") + kOwnPlayer + kStarboardStep))
            .Line(at + 200, "keyboard 32 release");
        at = SayInRound(client, at + 300, "OFF");
    }
    return AfterTheRound(client, at);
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
    // One joiner at a time: each one's number, and so its first place, is its place in line.
    run.StartJoinersInTurn(HostScript(), ClientScript, kRunLimitSeconds);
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
    // the host, lying where it fell, sees it the first time.
    const std::vector<std::string> again = run[kHost].LinesStartingWith("Input script: bodies 3 at ");
    ASSERT_EQ(again.size(), 2u) << report;
    float backX = 0.0f, backZ = 0.0f;
    ASSERT_TRUE(PlaceOf(again[1], kNames[kTarget], backX, backZ)) << again[1];
    EXPECT_TRUE(std::abs(backX - 6.0f) < 0.5f || std::abs(backX - 10.0f) < 0.5f || std::abs(backX - 14.0f) < 0.5f)
        << again[1];
    EXPECT_NEAR(backZ, 0.1f, 0.5f) << again[1];
    for (size_t i = 0; i < run.Size(); ++i) {
        // One table of scores on every machine: the host's suicide (a frag off, a death on), the
        // shooter's five kills and the target's five deaths.
        EXPECT_EQ(Found(run[i], "scores 4"), " (4: 1 HELIA -1/1, 2 ORVEN 0/5, 3 BRESK 0/0, 4 TULMA 5/0)")
            << run[i].Name() << report;
        EXPECT_TRUE(run[i].Said(std::string("Network: ") + kKillLine)) << run[i].Name() << report;
        EXPECT_TRUE(run[i].Said(std::string("Network: ") + kSuicideLine)) << run[i].Name() << report;
        // The fifth kill reached the frag limit: every machine was back in the lobby.
        EXPECT_EQ(run[i].LinesStartingWith("Input script: screen 12 at ").size(), 2u) << run[i].Name() << report;
        // The beacon the host picked up was taken on every machine.
        EXPECT_NE(Found(run[i], "taken 1").find("Vessrigg_Beacon"), std::string::npos) << run[i].Name() << report;
        EXPECT_FALSE(run[i].Said("Input script: stopped")) << run[i].Name() << report;
    }
}
