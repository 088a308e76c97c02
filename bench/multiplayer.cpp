// A deathmatch on real sockets over loopback: a host and 1 to 31 joiners (2 to 32 players), each
// joiner on its own address of 127.0.0.0/8 with its own ENet host, for 60 s of game time at 30
// updates a second. Every player moves each update and fires 11 shots a second, each a hit on the
// next player; a joiner's shot goes up its player's ghost as the fire call and the hit report,
// the host applies both and sends the fire call and the victim's health to every client, and the
// moving players' positions go to every client as ghost updates.
//
// Measured on the host: the bytes it sends and receives per player per second, its CPU per
// server update (its own thread's clock: the joiners run on the same thread but outside the
// measured span) and the wall time of its updates (p50, p99). Per player the bytes and CPU grow
// with the number of players (every joiner hears every player's shots and moves), so the run
// also prints them per player and other player, which is what stays flat; the 32 run prints its
// ratio to the 2 run.
//
// The floor, in the same run: a bare `sendto` loop sending, update by update, as many datagrams
// of the same sizes as the host sent (captured from the game's run) to the same addresses; the
// game's CPU against it (the aim: within 3 times).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
#include "platform/net/EnetTransport.h"
#include "platform/net/NetInterface.h"

namespace {

using netbench::Gunner;
using netbench::kShotsPerSecond;
using netbench::kUpdatesPerSecond;
using netbench::ShotsDue;
using netbench::ThreadCpuSeconds;

constexpr int kUpdates = 60 * kUpdatesPerSecond;

// The host on 127.0.0.70, joiner i on 127.0.0.(71 + i); the system picks the ports.
net::Address HostAddress() { return net::Address(0x7F000046u, 0); }
net::Address JoinerAddress(int i) { return net::Address(0x7F000047u + uint32_t(i), 0); }

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}



// What the host sent in one update, for the floor to repeat.
struct Sent {
    uint32_t datagrams = 0;
    uint64_t bytes = 0;
};

struct Result {
    double cpuPerUpdate = 0;  // seconds
    double bytesSentPerPlayerPerSecond = 0;
    double bytesReceivedPerPlayerPerSecond = 0;
    double p50 = 0, p99 = 0;  // seconds
    std::vector<Sent> sent;
    std::vector<net::Address> joiners;
};
std::map<int, Result> g_Game;

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void BM_HostedDeathmatch(benchmark::State& state) {
    const int players = int(state.range(0)), clients = players - 1;
    netbench::Gunners fighters;
    MultiplayerHost host;
    netbench::SetUpPlayers(fighters, players, "Fenwick Ardle", host);
    auto* game = new MultiplayerServerGame;
    MultiplayerSettings settings;
    settings.maxPlayers = 32;
    game->SetSettings(settings);
    game->AddHostSlot("Ardle");
    game->StartHosting(HostAddress());
    MultiplayerNetInterface* hostInterface = game->GetNetInterface();
    auto* hostTransport = hostInterface ? dynamic_cast<net::EnetTransport*>(&hostInterface->getTransport()) : nullptr;
    if (!hostTransport) {
        state.SkipWithError("the host could not bind 127.0.0.70");
        DestroyMultiplayerGames();
        SetMultiplayerHost({});
        return;
    }
    const net::Address hostAt = hostInterface->getBoundAddress();
    Gunner& own = *fighters[0];
    game->InsertNetEntity(&own);
    own.CreateNetObject(0, own.GetSerialNumber(), 0, 1);
    own.GetNetObject()->SetPlayerId(1);
    std::vector<std::unique_ptr<net::NetInterface>> ins;
    std::vector<plat::Ref<MultiplayerLink>> links;
    for (int i = 0; i < clients; ++i) {
        ins.push_back(std::make_unique<net::NetInterface>(JoinerAddress(i)));
        links.emplace_back(new MultiplayerLink);
        links.back()->SetPlayerName("Ardle " + std::to_string(i + 2));
        links.back()->connect(ins.back().get(), hostAt);
    }
    auto frame = [&] {
        game->Update();
        for (auto& in : ins) in->Tick();
    };
    std::vector<MultiplayerNetObject*> ownGhosts(size_t(clients), nullptr);
    auto ready = [&] { return netbench::AllJoined(*game, links, fighters, ownGhosts); };
    // Bounded in count: every wait is on the games' own state.
    for (int i = 0; i < 20000 && !ready(); ++i) {
        frame();
        usleep(500);
    }
    if (!ready()) {
        state.SkipWithError("the joiners did not join and receive every player");
    } else {
        Result r;
        for (auto& in : ins) r.joiners.push_back(in->getBoundAddress());
        for (int i = 0; i < 20; ++i) frame();
        const uint64_t sentBefore = hostTransport->bytesSent(), receivedBefore = hostTransport->bytesReceived();
        double cpu = 0;
        std::vector<double> walls;
        walls.reserve(kUpdates);
        int64_t n = 0;
        const std::vector<int16_t> hitAt = {64, 0, -64};
        for (auto _ : state) {
            for (int64_t u = 1; u <= kUpdates; ++u) {
                ++n;
                for (int i = 0; i < players; ++i) fighters[size_t(i)]->at[2] = float(u % 97) * 0.25f;
                for (int s = 0; s < ShotsDue(u); ++s) {
                    own.GetNetObject()->rpcPlayerFireToClient(0x10, 5);
                    if (MultiplayerNetObject* victim = game->GetPlayerNetObject(2))
                        victim->rpcAIPlayer_ApplyDamage2Client(0.9f, hitAt, 1);
                    for (int i = 0; i < clients; ++i) {
                        const int32_t id = links[size_t(i)]->GetPlayerId();
                        ownGhosts[size_t(i)]->rpcPlayerFireToServer(0x10, 5);
                        ownGhosts[size_t(i)]->rpcAIPlayer_ApplyDamage2Server(0.001f, hitAt, id % players + 1);
                    }
                }
                for (auto& in : ins) in->Tick();
                const uint32_t datagrams = uint32_t(hostTransport->datagramsSent());
                const uint64_t bytes = hostTransport->bytesSent();
                const double wall = WallSeconds();
                const double start = ThreadCpuSeconds();
                game->Update();
                cpu += ThreadCpuSeconds() - start;
                walls.push_back(WallSeconds() - wall);
                r.sent.push_back({uint32_t(hostTransport->datagramsSent()) - datagrams, hostTransport->bytesSent() - bytes});
            }
        }
        const double seconds = double(n) / kUpdatesPerSecond;
        r.cpuPerUpdate = cpu / double(n);
        r.bytesSentPerPlayerPerSecond = double(hostTransport->bytesSent() - sentBefore) / seconds / clients;
        r.bytesReceivedPerPlayerPerSecond = double(hostTransport->bytesReceived() - receivedBefore) / seconds / clients;
        r.p50 = Percentile(walls, 0.5);
        r.p99 = Percentile(walls, 0.99);
        state.counters["us_cpu_per_update"] = r.cpuPerUpdate * 1e6;
        state.counters["us_cpu_per_player_per_other"] = r.cpuPerUpdate * 1e6 / players / std::max(1, clients);
        state.counters["bytes_sent_per_player_per_s"] = r.bytesSentPerPlayerPerSecond;
        state.counters["bytes_received_per_player_per_s"] = r.bytesReceivedPerPlayerPerSecond;
        state.counters["bytes_sent_per_player_per_other_per_s"] = r.bytesSentPerPlayerPerSecond / players;
        state.counters["us_update_p50"] = r.p50 * 1e6;
        state.counters["us_update_p99"] = r.p99 * 1e6;
        state.counters["shots_heard_by_player_2"] = double(fighters[1]->shots);
        const auto two = g_Game.find(2);
        if (players != 2 && two != g_Game.end()) {
            state.counters["cpu_per_player_vs_2"] = (r.cpuPerUpdate / players) / (two->second.cpuPerUpdate / 2);
            state.counters["bytes_sent_per_player_vs_2"] =
                r.bytesSentPerPlayerPerSecond / two->second.bytesSentPerPlayerPerSecond;
            state.counters["bytes_received_per_player_vs_2"] =
                r.bytesReceivedPerPlayerPerSecond / two->second.bytesReceivedPerPlayerPerSecond;
            state.counters["cpu_per_player_per_other_vs_2"] =
                (r.cpuPerUpdate / players / clients) / (two->second.cpuPerUpdate / 2 / 1);
            state.counters["bytes_per_player_per_other_vs_2"] =
                (r.bytesSentPerPlayerPerSecond / players) / (two->second.bytesSentPerPlayerPerSecond / 2);
        }
        g_Game[players] = std::move(r);
    }
    for (auto& l : links) l->disconnect("");
    links.clear();
    ins.clear();
    DestroyMultiplayerGames();
    for (auto& f : fighters) {
        f->DeleteNetObject();
        f->SetNetGhost(nullptr);
    }
    SetMultiplayerHost({});
}

// The floor: the same datagrams, update by update, from a plain socket to the same addresses.
void BM_BareSendtoFloor(benchmark::State& state) {
    const int players = int(state.range(0));
    const auto game = g_Game.find(players);
    if (game == g_Game.end() || game->second.joiners.empty()) {
        state.SkipWithError("run with the game's benchmark first");
        return;
    }
    const Result& g = game->second;
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F00002Fu);  // 127.0.0.47
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
        state.SkipWithError("no socket for the floor");
        if (fd >= 0) ::close(fd);
        return;
    }
    // Open sockets on the joiners' addresses take the datagrams, as the joiners' hosts did (on
    // loopback the receiving end's work is done on the sender's thread); they are drained outside
    // the measured span.
    std::vector<int> sinks;
    std::vector<sockaddr_in> to;
    for (const net::Address& a : g.joiners) {
        sockaddr_in s{};
        s.sin_family = AF_INET;
        s.sin_addr.s_addr = htonl(a.netNum);
        socklen_t len = sizeof s;
        const int sink = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        if (sink < 0 || ::bind(sink, reinterpret_cast<sockaddr*>(&s), sizeof s) != 0 ||
            ::getsockname(sink, reinterpret_cast<sockaddr*>(&s), &len) != 0) {
            if (sink >= 0) ::close(sink);
            continue;
        }
        sinks.push_back(sink);
        to.push_back(s);
    }
    if (to.empty()) {
        state.SkipWithError("no sockets for the floor's datagrams");
        ::close(fd);
        return;
    }
    uint8_t drain[1600];
    std::vector<uint8_t> payload(1500, 0x5A);
    double cpu = 0;
    int64_t n = 0;
    size_t next = 0;
    for (auto _ : state) {
        for (const Sent& u : g.sent) {
            ++n;
            const double start = ThreadCpuSeconds();
            for (uint32_t d = 0; d < u.datagrams; ++d) {
                // The update's bytes spread over its datagrams, each within a datagram's size.
                const size_t size = std::min<size_t>(payload.size(), size_t(u.bytes / u.datagrams));
                const sockaddr_in& at = to[next++ % to.size()];
                ::sendto(fd, payload.data(), size, 0, reinterpret_cast<const sockaddr*>(&at), sizeof at);
            }
            cpu += ThreadCpuSeconds() - start;
            for (int sink : sinks)
                while (::recv(sink, drain, sizeof drain, 0) > 0) {
                }
        }
    }
    for (int sink : sinks) ::close(sink);
    ::close(fd);
    const double floorPerUpdate = cpu / double(n);
    state.counters["us_cpu_per_update"] = floorPerUpdate * 1e6;
    state.counters["game_cpu_vs_floor"] = g.cpuPerUpdate / floorPerUpdate;
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int players : {2, 4, 8, 16, 32}) b->Arg(players);
    b->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_HostedDeathmatch)->Apply(Sizes);
BENCHMARK(BM_BareSendtoFloor)->Apply(Sizes);

}  // namespace
