// The match on the host: the respawn pass over 10 to 10,000 registered weapons with a tenth taken
// (per entry it should stay flat, against a plain loop over the same entries' timers, the floor),
// and the round-end check over 32 slots once a frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/PerfTimer.h"
#include "core/Abstract.h"

namespace {

class BenchItem : public Abstract {
    PQ_DECLARE_CLASS(BenchItem)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
};

// Long enough that nothing comes back while the benchmark runs: the pass only looks.
constexpr double kPeriod = 1.0e9;

void BM_RespawnPass(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BenchItem hostPlayer;
    MultiplayerHost host;
    host.findPlayerEntity = [&hostPlayer](int32_t id) -> Abstract* { return id == 1 ? &hostPlayer : nullptr; };
    SetMultiplayerHost(host);
    auto* game = new MultiplayerServerGame;
    game->GetWeaponList().Reset(RespawnList::kWeapons, kPeriod);
    std::vector<std::unique_ptr<BenchItem>> items;
    for (int i = 0; i < count; ++i) {
        items.push_back(std::make_unique<BenchItem>());
        game->RegisterWeapon(items.back().get());
        if (i % 10 == 0) game->ScheduleWeaponRespawn(i, false);
    }
    for (auto _ : state) game->RunRespawnPass();
    // Entries per second: its inverse is the cost per entry.
    state.SetItemsProcessed(state.iterations() * count);
    DestroyMultiplayerGames();
    SetMultiplayerHost({});
}
BENCHMARK(BM_RespawnPass)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// The floor: the same entries and the same test, in a plain vector.
void BM_RespawnFloor(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    struct Entry {
        bool present = true;
        bool objective = false;
        PerfTimer timer{kPeriod};
    };
    std::vector<Entry> entries(static_cast<size_t>(count));
    for (size_t i = 0; i < entries.size(); i += 10) {
        entries[i].present = false;
        entries[i].timer.Start();
    }
    for (auto _ : state) {
        size_t due = 0;
        for (Entry& e : entries)
            if (!e.present && !e.objective && e.timer.HasElapsed()) ++due;
        benchmark::DoNotOptimize(due);
    }
    // Entries per second: its inverse is the cost per entry.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RespawnFloor)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void BM_CheckRoundEnd(benchmark::State& state) {
    auto* game = new MultiplayerServerGame;
    MultiplayerSettings settings;
    settings.gameType = MultiplayerGame::kTeamDeathmatch;
    settings.fragLimit = 1000000;
    settings.timeLimit = 3600.0f;
    game->SetSettings(settings);
    game->AddHostSlot("Bench");
    for (int i = 0; i < 31; ++i) game->BindLinkToSlot(nullptr, "Bench");
    game->StartRound();
    for (int32_t id = 1; id <= 32; ++id) {
        PlayerSlot* slot = game->FindPlayerSlot(id);
        slot->flags |= PlayerSlot::kInRound;
        slot->team = int8_t(id % 2);
        slot->frags = id;
    }
    for (auto _ : state) benchmark::DoNotOptimize(game->CheckRoundEnd());
    DestroyMultiplayerGames();
}
BENCHMARK(BM_CheckRoundEnd);

}  // namespace
