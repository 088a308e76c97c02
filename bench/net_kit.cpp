// The network kit on real sockets over loopback: one server ghosting 200 moving objects to each
// of 2 to 32 clients, with 20 events a second on every connection, ticked 30 times a (simulated)
// second. Per connection: the server's CPU per tick and its bytes per second, flat from 2 to 32
// connections (the 32 run prints its ratio to the 2 run); beside it, a bare sendto loop sending
// the same number and size of datagrams (the floor), whose run prints the kit's CPU against it,
// and the bytes on the wire against the game's payload alone (what the objects and events wrote).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/net/BitStream.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/GhostConnection.h"
#include "platform/net/NetInterface.h"
#include "platform/os/Os.h"

namespace {

constexpr int kObjects = 200;
constexpr int kTicksPerSecond = 30;
constexpr int kEventsPerSecond = 20;

uint64_t g_PayloadBits = 0;  // what the objects and events wrote

// This clock advances only while the calling thread runs, so sleeps and other threads add nothing,
// while the time the kernel spends in this thread's socket calls is included.
double ThreadCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

class BenchObject : public net::NetObject {
    NET_DECLARE_CLASS(BenchObject)
public:
    float x = 0, y = 0, z = 0;
    BenchObject() { setGhostable(true); }
    uint32_t packUpdate(net::GhostConnection*, uint32_t mask, net::BitStream* s) override {
        // The count is taken as a difference of bit positions, so it covers the flag as well as
        // the three floats, and an update without a position still counts its flag.
        const size_t start = s->getBitPosition();
        if (s->writeFlag(mask & 2)) {
            s->writeFloat(x);
            s->writeFloat(y);
            s->writeFloat(z);
        }
        g_PayloadBits += s->getBitPosition() - start;
        return 0;
    }
    // Reads must mirror packUpdate in order and in the flag test, or everything after this object
    // in the stream is read from the wrong bit.
    void unpackUpdate(net::GhostConnection*, net::BitStream* s) override {
        if (s->readFlag()) {
            x = s->readFloat();
            y = s->readFloat();
            z = s->readFloat();
        }
    }
};

// Raw pointers into the running benchmark's own objects. Every server connection's scope query
// walks this list, so it is refilled for each run.
std::vector<BenchObject*> g_World;

class BenchScope : public net::NetObject {
    NET_DECLARE_CLASS(BenchScope)
public:
    BenchScope() { setGhostable(true); }
    void performScopeQuery(net::GhostConnection* c) override {
        // The scope object puts itself in scope too, which is why a client is complete at kObjects
        // + 1 ghosts, 201 rather than 200.
        c->objectInScope(this);
        for (BenchObject* o : g_World) c->objectInScope(o);
    }
};

class BenchEvent : public net::NetEvent {
    NET_DECLARE_CLASS(BenchEvent)
public:
    uint32_t a = 0;
    float b = 0;
    void pack(net::NetConnection*, net::BitStream* s) override {
        s->writeU32(a);
        s->writeFloat(b);
        // A 32-bit integer and a 32-bit float: the size is fixed, so it is added as a constant
        // instead of measured.
        g_PayloadBits += 64;
    }
    void unpack(net::NetConnection*, net::BitStream* s) override {
        a = s->readU32();
        b = s->readFloat();
    }
    void process(net::NetConnection*) override {}
};

class BenchConnection : public net::GhostConnection {
    NET_DECLARE_CLASS(BenchConnection)
public:
    std::unique_ptr<BenchScope> scope;
    // Runs on both ends of a link. The initiating client only agrees to receive ghosts; the
    // accepting end makes its own scope object and sets it before ghosting is activated. The
    // connection owns that scope object, so each client is served through a separate one.
    void onConnectionEstablished() override {
        if (isInitiator()) {
            setGhostTo(true);
            return;
        }
        scope = std::make_unique<BenchScope>();
        setGhostFrom(true);
        setScopeObject(scope.get());
        activateGhosting();
    }
};

NET_IMPLEMENT_NETOBJECT(BenchObject);
NET_IMPLEMENT_NETOBJECT(BenchScope);
NET_IMPLEMENT_NETEVENT(BenchEvent);
NET_IMPLEMENT_NETCONNECTION(BenchConnection);

struct KitResult {
    double cpuPerTickPerConnection = 0;
    double bytesPerConnectionPerSecond = 0;
    double datagramsPerTick = 0;
    double bytesPerDatagram = 0;
    double payloadRatio = 0;
};
// Keyed by connection count. The 32 run reads the entry of the 2 run, and BM_SendtoFloor takes its
// datagram count and size from here, so the kit's runs have to come first.
std::map<int, KitResult> g_Results;

void BM_NetKit(benchmark::State& state) {
    const int connections = int(state.range(0));
    std::vector<std::unique_ptr<BenchObject>> objects;
    g_World.clear();
    for (int i = 0; i < kObjects; ++i) {
        objects.push_back(std::make_unique<BenchObject>());
        g_World.push_back(objects.back().get());
    }
    auto serverTransport = std::make_unique<net::EnetTransport>();
    // Ownership moves into the server on the next line; this pointer stays behind to read the
    // transport's send counters.
    net::EnetTransport* enet = serverTransport.get();
    // Port 0 lets the system choose a free port, so clients must ask getBoundAddress for the real
    // one.
    net::NetInterface server(std::move(serverTransport), net::Address("IP:127.0.0.2:0"));
    server.setAllowsConnections(true);
    std::vector<std::unique_ptr<net::NetInterface>> clients;
    std::vector<plat::Ref<BenchConnection>> links;
    for (int i = 0; i < connections; ++i) {
        clients.push_back(std::make_unique<net::NetInterface>(net::Address("IP:127.0.0.3:0")));
        links.emplace_back(new BenchConnection());
        links.back()->connect(clients.back().get(), server.getBoundAddress());
    }
    auto tickAll = [&] {
        server.Tick();
        for (auto& c : clients) c->Tick();
    };
    auto ready = [&] {
        if (int(server.getConnections().size()) != connections) return false;
        for (auto& l : links) {
            if (!l->isEstablished() || l->ghostCount() != size_t(kObjects + 1)) return false;
        }
        return true;
    };
    // Both ends share this thread, so connecting needs alternate ticks of server and clients. The
    // wait ends after 20000 rounds, at least 20 seconds of sleeping.
    for (int i = 0; i < 20000 && !ready(); ++i) {
        tickAll();
        plat::SleepMilliseconds(1);
    }
    if (!ready()) {
        state.SkipWithError("the clients did not connect and receive their ghosts");
        return;
    }
    // Baselines are taken once every ghost has arrived, so the handshake and the first full
    // ghosting stay out of the figures.
    const uint64_t bytes0 = enet->bytesSent(), datagrams0 = enet->datagramsSent();
    g_PayloadBits = 0;
    double cpu = 0;
    int64_t tick = 0;
    for (auto _ : state) {
        ++tick;
        for (BenchObject* o : g_World) {
            o->x += 0.25f;
            o->z = float(tick);
            // Bit 2 is the one packUpdate tests before it writes the position.
            o->setMaskBits(2);
        }
        // The difference of two rounded-down totals spreads 20 events over 30 ticks without drift:
        // tick 1 gives 0 - 0 = 0, tick 2 gives 1 - 0 = 1, tick 3 gives 2 - 1 = 1, then the pattern
        // repeats.
        const int64_t due = tick * kEventsPerSecond / kTicksPerSecond - (tick - 1) * kEventsPerSecond / kTicksPerSecond;
        for (const auto& c : server.getConnections()) {
            for (int64_t e = 0; e < due; ++e) c->postNetEvent(new BenchEvent());
        }
        // Only the server's tick is timed; moving the objects, posting the events and ticking the
        // clients fall outside.
        const double start = ThreadCpuSeconds();
        server.Tick();
        cpu += ThreadCpuSeconds() - start;
        for (auto& c : clients) c->Tick();
    }
    const double ticks = double(tick);
    const double bytes = double(enet->bytesSent() - bytes0), datagrams = double(enet->datagramsSent() - datagrams0);
    KitResult r;
    r.cpuPerTickPerConnection = cpu / ticks / connections;
    // Seconds here are simulated: 300 ticks count as 10 seconds however fast the loop ran.
    r.bytesPerConnectionPerSecond = bytes / ticks * kTicksPerSecond / connections;
    r.datagramsPerTick = datagrams / ticks;
    r.bytesPerDatagram = datagrams > 0 ? bytes / datagrams : 0;
    r.payloadRatio = g_PayloadBits > 0 ? bytes / (double(g_PayloadBits) / 8) : 0;
    g_Results[connections] = r;
    state.counters["us_cpu_per_tick_per_conn"] = r.cpuPerTickPerConnection * 1e6;
    state.counters["bytes_per_conn_per_s"] = r.bytesPerConnectionPerSecond;
    state.counters["wire_per_payload"] = r.payloadRatio;
    // The count test matters because operator[] would insert a zeroed result for a 2 run that was
    // filtered out, and the ratios would divide by it.
    if (connections == 32 && g_Results.count(2)) {
        state.counters["cpu_32_vs_2"] = r.cpuPerTickPerConnection / g_Results[2].cpuPerTickPerConnection;
        state.counters["bytes_32_vs_2"] = r.bytesPerConnectionPerSecond / g_Results[2].bytesPerConnectionPerSecond;
    }
    g_World.clear();
}
BENCHMARK(BM_NetKit)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Iterations(300)->Unit(benchmark::kMicrosecond);

// The floor: the same number of datagrams of the same size per tick, sent with sendto alone.
void BM_SendtoFloor(benchmark::State& state) {
    const int connections = int(state.range(0));
    if (!g_Results.count(connections)) {
        state.SkipWithError("run with the kit's benchmark first");
        return;
    }
    const KitResult kit = g_Results[connections];
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int sink = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(0x7F000003u);
    socklen_t len = sizeof to;
    ::bind(sink, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::getsockname(sink, reinterpret_cast<sockaddr*>(&to), &len);
    // The average size is cut to whole bytes, and kept at 1 or more.
    std::vector<uint8_t> datagram(size_t(kit.bytesPerDatagram) > 0 ? size_t(kit.bytesPerDatagram) : 1, 0x5A);
    double owed = 0, cpu = 0;
    int64_t ticks = 0;
    uint8_t drain[2048];
    for (auto _ : state) {
        // The fraction carries over: at 2.5 datagrams a tick, the loop sends 2, then 3, then 2
        // again.
        owed += kit.datagramsPerTick;
        const double start = ThreadCpuSeconds();
        for (; owed >= 1; owed -= 1)
            ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        cpu += ThreadCpuSeconds() - start;
        // Emptying the sink outside the timed span keeps its receive buffer from filling up;
        // MSG_DONTWAIT makes recv fail instead of block once nothing is left.
        while (::recv(sink, drain, sizeof drain, MSG_DONTWAIT) > 0) {
        }
        ++ticks;
    }
    ::close(fd);
    ::close(sink);
    const double floorPerConnection = cpu / double(ticks) / connections;
    state.counters["us_cpu_per_tick_per_conn"] = floorPerConnection * 1e6;
    state.counters["kit_cpu_vs_floor"] = floorPerConnection > 0 ? kit.cpuPerTickPerConnection / floorPerConnection : 0;
    state.counters["kit_wire_per_payload"] = kit.payloadRatio;
}
BENCHMARK(BM_SendtoFloor)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
