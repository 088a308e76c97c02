// The network game's projectile table and the warriors' key matrices.
//
// The table: every player of 32 fills its 150 entries (Add), each is found (Get) and freed
// (Remove), in rounds. Beside it the floor: a bare array of the same size with the same cursor
// search and no checks. The run prints the table's time against the floor's (the aim: within 1.5
// times), and against a second floor that makes the checks the table must make and nothing else
// (ids and indexes come from the network; an entry must know its projectile again after that one
// died, so it keeps its serial number and the table compares the death count; the kind travels
// with the entry): vs_checked_floor, the cost of the table's own code.
//
// The warriors: 10 to 200 warriors on the host, each sending its four keys every think step to
// 2 to 32 players all in range, through the networked object (the key encoding, the call's record
// and event, one post per player's connection). Per player: the bytes a second the calls take on
// the wire at 30 think steps a second, and the host's CPU per think step and warrior. Beside it
// the floor: the same values encoded into a plain buffer for each player. The run prints both
// against the floor (the aim: within 1.5 times, flat per warrior). That floor overwrites one
// buffer per player for every warrior, which no sender can do: a connection writes its events
// with its next packet, so the call must outlive the step. A second floor does that least:
// the values encoded once into one message made for the call, a reference to it queued for each
// chosen player, and the message freed once every queue let it go (cpu_vs_message_floor). Neither
// floor keeps the record of the call that the networked object keeps for its local readers.
#include <benchmark/benchmark.h>

#include <time.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerLink.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "Multiplayer/NetCalls.h"
#include "Multiplayer/ProjectileTable.h"
#include "ai/AIEntity.h"
#include "ai/AIFourStateMatrix.h"
#include "core/Abstract.h"
#include "core/ObjectRegistry.h"
#include "platform/net/BitStream.h"

namespace {

double ThreadCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

class Shell : public Abstract {
    PQ_DECLARE_CLASS(Shell)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
};

// ---- The table against a bare array ------------------------------------------------------

struct BareTable {
    struct Record {
        std::array<Abstract*, ProjectileTable::kEntries> entries{};
        std::array<int32_t, ProjectileTable::kEntries> values{};
        int32_t count = 0;
        int32_t cursor = 0;
    };
    std::array<Record, ProjectileTable::kPlayers> records{};

    int32_t Add(int32_t id, int32_t value, Abstract* p) {
        Record& r = records[size_t(id - 1)];
        if (r.count >= ProjectileTable::kEntries) return -1;
        for (;;) {
            if (r.cursor >= ProjectileTable::kEntries) r.cursor = 0;
            const int32_t at = r.cursor++;
            if (r.entries[size_t(at)]) continue;
            r.entries[size_t(at)] = p;
            r.values[size_t(at)] = value;
            ++r.count;
            return at;
        }
    }
    Abstract* Get(int32_t id, int32_t index) const {
        const Record& r = records[size_t(id - 1)];
        return r.values[size_t(index)] ? r.entries[size_t(index)] : nullptr;
    }
    void Remove(int32_t id, int32_t index) {
        Record& r = records[size_t(id - 1)];
        if (!r.entries[size_t(index)]) return;
        r.entries[size_t(index)] = nullptr;
        r.values[size_t(index)] = 0;
        --r.count;
    }
};

// The bare array with the table's checks: a bad id or index touches nothing, the death count is
// compared before each operation, and each entry keeps its projectile's serial number and kind.
struct CheckedTable {
    struct Entry {
        Abstract* projectile = nullptr;
        uint32_t serial = 0;
        int32_t value = 0;
        int32_t kind = -1;
    };
    struct Record {
        std::array<Entry, ProjectileTable::kEntries> entries{};
        int32_t count = 0;
        int32_t cursor = 0;
    };
    std::array<Record, ProjectileTable::kPlayers> records{};
    uint64_t seenDeaths = ObjectRegistry::DeathCount();
    uint64_t deathsSeen = 0;

    static bool Valid(int32_t id, int32_t index) {
        return id >= 1 && id <= ProjectileTable::kPlayers && index >= 0 && index < ProjectileTable::kEntries;
    }
    // What the table does on a death is not timed here: nothing dies in a round.
    void Look() {
        if (ObjectRegistry::DeathCount() != seenDeaths) [[unlikely]] {
            seenDeaths = ObjectRegistry::DeathCount();
            ++deathsSeen;
        }
    }
    int32_t Add(int32_t id, int32_t value, Abstract* p) {
        if (id < 1 || id > ProjectileTable::kPlayers || !p) return -1;
        Look();
        Record& r = records[size_t(id - 1)];
        if (r.count >= ProjectileTable::kEntries) return -1;
        for (;;) {
            if (r.cursor >= ProjectileTable::kEntries || r.cursor < 0) r.cursor = 0;
            const int32_t at = r.cursor++;
            Entry& e = r.entries[size_t(at)];
            if (e.projectile) continue;
            e = {p, p->GetSerialNumber(), value, -1};
            ++r.count;
            return at;
        }
    }
    Abstract* Get(int32_t id, int32_t index) {
        if (!Valid(id, index)) [[unlikely]]
            return nullptr;
        Look();
        const Entry& e = records[size_t(id - 1)].entries[size_t(index)];
        return e.value ? e.projectile : nullptr;
    }
    void Remove(int32_t id, int32_t index) {
        if (!Valid(id, index)) [[unlikely]]
            return;
        Look();
        Record& r = records[size_t(id - 1)];
        if (!r.entries[size_t(index)].projectile) return;
        r.entries[size_t(index)] = Entry{};
        --r.count;
    }
};

template <class Table>
int64_t Round(Table& table, Abstract* const* shells) {
    int64_t found = 0;
    for (int32_t id = 1; id <= ProjectileTable::kPlayers; ++id) {
        int32_t at[ProjectileTable::kEntries];
        for (int32_t i = 0; i < ProjectileTable::kEntries; ++i) at[i] = table.Add(id, 5, shells[i]);
        for (int32_t i = 0; i < ProjectileTable::kEntries; ++i) found += table.Get(id, at[i]) != nullptr;
        for (int32_t i = 0; i < ProjectileTable::kEntries; ++i) table.Remove(id, at[i]);
    }
    return found;
}

void BM_ProjectileTable(benchmark::State& state) {
    std::vector<std::unique_ptr<Shell>> owned;
    std::vector<Abstract*> shells;
    for (int i = 0; i < ProjectileTable::kEntries; ++i) {
        owned.push_back(std::make_unique<Shell>());
        shells.push_back(owned.back().get());
    }
    ProjectileTable table;
    BareTable bare;
    auto checked = std::make_unique<CheckedTable>();
    double tableSeconds = 0, bareSeconds = 0, checkedSeconds = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        double t0 = ThreadCpuSeconds();
        benchmark::DoNotOptimize(Round(table, shells.data()));
        double t1 = ThreadCpuSeconds();
        benchmark::DoNotOptimize(Round(bare, shells.data()));
        double t2 = ThreadCpuSeconds();
        benchmark::DoNotOptimize(Round(*checked, shells.data()));
        double t3 = ThreadCpuSeconds();
        tableSeconds += t1 - t0;
        bareSeconds += t2 - t1;
        checkedSeconds += t3 - t2;
        ++rounds;
    }
    const double operations = double(rounds) * ProjectileTable::kPlayers * ProjectileTable::kEntries * 3;
    state.counters["table_ns_per_op"] = tableSeconds / operations * 1e9;
    state.counters["floor_ns_per_op"] = bareSeconds / operations * 1e9;
    state.counters["checked_floor_ns_per_op"] = checkedSeconds / operations * 1e9;
    state.counters["vs_floor"] = bareSeconds > 0 ? tableSeconds / bareSeconds : 0;
    state.counters["vs_checked_floor"] = checkedSeconds > 0 ? tableSeconds / checkedSeconds : 0;
}
BENCHMARK(BM_ProjectileTable)->Unit(benchmark::kMicrosecond);

// ---- Warriors' keys to the players in range ------------------------------------------------

constexpr int kStepsPerSecond = 30;
constexpr int kSteps = 30;

class Sender : public AIEntity {
    PQ_DECLARE_CLASS(Sender)
public:
    bool IsA(eAITypeID type) const override { return type == AITYPEID_ENTITY; }
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}
    void OnNetApplyDamage(float) override {}
};

// What the key call takes on the wire: its arguments as the kit writes them.
size_t KeyCallBits(const NetCallRecord& record) {
    size_t call = 0;
    NetCallArgs args;
    if (!NetCallRecordToArgs(record, call, args)) return 0;
    net::BitStream out(1024);
    WriteNetCallArgs(call, args, out);
    return out.getBitPosition();
}

void BM_WarriorKeys(benchmark::State& state) {
    const int warriors = int(state.range(0));
    const int players = int(state.range(1));
    auto* game = new MultiplayerServerGame;
    game->AddHostSlot("Vell");
    std::vector<plat::Ref<MultiplayerLink>> links;
    for (int id = 2; id <= players; ++id) {
        PlayerSlot& slot = game->GetPlayerSlot(size_t(id - 1));
        slot.playerId = id;
        slot.flags = PlayerSlot::kInUse;
        links.emplace_back(new MultiplayerLink);
        links.back()->SetPlayerId(id);
        slot.connection = links.back();
    }
    uint32_t chosen = 0;
    for (int id = 1; id <= players && id < 32; ++id) chosen |= 1u << id;
    std::vector<std::unique_ptr<Sender>> senders;
    std::vector<std::unique_ptr<AIFourStateMatrix>> keys;
    for (int i = 0; i < warriors; ++i) {
        senders.push_back(std::make_unique<Sender>());
        senders.back()->CreateNetObject(1, uint32_t(100 + i), 0, 1);
        keys.push_back(std::make_unique<AIFourStateMatrix>());
        keys.back()->SetOwner(senders.back().get());
        Matrix44 m;
        m.m[3][0] = float(i);
        m.m[3][2] = -3.5f;
        for (int k = 0; k < 4; ++k) keys.back()->SetKey(k, -0.25 * k, m, k == 2);
    }
    double gameSeconds = 0, floorSeconds = 0, messageSeconds = 0;
    size_t bits = 0;
    std::vector<uint8_t> buffers(size_t(players) * 65);
    // The flags, 4 ages and 28 values of a warrior's keys.
    const auto encode = [](const AIFourStateMatrix& k, uint8_t* plain) {
        plain[0] = 4;
        size_t at = 1;
        for (int i = 0; i < 4; ++i) {
            const int16_t age = AIFourStateMatrix::ToNetUnits(0.25 * i);
            std::memcpy(plain + at, &age, 2);
            at += 2;
            const Matrix44& m = k.GetKeyMatrix(i);
            for (float v : {m.m[0][0], m.m[0][2], m.m[2][0], m.m[2][2], m.m[3][0], m.m[3][1], m.m[3][2]}) {
                const int16_t u = AIFourStateMatrix::ToNetUnits(v);
                std::memcpy(plain + at, &u, 2);
                at += 2;
            }
        }
    };
    struct Message {
        int32_t refs = 0;
        uint8_t bytes[65];
    };
    std::vector<std::vector<Message*>> queues(static_cast<size_t>(players));
    for (auto& q : queues) q.reserve(size_t(warriors));
    for (auto _ : state) {
        for (int step = 0; step < kSteps; ++step) {
            const double t0 = ThreadCpuSeconds();
            for (auto& k : keys) k->SyncStates(chosen);
            const double t1 = ThreadCpuSeconds();
            // The floor: the same 65 bytes into each player's buffer.
            for (auto& k : keys) {
                uint8_t plain[65];
                encode(*k, plain);
                for (int p = 0; p < players; ++p) std::memcpy(&buffers[size_t(p) * 65], plain, 65);
                benchmark::DoNotOptimize(buffers.data());
            }
            const double t2 = ThreadCpuSeconds();
            // The message floor: one message for the call, queued by reference for each player,
            // freed when the last queue lets it go (as a connection does once it wrote it).
            for (auto& k : keys) {
                auto* message = new Message;
                encode(*k, message->bytes);
                for (auto& q : queues) {
                    ++message->refs;
                    q.push_back(message);
                }
                benchmark::DoNotOptimize(message);
            }
            for (auto& q : queues) {
                for (Message* m : q)
                    if (--m->refs == 0) delete m;
                q.clear();
            }
            const double t3 = ThreadCpuSeconds();
            gameSeconds += t1 - t0;
            floorSeconds += t2 - t1;
            messageSeconds += t3 - t2;
        }
        if (!bits) bits = KeyCallBits(senders[0]->GetNetObject()->GetSentCalls().back());
        for (auto& s : senders) s->GetNetObject()->TakeSentCalls();
    }
    const double steps = double(state.iterations()) * kSteps;
    // Every warrior's call reaches every player: per player a second, warriors x steps x bytes.
    const double callBytes = double(bits) / 8.0;
    state.counters["bytes_per_player_s"] = callBytes * warriors * kStepsPerSecond;
    state.counters["bytes_vs_floor"] = callBytes / 65.0;
    state.counters["cpu_us_per_step_warrior"] = gameSeconds / steps / warriors * 1e6;
    state.counters["cpu_vs_floor"] = floorSeconds > 0 ? gameSeconds / floorSeconds : 0;
    state.counters["cpu_vs_message_floor"] = messageSeconds > 0 ? gameSeconds / messageSeconds : 0;
    senders.clear();
    links.clear();
    DestroyMultiplayerGames();
}
BENCHMARK(BM_WarriorKeys)
    ->ArgsProduct({{10, 50, 200}, {2, 8, 32}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
