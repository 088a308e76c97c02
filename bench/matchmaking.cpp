// Matchmaking: the network kit's datagrams routed through the two queues and the matchmaking
// socket, against the same datagrams sent straight from the network kit's own socket (the
// floor), both timed in turn in each iteration on loopback; and a search on the lobby service
// over 1 to 1,000 registered sessions.
//
// Goals: routed cost per datagram within 1.5 times the floor's ("x_floor"); a search's cost per
// registered session flat or falling as sessions grow (at 1,000 at most 1.3 times at 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "Multiplayer/CMatchMakingInfo.h"
#include "Multiplayer/CPacketInteceptor.h"
#include "platform/matchmaking/LobbyServer.h"
#include "platform/matchmaking/MatchKit.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/RoutingSwitch.h"

namespace {

// A batch the receiving socket's buffer holds whole (200 of these overflow its default size).
constexpr int kBatch = 50;
constexpr size_t kDatagram = 512;

std::unique_ptr<mm::Kit> OpenKit(uint32_t ip) {
    auto kit = std::make_unique<mm::Kit>();
    kit->init(true);
    mm::NetStartParams params;
    params.bind = mm::Address(ip, 0);
    kit->netStart(params);
    kit->netPump();
    return kit;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_RoutedDatagrams(benchmark::State& state) {
    // Routed: the sender's network kit queues them (prefix in front), its matchmaker flushes
    // them through the matchmaking socket; the receiver's kit hands them to its interceptor,
    // which queues them for its network kit, which takes them without the prefix.
    auto sender = OpenKit(0x7F000001u);
    auto receiver = OpenKit(0x7F000001u);
    net::RoutingSwitch sendRouting, receiveRouting;
    sendRouting.setOn(true);
    receiveRouting.setOn(true);
    CPacketInteceptor out, in;
    out.SetQueues(&sendRouting.outgoing(), &sendRouting.incoming());
    out.SetKit(sender.get());
    in.SetQueues(&receiveRouting.outgoing(), &receiveRouting.incoming());
    receiver->registerInterceptor(&in);
    const mm::Address to = receiver->getSocket()->localAddress();
    const net::Address routedTo(to.ip, to.port);

    // The floor: the network kit's own socket sends the same datagrams to a plain socket.
    net::EnetTransport transport;
    transport.open(net::Address("IP:127.0.0.1:0"));
    mm::UdpSocket plain;
    plain.open(mm::Address(0x7F000001u, 0));
    const net::Address plainTo(0x7F000001u, plain.localAddress().port);

    std::vector<uint8_t> payload(kDatagram, 0x5A);
    std::vector<uint8_t> got;
    uint8_t buffer[1500];
    double routedSeconds = 0, floorSeconds = 0;
    int64_t routedLost = 0, floorLost = 0;
    for (auto _ : state) {
        auto a = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) sendRouting.send(routedTo, payload.data(), payload.size());
        out.FlushOutgoing();
        int taken = 0;
        for (int tries = 0; tries < 1000 && taken < kBatch; ++tries) {
            std::lock_guard hold(receiveRouting.incoming().mutex());
            receiver->receiveAndDispatchAll();
            net::Address from;
            while (receiveRouting.receive(from, got)) ++taken;
        }
        auto b = std::chrono::steady_clock::now();
        routedLost += kBatch - taken;
        for (int i = 0; i < kBatch; ++i) transport.sendRaw(plainTo, payload.data(), payload.size());
        int plainTaken = 0;
        mm::Address from;
        size_t size = 0;
        for (int tries = 0; tries < 100000 && plainTaken < kBatch; ++tries)
            while (plain.receive(from, buffer, sizeof buffer, size)) ++plainTaken;
        auto c = std::chrono::steady_clock::now();
        floorLost += kBatch - plainTaken;
        routedSeconds += Seconds(a, b);
        floorSeconds += Seconds(b, c);
    }
    const double n = double(state.iterations()) * kBatch;
    state.counters["routed_ns"] = routedSeconds / n * 1e9;
    state.counters["floor_ns"] = floorSeconds / n * 1e9;
    state.counters["x_floor"] = floorSeconds > 0 ? routedSeconds / floorSeconds : 0;
    state.counters["routed_lost"] = double(routedLost);
    state.counters["floor_lost"] = double(floorLost);
    state.SetItemsProcessed(int64_t(n));
}
BENCHMARK(BM_RoutedDatagrams)->Unit(benchmark::kMicrosecond);

void BM_LobbySearch(benchmark::State& state) {
    const int sessions = int(state.range(0));
    auto network = std::make_shared<mm::HeadlessNetwork>();
    mm::LobbyServer service(std::make_unique<mm::HeadlessSocket>(network));
    std::vector<uint8_t> lastAnswer;
    uint32_t ticket = 0;
    service.setSendHook([&](const mm::Address&, const std::vector<uint8_t>& bytes) {
        lastAnswer = bytes;
        if (bytes.size() >= 10 && bytes[1] == uint8_t(mm::Kind::AuthReply))
            ticket = uint32_t(bytes[6]) | uint32_t(bytes[7]) << 8 | uint32_t(bytes[8]) << 16 | uint32_t(bytes[9]) << 24;
    });
    uint32_t request = 1;
    const auto connect = [&](const mm::Address& who) {
        mm::Writer auth(mm::Kind::Auth, request++);
        auth.u32(83);
        service.handle(who, auth.bytes.data(), auth.bytes.size());
        mm::Writer c(mm::Kind::Connect, request++);
        c.u32(ticket);
        service.handle(who, c.bytes.data(), c.bytes.size());
    };
    CMatchMakingInfo info;
    info.SetFromHost(83, std::make_shared<const mm::Address>(0x7F000002u, 3074), 2, 0, 10, 10, "Benedek", 30,
                     "Lv_Greywater", 1);
    for (int i = 0; i < sessions; ++i) {
        const mm::Address host(0x7F000100u + uint32_t(i / 20), 3074);
        if (i % 20 == 0) connect(host);
        info.setAllDirty();
        mm::TypedBuffer description;
        info.serialize(description);
        mm::Writer create(mm::Kind::Create, request++);
        create.u16(uint16_t(description.bytes().size()));
        create.raw(description.bytes().data(), description.bytes().size());
        service.handle(host, create.bytes.data(), create.bytes.size());
    }
    const mm::Address client(0x7F000003u, 3074);
    connect(client);
    for (auto _ : state) {
        mm::Writer find(mm::Kind::Find, request++);
        find.u32(25);
        find.u32(1);
        service.handle(client, find.bytes.data(), find.bytes.size());
        benchmark::DoNotOptimize(lastAnswer.data());
    }
    state.counters["sessions"] = double(service.sessionCount());
    state.counters["ns_per_session"] = benchmark::Counter(double(state.iterations()) * sessions,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LobbySearch)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
