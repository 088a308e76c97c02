// The projectiles' multiplayer calls: the local player's grenades announce themselves (the hand
// grenade with its fuse, the launcher's entering the table), another machine's arrive as copies,
// and what comes from the network is checked before it is used.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <variant>
#include <vector>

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

// Runs projectiles through a server or client game and compares the calls they send and the copies
// that received calls make. Outgoing calls are read from the list of the net object they leave by:
// the player's own on the server, m_Ghost on a client. Incoming ones are built by Fired, altered
// in one field or two, and handed to Receive on a net object, which passes them to the handler
// installed in SetUp. What came of a call then shows in the class's user count, the object list,
// the projectile table and the calls sent on.
class ProjectileCallsTest : public GrenadeTest {
protected:
    void SetUp() override {
        GrenadeTest::SetUp();
        // The handler is one setting for the whole program, so the one found here is kept and put
        // back in TearDown.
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
        // A client's player speaks through the ghost, so both ends are tied together: the ghost to
        // its entity and the player to the ghost.
        if (!game.IsServer()) {
            m_Ghost = std::make_unique<MultiplayerNetObject>();
            m_Ghost->SetEntity(player);
            player->SetNetGhost(m_Ghost.get());
        }
        game.SetLocalPlayerEntity(player);
        return player;
    }
    // A sound call by default: one unit up, moving along +z. A test that wants a bad one spoils a
    // single field, so a refusal can only be due to that field.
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
    // Owned here because the player only gets a bare pointer. Each call of Local for a client puts
    // a new ghost in its place, with an empty list of sent calls.
    std::unique_ptr<MultiplayerNetObject> m_Ghost;
};

TEST_F(ProjectileCallsTest, TheLocalPlayersGrenadesAnnounceThemselves) {
    {
        // Each game lives in its own block, so the server is gone before the client is made.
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
        // Still the one call from before: a throw by a holder that is not the local player adds
        // nothing.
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
        // On a client the id in the call is the local player number set above, not one of the
        // numbers its net object was created with.
        EXPECT_EQ(fired.playerId, 7);
        // The entry only reserves the index: its value 0 is never found.
        ProjectileTable& table = client.GetProjectileTable();
        // An entry can be in use and yet hold nothing to find: the index is taken, so no other
        // projectile gets it, but Get gives null.
        EXPECT_TRUE(table.IsInUse(7, fired.index));
        EXPECT_EQ(table.GetValue(7, fired.index), 0);
        EXPECT_EQ(table.GetKind(7, fired.index), AIMissileMoritiaMk2Grenade::kTableKind);
        EXPECT_EQ(table.Get(7, fired.index), nullptr);
        // At 20 a second the 0.1 s step covers 2 units, so the grenade meets the face at z = 1
        // within one frame.
        Place(world_test::Box({-5, -5, 1}, {5, 5, 2}));
        Step(0.1);
        grenade->Process();
        ASSERT_TRUE(grenade->HasExploded());
        ASSERT_EQ(m_Ghost->GetSentCalls().size(), 2u);
        EXPECT_EQ(m_Ghost->GetSentCalls()[1].call, NETCALL_CLIENT_DELETE_GRENADELAUNCHER);
        // The lowest flag bit goes with an end that is an explosion.
        EXPECT_EQ(m_Ghost->GetSentCalls()[1].flags & 1, 1);
        EXPECT_FALSE(client.GetProjectileTable().IsInUse(7, fired.index)) << "removed at the explosion";
    }
}

TEST_F(ProjectileCallsTest, AReceivedThrowLaunchesACopyOnlyWhenItIsSoundAndNotOurOwn) {
    MultiplayerClientGame client;
    client.SetLocalPlayerNumber(3);
    TestPlayer* player = Local(client);
    // The calls come in through this machine's own player although they tell of others: on a
    // client the id in the record, not the net object, says who fired.
    MultiplayerNetObject* through = player->GetNetObject();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A fuse that is merely out of range is brought into 0 to 60 s and still launches, so 500
    // becomes 60 and -5 becomes 0. One that is no number cannot be ordered against the limits and
    // is refused, as are an infinite position and the ids -1, 0 and 33.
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
        {"a player id out of range", 1.0f, 33, 0.0f, false, 0},
        {"player id 0", 1.0f, 0, 0.0f, false, 0},
        {"a negative player id", 1.0f, -1, 0.0f, false, 0},
    };
    for (const auto& c : cases) {
        NetCallRecord call = Fired(NETCALL_SERVER_FIRED_HANDGRENADE, c.fuse, c.player);
        call.position[0] = c.x;
        const int32_t before = AIMissileHandGrenade::GetClassUsers();
        through->Receive(call);
        // Fatal on purpose of the count: each case measures its own difference, and the three
        // copies made must all still be there for the list below.
        ASSERT_EQ(AIMissileHandGrenade::GetClassUsers(), before + (c.launches ? 1 : 0)) << c.name;
    }
    // The copies' fuses, newest last.
    std::vector<float> times;
    for (GameObject* object : m_Objects)
        if (auto* grenade = dynamic_cast<AIMissileHandGrenade*>(object)) times.push_back(grenade->GetTime());
    // The size is asserted before the entries are read. Only the three accepted throws may be
    // here, in the order in which they arrived.
    ASSERT_EQ(times.size(), 3u);
    EXPECT_FLOAT_EQ(times[0], -2.0f);
    EXPECT_FLOAT_EQ(times[1], -60.0f);
    EXPECT_FLOAT_EQ(times[2], 0.0f);
}

TEST_F(ProjectileCallsTest, AReceivedLauncherGrenadeIsAMineThatEndsByItsOwnFlight) {
    MultiplayerClientGame client;
    client.SetLocalPlayerNumber(3);
    TestPlayer* player = Local(client);
    auto* victim = Place(world_test::Box({-1, -1, -1}, {1, 1, 1}));
    MultiplayerNetObject* through = player->GetNetObject();
    const int32_t before = AIMissileMoritiaMk4Grenade::GetClassUsers();
    through->Receive(Fired(NETCALL_SERVER_FIRED_GRENADELAUNCHER, 0.0f, 5, 12));
    // A launcher call makes an Mk4 grenade on the receiving side, even though the local player's
    // launch in the first test was an Mk2's.
    ASSERT_EQ(AIMissileMoritiaMk4Grenade::GetClassUsers(), before + 1);
    AIMissileMoritiaMk4Grenade* copy = nullptr;
    for (GameObject* object : m_Objects)
        if (auto* mine = dynamic_cast<AIMissileMoritiaMk4Grenade*>(object)) copy = mine;
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsRemote());
    // Receivers enter no grenade: the firer's end call finds nothing here.
    EXPECT_FALSE(client.GetProjectileTable().IsInUse(5, 12));
    // The same player and index as the launch. With no entry under that pair the call has nothing
    // to act on, so the copy stays whole.
    NetCallRecord remove = Fired(NETCALL_SERVER_DELETE_GRENADELAUNCHER, 0.0f, 5, 12);
    remove.flags = 1;
    through->Receive(remove);
    EXPECT_FALSE(copy->HasExploded());
    // Its own end deals nothing and announces nothing.
    copy->Remove(copy->GetPosition(), true);
    EXPECT_TRUE(copy->HasExploded());
    // The blast still reaches the victim and leaves a record; it is the amount in it that is zero.
    // The list is therefore checked for a record before the last one is read.
    ASSERT_FALSE(victim->m_Damage.empty());
    EXPECT_EQ(victim->m_Damage.back().m_fDamage, 0.0f) << "a copy's blast deals nothing";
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
        // For a rocket the velocity field carries the launch direction, here the unit vector given
        // to Launch, not a speed.
        EXPECT_FLOAT_EQ(sent[0].velocity[2], 1.0f) << "the direction";
        // A soldier's rocket says nothing.
        (new AIMissileRocket)->Launch({0, 0, 0}, {0, 0, 1}, new TestHolder, AIRocketTargetInfo());
        EXPECT_EQ(player->GetNetObject()->GetSentCalls().size(), 1u);
    }
    MultiplayerClientGame client;
    client.SetLocalPlayerNumber(3);
    TestPlayer* player = Local(client);
    // Static because the lambda below captures nothing and still has to reach it. It is assigned
    // on a line of its own so that a repeated run gets a new player, which a static initialiser
    // would not give.
    static AIEntity* s_Fourth = nullptr;
    s_Fourth = new TestPlayer;
    const auto previous = AIMissileRocket::GetPlayerEntityFinder();
    // Only number 4 is known here, so the copy for player 9 finds no entity and flies without an
    // owner.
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
        {"a player id out of range", 33, 0.0f, false},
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
        // After a refused call the search above can still find an older rocket, so the case's own
        // flag decides whether there is a new copy to look at.
        if (c.launches && copy) {
            EXPECT_EQ(copy->GetTargetInfo().GetTarget(), nullptr) << "unguided";
            owners.push_back(copy->GetOwner());
        }
    }
    ASSERT_EQ(owners.size(), 2u);
    EXPECT_EQ(owners[0], s_Fourth);
    EXPECT_EQ(owners[1], nullptr) << "a number of no player launches without owner";
    EXPECT_TRUE(m_Ghost->GetSentCalls().empty()) << "a copy announces nothing";
    // The finder is shared by all rockets, so the one found at the start is put back.
    AIMissileRocket::SetPlayerEntityFinder(previous);

    // Rockets take no entry: a rocket's end call that finds another kind's entry under its pair
    // leaves it alone.
    auto* missile = new AIMissileMissile;
    missile->LaunchRemote({0, 0, 0}, {0, 0, 1});
    // Puts a missile under the very pair the rocket's end will name. The entry's kind is what
    // tells the two apart, so the missile has to survive the call and keep its place.
    ASSERT_TRUE(client.GetProjectileTable().AddAt(4, AIMissileMissile::kTableValue, 2, missile,
                                                  AIMissileMissile::kTableKind));
    NetCallRecord remove = Fired(NETCALL_SERVER_DELETE_ROCKET, 0.0f, 4, 2);
    remove.position[0] = 7.0f;
    remove.flags = 1;
    player->GetNetObject()->Receive(remove);
    EXPECT_FALSE(missile->HasExploded());
    EXPECT_EQ(client.GetProjectileTable().Get(4, 2), missile);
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
        // Unlike the launcher grenade's reserved index, this entry leads to the missile itself.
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
    // Replaces the 5 from Fired with a unit direction.
    fired.velocity[2] = 1.0f;
    through->Receive(fired);
    auto* mirror = dynamic_cast<AIMissileMissile*>(client.GetProjectileTable().Get(5, 9));
    ASSERT_NE(mirror, nullptr);
    EXPECT_TRUE(mirror->IsRemote());
    // It moves by its velocity alone.
    const Vec3 from = mirror->GetPosition();
    Step(0.05);
    mirror->Process();
    // One frame of 0.05 s moves it by the flight speed times 0.05 along +z; the mirror takes the
    // direction from the call and the speed from its own tuning.
    EXPECT_NEAR(mirror->GetPosition().z - from.z, AIMissileMissile::GetTuning().flightSpeed * 0.05f, 1e-3f);
    // Bad calls make nothing: our own, a direction of no number.
    const int32_t users = AIMissileMissile::GetClassUsers();
    NetCallRecord own = Fired(NETCALL_SERVER_FIRED_MISSILE, 0.0f, 3, 1);
    NetCallRecord nan = Fired(NETCALL_SERVER_FIRED_MISSILE, 0.0f, 5, 2);
    nan.velocity[0] = std::numeric_limits<float>::quiet_NaN();
    for (const NetCallRecord& bad : {own, nan}) through->Receive(bad);
    EXPECT_EQ(AIMissileMissile::GetClassUsers(), users);
    // An index the table refuses (a full table's -1, one past 149, one that 8 bits would cut to
    // entry 9) gives a copy that flies unregistered and never takes entry 9's place.
    for (int32_t index : {-1, ProjectileTable::kEntries, 265}) {
        through->Receive(Fired(NETCALL_SERVER_FIRED_MISSILE, 0.0f, 5, index));
        EXPECT_EQ(client.GetProjectileTable().Get(5, 9), mirror) << index;
    }
    // All three fly although none is registered: a refused index costs the copy its entry, not its
    // launch.
    EXPECT_EQ(AIMissileMissile::GetClassUsers(), users + 3);
    EXPECT_EQ(client.GetProjectileTable().GetCount(5), 1);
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

// A client's player as the host sees it: its entity, whose body throws when a grenade of that
// player arrives, and the host's net object of it, the one the client's calls arrive on.
class Thrower : public TestPlayer {
public:
    void OnNetStartThrow() override { ++throws; }
    int throws = 0;
};

// Walks the whole list and keeps the last match. New objects stand at the end, so that is the
// newest one, or null when the list holds none of the type.
template <class T>
T* Newest(GameObjectList& objects) {
    T* found = nullptr;
    for (GameObject* object : objects)
        if (auto* t = dynamic_cast<T*>(object)) found = t;
    return found;
}

TEST_F(ProjectileCallsTest, TheHostMakesItsCopyOfAClientsLaunchAndPassesItOnUnchanged) {
    MultiplayerServerGame server;
    Local(server);
    static Thrower* s_Second = nullptr;
    s_Second = new Thrower;
    s_Second->CreateNetObject(1, 2, 0, 1);
    MultiplayerNetObject* through = s_Second->GetNetObject();
    // The host compares the id in a call with the player whose net object it came in on. With 2
    // set here, a call that names player 3 or 0 is refused.
    through->SetPlayerId(2);
    const auto previous = AIMissileRocket::GetPlayerEntityFinder();
    AIMissileRocket::SetPlayerEntityFinder([](int32_t number) -> AIEntity* { return number == 2 ? s_Second : nullptr; });
    // The last three cases must make nothing: two name a player other than the sender, and the
    // third is a call that only a host sends, so a host does not take it from a client.
    const struct {
        const char* name;
        eNetCall call;
        int32_t player;
        int32_t index;
        // A plain function pointer, so that each case can read the user count of its own
        // projectile class.
        int (*users)();
        bool made;
        int throws;
    } cases[] = {
        {"a missile", NETCALL_CLIENT_FIRED_MISSILE, 2, 4, [] { return int(AIMissileMissile::GetClassUsers()); }, true, 0},
        {"a rocket", NETCALL_CLIENT_FIRED_ROCKET, 2, 0, [] { return int(AIMissileRocket::GetClassUsers()); }, true, 0},
        {"a hand grenade", NETCALL_CLIENT_FIRED_HANDGRENADE, 2, 0,
         [] { return int(AIMissileHandGrenade::GetClassUsers()); }, true, 1},
        {"a launcher grenade", NETCALL_CLIENT_FIRED_GRENADELAUNCHER, 2, 7,
         [] { return int(AIMissileMoritiaMk4Grenade::GetClassUsers()); }, true, 0},
        {"another player's missile", NETCALL_CLIENT_FIRED_MISSILE, 3, 5,
         [] { return int(AIMissileMissile::GetClassUsers()); }, false, 0},
        {"player id 0", NETCALL_CLIENT_FIRED_ROCKET, 0, 0, [] { return int(AIMissileRocket::GetClassUsers()); }, false, 0},
        {"the host's own call", NETCALL_SERVER_FIRED_MISSILE, 2, 6,
         [] { return int(AIMissileMissile::GetClassUsers()); }, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the list that the case before filled; the sizes checked below are for this case
        // alone.
        through->TakeSentCalls();
        s_Second->throws = 0;
        const int before = c.users();
        NetCallRecord call = Fired(c.call, 2.0f, c.player, c.index);
        through->Receive(call);
        EXPECT_EQ(c.users(), before + (c.made ? 1 : 0));
        EXPECT_EQ(s_Second->throws, c.throws);
        const auto& sent = through->GetSentCalls();
        // The host sends its call on from the same net object the client's arrived on, so that is
        // where it is looked for.
        ASSERT_EQ(sent.size(), c.made ? 1u : 0u);
        if (!c.made) continue;
        // This leans on the order of the enumeration: each of these client calls is followed
        // directly by the host's call of its kind. A value put between them would break it.
        EXPECT_EQ(sent[0].call, eNetCall(c.call + 1)) << "the host's call of the same kind";
        EXPECT_EQ(sent[0].playerId, c.player);
        EXPECT_EQ(sent[0].index, c.index);
        EXPECT_FLOAT_EQ(sent[0].position[1], 1.0f);
        EXPECT_FLOAT_EQ(sent[0].velocity[2], 5.0f);
    }
    // The missile's copy has no owner and sits in the host's table; the rocket's is the
    // player's; the launcher grenade's copy is not entered.
    ProjectileTable& table = server.GetProjectileTable();
    // Asks for the kind as well, so an entry of another kind under the same pair would not be
    // taken for the missile.
    auto* missile = dynamic_cast<AIMissileMissile*>(table.Get(2, 4, AIMissileMissile::kTableKind));
    ASSERT_NE(missile, nullptr);
    EXPECT_EQ(missile->GetOwner(), nullptr);
    ASSERT_NE(Newest<AIMissileRocket>(m_Objects), nullptr);
    EXPECT_EQ(Newest<AIMissileRocket>(m_Objects)->GetOwner(), s_Second);
    EXPECT_FALSE(table.IsInUse(2, 7));
    // Four launches were accepted, yet only the missile takes an entry.
    EXPECT_EQ(table.GetCount(2), 1);

    // The ends: the missile's copy explodes where the firer's hit and the host passes it on;
    // a second end, a launcher grenade's and a rocket's find nothing and go no further.
    const struct {
        const char* name;
        eNetCall call;
        int32_t index;
        bool relayed;
    } ends[] = {
        {"the missile's end", NETCALL_CLIENT_DELETE_MISSILE, 4, true},
        {"its end again", NETCALL_CLIENT_DELETE_MISSILE, 4, false},
        {"a launcher grenade's end", NETCALL_CLIENT_DELETE_GRENADELAUNCHER, 7, false},
        {"a rocket's end", NETCALL_CLIENT_DELETE_ROCKET, 0, false},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        through->TakeSentCalls();
        NetCallRecord call = Fired(e.call, 0.0f, 2, e.index);
        call.position[0] = 3.0f;
        call.flags = 1;
        through->Receive(call);
        ASSERT_EQ(through->GetSentCalls().size(), e.relayed ? 1u : 0u);
        if (e.relayed) {
            EXPECT_EQ(through->GetSentCalls()[0].call, NETCALL_SERVER_DELETE_MISSILE);
            EXPECT_EQ(through->GetSentCalls()[0].index, e.index);
            EXPECT_EQ(through->GetSentCalls()[0].flags & 1, 1);
        }
    }
    EXPECT_TRUE(missile->HasExploded());
    EXPECT_EQ(table.GetCount(2), 0);
    AIMissileRocket::SetPlayerEntityFinder(previous);
}

TEST_F(ProjectileCallsTest, AMissileFiredWithAFullTableCarriesMinusOneAndIsNeverRegistered) {
    {
        MultiplayerClientGame client;
        client.SetLocalPlayerNumber(6);
        TestPlayer* player = Local(client);
        // 150 of the player's projectiles still in flight.
        std::vector<std::unique_ptr<TestHolder>> inFlight;
        for (int i = 0; i < ProjectileTable::kEntries; ++i) {
            inFlight.push_back(std::make_unique<TestHolder>());
            // The indexes are handed out in order from 0, so after the last one, 149, nothing is
            // free.
            ASSERT_EQ(client.GetProjectileTable().Add(6, AIMissileMissile::kTableValue, inFlight.back().get()), i);
        }
        (new AIMissileMissile)->Launch({0, 1, 0}, {0, 0, 1}, player);
        ASSERT_EQ(m_Ghost->GetSentCalls().size(), 1u);
        // A full table does not stop the launch or its announcement; -1 tells the receivers that
        // there is no entry.
        EXPECT_EQ(m_Ghost->GetSentCalls()[0].index, -1);
        size_t call = 0;
        NetCallArgs args;
        ASSERT_TRUE(NetCallRecordToArgs(m_Ghost->GetSentCalls()[0], call, args));
        // The index goes out as an unsigned 32-bit value, so -1 becomes 4294967295. A narrower
        // field would lose it: cut to 8 bits it would arrive as 255.
        EXPECT_EQ(std::get<uint32_t>(args[2]), 0xFFFFFFFFu) << "all 32 bits set";
        inFlight.clear();
    }
    MultiplayerServerGame server;
    Local(server);
    auto* second = new TestPlayer;
    second->CreateNetObject(1, 2, 0, 1);
    // Has to match the id in the call below, or the host would refuse it as another player's and
    // no copy would fly.
    second->GetNetObject()->SetPlayerId(6);
    const int32_t before = AIMissileMissile::GetClassUsers();
    second->GetNetObject()->Receive(Fired(NETCALL_CLIENT_FIRED_MISSILE, 0.0f, 6, -1));
    EXPECT_EQ(AIMissileMissile::GetClassUsers(), before + 1) << "the copy flies";
    // With no entry made, an end call by index could not find this copy.
    EXPECT_EQ(server.GetProjectileTable().GetCount(6), 0) << "unregistered";
}

}  // namespace
