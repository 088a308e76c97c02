// A team deathmatch on Vessrigg played by four processes of the game, to a team frag limit of 10.
// The host and the second joiner play on the first team, the first and the last joiner pick the
// second team in the lobby. The first joiner, the target, steps back onto its team's one spawn
// point, where every comeback of its team stands; the host steps back behind it and fires until
// it is downed, six times, the target coming back each time. The host steps aside; the second
// joiner walks down the port side (over the beacon, which every machine sees taken) to the
// host's distance, and the target, back again, steps to port in front of it, as far as the
// second joiner stepped (the same step of the same walk); it is downed four times more. No player
// reaches the limit alone: the first team's sum does, and that ends the round. Every machine is
// back in the lobby with the same table, both teams' scores the same everywhere, the first
// team's at the limit.
//
// The last joiner waits in the lobby until the host and the target have left the first team's
// spawn points: entering, it is put on one of those two at random, and two players put on one
// point stand on each other's heads.
#include <gtest/gtest.h>

#include <string>

#include "tests/multiplayer/MenuScripts.h"
#include "tests/multiplayer/MultiplayerHarness.h"

namespace {

using namespace mpscript;

constexpr unsigned kTeamRoundRunLimitSeconds = 600;
constexpr int kTeamRoundPlayers = 4;
// The create screen's game type, one step right of deathmatch.
constexpr int kTeamRoundTeamDeathmatch = 1;

// In join order: the host and the second shooter on the first team, the target and the
// bystander on the second.
constexpr const char* kTeamRoundNames[kTeamRoundPlayers] = {"RANVIK", "OSSERY", "PELDAN", "WYNMOR"};
constexpr const char* kTeamRoundAddresses[kTeamRoundPlayers] = {"127.0.0.220", "127.0.0.221", "127.0.0.222", "127.0.0.223"};
enum { kTeamRoundHost, kTeamRoundTarget, kSecondShooter, kTeamRoundBystander };

// The frag limit's left arrow on the create screen: 20 (where it starts) → 15 → 10. The screen
// offers the limits in fives; 10 is the first above the eight a team's round asks.
constexpr float kTeamRoundFragLeftX = 730.0f, kTeamRoundFragY = 260.0f;
constexpr int kTeamRoundFragSteps = 2;
constexpr int kTeamLimit = 10;
// The host's kills; the second shooter's are the rest of the limit.
constexpr int kHostKills = 6;
constexpr int kSecondKills = kTeamLimit - kHostKills;

// The keys held to walk: back (the deck's forward end, -x), and sideways to port (+z) and to
// starboard (-z), all the players facing aft at first.
constexpr int kBack = 31, kPort = 30, kStarboard = 32;
constexpr const char* kTeamRoundOwnPlayer = "AIPlayer_0001";
std::string TeamRoundOwn(const std::string& rest) { return std::string(kTeamRoundOwnPlayer) + " " + rest; }
// The host's firing place, four units forward of its spawn point; the target just forward of
// the second team's spawn point (x 8), where each of its comebacks stands, in that line of fire.
const std::string kTeamRoundFiringPlace = "near " + TeamRoundOwn("2 0 0.6");
const std::string kTargetPlace = "past " + TeamRoundOwn("8 0 270");
// Off the line of fire: more than two and a half units to either side of the deck's middle.
const std::string kTeamRoundToPort = "past " + TeamRoundOwn("0 2.5 0");
const std::string kTeamRoundToStarboard = "past " + TeamRoundOwn("0 -2.5 180");
// The second shooter's firing place: down the port side to the host's distance.
const std::string kForwardOnPort = "past " + TeamRoundOwn("2 0 270");
constexpr const char* kTeamRoundRoundOver = "wait screen 12 within 240000";

// A wait on several kills, which take longer than one network wait's bound.
std::string TeamRoundWaitLong(const std::string& what) { return "wait " + what + " within 240000"; }
std::string TeamRoundBack(int kill) { return "BACK" + std::string(1, char('A' + kill - 1)); }
std::string Frags(int player, int n) { return "frags " + std::to_string(player + 1) + " " + std::to_string(n); }
std::string TargetDeaths(int n) { return Wait("deaths " + std::to_string(kTeamRoundTarget + 1) + " " + std::to_string(n)); }

// Fires at the target until this machine's player has `kills` frags, beginning after the
// target's `after`-th comeback (none for the first); the time after it.
int Down(InputScript& script, int at, int shooter, int after, int kills) {
    for (int kill = 1; kill <= kills; ++kill) {
        if (after + kill > 1) script.Line(at, Wait("chat " + ChatOf(kTeamRoundNames[kTeamRoundTarget], TeamRoundBack(after + kill - 1))));
        script.Line(at + 100, "mouse 0 press").Line(at + 200, Wait(Frags(shooter, kill))).Line(at + 300, "mouse 0 release");
        at += 400;
    }
    return at;
}

// The round over (the first team's sum at the limit): back in the lobby, the team scores, the
// table and every player's team read, and away.
InputScript& TeamRoundAfterTheRound(InputScript& script, int at) {
    script.Line(at, TeamRoundWaitLong("deaths " + std::to_string(kTeamRoundTarget + 1) + " " + std::to_string(kTeamLimit)))
        .Line(at + 100, kTeamRoundRoundOver)
        .Line(at + 200, Wait("teamscores " + std::to_string(kTeamLimit)))
        .Line(at + 300, Wait("tallies " + std::to_string(kTeamRoundPlayers)));
    for (int i = 0; i < kTeamRoundPlayers; ++i) {
        const bool second = i == kTeamRoundTarget || i == kTeamRoundBystander;
        script.Line(at + 400 + 100 * i, Wait("team " + std::to_string(i + 1) + (second ? " 2" : " 1")));
    }
    return script.Key(at + 1500, 57);
}

InputScript TeamRoundHostScript() {
    InputScript host;
    ToMultiplayerMenu(host, kTeamRoundNames[kTeamRoundHost]);
    // Each click's press comes 200 ms after its move: the next move waits for it.
    host.ClickAt(12000, kMenuX, 320.0f).Line(12500, "wait screen 15");
    for (int i = 0; i < kTeamRoundTeamDeathmatch; ++i) host.ClickAt(12550 + 300 * i, kGameTypeX, kGameTypeY);
    for (int i = 0; i < kTeamRoundFragSteps; ++i) host.ClickAt(12850 + 300 * i, kTeamRoundFragLeftX, kTeamRoundFragY);
    host.ClickAt(14000, 880.0f, 500.0f).Line(14500, Wait("screen 12"));
    host.Line(14600, Wait("players " + std::to_string(kTeamRoundPlayers)));
    IntoTheRound(host, 15000, 3, false);
    int at = HoldKeyUntil(host, 16000, kBack, kTeamRoundFiringPlace);
    at = SayInRound(host, at, "SET");
    // Once the last joiner has entered and everyone else is off the line, the six kills; then
    // off the line to starboard, and the second shooter's walk over the beacon is seen.
    host.Line(at, Wait("entered " + std::to_string(kTeamRoundPlayers)))
        .Line(at + 100, Wait("chat " + ChatOf(kTeamRoundNames[kTeamRoundTarget], "SET")))
        .Line(at + 200, Wait("chat " + ChatOf(kTeamRoundNames[kSecondShooter], "OFF")))
        .Line(at + 300, Wait("chat " + ChatOf(kTeamRoundNames[kTeamRoundBystander], "OFF")));
    at = Down(host, at + 400, kTeamRoundHost, 0, kHostKills);
    at = HoldKeyUntil(host, at, kStarboard, kTeamRoundToStarboard);
    at = SayInRound(host, at, "CLEAR");
    host.Line(at, Wait("taken 1"));
    return TeamRoundAfterTheRound(host, at + 100);
}

InputScript TeamRoundClientScript(int me) {
    InputScript client;
    JoinServer(ToMultiplayerMenu(client, kTeamRoundNames[me]), false).Line(15000, Wait("players " + std::to_string(kTeamRoundPlayers)));
    int at = 15100;
    if (me == kTeamRoundTarget || me == kTeamRoundBystander) {
        PickSecondTeam(client, at, me + 1).Line(at + 300, Wait("team " + std::to_string(me + 1) + " 2"));
        at += 400;
    }
    if (me == kTeamRoundTarget) {
        // TeamRoundBack onto its team's spawn point; downed, it asks to come back with the fire control,
        // held (the host takes the request only once its copy lies waiting, which this machine
        // cannot see), and says so once it stands again; after the host's kills it steps to port
        // first, into the second shooter's line. The last time the round is over.
        IntoTheRound(client, at, 3, false);
        at = SayInRound(client, HoldKeyUntil(client, at + 1000, kBack, kTargetPlace), "SET");
        for (int kill = 1; kill < kTeamLimit; ++kill) {
            client.Line(at, TargetDeaths(kill));
            // The second shooter's first kill follows its walk over the beacon.
            if (kill == kHostKills + 1) client.Line(at + 50, Wait("taken 1"));
            client.Line(at + 100, Wait("fallen"))
                .Line(at + 200, "mouse 0 press")
                .Line(at + 300, Wait("standing"))
                .Line(at + 400, "mouse 0 release");
            at += 500;
            if (kill > kHostKills) at = HoldKeyUntil(client, at, kPort, kTeamRoundToPort);
            at = SayInRound(client, at, TeamRoundBack(kill));
            // Once the second shooter has walked past it to its place, into its line.
            if (kill == kHostKills) {
                client.Line(at, Wait("chat " + ChatOf(kTeamRoundNames[kSecondShooter], "READY")));
                at = SayInRound(client, HoldKeyUntil(client, at + 100, kPort, kTeamRoundToPort), "IN");
            }
        }
    } else if (me == kSecondShooter) {
        // Off the line to port; once the host has made its kills and stepped aside, down the
        // port side over the beacon to the host's distance, and four kills.
        IntoTheRound(client, at, 3, false);
        at = SayInRound(client, HoldKeyUntil(client, at + 1000, kPort, kTeamRoundToPort), "OFF");
        client.Line(at, TeamRoundWaitLong(Frags(kTeamRoundHost, kHostKills)))
            .Line(at + 100, Wait("chat " + ChatOf(kTeamRoundNames[kTeamRoundHost], "CLEAR")))
            .Line(at + 200, Wait("chat " + ChatOf(kTeamRoundNames[kTeamRoundTarget], TeamRoundBack(kHostKills))));
        at = HoldKeyUntil(client, at + 300, kBack, kForwardOnPort);
        client.Line(at, Wait("taken 1"));
        at = SayInRound(client, at + 100, "READY");
        client.Line(at, Wait("chat " + ChatOf(kTeamRoundNames[kTeamRoundTarget], "IN")));
        at = Down(client, at + 100, kSecondShooter, kHostKills, kSecondKills);
    } else {
        // It enters once the first team's spawn points are free, and steps off the line.
        client.Line(at, Wait("chat " + ChatOf(kTeamRoundNames[kTeamRoundHost], "SET")))
            .Line(at + 100, Wait("chat " + ChatOf(kTeamRoundNames[kTeamRoundTarget], "SET")));
        IntoTheRound(client, at + 200, kTeamRoundPlayers);
        at = SayInRound(client, HoldKeyUntil(client, at + 1200, kStarboard, kTeamRoundToStarboard), "OFF");
        client.Line(at, TeamRoundWaitLong("taken 1"));
        at += 100;
    }
    return TeamRoundAfterTheRound(client, at);
}

}  // namespace

TEST(MultiplayerTeamRoundTest, TheFirstTeamsSumReachesTheLimitAndEveryLobbyShowsTheSameScores) {
    mptest::MultiplayerRun run;
    for (int i = 0; i < kTeamRoundPlayers; ++i) run.Add(kTeamRoundNames[i], kTeamRoundAddresses[i]);
    // One joiner at a time: each one's number, and so its row and first place, is its place in
    // line.
    std::string report;
    ASSERT_TRUE(run.PlayJoinersInTurn(TeamRoundHostScript(), TeamRoundClientScript, kTeamRoundRunLimitSeconds, report));

    const std::string table = " (4: 1 RANVIK 6/0/0, 2 OSSERY 0/10/0, 3 PELDAN 4/0/0, 4 WYNMOR 0/0/0)";
    for (size_t i = 0; i < run.Size(); ++i) {
        mptest::GameMachine& m = run[i];
        EXPECT_TRUE(m.Said(std::string("Level MP_Vessrigg: the lobby as the ") + (i ? "client" : "host") +
                           " of a team deathmatch"))
            << m.Name() << report;
        // One table everywhere: the host's six kills and the second shooter's four, neither at
        // the limit alone; the first team's ten in the lobby, the second's none.
        EXPECT_EQ(Found(m, "tallies 4"), table) << m.Name() << report;
        EXPECT_EQ(Found(m, "teamscores 10"), " (team 1 10, team 2 0)") << m.Name() << report;
        // The lobby, the round, and the lobby again when the sum reached the limit.
        EXPECT_EQ(m.LinesStartingWith("Input script: screen 12 at ").size(), 2u) << m.Name() << report;
        for (const char* killer : {"RANVIK", "PELDAN"})
            EXPECT_TRUE(m.Said(std::string("Network: ") + killer + " downed OSSERY")) << m.Name() << killer << report;
        // The beacon the second shooter walked over was taken on every machine.
        EXPECT_NE(Found(m, "taken 1").find("Vessrigg_Beacon"), std::string::npos) << m.Name() << report;
        EXPECT_FALSE(m.Said("Input script: stopped")) << m.Name() << report;
    }
}
