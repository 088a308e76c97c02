// A host and two clients in three processes over loopback, on real sockets, in a team game: the
// first client changes team and weapon, fires, and shoots the second client's player to death;
// the host applies every hit, shows the kill line and sends the scores; every scoreboard holds the
// same frags and deaths; the dead player asks to come back and respawns at a spawn point of its
// team on every machine. Each side prints its stages; every wait is on the games' own state,
// bounded in count.
#include <gtest/gtest.h>

#include <signal.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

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
class Skirmisher : public Abstract, public MultiplayerNetEntity {
    PQ_DECLARE_CLASS(Skirmisher)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    void OnNetApplyDamage(float) override {}
    bool OnNetSelectWeapon(uint8_t type) override {
        weapon = type;
        return true;
    }
    void OnNetPlayerFire(uint8_t flags, uint8_t, bool) override { fired.push_back(flags); }
    bool OnNetGetPlayerState(float& h, float& s, int32_t& m) const override {
        h = health;
        s = 0.0f;
        m = mode;
        return true;
    }
    // At no health the player is down and waiting to come back (the body's fall is not shown).
    void OnNetLoseHealth(float amount, int how) override {
        health = how == 1 ? amount : health - amount;
        if (!(health > 0.0f)) {
            health = 0.0f;
            mode = 6;
        }
    }
    void OnNetReincarnate() override {
        health = 1.0f;
        mode = 1;
    }
    void OnNetPlaceAt(const float p[3]) override {
        for (int i = 0; i < 3; ++i) at[i] = p[i];
    }
    bool OnNetGetPosition(float out[3]) const override {
        for (int i = 0; i < 3; ++i) out[i] = at[i];
        return true;
    }
    float health = 1.0f;
    int32_t mode = 1;
    int weapon = -1;
    std::vector<uint8_t> fired;
    float at[3] = {0, 0, 0};
};

// Team 0 comes back round (−20, 0.1, −20), team 1 round (20, 0.1, 20).
bool NearSpawn(const Skirmisher& s, int team) {
    const float c = team == 0 ? -20.0f : 20.0f;
    return std::fabs(s.at[0] - c) < 0.5f && std::fabs(s.at[2] - c) < 0.5f && std::fabs(s.at[1] - 0.1f) < 0.01f;
}

struct CombatWorld {
    Skirmisher players[3];
    std::vector<std::string> lines;
    CombatWorld() {
        const char* names[3] = {"Skirmisher One", "Skirmisher Two", "Skirmisher Three"};
        for (int i = 0; i < 3; ++i) players[i].SetName(names[i]);
    }
    ~CombatWorld() {
        for (Skirmisher& p : players) {
            p.DeleteNetObject();
            p.SetNetGhost(nullptr);
        }
    }
    Skirmisher& Player(int32_t id) { return players[id - 1]; }
};

MultiplayerHost Hooks(CombatWorld& world, const char* profile) {
    MultiplayerHost hooks;
    hooks.lastUsedProfile = [profile] { return std::string(profile); };
    hooks.findPlayerEntity = [&world](int32_t id) -> Abstract* {
        return id >= 1 && id <= 3 ? &world.players[id - 1] : nullptr;
    };
    hooks.entityPosition = [](const Abstract* e, float out[3]) {
        for (int i = 0; i < 3; ++i) out[i] = static_cast<const Skirmisher*>(e)->at[i];
        return true;
    };
    hooks.classifyNetEntity = [](const Abstract*) { return uint8_t(NETKIND_HUMAN); };
    hooks.uiText = [](const std::string& key) { return key == "UI_MP_KILLS" ? "downs" : "slipped"; };
    hooks.showCenterMessage = [&world](const std::string& text, bool) { world.lines.push_back(text); };
    return hooks;
}

constexpr int kCombatWaitSteps = 15000;  // 1 ms apart: 15 s at the most

bool WaitForCombat(const std::function<void()>& tick, const std::function<bool()>& done) {
    return forkedpeers::WaitSteps(tick, done, kCombatWaitSteps);
}

using forkedpeers::Stage;

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

// A client: joins the host on the port read from the pipe, then plays its part.
int RunCombatClient(int pipeIn, const char* name, int32_t expectedId) {
    CombatWorld world;
    uint16_t port = 0;
    if (::read(pipeIn, &port, sizeof port) != ssize_t(sizeof port)) return 20;
    ::fcntl(pipeIn, F_SETFL, O_NONBLOCK);
    SetMultiplayerHost(Hooks(world, name));
    auto* game = new MultiplayerClientGame;
    game->Connect(net::Address(0x7F000003u + uint32_t(expectedId), 0));
    if (!game->GetNetInterface()->isOpen()) return 21;
    game->SetInGame(true);
    game->GetNetInterface()->RequestJoin(net::Address(0x7F000002u, port));
    const auto tick = [game] { game->Update(); };
    const char* side = expectedId == 2 ? "first client" : "second client";
    // Joined, and a ghost of every player naming its player.
    const auto seesEveryone = [&] {
        if (!game->IsConnectionAccepted() || !game->IsLinkEstablished()) return false;
        for (int32_t id = 1; id <= 3; ++id) {
            MultiplayerNetObject* ghost = world.Player(id).GetNetGhost();
            if (!ghost || ghost->GetPlayerId() != id || !game->FindPlayerSlot(id)) return false;
        }
        return true;
    };
    if (!WaitForCombat(tick, seesEveryone)) return 22;
    if (game->GetLocalPlayerNumber() != expectedId) return 23;
    Stage(side, "joined as player " + std::to_string(expectedId) + " and sees all three players");
    int status = 0;
    Skirmisher& two = world.Player(2);
    Skirmisher& three = world.Player(3);
    if (expectedId == 2) {
        // The host says when every machine holds every player, so that nobody misses a call.
        char go = 0;
        if (!WaitForCombat(tick, [&] { return ::read(pipeIn, &go, 1) == 1; })) return 27;
        MultiplayerNetObject* own = two.GetNetGhost();
        // The team is stored here before it is sent; then a weapon, a press and a release.
        game->FindPlayerSlot(2)->team = 1;
        own->rpcPlayerSwitchedTeam_C2S(1);
        own->rpcPlayerSwitchWeapon_C2S(5);
        own->rpcPlayerFireToServer(0x02, 5);
        own->rpcPlayerFireToServer(0x01, 5);
        // Three hits of 0.4 on the second client's player: the third kills.
        const float at[3] = {1.5f, 1.0f, -2.0f};
        for (int i = 0; i < 3; ++i) own->rpcAIPlayer_ApplyDamage2Server(0.4f, MultiplayerNetObject::PackHitPosition(at), 3);
        Stage(side, "changed team, took the carbine, fired and shot player 3 three times");
        const auto scored = [&] {
            const PlayerSlot* a = game->FindPlayerSlot(2);
            const PlayerSlot* b = game->FindPlayerSlot(3);
            return a && b && a->frags == 1 && b->deaths == 1 && Contains(world.lines, "Arno downs Sefa");
        };
        if (!WaitForCombat(tick, scored)) return 24;
        Stage(side, "its scoreboard: Arno 1 frag, Sefa 1 death; the kill line shown");
        // Its own echoes changed nothing here.
        if (!two.fired.empty() || two.weapon != -1) status = 25;
        if (!WaitForCombat(tick, [&] { return three.mode == 1 && NearSpawn(three, 0); })) return 26;
        Stage(side, "player 3 came back at a spawn point of team 0");
    } else {
        const auto relayed = [&] {
            const PlayerSlot* a = game->FindPlayerSlot(2);
            return a && a->team == 1 && two.weapon == 5 && two.fired == std::vector<uint8_t>{0x02, 0x01};
        };
        if (!WaitForCombat(tick, relayed)) return 30;
        Stage(side, "player 2 is on team 1, holds the carbine, pressed and released");
        const auto killed = [&] {
            const PlayerSlot* a = game->FindPlayerSlot(2);
            const PlayerSlot* b = game->FindPlayerSlot(3);
            return three.mode == 6 && a && b && a->frags == 1 && b->deaths == 1 &&
                   Contains(world.lines, "Arno downs Sefa");
        };
        if (!WaitForCombat(tick, killed)) return 31;
        Stage(side, "its player is dead; its scoreboard: Arno 1 frag, Sefa 1 death; the kill line shown");
        if (!game->RequestRespawn(&three, 0.0)) return 32;
        if (!WaitForCombat(tick, [&] { return three.mode == 1 && three.health == 1.0f && NearSpawn(three, 0); })) return 33;
        Stage(side, "came back at a spawn point of its team");
    }
    ::close(pipeIn);
    game->SetInGame(false);
    game->quitGame();
    DestroyMultiplayerGames();
    SetMultiplayerHost({});
    return status;
}

pid_t SpawnCombatClient(int fds[2], const char* name, int32_t id) {
    return forkedpeers::SpawnClient(fds, [name, id](int readEnd) { return RunCombatClient(readEnd, name, id); });
}

TEST(NetLoopbackCombatTest, AClientShootsAnotherToDeathAndTheDeadPlayerComesBackEverywhere) {
    int first[2], second[2];
    const pid_t a = SpawnCombatClient(first, "Arno", 2);
    ASSERT_GT(a, 0);
    const pid_t b = SpawnCombatClient(second, "Sefa", 3);
    ASSERT_GT(b, 0);
    // A failed check below leaves early: the client processes do not outlive the test.
    forkedpeers::Reap reapA{a}, reapB{b};

    CombatWorld world;
    SetMultiplayerHost(Hooks(world, "Vell"));
    auto* game = new MultiplayerServerGame;
    MultiplayerSettings rules;
    rules.gameType = MultiplayerGame::kTeamDeathmatch;
    rules.fragLimit = 10;
    game->SetSettings(rules);
    const float lo0[3] = {-21, 0, -21}, hi0[3] = {-19, 0, -19}, lo1[3] = {19, 0, 19}, hi1[3] = {21, 0, 21};
    game->GetSpawnPoints().Add(lo0, hi0, 0.0f, 0);
    game->GetSpawnPoints().Add(lo1, hi1, 0.0f, 1);
    game->StartHosting(net::Address("IP:127.0.0.2:0"));
    ASSERT_TRUE(game->GetNetInterface()->isOpen());
    Skirmisher& host = world.Player(1);
    game->InsertNetEntity(&host);
    host.CreateNetObject(0, host.GetSerialNumber(), 0, 1);
    host.GetNetObject()->SetPlayerId(1);
    game->StartRound();
    const uint16_t port = game->GetNetInterface()->getBoundAddress().port;
    const auto tick = [game] { game->Update(); };
    // The first client joins first, so that it is player 2.
    ASSERT_EQ(::write(first[1], &port, sizeof port), ssize_t(sizeof port));
    ASSERT_TRUE(WaitForCombat(tick, [game] { return game->FindPlayerSlot(2) != nullptr; }));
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
    ASSERT_TRUE(WaitForCombat(tick, everyoneEverywhere));
    Stage("host", "players 2 and 3 joined and hold every player");
    const char go = 1;
    ASSERT_EQ(::write(first[1], &go, 1), 1);
    ::close(first[1]);

    // The host's own record of the fight, while the clients play theirs to the end (they leave
    // then, and their slots go: the last values seen are kept).
    int32_t team2 = -1, frags2 = -1, deaths3 = -1;
    const auto watch = [&] {
        game->Update();
        if (const PlayerSlot* slot = game->FindPlayerSlot(2)) team2 = slot->team, frags2 = slot->frags;
        if (const PlayerSlot* slot = game->FindPlayerSlot(3)) deaths3 = slot->deaths;
    };
    int statusA = -1, statusB = -1;
    const auto bothDone = [&] {
        int status = 0;
        if (statusA < 0 && ::waitpid(a, &status, WNOHANG) == a) statusA = WIFEXITED(status) ? WEXITSTATUS(status) : 99;
        if (statusB < 0 && ::waitpid(b, &status, WNOHANG) == b) statusB = WIFEXITED(status) ? WEXITSTATUS(status) : 99;
        return statusA >= 0 && statusB >= 0;
    };
    ASSERT_TRUE(WaitForCombat(watch, bothDone));
    reapA.pid = reapB.pid = 0;
    EXPECT_EQ(statusA, 0);
    EXPECT_EQ(statusB, 0);
    EXPECT_EQ(team2, 1);
    EXPECT_EQ(world.Player(2).weapon, 5);
    EXPECT_EQ(world.Player(2).fired, (std::vector<uint8_t>{0x02, 0x01}));
    EXPECT_TRUE(Contains(world.lines, "Arno downs Sefa"));
    EXPECT_EQ(frags2, 1);
    EXPECT_EQ(deaths3, 1);
    EXPECT_EQ(world.Player(3).mode, 1);
    EXPECT_TRUE(NearSpawn(world.Player(3), 0));
    Stage("host", "the kill line shown; Arno 1 frag, Sefa 1 death; Sefa back at a team-0 spawn point");
    DestroyMultiplayerGames();
    SetMultiplayerHost({});
}

}  // namespace
