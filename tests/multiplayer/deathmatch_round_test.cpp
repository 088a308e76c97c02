// A deathmatch on Vessrigg played by four processes of the game: one hosts it from the
// create-server screen, three find it on the join screen (the discovery list standing in for
// the local network's broadcast) and join; all four meet in the lobby, where the host's chat
// line reaches everyone, then enter the round. Every machine's player table holds the same
// players under the same ids, and the host's scoreboard lists all four.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/multiplayer/MenuScripts.h"
#include "tests/multiplayer/MultiplayerHarness.h"

namespace {

using namespace mpscript;

constexpr unsigned kRunLimitSeconds = 240;

struct Player {
    const char* name;
    const char* address;
};
constexpr Player kHost{"HELIA", "127.0.0.70"};
constexpr Player kClients[] = {{"ORVEN", "127.0.0.71"}, {"BRESK", "127.0.0.72"}, {"TULMA", "127.0.0.73"}};
constexpr int kPlayers = 4;

std::string Wait(const std::string& what) { return "wait " + what + kNetworkWait; }

// The scoreboard held up until it lists everyone, then the run ends.
InputScript& ReadScoreboard(InputScript& script, int at) {
    return script.Line(at, "keyboard 15 press")
        .Line(at + 100, Wait("board " + std::to_string(kPlayers)))
        .Line(at + 500, "keyboard 15 release")
        .Key(at + 1000, 57);
}

InputScript HostScript() {
    InputScript host;
    CreateServer(ToMultiplayerMenu(host, kHost.name), false).Line(14000, Wait("players " + std::to_string(kPlayers)));
    SayInLobby(host, 14200, "HI");
    JoinFromLobby(host, 15000).Line(15500, "wait playing").Line(16000, Wait("entered " + std::to_string(kPlayers)));
    return ReadScoreboard(host, 16500);
}

InputScript ClientScript(const Player& me) {
    InputScript client;
    JoinServer(ToMultiplayerMenu(client, me.name), false).Line(15000, Wait("players " + std::to_string(kPlayers)));
    return JoinFromLobby(client, 15500)
        .Line(16000, Wait("playing"))
        .Line(16500, Wait("entered " + std::to_string(kPlayers)))
        .Key(17000, 57);
}

// What a wait said it found once met (the players in slot order, the board's rows), without
// the script's clock, which differs from machine to machine.
std::string Found(mptest::GameMachine& machine, const std::string& wait) {
    for (const std::string& line : machine.LinesStartingWith("Input script: " + wait + " at "))
        return line.substr(line.find(" ms") + 3);
    return "(" + wait + " not met)";
}

}  // namespace

TEST(MultiplayerDeathmatchTest, AHostAndThreeClientsMeetInTheLobbyAndEnterTheRoundWithOneTableOfPlayers) {
    mptest::MultiplayerRun run;
    mptest::GameMachine& host = run.Add(kHost.name, kHost.address);
    for (const Player& client : kClients) run.Add(client.name, client.address);
    host.Start(HostScript(), {}, kRunLimitSeconds);
    for (size_t i = 1; i < run.Size(); ++i)
        run[i].Start(ClientScript(kClients[i - 1]), {{"TOLVENAR_NET_DISCOVERY", std::string(kHost.address) + ":3307"}},
                     kRunLimitSeconds);
    run.WaitAll();
    const std::string report = run.Report();
    for (size_t i = 0; i < run.Size(); ++i) ASSERT_EQ(run[i].Wait(), 0) << run[i].Name() << report;
    // The host's board lists each player once, with the scores of a round just begun.
    const std::string board = Found(host, "board 4");
    for (const char* name : {kHost.name, kClients[0].name, kClients[1].name, kClients[2].name})
        EXPECT_NE(board.find(std::string(name) + " 0/0"), std::string::npos) << name << " " << board;
    // Every machine's player table holds the same players under the same ids, in the lobby and
    // in the round; the host's chat line reached each client.
    for (size_t i = 1; i < run.Size(); ++i) {
        EXPECT_EQ(Found(run[i], "players 4"), Found(host, "players 4")) << run[i].Name() << report;
        EXPECT_EQ(Found(run[i], "entered 4"), Found(host, "entered 4")) << run[i].Name() << report;
        EXPECT_TRUE(run[i].Said("Network: (HELIA) HI")) << run[i].Name() << report;
        EXPECT_TRUE(run[i].Said("Network: joined as player ")) << run[i].Name() << report;
    }
    for (size_t i = 0; i < run.Size(); ++i)
        EXPECT_TRUE(run[i].Said("Network: the round started")) << run[i].Name() << report;
}
