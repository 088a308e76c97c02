// A deathmatch on Vessrigg played by four processes of the game: one hosts it from the
// create-server screen, three find it on the join screen (the discovery list standing in for
// the local network's broadcast) and join; all four meet in the lobby, where the host's chat
// line reaches everyone, then enter the round. Every machine's player table holds the same
// players under the same ids, every machine's scoreboard lists all four, and each client's
// line in the round's chat reaches every machine.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/multiplayer/MenuScripts.h"
#include "tests/multiplayer/MultiplayerHarness.h"

namespace {

using namespace mpscript;

constexpr unsigned kDeathmatchRoundRunLimitSeconds = 240;

// Each variant its own addresses: ctest may run them at once.
struct Variant {
    const char* what;
    Player host;
    Player clients[3];
    const char* faults;  // every process's fault relay, seeded apart; null: none
    const char* hostile;  // a hostile peer's address, throwing mutated packets in the round; null: none
    int gameType = 0;     // steps right of deathmatch on the create screen: 1 is team deathmatch
    // The arena's spawn points all moved onto the first: the players stand on each other's
    // heads, and the top one, pushed high up, may die of the fall while the round's chat runs.
    bool oneSpawnPoint = false;
};
constexpr Variant kVariants[] = {
    {"clean", {"HELIA", "127.0.0.70"}, {{"ORVEN", "127.0.0.71"}, {"BRESK", "127.0.0.72"}, {"TULMA", "127.0.0.73"}}, nullptr, nullptr},
    {"faults",
     {"HELIA", "127.0.0.80"},
     {{"ORVEN", "127.0.0.81"}, {"BRESK", "127.0.0.82"}, {"TULMA", "127.0.0.83"}},
     "loss=0.1,reorder=0.1,dup=0.02,delay=10-80ms", nullptr},
    {"hostile",
     {"HELIA", "127.0.0.84"},
     {{"ORVEN", "127.0.0.85"}, {"BRESK", "127.0.0.86"}, {"TULMA", "127.0.0.87"}},
     nullptr, "127.0.0.88"},
    {"teams",
     {"HELIA", "127.0.0.100"},
     {{"ORVEN", "127.0.0.101"}, {"BRESK", "127.0.0.102"}, {"TULMA", "127.0.0.103"}},
     nullptr, nullptr, 1},
    {"stacked",
     {"HELIA", "127.0.0.124"},
     {{"ORVEN", "127.0.0.125"}, {"BRESK", "127.0.0.126"}, {"TULMA", "127.0.0.127"}},
     nullptr, nullptr, 0, true}};
constexpr size_t kHostilePackets = 3000;
void PrintTo(const Variant& v, std::ostream* os) { *os << v.what; }

constexpr int kDeathmatchRoundPlayers = 4;

constexpr const char* kClientLine = "YO";

// Holds the scoreboard up (Tab) until it lists everyone.
InputScript& HoldScoreboard(InputScript& script, int at) {
    return script.Line(at, "keyboard 15 press")
        .Line(at + 100, Wait("board " + std::to_string(kDeathmatchRoundPlayers)))
        .Line(at + 500, "keyboard 15 release");
}

// The host reads its board, waits until each client's line in the round's chat has reached
// it, then says a last line, which tells the clients they may go: a client that left at once
// could leave before the host had heard that it entered.
InputScript DeathmatchRoundHostScript(const Variant& v) {
    InputScript host;
    CreateServer(ToMultiplayerMenu(host, v.host.name), false, v.gameType)
        .Line(14000, Wait("players " + std::to_string(kDeathmatchRoundPlayers)));
    SayInLobby(host, 14200, "HI");
    IntoTheRound(host, 15000, kDeathmatchRoundPlayers);
    HoldScoreboard(host, 16500);
    int at = 17200;
    for (const Player& client : v.clients) host.Line(at += 100, Wait("chat " + ChatOf(client.name, kClientLine)));
    const int end = SayInRound(host, at + 500, "GG");
    return host.Key(end + 1500, 57);
}

// A client reads its own board, says its line in the round's chat, and leaves once every
// client's line and the host's last one have reached it.
InputScript DeathmatchRoundClientScript(const Variant& v, const Player& me) {
    InputScript client;
    JoinServer(ToMultiplayerMenu(client, me.name), false).Line(15000, Wait("players " + std::to_string(kDeathmatchRoundPlayers)));
    IntoTheRound(client, 15500, kDeathmatchRoundPlayers);
    HoldScoreboard(client, 17000);
    int at = SayInRound(client, 18000, kClientLine);
    for (const Player& other : v.clients) client.Line(at += 100, Wait("chat " + ChatOf(other.name, kClientLine)));
    return client.Line(at + 500, Wait("chat " + ChatOf(v.host.name, "GG"))).Key(at + 1000, 57);
}

}  // namespace

// Played on a clean loopback; with every process behind its own seeded fault relay (packets
// lost, reordered, doubled and delayed); with a hostile peer throwing mutated packets at the
// host and a client during the round; as a team deathmatch; and with every player on one spawn
// point, where a player who dies of the fall off the others' heads still says its line. The
// outcome must be the same each time.
class MultiplayerDeathmatchTest : public ::testing::TestWithParam<Variant> {};

TEST_P(MultiplayerDeathmatchTest, AHostAndThreeClientsMeetInTheLobbyAndEnterTheRoundWithOneTableOfPlayers) {
    const Variant& v = GetParam();
    mptest::MultiplayerRun run;
    mptest::GameMachine& host = run.Add(v.host.name, v.host.address);
    for (const Player& client : v.clients) run.Add(client.name, client.address);
    const auto faults = [&](int seed) {
        mptest::Settings more;
        if (v.faults) more.emplace_back("TOLVENAR_NET_FAULTS", "seed=" + std::to_string(seed) + "," + v.faults);
        return more;
    };
    if (v.oneSpawnPoint) {
        const char* const kArena = "OV/MP_Vessrigg/Scripts/MP_Vessrigg.instances";
        for (size_t i = 0; i < run.Size(); ++i)
            for (const char* x : {"9.5", "13.5", "7.5"}) {
                run[i].Data().Replace(kArena, std::string("Min_X: { \"") + x + "\" }", "Min_X: { \"5.5\" }");
                const std::string right = std::to_string(std::stoi(x) + 1) + ".5";
                run[i].Data().Replace(kArena, "Max_X: { \"" + right + "\" }", "Max_X: { \"6.5\" }");
            }
    }
    host.Start(DeathmatchRoundHostScript(v), faults(11), kDeathmatchRoundRunLimitSeconds);
    for (size_t i = 1; i < run.Size(); ++i) {
        mptest::Settings more = faults(11 + int(i));
        more.emplace_back("TOLVENAR_NET_DISCOVERY", std::string(v.host.address) + ":3307");
        run[i].Start(DeathmatchRoundClientScript(v, v.clients[i - 1]), more, kDeathmatchRoundRunLimitSeconds);
    }
    if (v.hostile) {
        // Into the round: the host and one client get the packets while all four play.
        mptest::HostilePeer peer(v.hostile, 29);
        ASSERT_TRUE(peer.IsOpen());
        ASSERT_GT(peer.LoadSeeds(mptest::HostileSeedTargets()), 0u);
        if (host.WaitForLine("Input script: entered 4")) {
            EXPECT_GT(peer.Throw({{v.host.address, 3307}, {v.clients[0].address, 3307}}, kHostilePackets), 0u);
        }
    }
    std::string report;
    ASSERT_TRUE(run.PlayedThrough(report));
    // Every machine's board lists each player once, with the scores of a round just begun, and
    // each client's line in the round's chat reached every machine.
    for (size_t i = 0; i < run.Size(); ++i) {
        const std::string board = Found(run[i], "board 4");
        for (const char* name : {v.host.name, v.clients[0].name, v.clients[1].name, v.clients[2].name}) {
            // On one spawn point a player may have died of its fall before the board was read.
            const std::string row = std::string(name) + (v.oneSpawnPoint ? " 0/" : " 0/0");
            EXPECT_NE(board.find(row), std::string::npos) << run[i].Name() << ": " << name << " " << board;
            if (std::string(name) != v.host.name) {
                EXPECT_TRUE(run[i].Said("Network: " + ChatOf(name, kClientLine))) << run[i].Name() << ": " << name << report;
            }
        }
    }
    // Every machine holds each other machine's player as a body the network moves, out of the
    // waiting place and in the arena.
    for (size_t i = 0; i < run.Size(); ++i) {
        const std::string bodies = Found(run[i], "bodies 3");
        for (size_t j = 0; j < run.Size(); ++j)
            if (j != i) {
                EXPECT_NE(bodies.find(" " + run[j].Name() + " at "), std::string::npos) << run[i].Name() << ": " << bodies;
            }
    }
    // Every machine's player table holds the same players under the same ids, in the lobby and
    // in the round; the host's chat line reached each client.
    for (size_t i = 1; i < run.Size(); ++i) {
        EXPECT_EQ(Found(run[i], "players 4"), Found(host, "players 4")) << run[i].Name() << report;
        EXPECT_EQ(Found(run[i], "entered 4"), Found(host, "entered 4")) << run[i].Name() << report;
        EXPECT_TRUE(run[i].Said("Network: (HELIA) HI")) << run[i].Name() << report;
        EXPECT_LT(run[i].Output().find("Network: (HELIA) HI"), run[i].Output().find("Network: (HELIA) GG"))
            << run[i].Name() << report;
        EXPECT_TRUE(run[i].Said("Network: joined as player ")) << run[i].Name() << report;
    }
    // Every machine plays the game type the host chose.
    const std::string type = v.gameType == 1 ? " of a team deathmatch" : " of a deathmatch";
    for (size_t i = 0; i < run.Size(); ++i) {
        EXPECT_TRUE(run[i].Said("Network: the round started")) << run[i].Name() << report;
        EXPECT_TRUE(run[i].Said(std::string("Level MP_Vessrigg: the lobby as the ") + (i ? "client" : "host") + type))
            << run[i].Name() << report;
    }
}

INSTANTIATE_TEST_SUITE_P(Loopback, MultiplayerDeathmatchTest, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.what); });
