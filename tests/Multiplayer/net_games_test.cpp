// The multiplayer games over the network kit's in-process fake: slots, spawn points, timers
// driven by the test's own counter, the info packets between a server and its clients, the raw
// messages and the per-frame updates.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Multiplayer/MessageQueue.h"
#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "Multiplayer/PerfTimer.h"
#include "Multiplayer/ServerRecord.h"
#include "core/Abstract.h"
#include "core/RandomR250.h"
#include "platform/net/FakeTransport.h"
#include "platform/net/NetClass.h"
#include "platform/net/NetConnection.h"

namespace {

// The counter the games' timers read: milliseconds the test moves by hand.
uint64_t g_Ms = 1000;
// Only the tests move this counter, so a limit can be met to the millisecond, and ticking the
// network alone never makes a timer elapse.
uint64_t TestNow() { return g_Ms; }

// The client's end of a connection, with no behaviour added. HostWith connects one for each peer
// it makes.
class PlainLink : public net::NetConnection {
    NET_DECLARE_CLASS(PlainLink)
};
NET_IMPLEMENT_NETCONNECTION(PlainLink);

const net::Address kServer("IP:127.0.0.2:3307");

// Index i gives 127.0.0.(16 + i), so index 1 is 127.0.0.17. In HostWith the same client becomes
// player i + 2, because the host is player 1.
net::Address ClientAddress(int i) {
    return net::Address(0x7F000010u + static_cast<uint32_t>(i), 3307);
}

// One datagram as the tap saw it leave. It is kept whether or not the receiver accepts it.
struct Sent {
    net::Address from, to;
    std::vector<uint8_t> bytes;
};

// The fixture joins games, bare interfaces and links through one fake network and one hand-moved
// counter. Tests make a game, tick the interfaces by count and then look at the games' state or at
// the recorded datagrams. The games go first, in the destructor's body, then the members in
// reverse order, so the network outlives everything that was built on it.
class NetGamesTest : public ::testing::Test {
protected:
    NetGamesTest() {
        // The counter is a global that earlier tests have moved, so it is set back before any
        // timer of this test can read it.
        g_Ms = 1000;
        // The second argument is the number of counts in a second: at 1000, adding 45 to g_Ms is
        // 45 ms.
        SetPerfCounterSource(TestNow, 1000);
        network.setTap([this](const net::Address& from, const net::Address& to, uint8_t channel,
                              const std::vector<uint8_t>& bytes) {
            // Other channels are left out, because the counters below go by the first byte and
            // would take unrelated traffic for a message type.
            if (channel == 0xFF) sent.push_back({from, to, bytes});
        });
    }
    ~NetGamesTest() override {
        // The games own their interfaces and timers, so they go while the network and the test's
        // counter are still in place.
        DestroyMultiplayerGames();
        SetPerfCounterSource(nullptr, 0);
    }

    std::unique_ptr<MultiplayerNetInterface> Interface(uint32_t role, const net::Address& at) {
        return std::make_unique<MultiplayerNetInterface>(role, network.makeTransport(), at);
    }
    // Ticks every interface (bounded by count) until the condition holds.
    template <class F>
    bool RunUntil(F condition, int ticks = 100) {
        // The condition is tested before each round and once more after the last, so a result of
        // the final tick still counts. A condition that is always false simply runs the given
        // number of rounds. Each round moves the network's time by 10 but leaves g_Ms alone.
        for (int i = 0; i < ticks; ++i) {
            if (condition()) return true;
            // This ticks interfaces only. A game's per-frame work happens just where a test calls
            // Update itself.
            for (auto* in : ticking) in->Tick();
            network.advance(10);
        }
        return condition();
    }
    // Counts sends since the start of the test or the last sent.clear(), so tests clear the list
    // after HostWith when they need exact numbers.
    size_t SentOfType(uint8_t type, const net::Address& to) const {
        size_t n = 0;
        for (const Sent& s : sent) n += !s.bytes.empty() && s.bytes[0] == type && s.to == to;
        return n;
    }
    // A raw message has a 12-byte header: 10 in the first byte, then its kind. The size test keeps
    // shorter datagrams out of the count.
    size_t RawOfKind(uint8_t kind, const net::Address& to) const {
        size_t n = 0;
        for (const Sent& s : sent)
            n += s.bytes.size() >= 12 && s.bytes[0] == 10 && s.bytes[1] == kind && s.to == to;
        return n;
    }

    // A server game hosting on the fake with `clients` connected plain links, each bound to
    // the next free slot.
    MultiplayerServerGame* HostWith(int clients) {
        // A new game becomes the current one by being made. The pointer is not an owner here:
        // DestroyMultiplayerGames ends the game.
        auto* game = new MultiplayerServerGame;
        game->StartHosting(Interface(MultiplayerNetInterface::kServer, kServer));
        // A borrowed pointer that dies with the game. After DestroyMultiplayerGames the ticking
        // list has to be cleared or replaced before the next RunUntil.
        ticking.push_back(game->GetNetInterface());
        for (int i = 0; i < clients; ++i) {
            peers.push_back(Interface(MultiplayerNetInterface::kClient, ClientAddress(i)));
            peers.back()->RequestJoin(kServer);
            ticking.push_back(peers.back().get());
            links.push_back(plat::Ref<PlainLink>(new PlainLink));
            EXPECT_TRUE(links.back()->connect(peers.back().get(), kServer));
        }
        // Slots are bound only once every link is up on the server's side. With no clients the
        // condition holds at once and nothing is ticked.
        EXPECT_TRUE(RunUntil([&] {
            size_t up = 0;
            for (const auto& c : game->GetNetInterface()->getConnections()) up += c->isEstablished();
            return up == static_cast<size_t>(clients);
        }));
        // Connections are matched by address, in client order, because the server's list need not
        // be in that order. This is what makes client i player i + 2.
        for (int i = 0; i < clients; ++i) {
            for (const auto& c : game->GetNetInterface()->getConnections())
                if (c->getNetAddress() == ClientAddress(i)) game->BindLinkToSlot(c.Get(), "Orlen");
        }
        return game;
    }

    // Declared first so that it is destroyed last: the peers and links below still use it while
    // they go.
    net::FakeNetwork network;
    std::vector<Sent> sent;
    std::vector<MultiplayerNetInterface*> ticking;
    std::vector<std::unique_ptr<MultiplayerNetInterface>> peers;
    std::vector<plat::Ref<PlainLink>> links;
};

// ---- Games, slots and queries -----------------------------------------------------------

TEST_F(NetGamesTest, WithoutAGameTheQueriesAnswerSinglePlayer) {
    EXPECT_EQ(GetMultiplayerMode(), MULTIPLAYER_NONE);
    EXPECT_EQ(GetLocalPlayerId(), 0);
    EXPECT_FALSE(IsMultiplayerJoined());
    // With no game even a null entity passes as local. Once a game exists, null is refused, as the
    // last test here checks.
    EXPECT_TRUE(IsLocalPlayerEntity(nullptr, true));
    auto* client = new MultiplayerClientGame;
    EXPECT_EQ(GetMultiplayerMode(), MULTIPLAYER_CLIENT);
    // A client answers 2 from the start, before it has joined or heard from any server.
    EXPECT_EQ(GetLocalPlayerId(), 2);
    DestroyMultiplayerGames();
    (void)client;
    new MultiplayerServerGame;
    EXPECT_EQ(GetMultiplayerMode(), MULTIPLAYER_SERVER);
}

TEST_F(NetGamesTest, SlotsGoToTheFirstFreeFlagsByteAndTheHostKeepsItsTeam) {
    MultiplayerServerGame* game = HostWith(0);
    // The host's flags are not zero, so slot 0 is never taken for a free one and the first joiner
    // gets id 2.
    EXPECT_EQ(game->GetPlayerSlot(0).flags, 0x15);
    EXPECT_EQ(game->GetPlayerSlot(0).playerId, 1);
    EXPECT_TRUE(IsMultiplayerJoined());
    EXPECT_EQ(game->BindLinkToSlot(nullptr, "Ivra"), 2);
    EXPECT_EQ(game->BindLinkToSlot(nullptr, "Teodh"), 3);
    EXPECT_EQ(game->BindLinkToSlot(nullptr, "Mallo"), 4);
    // Ids follow slots: freeing player 3 opens index 2, which is then found before the unused
    // index 4.
    game->FreePlayerSlot(3);
    EXPECT_EQ(game->BindLinkToSlot(nullptr, "Yarsel"), 3);
    // A slot whose flags byte is not zero is not free, in use or not.
    game->GetPlayerSlot(4).flags = PlayerSlot::kInRound;
    // Index 4 would have been player 5. Its flag makes the search pass over it to index 5, which
    // is player 6.
    EXPECT_EQ(game->BindLinkToSlot(nullptr, "Ulvey"), 6);
    // Players 1, 2, 3, 4 and 6. The slot that was only given a flag is passed over when binding
    // but is not counted as a player.
    EXPECT_EQ(game->GetPlayerCount(), 5);

    game->GetPlayerSlot(0).team = 1;
    // For the host the value 0 does not replace team 1. For player 2 below, the value becomes the
    // team and also puts the player in the round.
    game->SetPlayerSlotValue(1, 0);
    EXPECT_EQ(game->GetPlayerSlot(0).team, 1);
    game->SetPlayerSlotValue(2, 1);
    EXPECT_EQ(game->GetPlayerSlot(1).team, 1);
    EXPECT_TRUE(game->GetPlayerSlot(1).flags & PlayerSlot::kInRound);
    ASSERT_NE(game->FindPlayerSlotByName("Yarsel"), nullptr);
    // The search by name tells upper case from lower case.
    EXPECT_EQ(game->FindPlayerSlotByName("yarsel"), nullptr);
}

TEST_F(NetGamesTest, SpawnPointsDrawNeverTheLastOfSeveral) {
    SpawnPointTable table;
    // A table with no points for either team has nothing to fall back on and gives null.
    EXPECT_EQ(table.PickRandom(0), nullptr);
    const float lo[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const float hi[3] = {2.0f * float(i + 1), 2, 2};
        table.Add(lo, hi, 0, 0);
    }
    const float hi1[3] = {10, 4, 10};
    table.Add(lo, hi1, 0, 1);
    ASSERT_NE(table.Get(0, 2), nullptr);
    // The box runs from 0 to 2 in height, so its middle is 1 and the point lies 0.1 above it.
    EXPECT_FLOAT_EQ(table.Get(0, 0)->y, 1.1f);
    EXPECT_EQ(table.Get(0, 3), nullptr);
    // If the last of the three points could be drawn evenly with the others, 200 draws without it
    // would be practically impossible, so this loop would catch it.
    for (int i = 0; i < 200; ++i) {
        const SpawnPointTable::Point* p = table.PickRandom(0);
        ASSERT_NE(p, nullptr);
        EXPECT_NE(p, table.Get(0, 2));
        // A team's only point is also its last, and it is still drawn.
        EXPECT_EQ(table.PickRandom(1), table.Get(1, 0));
    }
    SpawnPointTable onlyOne;
    onlyOne.Add(lo, hi1, 0, 1);
    EXPECT_EQ(onlyOne.PickRandom(0), onlyOne.Get(1, 0));  // the empty team draws the other's
    // With the one added above this makes 26 calls. Those beyond kPerTeam leave the count where it
    // is.
    for (int i = 0; i < 25; ++i) onlyOne.Add(lo, hi1, 0, 1);
    EXPECT_EQ(onlyOne.GetCount(1), SpawnPointTable::kPerTeam);
}

TEST_F(NetGamesTest, PerfTimerPeriodZeroNeverElapses) {
    PerfTimer never;
    never.Start();
    g_Ms += 100000;
    EXPECT_FALSE(never.HasElapsed());
    // The period is in seconds, so 1.0 is 1000 counts of the test's counter.
    PerfTimer second(1.0);
    EXPECT_FALSE(second.HasElapsed());  // not started
    second.Start();
    g_Ms += 999;
    EXPECT_FALSE(second.HasElapsed());
    g_Ms += 1;
    EXPECT_TRUE(second.HasElapsed());
    // A true answer starts the period again, so asking changes the timer: a second question at the
    // same moment gets false.
    EXPECT_FALSE(second.HasElapsed());  // restarted
    // Rebase sets how much time has already passed, with no move of the counter.
    second.Rebase(0.5);
    EXPECT_DOUBLE_EQ(second.ElapsedSeconds(), 0.5);
}

TEST_F(NetGamesTest, QuitRightAfterTheGuardKeepsTheInterface) {
    auto* game = new MultiplayerClientGame;
    game->Connect(Interface(MultiplayerNetInterface::kClient, ClientAddress(0)));
    game->SetJoined(true);
    game->SetSessionChangeGuard(true);
    // With the guard set, this call clears the joined state and uses up the guard but leaves the
    // interface open. Only the next call, with no guard, closes it.
    game->quitGame();
    EXPECT_NE(game->GetNetInterface(), nullptr);
    EXPECT_FALSE(game->IsJoined());
    EXPECT_FALSE(game->GetSessionChangeGuard());
    game->quitGame();
    EXPECT_EQ(game->GetNetInterface(), nullptr);
}

// ---- Message queue and server record -----------------------------------------------------

TEST(MessageQueueTest, TwoHundredSlotsThenNoneInArrivalOrder) {
    MessageQueue queue;
    ASSERT_TRUE(queue.Init(200, 1512));
    for (uint32_t i = 0; i < 200; ++i) {
        const uint8_t b[4] = {uint8_t(i), 1, 2, 3};
        // Push answers with the number of messages now held, counted from 1, and with -1 when it
        // refuses one.
        EXPECT_EQ(queue.Push(b, 4), int32_t(i + 1));
    }
    const uint8_t extra[1] = {0};
    EXPECT_EQ(queue.Push(extra, 1), -1);
    EXPECT_EQ(queue.GetLastError(), MessageQueue::kNoFreeSlot);
    size_t length = 0;
    for (uint32_t i = 0; i < 200; ++i) {
        const uint8_t* b = queue.Pop(&length);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b[0], uint8_t(i));
        EXPECT_EQ(length, 4u);
    }
    EXPECT_EQ(queue.Pop(&length), nullptr);
    EXPECT_EQ(queue.GetLastError(), MessageQueue::kEmpty);
    // One byte over the 1512 given to Init. The queue has been emptied by now, so the refusal can
    // only come from the length and not from a lack of slots.
    std::vector<uint8_t> big(1513);
    EXPECT_EQ(queue.Push(big.data(), int64_t(big.size())), -1);
    EXPECT_EQ(queue.GetLastError(), MessageQueue::kTooLong);
}

TEST(ServerRecordTest, BytesRoundTripAndTextsAreCutToTheirFields) {
    ServerRecord record;
    // The name is cut to 63 characters and a NUL. The field starts at byte 2, so the NUL is at
    // byte 65.
    record.serverName = std::string(80, 'k');
    record.levelDisplayName = "Harrowdeep Causeway";
    record.levelKey = std::string(200, 'z');
    record.levelIndex = 4;
    record.playerCount = 3;
    record.maxPlayers = 16;
    record.gameType = 2;
    record.optionFlags = 0xFF;
    record.difficulty = 2;
    // Eight different bytes, so a half that got lost or cut on the way would show in the
    // comparison.
    record.stamp = 0x0102030405060708ull;
    const auto bytes = record.Encode();
    EXPECT_EQ(bytes[0], 12);
    EXPECT_EQ(bytes[2 + 63], 0);
    EXPECT_EQ(bytes[364], 5);
    EXPECT_EQ(bytes[368], 3);  // bits 2 to 7 are never sent
    ServerRecord back;
    ASSERT_TRUE(back.Decode(bytes.data(), bytes.size()));
    EXPECT_EQ(back.serverName, std::string(63, 'k'));
    EXPECT_EQ(back.levelKey, std::string(127, 'z'));
    EXPECT_EQ(back.levelDisplayName, "Harrowdeep Causeway");
    EXPECT_EQ(back.maxPlayers, 16u);
    EXPECT_EQ(back.stamp, record.stamp);
    // A whole record is 384 bytes. One byte less is refused outright and not read in part.
    EXPECT_FALSE(back.Decode(bytes.data(), 383));
    // A field with no NUL is read only to its end.
    auto raw = bytes;
    // All 66 bytes of the name field are filled, its closing NUL included, so decoding has to stop
    // at the field's width and not run on into the next one.
    std::memset(raw.data() + 2, 'q', 66);
    ASSERT_TRUE(back.Decode(raw.data(), raw.size()));
    EXPECT_EQ(back.serverName.size(), 66u);
}

// ---- Info packets ------------------------------------------------------------------------

TEST_F(NetGamesTest, ABrowsingClientListsTheServerOnceWithItsPing) {
    MultiplayerServerGame* server = HostWith(0);
    server->SetLevelDisplayName("Brackwater Deeps");
    server->SetLevelKey("mp_brackwater");
    MultiplayerSettings settings;
    settings.maxPlayers = 12;
    settings.gameType = 2;
    server->SetSettings(settings);
    auto client = Interface(MultiplayerNetInterface::kClient, ClientAddress(0));
    ticking.push_back(client.get());
    // Discovery reaches the server where broadcast cannot: the discovery list.
    client->setDiscoveryAddresses({kServer});
    client->SetLanBrowsing();
    ASSERT_TRUE(RunUntil([&] { return client->GetServerCount() == 1; }));
    std::vector<ServerRecord> list = client->GetServerList();
    EXPECT_EQ(list[0].address, kServer);
    EXPECT_EQ(list[0].levelDisplayName, "Brackwater Deeps");
    EXPECT_EQ(list[0].levelKey, "mp_brackwater");
    EXPECT_EQ(list[0].maxPlayers, 12u);
    EXPECT_EQ(list[0].playerCount, 1u);
    EXPECT_EQ(list[0].gameType, 2u);
    EXPECT_EQ(list[0].optionFlags, ServerRecord::kOptionSecond);
    EXPECT_EQ(list[0].version, 5u);
    EXPECT_GE(list[0].ping, 0);
    // The next broadcasts a second later update the same entry.
    g_Ms += 1500;
    // The count is taken first, so the wait below ends only on a record sent after the clock
    // moved.
    const size_t records = SentOfType(12, ClientAddress(0));
    ASSERT_TRUE(RunUntil([&] { return SentOfType(12, ClientAddress(0)) > records; }));
    // The tap counts a record when it is sent. These extra rounds let the client receive it before
    // its list is checked.
    RunUntil([] { return false; }, 5);
    EXPECT_EQ(client->GetServerCount(), 1u);
}

TEST_F(NetGamesTest, PacketsForTheOtherRoleOrWithoutAGameAreIgnored) {
    // This interface has the server role, but no game was made, so there is nothing to describe in
    // a record.
    auto lone = Interface(MultiplayerNetInterface::kServer, kServer);
    auto client = Interface(MultiplayerNetInterface::kClient, ClientAddress(0));
    ticking = {lone.get(), client.get()};
    const uint8_t query = 8;
    // Type 8 is the query and type 9 its answer, so the check below looks for a 9 coming back to
    // the sender.
    lone->sendto(ClientAddress(0), &query, 1);  // a client does not answer a LAN query
    client->SendPing(kServer);                  // no game: no record
    RunUntil([] { return false; }, 5);
    EXPECT_EQ(SentOfType(9, kServer), 0u);
    EXPECT_EQ(SentOfType(12, ClientAddress(0)), 0u);
}

TEST_F(NetGamesTest, RecordsOfAnotherVersionOrLengthAreMarkedOrRefused) {
    auto client = Interface(MultiplayerNetInterface::kClient, ClientAddress(0));
    auto fake = Interface(MultiplayerNetInterface::kServer, kServer);
    ticking = {client.get(), fake.get()};
    struct Case {
        uint32_t version;
        size_t size;
        size_t listed;
        const char* name;
        const char* level;
    };
    // The order matters, because the list is kept from case to case. Both wrong lengths come while
    // it is still empty and must leave it so. The last three come from one address and update a
    // single entry, so the count stays at 1.
    const Case cases[] = {{5, 383, 0, "", ""},
                          {5, 385, 0, "", ""},
                          {4, 384, 1, "WRONG VERSION", "OLDER"},
                          {6, 384, 1, "WRONG VERSION", "NEWER"},
                          {5, 384, 1, "Velk", "Ashmoor"}};
    for (const Case& c : cases) {
        ServerRecord record;
        record.serverName = "Velk";
        record.levelDisplayName = "Ashmoor";
        record.version = c.version;
        auto bytes = record.Encode();
        std::vector<uint8_t> datagram(bytes.begin(), bytes.end());
        // Encode gives 384 bytes. Resizing cuts the last one off for 383 and adds a zero for 385.
        datagram.resize(c.size);
        fake->sendto(ClientAddress(0), datagram.data(), datagram.size());
        RunUntil([] { return false; }, 2);
        ASSERT_EQ(client->GetServerCount(), c.listed);
        // A refused record leaves the list empty, so there is no first entry to read.
        if (!c.listed) continue;
        EXPECT_EQ(client->GetServerList()[0].serverName, c.name);
        EXPECT_EQ(client->GetServerList()[0].levelDisplayName, c.level);
    }
}

TEST_F(NetGamesTest, APlayerValueIsStoredAndRelayedToTheOthersOnly) {
    MultiplayerServerGame* game = HostWith(4);  // ids 2 to 5
    // Client index 1 holds player id 3, the id it reports for below.
    const net::Address fromThree = ClientAddress(1);
    sent.clear();
    // The report is a type 14 datagram. The server stores 84 in slot 3 and passes it on to players
    // 2, 4 and 5, but not back to its sender.
    peers[1]->SendPlayerValue(84, 3, kServer);
    RunUntil([] { return false; }, 3);
    ASSERT_NE(game->FindPlayerSlot(3), nullptr);
    EXPECT_EQ(game->FindPlayerSlot(3)->ping, 84);
    EXPECT_EQ(SentOfType(14, ClientAddress(0)), 1u);
    EXPECT_EQ(SentOfType(14, ClientAddress(2)), 1u);
    EXPECT_EQ(SentOfType(14, ClientAddress(3)), 1u);
    EXPECT_EQ(SentOfType(14, fromThree), 0u);
    EXPECT_EQ(SentOfType(14, kServer), 1u);  // the report itself
    // A client cannot set another player's ping.
    peers[1]->SendPlayerValue(999, 4, kServer);
    RunUntil([] { return false; }, 3);
    EXPECT_EQ(game->FindPlayerSlot(4)->ping, 0);
}

TEST_F(NetGamesTest, RawMessagesComeOnlyFromKnownPeersAndWhole) {
    MultiplayerServerGame* game = HostWith(1);
    MultiplayerNetInterface* server = game->GetNetInterface();
    // A size of 1 with a null body is refused by the sender, so nothing of it reaches the server's
    // queue.
    EXPECT_FALSE(peers[0]->SendRawTo(27, 1, nullptr, kServer));  // bytes missing
    const uint8_t body[8] = {2, 0, 0, 0, 1, 0, 0, 0};
    // A client sends to its join address whatever it is given.
    EXPECT_TRUE(peers[0]->SendRawTo(27, 8, body, ClientAddress(9)));
    // A stranger and a lying length are dropped.
    auto stranger = Interface(MultiplayerNetInterface::kClient, ClientAddress(7));
    // This only gives the stranger a join address, which SendRawTo uses. It has no connection on
    // the server, so its message is dropped there.
    stranger->RequestJoin(kServer);
    ticking.push_back(stranger.get());
    stranger->SendRawTo(27, 8, body, kServer);
    // The header promises 200 bytes of body and none follow. It goes through sendto because
    // SendRawTo would write the true size.
    uint8_t lying[12] = {10, 27, 0, 0, 200, 0, 0, 0};
    peers[0]->sendto(kServer, lying, sizeof lying);
    RunUntil([] { return false; }, 3);
    uint8_t buffer[1512];
    size_t size = 0;
    ASSERT_TRUE(server->PopRawMessage(buffer, sizeof buffer, &size));
    // The 12-byte header and the 8 bytes of body. The failed second pop shows that neither of the
    // other two messages was queued.
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(buffer[1], 27);
    EXPECT_FALSE(server->PopRawMessage(buffer, sizeof buffer, &size));

    // RequestJoin was never called on this one, so it has no join address to give.
    auto fresh = Interface(MultiplayerNetInterface::kClient, ClientAddress(8));
    net::Address join;
    EXPECT_FALSE(fresh->GetJoinAddress(join));
}

TEST_F(NetGamesTest, QueriesFromOneSourceAreAnsweredFourTimesASecond) {
    HostWith(0);
    auto client = Interface(MultiplayerNetInterface::kClient, ClientAddress(0));
    ticking.push_back(client.get());
    // All ten come at one moment of the test's counter, so four are answered and six are dropped.
    for (int i = 0; i < 10; ++i) client->SendPing(kServer);
    RunUntil([] { return false; }, 3);
    EXPECT_EQ(SentOfType(12, ClientAddress(0)), 4u);
    // A full second later the source may be answered again. One more query makes five records in
    // all.
    g_Ms += 1000;
    client->SendPing(kServer);
    RunUntil([] { return false; }, 3);
    EXPECT_EQ(SentOfType(12, ClientAddress(0)), 5u);
}

// ---- Updates -----------------------------------------------------------------------------

TEST_F(NetGamesTest, TheSyncReachesJoinersNotInTheRoundAndAveragesPings) {
    MultiplayerServerGame* game = HostWith(3);
    const float lo[3] = {0, 0, 0}, hi[3] = {2, 2, 2};
    game->GetSpawnPoints().Add(lo, hi, 0, 0);
    game->SetRoundStarted(true);
    game->SetPlayerSlotValue(3, 1);  // in the round
    // Neither 0, which stands for not measured, nor 1000 enters the average, so 40 is left alone.
    // Counting all three would give 346, and leaving out just the 0 would give 520.
    game->FindPlayerSlot(2)->ping = 0;
    game->FindPlayerSlot(3)->ping = 1000;
    game->FindPlayerSlot(4)->ping = 40;
    sent.clear();
    // The round started at 1000 on the counter, so the sync sent now carries 1.0 seconds.
    g_Ms += 1000;
    game->Update();
    RunUntil([] { return false; }, 2);
    EXPECT_EQ(RawOfKind(26, ClientAddress(0)), 1u);
    EXPECT_EQ(RawOfKind(26, ClientAddress(1)), 0u);
    EXPECT_EQ(RawOfKind(26, ClientAddress(2)), 1u);
    EXPECT_EQ(RawOfKind(26, kServer), 0u);
    EXPECT_EQ(game->GetAveragePing(), 40);
    game->Update();  // within the same second: nothing more
    EXPECT_EQ(RawOfKind(26, ClientAddress(0)), 1u);
    // The round time travels in the first eight bytes.
    for (const Sent& s : sent) {
        // Shorter datagrams are passed over before their kind is read. The 44 bytes are the
        // 12-byte header and at least 32 of body.
        if (s.bytes.size() < 44 || s.bytes[1] != 26) continue;
        double elapsed = 0;
        // Copied out byte by byte, since a position inside a datagram need not be aligned for a
        // double.
        std::memcpy(&elapsed, s.bytes.data() + 12, 8);
        EXPECT_DOUBLE_EQ(elapsed, 1.0);
    }
}

TEST_F(NetGamesTest, TheAveragePingIsSeventyWhenNothingWasMeasured) {
    MultiplayerServerGame* game = HostWith(1);
    game->SetRoundStarted(true);
    g_Ms += 1000;
    // The only joiner's ping is still 0. With nothing to divide by, the average falls back to 70.
    game->Update();
    EXPECT_EQ(game->GetAveragePing(), 70);
}

TEST_F(NetGamesTest, TheContinueWaitEndsAtOnceAloneOrAfterTwoSeconds) {
    MultiplayerServerGame* alone = HostWith(0);
    // With no other player there is nobody to wait for, so the first Update ends the wait with no
    // time passed.
    alone->BeginAckWait();
    alone->Update();
    EXPECT_TRUE(alone->IsAckWaitDone());
    DestroyMultiplayerGames();
    // The list still holds the destroyed game's interface, and the next HostWith ticks everything
    // in it. The peers are dropped as well, so that their addresses can be used again.
    ticking.clear();
    peers.clear();
    links.clear();

    MultiplayerServerGame* game = HostWith(2);
    game->BeginAckWait();
    sent.clear();
    // Player 3 has answered, so the message of kind 30 goes to player 2 alone.
    game->SetAck(3);
    game->Update();
    EXPECT_FALSE(game->IsAckWaitDone());
    EXPECT_EQ(RawOfKind(30, ClientAddress(0)), 1u);
    EXPECT_EQ(RawOfKind(30, ClientAddress(1)), 0u);
    EXPECT_EQ(RawOfKind(30, kServer), 0u);
    // Player 2 never answers. The two seconds end the wait without it.
    g_Ms += 2000;
    game->Update();
    EXPECT_TRUE(game->IsAckWaitDone());
    // Ending the wait also clears its result, so a later wait does not start out as done.
    game->EndAckWait();
    EXPECT_FALSE(game->IsAckWaitDone());
}

TEST_F(NetGamesTest, AJoinedClientPingsEveryTenSecondsAndReportsIt) {
    auto fakeServer = Interface(MultiplayerNetInterface::kServer, kServer);
    auto* game = new MultiplayerClientGame;
    game->Connect(Interface(MultiplayerNetInterface::kClient, ClientAddress(0)));
    game->GetNetInterface()->RequestJoin(kServer);
    ticking = {fakeServer.get()};
    // The ping's period has passed, but a client that is not joined sends nothing.
    g_Ms += 10000;
    game->Update();
    EXPECT_EQ(SentOfType(15, kServer), 0u);  // not joined
    game->SetJoined(true);
    g_Ms += 10000;
    game->Update();
    EXPECT_EQ(SentOfType(15, kServer), 1u);
    // No time has passed since the last ping, so this Update sends no second one.
    game->Update();
    EXPECT_EQ(SentOfType(15, kServer), 1u);
    // The server answers only a connected peer's echo: nothing comes back here.
    RunUntil([] { return false; }, 3);
    EXPECT_EQ(SentOfType(15, ClientAddress(0)), 0u);
    // The reply itself: the measured time reaches the local slot and the server.
    game->BindLinkToSlot(nullptr, "Dovric");
    game->StartPing();
    // The ping is the time between StartPing and OnPingReply on the test's counter, here 45 ms.
    g_Ms += 45;
    game->OnPingReply();
    EXPECT_EQ(game->FindPlayerSlot(2)->ping, 45);
    EXPECT_EQ(SentOfType(14, kServer), 1u);
}

TEST_F(NetGamesTest, AJoinTargetAnswersWithinFiveSecondsOrNot) {
    HostWith(0);
    DestroyMultiplayerGames();  // the next game is the client; the server interface stays up
    // An interface with the server role but no server game behind it: the client's query arrives
    // and no record comes back.
    auto serverSide = Interface(MultiplayerNetInterface::kServer, net::Address("IP:127.0.0.5:3307"));
    auto* game = new MultiplayerClientGame;
    game->Connect(Interface(MultiplayerNetInterface::kClient, ClientAddress(0)));
    ServerRecord target;
    target.address = net::Address("IP:127.0.0.5:3307");
    EXPECT_EQ(game->GetJoinTargetState(), 0);
    game->SetJoinTarget(target);
    // Replacing the whole list also drops the pointer to the first game's interface, which went
    // with that game. This has to come before RunUntil.
    ticking = {serverSide.get(), game->GetNetInterface()};
    RunUntil([] { return false; }, 3);
    // State 0 covers both having no target and still waiting for its answer. Only the full five
    // seconds turn it into 2.
    EXPECT_EQ(game->GetJoinTargetState(), 0);
    g_Ms += 5000;
    EXPECT_EQ(game->GetJoinTargetState(), 2);  // no server game answered
}

TEST_F(NetGamesTest, PendingAddressesGetEmptyDatagramsForTenSeconds) {
    MultiplayerServerGame* game = HostWith(0);
    game->AddPendingAddress(ClientAddress(4));
    game->AddPendingAddress(ClientAddress(5));
    game->RemovePendingAddress(ClientAddress(5));
    EXPECT_EQ(game->GetPendingAddressCount(), 1u);
    // One millisecond short of ten seconds keeps the address. The next one makes exactly 10000 and
    // the Update drops it.
    g_Ms += 9999;
    game->Update();
    EXPECT_EQ(game->GetPendingAddressCount(), 1u);
    g_Ms += 1;
    game->Update();
    EXPECT_EQ(game->GetPendingAddressCount(), 0u);
}

}  // namespace

namespace {

// A bare entity for the host's hooks to hand out. It stands at (3, 0, 4), whose squared distance
// from the origin is 9 + 16 = 25.
class Body : public Abstract {
    PQ_DECLARE_CLASS(Body)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    float at[3] = {3, 0, 4};
};

TEST_F(NetGamesTest, APlayerIsInRangeStrictlyBelowTheMaximum) {
    Body body;
    MultiplayerHost host;
    host.findPlayerEntity = [&body](int32_t id) -> Abstract* { return id == 2 ? &body : nullptr; };
    // The cast holds because findPlayerEntity above returns nothing but a Body or null.
    host.entityPosition = [](const Abstract* e, float out[3]) {
        std::memcpy(out, static_cast<const Body*>(e)->at, sizeof(float) * 3);
        return true;
    };
    SetMultiplayerHost(host);
    MultiplayerServerGame* game = HostWith(0);
    game->BindLinkToSlot(nullptr, "Wend");
    const float origin[3] = {0, 0, 0};
    float squared = -1;
    // A maximum of 0 means no limit. The answer comes without measuring, so the output keeps its
    // -1.
    EXPECT_TRUE(game->IsPlayerInRange(2, origin, 0.0f, &squared));
    EXPECT_EQ(squared, -1);  // not written
    // The maximum is compared with the squared distance, and 25 is not below 25. The distance is
    // written even though the answer is false.
    EXPECT_FALSE(game->IsPlayerInRange(2, origin, 25.0f, &squared));
    EXPECT_EQ(squared, 25.0f);
    EXPECT_TRUE(game->IsPlayerInRange(2, origin, 25.5f, &squared));
    // Having no limit does not help a player who has no slot.
    EXPECT_FALSE(game->IsPlayerInRange(3, origin, 0.0f, &squared));  // no slot
    EXPECT_EQ(GetLocalPlayerEntity(), nullptr);  // player 1 has no entry here
    // The hooks hold a reference to body, which goes at the end of this test, before the fixture
    // destroys the game. They have to be emptied here.
    SetMultiplayerHost({});
}

TEST_F(NetGamesTest, TeamPlayersSortByFragsAndEqualFragsKeepSlotOrder) {
    MultiplayerServerGame* game = HostWith(0);
    struct Joiner {
        const char* name;
        int8_t team;
        int32_t frags;
    };
    const Joiner joiners[] = {{"Vessa", 0, 3}, {"Brom", 1, 7}, {"Caddow", 0, 5}, {"Irrin", 0, 3}, {"Malt", 1, 0}};
    for (const Joiner& j : joiners) {
        const int32_t id = game->BindLinkToSlot(nullptr, j.name);
        PlayerSlot* slot = game->FindPlayerSlot(id);
        slot->team = j.team;
        slot->frags = j.frags;
    }
    // This puts the host between Caddow with 5 and the two players with 3, so it cannot pass by
    // merely being first in slot order.
    game->GetPlayerSlot(0).frags = 4;  // the host, team 0
    struct Case {
        int32_t team;
        std::vector<std::string> order;
    };
    // Vessa and Irrin both have 3 frags, and Vessa comes first because her slot does. A team with
    // no players, or a number that is no team, gives an empty list.
    const Case cases[] = {
        {0, {"Caddow", "", "Vessa", "Irrin"}},  // "" is the host's slot, named by AddHostSlot
        {1, {"Brom", "Malt"}},
        {-1, {}},
        {5, {}},
    };
    const std::string host = game->GetPlayerSlot(0).name;
    for (const Case& c : cases) {
        PlayerSlot* out[MultiplayerGame::kPlayerSlots];
        // Team 1 has two players, so index 3 lies beyond its list and has to be cleared by the
        // call. The pointer is only a mark and is not meant to be followed.
        out[3] = reinterpret_cast<PlayerSlot*>(&out);  // stale content must not survive
        // The result counts the players of all teams, the host and five joiners, whatever team was
        // asked for.
        EXPECT_EQ(game->SortTeamPlayersByFrags(out, c.team), 6) << c.team;
        // The list has no length of its own: it ends at the first null, or at the array's end when
        // every slot is filled.
        size_t n = 0;
        while (n < MultiplayerGame::kPlayerSlots && out[n]) ++n;
        ASSERT_EQ(n, c.order.size()) << c.team;
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(out[i]->name, c.order[i].empty() ? host : c.order[i]) << c.team << " at " << i;
    }
}

TEST_F(NetGamesTest, APlayersObjectIsFoundThroughItsSlotAndLetsGoBeforeALevelChange) {
    Body hostBody, joinerBody, crate;
    hostBody.CreateNetObject(0, 1, 0, 1);
    joinerBody.CreateNetObject(0, 2, 0, 1);
    hostBody.GetNetObject()->SetEntity(&hostBody);
    joinerBody.GetNetObject()->SetEntity(&joinerBody);
    MultiplayerHost hooks;
    // Player 3's entity is the crate, which never gets a net object. That keeps the case of an
    // entity without an object apart from the case of no slot.
    hooks.findPlayerEntity = [&](int32_t id) -> Abstract* {
        return id == 1 ? &hostBody : id == 2 ? &joinerBody : id == 3 ? &crate : nullptr;
    };
    // DetachNetObjects finds the entities through this hook. The crate is among them, so an entity
    // without an object has to be passed over.
    hooks.forEachSessionObject = [&](const std::function<void(Abstract*)>& visit) {
        for (Abstract* object : {static_cast<Abstract*>(&hostBody), static_cast<Abstract*>(&joinerBody),
                                 static_cast<Abstract*>(&crate)})
            visit(object);
    };
    SetMultiplayerHost(hooks);
    MultiplayerServerGame* game = HostWith(0);
    game->BindLinkToSlot(nullptr, "Tarrow");  // id 2
    game->BindLinkToSlot(nullptr, "Fenwick");  // id 3: its entity has no object
    EXPECT_EQ(game->GetPlayerNetObject(1), hostBody.GetNetObject());
    EXPECT_EQ(game->GetPlayerNetObject(2), joinerBody.GetNetObject());
    EXPECT_EQ(game->GetPlayerNetObject(3), nullptr);
    EXPECT_EQ(game->GetPlayerNetObject(4), nullptr);  // no slot
    // The hook still returns joinerBody for id 2, so the null below can only come from the missing
    // slot.
    game->FreePlayerSlot(2);
    EXPECT_EQ(game->GetPlayerNetObject(2), nullptr);  // the slot went, the entity did not
    // The joiner's object lets go too, although its slot is already free: the walk goes over the
    // session's objects and not over the slots.
    game->DetachNetObjects();
    EXPECT_EQ(hostBody.GetNetObject()->GetEntity(), nullptr);
    EXPECT_EQ(joinerBody.GetNetObject()->GetEntity(), nullptr);
    SetMultiplayerHost({});
}

TEST_F(NetGamesTest, AClientsGhostsLetGoOfTheEntitiesTheyDrive) {
    Body driven;
    MultiplayerNetObject ghost;
    ghost.SetEntity(&driven);
    // Entity and ghost point at each other. The client reaches the ghost through the entity that
    // the hook visits.
    driven.SetNetGhost(&ghost);
    MultiplayerHost hooks;
    hooks.forEachSessionObject = [&](const std::function<void(Abstract*)>& visit) { visit(&driven); };
    SetMultiplayerHost(hooks);
    auto* client = new MultiplayerClientGame;
    client->DetachNetObjects();
    EXPECT_EQ(ghost.GetEntity(), nullptr);
    // The ghost is declared after the entity and so is destroyed before it. The entity must not
    // keep pointing at it.
    driven.SetNetGhost(nullptr);
    SetMultiplayerHost({});
}

TEST_F(NetGamesTest, TheLocalPlayerIsTheOneWhoseObjectNamesTheLocalId) {
    Body entity;
    EXPECT_TRUE(IsLocalPlayerEntity(&entity, true));  // no game
    EXPECT_TRUE(IsLocalPlayerEntity(&entity, false));
    struct Case {
        bool server;
        int32_t objectPlayer;  // -1: the entity has no object
        bool strict;
        bool local;
    };
    // The local id is 1 on a server and 2 on a client. An object naming another player, or player
    // 0, is not local even when strict is false, and neither is an entity with no object at all.
    const Case cases[] = {
        {true, 1, true, true},   {true, 3, true, false},   {true, 0, false, false},
        {true, -1, true, false}, {true, -1, false, false}, {false, 2, true, true},
        {false, 1, false, false}, {false, -1, true, false}, {false, -1, false, false},
    };
    for (const Case& c : cases) {
        // One branch is cast to the base class because pointers to the two game classes have no
        // common type of their own.
        MultiplayerGame* game = c.server ? static_cast<MultiplayerGame*>(new MultiplayerServerGame)
                                         : new MultiplayerClientGame;
        MultiplayerNetObject ghost;
        if (c.objectPlayer >= 0) {
            // A server's entity carries its own net object, while on a client the player id comes
            // from the ghost that drives the entity.
            if (c.server) {
                entity.CreateNetObject(0, 9, 0, 1);
                entity.GetNetObject()->SetPlayerId(c.objectPlayer);
            } else {
                ghost.SetPlayerId(c.objectPlayer);
                entity.SetNetGhost(&ghost);
            }
        }
        EXPECT_EQ(IsLocalPlayerEntity(&entity, c.strict), c.local)
            << c.server << " " << c.objectPlayer << " " << c.strict;
        EXPECT_FALSE(IsLocalPlayerEntity(nullptr, false));
        // The entity is shared by all cases and the ghost lives for one round only, so both ties
        // are cut before the next case, which may need an entity with no object.
        entity.DeleteNetObject();
        entity.SetNetGhost(nullptr);
        DestroyMultiplayerGames();
        (void)game;
    }
    // The game's own player entity stands in while its object names no player yet.
    auto* client = new MultiplayerClientGame;
    // The entity has no object or ghost now, which was not local in the cases above. Naming it as
    // the game's own player is what changes the answer, even under strict.
    client->SetLocalPlayerEntity(&entity);
    EXPECT_TRUE(IsLocalPlayerEntity(&entity, true));
}

}  // namespace
