// The routing switch: the kit's datagrams through two 200-slot queues behind 0x3D 0x2D, and two
// ENet interfaces that reach each other through nothing else.
#include <gtest/gtest.h>

#include <functional>

#include "platform/net/NetInterface.h"
#include "platform/net/RoutingSwitch.h"
#include "platform/os/Os.h"
#include "tests/platform/net/NetTestClasses.h"

namespace {

// Exercises net::RoutingSwitch first on its own, then under one NetInterface, then between two. A
// datagram given to send waits in the outgoing queue behind a 2-byte prefix, and one put into the
// incoming queue comes out of receive stripped of it. The tests stand in for the other socket:
// they read outgoing slots and fill incoming ones by hand. RoutingInterface keeps what Tick
// delivers as pairs of sender and body. Turning the switch on empties both queues, so it has to
// come before the traffic a test wants to count.
class RoutingInterface : public net::NetInterface {
public:
    using net::NetInterface::NetInterface;
    std::vector<std::pair<net::Address, std::string>> infos;
    // The type arrives apart from the stream, so it is put back as the first character of the
    // body. Whole bytes are read after it; a rest of fewer than 8 bits is left out.
    void handleInfoPacket(const net::Address& from, uint8_t type, net::BitStream* s) override {
        std::string body(1, char(type));
        while (s->bitsLeft() >= 8) body += char(s->readInt(8));
        infos.push_back({from, body});
    }
};

TEST(RoutingSwitchTest, QueuesBehindThePrefixAndDeliversWithoutIt) {
    net::RoutingSwitch routing;
    routing.setOn(true);
    const net::Address peer("IP:192.168.0.5:3074");
    const uint8_t datagram[] = {1, 2, 3};
    ASSERT_TRUE(routing.send(peer, datagram, 3));
    net::PacketQueue::Slot& slot = routing.outgoing().slot(0);
    ASSERT_TRUE(slot.filled);
    // Two prefix bytes plus three of payload give 5, which puts the last payload byte, 3, at index
    // 4.
    EXPECT_EQ(slot.length, 5u);
    EXPECT_EQ(slot.data[0], 0x3D);
    EXPECT_EQ(slot.data[1], 0x2D);
    EXPECT_EQ(slot.data[4], 3);
    EXPECT_EQ(slot.address, peer);

    const uint8_t in[] = {0x3D, 0x2D, 9, 8};
    const uint8_t one[] = {0x3D};
    ASSERT_TRUE(routing.incoming().put(peer, one, 1));
    ASSERT_TRUE(routing.incoming().put(peer, in, 4));
    net::Address from;
    std::vector<uint8_t> out;
    // A datagram too short for the prefix still uses up its slot and returns true with nothing in
    // out. Only false means that the queue is empty, so a caller has to test the return value and
    // not the size.
    ASSERT_TRUE(routing.receive(from, out));
    EXPECT_TRUE(out.empty());  // under 2 bytes: nothing
    ASSERT_TRUE(routing.receive(from, out));
    EXPECT_EQ(from, peer);
    EXPECT_EQ(out, (std::vector<uint8_t>{9, 8}));
    EXPECT_FALSE(routing.receive(from, out));
}

TEST(RoutingSwitchTest, AFullQueueDropsAndLongDatagramsAreRefused) {
    net::RoutingSwitch routing;
    routing.setOn(true);
    const uint8_t b = 1;
    for (int i = 0; i < net::kRouteSlots; ++i) ASSERT_TRUE(routing.send(net::Address("IP:10.0.0.1:1"), &b, 1));
    EXPECT_FALSE(routing.send(net::Address("IP:10.0.0.1:1"), &b, 1));
    EXPECT_EQ(routing.outgoing().filledCount(), net::kRouteSlots);

    routing.setOn(true);  // on again: every slot free
    // The limit itself is accepted and one byte more is refused. The queues were just emptied, so
    // a refusal here can come only from the length.
    std::vector<uint8_t> longest(net::kMaxRoutedDatagram, 7), tooLong(net::kMaxRoutedDatagram + 1, 7);
    EXPECT_TRUE(routing.send(net::Address("IP:10.0.0.1:1"), longest.data(), longest.size()));
    EXPECT_FALSE(routing.send(net::Address("IP:10.0.0.1:1"), tooLong.data(), tooLong.size()));
    // put has a limit of its own, kMaxDatagram, which holds for bytes that never passed through
    // send.
    std::vector<uint8_t> slotTooLong(net::kMaxDatagram + 1, 7);
    EXPECT_FALSE(routing.incoming().put(net::Address("IP:10.0.0.1:1"), slotTooLong.data(), slotTooLong.size()));
}

TEST(RoutingSwitchTest, OffLeavesTheQueuesAndOnAgainClearsThem) {
    net::RoutingSwitch routing;
    routing.setOn(true);
    const uint8_t b = 1;
    routing.send(net::Address("IP:10.0.0.1:1"), &b, 1);
    routing.incoming().put(net::Address("IP:10.0.0.1:1"), &b, 1);
    // Switching off keeps one datagram in each queue; it is the next switching on that drops them.
    routing.setOn(false);
    EXPECT_FALSE(routing.isOn());
    EXPECT_EQ(routing.outgoing().filledCount(), 1);
    EXPECT_EQ(routing.incoming().filledCount(), 1);
    routing.setOn(true);
    EXPECT_EQ(routing.outgoing().filledCount(), 0);
    EXPECT_EQ(routing.incoming().filledCount(), 0);
}

TEST(RoutingSwitchTest, AnInterfaceSendsAndReceivesInfoPacketsThroughTheQueues) {
    // Port 0 lets the system pick a free port, so test runs do not collide.
    RoutingInterface a(net::Address("IP:127.0.0.2:0"));
    ASSERT_TRUE(a.isOpen());
    net::RoutingSwitch& routing = *a.getRouting();
    routing.setOn(true);
    const uint8_t info[] = {12, 'q'};
    ASSERT_TRUE(a.sendto(net::Address("IP:192.168.0.5:3074"), info, 2));
    ASSERT_EQ(routing.outgoing().filledCount(), 1);
    const net::PacketQueue::Slot& sent = routing.outgoing().slot(0);
    EXPECT_EQ(sent.data[0], 0x3D);
    EXPECT_EQ(sent.data[1], 0x2D);
    EXPECT_EQ(sent.address, net::Address("IP:192.168.0.5:3074"));

    // What the other socket hands in: the datagram as the peer's kit sent it, prefix included.
    {
        // The lock is held for the put alone and is let go at the end of the block, before Tick
        // takes the datagram out.
        std::lock_guard lock(routing.incoming().mutex());
        routing.incoming().put(net::Address("IP:192.168.0.5:3074"), sent.data, sent.length);
    }
    a.Tick();
    ASSERT_EQ(a.infos.size(), 1u);
    EXPECT_EQ(a.infos[0].first, net::Address("IP:192.168.0.5:3074"));
    // The body is the type 12, written \x0c, and then the 'q'. The hex escape stops there because
    // q is not a hex digit.
    EXPECT_EQ(a.infos[0].second, "\x0cq");
}

// Carries every filled outgoing slot of one interface into the other's incoming queue, as the
// two matchmaking sockets would, from the sender's public address.
void Carry(net::RoutingSwitch& from, const net::Address& fromPublic, net::RoutingSwitch& to, const net::Address& toPublic) {
    // scoped_lock takes both mutexes without risk of deadlock, whichever order another caller
    // uses.
    std::scoped_lock lock(from.outgoing().mutex(), to.incoming().mutex());
    for (int i = 0; i < net::PacketQueue::size(); ++i) {
        net::PacketQueue::Slot& s = from.outgoing().slot(i);
        if (!s.filled) continue;
        // A datagram for some other address is dropped, since its slot is freed all the same. The
        // result of put is ignored too, so a full incoming queue loses the datagram, as a real
        // network may.
        if (s.address == toPublic) to.incoming().put(fromPublic, s.data, s.length);
        s.filled = false;
    }
}

TEST(RoutingSwitchTest, TwoInterfacesConnectThroughTheQueuesAlone) {
    nettest::g_Script = nettest::Script();
    nettest::g_Script.ghostFromServer = false;
    net::NetInterface server(net::Address("IP:127.0.0.2:0"));
    net::NetInterface client(net::Address("IP:127.0.0.3:0"));
    server.setAllowsConnections(true);
    server.getRouting()->setOn(true);
    client.getRouting()->setOn(true);
    const net::Address serverPublic("IP:10.20.0.1:3074"), clientPublic("IP:10.20.0.2:3074");

    plat::Ref<nettest::TestConnection> c(new nettest::TestConnection());
    ASSERT_TRUE(c->connect(&client, serverPublic));
    // The order lets a client's datagram reach the server within one step, while the server's
    // answer waits in the client's queue until the next step.
    auto step = [&] {
        client.Tick();
        Carry(*client.getRouting(), clientPublic, *server.getRouting(), serverPublic);
        server.Tick();
        Carry(*server.getRouting(), serverPublic, *client.getRouting(), clientPublic);
    };
    // Both ends are awaited, because one may be ready before the other. With 1 ms of sleep in each
    // round, giving up takes at least 5 seconds.
    for (int i = 0; i < 5000 && !(c->isEstablished() && !server.getConnections().empty()); ++i) {
        step();
        plat::SleepMilliseconds(1);
    }
    ASSERT_TRUE(c->isEstablished());
    ASSERT_EQ(server.getConnections().size(), 1u);
    plat::Ref<net::NetConnection> serverRef = server.getConnections()[0];  // outlives a dropped connection
    // The cast holds only while the server builds its end as a TestConnection too.
    auto* serverSide = static_cast<nettest::TestConnection*>(serverRef.Get());
    // Each end knows the other by the public address that Carry stamped on the datagrams, not by
    // the 127.0.0.x address it is bound to.
    EXPECT_EQ(serverSide->getNetAddress(), clientPublic);
    EXPECT_EQ(c->getNetAddress(), serverPublic);
    for (uint32_t i = 0; i < 50; ++i) c->postNetEvent(new nettest::NumberEvent(i));
    for (int i = 0; i < 5000 && serverSide->record.numbers.size() < 50; ++i) {
        step();
        plat::SleepMilliseconds(1);
    }
    ASSERT_EQ(serverSide->record.numbers.size(), 50u);
    EXPECT_EQ(serverSide->record.numbers.back(), 49u);
}

}  // namespace
