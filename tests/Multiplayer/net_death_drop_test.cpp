// A client's player dies carrying the objective, in three processes over loopback on real
// sockets: its machine names the drop to the host on its own player's ghost, the host puts the
// item back by the index it recorded for that player, and every machine (the host, the dying
// player's and a third player's) shows the item in the level again, once. Each side prints its
// stages; every wait is on the games' own state, bounded in count.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerLink.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "core/Abstract.h"
#include "platform/os/Os.h"
#include "tests/Multiplayer/ForkedPeers.h"

namespace {

// A player as every machine keeps it: the three are made under the same names in each process.
class Courier : public Abstract, public MultiplayerNetEntity {
    PQ_DECLARE_CLASS(Courier)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    void OnNetApplyDamage(float) override {}
    bool OnNetSelectWeapon(uint8_t) override { return true; }
    void OnNetPlayerFire(uint8_t, uint8_t, bool) override {}
};

// The objective item: registered first in every machine's pickup list, so its index is 0.
class Beacon : public Abstract {
    PQ_DECLARE_CLASS(Beacon)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
};

struct World {
    Courier players[3];
    Beacon beacon;
    std::map<const Abstract*, int32_t> carried;  // the pickup index each entity carries
    int shown = 0;                                // the beacon shown again
    World() {
        const char* names[3] = {"Courier One", "Courier Two", "Courier Three"};
        for (int i = 0; i < 3; ++i) players[i].SetName(names[i]);
        beacon.SetName("Drift Beacon");
    }
    ~World() {
        for (Courier& p : players) {
            p.DeleteNetObject();
            p.SetNetGhost(nullptr);
        }
    }
    Courier& Player(int32_t id) { return players[id - 1]; }
};

MultiplayerHost DeathDropHooks(World& world, const char* profile) {
    MultiplayerHost hooks;
    hooks.lastUsedProfile = [profile] { return std::string(profile); };
    hooks.findPlayerEntity = [&world](int32_t id) -> Abstract* {
        return id >= 1 && id <= 3 ? &world.players[id - 1] : nullptr;
    };
    hooks.classifyNetEntity = [](const Abstract*) { return uint8_t(NETKIND_HUMAN); };
    hooks.dropCarriedObjective = [&world](Abstract* entity) {
        const auto found = world.carried.find(entity);
        if (found == world.carried.end()) return int32_t(-1);
        const int32_t index = found->second;
        world.carried.erase(found);
        return index;
    };
    hooks.showRespawnedItem = [&world](Abstract* item) {
        if (item == &world.beacon) ++world.shown;
    };
    return hooks;
}

constexpr int kDeathDropWaitSteps = 15000;  // 1 ms apart: 15 s at the most

bool WaitDeathDrop(const std::function<void()>& tick, const std::function<bool()>& done) {
    return forkedpeers::WaitSteps(tick, done, kDeathDropWaitSteps);
}

using forkedpeers::Stage;

// Every machine holds the beacon taken, and player 2 carrying it.
void TakeTheBeacon(MultiplayerGame& game, World& world) {
    game.GetPickupList().Reset(1, 15.0);
    game.RegisterPickup(&world.beacon, true);
    game.SchedulePickupRespawn(0, false);
    world.carried[&world.Player(2)] = 0;
}

// A client: joins the host on the port read from the pipe, then plays its part.
int RunClient(int pipeIn, const char* name, int32_t expectedId) {
    World world;
    uint16_t port = 0;
    if (::read(pipeIn, &port, sizeof port) != ssize_t(sizeof port)) return 20;
    ::fcntl(pipeIn, F_SETFL, O_NONBLOCK);
    SetMultiplayerHost(DeathDropHooks(world, name));
    auto* game = new MultiplayerClientGame;
    TakeTheBeacon(*game, world);
    // Only the dying player's own machine knows what it carries.
    if (expectedId != 2) world.carried.clear();
    game->Connect(net::Address(0x7F000003u + uint32_t(expectedId), 0));
    if (!game->GetNetInterface()->isOpen()) return 21;
    game->SetInGame(true);
    game->GetNetInterface()->RequestJoin(net::Address(0x7F000002u, port));
    const auto tick = [game] { game->Update(); };
    const char* side = expectedId == 2 ? "dying client" : "other client";
    const auto seesEveryone = [&] {
        if (!game->IsConnectionAccepted() || !game->IsLinkEstablished()) return false;
        for (int32_t id = 1; id <= 3; ++id) {
            MultiplayerNetObject* ghost = world.Player(id).GetNetGhost();
            if (!ghost || ghost->GetPlayerId() != id || !game->FindPlayerSlot(id)) return false;
        }
        return true;
    };
    if (!WaitDeathDrop(tick, seesEveryone)) return 22;
    if (game->GetLocalPlayerNumber() != expectedId) return 23;
    Stage(side, "joined as player " + std::to_string(expectedId) + " and sees all three players");
    if (expectedId == 2) {
        // The host says when every machine holds every player, so that nobody misses the call.
        char go = 0;
        if (!WaitDeathDrop(tick, [&] { return ::read(pipeIn, &go, 1) == 1; })) return 24;
        game->DropObjectiveOnDeath(&world.Player(2));
        if (!world.carried.empty()) return 25;
        Stage(side, "its player died carrying the beacon");
    }
    const auto back = [&] { return game->GetPickupById(0) == &world.beacon && world.shown == 1; };
    if (!WaitDeathDrop(tick, back)) return 26;
    Stage(side, "the beacon is back in the level");
    // Once more nothing: the drop was told once.
    for (int i = 0; i < 200; ++i) tick();
    const int status = world.shown == 1 ? 0 : 27;
    ::close(pipeIn);
    game->SetInGame(false);
    game->quitGame();
    DestroyMultiplayerGames();
    SetMultiplayerHost({});
    return status;
}

pid_t Spawn(int fds[2], const char* name, int32_t id) {
    return forkedpeers::SpawnClient(fds, [name, id](int readEnd) { return RunClient(readEnd, name, id); });
}

TEST(NetDeathDropTest, AClientsPlayerDyingWithTheObjectiveBringsItBackOnEveryMachine) {
    int first[2], second[2];
    const pid_t a = Spawn(first, "Ansel", 2);
    ASSERT_GT(a, 0);
    const pid_t b = Spawn(second, "Marrow", 3);
    ASSERT_GT(b, 0);
    // A failed check below leaves early: the client processes do not outlive the test.
    forkedpeers::Reap reapA{a}, reapB{b};

    World world;
    SetMultiplayerHost(DeathDropHooks(world, "Quilla"));
    auto* game = new MultiplayerServerGame;
    TakeTheBeacon(*game, world);
    game->StartHosting(net::Address("IP:127.0.0.2:0"));
    ASSERT_TRUE(game->GetNetInterface()->isOpen());
    Courier& host = world.Player(1);
    game->InsertNetEntity(&host);
    host.CreateNetObject(0, host.GetSerialNumber(), 0, 1);
    host.GetNetObject()->SetPlayerId(1);
    const uint16_t port = game->GetNetInterface()->getBoundAddress().port;
    const auto tick = [game] { game->Update(); };
    // The dying client joins first, so that it is player 2.
    ASSERT_EQ(::write(first[1], &port, sizeof port), ssize_t(sizeof port));
    ASSERT_TRUE(WaitDeathDrop(tick, [game] { return game->FindPlayerSlot(2) != nullptr; }));
    ASSERT_EQ(::write(second[1], &port, sizeof port), ssize_t(sizeof port));
    ::close(second[1]);
    const auto everyoneEverywhere = [&] {
        if (game->GetLinks().size() != 2) return false;
        for (MultiplayerLink* link : game->GetLinks())
            for (int32_t id = 1; id <= 3; ++id) {
                MultiplayerNetObject* object = world.Player(id).GetNetObject();
                if (!object || !link->isGhostAvailable(object)) return false;
            }
        return true;
    };
    ASSERT_TRUE(WaitDeathDrop(tick, everyoneEverywhere));
    Stage("host", "players 2 and 3 joined and hold every player");
    const char go = 1;
    ASSERT_EQ(::write(first[1], &go, 1), 1);
    ::close(first[1]);

    int statusA = -1, statusB = -1;
    const auto bothDone = [&] {
        game->Update();
        int status = 0;
        if (statusA < 0 && ::waitpid(a, &status, WNOHANG) == a) statusA = WIFEXITED(status) ? WEXITSTATUS(status) : 99;
        if (statusB < 0 && ::waitpid(b, &status, WNOHANG) == b) statusB = WIFEXITED(status) ? WEXITSTATUS(status) : 99;
        return statusA >= 0 && statusB >= 0;
    };
    ASSERT_TRUE(WaitDeathDrop([] {}, bothDone));
    reapA.pid = reapB.pid = 0;
    EXPECT_EQ(statusA, 0);
    EXPECT_EQ(statusB, 0);
    // The host put it back once and no longer holds player 2 carrying it.
    EXPECT_EQ(game->GetPickupById(0), &world.beacon);
    EXPECT_EQ(world.shown, 1);
    EXPECT_TRUE(world.carried.empty());
    Stage("host", "the beacon is back in the level; player 2 carries nothing");
    DestroyMultiplayerGames();
    SetMultiplayerHost({});
}

}  // namespace
