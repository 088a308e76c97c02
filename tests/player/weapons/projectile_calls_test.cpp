// The projectiles' multiplayer calls: the local player's grenades announce themselves (the hand
// grenade with its fuse, the launcher's entering the table), another machine's arrive as copies,
// and what comes from the network is checked before it is used.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "player/weapons/AIMissileMissile.h"
#include "player/weapons/AIMissileMoritiaMk2Grenade.h"
#include "player/weapons/AIMissileMoritiaMk4Grenade.h"
#include "player/weapons/AIMissileRocket.h"
#include "player/weapons/ProjectileNetCalls.h"
#include "tests/player/weapons/GrenadeTestSupport.h"

namespace {

class ProjectileCallsTest : public GrenadeTest {
protected:
    void SetUp() override {
        GrenadeTest::SetUp();
        m_Previous = GetProjectileCallHandler();
        SetProjectileCallHandler(&projectile_calls::Receive);
    }
    void TearDown() override {
        SetProjectileCallHandler(m_Previous);
        GrenadeTest::TearDown();
    }
    // This machine's player, with its net object (on the server) or ghost (on a client).
    TestPlayer* Local(MultiplayerGame& game) {
        auto* player = new TestPlayer;
        player->CreateNetObject(1, 1, 0, 1);
        if (!game.IsServer()) {
            m_Ghost = std::make_unique<MultiplayerNetObject>();
            m_Ghost->SetEntity(player);
            player->SetNetGhost(m_Ghost.get());
        }
        game.SetLocalPlayerEntity(player);
        return player;
    }
    static NetCallRecord Fired(eNetCall kind, float fuse, int32_t player, int32_t index = 0) {
        NetCallRecord call;
        call.call = kind;
        call.position[1] = 1.0f;
        call.velocity[2] = 5.0f;
        call.value = fuse;
        call.playerId = player;
        call.index = index;
        return call;
    }
    ProjectileCallHandler m_Previous = nullptr;
    std::unique_ptr<MultiplayerNetObject> m_Ghost;
};

TEST_F(ProjectileCallsTest, TheLocalPlayersGrenadesAnnounceThemselves) {
    {
        MultiplayerServerGame server;
        TestPlayer* player = Local(server);
        auto* grenade = new AIMissileHandGrenade;
        grenade->Launch(player, {1, 2, 3}, {0, 0, 4}, 2.5);
        const auto& sent = player->GetNetObject()->GetSentCalls();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].call, NETCALL_SERVER_FIRED_HANDGRENADE);
        EXPECT_FLOAT_EQ(sent[0].value, 2.5f);
        EXPECT_EQ(sent[0].playerId, 1) << "the server's own player";
        EXPECT_FLOAT_EQ(sent[0].position[2], 3.0f);
        // A soldier's throw says nothing.
        (new AIMissileHandGrenade)->Launch(new TestHolder, {0, 0, 0}, {0, 0, 0}, 1.0);
        EXPECT_EQ(player->GetNetObject()->GetSentCalls().size(), 1u);
    }
    {
        MultiplayerClientGame client;
        client.SetLocalPlayerNumber(7);
        TestPlayer* player = Local(client);
        auto* grenade = new AIMissileMoritiaMk2Grenade;
        grenade->Launch({0, 1, 0}, {0, 0, 20}, player);
        ASSERT_EQ(m_Ghost->GetSentCalls().size(), 1u);
        // A copy: the explosion's call below may move the list.
        const NetCallRecord fired = m_Ghost->GetSentCalls()[0];
        EXPECT_EQ(fired.call, NETCALL_CLIENT_FIRED_GRENADELAUNCHER);
        EXPECT_EQ(fired.playerId, 7);
        EXPECT_EQ(client.GetProjectileTable().Get(7, fired.index), grenade) << "entered as kind 0";
        EXPECT_EQ(client.GetProjectileTable().GetKind(7, fired.index), 0);
        Place(world_test::Box({-5, -5, 1}, {5, 5, 2}));
        Step(0.1);
        grenade->Process();
        ASSERT_TRUE(grenade->HasExploded());
        ASSERT_EQ(m_Ghost->GetSentCalls().size(), 2u);
        EXPECT_EQ(m_Ghost->GetSentCalls()[1].call, NETCALL_CLIENT_DELETE_GRENADELAUNCHER);
        EXPECT_EQ(m_Ghost->GetSentCalls()[1].flags & 1, 1);
        EXPECT_EQ(client.GetProjectileTable().Get(7, fired.index), nullptr) << "removed at the explosion";
    }
}

TEST_F(ProjectileCallsTest, AReceivedThrowLaunchesACopyOnlyWhenItIsSoundAndNotOurOwn) {
    MultiplayerClientGame client;
    client.SetLocalPlayerNumber(3);
    TestPlayer* player = Local(client);
    MultiplayerNetObject* through = player->GetNetObject();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        float fuse;
        int32_t player;
        float x;
        bool launches;
        float time;  // the copy's time (minus its fuse)
    } cases[] = {
        {"another player's throw", 2.0f, 4, 0.0f, true, -2.0f},
        {"our own throw", 2.0f, 3, 0.0f, false, 0},
        {"a fuse beyond a minute", 500.0f, 4, 0.0f, true, -60.0f},
        {"a negative fuse", -5.0f, 4, 0.0f, true, 0.0f},
        {"a fuse that is no number", nan, 4, 0.0f, false, 0},
        {"an endless position", 1.0f, 4, std::numeric_limits<float>::infinity(), false, 0},
        {"a player id out of range", 1.0f, 64, 0.0f, false, 0},
        {"a negative player id", 1.0f, -1, 0.0f, false, 0},
    };
    for (const auto& c : cases) {
        NetCallRecord call = Fired(NETCALL_SERVER_FIRED_HANDGRENADE, c.fuse, c.player);
        call.position[0] = c.x;
        const int32_t before = AIMissileHandGrenade::GetClassUsers();
        through->Receive(call);
        ASSERT_EQ(AIMissileHandGrenade::GetClassUsers(), before + (c.launches ? 1 : 0)) << c.name;
    }
    // The copies' fuses, newest last.
    std::vector<float> times;
    for (GameObject* object : m_Objects)
        if (auto* grenade = dynamic_cast<AIMissileHandGrenade*>(object)) times.push_back(grenade->GetTime());
    ASSERT_EQ(times.size(), 3u);
    EXPECT_FLOAT_EQ(times[0], -2.0f);
    EXPECT_FLOAT_EQ(times[1], -60.0f);
    EXPECT_FLOAT_EQ(times[2], 0.0f);
}

TEST_F(ProjectileCallsTest, ADeleteExplodesTheCopyWithoutDamageAndAnUnknownOneIsIgnored) {
    MultiplayerClientGame client;
    client.SetLocalPlayerNumber(3);
    TestPlayer* player = Local(client);
    auto* victim = Place(world_test::Box({-1, -1, -1}, {1, 1, 1}));
    MultiplayerNetObject* through = player->GetNetObject();
    through->Receive(Fired(NETCALL_SERVER_FIRED_GRENADELAUNCHER, 0.0f, 5, 12));
    auto* copy = dynamic_cast<AIMissileMoritiaMk4Grenade*>(client.GetProjectileTable().Get(5, 12));
    ASSERT_NE(copy, nullptr);
    NetCallRecord remove = Fired(NETCALL_SERVER_DELETE_GRENADELAUNCHER, 0.0f, 5, 13);
    remove.flags = 1;
    through->Receive(remove);  // an entry we do not hold
    EXPECT_FALSE(copy->HasExploded());
    remove.playerId = 99;
    remove.index = 12;
    through->Receive(remove);  // a player id out of range
    EXPECT_FALSE(copy->HasExploded());
    remove.playerId = 5;
    through->Receive(remove);
    EXPECT_TRUE(copy->HasExploded());
    ASSERT_FALSE(victim->m_Damage.empty());
    EXPECT_EQ(victim->m_Damage.back().m_fDamage, 0.0f) << "a copy's blast deals nothing";
    EXPECT_EQ(client.GetProjectileTable().Get(5, 12), nullptr);
    EXPECT_TRUE(player->GetNetObject()->GetSentCalls().empty()) << "a copy announces nothing";
}

TEST_F(ProjectileCallsTest, TheLocalPlayersRocketAnnouncesItselfAndAReceivedOneFliesUnguided) {
    {
        MultiplayerServerGame server;
        TestPlayer* player = Local(server);
        (new AIMissileRocket)->Launch({1, 2, 3}, {0, 0, 1}, player, AIRocketTargetInfo());
        const auto& sent = player->GetNetObject()->GetSentCalls();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].call, NETCALL_SERVER_FIRED_ROCKET);
        EXPECT_EQ(sent[0].playerId, 1);
        EXPECT_FLOAT_EQ(sent[0].position[2], 3.0f);
        EXPECT_FLOAT_EQ(sent[0].velocity[2], 1.0f) << "the direction";
        // A soldier's rocket says nothing.
        (new AIMissileRocket)->Launch({0, 0, 0}, {0, 0, 1}, new TestHolder, AIRocketTargetInfo());
        EXPECT_EQ(player->GetNetObject()->GetSentCalls().size(), 1u);
    }
    MultiplayerClientGame client;
    client.SetLocalPlayerNumber(3);
    TestPlayer* player = Local(client);
    static AIEntity* s_Fourth = nullptr;
    s_Fourth = new TestPlayer;
    const auto previous = AIMissileRocket::GetPlayerEntityFinder();
    AIMissileRocket::SetPlayerEntityFinder([](int32_t number) { return number == 4 ? s_Fourth : nullptr; });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        int32_t player;
        float x;
        bool launches;
    } cases[] = {
        {"another player's rocket", 4, 0.0f, true},
        {"a player this machine does not know", 9, 0.0f, true},
        {"our own rocket", 3, 0.0f, false},
        {"a position that is no number", 4, nan, false},
        {"a player id out of range", 64, 0.0f, false},
    };
    std::vector<AIEntity*> owners;
    for (const auto& c : cases) {
        NetCallRecord call = Fired(NETCALL_SERVER_FIRED_ROCKET, 0.0f, c.player);
        call.position[0] = c.x;
        const int32_t before = AIMissileRocket::GetClassUsers();
        player->GetNetObject()->Receive(call);
        AIMissileRocket* copy = nullptr;
        for (GameObject* object : m_Objects)
            if (auto* rocket = dynamic_cast<AIMissileRocket*>(object)) copy = rocket;
        EXPECT_EQ(AIMissileRocket::GetClassUsers() > before, c.launches) << c.name;
        if (c.launches && copy) {
            EXPECT_EQ(copy->GetTargetInfo().GetTarget(), nullptr) << "unguided";
            owners.push_back(copy->GetOwner());
        }
    }
    ASSERT_EQ(owners.size(), 2u);
    EXPECT_EQ(owners[0], s_Fourth);
    EXPECT_EQ(owners[1], nullptr) << "a number of no player launches without owner";
    EXPECT_TRUE(m_Ghost->GetSentCalls().empty()) << "a copy announces nothing";
    AIMissileRocket::SetPlayerEntityFinder(previous);

    // A delete with explode freezes an entered rocket where it is to go off.
    auto* entered = new AIMissileRocket;
    entered->Launch({0, 0, 0}, {0, 0, 1}, nullptr, AIRocketTargetInfo());
    ASSERT_TRUE(client.GetProjectileTable().Put(4, 2, AIMissileRocket::kTableKind, entered));
    NetCallRecord remove = Fired(NETCALL_SERVER_DELETE_ROCKET, 0.0f, 4, 2);
    remove.position[0] = 7.0f;
    remove.flags = 1;
    player->GetNetObject()->Receive(remove);
    EXPECT_TRUE(entered->IsDetonating());
    EXPECT_EQ(entered->GetPosition(), Vec3(7, 1, 0));
    EXPECT_EQ(client.GetProjectileTable().Get(4, 2), nullptr);
}

TEST_F(ProjectileCallsTest, TheLocalPlayersMissileEntersTheTableAndAReceivedOneIsMirroredUntilItsDelete) {
    {
        MultiplayerClientGame client;
        client.SetLocalPlayerNumber(6);
        TestPlayer* player = Local(client);
        auto* missile = new AIMissileMissile;
        missile->Launch({0, 1, 0}, {0, 0, 1}, player);
        ASSERT_EQ(m_Ghost->GetSentCalls().size(), 1u);
        const NetCallRecord fired = m_Ghost->GetSentCalls()[0];
        EXPECT_EQ(fired.call, NETCALL_CLIENT_FIRED_MISSILE);
        EXPECT_EQ(fired.playerId, 6);
        EXPECT_FLOAT_EQ(fired.velocity[2], 1.0f) << "the direction";
        EXPECT_EQ(client.GetProjectileTable().Get(6, fired.index), missile);
        EXPECT_EQ(client.GetProjectileTable().GetKind(6, fired.index), AIMissileMissile::kTableKind);
        // Its explosion leaves the table and says where.
        Place(world_test::Box({-5, -5, 0.2f}, {5, 5, 2}));
        Step(0.05);
        missile->Process();
        ASSERT_TRUE(missile->HasExploded());
        ASSERT_EQ(m_Ghost->GetSentCalls().size(), 2u);
        EXPECT_EQ(m_Ghost->GetSentCalls()[1].call, NETCALL_CLIENT_DELETE_MISSILE);
        EXPECT_EQ(m_Ghost->GetSentCalls()[1].flags & 1, 1);
        EXPECT_EQ(client.GetProjectileTable().Get(6, fired.index), nullptr);
    }
    MultiplayerClientGame client;
    client.SetLocalPlayerNumber(3);
    TestPlayer* player = Local(client);
    MultiplayerNetObject* through = player->GetNetObject();
    NetCallRecord fired = Fired(NETCALL_SERVER_FIRED_MISSILE, 0.0f, 5, 9);
    fired.velocity[2] = 1.0f;
    through->Receive(fired);
    auto* mirror = dynamic_cast<AIMissileMissile*>(client.GetProjectileTable().Get(5, 9));
    ASSERT_NE(mirror, nullptr);
    EXPECT_TRUE(mirror->IsRemote());
    // It moves by its velocity alone.
    const Vec3 from = mirror->GetPosition();
    Step(0.05);
    mirror->Process();
    EXPECT_NEAR(mirror->GetPosition().z - from.z, AIMissileMissile::GetTuning().flightSpeed * 0.05f, 1e-3f);
    // Bad calls make nothing: our own, an index out of the table, a direction of no number.
    const int32_t users = AIMissileMissile::GetClassUsers();
    NetCallRecord own = Fired(NETCALL_SERVER_FIRED_MISSILE, 0.0f, 3, 1);
    NetCallRecord far = Fired(NETCALL_SERVER_FIRED_MISSILE, 0.0f, 5, ProjectileTable::kEntriesPerPlayer);
    NetCallRecord nan = Fired(NETCALL_SERVER_FIRED_MISSILE, 0.0f, 5, 2);
    nan.velocity[0] = std::numeric_limits<float>::quiet_NaN();
    for (const NetCallRecord& bad : {own, far, nan}) through->Receive(bad);
    EXPECT_EQ(AIMissileMissile::GetClassUsers(), users);
    // The delete explodes the mirror with no damage and frees the entry.
    auto* victim = Place(world_test::Box({-1, 0, -1}, {1, 2, 1}));
    NetCallRecord remove = Fired(NETCALL_SERVER_DELETE_MISSILE, 0.0f, 5, 9);
    remove.flags = 1;
    through->Receive(remove);
    EXPECT_TRUE(mirror->HasExploded());
    EXPECT_EQ(client.GetProjectileTable().Get(5, 9), nullptr);
    ASSERT_FALSE(victim->m_Damage.empty());
    EXPECT_EQ(victim->m_Damage.back().m_fDamage, 0.0f);
    EXPECT_TRUE(through->GetSentCalls().empty());
}

}  // namespace
