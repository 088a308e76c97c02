// A host and a client in two processes over loopback, on real sockets: the client finds the host
// by its discovery query, lists its record, joins through a player link, gets player id 2 on
// both sides, its copy of the host's moving entity follows it, and leaving frees its slot on the
// host. Each side prints its stages; every wait is
// on the games' own state, bounded in count.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerLink.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "Multiplayer/ServerRecord.h"
#include "core/Abstract.h"
#include "platform/os/Os.h"
#include "tests/Multiplayer/ForkedPeers.h"

namespace {

// A networked entity that both processes have under one name: the host moves its own, the
// client's copy follows through its ghost.
class Lantern : public Abstract {
    PQ_DECLARE_CLASS(Lantern)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    float at[3] = {0, 2, 0};
};
constexpr float kLanternEnd = 10.0f;

MultiplayerHost TwoProcessHooks(const char* profile) {
    MultiplayerHost hooks;
    hooks.lastUsedProfile = [profile] { return std::string(profile); };
    hooks.entityPosition = [](const Abstract* e, float out[3]) {
        for (int i = 0; i < 3; ++i) out[i] = static_cast<const Lantern*>(e)->at[i];
        return true;
    };
    hooks.setEntityPosition = [](Abstract* e, const float at[3]) {
        for (int i = 0; i < 3; ++i) static_cast<Lantern*>(e)->at[i] = at[i];
    };
    hooks.classifyNetEntity = [](const Abstract*) { return uint8_t(NETKIND_GENERIC); };
    return hooks;
}

constexpr int kTwoProcessWaitSteps = 10000;  // 1 ms apart: 10 s at the most

bool WaitTwoProcess(const std::function<void()>& tick, const std::function<bool()>& done) {
    return forkedpeers::WaitSteps(tick, done, kTwoProcessWaitSteps);
}

using forkedpeers::Stage;

// The host: binds an ephemeral port on 127.0.0.2, tells it through the pipe, waits for player 2
// to join and then to leave.
int RunHost(int pipeOut, Lantern& lantern) {
    SetMultiplayerHost(TwoProcessHooks("Brackenholt"));
    auto* game = new MultiplayerServerGame;
    game->InsertNetEntity(&lantern);
    lantern.CreateNetObject(0, lantern.GetSerialNumber(), 0, 1);
    game->SetLevelDisplayName("Cinder Terraces");
    game->StartHosting(net::Address("IP:127.0.0.2:0"));
    if (!game->GetNetInterface()->isOpen()) return 10;
    const uint16_t port = game->GetNetInterface()->getBoundAddress().port;
    if (::write(pipeOut, &port, sizeof port) != ssize_t(sizeof port)) return 11;
    ::close(pipeOut);
    Stage("host", "hosting on port " + std::to_string(port));
    // The lantern moves while a player is there, half a unit a frame up to its end.
    const auto tick = [game, &lantern] {
        if (game->FindPlayerSlot(2) && lantern.at[0] < kLanternEnd) lantern.at[0] += 0.5f;
        game->Update();
    };
    if (!WaitTwoProcess(tick, [game] { return game->FindPlayerSlot(2) != nullptr; })) return 12;
    Stage("host", "player 2 joined as " + game->FindPlayerSlot(2)->name + ", players " +
                      std::to_string(game->GetPlayerCount()));
    if (!WaitTwoProcess(tick, [game] { return game->FindPlayerSlot(2) == nullptr; })) return 13;
    Stage("host", "player 2 left, players " + std::to_string(game->GetPlayerCount()) + ", the lantern at x " +
                      std::to_string(lantern.at[0]));
    const int status = game->GetPlayerCount() == 1 && game->GetLinks().empty() ? 0 : 14;
    DestroyMultiplayerGames();
    return status;
}

TEST(NetTwoProcessTest, AClientFindsTheHostJoinsAsPlayerTwoFollowsItsEntityAndLeaves) {
    Lantern lantern;
    ASSERT_TRUE(lantern.SetName("Lantern Post"));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::fflush(stdout);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        ::_exit(RunHost(fds[1], lantern));
    }
    ::close(fds[1]);
    // A failed check below leaves early: the host process does not outlive the test.
    forkedpeers::Reap reap{child};
    uint16_t port = 0;
    ASSERT_EQ(::read(fds[0], &port, sizeof port), ssize_t(sizeof port));
    ::close(fds[0]);
    const net::Address host(0x7F000002u, port);

    SetMultiplayerHost(TwoProcessHooks("Ysolde"));
    auto* game = new MultiplayerClientGame;
    game->Connect(net::Address("IP:127.0.0.3:0"));
    MultiplayerNetInterface* in = game->GetNetInterface();
    ASSERT_TRUE(in->isOpen());
    in->setDiscoveryAddresses({host});
    in->SetLanBrowsing();
    const auto tick = [game] { game->Update(); };
    ASSERT_TRUE(WaitTwoProcess(tick, [in] { return in->GetServerCount() == 1; }));
    const ServerRecord record = in->GetServerList().front();
    Stage("client", "listed " + record.serverName + " on " + record.levelDisplayName + ", version " +
                        std::to_string(record.version) + ", ping " + std::to_string(record.ping) + " ms");
    EXPECT_EQ(record.serverName, "Brackenholt");
    EXPECT_EQ(record.version, ServerRecord::kProtocolVersion);
    EXPECT_EQ(record.playerCount, 1u);
    EXPECT_GE(record.ping, 0);
    EXPECT_TRUE(record.address == host);

    game->SetInGame(true);
    in->RequestJoin(record.address);
    ASSERT_TRUE(WaitTwoProcess(tick, [game] { return game->IsConnectionAccepted() && game->IsLinkEstablished(); }));
    Stage("client", "joined as player " + std::to_string(game->GetLocalPlayerNumber()));
    EXPECT_EQ(game->GetLocalPlayerNumber(), 2);
    EXPECT_TRUE(game->IsJoined());
    EXPECT_FALSE(in->IsLanBrowsing());
    // Its copy of the host's lantern is found by name and follows it to its end.
    ASSERT_TRUE(WaitTwoProcess(tick, [&lantern] { return lantern.at[0] == kLanternEnd; }));
    ASSERT_NE(lantern.GetNetGhost(), nullptr);
    Stage("client", "the lantern's copy followed to x " + std::to_string(lantern.at[0]));

    game->SetInGame(false);  // leaving on purpose opens no error screen
    game->quitGame();
    DestroyMultiplayerGames();
    SetMultiplayerHost({});
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    reap.pid = 0;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
