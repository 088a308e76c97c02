// The networked entities' ghosts on the network kit's in-process fake: a server game with 100 or
// 1,023 networked entities (with the client's own scope object, the 1,024 ghosts a connection
// holds), a tenth of them moving each frame, ghosted to 2 to 31 joined clients (the host's own
// player takes the 32nd slot). Per client per update: the server's CPU and the bytes it sends,
// flat from 2 to 31 clients (the 31 run prints its ratio to the 2 run). Beside it, the floor:
// bare kit objects ghosted by a bare connection, writing the same records (the same flags, the
// same position, the same first record), whose run prints the game's CPU and bytes against it;
// the aim is within 1.2 times the floor.
#include <benchmark/benchmark.h>

#include <time.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerLink.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "core/Abstract.h"
#include "platform/net/BitStream.h"
#include "platform/net/FakeTransport.h"
#include "platform/net/GhostConnection.h"
#include "platform/net/NetInterface.h"

namespace {

// Fixed for every size, so the game and the floor average over the same number of updates.
constexpr int kFrames = 200;
// Moves the fake network's clock only; nothing sleeps. A run's 200 frames stand for 6.6 seconds of
// play.
constexpr uint32_t kFrameMs = 33;

const net::Address kServer("IP:127.0.0.2:3307");

net::Address ClientAddress(int i) { return net::Address(0x7F000100u + uint32_t(i), 3307); }

// Counts only the time this thread spends running, so other processes and threads don't disturb
// the figures. A single reading means nothing; callers subtract two.
double ThreadCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Shared by the game's entities and the bare ones, so the names in both sets of first records have
// the same lengths.
std::string BeaconName(int i) { return "Tallow Beacon " + std::to_string(i); }

// ---- The game's entities -------------------------------------------------------------------

class Beacon : public Abstract {
    PQ_DECLARE_CLASS(Beacon)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    // Written directly by the benchmark; the game reaches it through the hooks below.
    float at[3] = {0, 0, 0};
};

// The hooks cast every entity to Beacon without checking, which holds because this benchmark puts
// nothing else in the game. They are set for the whole process, so the server and the clients use
// the same ones, and BM_GameGhosts replaces them with an empty host when it ends.
void InstallHooks() {
    MultiplayerHost host;
    host.classifyNetEntity = [](const Abstract*) { return uint8_t(NETKIND_GENERIC); };
    host.entityPosition = [](const Abstract* e, float out[3]) {
        for (int i = 0; i < 3; ++i) out[i] = static_cast<const Beacon*>(e)->at[i];
        return true;
    };
    host.setEntityPosition = [](Abstract* e, const float at[3]) {
        for (int i = 0; i < 3; ++i) static_cast<Beacon*>(e)->at[i] = at[i];
    };
    SetMultiplayerHost(host);
}

// ---- The floor: bare kit objects with the same records ---------------------------------------

class BareBeacon : public net::NetObject {
    NET_DECLARE_CLASS(BareBeacon)
public:
    std::string name;
    uint32_t serial = 0;
    float at[3] = {0, 0, 0};
    BareBeacon() { setGhostable(true); }
    // Bit 1 of the mask asks for the first record and bit 2 for the position. A fresh ghost, with
    // both set, gets the name, kind, serial number and position, and the function returns there. A
    // later move sets only bit 2 and sends a clear flag, a set flag, three floats and the clear
    // motion flag. Both paths return 0, leaving no bits to send later.
    uint32_t packUpdate(net::GhostConnection*, uint32_t mask, net::BitStream* s) override {
        if (s->writeFlag(mask & 1)) {
            s->writeString(name);
            s->writeInt(NETKIND_GENERIC, 8);
            s->writeU32(serial);
            if (s->writeFlag(mask & 2))
                for (float v : at) s->writeFloat(v);
            return 0;
        }
        if (s->writeFlag(mask & 2))
            for (float v : at) s->writeFloat(v);
        s->writeFlag(false);  // no motion
        return 0;
    }
    // Must read exactly what packUpdate wrote, in the same order. The kind and the motion flag are
    // read and dropped: skipping them would shift everything read after them in the packet.
    void unpackUpdate(net::GhostConnection*, net::BitStream* s) override {
        if (s->readFlag()) {
            name = s->readString();
            s->readInt(8);
            serial = s->readU32();
            if (s->readFlag())
                for (float& v : at) v = s->readFloat();
            return;
        }
        if (s->readFlag())
            for (float& v : at) v = s->readFloat();
        s->readFlag();
    }
};

// Borrowed pointers; the benchmark's own vector owns the objects. It must be filled before the
// clients connect and emptied before those objects go, since the scope query walks it.
std::vector<BareBeacon*> g_BareWorld;

class BareScope : public net::NetObject {
    NET_DECLARE_CLASS(BareScope)
public:
    BareScope() { setGhostable(true); }
    // Puts itself in scope as well as every beacon, so a client ends up with one ghost more than
    // there are entities: 1,024 for 1,023.
    void performScopeQuery(net::GhostConnection* c) override {
        c->objectInScope(this);
        for (BareBeacon* o : g_BareWorld) c->objectInScope(o);
    }
};

class BareLink : public net::GhostConnection {
    NET_DECLARE_CLASS(BareLink)
public:
    // Made only on the server's end of the link; on a client it stays null.
    std::unique_ptr<BareScope> scope;
    // Runs at both ends. The client, which opened the connection, only agrees to receive ghosts.
    // The server's end creates its scope object and sets it before activating ghosting, so that
    // there is an object to ask what is in scope.
    void onConnectionEstablished() override {
        if (isInitiator()) {
            setGhostTo(true);
            return;
        }
        scope = std::make_unique<BareScope>();
        setGhostFrom(true);
        setScopeObject(scope.get());
        activateGhosting();
    }
};

NET_IMPLEMENT_NETOBJECT(BareBeacon);
NET_IMPLEMENT_NETOBJECT(BareScope);
NET_IMPLEMENT_NETCONNECTION(BareLink);

// ---- Measuring ---------------------------------------------------------------------------

struct Result {
    double cpuPerClientPerUpdate = 0;  // seconds
    double bytesPerClientPerUpdate = 0;
};
// Keyed by entities and clients. They outlive a single run, so later sizes can be compared with
// the 2-client run and the floor with the game.
std::map<std::pair<int, int>, Result> g_Game, g_Floor;

// Counts what the server sends.
void TapServer(net::FakeNetwork& network, uint64_t& bytes) {
    // The lambda holds a reference to the caller's counter, so the caller must remove the tap
    // before that counter goes out of scope. Packets from clients are ignored.
    network.setTap([&bytes](const net::Address& from, const net::Address&, uint8_t, const std::vector<uint8_t>& data) {
        if (from == kServer) bytes += data.size();
    });
}

// Moves a tenth of the entities (a different tenth each frame) through the setter.
template <class F>
void MoveATenth(int entities, int64_t frame, F&& move) {
    // Rounds down and wraps round the end: 1,023 entities give 102 a frame, so frame 1 moves 102
    // to 203 and frame 10 moves 1020 to 1022 and then 0 to 98. The new value is the frame number,
    // so it differs from the one an entity got on its last turn.
    const int moving = entities / 10;
    for (int k = 0; k < moving; ++k) move((int(frame) * moving + k) % entities, float(frame));
}

void Report(benchmark::State& state, std::map<std::pair<int, int>, Result>& results, const Result& r) {
    const int entities = int(state.range(0)), clients = int(state.range(1));
    results[{entities, clients}] = r;
    state.counters["us_cpu_per_client"] = r.cpuPerClientPerUpdate * 1e6;
    state.counters["bytes_per_client"] = r.bytesPerClientPerUpdate;
    // Compares only runs with the same number of entities. It relies on the 2-client size running
    // first; without that result the ratios are left out.
    const auto two = results.find({entities, 2});
    if (clients != 2 && two != results.end()) {
        state.counters["cpu_vs_2"] = r.cpuPerClientPerUpdate / two->second.cpuPerClientPerUpdate;
        state.counters["bytes_vs_2"] = r.bytesPerClientPerUpdate / two->second.bytesPerClientPerUpdate;
    }
}

// Hosts a game full of beacons, joins the clients and waits until each holds every ghost, then
// measures the server's update alone over the fixed number of frames.
void BM_GameGhosts(benchmark::State& state) {
    const int entities = int(state.range(0)), clients = int(state.range(1));
    InstallHooks();
    net::FakeNetwork network;
    uint64_t sent = 0;
    TapServer(network, sent);
    std::vector<std::unique_ptr<Beacon>> world;
    auto* game = new MultiplayerServerGame;
    MultiplayerSettings settings;
    settings.maxPlayers = 32;
    game->SetSettings(settings);
    game->StartHosting(std::make_unique<MultiplayerNetInterface>(MultiplayerNetInterface::kServer,
                                                                 network.makeTransport(), kServer));
    for (int i = 0; i < entities; ++i) {
        world.push_back(std::make_unique<Beacon>());
        world.back()->SetName(BeaconName(i));
        world.back()->at[0] = float(i);
        // The game gets a plain pointer while the world vector keeps ownership, so the games must
        // be destroyed before the vector is cleared.
        game->InsertNetEntity(world.back().get());
        world.back()->CreateNetObject(0, world.back()->GetSerialNumber(), 0, 1);
    }
    std::vector<std::unique_ptr<net::NetInterface>> ins;
    std::vector<plat::Ref<MultiplayerLink>> links;
    for (int i = 0; i < clients; ++i) {
        ins.push_back(std::make_unique<net::NetInterface>(network.makeTransport(), ClientAddress(i)));
        links.emplace_back(new MultiplayerLink);
        links.back()->SetPlayerName("Quillon " + std::to_string(i));
        links.back()->connect(ins.back().get(), kServer);
    }
    auto frame = [&] {
        game->Update();
        for (auto& in : ins) in->Tick();
        network.advance(kFrameMs);
    };
    // The extra ghost is the client's own scope object: with 100 entities each client must hold
    // 101.
    auto ready = [&] {
        if (int(game->GetLinks().size()) != clients) return false;
        for (auto& l : links)
            if (!l->isEstablished() || l->ghostCount() != size_t(entities + 1)) return false;
        return true;
    };
    // Gives up after 5,000 frames, 165 seconds on the fake clock, so that a failed join ends in an
    // error and not in an endless loop.
    for (int i = 0; i < 5000 && !ready(); ++i) frame();
    if (!ready()) {
        state.SkipWithError("the clients did not join and receive every ghost");
    } else {
        for (int i = 0; i < 20; ++i) frame();  // the first records' notices come back
        // Drops the bytes of joining and of the first records, leaving only the steady traffic of
        // moving entities.
        sent = 0;
        double cpu = 0;
        int64_t n = 0;
        for (auto _ : state) {
            ++n;
            // Only the field changes; nothing here marks the entity as changed. Whatever the game
            // does to notice the move therefore falls inside the timed update.
            MoveATenth(entities, n, [&](int i, float x) { world[size_t(i)]->at[2] = x; });
            const double start = ThreadCpuSeconds();
            game->Update();
            cpu += ThreadCpuSeconds() - start;
            for (auto& in : ins) in->Tick();
            network.advance(kFrameMs);
        }
        Result r;
        r.cpuPerClientPerUpdate = cpu / double(n) / clients;
        r.bytesPerClientPerUpdate = double(sent) / double(n) / clients;
        Report(state, g_Game, r);
    }
    // The order matters and also holds after a failed join: links go before the interfaces they
    // were connected through, then the games, then each beacon's net object and ghost pointer, and
    // the beacons last.
    links.clear();
    ins.clear();
    DestroyMultiplayerGames();
    for (auto& b : world) {
        b->DeleteNetObject();
        b->SetNetGhost(nullptr);
    }
    world.clear();
    network.setTap(nullptr);
    // Otherwise the hooks that cast to Beacon would stay in force for whatever runs next in this
    // process.
    SetMultiplayerHost({});
}

void BM_BareGhostsFloor(benchmark::State& state) {
    const int entities = int(state.range(0)), clients = int(state.range(1));
    net::FakeNetwork network;
    uint64_t sent = 0;
    TapServer(network, sent);
    std::vector<std::unique_ptr<BareBeacon>> world;
    g_BareWorld.clear();
    for (int i = 0; i < entities; ++i) {
        world.push_back(std::make_unique<BareBeacon>());
        world.back()->name = BeaconName(i);
        world.back()->serial = uint32_t(i + 1);
        world.back()->at[0] = float(i);
        g_BareWorld.push_back(world.back().get());
    }
    // Declared after the network and the world, so it is destroyed before them, while the objects
    // it ghosted still exist.
    net::NetInterface server(network.makeTransport(), kServer);
    server.setAllowsConnections(true);
    std::vector<std::unique_ptr<net::NetInterface>> ins;
    std::vector<plat::Ref<BareLink>> links;
    for (int i = 0; i < clients; ++i) {
        ins.push_back(std::make_unique<net::NetInterface>(network.makeTransport(), ClientAddress(i)));
        links.emplace_back(new BareLink);
        links.back()->connect(ins.back().get(), kServer);
    }
    auto frame = [&] {
        server.Tick();
        for (auto& in : ins) in->Tick();
        network.advance(kFrameMs);
    };
    auto ready = [&] {
        if (int(server.getConnections().size()) != clients) return false;
        for (auto& l : links)
            if (!l->isEstablished() || l->ghostCount() != size_t(entities + 1)) return false;
        return true;
    };
    for (int i = 0; i < 5000 && !ready(); ++i) frame();
    if (!ready()) {
        state.SkipWithError("the clients did not connect and receive every ghost");
    } else {
        for (int i = 0; i < 20; ++i) frame();
        sent = 0;
        double cpu = 0;
        int64_t n = 0;
        for (auto _ : state) {
            ++n;
            // Unlike the game, the floor marks the change itself: bit 2 is the position bit
            // packUpdate tests, and without it the move would not be sent. Marking happens before
            // the clock is read, so it isn't charged to the server.
            MoveATenth(entities, n, [&](int i, float x) {
                world[size_t(i)]->at[2] = x;
                world[size_t(i)]->setMaskBits(2);
            });
            const double start = ThreadCpuSeconds();
            server.Tick();
            cpu += ThreadCpuSeconds() - start;
            for (auto& in : ins) in->Tick();
            network.advance(kFrameMs);
        }
        Result r;
        r.cpuPerClientPerUpdate = cpu / double(n) / clients;
        r.bytesPerClientPerUpdate = double(sent) / double(n) / clients;
        Report(state, g_Floor, r);
        // There is no entry if the game's run of this size was filtered out or failed; the floor's
        // own figures are still reported then.
        const auto game = g_Game.find({entities, clients});
        if (game != g_Game.end()) {
            state.counters["game_cpu_vs_floor"] = game->second.cpuPerClientPerUpdate / r.cpuPerClientPerUpdate;
            state.counters["game_bytes_vs_floor"] = game->second.bytesPerClientPerUpdate / r.bytesPerClientPerUpdate;
        }
    }
    links.clear();
    ins.clear();
    g_BareWorld.clear();
    network.setTap(nullptr);
}

// The 2-client size comes first for each entity count because Report needs it for its ratios.
// Fixing the iterations also spares the library's trial runs, each of which would repeat the whole
// join.
void Sizes(benchmark::internal::Benchmark* b) {
    for (int entities : {100, 1023})
        for (int clients : {2, 4, 8, 16, 31}) b->Args({entities, clients});
    b->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
}
// Registered before the floor, so the game's results are there when the floor looks them up.
BENCHMARK(BM_GameGhosts)->Apply(Sizes);
BENCHMARK(BM_BareGhostsFloor)->Apply(Sizes);

}  // namespace
