// Joining and leaving a server game through the players' links, over the network kit's
// in-process fake: the handshake's name, id and serial, the player limit, the joiner's entity and
// its networked object, the join and leave lines, and what a client's link does with the accept
// and with a lost connection.
#include <gtest/gtest.h>

#include <utility>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerLink.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "Multiplayer/PerfTimer.h"
#include "core/Abstract.h"
#include "platform/net/BitStream.h"
#include "platform/net/FakeTransport.h"
#include "platform/net/NetInterface.h"

namespace {

// One server game and several client links run in a single process, with their interfaces joined
// by a fake network. Join only starts a handshake; Settle or Tick then drives the server and
// clients by hand, so nothing happens between calls. Two clocks are involved: the loops advance
// the network's clock, while this counter feeds the performance timer and moves only when a test
// adds to it. Host callbacks look up entities and collect the lines and screens that the tests
// compare. Clients must be cleared before the games are destroyed.
uint64_t g_LinkMs = 1000;
// Installed with a rate of 1000 counts per second, so one count is one millisecond.
uint64_t LinkNow() { return g_LinkMs; }

const net::Address kLinkServer("IP:127.0.0.2:3307");

// Each client needs an address of its own, since all of them use the same port. The index is added
// to a fixed base.
net::Address LinkClientAddress(int i) {
    return net::Address(0x7F000100u + static_cast<uint32_t>(i), 3307);
}

class Wanderer : public Abstract {
    PQ_DECLARE_CLASS(Wanderer)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    // Three different values, so a test can see that waiting changes the height and leaves the
    // other two alone.
    float at[3] = {4, 2, -6};
};

class NetLinkTest : public ::testing::Test {
protected:
    NetLinkTest() {
        // The counter is a global and keeps what an earlier test added, so each test sets it back.
        g_LinkMs = 1000;
        SetPerfCounterSource(LinkNow, 1000);
        MultiplayerHost host;
        host.lastUsedProfile = [] { return std::string("Harrowgate"); };
        // Looks in the map at the time of the call, so it does not matter that the entities are
        // created further down. An id outside 1 to 32 yields null.
        host.findPlayerEntity = [this](int32_t id) -> Abstract* {
            auto found = entities.find(id);
            return found == entities.end() ? nullptr : found->second.get();
        };
        host.entityPosition = [](const Abstract* e, float out[3]) {
            for (int i = 0; i < 3; ++i) out[i] = static_cast<const Wanderer*>(e)->at[i];
            return true;
        };
        host.setEntityPosition = [](Abstract* e, const float at[3]) {
            for (int i = 0; i < 3; ++i) static_cast<Wanderer*>(e)->at[i] = at[i];
        };
        // Any key other than the join key gives the leave text.
        host.uiText = [](const std::string& key) { return key == "UI_MP_JOINED_GAME" ? "is here" : "went home"; };
        host.showCenterMessage = [this](const std::string& text, bool) { lines.push_back(text); };
        host.showScreen = [this](int id) { screens.push_back(id); };
        SetMultiplayerHost(host);
        for (int32_t id = 1; id <= 32; ++id) entities[id] = std::make_unique<Wanderer>();
    }
    ~NetLinkTest() override {
        // Clients hold links and interfaces on the fake network, so they go first. The games
        // follow while the entities they refer to still exist, and the callbacks are taken away
        // last.
        clients.clear();
        DestroyMultiplayerGames();
        entities.clear();
        SetMultiplayerHost({});
        SetPerfCounterSource(nullptr, 0);
        // The flag lives outside the fixture. The test of a lost connection sets it, and it would
        // otherwise carry over.
        SetConnectionLost(false);
    }

    // The settings go in before hosting starts, so the limit is in place when the first joiner
    // arrives. The returned pointer is not owned by the caller; DestroyMultiplayerGames ends the
    // game.
    MultiplayerServerGame* Host(int32_t maxPlayers) {
        auto* game = new MultiplayerServerGame;
        MultiplayerSettings settings;
        settings.maxPlayers = maxPlayers;
        game->SetSettings(settings);
        game->StartHosting(std::make_unique<MultiplayerNetInterface>(MultiplayerNetInterface::kServer,
                                                                     network.makeTransport(), kLinkServer));
        return game;
    }

    struct Client {
        std::unique_ptr<net::NetInterface> in;
        // Declared after the interface, so the link's reference is released first.
        plat::Ref<MultiplayerLink> link;
    };
    // Returns before the handshake is done, so a caller checks the result after Settle. The
    // pointer stays valid as the vector grows, because the link is held by reference and only the
    // holder moves. It lasts until clients is cleared.
    MultiplayerLink* Join(const std::string& name) {
        Client c;
        // The index is the number of clients so far, so after a clear the addresses start again
        // from the first.
        c.in = std::make_unique<net::NetInterface>(network.makeTransport(), LinkClientAddress(int(clients.size())));
        c.link = plat::Ref<MultiplayerLink>(new MultiplayerLink);
        c.link->SetPlayerName(name);
        EXPECT_TRUE(c.link->connect(c.in.get(), kLinkServer));
        clients.push_back(std::move(c));
        return clients.back().link.Get();
    }
    // Ticks the server and every client until no client is still connecting (bounded).
    bool Settle(MultiplayerServerGame* game, int ticks = 200) {
        // The states are looked at before ticking, so with nobody connecting this returns at once.
        // A refused client counts as settled, which lets the full server test wait for its last
        // joiner too. The default bound is 200 passes of 10 ms, or 2000 ms of network time.
        for (int i = 0; i < ticks; ++i) {
            bool busy = false;
            for (const Client& c : clients) {
                const auto state = c.link->getState();
                busy |= state == net::NetConnection::State::AwaitingTransport ||
                        state == net::NetConnection::State::AwaitingAccept;
            }
            if (!busy) return true;
            game->GetNetInterface()->Tick();
            for (Client& c : clients) c.in->Tick();
            network.advance(10);
        }
        return false;
    }
    // Runs a fixed number of passes whatever the state, for work that has no connecting client to
    // wait for, such as a disconnect. Five passes are 50 ms on the network's clock and none on the
    // timer's.
    void Tick(MultiplayerServerGame* game, int times) {
        for (int i = 0; i < times; ++i) {
            game->GetNetInterface()->Tick();
            for (Client& c : clients) c.in->Tick();
            network.advance(10);
        }
    }

    // Declared first and therefore destroyed last, after the interfaces that use its transports.
    net::FakeNetwork network;
    std::map<int32_t, std::unique_ptr<Wanderer>> entities;
    std::vector<Client> clients;
    std::vector<std::string> lines;
    std::vector<int> screens;
};

TEST_F(NetLinkTest, TheHostCountsAsOnePlayerAndTheNextJoinerIsRefusedAsFull) {
    struct Case {
        int32_t limit;
        int accepted;
    };
    for (const Case c : {Case{32, 31}, Case{8, 7}}) {
        MultiplayerServerGame* game = Host(c.limit);
        // The bound is inclusive, so one more client joins than can be accepted. With a limit of 8
        // that is 8 joiners, of whom 7 fit beside the host.
        for (int i = 0; i <= c.accepted; ++i) Join("Kestrin" + std::to_string(i));
        ASSERT_TRUE(Settle(game)) << c.limit;
        for (int i = 0; i < c.accepted; ++i)
            EXPECT_TRUE(clients[size_t(i)].link->isEstablished()) << c.limit << " joiner " << i;
        // The last to join is the one refused, so requests are expected to be answered in the
        // order they were made.
        EXPECT_EQ(clients.back().link->getState(), net::NetConnection::State::Refused) << c.limit;
        EXPECT_EQ(game->GetPlayerCount(), c.limit);
        EXPECT_EQ(game->GetLinks().size(), size_t(c.accepted));
        // For a limit of 32 this is 31 links plus the host's own, 32 in all.
        EXPECT_EQ(game->GetScopeObjects().size(), size_t(c.accepted) + 1);  // with the host's
        // The next case hosts at the same address, so both ends have to be gone first.
        clients.clear();
        DestroyMultiplayerGames();
        lines.clear();
    }
}

TEST_F(NetLinkTest, TheAcceptCarriesTheSlotsIdAndTheEntitysSerialAndNamesArriveCut) {
    MultiplayerServerGame* game = Host(32);
    // Exactly at the limit, so it must arrive whole. The 300 letters below must be cut to the same
    // length.
    const std::string longest(MultiplayerLink::kMaxNameLength, 'q');
    const std::string tooLong(300, 'w');
    MultiplayerLink* first = Join("Dunmere");
    MultiplayerLink* second = Join(longest);
    MultiplayerLink* third = Join(tooLong);
    ASSERT_TRUE(Settle(game));
    struct Expect {
        MultiplayerLink* link;
        int32_t id;
        std::string name;
    };
    // Ids start at 2 because the host occupies the first slot, and they follow the order of
    // joining.
    for (const Expect& e : {Expect{first, 2, "Dunmere"}, Expect{second, 3, longest},
                            Expect{third, 4, tooLong.substr(0, MultiplayerLink::kMaxNameLength)}}) {
        ASSERT_TRUE(e.link->isEstablished()) << e.id;
        EXPECT_EQ(e.link->GetPlayerId(), e.id);
        // Compares what the client's link received with the entity on the server's side, which
        // shows that the serial crossed in the accept.
        EXPECT_EQ(e.link->GetEntitySerial(), entities[e.id]->GetSerialNumber()) << e.id;
        const PlayerSlot* slot = game->FindPlayerSlot(e.id);
        ASSERT_NE(slot, nullptr) << e.id;
        EXPECT_EQ(slot->name, e.name) << e.id;
        EXPECT_EQ(slot->flags, PlayerSlot::kInUse);
    }
    // The host's name does not come from a link but from the lastUsedProfile callback.
    EXPECT_EQ(game->GetHostPlayerName(), "Harrowgate");
}

TEST_F(NetLinkTest, AJoinersEntityWaitsBelowTheLevelWithItsObjectAndTheHostsNeverGetsOne) {
    MultiplayerServerGame* game = Host(32);
    Join("Orrin");
    // An empty name is accepted like any other. Its joiner becomes player 3.
    Join("");
    ASSERT_TRUE(Settle(game));
    for (int32_t id : {2, 3}) {
        Wanderer& joiner = *entities[id];
        EXPECT_EQ(joiner.at[0], 4.0f);
        // Only the height is replaced. The 4 and -6 beside it are the entity's starting values.
        EXPECT_EQ(joiner.at[1], MultiplayerLink::kWaitingHeight);
        EXPECT_EQ(joiner.at[2], -6.0f);
        ASSERT_NE(joiner.GetNetObject(), nullptr) << id;
        EXPECT_EQ(joiner.GetNetObject()->GetPlayerId(), id);
        EXPECT_TRUE(game->HasNetEntity(&joiner));
    }
    // Entity 1 belongs to the host, who joins through no link, so joining creates no object for
    // it.
    EXPECT_EQ(entities[1]->GetNetObject(), nullptr);
    EXPECT_FALSE(game->HasNetEntity(entities[1].get()));
    // An empty name begins its line with the blank.
    EXPECT_EQ(lines, (std::vector<std::string>{"Orrin is here", " is here"}));
}

TEST_F(NetLinkTest, ALeavingPlayersSlotIsFreedAndItsObjectLivesOneSecond) {
    MultiplayerServerGame* game = Host(32);
    MultiplayerLink* staying = Join("Pellam");
    MultiplayerLink* leaving = Join("Quenby");
    ASSERT_TRUE(Settle(game));
    Wanderer& gone = *entities[3];
    ASSERT_NE(gone.GetNetObject(), nullptr);
    // Drops the two join lines, so that the leave line can be compared alone.
    lines.clear();
    // The client ends the connection from its side. The server learns of it in the passes that
    // follow.
    leaving->disconnect("done");
    Tick(game, 5);
    EXPECT_EQ(game->FindPlayerSlot(3), nullptr);
    EXPECT_NE(game->FindPlayerSlot(2), nullptr);
    // The host and Pellam remain, which also makes two scope objects but only one link.
    EXPECT_EQ(game->GetPlayerCount(), 2);
    EXPECT_EQ(game->GetLinks().size(), 1u);
    EXPECT_EQ(game->GetScopeObjects().size(), 2u);
    EXPECT_EQ(gone.GetNetObject(), nullptr);  // departed: no longer answered
    // The object is already detached from its entity but still waits in the removal list.
    EXPECT_EQ(game->GetDelayedRemovalCount(), 1u);
    EXPECT_EQ(lines, (std::vector<std::string>{"Quenby went home"}));
    // The passes above did not move this clock, so the wait is measured from the moment of
    // leaving: still held after 999 ms, gone after 1001.
    g_LinkMs += 999;
    game->Update();
    EXPECT_EQ(game->GetDelayedRemovalCount(), 1u);
    g_LinkMs += 2;
    game->Update();
    EXPECT_EQ(game->GetDelayedRemovalCount(), 0u);
    // The freed slot goes to the next joiner, with its id.
    MultiplayerLink* next = Join("Rudd");
    ASSERT_TRUE(Settle(game));
    // The ids from 4 up were free as well, so the lowest free slot is the one taken.
    EXPECT_EQ(next->GetPlayerId(), 3);
    EXPECT_TRUE(staying->isEstablished());
}

TEST_F(NetLinkTest, AClientTakesItsIdFromTheAcceptAndOpensTheErrorScreenOnlyInAGame) {
    std::vector<Abstract*> bound;
    MultiplayerHost host = GetMultiplayerHost();
    // Records each call, so the test can count the bindings and see which entity each one got.
    host.bindLocalController = [&bound](Abstract* entity) { bound.push_back(entity); };
    SetMultiplayerHost(host);
    auto* game = new MultiplayerClientGame;
    plat::Ref<MultiplayerLink> link(new MultiplayerLink);
    struct Case {
        uint32_t id;
        int32_t local;
    };
    // The order matters: 0 and 33 are no valid slots and must leave the 5 from the first accept in
    // place, and 2 then shows that a valid id still replaces it.
    for (const Case c : {Case{5, 5}, Case{0, 5}, Case{33, 5}, Case{2, 2}}) {
        net::BitStream accept(16);
        accept.writeU32(c.id);
        accept.writeU32(77);
        // Reads from just the bytes written, the two 32-bit values, as a received packet would
        // hold them.
        net::BitStream in(accept.getBuffer(), accept.getBytePosition());
        std::string reason;
        // A bad id does not fail the accept. The serial is still taken and the game still counts
        // as joined.
        EXPECT_TRUE(link->readConnectAccept(&in, reason));
        EXPECT_EQ(game->GetLocalPlayerNumber(), c.local) << c.id;
        EXPECT_EQ(game->GetLocalEntitySerial(), 77u);
        EXPECT_TRUE(game->IsJoined());
        EXPECT_TRUE(game->IsConnectionAccepted());
    }
    EXPECT_EQ(game->GetLocalPlayerEntity(), entities[2].get());
    // The local controller drives the accepted player's entity.
    ASSERT_EQ(bound.size(), 4u);
    EXPECT_EQ(bound[0], entities[5].get());
    EXPECT_EQ(bound[3], entities[2].get());
    // With no bytes at all there is no id to read, and this is the case that makes the accept
    // fail.
    net::BitStream shortAccept(nullptr, 0);
    std::string reason;
    EXPECT_FALSE(link->readConnectAccept(&shortAccept, reason));

    EXPECT_TRUE(link->onServerFull(net::kServerFullText));
    EXPECT_TRUE(game->IsServerFull());

    link->onConnectionEstablished();
    EXPECT_TRUE(game->IsLinkEstablished());
    // On a client, objects are ghosted to the link and not from it.
    EXPECT_TRUE(link->doesGhostTo());
    EXPECT_FALSE(link->doesGhostFrom());
    // Before play begins a lost connection opens no screen and leaves the global flag alone. The
    // same call is repeated below with the game running to show the difference.
    link->onConnectionTerminated(net::TerminationReason::TimedOut, "");
    EXPECT_TRUE(screens.empty());  // not in a game yet
    EXPECT_FALSE(GetConnectionLost());
    game->SetInGame(true);
    link->onConnectionTerminated(net::TerminationReason::TimedOut, "");
    EXPECT_EQ(screens, std::vector<int>{kConnectionErrorScreen});
    EXPECT_TRUE(GetConnectionLost());
    EXPECT_FALSE(game->IsLinkEstablished());
}


TEST_F(NetLinkTest, AnObjectiveALeavingPlayerCarriedComesBackAndEveryoneIsToldOnce) {
    struct Case {
        int32_t carried;  // the leaving player's objective (-1: none)
        bool hostHasObject;
        bool droppedAndTold;
    };
    // The third case has a carried objective but no networked object for the host's entity, and
    // then nothing is dropped or announced.
    const Case cases[] = {{0, true, true}, {-1, true, false}, {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carried);
        std::vector<Abstract*> shown;
        int32_t carried = c.carried;
        MultiplayerHost host = GetMultiplayerHost();
        host.showRespawnedItem = [&shown](Abstract* item) { shown.push_back(item); };
        // Hands out the carried index once and leaves -1 behind, so a second call would find
        // nothing to drop.
        host.dropCarriedObjective = [&carried](Abstract*) { return std::exchange(carried, -1); };
        // The fixture installs no classification. This one gives the entities a networked kind, so
        // their objects have something to send.
        host.classifyNetEntity = [](const Abstract*) { return uint8_t(NETKIND_GENERIC); };
        SetMultiplayerHost(host);
        MultiplayerServerGame* game = Host(32);
        Wanderer key;
        game->GetPickupList().Reset(RespawnList::kPickups, 10.0);
        ASSERT_EQ(game->RegisterPickup(&key, true), 0);
        // Marks pickup 0 as absent. The later IsPresent check can then be true only if leaving
        // brought it back.
        game->SchedulePickupRespawn(0, false);  // carried away
        Wanderer& hostEntity = *entities[1];
        if (c.hostHasObject) {
            // Done before anyone joins, standing in for the object that the host's entity does not
            // get from joining.
            game->InsertNetEntity(&hostEntity);
            hostEntity.CreateNetObject(0, hostEntity.GetSerialNumber(), 0, 1);
        }
        Join("Pellam");
        Join("Quenby");
        ASSERT_TRUE(Settle(game));
        net::NetConnection* staying = nullptr;
        // These are the server's ends of the connections, where its posted events are counted. The
        // links in clients are the other ends.
        for (MultiplayerLink* l : game->GetLinks())
            if (l->GetPlayerId() == 2) staying = l;
        ASSERT_NE(staying, nullptr);
        if (c.hostHasObject) {
            auto* link = static_cast<MultiplayerLink*>(staying);
            // Waits until the host's object is known to the staying client, for at most 100
            // passes. The checks below count calls to that client, so they start once the object
            // can be addressed there.
            for (int i = 0; i < 100 && !link->isGhostAvailable(hostEntity.GetNetObject()); ++i) Tick(game, 1);
            ASSERT_TRUE(link->isGhostAvailable(hostEntity.GetNetObject()));
        }
        // Taken after the joins have settled, so the calls they caused are left out of the
        // difference.
        const uint32_t before = staying->eventsPosted();
        clients[1].link->disconnect("done");
        Tick(game, 5);
        EXPECT_EQ(game->FindPlayerSlot(3), nullptr);
        EXPECT_EQ(game->GetPickupList().IsPresent(0), c.droppedAndTold);
        EXPECT_EQ(shown.size(), c.droppedAndTold ? 1u : 0u);
        // The leave call, and the drop only when something was carried.
        if (c.hostHasObject) {
            // Two events when the objective was dropped, one when nothing was carried. Without the
            // host's object the count is not checked.
            EXPECT_EQ(staying->eventsPosted() - before, c.droppedAndTold ? 2u : 1u);
        }
        clients.clear();
        // The entity belongs to the fixture and serves the next case, so its object must not stay
        // behind. Otherwise the case without one would still find it.
        hostEntity.DeleteNetObject();
        // The game was given the address of the local pickup, so it must end before this pass
        // does.
        DestroyMultiplayerGames();
    }
}

}  // namespace
