// A fight on the second Quellmoor level played by two processes of the game: the host creates
// the co-operative game on that level, a client joins. Standing across the gate from each other,
// the host fires a missile, a rocket and a hand grenade toward the client; the client turns and
// fires the same. Each projectile shows on the other machine as a copy; the missiles end
// everywhere where they hit on the machine that fired them, and both projectile tables are empty
// again. The blast of the client's missile kills the guard at the deck's far end. Then a warrior
// crawls out of the burrow and walks its path down the deck on both machines alike, the client's
// copy playing the walk the host's warrior asks for, and halts short of the client. The client
// faces it and fires its carbine until it dies: each hit on the copy goes to the host, which
// applies it and answers every machine with the health; the host credits the client with both
// kills, and both machines see both warriors slain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/multiplayer/MenuScripts.h"
#include "tests/multiplayer/MultiplayerHarness.h"

namespace {

using namespace mpscript;

constexpr unsigned kCoopFightRunLimitSeconds = 300;
constexpr int kCooperative = 2;
// The create screen's level list: its second row, the pair's second level (which is held long
// enough for a fight; the first is won within seconds).
constexpr float kSecondLevelX = 200.0f, kSecondLevelY = 442.0f;
// The keys of the carried weapons by their type (the number row from 1): the missile launcher
// is the ninth, the rocket launcher the seventh, the carbine the sixth; G throws a hand grenade.
constexpr int kMissileKey = 10, kRocketKey = 8, kCarbineKey = 7, kGrenadeKey = 34;
// A mouse count turns the view a thousandth of a half turn; a turn is moved in small steps. The
// round places a player but keeps its heading, so both players first face down the deck toward
// the burrow. The client's first turn (3660 counts) leaves it a sixth of a turn off that line,
// toward the deck's side; its second makes the two together two whole turns, so that it faces
// down the deck again.
constexpr int kTurnSteps = 20, kTurnStep = 183;
constexpr int kFaceSteps = 17, kFaceStep = 20;

// Where the host's round puts each machine's own player: spawn points 1 and 2, across the gate.
// Each machine's own player is the level's first, on either machine.
constexpr const char* kOwnPlayer = "AIPlayer_0001";
constexpr int kHostSpawnX = 1, kClientSpawnX = 13;

std::string OwnPlayerAt(int x) { return "near " + std::string(kOwnPlayer) + " " + std::to_string(x) + " 0 0.5"; }

constexpr Player kHost = {"TESSAVAR", "127.0.0.170"};
constexpr Player kClient = {"OMRIDEL", "127.0.0.171"};

// A missile, a rocket and a hand grenade, each once its weapon is in hand; the time after.
int FireAll(InputScript& script, int at) {
    script.Key(at, kMissileKey).Line(at + 2000, "mouse 0 press").Line(at + 2100, "mouse 0 release");
    script.Key(at + 3000, kRocketKey).Line(at + 5000, "mouse 0 press").Line(at + 5100, "mouse 0 release");
    script.Key(at + 6000, kGrenadeKey);
    return at + 7000;
}

InputScript HostScript() {
    InputScript host;
    ToMultiplayerMenu(host, kHost.name);
    host.ClickAt(12000, kMenuX, 320.0f).Line(12500, "wait screen 15");
    // Each click's press comes 200 ms after its move: the next move waits for it.
    for (int i = 0; i < kCooperative; ++i) host.ClickAt(12550 + 300 * i, kGameTypeX, kGameTypeY);
    host.ClickAt(13200, kSecondLevelX, kSecondLevelY)
        .ClickAt(13600, 880.0f, 500.0f)
        .Line(13900, Wait("screen 12"))
        .Line(14000, Wait("players 2"));
    JoinFromLobby(host, 15000).Line(15500, Wait("playing")).Line(16000, Wait("entered 2")).Line(16100, Wait("bodies 1"));
    host.Line(16200, Wait(OwnPlayerAt(kHostSpawnX)));
    int at = FireAll(host, 16500);
    // The client's three show here; then every missile has ended on both sides.
    host.Line(at, Wait("copies 3")).Line(at + 100, Wait("projectiles 0"));
    at = SayInRound(host, at + 500, "CLEAR");
    // The warrior walks down the deck and halts; the guard lies dead. Then the client's carbine
    // kills the warrior: the host applies the client's hits and credits it with both kills.
    host.Line(at, Wait("warriors 2")).Line(at + 100, Wait("chat " + ChatOf(kClient.name, "ARRIVED")));
    host.Line(at + 200, Wait("warriors 1 near 20 0")).Line(at + 300, Wait("slain 1"));
    host.Line(at + 400, Wait("slain 2")).Line(at + 500, Wait("bugkills 2 2")).Line(at + 550, Wait("bugkills 1 0"));
    at = SayInRound(host, at + 600, "GG");
    return host.Key(at + 1500, 57);
}

InputScript ClientScript() {
    InputScript client;
    JoinServer(ToMultiplayerMenu(client, kClient.name), false).Line(15000, Wait("players 2"));
    JoinFromLobby(client, 15500).Line(16000, Wait("playing")).Line(16500, Wait("entered 2")).Line(16600, Wait("bodies 1"));
    // The host's round clock placed the client's own player on the point the host gave it, on
    // its own machine as on the host's.
    client.Line(16700, Wait(OwnPlayerAt(kClientSpawnX)));
    // The host's three show here, then the client turns and fires its own.
    client.Line(17000, Wait("copies 3"));
    for (int i = 0; i < kTurnSteps; ++i) client.Line(17100 + 50 * i, "mouse x " + std::to_string(kTurnStep));
    int at = FireAll(client, 17100 + 50 * kTurnSteps + 500);
    client.Line(at, Wait("chat " + ChatOf(kHost.name, "CLEAR"))).Line(at + 100, Wait("projectiles 0"));
    // The warrior out of the burrow, on its way and then halted short of the client; the carbine
    // in hand.
    client.Key(at + 200, kCarbineKey)
        .Line(at + 300, Wait("warriors 2"))
        .Line(at + 400, Wait("warriors 1 near 20 0"));
    at = SayInRound(client, at + 500, "ARRIVED");
    client.Line(at, Wait("slain 1"));
    // Facing it, the client holds the trigger until the host's answers have killed its copy.
    for (int i = 0; i < kFaceSteps; ++i) client.Line(at + 100 + 50 * i, "mouse x " + std::to_string(kFaceStep));
    at += 100 + 50 * kFaceSteps + 500;
    client.Line(at, "mouse 0 press").Line(at + 100, Wait("slain 2")).Line(at + 200, "mouse 0 release");
    client.Line(at + 300, Wait("hits 1")).Line(at + 400, Wait("bugkills 2 2"));
    client.Line(at + 500, Wait("chat " + ChatOf(kHost.name, "GG")));
    return client.Key(at + 2000, 57);
}

// A warrior a "warriors" or "slain" line gives: the first, the first dead one, or the one of that
// name; its name, where it stands, its health, its requests and the last one's animation.
struct Sighting {
    bool read = false, dead = false;
    std::string name, last;
    float x = 0.0f, y = 0.0f, z = 0.0f, health = 0.0f;
    int requests = 0;
};
Sighting Read(const std::string& entry) {
    Sighting s;
    const size_t at = entry.find(" at ");
    const size_t requests = entry.find(" requests, last ", at);
    const size_t count = entry.rfind(", ", requests);
    if (at == std::string::npos || requests == std::string::npos || count == std::string::npos) return s;
    s.name = entry.substr(0, at);
    s.dead = entry.find(" dead, ") != std::string::npos;
    s.read = std::sscanf(entry.c_str() + at, " at %f %f %f health %f", &s.x, &s.y, &s.z, &s.health) == 4 &&
             std::sscanf(entry.c_str() + count, ", %d", &s.requests) == 1;
    s.last = entry.substr(requests + 16);
    return s;
}
Sighting FindWarrior(const std::string& said, bool dead, const std::string& name = "") {
    const size_t from = said.find(": ");
    if (from == std::string::npos) return {};
    std::string rest = said.substr(from + 2, said.rfind(')') - from - 2);
    for (size_t next = 0; next != std::string::npos;) {
        next = rest.find("; ");
        const Sighting s = Read(rest.substr(0, next));
        if (s.read && (!dead || s.dead) && (name.empty() || s.name == name)) return s;
        if (next != std::string::npos) rest = rest.substr(next + 2);
    }
    return {};
}

// How far a warrior walks between two of the host's keys, at the longest step of the clock.
constexpr float kOneKey = 2.0f * 0.1f;

}  // namespace

TEST(MultiplayerCoopFightTest, ProjectilesShowOnTheOtherMachineAndWarriorsWalkAndDieAlikeOnBoth) {
    mptest::MultiplayerRun run;
    mptest::GameMachine& host = run.Add(kHost.name, kHost.address);
    mptest::GameMachine& client = run.Add(kClient.name, kClient.address);
    run.ShareReach("coopfight");
    host.Start(HostScript(), {}, kCoopFightRunLimitSeconds);
    client.Start(ClientScript(), {{"TOLVENAR_NET_DISCOVERY", std::string(kHost.address) + ":3307"}}, kCoopFightRunLimitSeconds);
    std::string report;
    ASSERT_TRUE(run.PlayedThrough(report));
    EXPECT_TRUE(host.Said("Input script: " + OwnPlayerAt(kHostSpawnX) + " at ")) << report;
    EXPECT_TRUE(client.Said("Input script: " + OwnPlayerAt(kClientSpawnX) + " at ")) << report;
    // The host shows the client's body where the client's own machine put it.
    EXPECT_NE(Found(host, "bodies 1").find(" OMRIDEL at 13 "), std::string::npos) << report;

    // Each machine announced its own three and made copies of the other's three; each missile
    // ended on the other machine at its end on its own, and both tables emptied.
    const struct {
        mptest::GameMachine* machine;
        int own, other;
    } kSides[] = {{&host, 1, 2}, {&client, 2, 1}};
    for (const auto& side : kSides) {
        mptest::GameMachine& m = *side.machine;
        const std::string own = " of player " + std::to_string(side.own) + " ";
        const std::string other = " of player " + std::to_string(side.other) + " here ";
        for (const char* kind : {"missile", "rocket", "hand grenade"}) {
            EXPECT_TRUE(m.Said(std::string("Network: announced a ") + kind + own)) << m.Name() << " " << kind << report;
            EXPECT_TRUE(m.Said(std::string("Network: made a ") + kind + other)) << m.Name() << " " << kind << report;
        }
        EXPECT_TRUE(m.Said("Network: announced the end of the missile" + own)) << m.Name() << report;
        EXPECT_TRUE(m.Said("Network: ended the missile" + other)) << m.Name() << report;
        // Nothing made twice: one copy of each of the other's projectiles.
        EXPECT_EQ(m.LinesStartingWith("Network: made a ").size(), 3u) << m.Name() << report;
        EXPECT_EQ(Found(m, "projectiles 0"), " (0)") << m.Name() << report;
    }
    // The warrior from the burrow walked down the deck to its halt on both machines, the client's
    // copy playing the walk the host asked for.
    const Sighting onHost = FindWarrior(Found(host, "warriors 1 near 20 0"), false);
    const Sighting onClient = FindWarrior(Found(client, "warriors 1 near 20 0"), false);
    ASSERT_TRUE(onHost.read && onClient.read) << report;
    EXPECT_EQ(onClient.name, onHost.name + " (copy)") << report;
    EXPECT_GE(onHost.requests, 1) << report;
    EXPECT_GE(onClient.requests, 1) << report;
    EXPECT_EQ(onClient.last, onHost.last) << report;
    EXPECT_EQ(onHost.last, "AIAnim_Warrior_Walk") << report;
    // The client's missile's blast reached the guard at the deck's far end: the host applied the
    // client's report, and its answer killed the client's copy, with the host's health.
    const Sighting deadOnHost = FindWarrior(Found(host, "slain 1"), true);
    const Sighting deadOnClient = FindWarrior(Found(client, "slain 1"), true);
    ASSERT_TRUE(deadOnHost.read && deadOnClient.read) << report;
    EXPECT_EQ(deadOnHost.name, "Quellmoor2_Warrior") << report;
    EXPECT_EQ(deadOnClient.name, "Quellmoor2_Warrior (copy)") << report;
    EXPECT_LE(deadOnHost.health, 0.0f) << report;
    EXPECT_EQ(deadOnClient.health, deadOnHost.health) << report;
    // Then, the walker standing at its halt, the client's copy within a key of the host's (a
    // step's walk at most).
    const Sighting standingOnHost = FindWarrior(Found(host, "slain 1"), false);
    const Sighting standingOnClient = FindWarrior(Found(client, "slain 1"), false);
    ASSERT_TRUE(standingOnHost.read && standingOnClient.read) << report;
    EXPECT_EQ(standingOnHost.name, onHost.name) << report;
    EXPECT_NEAR(standingOnClient.x, standingOnHost.x, kOneKey) << report;
    EXPECT_NEAR(standingOnClient.z, standingOnHost.z, kOneKey) << report;
    // The client's carbine struck the walker's copy; the host applied the hits, and its answer
    // killed the copy. The walker is dead on both, and both tables credit the client, not the
    // host's player, with the two kills.
    const Sighting slainOnHost = FindWarrior(Found(host, "slain 2"), true, onHost.name);
    const Sighting slainOnClient = FindWarrior(Found(client, "slain 2"), true, onClient.name);
    ASSERT_TRUE(slainOnHost.read && slainOnClient.read) << report;
    EXPECT_LE(slainOnHost.health, 0.0f) << report;
    EXPECT_LE(slainOnClient.health, 0.0f) << report;
    EXPECT_EQ(Found(host, "bugkills 2 2"), " (OMRIDEL 0/0/2)") << report;
    EXPECT_EQ(Found(client, "bugkills 2 2"), " (OMRIDEL 0/0/2)") << report;
    EXPECT_EQ(Found(host, "bugkills 1 0"), " (TESSAVAR 0/0/0)") << report;
}
