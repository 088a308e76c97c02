// A network game through the menus, played by two processes of the program on loopback: one
// hosts a deathmatch on Vessrigg from the create-server screen, the other finds it on the join
// screen (the discovery list standing in for the broadcast on the local network; the program's
// own lobby service, a third process, for the internet), joins, and both meet in the lobby;
// the host says a line in the lobby's chat that both show, starts the round, the client enters it,
// and the host's scoreboard lists both. Every wait is on the program's own state
// (a screen shown, a server listed, a player in the table or in the round), each bounded.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "tests/entry/GameProcess.h"
#include "tests/entry/InputScript.h"
#include "tests/entry/LobbyServiceProcess.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"

namespace {

// The two processes' own loopback addresses (the game's port on each). The internet run has a
// pair of its own: ctest may run both tests at once, and one address's game port binds once.
constexpr const char* kHostAddress = "127.0.0.62";
constexpr const char* kClientAddress = "127.0.0.63";
constexpr const char* kInternetHostAddress = "127.0.0.64";
constexpr const char* kInternetClientAddress = "127.0.0.65";
// Where the lobby service of the internet game listens.
constexpr const char* kLobbyAddress = "127.0.0.61:3074";
// A process ends by itself when its script has played; this ends one that hangs.
constexpr unsigned kMultiplayerRunRunLimitSeconds = 240;
constexpr const char* kNetworkWait = " within 60000";

constexpr float kMultiplayerRunMenuX = 512.0f;
// The profile list's new button and a one-line dialog's continue (as the front-end runs).
constexpr float kMultiplayerRunListMiddle = 314.5f, kMultiplayerRunNewButtonY = 448.0f + 2 * 24.0f + 1.5f * 24.0f, kMultiplayerRunDialogButtonY = 315.0f;

// From the start-up movies to the multiplayer menu, with a new profile of that name (its keys).
InputScript& ToMultiplayerMenu(InputScript& script, std::initializer_list<int> nameKeys) {
    for (int i = 1; i <= 5; ++i) script.Key(300 * i, 28);
    script.Key(4000, 28).ClickAt(5000, kMultiplayerRunListMiddle, kMultiplayerRunNewButtonY).ClickAt(6500, 300.0f, 230.0f);
    int at = 7000;
    for (int code : nameKeys) {
        script.Key(at, code);
        at += 100;
    }
    return script.Key(8000, 28)
        .ClickAt(8300, 440.0f, 270.0f)
        .ClickAt(9500, kMultiplayerRunMenuX, kMultiplayerRunDialogButtonY)
        .Line(10500, "wait screen 7")
        .ClickAt(11000, kMultiplayerRunMenuX, 285.0f)  // multiplayer
        .Line(11500, "wait screen 9");
}

// The connection choices' right arrows: the create screen's and the join screen's.
constexpr float kCreateInternetX = 900.0f, kCreateInternetY = 235.0f;
constexpr float kJoinInternetX = 592.0f, kJoinInternetY = 520.0f;

InputScript HostScript(bool internet) {
    InputScript host;
    ToMultiplayerMenu(host, {35, 18, 38, 23, 30})  // H E L I A
        .ClickAt(12000, kMultiplayerRunMenuX, 320.0f)                 // create server
        .Line(12500, "wait screen 15");
    if (internet) host.ClickAt(12700, kCreateInternetX, kCreateInternetY);
    host.ClickAt(13000, 880.0f, 500.0f)                 // create: deathmatch on the first level
        .Line(13500, std::string("wait screen 12") + kNetworkWait)
        .Line(14000, std::string("wait players 2") + kNetworkWait)
        .ClickAt(14200, kMultiplayerRunMenuX, 722.0f)                 // the chat line
        .Key(14600, 35)                                 // H
        .Key(14700, 23)                                 // I
        .Key(14800, 28)                                 // sent
        .ClickAt(15000, 920.0f, 729.0f)                 // join: the round starts
        .Line(15500, "wait playing")
        .Line(16000, std::string("wait entered 2") + kNetworkWait)
        .Line(16500, "keyboard 15 press")               // the scoreboard held up
        .Line(16600, std::string("wait board 2") + kNetworkWait)
        .Line(17000, "keyboard 15 release")
        // "GG" in the round's chat (T opens it): the client stays until it has seen it, so it
        // cannot leave before the host's scoreboard has listed it.
        .Key(17200, 20)                                 // T
        .Key(17500, 34)                                 // G
        .Key(17600, 34)                                 // G
        .Key(17800, 28)                                 // sent
        .Key(18500, 57);
    return host;
}

InputScript ClientScript(bool internet) {
    InputScript client;
    ToMultiplayerMenu(client, {24, 19, 47, 18, 49})  // O R V E N
        .ClickAt(12000, kMultiplayerRunMenuX, 285.0f)                  // join server
        .Line(12500, "wait screen 14");
    if (internet) client.ClickAt(12700, kJoinInternetX, kJoinInternetY);
    client.ClickAt(13000, 890.0f, 480.0f)                // refresh
        .Line(13500, std::string("wait servers 1") + kNetworkWait)
        .ClickAt(14000, 895.0f, 630.0f)                  // join the first
        .Line(14500, "wait screen 12")
        .ClickAt(15500, 920.0f, 729.0f)                  // join: into the host's round
        .Line(16000, std::string("wait playing") + kNetworkWait)
        .Line(16100, std::string("wait chat (HELIA) GG") + kNetworkWait)
        .Key(17000, 57);
    return client;
}

class MultiplayerRunTest : public ::testing::Test {
protected:
    GameRun Run(const SampleDataCopy& data, const TempFolder& home, const InputScript& script, const char* bind,
                std::vector<std::pair<std::string, std::string>> more = {}) {
        more.emplace_back("TOLVENAR_NET_BIND", bind);
        return RunScriptedGame(data.Path(), home.Path(), script.Text(), {}, more, kMultiplayerRunRunLimitSeconds);
    }
    // The host and the client at once, each with its further settings.
    void Play(bool internet, GameRun& hostRun, GameRun& clientRun) {
        std::vector<std::pair<std::string, std::string>> hostMore, clientMore;
        const char* host = internet ? kInternetHostAddress : kHostAddress;
        const char* client = internet ? kInternetClientAddress : kClientAddress;
        if (internet) {
            hostMore = {{"TOLVENAR_LOBBY", kLobbyAddress}, {"TOLVENAR_LOBBY_BIND", std::string(host) + ":0"}};
            clientMore = {{"TOLVENAR_LOBBY", kLobbyAddress}, {"TOLVENAR_LOBBY_BIND", std::string(client) + ":0"}};
        } else {
            clientMore = {{"TOLVENAR_NET_DISCOVERY", std::string(host) + ":3307"}};
        }
        std::thread hosting([&] { hostRun = Run(m_HostData, m_HostHome, HostScript(internet), host, hostMore); });
        clientRun = Run(m_ClientData, m_ClientHome, ClientScript(internet), client, clientMore);
        hosting.join();
    }
    SampleDataCopy m_HostData{"mphostdata", SampleDataCopy::From::kCompiled};
    SampleDataCopy m_ClientData{"mpclientdata", SampleDataCopy::From::kCompiled};
    TempFolder m_HostHome{"mphost"};
    TempFolder m_ClientHome{"mpclient"};
};

}  // namespace

TEST_F(MultiplayerRunTest, AHostAndAClientMeetInTheLobbyThroughTheMenusAndTheRoundStarts) {
    GameRun hostRun, clientRun;
    Play(false, hostRun, clientRun);
    ASSERT_EQ(hostRun.exitCode, 0) << hostRun.output << "\n---- client ----\n" << clientRun.output;
    ASSERT_EQ(clientRun.exitCode, 0) << clientRun.output << "\n---- host ----\n" << hostRun.output;
    for (const char* line : {"Level MP_Vessrigg: the lobby as the host", "Network: hosting on IP:127.0.0.62:3307",
                             "Network: player 1 is HELIA", "Network: player 2 is ORVEN, players 2",
                             "Network: (HELIA) HI", "Network: the round started", "Input script: entered 2",
                             "Input script: board 2"})
        EXPECT_NE(hostRun.output.find(line), std::string::npos) << line << "\n" << hostRun.output;
    for (const char* line : {"Input script: servers 1", "Level MP_Vessrigg: the lobby as the client",
                             "Network: joined as player 2", "Network: player 1 is HELIA", "Network: (HELIA) HI",
                             "Network: the round started", "Input script: playing", "Network: (HELIA) GG"})
        EXPECT_NE(clientRun.output.find(line), std::string::npos) << line << "\n" << clientRun.output;
}

// "Internet": the host logs in to the lobby service before its level starts and registers its
// game from the lobby; the client logs in, searches, lists the session and joins through it.
TEST_F(MultiplayerRunTest, ThroughTheLocalLobbyServiceTheClientFindsTheSessionAndJoinsTheRound) {
    LobbyServiceProcess service(kLobbyAddress, kMultiplayerRunRunLimitSeconds);
    ASSERT_EQ(service.FirstLine(), std::string("Lobby service: listening on ") + kLobbyAddress);
    GameRun hostRun, clientRun;
    Play(true, hostRun, clientRun);
    ASSERT_EQ(hostRun.exitCode, 0) << hostRun.output << "\n---- client ----\n" << clientRun.output;
    ASSERT_EQ(clientRun.exitCode, 0) << clientRun.output << "\n---- host ----\n" << hostRun.output;
    // Logged in (2) before the level, the session registered (6) from the lobby.
    const size_t loggedIn = hostRun.output.find("Network: matchmaking status 2");
    const size_t level = hostRun.output.find("Level MP_Vessrigg: the lobby as the host");
    ASSERT_NE(loggedIn, std::string::npos) << hostRun.output;
    EXPECT_LT(loggedIn, level) << hostRun.output;
    for (const char* line : {"Network: matchmaking status 6", "Network: player 2 is ORVEN, players 2",
                             "Network: (HELIA) HI", "Input script: entered 2", "Input script: board 2"})
        EXPECT_NE(hostRun.output.find(line), std::string::npos) << line << "\n" << hostRun.output;
    for (const char* line : {"Network: matchmaking status 3", "Input script: servers 1", "Network: joined as player 2",
                             "Network: (HELIA) HI", "Input script: playing", "Network: (HELIA) GG"})
        EXPECT_NE(clientRun.output.find(line), std::string::npos) << line << "\n" << clientRun.output;
}
