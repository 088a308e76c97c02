// The kit's layers above the transport, on the in-process fake with its clock: the handshake
// and its callbacks, guaranteed events, ghosting with its masks and limits, object events in
// both directions, and what a peer's bad packets do.
#define NET_TEST_CLASSES_HERE
#include "tests/platform/net/NetTestClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/net/FakeTransport.h"
#include "platform/net/NetConfig.h"
#include "platform/net/NetInterface.h"
#include "platform/net/NetLog.h"

namespace {

using nettest::TestConnection;
using nettest::TestObject;

const net::Address kServerAddress("IP:127.0.0.2:3307");
const net::Address kClientAddress("IP:127.0.0.3:3307");

class InfoInterface : public net::NetInterface {
public:
    using net::NetInterface::NetInterface;
    std::vector<std::pair<uint8_t, std::string>> infos;
    void handleInfoPacket(const net::Address&, uint8_t type, net::BitStream* s) override {
        std::string body;
        while (s->bitsLeft() >= 8) body += char(s->readInt(8));
        infos.push_back({type, body});
    }
};

class KitTest : public ::testing::Test {
protected:
    KitTest()
        : server(network.makeTransport(), kServerAddress), client(network.makeTransport(), kClientAddress) {
        nettest::g_Script = nettest::Script();
        nettest::g_Scope = &scope;
        server.setAllowsConnections(true);
    }
    ~KitTest() override { nettest::g_Scope = nullptr; }

    // Ticks both ends, moving the clock, until the condition holds (at most `ticks` times).
    template <class F>
    bool RunUntil(F condition, int ticks = 200, uint32_t stepMs = 10) {
        for (int i = 0; i < ticks; ++i) {
            if (condition()) return true;
            client.Tick();
            server.Tick();
            network.advance(stepMs);
        }
        return condition();
    }
    void Run(int ticks) {
        RunUntil([] { return false; }, ticks);
    }

    TestConnection* Connect() {
        clientConnection = plat::Ref<TestConnection>(new TestConnection());
        EXPECT_TRUE(clientConnection->connect(&client, kServerAddress));
        EXPECT_TRUE(RunUntil([&] { return clientConnection->isEstablished(); }));
        return ServerSide();
    }
    TestConnection* ServerSide() {
        for (const auto& c : server.getConnections()) return static_cast<TestConnection*>(c.Get());
        return nullptr;
    }

    net::FakeNetwork network;
    nettest::TestScope scope;
    InfoInterface server;
    InfoInterface client;
    plat::Ref<TestConnection> clientConnection;
};

TEST_F(KitTest, HandshakeCarriesTheGameFieldsInOrder) {
    TestConnection* serverSide = Connect();
    ASSERT_NE(serverSide, nullptr);
    EXPECT_EQ(serverSide->record.calls,
              (std::vector<std::string>{"readRequest:Tamsin Vell", "established", "writeAccept"}));
    EXPECT_EQ(clientConnection->record.calls,
              (std::vector<std::string>{"writeRequest", "readAccept:7", "established"}));
    EXPECT_EQ(serverSide->getNetAddress(), kClientAddress);
    EXPECT_EQ(clientConnection->getNetAddress(), kServerAddress);
}

TEST_F(KitTest, ARefusalTextReachesTheClientAndServerFullRunsItsHook) {
    for (const std::string text : {"Wrong password.", "SERVER_FULL"}) {
        SCOPED_TRACE(text);
        nettest::g_Script.refuseWith = text;
        plat::Ref<TestConnection> c(new TestConnection());
        ASSERT_TRUE(c->connect(&client, kServerAddress));
        EXPECT_TRUE(RunUntil([&] { return c->getState() == net::NetConnection::State::Refused; }));
        std::vector<std::string> expected{"writeRequest"};
        if (text == "SERVER_FULL") expected.push_back("serverFull:SERVER_FULL");
        expected.push_back("connectTerminated:" + text);
        EXPECT_EQ(c->record.calls, expected);
        EXPECT_TRUE(server.getConnections().empty());
        Run(5);
        EXPECT_EQ(c->record.calls, expected);  // nothing runs twice
    }
}

TEST_F(KitTest, TheClientMayRefuseTheAccept) {
    nettest::g_Script.clientRefuseWith = "Level missing.";
    plat::Ref<TestConnection> c(new TestConnection());
    ASSERT_TRUE(c->connect(&client, kServerAddress));
    EXPECT_TRUE(RunUntil([&] { return server.getConnections().empty() && c->getState() != net::NetConnection::State::AwaitingAccept &&
                                      c->getState() != net::NetConnection::State::AwaitingTransport; }));
    EXPECT_EQ(c->getState(), net::NetConnection::State::Refused);
    EXPECT_EQ(c->record.calls.back(), "connectTerminated:Level missing.");
}

TEST_F(KitTest, ConnectRequestsAreAnsweredOnlyWhileAllowed) {
    server.setAllowsConnections(false);
    plat::Ref<TestConnection> c(new TestConnection());
    ASSERT_TRUE(c->connect(&client, kServerAddress));
    Run(20);
    EXPECT_TRUE(server.getConnections().empty());
    EXPECT_NE(c->getState(), net::NetConnection::State::Established);
    // Unanswered, the client times out by the kit's time-out.
    EXPECT_TRUE(RunUntil([&] { return c->getState() == net::NetConnection::State::TimedOut; }, 1000));
    EXPECT_EQ(c->record.calls.back(), "connectTerminated:");
}

TEST_F(KitTest, ASilentConnectionTimesOutOnBothSidesOnce) {
    TestConnection* serverSide = Connect();
    plat::Ref<TestConnection> held(serverSide);
    network.sever(kServerAddress, kClientAddress);
    EXPECT_TRUE(RunUntil([&] {
        return held->getState() == net::NetConnection::State::TimedOut &&
               clientConnection->getState() == net::NetConnection::State::TimedOut;
    }, 2000));
    Run(50);
    EXPECT_EQ(std::count(held->record.calls.begin(), held->record.calls.end(), "terminated:"), 1);
    EXPECT_EQ(std::count(clientConnection->record.calls.begin(), clientConnection->record.calls.end(), "terminated:"), 1);
    EXPECT_TRUE(server.getConnections().empty());
    EXPECT_TRUE(client.getConnections().empty());
}

TEST_F(KitTest, ADisconnectReasonReachesThePeer) {
    TestConnection* serverSide = Connect();
    plat::Ref<TestConnection> held(serverSide);
    clientConnection->disconnect("Gone home.");
    EXPECT_EQ(clientConnection->record.calls.back(), "terminated:Gone home.");
    EXPECT_TRUE(RunUntil([&] { return held->getState() == net::NetConnection::State::Disconnected; }));
    EXPECT_EQ(held->record.calls.back(), "terminated:Gone home.");
}

TEST_F(KitTest, EventsArriveOnceInPostingOrderAcrossMessages) {
    TestConnection* serverSide = Connect();
    constexpr uint32_t kCount = 2000;  // many messages' worth
    for (uint32_t i = 0; i < kCount; ++i) clientConnection->postNetEvent(new nettest::NumberEvent(i, "xy"));
    EXPECT_TRUE(RunUntil([&] { return serverSide->record.numbers.size() == kCount; }));
    for (uint32_t i = 0; i < kCount; ++i) ASSERT_EQ(serverSide->record.numbers[i], i);
    EXPECT_EQ(serverSide->eventsReceived(), kCount);
    // Not established: refused and freed.
    plat::Ref<TestConnection> idle(new TestConnection());
    EXPECT_FALSE(idle->postNetEvent(new nettest::NumberEvent(1)));
}

TEST_F(KitTest, InfoPacketsGoToTheHandlerWithTheirTypeConsumed) {
    const uint8_t info[] = {9, 'a', 'b'};
    const uint8_t low[] = {7, 'c'};
    const uint8_t high[] = {0x88, 'd'};
    EXPECT_TRUE(client.sendto(kServerAddress, info, sizeof info));
    EXPECT_TRUE(client.sendto(kServerAddress, low, sizeof low));
    EXPECT_TRUE(client.sendto(kServerAddress, high, sizeof high));
    std::vector<uint8_t> tooLong(net::kMaxDatagram, 9);
    EXPECT_FALSE(client.sendto(kServerAddress, tooLong.data(), tooLong.size()));
    Run(2);
    ASSERT_EQ(server.infos.size(), 1u);
    EXPECT_EQ(server.infos[0].first, 9);
    EXPECT_EQ(server.infos[0].second, "ab");
}

TEST_F(KitTest, ABroadcastGoesToTheDiscoveryList) {
    net::NetInterface third(network.makeTransport(), net::Address("IP:127.0.0.4:3307"));
    InfoInterface fourth(network.makeTransport(), net::Address("IP:127.0.0.5:3307"));
    client.setDiscoveryAddresses({kServerAddress, net::Address("IP:127.0.0.5")});
    const uint8_t info[] = {12};
    EXPECT_TRUE(client.sendto(net::Address("IP:broadcast:3307"), info, 1));
    Run(2);
    fourth.Tick();
    EXPECT_EQ(server.infos.size(), 1u);
    EXPECT_EQ(fourth.infos.size(), 1u);
}

class GhostTest : public KitTest {
protected:
    std::vector<std::unique_ptr<TestObject>> MakeObjects(int n) {
        std::vector<std::unique_ptr<TestObject>> out;
        for (int i = 0; i < n; ++i) {
            auto o = std::make_unique<TestObject>();
            o->id = uint32_t(i + 1);
            o->name = "marker" + std::to_string(i + 1);
            o->x = float(i);
            scope.inScope.push_back(o.get());
            out.push_back(std::move(o));
        }
        return out;
    }
    TestObject* GhostOf(uint32_t id) {
        auto* c = clientConnection.Get();
        for (uint32_t i = 0; i < net::kMaxGhosts; ++i) {
            auto* g = dynamic_cast<TestObject*>(c->resolveGhost(i));
            if (g && g->id == id) return g;
        }
        return nullptr;
    }
    // Hands a packet written by the test to the client as if the server had sent it on the
    // update channel, and lets the client read it.
    void ReceiveFromServer(const net::BitStream& s) {
        net::TransportEvent e;
        e.kind = net::TransportEvent::Kind::Message;
        e.peer = 1;
        e.address = kServerAddress;
        e.channel = net::kChannelUpdates;
        e.data.assign(s.getBuffer(), s.getBuffer() + s.getBytePosition());
        static_cast<net::FakeTransport&>(client.getTransport()).inject(e);
        client.checkIncomingPackets();
    }
};

TEST_F(GhostTest, AnObjectEnteringScopeIsGhostedWithEveryBitAndLeavingRemovesIt) {
    auto objects = MakeObjects(3);
    TestConnection* serverSide = Connect();
    ASSERT_TRUE(RunUntil([&] { return clientConnection->ghostCount() == 4; }));
    TestObject* ghost = GhostOf(2);
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->isGhost());
    EXPECT_EQ(ghost->name, "marker2");
    EXPECT_EQ(ghost->lastMaskRead, TestObject::kInitialBit | TestObject::kPositionBit);
    EXPECT_TRUE(RunUntil([&] { return serverSide->isGhostAvailable(objects[1].get()); }));

    // A later change carries only its bit; a mask of 0 sends nothing.
    const uint64_t before = serverSide->updatePacketsSent();
    Run(5);
    EXPECT_EQ(serverSide->updatePacketsSent(), before);
    objects[1]->move(4, 5, 6);
    ASSERT_TRUE(RunUntil([&] { return ghost->z == 6; }));
    EXPECT_EQ(ghost->lastMaskRead, TestObject::kPositionBit);

    // Out of scope: the ghost goes.
    const int removed = TestObject::s_GhostsRemoved;
    scope.inScope.erase(scope.inScope.begin() + 1);
    ASSERT_TRUE(RunUntil([&] { return GhostOf(2) == nullptr; }));
    EXPECT_EQ(TestObject::s_GhostsRemoved, removed + 1);
    EXPECT_EQ(objects[1]->ghostingConnectionCount(), 0u);

    // A destroyed parent's ghost goes too.
    scope.inScope.erase(scope.inScope.begin() + 1);
    objects[2].reset();
    ASSERT_TRUE(RunUntil([&] { return GhostOf(3) == nullptr; }));
}

TEST_F(GhostTest, ALostUpdateGivesItsBitsBackSoTheLatestStateArrives) {
    auto objects = MakeObjects(1);
    TestConnection* serverSide = Connect();
    ASSERT_TRUE(RunUntil([&] { return serverSide->isGhostAvailable(objects[0].get()); }));
    bool dropping = true;
    network.setDropFilter([&](const net::Address& from, const net::Address&, const std::vector<uint8_t>&) {
        return dropping && from == kServerAddress;
    });
    objects[0]->move(1, 1, 1);
    Run(3);
    objects[0]->move(2, 2, 2);  // no new bit: only the loss can bring it
    Run(3);
    dropping = false;
    TestObject* ghost = GhostOf(1);
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(RunUntil([&] { return ghost->x == 2; }, 300));
    EXPECT_GT(serverSide->updatePacketsLost(), 0u);
}

TEST_F(GhostTest, AThousandAndTwentyThreeObjectsAndTheScopeFitTheNextWaits) {
    auto objects = MakeObjects(1024);
    net::ClearLogLines();
    TestConnection* serverSide = Connect();
    ASSERT_TRUE(RunUntil([&] { return clientConnection->ghostCount() == 1024; }, 500));
    Run(10);
    EXPECT_EQ(clientConnection->ghostCount(), 1024u);
    EXPECT_EQ(serverSide->waitingObjectCount(), 1u);
    const auto lines = net::RecentLogLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("1024 ghosts") != std::string::npos; }),
              1);
    // One leaves: the one waiting takes its index.
    scope.inScope.erase(scope.inScope.begin());
    EXPECT_TRUE(RunUntil([&] { return GhostOf(1) == nullptr && GhostOf(1024) != nullptr; }, 200));
}

TEST_F(GhostTest, ObjectEventsGoToGhostsAndToParents) {
    auto objects = MakeObjects(2);
    TestConnection* serverSide = Connect();
    ASSERT_TRUE(RunUntil([&] { return serverSide->isGhostAvailable(objects[1].get()); }));
    objects[1]->postNetEvent(new nettest::ValueEvent(net::ObjectDirection::ToGhost, objects[1].get(), -5));
    ASSERT_TRUE(RunUntil([&] { return !clientConnection->record.objectCalls.empty(); }));
    EXPECT_EQ(clientConnection->record.objectCalls[0], (std::pair<uint32_t, int32_t>{2, -5}));

    TestObject* ghost = GhostOf(1);
    ASSERT_NE(ghost, nullptr);
    ghost->postNetEvent(new nettest::ParentValueEvent(ghost, 11));
    ASSERT_TRUE(RunUntil([&] { return !serverSide->record.objectCalls.empty(); }));
    EXPECT_EQ(serverSide->record.objectCalls[0], (std::pair<uint32_t, int32_t>{1, 11}));

    // The scope object is no TestObject: the class check runs nothing.
    clientConnection->postNetEvent(new nettest::ParentValueEvent(clientConnection->resolveGhost(0), 3));
    Run(5);
    EXPECT_EQ(serverSide->record.objectCalls.size(), 1u);
    EXPECT_TRUE(serverSide->isEstablished());
}

// An event to a ghost whose first update is still on its way waits for the ghost, and the events
// posted after it wait behind it; a ghost that never arrives holds them only for a while.
TEST_F(GhostTest, AnEventToAGhostOnItsWayWaitsForItAndOnlyForAWhile) {
    TestConnection* serverSide = Connect();
    bool dropping = true;
    network.setDropFilter([&](const net::Address& from, const net::Address&, const std::vector<uint8_t>&) {
        return dropping && from == kServerAddress;
    });
    auto objects = MakeObjects(2);
    Run(3);
    ASSERT_TRUE(serverSide->isGhostOnItsWay(objects[0].get()));
    serverSide->postNetEvent(new nettest::ValueEvent(net::ObjectDirection::ToGhost, objects[0].get(), 8));
    serverSide->postNetEvent(new nettest::NumberEvent(5));
    Run(30);
    EXPECT_TRUE(clientConnection->record.objectCalls.empty());
    EXPECT_TRUE(clientConnection->record.numbers.empty());
    dropping = false;
    ASSERT_TRUE(RunUntil([&] { return !clientConnection->record.numbers.empty(); }, 300));
    EXPECT_EQ(clientConnection->record.objectCalls, (std::vector<std::pair<uint32_t, int32_t>>{{1, 8}}));
    EXPECT_EQ(clientConnection->record.numbers, std::vector<uint32_t>{5});

    // The second object's ghost never arrives: after the bound its event runs nothing and the one
    // behind it goes on.
    dropping = true;
    scope.inScope.erase(scope.inScope.begin());
    auto late = MakeObjects(1);
    late[0]->id = 9;
    Run(3);
    ASSERT_TRUE(serverSide->isGhostOnItsWay(late[0].get()));
    net::ClearLogLines();
    serverSide->postNetEvent(new nettest::ValueEvent(net::ObjectDirection::ToGhost, late[0].get(), 4));
    serverSide->postNetEvent(new nettest::NumberEvent(6));
    Run(int(net::kMaxEventWaitMs / 10) - 10);
    EXPECT_EQ(clientConnection->record.numbers.size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return clientConnection->record.numbers.size() == 2; }, 100));
    EXPECT_EQ(clientConnection->record.numbers.back(), 6u);
    EXPECT_EQ(clientConnection->record.objectCalls.size(), 1u);
    const auto lines = net::RecentLogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("waited too long") != std::string::npos; }));
    EXPECT_TRUE(serverSide->isEstablished());
}

// A call written for a ghost whose kill then overtakes it (the call's first send lost and resent
// later, while the kill goes through on the update channel) still runs on that ghost, once and
// in order; a call written later for a new object that took the freed index runs on the new one,
// and the kept ghost's own call to its parent does not reach the new object.
TEST_F(GhostTest, ACallWhoseGhostsKillOvertakesItStillRunsOnThatGhostOnce) {
    auto objects = MakeObjects(1);
    TestConnection* serverSide = Connect();
    ASSERT_TRUE(RunUntil([&] { return serverSide->isGhostAvailable(objects[0].get()); }));
    TestObject* old = GhostOf(1);
    const uint32_t index = old->getGhostIndex();
    const int removed = TestObject::s_GhostsRemoved;
    network.holdOrdered(kServerAddress, kClientAddress, true);
    objects[0]->postNetEvent(new nettest::ValueEvent(net::ObjectDirection::ToGhost, objects[0].get(), 7));
    serverSide->postNetEvent(new nettest::NumberEvent(1));
    Run(1);
    ASSERT_EQ(serverSide->pendingEventCount(), 0u);  // written, its message held back
    // The object goes; its kill arrives first, and the index comes free on the server.
    scope.inScope.clear();
    objects[0].reset();
    ASSERT_TRUE(RunUntil([&] { return clientConnection->resolveGhost(index) == nullptr; }));
    auto next = MakeObjects(1);
    next[0]->id = 2;
    ASSERT_TRUE(RunUntil([&] { return serverSide->isGhostAvailable(next[0].get()); }));
    ASSERT_EQ(GhostOf(2)->getGhostIndex(), index);
    next[0]->postNetEvent(new nettest::ValueEvent(net::ObjectDirection::ToGhost, next[0].get(), 9));
    Run(3);
    EXPECT_TRUE(clientConnection->record.objectCalls.empty());
    EXPECT_EQ(TestObject::s_GhostsRemoved, removed);  // kept for the call written before its kill
    old->postNetEvent(new nettest::ParentValueEvent(old, 5));

    network.holdOrdered(kServerAddress, kClientAddress, false);
    ASSERT_TRUE(RunUntil([&] { return clientConnection->record.objectCalls.size() == 2; }));
    Run(10);
    EXPECT_EQ(clientConnection->record.objectCalls, (std::vector<std::pair<uint32_t, int32_t>>{{1, 7}, {2, 9}}));
    EXPECT_EQ(clientConnection->record.numbers, std::vector<uint32_t>{1});
    EXPECT_EQ(TestObject::s_GhostsRemoved, removed + 1);  // gone once its call had run
    EXPECT_EQ(clientConnection->ghostCount(), 2u);         // the scope and the new object
    EXPECT_EQ(GhostOf(2)->getGhostIndex(), index);
    EXPECT_TRUE(serverSide->record.objectCalls.empty());
    EXPECT_TRUE(serverSide->isEstablished());
}

// An object event posted on a second connection, which ghosts nothing, to an object the first
// connection ghosts: it waits for nothing, runs nothing and holds back nothing.
TEST_F(GhostTest, AnObjectEventOnAConnectionThatGhostsNothingWaitsForNothing) {
    auto objects = MakeObjects(1);
    TestConnection* ghosting = Connect();
    ASSERT_TRUE(RunUntil([&] { return ghosting->isGhostAvailable(objects[0].get()); }));
    nettest::g_Script.ghostFromServer = false;
    InfoInterface second(network.makeTransport(), net::Address("IP:127.0.0.4:3307"));
    plat::Ref<TestConnection> other(new TestConnection());
    ASSERT_TRUE(other->connect(&second, kServerAddress));
    const auto tick = [&](auto done) {
        return RunUntil([&] {
            second.Tick();
            return done();
        });
    };
    ASSERT_TRUE(tick([&] { return other->isEstablished() && server.getConnections().size() == 2; }));
    TestConnection* plain = nullptr;
    for (const auto& c : server.getConnections())
        if (c.Get() != ghosting) plain = static_cast<TestConnection*>(c.Get());
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->isGhostOnItsWay(objects[0].get()));
    plain->postNetEvent(new nettest::ValueEvent(net::ObjectDirection::ToGhost, objects[0].get(), 2));
    plain->postNetEvent(new nettest::NumberEvent(12));
    ASSERT_TRUE(tick([&] { return !other->record.numbers.empty(); }));
    EXPECT_EQ(other->record.numbers, std::vector<uint32_t>{12});
    EXPECT_TRUE(other->record.objectCalls.empty());
    other->disconnect("");
}

TEST_F(GhostTest, AnEventWhoseDirectionDoesNotFitDropsTheConnection) {
    auto objects = MakeObjects(1);
    TestConnection* serverSide = Connect();
    plat::Ref<TestConnection> held(serverSide);
    ASSERT_TRUE(RunUntil([&] { return serverSide->isGhostAvailable(objects[0].get()); }));
    // A to-ghost event from the client reaches a connection that receives no ghosts.
    clientConnection->postNetEvent(new nettest::ValueEvent(net::ObjectDirection::ToGhost, GhostOf(1), 1));
    ASSERT_TRUE(RunUntil([&] { return !held->isEstablished(); }));
    EXPECT_EQ(held->record.calls.back(), "terminated:Invalid Packet.");
    EXPECT_TRUE(RunUntil([&] { return !clientConnection->isEstablished(); }));
    EXPECT_EQ(clientConnection->record.calls.back(), "terminated:Invalid Packet.");
    EXPECT_EQ(clientConnection->ghostCount(), 0u);
}

TEST_F(GhostTest, APacketThatFailsLaterIsDroppedBeforeItsFirstEntryApplies) {
    auto objects = MakeObjects(1);
    TestConnection* serverSide = Connect();
    ASSERT_TRUE(RunUntil([&] { return serverSide->isGhostAvailable(objects[0].get()); }));
    TestObject* ghost = GhostOf(1);
    ASSERT_NE(ghost, nullptr);
    const uint32_t index = ghost->getGhostIndex();
    Run(3);
    client.checkIncomingPackets();  // nothing of the server's is left waiting

    // A good update of the ghost's position, then an update of an index that holds no ghost.
    net::BitStream s(200);
    s.writeFlag(false);  // no notice
    s.writeFlag(true);
    s.writeU32(1u << 16);  // a number well ahead of the last taken
    s.writeFlag(true);
    s.writeInt(index, net::kGhostIndexBits);
    s.writeFlag(false);  // no kill
    s.writeFlag(false);  // not new
    s.writeFlag(false);
    s.writeInt(98, 7);
    s.writeFlag(false);  // the object's own bits: no initial record, a position
    s.writeFlag(true);
    s.writeFloat(99);
    s.writeFloat(99);
    s.writeFloat(99);
    s.writeFlag(true);
    s.writeInt(900, net::kGhostIndexBits);
    s.writeFlag(false);
    s.writeFlag(false);  // not new, and nothing there
    s.writeFlag(false);
    s.writeInt(1, 7);
    s.writeFlag(false);
    s.writeFlag(false);

    ReceiveFromServer(s);
    EXPECT_FALSE(clientConnection->isEstablished());
    EXPECT_EQ(clientConnection->record.calls.back(), "terminated:Invalid Packet.");
    bool seen = false;
    for (const auto& [i, id, name, x, y, z] : clientConnection->record.ghostsAtEnd) {
        if (id == 1) {
            seen = true;
            EXPECT_EQ(x, 0.0f);  // the first entry was never applied
        }
    }
    EXPECT_TRUE(seen);
}

// A kill numbered far past the events this end has taken is no kill of the peer's: the packet is
// refused and the ghost is not kept waiting for events that will never come.
TEST_F(GhostTest, AKillNumberedFarPastTheEventsTakenIsRefused) {
    auto objects = MakeObjects(1);
    TestConnection* serverSide = Connect();
    ASSERT_TRUE(RunUntil([&] { return serverSide->isGhostAvailable(objects[0].get()); }));
    const uint32_t index = GhostOf(1)->getGhostIndex();
    Run(3);
    client.checkIncomingPackets();
    const int removed = TestObject::s_GhostsRemoved;

    net::BitStream s(100);
    s.writeFlag(false);  // no notice
    s.writeFlag(true);
    s.writeU32(1u << 16);
    s.writeFlag(true);
    s.writeInt(index, net::kGhostIndexBits);
    s.writeFlag(true);  // a kill
    s.writeU32(clientConnection->eventsReceived() + 2 + net::kMaxSequenceJump);
    s.writeFlag(false);
    ReceiveFromServer(s);
    EXPECT_FALSE(clientConnection->isEstablished());
    EXPECT_EQ(clientConnection->record.calls.back(), "terminated:Invalid Packet.");
    EXPECT_EQ(TestObject::s_GhostsRemoved, removed + 1);  // by the connection's end, not kept
    EXPECT_EQ(clientConnection->ghostCount(), 0u);
}

}  // namespace
