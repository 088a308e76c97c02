// Three processes on loopback: the game program as the lobby service, a host that registers its
// game, and a client (this process) that finds it, selects and joins the session, and then joins
// the host's game over the matchmaking socket, every datagram of the network kit routed behind
// its prefix. Each side prints its stages; every wait is on the processes' own state, bounded
// in count.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "Multiplayer/CMatchMaker.h"
#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/ServerRecord.h"
#include "platform/net/EnetTransport.h"
#include "platform/os/Os.h"
#include "tests/Multiplayer/ForkedPeers.h"

namespace {

constexpr int kWaitSteps = 20000;  // 1 ms apart: 20 s at the most

bool Wait(const std::function<void()>& tick, const std::function<bool()>& done) {
    return forkedpeers::WaitSteps(tick, done, kWaitSteps);
}

using forkedpeers::Stage;

// A process starved for seconds on a loaded machine must not lose its peer to the kit's silence
// time-out: the test waits on the games' state, not on time.
void KeepPeers(MultiplayerNetInterface* in) {
    if (auto* t = dynamic_cast<net::EnetTransport*>(&in->getTransport())) t->setPeerTimeouts(600000, 600000);
}

MultiplayerHost Hooks(const char* profile) {
    MultiplayerHost hooks;
    hooks.lastUsedProfile = [profile] { return std::string(profile); };
    return hooks;
}

using forkedpeers::Reap;

// The service: the game program with its lobby option, on any free port of 127.0.0.1; its first
// line says where it listens.
pid_t StartService(uint16_t& port) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], STDOUT_FILENO);
        ::setenv("TOLVENAR_LOBBY", "127.0.0.1:0", 1);
        ::execl(TOLVENAR_PROGRAM, "tolvenar", "--lobby-service", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string line;
    char c = 0;
    while (line.size() < 200 && ::read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(fds[0]);
    Stage("service", line);
    const size_t colon = line.rfind(':');
    port = colon == std::string::npos ? 0 : uint16_t(std::atoi(line.c_str() + colon + 1));
    return child;
}

int RunHost(int pipeOut) {
    SetMultiplayerHost(Hooks("Brackenholt"));
    auto* game = new MultiplayerServerGame;
    game->SetLevelKey("Lv_CinderTerraces");
    game->SetLevelDisplayName("Cinder Terraces");
    game->StartHosting(net::Address("IP:127.0.0.2:0"));
    if (!game->GetNetInterface()->isOpen()) return 10;
    KeepPeers(game->GetNetInterface());
    game->SetMatchmaking(1);
    CMatchMaker& matchMaker = game->GetMatchMaker();
    matchMaker.StartPumpThread(game);
    if (!matchMaker.Start()) return 11;
    // The create-server screen routes the network kit through the matchmaking socket.
    game->GetNetInterface()->getRouting()->setOn(true);
    // The lobby screen asks for the registration on every update.
    const auto tick = [game, &matchMaker] {
        matchMaker.SetRegistrationRequested(true);
        game->Update();
    };
    if (!Wait(tick, [&] { return matchMaker.GetStatus() == CMatchMaker::STATUS_SESSION_CREATED; })) return 12;
    Stage("host", "status 6 UI_MP_SERVER_CREATED");
    if (!Wait(tick, [game] { return game->FindPlayerSlot(2) != nullptr; })) return 13;
    Stage("host", "player 2 joined as " + game->FindPlayerSlot(2)->name + " over the routed socket, players " +
                      std::to_string(game->GetPlayerCount()));
    if (!Wait(tick, [game] { return game->FindPlayerSlot(2) == nullptr; })) return 14;
    Stage("host", "player 2 left, players " + std::to_string(game->GetPlayerCount()));
    const char left = 'L';
    if (::write(pipeOut, &left, 1) != 1) return 15;
    DestroyMultiplayerGames();
    return 0;
}

TEST(MatchmakingThreeProcessTest, AClientFindsTheHostThroughTheLobbyServiceAndJoinsOverTheRoutedSocket) {
    uint16_t port = 0;
    Reap service{StartService(port), SIGTERM};
    ASSERT_GT(service.pid, 0);
    ASSERT_NE(port, 0);
    const std::string lobby = "127.0.0.1:" + std::to_string(port);
    ::setenv("TOLVENAR_LOBBY", lobby.c_str(), 1);
    ::setenv("TOLVENAR_LOBBY_BIND", "127.0.0.2:0", 1);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::fflush(stdout);
    const pid_t hostPid = ::fork();
    ASSERT_GE(hostPid, 0);
    if (hostPid == 0) {
        ::close(fds[0]);
        ::_exit(RunHost(fds[1]));
    }
    ::close(fds[1]);
    Reap host{hostPid};
    ::setenv("TOLVENAR_LOBBY_BIND", "127.0.0.3:0", 1);

    SetMultiplayerHost(Hooks("Ysolde"));
    auto* game = new MultiplayerClientGame;
    game->Connect(net::Address("IP:127.0.0.3:0"));
    MultiplayerNetInterface* in = game->GetNetInterface();
    ASSERT_TRUE(in->isOpen());
    KeepPeers(in);
    game->SetMatchmaking(1);
    CMatchMaker& matchMaker = game->GetMatchMaker();
    matchMaker.StartPumpThread(game);
    ASSERT_TRUE(matchMaker.Start());
    const auto tick = [game] { game->Update(); };
    // The join screen's refresh keeps a search requested: the host's session shows once it is
    // registered.
    matchMaker.SetSearchRequested(true);
    ASSERT_TRUE(Wait(tick, [in] { return in->GetServerCount() == 1; }));
    const ServerRecord record = in->GetServerList().front();
    Stage("client", "listed " + record.serverName + " on " + record.levelDisplayName + " at " +
                        record.address.toString() + ", version " + std::to_string(record.version));
    EXPECT_EQ(record.serverName, "Brackenholt");
    EXPECT_EQ(record.levelKey, "Lv_CinderTerraces");
    EXPECT_EQ(record.version, ServerRecord::kProtocolVersion);

    matchMaker.SelectSession(0);
    matchMaker.SetSearchRequested(false);
    const auto session = matchMaker.GetSessionAddress();
    ASSERT_TRUE(session.has_value());
    // Joining over the internet routes the network kit through the matchmaking socket.
    in->getRouting()->setOn(true);
    ASSERT_TRUE(matchMaker.JoinSession(*session));
    net::Address join;
    ASSERT_TRUE(Wait(tick, [&] { return game->IsLinkEstablished() && in->GetJoinAddress(join); }));
    Stage("client", "the lobby's introduction reached the host at " + join.toString());
    // The host's matchmaking socket, not its network kit's: only the routed traffic reaches it.
    EXPECT_TRUE(join == record.address);

    game->SetInGame(true);
    ASSERT_TRUE(Wait(tick, [game] { return game->IsConnectionAccepted(); }));
    Stage("client", "joined as player " + std::to_string(game->GetLocalPlayerNumber()) + " over the routed socket");
    EXPECT_EQ(game->GetLocalPlayerNumber(), 2);

    // Leaving: the farewell travels the routed socket too; the host says when it has seen it.
    game->SetInGame(false);  // leaving on purpose opens no error screen
    game->GetConnection()->disconnect("leaving");
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    char word = 0;
    ASSERT_TRUE(Wait(tick, [&] { return ::read(fds[0], &word, 1) == 1; }));
    EXPECT_EQ(word, 'L');
    ::close(fds[0]);
    game->quitGame();
    DestroyMultiplayerGames();
    SetMultiplayerHost({});
    int status = 0;
    ASSERT_EQ(::waitpid(hostPid, &status, 0), hostPid);
    host.pid = 0;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
