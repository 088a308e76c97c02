// The multiplayer games' per-frame work on the network kit's in-process fake: the server's
// update with 2 to 32 connected players (per player it should stay flat), the raw-message queue
// against a plain copy of the same bytes (the floor), and server records from 1 to 1,000
// servers into a client's list (per record it should stay flat).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Multiplayer/MessageQueue.h"
#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/ServerRecord.h"
#include "platform/net/FakeTransport.h"
#include "platform/net/NetClass.h"

namespace {

// Adds nothing to the kit's plain connection, so the joiners bring no game code of their own and
// the time measured stays on the server's side.
class BenchLink : public net::NetConnection {
    NET_DECLARE_CLASS(BenchLink)
};
NET_IMPLEMENT_NETCONNECTION(BenchLink);

const net::Address kServer("IP:127.0.0.2:3307");

// Connects the joiners first, untimed, then times one joiner's report together with the server
// update that handles it. The clients' own ticks and the fake clock are kept out of the timing.
void BM_ServerUpdate(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    net::FakeNetwork network;
    // Not deleted in this function: DestroyMultiplayerGames at the end takes the game down.
    auto* game = new MultiplayerServerGame;
    game->StartHosting(std::make_unique<MultiplayerNetInterface>(MultiplayerNetInterface::kServer,
                                                                 network.makeTransport(), kServer));
    std::vector<std::unique_ptr<MultiplayerNetInterface>> clients;
    std::vector<plat::Ref<BenchLink>> links;
    for (int i = 0; i < players; ++i) {
        clients.push_back(std::make_unique<MultiplayerNetInterface>(
            MultiplayerNetInterface::kClient, network.makeTransport(),
            net::Address(0x7F000010u + uint32_t(i), 3307)));
        clients.back()->RequestJoin(kServer);
        links.push_back(plat::Ref<BenchLink>(new BenchLink));
        links.back()->connect(clients.back().get(), kServer);
    }
    // Stops as soon as every joiner has a connection, and after 100 rounds at the latest, which is
    // one second on the fake clock.
    for (int i = 0; i < 100 && game->GetNetInterface()->getConnections().size() < size_t(players); ++i) {
        for (auto& c : clients) c->Tick();
        game->Update();
        network.advance(10);
    }
    for (const auto& c : game->GetNetInterface()->getConnections()) game->BindLinkToSlot(c.Get(), "Bench");
    game->SetRoundStarted(true);
    size_t frame = 0;
    for (auto _ : state) {
        // One joiner a frame reports its ping, which the server passes on to every other player.
        const size_t reporter = frame++ % size_t(players);
        clients[reporter]->SendPlayerValue(40, uint8_t(reporter + 2), kServer);
        game->Update();
        // The clients must still tick to take in what the server sent, but that is their work and
        // not the server's, so the timer is stopped for it.
        state.PauseTiming();
        for (auto& c : clients) c->Tick();
        network.advance(10);
        state.ResumeTiming();
    }
    // A rate that is then inverted gives seconds per player per update: 1,000 iterations with 8
    // players in 0.04 s show as 0.04 / 8,000, or 5 microseconds.
    state.counters["per_player"] =
        benchmark::Counter(double(state.iterations()) * players, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    links.clear();
    DestroyMultiplayerGames();
}
BENCHMARK(BM_ServerUpdate)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Arg(32);

// Each push is followed by its pop, so the queue never holds more than one message here. The
// popped bytes are copied out because Pop returns a pointer and a length, and the floor makes the
// same second copy.
void BM_QueuePushPop(benchmark::State& state) {
    MessageQueue queue;
    queue.Init(200, 1512);
    std::vector<uint8_t> message(40, 7), out(1512);
    for (auto _ : state) {
        queue.Push(message.data(), int64_t(message.size()));
        size_t length = 0;
        const uint8_t* b = queue.Pop(&length);
        std::memcpy(out.data(), b, length);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_QueuePushPop);

// The same 40 bytes copied in and out with no queue around them. DoNotOptimize between the copies
// keeps the compiler from folding them into one.
void BM_QueueFloorMemcpy(benchmark::State& state) {
    std::vector<uint8_t> message(40, 7), slot(1512), out(1512);
    for (auto _ : state) {
        std::memcpy(slot.data(), message.data(), message.size());
        benchmark::DoNotOptimize(slot.data());
        std::memcpy(out.data(), slot.data(), message.size());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_QueueFloorMemcpy);

void BM_ServerRecords(benchmark::State& state) {
    const int servers = static_cast<int>(state.range(0));
    net::FakeNetwork network;
    auto transport = network.makeTransport();
    // Taken before the transport is moved into the client: moving a unique_ptr hands over
    // ownership but leaves the object where it is, so this pointer still reaches it.
    net::FakeTransport* inject = transport.get();
    MultiplayerNetInterface client(MultiplayerNetInterface::kClient, std::move(transport),
                                   net::Address("IP:127.0.0.3:3307"));
    ServerRecord record;
    record.serverName = "Bench";
    const auto bytes = record.Encode();
    for (auto _ : state) {
        state.PauseTiming();
        // Empties the list each time, so every iteration adds the records afresh instead of
        // meeting those of the iteration before.
        client.ClearServerList();
        for (int i = 0; i < servers; ++i) {
            net::TransportEvent e;
            e.kind = net::TransportEvent::Kind::Connectionless;
            e.address = net::Address(0x7F000100u + uint32_t(i), 3307);
            e.data.assign(bytes.begin(), bytes.end());
            inject->inject(std::move(e));
        }
        state.ResumeTiming();
        // The only timed call: it takes in all the events injected above.
        client.checkIncomingPackets();
    }
    state.counters["per_record"] =
        benchmark::Counter(double(state.iterations()) * servers, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ServerRecords)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
