// A host and a client in two processes over loopback, on real sockets: the client fires a
// missile and throws a hand grenade, the host fires a rocket. Each shows on the other machine:
// the missile's copy on the host ends when the client's missile hits, and the table is empty
// again on both; the hand grenade's copy and the rocket's copy end by their own flight. Each side
// prints its stages; every wait is on the games' own state, bounded in count.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "Multiplayer/MultiplayerGame.h"
#include "core/ObjectRegistry.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerLink.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "platform/net/EnetTransport.h"
#include "platform/os/Os.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "player/weapons/AIMissileMissile.h"
#include "player/weapons/AIMissileRocket.h"
#include "player/weapons/ProjectileNetCalls.h"
#include "tests/player/weapons/GrenadeTestSupport.h"
#include "tests/Multiplayer/ForkedPeers.h"

namespace {

constexpr int kWaitSteps = 15000;  // 1 ms apart: 15 s at the most

using forkedpeers::Stage;

TestPlayer* g_Players[3] = {};

AIEntity* FindPlayer(int32_t id) {
    return id >= 1 && id <= 2 ? g_Players[id] : nullptr;
}

MultiplayerHost Hooks(const char* profile) {
    MultiplayerHost hooks;
    hooks.lastUsedProfile = [profile] { return std::string(profile); };
    hooks.findPlayerEntity = [](int32_t id) -> Abstract* { return FindPlayer(id); };
    hooks.entityPosition = [](const Abstract* e, float out[3]) {
        const Vec3 p = static_cast<const AIEntity*>(e)->GetPosition();
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
        return true;
    };
    hooks.classifyNetEntity = [](const Abstract*) { return uint8_t(NETKIND_HUMAN); };
    return hooks;
}

void LongTimeouts(MultiplayerGame& game) {
    if (auto* t = dynamic_cast<net::EnetTransport*>(&game.GetNetInterface()->getTransport()))
        t->setPeerTimeouts(600000, 600000);
}

// A projectile that ends deletes itself a little later: a pointer kept to one is asked through
// the registry, and one that is gone has ended.
template <class T>
T* Live(T* projectile) {
    return ObjectRegistry::Instance().FindLiveAs<T>(projectile);
}

template <class T>
T* NewestCopy(GameObjectList& objects) {
    T* found = nullptr;
    for (GameObject* object : objects)
        if (auto* t = dynamic_cast<T*>(object)) found = t;
    return found;
}

class ProjectileLoopbackTest : public GrenadeTest {
protected:
    void SetUp() override {
        GrenadeTest::SetUp();
        m_Previous = GetProjectileCallHandler();
        SetProjectileCallHandler(&projectile_calls::Receive);
        m_Finder = AIMissileRocket::GetPlayerEntityFinder();
        AIMissileRocket::SetPlayerEntityFinder(&FindPlayer);
        // Both players stand behind a wall that every flight meets.
        Floor();
        Place(world_test::Box({-50, 0, 6}, {50, 20, 8}));
        const char* names[3] = {"", "Hurler One", "Hurler Two"};
        for (int id = 1; id <= 2; ++id) {
            g_Players[id] = Stand(new TestPlayer, {float(id) * 3.0f, 1.0f, 0.0f});
            ASSERT_TRUE(g_Players[id]->SetName(names[id]));
        }
    }
    void TearDown() override {
        for (int id = 1; id <= 2; ++id) {
            g_Players[id]->DeleteNetObject();
            g_Players[id]->SetNetGhost(nullptr);
            g_Players[id] = nullptr;
        }
        AIMissileRocket::SetPlayerEntityFinder(m_Finder);
        SetProjectileCallHandler(m_Previous);
        GrenadeTest::TearDown();
    }
    // One frame: the network, the clock by 50 ms, the projectiles' flight, the deletions due.
    template <class Game>
    void Frame(Game& game) {
        game.Update();
        Step(0.05);
        std::vector<Processable*> flying;
        for (GameObject* object : m_Objects)
            if (dynamic_cast<AIMissileMissile*>(object) || dynamic_cast<AIMissileRocket*>(object) ||
                dynamic_cast<AIMissileHandGrenade*>(object))
                if (auto* p = dynamic_cast<Processable*>(object)) flying.push_back(p);
        for (Processable* p : flying) p->Process();
        RunEvents();
    }
    template <class Game>
    bool Wait(Game& game, const std::function<bool()>& done) {
        for (int i = 0; i < kWaitSteps; ++i) {
            if (done()) return true;
            Frame(game);
            plat::SleepMilliseconds(1);
        }
        return done();
    }
    int RunClient(int pipeIn);
    ProjectileCallHandler m_Previous = nullptr;
    AIMissileRocket::PlayerEntityFinder m_Finder = nullptr;
};

int ProjectileLoopbackTest::RunClient(int pipeIn) {
    uint16_t port = 0;
    if (::read(pipeIn, &port, sizeof port) != ssize_t(sizeof port)) return 20;
    ::fcntl(pipeIn, F_SETFL, O_NONBLOCK);
    SetMultiplayerHost(Hooks("Tamsin"));
    auto* game = new MultiplayerClientGame;
    game->Connect(net::Address("IP:127.0.0.3:0"));
    if (!game->GetNetInterface()->isOpen()) return 21;
    LongTimeouts(*game);
    game->SetInGame(true);
    game->GetNetInterface()->RequestJoin(net::Address(0x7F000002u, port));
    TestPlayer& own = *g_Players[2];
    const auto seesBoth = [&] {
        if (!game->IsConnectionAccepted() || !game->IsLinkEstablished()) return false;
        for (int32_t id = 1; id <= 2; ++id) {
            MultiplayerNetObject* ghost = g_Players[id]->GetNetGhost();
            if (!ghost || ghost->GetPlayerId() != id) return false;
        }
        return true;
    };
    if (!Wait(*game, seesBoth) || game->GetLocalPlayerNumber() != 2) return 22;
    game->SetLocalPlayerEntity(&own);
    Stage("client", "joined as player 2 and holds both players");
    char go = 0;
    if (!Wait(*game, [&] { return ::read(pipeIn, &go, 1) == 1; })) return 23;
    // The missile and the grenade, towards the wall.
    auto* missile = new AIMissileMissile;
    missile->Launch({6, 1, 0}, {0, 0, 1}, &own);
    auto* grenade = new AIMissileHandGrenade;
    grenade->Launch(&own, {6, 1, 0}, {0, 2, 1}, 0.6);
    ProjectileTable& table = game->GetProjectileTable();
    if (table.GetCount(2) != 1) return 24;
    Stage("client", "fired a missile and threw a grenade");
    // A flight this short can be made and ended within one of the host's updates, so the host
    // says when it holds the missile's copy; until then only the network runs here, and the
    // missile stays where it was fired.
    bool told = false;
    for (int i = 0; i < kWaitSteps && !told; ++i) {
        game->Update();
        told = ::read(pipeIn, &go, 1) == 1;
        if (!told) plat::SleepMilliseconds(1);
    }
    if (!told) return 29;
    // The missile hits here: its end goes to the host; the table is empty again.
    if (!Wait(*game, [&] {
        AIMissileMissile* live = Live(missile);
        return (!live || live->HasExploded()) && table.GetCount(2) == 0;
    })) return 25;
    Stage("client", "its missile hit the wall; its table is empty");
    // The host's rocket: a copy owned by the host's player, ending by its own flight.
    const auto rocketSeen = [&] {
        AIMissileRocket* rocket = NewestCopy<AIMissileRocket>(m_Objects);
        return rocket && rocket->GetOwner() == g_Players[1];
    };
    if (!Wait(*game, rocketSeen)) return 26;
    AIMissileRocket* rocket = NewestCopy<AIMissileRocket>(m_Objects);
    Stage("client", "the host's rocket appeared, owned by the host's player");
    if (!Wait(*game, [&] {
        AIMissileRocket* live = Live(rocket);
        return !live || live->HasExploded() || live->IsDetonating();
    })) return 27;
    Stage("client", "the rocket's copy met the wall");
    if (!Wait(*game, [&] {
        AIMissileHandGrenade* live = Live(grenade);
        return !live || live->HasExploded();
    })) return 28;
    Stage("client", "its grenade went off");
    // A few more frames keep the link while the host sees the rest.
    for (int i = 0; i < 100; ++i) Frame(*game);
    ::close(pipeIn);
    game->SetInGame(false);
    game->quitGame();
    DestroyMultiplayerGames();
    SetMultiplayerHost({});
    return 0;
}

TEST_F(ProjectileLoopbackTest, AMissileARocketAndAGrenadeFiredOnOneMachineAppearAndEndOnTheOther) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::fflush(stdout);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[1]);
        ::_exit(RunClient(fds[0]));
    }
    ::close(fds[0]);
    forkedpeers::Reap reap{child};

    SetMultiplayerHost(Hooks("Corvane"));
    auto* game = new MultiplayerServerGame;
    game->StartHosting(net::Address("IP:127.0.0.2:0"));
    ASSERT_TRUE(game->GetNetInterface()->isOpen());
    LongTimeouts(*game);
    TestPlayer& own = *g_Players[1];
    game->InsertNetEntity(&own);
    own.CreateNetObject(0, own.GetSerialNumber(), 0, 1);
    own.GetNetObject()->SetPlayerId(1);
    game->SetLocalPlayerEntity(&own);
    const uint16_t port = game->GetNetInterface()->getBoundAddress().port;
    ASSERT_EQ(::write(fds[1], &port, sizeof port), ssize_t(sizeof port));
    const auto bothThere = [&] {
        if (game->GetLinks().size() != 1) return false;
        for (int32_t id = 1; id <= 2; ++id) {
            MultiplayerNetObject* object = g_Players[id]->GetNetObject();
            if (!object || !game->GetLinks().front()->isGhostAvailable(object)) return false;
        }
        return true;
    };
    ASSERT_TRUE(Wait(*game, bothThere));
    Stage("host", "player 2 joined; both players are on its machine");
    const char go = 1;
    ASSERT_EQ(::write(fds[1], &go, 1), 1);
    // The client's missile: a copy without owner in the host's table, ended by the client's hit.
    ProjectileTable& table = game->GetProjectileTable();
    AIMissileMissile* copy = nullptr;
    ASSERT_TRUE(Wait(*game, [&] {
        for (int32_t i = 0; i < ProjectileTable::kEntries && !copy; ++i)
            copy = dynamic_cast<AIMissileMissile*>(table.Get(2, i, AIMissileMissile::kTableKind));
        return copy != nullptr;
    }));
    EXPECT_EQ(copy->GetOwner(), nullptr);
    Stage("host", "the client's missile appeared, without owner");
    ASSERT_EQ(::write(fds[1], &go, 1), 1);
    ::close(fds[1]);
    ASSERT_TRUE(Wait(*game, [&] {
        AIMissileMissile* live = Live(copy);
        return (!live || live->HasExploded()) && table.GetCount(2) == 0;
    }));
    Stage("host", "its copy ended where the client's missile hit; the table is empty");
    // The client's grenade, thrown by its player's entity here, ends by its own fuse.
    AIMissileHandGrenade* grenade = nullptr;
    ASSERT_TRUE(Wait(*game, [&] { return (grenade = NewestCopy<AIMissileHandGrenade>(m_Objects)) != nullptr; }));
    EXPECT_EQ(grenade->GetOwner(), g_Players[2]);
    ASSERT_TRUE(Wait(*game, [&] {
        AIMissileHandGrenade* live = Live(grenade);
        return !live || live->HasExploded();
    }));
    Stage("host", "the client's grenade appeared and went off");
    // The host's rocket.
    auto* rocket = new AIMissileRocket;
    rocket->Launch({3, 1, 0}, {0, 0, 1}, &own, AIRocketTargetInfo());
    Stage("host", "fired a rocket");
    int status = -1;
    ASSERT_TRUE(Wait(*game, [&] {
        int s = 0;
        if (::waitpid(child, &s, WNOHANG) == child) status = WIFEXITED(s) ? WEXITSTATUS(s) : 99;
        return status >= 0;
    }));
    reap.pid = 0;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(table.GetCount(1), 0) << "rockets take no entry";
    DestroyMultiplayerGames();
    SetMultiplayerHost({});
}

}  // namespace
