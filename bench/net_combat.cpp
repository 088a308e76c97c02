// Players shooting each other through the host on the network kit's in-process fake: 2 to 32
// players (the host's and 1 to 31 joiners), each firing 11 shots a second and hitting another
// player with each. A joiner's shot goes up its player's ghost as the fire call and the hit
// report; the host applies both and sends the fire call and the victim's health to every client.
// Per player: the bytes the host sends a second and the host's CPU per update (every joiner hears
// every player's shots, so per player and per shooter is what stays flat from 2 to 32; the 32
// run prints its ratio to the 2 run). Beside it the floor: bare kit connections
// carrying the same number of events of the same sizes both ways; its run prints the game
// against it (the aim: within 1.3 times).
#include <benchmark/benchmark.h>

#include <time.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerLink.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "bench/NetBenchPlayers.h"
#include "core/Abstract.h"
#include "platform/net/BitStream.h"
#include "platform/net/FakeTransport.h"
#include "platform/net/GhostConnection.h"
#include "platform/net/NetEvent.h"
#include "platform/net/NetInterface.h"

namespace {

using netbench::Gunner;
using netbench::kShotsPerSecond;
using netbench::kUpdatesPerSecond;
using netbench::ShotsDue;
using netbench::ThreadCpuSeconds;

constexpr int kUpdates = 300;
constexpr uint32_t kFrameMs = 33;
// What each call's arguments take: the fire call (flags, type), the hit report and the health
// (an amount, a three-value position vector, an id).
constexpr int kFireBits = 16;
constexpr int kHitBits = 32 + 8 + 3 * 16 + 32;

const net::Address kServer("IP:127.0.0.2:3307");

net::Address ClientAddress(int i) { return net::Address(0x7F000100u + uint32_t(i), 3307); }




struct Result {
    double cpuPerPlayerPerUpdate = 0;  // seconds
    double bytesPerPlayerPerSecond = 0;
    // The events the host sent and received per update, for the floor to repeat.
    double fireDown = 0, hitDown = 0, fireUp = 0, hitUp = 0;
};
std::map<int, Result> g_Game, g_Floor;

void TapServer(net::FakeNetwork& network, uint64_t& bytes) {
    network.setTap([&bytes](const net::Address& from, const net::Address&, uint8_t, const std::vector<uint8_t>& data) {
        if (from == kServer) bytes += data.size();
    });
}

void Report(benchmark::State& state, std::map<int, Result>& results, const Result& r) {
    const int players = int(state.range(0));
    results[players] = r;
    state.counters["us_cpu_per_player"] = r.cpuPerPlayerPerUpdate * 1e6;
    state.counters["bytes_per_player_per_s"] = r.bytesPerPlayerPerSecond;
    // Every joiner hears every player's shots: per player and shooter is what stays flat.
    state.counters["bytes_per_player_per_shooter"] = r.bytesPerPlayerPerSecond / players;
    state.counters["us_cpu_per_player_per_shooter"] = r.cpuPerPlayerPerUpdate * 1e6 / players;
    const auto two = results.find(2);
    if (players != 2 && two != results.end()) {
        state.counters["cpu_vs_2"] = r.cpuPerPlayerPerUpdate / two->second.cpuPerPlayerPerUpdate;
        state.counters["bytes_vs_2"] = r.bytesPerPlayerPerSecond / two->second.bytesPerPlayerPerSecond;
    }
}

void BM_GameCombat(benchmark::State& state) {
    const int players = int(state.range(0)), clients = players - 1;
    netbench::Gunners gunners;
    MultiplayerHost host;
    netbench::SetUpPlayers(gunners, players, "Gunner Tarrow", host);
    net::FakeNetwork network;
    uint64_t sent = 0;
    TapServer(network, sent);
    auto* game = new MultiplayerServerGame;
    MultiplayerSettings settings;
    settings.maxPlayers = 32;
    game->SetSettings(settings);
    game->AddHostSlot("Tarrow");
    game->StartHosting(std::make_unique<MultiplayerNetInterface>(MultiplayerNetInterface::kServer,
                                                                 network.makeTransport(), kServer));
    Gunner& own = *gunners[0];
    game->InsertNetEntity(&own);
    own.CreateNetObject(0, own.GetSerialNumber(), 0, 1);
    own.GetNetObject()->SetPlayerId(1);
    std::vector<std::unique_ptr<net::NetInterface>> ins;
    std::vector<plat::Ref<MultiplayerLink>> links;
    for (int i = 0; i < clients; ++i) {
        ins.push_back(std::make_unique<net::NetInterface>(network.makeTransport(), ClientAddress(i)));
        links.emplace_back(new MultiplayerLink);
        links.back()->SetPlayerName("Tarrow " + std::to_string(i + 2));
        links.back()->connect(ins.back().get(), kServer);
    }
    auto frame = [&] {
        game->Update();
        for (auto& in : ins) in->Tick();
        network.advance(kFrameMs);
    };
    // Each joiner's own player's ghost, through which it reports.
    std::vector<MultiplayerNetObject*> ownGhosts(size_t(clients), nullptr);
    auto ready = [&] { return netbench::AllJoined(*game, links, gunners, ownGhosts); };
    for (int i = 0; i < 5000 && !ready(); ++i) frame();
    if (!ready()) {
        state.SkipWithError("the joiners did not join and receive every player");
    } else {
        for (int i = 0; i < 20; ++i) frame();
        sent = 0;
        double cpu = 0;
        int64_t n = 0;
        int64_t shots = 0;
        const std::vector<int16_t> at = {64, 0, -64};
        for (auto _ : state) {
            ++n;
            const int due = ShotsDue(n);
            for (int s = 0; s < due; ++s) {
                // The host's own player: its fire and the victim's health go straight down.
                own.GetNetObject()->rpcPlayerFireToClient(0x10, 5);
                if (MultiplayerNetObject* victim = game->GetPlayerNetObject(2))
                    victim->rpcAIPlayer_ApplyDamage2Client(0.9f, at, 1);
                // Each joiner reports its shot and its hit on the next player.
                for (int i = 0; i < clients; ++i) {
                    const int32_t id = links[size_t(i)]->GetPlayerId();
                    ownGhosts[size_t(i)]->rpcPlayerFireToServer(0x10, 5);
                    ownGhosts[size_t(i)]->rpcAIPlayer_ApplyDamage2Server(0.001f, at, id % players + 1);
                }
                ++shots;
            }
            for (auto& in : ins) in->Tick();
            const double start = ThreadCpuSeconds();
            game->Update();
            cpu += ThreadCpuSeconds() - start;
            network.advance(kFrameMs);
        }
        Result r;
        r.cpuPerPlayerPerUpdate = cpu / double(n) / players;
        r.bytesPerPlayerPerSecond = double(sent) / double(n) * kUpdatesPerSecond / clients;
        // Down: every player's fire and health to every joiner; up: each joiner's two calls.
        const double perUpdate = double(shots) / double(n);
        r.fireDown = r.hitDown = perUpdate * players;
        r.fireUp = r.hitUp = perUpdate;
        Report(state, g_Game, r);
        state.counters["shots_applied"] = double(gunners[1]->shots);
    }
    links.clear();
    ins.clear();
    DestroyMultiplayerGames();
    for (auto& g : gunners) {
        g->DeleteNetObject();
        g->SetNetGhost(nullptr);
    }
    network.setTap(nullptr);
    SetMultiplayerHost({});
}

// ---- The floor: bare events of the same sizes --------------------------------------------

class BareShot : public net::NetEvent {
    NET_DECLARE_CLASS(BareShot)
public:
    BareShot() = default;
    explicit BareShot(int bits) : m_Bits(bits) {}
    void pack(net::NetConnection*, net::BitStream* s) override {
        s->writeInt(uint32_t(m_Bits), 8);
        for (int b = 0; b < m_Bits; b += 8) s->writeInt(0x5A, 8);
    }
    void unpack(net::NetConnection*, net::BitStream* s) override {
        m_Bits = int(s->readInt(8));
        for (int b = 0; b < m_Bits; b += 8) s->readInt(8);
    }
    void process(net::NetConnection*) override {}

private:
    int m_Bits = 0;
};
NET_IMPLEMENT_NETEVENT(BareShot);

class BareSeat : public net::GhostConnection {
    NET_DECLARE_CLASS(BareSeat)
};
NET_IMPLEMENT_NETCONNECTION(BareSeat);

void BM_BareEventsFloor(benchmark::State& state) {
    const int players = int(state.range(0)), clients = players - 1;
    const auto game = g_Game.find(players);
    if (game == g_Game.end()) {
        state.SkipWithError("run with the game's benchmark first");
        return;
    }
    net::FakeNetwork network;
    uint64_t sent = 0;
    TapServer(network, sent);
    net::NetInterface server(network.makeTransport(), kServer);
    server.setAllowsConnections(true);
    std::vector<std::unique_ptr<net::NetInterface>> ins;
    std::vector<plat::Ref<BareSeat>> seats;
    for (int i = 0; i < clients; ++i) {
        ins.push_back(std::make_unique<net::NetInterface>(network.makeTransport(), ClientAddress(i)));
        seats.emplace_back(new BareSeat);
        seats.back()->connect(ins.back().get(), kServer);
    }
    auto frame = [&] {
        server.Tick();
        for (auto& in : ins) in->Tick();
        network.advance(kFrameMs);
    };
    auto ready = [&] {
        if (int(server.getConnections().size()) != clients) return false;
        for (auto& s : seats)
            if (!s->isEstablished()) return false;
        return true;
    };
    for (int i = 0; i < 5000 && !ready(); ++i) frame();
    if (!ready()) {
        state.SkipWithError("the bare connections did not connect");
    } else {
        for (int i = 0; i < 20; ++i) frame();
        sent = 0;
        double cpu = 0, owedDown = 0, owedUp = 0;
        int64_t n = 0;
        const Result& g = game->second;
        for (auto _ : state) {
            ++n;
            owedUp += g.fireUp;
            for (; owedUp >= 1; owedUp -= 1)
                for (auto& s : seats) {
                    s->postNetEvent(new BareShot(kFireBits));
                    s->postNetEvent(new BareShot(kHitBits));
                }
            for (auto& in : ins) in->Tick();
            const double start = ThreadCpuSeconds();
            owedDown += g.fireDown;
            for (; owedDown >= 1; owedDown -= 1)
                for (const auto& c : server.getConnections()) {
                    c->postNetEvent(new BareShot(kFireBits));
                    c->postNetEvent(new BareShot(kHitBits));
                }
            server.Tick();
            cpu += ThreadCpuSeconds() - start;
            network.advance(kFrameMs);
        }
        Result r;
        r.cpuPerPlayerPerUpdate = cpu / double(n) / players;
        r.bytesPerPlayerPerSecond = double(sent) / double(n) * kUpdatesPerSecond / clients;
        Report(state, g_Floor, r);
        state.counters["game_cpu_vs_floor"] = g.cpuPerPlayerPerUpdate / r.cpuPerPlayerPerUpdate;
        state.counters["game_bytes_vs_floor"] = g.bytesPerPlayerPerSecond / r.bytesPerPlayerPerSecond;
    }
    seats.clear();
    ins.clear();
    network.setTap(nullptr);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int players : {2, 4, 8, 16, 32}) b->Arg(players);
    b->Iterations(kUpdates)->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_GameCombat)->Apply(Sizes);
BENCHMARK(BM_BareEventsFloor)->Apply(Sizes);

}  // namespace
