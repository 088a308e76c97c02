// A deathmatch through the local lobby service ("Internet" on both screens, as the README tells):
// the service runs as a process of its own, the host logs in and registers its session from the
// lobby, two clients log in, search, list the session and join it through the routed socket, and
// all three play the round: every machine's table holds the same players, every machine's board
// lists all three, and each client's line in the round's chat reaches every machine.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/entry/LobbyServiceProcess.h"
#include "tests/multiplayer/MenuScripts.h"
#include "tests/multiplayer/MultiplayerHarness.h"

namespace {

using namespace mpscript;

constexpr unsigned kLobbyServiceRoundRunLimitSeconds = 240;
constexpr const char* kLobbyAddress = "127.0.0.150:3074";

constexpr Player kLobbyServiceRoundHost = {"TAMBRIK", "127.0.0.151"};
constexpr Player kLobbyServiceRoundClients[] = {{"ODERVA", "127.0.0.152"}, {"WRENTHA", "127.0.0.153"}};

// Holds the scoreboard up (Tab) until it lists everyone.
InputScript& LobbyServiceRoundHoldScoreboard(InputScript& script, int at) {
    return script.Line(at, "keyboard 15 press").Line(at + 100, Wait("board 3")).Line(at + 500, "keyboard 15 release");
}

// The host waits for both clients' lines in the round's chat, then says the last one, which
// lets the clients go.
InputScript LobbyServiceRoundHostScript() {
    InputScript host;
    CreateServer(ToMultiplayerMenu(host, kLobbyServiceRoundHost.name), true).Line(14000, Wait("players 3"));
    IntoTheRound(host, 15000, 3, false);
    LobbyServiceRoundHoldScoreboard(host, 16500);
    int at = 17200;
    for (const Player& client : kLobbyServiceRoundClients) host.Line(at += 100, Wait("chat " + ChatOf(client.name, "HEY")));
    const int end = SayInRound(host, at + 500, "BYE");
    return host.Key(end + 1500, 57);
}

InputScript LobbyServiceRoundClientScript(const Player& me) {
    InputScript client;
    JoinServer(ToMultiplayerMenu(client, me.name), true).Line(15000, Wait("players 3"));
    IntoTheRound(client, 15500, 3, false);
    LobbyServiceRoundHoldScoreboard(client, 17000);
    const int end = SayInRound(client, 18000, "HEY");
    return client.Line(end + 200, Wait("chat " + ChatOf(kLobbyServiceRoundHost.name, "BYE"))).Key(end + 1000, 57);
}

}  // namespace

TEST(MultiplayerLobbyServiceTest, TwoClientsFindTheSessionThroughTheLobbyServiceAndPlayTheRound) {
    LobbyServiceProcess service(kLobbyAddress, kLobbyServiceRoundRunLimitSeconds);
    ASSERT_EQ(service.FirstLine(), std::string("Lobby service: listening on ") + kLobbyAddress);
    mptest::MultiplayerRun run;
    mptest::GameMachine& host = run.Add(kLobbyServiceRoundHost.name, kLobbyServiceRoundHost.address);
    for (const Player& client : kLobbyServiceRoundClients) run.Add(client.name, client.address);
    const auto lobby = [](const Player& p) {
        return mptest::Settings{{"TOLVENAR_LOBBY", kLobbyAddress}, {"TOLVENAR_LOBBY_BIND", std::string(p.address) + ":0"}};
    };
    host.Start(LobbyServiceRoundHostScript(), lobby(kLobbyServiceRoundHost), kLobbyServiceRoundRunLimitSeconds);
    for (size_t i = 1; i < run.Size(); ++i) run[i].Start(LobbyServiceRoundClientScript(kLobbyServiceRoundClients[i - 1]), lobby(kLobbyServiceRoundClients[i - 1]), kLobbyServiceRoundRunLimitSeconds);
    std::string report;
    ASSERT_TRUE(run.PlayedThrough(report));
    // The host logged in (2) before its level and registered its session (6) from the lobby;
    // each client logged in and searched (3) before it listed the session.
    EXPECT_LT(host.Output().find("Network: matchmaking status 2"),
              host.Output().find("Level MP_Vessrigg: the lobby as the host"))
        << report;
    EXPECT_TRUE(host.Said("Network: matchmaking status 6")) << report;
    for (size_t i = 1; i < run.Size(); ++i) {
        EXPECT_LT(run[i].Output().find("Network: matchmaking status 3"), run[i].Output().find("Input script: servers 1"))
            << run[i].Name() << report;
        EXPECT_EQ(Found(run[i], "players 3"), Found(host, "players 3")) << run[i].Name() << report;
        EXPECT_EQ(Found(run[i], "entered 3"), Found(host, "entered 3")) << run[i].Name() << report;
    }
    // Every machine's board lists all three, with the scores of a round just begun.
    for (size_t i = 0; i < run.Size(); ++i) {
        const std::string board = Found(run[i], "board 3");
        for (const char* name : {kLobbyServiceRoundHost.name, kLobbyServiceRoundClients[0].name, kLobbyServiceRoundClients[1].name})
            EXPECT_NE(board.find(std::string(name) + " 0/0"), std::string::npos) << run[i].Name() << ": " << board;
    }
    for (size_t i = 0; i < run.Size(); ++i) {
        for (const Player& client : kLobbyServiceRoundClients)
            EXPECT_TRUE(run[i].Said("Network: " + ChatOf(client.name, "HEY"))) << run[i].Name() << report;
    }
}
