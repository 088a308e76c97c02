// The join screen refreshing its four columns from 10 to 1,000 found servers every frame (the
// client game's list copied, each server's four texts formatted and added, the remembered server
// found again), against the floor: formatting the same servers' rows straight into four lists.
//
// Ratios shown: BM_JoinRefresh gives "ns_per_server" for each size and, at 1,000 servers,
// "per_server_1000_over_10" (goal: at most 1.3, the cost per server flat); BM_JoinRefresh at 1,000
// also gives "refresh_over_floor", its frame over BM_FloorRows' frame of the same 1,000 servers
// run before it in the same program (goal: at most 2).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "bench/BenchmarkData.h"
#include "bench/UIBenchSetup.h"
#include "platform/net/NetSettings.h"
#include "platform/os/Os.h"
#include "ui/UIManager.h"
#include "ui/screens/UIScreenJoinGame.h"
#include "ui/widgets/UIWidgetVScrollList.h"

namespace {

std::map<int, double> g_Refresh;  // seconds a frame, by server count
std::map<int, double> g_Floor;

void Prepare() {
    // The screen's client game binds a loopback address of the benchmark's own.
    ::setenv(net::kBindVariable, "127.0.9.31:3307", 1);
    uibench::PrepareInterface("tolvenar_ui_multiplayer_bench",
                              {{"ui_arrow_up.dds", 32}, {"ui_arrow_down.dds", 32}, {"ui_dblarrow_up.dds", 32},
                               {"ui_dblarrow_down.dds", 32}, {"ui_more_up.dds", 32}, {"ui_more_down.dds", 32}});
}

std::vector<ServerRecord> Servers(int count) {
    std::vector<ServerRecord> servers;
    for (int i = 0; i < count; ++i) {
        ServerRecord record;
        record.serverName = "Hollin " + std::to_string(i * 7919 % 100003);
        record.levelDisplayName = "Vessrigg";
        record.address = net::Address(0x7F000000u | uint32_t(1 + i % 250) << 8 | uint32_t(1 + i / 250), 3307);
        record.playerCount = uint32_t(i % 8);
        record.maxPlayers = 8;
        record.ping = 20 + i % 90;
        servers.push_back(record);
    }
    return servers;
}

void BM_FloorRows(benchmark::State& state) {
    Prepare();
    const int count = int(state.range(0));
    const std::vector<ServerRecord> servers = Servers(count);
    std::vector<std::unique_ptr<UIWidgetVScrollList>> lists;
    for (int i = 0; i < 4; ++i) {
        lists.push_back(std::make_unique<UIWidgetVScrollList>(1002 + i));
        lists.back()->SetLayout(100.0f + 200.0f * i, 205.0f, 0.0f, 180.0f, 20.0f, 11);
    }
    double seconds = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        const double start = benchdata::ThreadSeconds();
        for (auto& list : lists) list->Clear();
        for (int i = 0; i < count; ++i) {
            const ServerRecord& record = servers[size_t(i)];
            lists[0]->AddItem(i, plat::NarrowToWide1252(record.serverName));
            lists[1]->AddItem(i, plat::NarrowToWide1252(record.levelDisplayName));
            lists[2]->AddItem(i, UIScreenJoinGame::PlayersText(record));
            lists[3]->AddItem(i, std::to_wstring(record.ping));
        }
        seconds += benchdata::ThreadSeconds() - start;
        ++frames;
    }
    g_Floor[count] = frames > 0 ? seconds / double(frames) : 0.0;
    state.counters["ns_per_server"] = g_Floor[count] / count * 1e9;
}

void BM_JoinRefresh(benchmark::State& state) {
    Prepare();
    const int count = int(state.range(0));
    UIScreenJoinGame screen;
    screen.Enter();
    MultiplayerNetInterface* in = MultiplayerClientGame::Get() ? MultiplayerClientGame::Get()->GetNetInterface() : nullptr;
    if (!in) {
        state.SkipWithError("no client game");
        return;
    }
    std::vector<std::unique_ptr<ServerRecord>> list;
    for (const ServerRecord& record : Servers(count)) list.push_back(std::make_unique<ServerRecord>(record));
    in->ReplaceServerList(std::move(list));
    screen.SetRefreshing(true);
    screen.UpdateServerList();  // the first fill selects and remembers the first server
    double seconds = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        const double start = benchdata::ThreadSeconds();
        screen.UpdateServerList();
        seconds += benchdata::ThreadSeconds() - start;
        ++frames;
    }
    screen.Leave();
    DestroyMultiplayerGames();
    const double frame = frames > 0 ? seconds / double(frames) : 0.0;
    g_Refresh[count] = frame;
    state.counters["ns_per_server"] = frame / count * 1e9;
    if (g_Refresh.count(10) && g_Refresh.count(1000) && g_Refresh[10] > 0)
        state.counters["per_server_1000_over_10"] = (g_Refresh[1000] / 1000) / (g_Refresh[10] / 10);
    if (count == 1000 && g_Floor.count(1000) && g_Floor[1000] > 0)
        state.counters["refresh_over_floor"] = frame / g_Floor[1000];
}

}  // namespace

BENCHMARK(BM_FloorRows)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JoinRefresh)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
