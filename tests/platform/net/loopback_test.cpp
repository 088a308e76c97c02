// The kit on real sockets over loopback: ENet underneath, the seeded fault relay between the
// two ends, and two processes. Every address is on 127.0.0.0/8 and every port the system's
// choice; every wait is on the kit's own state, bounded in count.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "platform/net/EnetTransport.h"
#include "platform/net/FaultRelay.h"
#include "platform/net/NetConfig.h"
#include "platform/net/NetInterface.h"
#include "platform/net/NetLog.h"
#include "platform/net/NetSettings.h"
#include "platform/os/Os.h"
#include "tests/platform/net/NetTestClasses.h"

namespace {

using nettest::TestConnection;
using nettest::TestObject;

// Loss, reorder and dup are chances from 0 to 1, and loss 1.0 cuts the link completely. Without
// dmin and dmax nothing is delayed, and the seed fixes which datagrams are hit.
net::FaultSettings Faults(uint32_t seed, double loss, double reorder, double dup, uint32_t dmin = 0, uint32_t dmax = 0) {
    net::FaultSettings f;
    f.enabled = true;
    f.seed = seed;
    f.loss = loss;
    f.reorder = reorder;
    f.duplicate = dup;
    f.delayMinMs = dmin;
    f.delayMaxMs = dmax;
    return f;
}

// A lossy link is slow to get through, and a process starved by a loaded machine can go quiet for
// longer than a game keeps a silent peer: the test waits on delivery, not on the clock.
void KeepPeersWhileStarved(net::NetInterface& i) {
    // Any other transport makes the cast null and is left as it is. The silent-peer test must not
    // call this, since it waits for the very timeout that is raised here.
    if (auto* t = dynamic_cast<net::EnetTransport*>(&i.getTransport())) t->setPeerTimeouts(600000, 600000);
}

// Ticks everything given until the condition holds, at most `limit` rounds of about 1 ms.
bool Pump(const std::vector<std::function<void()>>& steps, const std::function<bool()>& done, int limit) {
    // The condition is looked at before the steps, so one that already holds costs no tick. The
    // steps run in the order given, which callers use to pass a datagram from one end through the
    // relay to the other within a round.
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        for (const auto& step : steps) step();
        plat::SleepMilliseconds(1);
    }
    // The last round's steps have not been checked yet, so what they brought about still counts.
    return done();
}

// Binds a UDP socket and reports through `bound` where it really sits, since port 0 leaves the
// choice to the system. net::Address keeps host byte order, hence the conversions both ways. The
// caller closes the descriptor; a failed bind gives -1 and leaves `bound` untouched.
int UdpSocket(const net::Address& bind, net::Address& bound) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_addr.s_addr = htonl(bind.netNum);
    s.sin_port = htons(bind.port);
    socklen_t len = sizeof s;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&s), sizeof s) != 0) return -1;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&s), &len);
    bound = net::Address(ntohl(s.sin_addr.s_addr), ntohs(s.sin_port));
    return fd;
}

// Runs 200 one-byte datagrams through a relay and returns what it decided for each. The sink is
// never read: it only gives the relay somewhere to send, and the decisions are what gets compared.
std::vector<net::FaultRelay::Decision> TraceOf(uint32_t seed) {
    net::Address sinkAddress, sourceAddress;
    const int sink = UdpSocket(net::Address("IP:127.0.0.6:0"), sinkAddress);
    const int source = UdpSocket(net::Address("IP:127.0.0.5:0"), sourceAddress);
    net::FaultRelay relay(Faults(seed, 0.2, 0.2, 0.05, 0, 3), net::Address("IP:127.0.0.4:0"), sinkAddress);
    EXPECT_TRUE(relay.isOpen());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(relay.frontAddress().netNum);
    to.sin_port = htons(relay.frontAddress().port);
    for (int i = 0; i < 200; ++i) {
        const uint8_t byte = uint8_t(i);
        ::sendto(source, &byte, 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // Both halves are needed: a trace of 200 means every datagram has been decided on, and a held
    // count of 0 means the delayed ones have left too. The result is not checked here; the
    // caller's size check shows whether the wait ran out.
    Pump({[&] { relay.Pump(); }}, [&] { return relay.trace().size() == 200 && relay.heldCount() == 0; }, 2000);
    ::close(sink);
    ::close(source);
    return relay.trace();
}

TEST(FaultRelayTest, TheSameSeedGivesTheSameTrace) {
    const auto a = TraceOf(7), b = TraceOf(7), c = TraceOf(8);
    ASSERT_EQ(a.size(), 200u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Equal traces alone would also come from a relay that does nothing. At a chance of 0.2 about
    // 40 of 200 should be lost, and at 0.05 about 10 doubled, so these bounds sit well below what
    // any working seed is likely to give.
    int lost = 0, dup = 0, reordered = 0;
    for (const auto& d : a) lost += d.lost, dup += d.duplicated, reordered += d.reordered;
    EXPECT_GT(lost, 10);
    EXPECT_GT(reordered, 10);
    EXPECT_GT(dup, 0);
}

TEST(FaultRelayTest, TheFaultSettingReads) {
    net::FaultSettings f;
    EXPECT_TRUE(net::ParseFaultSettings("seed=7,loss=0.1,reorder=0.1,dup=0.02,delay=10-80ms", f));
    EXPECT_EQ(f.seed, 7u);
    EXPECT_DOUBLE_EQ(f.loss, 0.1);
    EXPECT_DOUBLE_EQ(f.duplicate, 0.02);
    EXPECT_EQ(f.delayMinMs, 10u);
    EXPECT_EQ(f.delayMaxMs, 80u);
    // The same f has just been filled by a good string, so this also shows that a refused one
    // leaves the faults off. A chance above 1 is refused, and so is a delay range whose low end
    // exceeds its high end.
    EXPECT_FALSE(net::ParseFaultSettings("loss=2", f));
    EXPECT_FALSE(f.enabled);
    EXPECT_FALSE(net::ParseFaultSettings("delay=80-10ms", f));
}

// The script and the scope are globals shared with the test classes, so each test starts from a
// fresh script and its own scope. A test may therefore change the script without passing the
// change on to the next.
class LoopbackTest : public ::testing::Test {
protected:
    LoopbackTest() {
        nettest::g_Script = nettest::Script();
        nettest::g_Scope = &scope;
    }
    // The body runs before the members are destroyed, so the global never points at a dead scope.
    ~LoopbackTest() override { nettest::g_Scope = nullptr; }
    nettest::TestScope scope;
};

TEST_F(LoopbackTest, OrderedEventsAndGhostStatesSurviveTheFaultRelay) {
    net::NetInterface server(net::Address("IP:127.0.0.2:0"));
    net::NetInterface client(net::Address("IP:127.0.0.3:0"));
    ASSERT_TRUE(server.isOpen());
    ASSERT_TRUE(client.isOpen());
    KeepPeersWhileStarved(server);
    KeepPeersWhileStarved(client);
    server.setAllowsConnections(true);
    // The client connects to the relay's front address and the relay passes traffic on to the
    // server, so events going one way and ghosts coming the other both meet the faults.
    net::FaultRelay relay(Faults(7, 0.2, 0.2, 0.05, 0, 4), net::Address("IP:127.0.0.4:0"), server.getBoundAddress());
    ASSERT_TRUE(relay.isOpen());

    std::vector<std::unique_ptr<TestObject>> objects;
    for (int i = 0; i < 50; ++i) {
        objects.push_back(std::make_unique<TestObject>());
        // Ids run from 1 to 50 and travel with the object; they are how a ghost is matched to its
        // original later, whatever index it was given.
        objects.back()->id = uint32_t(i + 1);
        scope.inScope.push_back(objects.back().get());
    }
    plat::Ref<TestConnection> c(new TestConnection());
    ASSERT_TRUE(c->connect(&client, relay.frontAddress()));
    // The relay is pumped after each end's tick, so a datagram with no delay can reach the server,
    // and the answer can start back, within one round.
    const std::vector<std::function<void()>> steps = {[&] { client.Tick(); }, [&] { relay.Pump(); },
                                                      [&] { server.Tick(); }, [&] { relay.Pump(); }};
    // The two ends do not finish connecting at the same moment. Waiting for the server's list as
    // well makes the [0] below valid.
    ASSERT_TRUE(Pump(steps, [&] { return c->isEstablished() && !server.getConnections().empty(); }, 20000));
    // Held, so that a connection the server drops (a peer starved past its timeout on a loaded
    // machine) fails the waits below instead of leaving them reading a deleted object.
    plat::Ref<net::NetConnection> serverRef = server.getConnections()[0];
    // The cast is unchecked: it relies on the server making a TestConnection for whoever connects.
    auto* serverSide = static_cast<TestConnection*>(serverRef.Get());

    constexpr uint32_t kEvents = 10000;
    uint32_t posted = 0;
    int round = 0;
    const bool done = Pump(
        {[&] {
             // Post in batches and keep the objects moving while the events travel.
             for (int k = 0; k < 100 && posted < kEvents; ++k) c->postNetEvent(new nettest::NumberEvent(posted++));
             // The round that posts the last batch moves nothing. With 100 events a round, posting
             // takes 100 rounds and `round` stops at 99, so object 1 comes to rest at (99, 1,
             // 198).
             if (posted < kEvents) {
                 ++round;
                 for (auto& o : objects) o->move(float(round), float(o->id), float(round * 2));
             }
         },
         steps[0], steps[1], steps[2], steps[3]},
        [&] { return serverSide->record.numbers.size() == kEvents; }, 60000);
    ASSERT_TRUE(done) << serverSide->record.numbers.size() << " events arrived; client state "
                      << int(c->getState()) << ", server state " << int(serverSide->getState()) << ", pending "
                      << c->pendingEventCount();
    // A right count could still hide a doubled event and a missing one. Number i at index i for
    // the whole run rules out loss, repeats and changes of order together.
    for (uint32_t i = 0; i < kEvents; ++i) ASSERT_EQ(serverSide->record.numbers[i], i) << "at " << i;

    // The objects stand still; their ghosts come to the last state.
    auto agree = [&] {
        // Each object needs a ghost with its id and exactly its position; one missing or stale
        // ghost fails the round and Pump tries again. The scan goes over the indices because they
        // need not follow the ids, and the cast skips empty slots and other classes. Exact
        // comparison works because the coordinates are small whole numbers.
        for (auto& o : objects) {
            TestObject* g = nullptr;
            for (uint32_t i = 0; i < net::kMaxGhosts && !g; ++i) {
                auto* t = dynamic_cast<TestObject*>(c->resolveGhost(i));
                if (t && t->id == o->id) g = t;
            }
            if (!g || g->x != o->x || g->y != o->y || g->z != o->z) return false;
        }
        return true;
    };
    EXPECT_TRUE(Pump(steps, agree, 20000));
    // Shows that the server's side noticed lost updates, so the agreement above was reached by
    // recovering from loss and not by a link that happened to be clean.
    EXPECT_GT(serverSide->updatePacketsLost(), 0u);
    EXPECT_TRUE(serverSide->isEstablished());
}

TEST_F(LoopbackTest, ASilentPeerTimesOutOnBothSides) {
    net::NetInterface server(net::Address("IP:127.0.0.2:0"));
    net::NetInterface client(net::Address("IP:127.0.0.3:0"));
    server.setAllowsConnections(true);
    // The relay starts without faults so that the connection can form; the loss is switched on
    // only once both ends are up.
    net::FaultRelay relay(Faults(3, 0, 0, 0), net::Address("IP:127.0.0.4:0"), server.getBoundAddress());
    plat::Ref<TestConnection> c(new TestConnection());
    ASSERT_TRUE(c->connect(&client, relay.frontAddress()));
    const std::vector<std::function<void()>> steps = {[&] { client.Tick(); }, [&] { relay.Pump(); },
                                                      [&] { server.Tick(); }, [&] { relay.Pump(); }};
    ASSERT_TRUE(Pump(steps, [&] { return c->isEstablished() && !server.getConnections().empty(); }, 20000));
    // The reference keeps the connection readable after the server lets it go, which the timeout
    // is about to cause.
    plat::Ref<net::NetConnection> serverSide = server.getConnections()[0];
    relay.setFaults(Faults(3, 1.0, 0, 0));  // from now on nothing gets through
    ASSERT_TRUE(Pump(steps, [&] {
        return c->getState() == net::NetConnection::State::TimedOut &&
               serverSide->getState() == net::NetConnection::State::TimedOut;
    }, 30000));
    EXPECT_EQ(c->record.calls.back(), "terminated:");
    auto* s = static_cast<TestConnection*>(serverSide.Get());
    // The end must be reported once: further ticks after the timeout must not report it again.
    EXPECT_EQ(std::count(s->record.calls.begin(), s->record.calls.end(), "terminated:"), 1);
}

// A message lost again and again is still resent at least once a second, so an ordered channel
// held behind it moves on soon after the link comes back (ENet alone doubles the wait at every
// loss: a second and a half after ten sends even on loopback).
TEST_F(LoopbackTest, AMessageLostManyTimesIsResentWithinTheBound) {
    // Set before any connection exists. The fixture's constructor puts the script back for the
    // next test.
    nettest::g_Script.ghostFromServer = false;
    net::NetInterface server(net::Address("IP:127.0.0.2:0"));
    net::NetInterface client(net::Address("IP:127.0.0.3:0"));
    // The link stays dead until the message has been sent ten times, and a peer timeout in that
    // time would end the connection. The last check of the test relies on this too.
    KeepPeersWhileStarved(server);
    KeepPeersWhileStarved(client);
    server.setAllowsConnections(true);
    net::FaultRelay relay(Faults(4, 0, 0, 0), net::Address("IP:127.0.0.4:0"), server.getBoundAddress());
    plat::Ref<TestConnection> c(new TestConnection());
    ASSERT_TRUE(c->connect(&client, relay.frontAddress()));
    const std::vector<std::function<void()>> steps = {[&] { client.Tick(); }, [&] { relay.Pump(); },
                                                      [&] { server.Tick(); }, [&] { relay.Pump(); }};
    ASSERT_TRUE(Pump(steps, [&] { return c->isEstablished() && !server.getConnections().empty(); }, 20000));
    plat::Ref<net::NetConnection> serverRef = server.getConnections()[0];
    auto* serverSide = static_cast<TestConnection*>(serverRef.Get());
    auto& transport = static_cast<net::EnetTransport&>(client.getTransport());

    relay.setFaults(Faults(4, 1.0, 0, 0));  // nothing gets through
    c->postNetEvent(new nettest::NumberEvent(41));
    // Waits for a number of sends, not for a time, so the interval check below covers a message
    // that really was lost again and again.
    ASSERT_TRUE(Pump(steps, [&] { return transport.resendState().mostSends >= 10; }, 20000));
    EXPECT_LE(transport.resendState().longestIntervalMs, net::kMaxResendBoundMs);
    relay.setFaults(Faults(4, 0, 0, 0));
    ASSERT_TRUE(Pump(steps, [&] { return !serverSide->record.numbers.empty(); }, 20000));
    // Comparing the whole list also shows that the many sends came to a single delivery.
    EXPECT_EQ(serverSide->record.numbers, std::vector<uint32_t>{41});
    EXPECT_TRUE(c->isEstablished());
}

TEST_F(LoopbackTest, AnInterfaceWithFaultsConnectsThroughARelayOfItsOwn) {
    nettest::g_Script.ghostFromServer = false;
    net::NetInterface server(net::Address("IP:127.0.0.2:0"));
    net::NetInterface client(net::Address("IP:127.0.0.3:0"));
    server.setAllowsConnections(true);
    net::FaultSettings faults;
    ASSERT_TRUE(net::ParseFaultSettings("seed=5,loss=0.1,reorder=0.1,dup=0.05,delay=0-2ms", faults));
    // Must come before the connect, which is where the relay is set up and logged.
    client.setFaults(faults);
    net::ClearLogLines();
    plat::Ref<TestConnection> c(new TestConnection());
    ASSERT_TRUE(c->connect(&client, server.getBoundAddress()));
    // The connection reports the server's address, not the relay's, so the detour stays hidden
    // from its user.
    EXPECT_EQ(c->getNetAddress(), server.getBoundAddress());
    const auto lines = net::RecentLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("fault relay"), std::string::npos);
    // There is no relay step here: ticking the two interfaces has to be enough to move the relay's
    // traffic.
    const std::vector<std::function<void()>> steps = {[&] { client.Tick(); }, [&] { server.Tick(); }};
    ASSERT_TRUE(Pump(steps, [&] { return c->isEstablished() && !server.getConnections().empty(); }, 20000));
    for (uint32_t i = 0; i < 200; ++i) c->postNetEvent(new nettest::NumberEvent(i));
    plat::Ref<net::NetConnection> serverRef = server.getConnections()[0];
    auto* serverSide = static_cast<TestConnection*>(serverRef.Get());
    ASSERT_TRUE(Pump(steps, [&] { return serverSide->record.numbers.size() == 200; }, 30000));
    EXPECT_EQ(serverSide->record.numbers.back(), 199u);
}

// A second game given the address of one running: the probe says so, as the interface would
// (which opens nothing there), and the address is free again once the first has gone.
TEST(NetBindTest, AnAddressHeldByAnotherInterfaceCannotBeBoundUntilItIsLetGo) {
    auto holder = std::make_unique<net::NetInterface>(net::Address("IP:127.0.0.41:0"));
    ASSERT_TRUE(holder->isOpen());
    // The holder asked for port 0, so the address to collide with is known only after it is bound.
    const net::Address held = holder->getBoundAddress();
    net::ClearLogLines();
    EXPECT_FALSE(net::NetInterface::CanBind(held));
    const auto lines = net::RecentLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Network: cannot bind " + held.toString());
    EXPECT_FALSE(net::NetInterface(held).isOpen());
    // The probe holds nothing after it: the holder is alone on the address.
    holder.reset();
    // The probe must give the address back before it returns, or the interface opened on the next
    // line would fail.
    EXPECT_TRUE(net::NetInterface::CanBind(held));
    EXPECT_TRUE(net::NetInterface(held).isOpen());
}

TEST(NetSettingsTest, BindAndDiscoveryAddressesRead) {
    const net::Address fallback("IP:any:3307");
    ::setenv(net::kBindVariable, "IP:127.0.0.9", 1);
    // An address without a port takes the fallback's, here 3307. A value that cannot be read gives
    // way to the fallback as a whole, as does an unset variable.
    EXPECT_EQ(net::BindAddress(fallback), net::Address("IP:127.0.0.9:3307"));
    ::setenv(net::kBindVariable, "nowhere", 1);
    EXPECT_EQ(net::BindAddress(fallback), fallback);
    ::unsetenv(net::kBindVariable);
    EXPECT_EQ(net::BindAddress(fallback), fallback);
    // Comma, semicolon and space all separate entries. Of the four, "bad" is dropped and the rest
    // keep their order; a missing port reads as 0, and the "IP:" prefix may be left out.
    const auto list = net::ParseAddressList("IP:127.0.0.2:3307, IP:127.0.0.3;bad 127.0.0.4:9");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1], net::Address("IP:127.0.0.3:0"));
    EXPECT_EQ(list[2].port, 9);
}

// The server of the two-process test: answers one client, ghosts one object, sends its events
// back doubled, and ends when the client has gone. Its exit code tells what it saw.
int RunServerProcess(int reportFd) {
    // Runs in the forked child, so pointing the global at this scope does not touch the parent's
    // fixture.
    nettest::TestScope scope;
    nettest::g_Scope = &scope;
    TestObject marker;
    marker.id = 42;
    marker.name = "Quillon Ash";
    marker.move(1, 2, 3);
    scope.inScope.push_back(&marker);
    net::NetInterface server(net::Address("IP:127.0.0.2:0"));
    // Exit codes: 10 the interface did not open, 11 the port could not be reported, 12 no client
    // came, 13 the connection did not end with the client's own words, 14 the number of answers
    // was not 100.
    if (!server.isOpen()) return 10;
    server.setAllowsConnections(true);
    const uint16_t port = server.getBoundAddress().port;
    // Written only once the server is bound and accepts connections, since the parent connects as
    // soon as it has read the port.
    if (::write(reportFd, &port, sizeof port) != sizeof port) return 11;
    plat::Ref<TestConnection> seen;
    size_t answered = 0;
    for (int i = 0; i < 20000; ++i) {
        server.Tick();
        // Taken once and held, so the record can still be read after the server drops the
        // connection.
        if (!seen && !server.getConnections().empty())
            seen = plat::Ref<TestConnection>(static_cast<TestConnection*>(server.getConnections()[0].Get()));
        if (seen) {
            // `answered` carries over between rounds, so each number is answered once, in order of
            // arrival: 7 goes back as 14. Nothing is posted once the connection is no longer
            // established.
            while (answered < seen->record.numbers.size() && seen->isEstablished())
                seen->postNetEvent(new nettest::NumberEvent(seen->record.numbers[answered++] * 2));
            if (seen->getState() == net::NetConnection::State::Disconnected) break;
        }
        plat::SleepMilliseconds(1);
    }
    if (!seen) return 12;
    if (seen->record.calls.back() != "terminated:Done.") return 13;
    return answered == 100 ? 0 : 14;
}

TEST_F(LoopbackTest, TwoProcessesConnectExchangeEventsAndGhostsAndDisconnect) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The fork comes before the client interface is made, so the child inherits none of its
    // sockets.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it never returns into the test runner or runs the
    // parent's cleanup and exit handlers a second time.
    if (child == 0) {
        ::close(fds[0]);
        ::_exit(RunServerProcess(fds[1]));
    }
    ::close(fds[1]);
    uint16_t port = 0;
    // Blocks until the child has reported. The parent has closed its own write end, so a child
    // that dies early makes this read return 0 and fail instead of waiting for ever.
    ASSERT_EQ(::read(fds[0], &port, sizeof port), ssize_t(sizeof port));
    ::close(fds[0]);

    net::NetInterface client(net::Address("IP:127.0.0.3:0"));
    plat::Ref<TestConnection> c(new TestConnection());
    ASSERT_TRUE(c->connect(&client, net::Address(0x7F000002u, port)));
    TestObject* ghost = nullptr;
    ASSERT_TRUE(Pump({[&] { client.Tick(); }}, [&] {
        // The index the marker gets is not assumed: 1 is tried, then 0. The pointer is set inside
        // the condition so that the checks below use the ghost that was found.
        ghost = c->isEstablished() ? dynamic_cast<TestObject*>(c->resolveGhost(1)) : nullptr;
        if (!ghost) ghost = c->isEstablished() ? dynamic_cast<TestObject*>(c->resolveGhost(0)) : nullptr;
        return ghost != nullptr;
    }, 20000));
    EXPECT_EQ(ghost->name, "Quillon Ash");
    EXPECT_EQ(ghost->z, 3);
    for (uint32_t i = 0; i < 100; ++i) c->postNetEvent(new nettest::NumberEvent(i));
    ASSERT_TRUE(Pump({[&] { client.Tick(); }}, [&] { return c->record.numbers.size() == 100; }, 20000));
    for (uint32_t i = 0; i < 100; ++i) EXPECT_EQ(c->record.numbers[i], i * 2);
    c->disconnect("Done.");
    for (int i = 0; i < 50; ++i) client.Tick();  // the close goes out
    int status = 0;
    // Waits without a limit of its own; the child's loop ends by itself after 20000 rounds at
    // most.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this has to hold before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
