// The load screen on the recording device, entered over a saves folder of 10 to 1,000 saved
// games of the profile (records written by the save manager), against the save manager's own
// listing of the same folder (EnumerateSaves), run first in the same program.
//
// Ratios shown: BM_LoadScreenEnter gives "ns_per_save" of Enter (and Leave) for each size; at
// 1,000 saves "save_1000_over_10" (the cost of a save at 1,000 over the cost at 10; goal: at most
// 1.3) and "save_over_floor" (a save of Enter at 1,000 over a save of BM_EnumerateSaves at
// 1,000; goal: at most 1.5).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench/BenchmarkData.h"
#include "bench/UIBenchSetup.h"
#include "game/PlayerProfile.h"
#include "game/SaveGameManager.h"
#include "ui/UIManager.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenLoadGame.h"

namespace {

constexpr int kLargest = 1000;
constexpr const char* kProfile = "Wayfarer";

std::map<int, double> g_Save, g_Floor;  // seconds a save, by size
std::unique_ptr<PlayerProfile> g_Profile;

std::string Folder() {
    static const std::string folder = std::filesystem::temp_directory_path().string() + "/tolvenar_ui_saves_bench";
    return folder;
}

void Prepare() {
    uibench::PrepareInterface("tolvenar_ui_saves_bench",
                              {{"ui_arrow_up.dds", 32}, {"ui_arrow_down.dds", 32}, {"ui_dblarrow_up.dds", 32},
                               {"ui_dblarrow_down.dds", 32}, {"ui_more_up.dds", 32}, {"ui_more_down.dds", 32},
                               {"bdrop_generic.dds", 64}});
    if (!g_Profile) {
        g_Profile = std::make_unique<PlayerProfile>();
        g_Profile->SetProfileName(kProfile);
    }
}

// A saves folder of n level-start records of the profile, one a minute.
void MakeSaves(int n) {
    const std::string folder = Folder() + "/Saves" + std::to_string(n);
    SaveGameManager* saves = SaveGameManager::Instance();
    saves->SetSavesFolder(folder);
    if (std::filesystem::exists(folder)) return;
    std::filesystem::create_directories(folder);
    for (int i = 0; i < n; ++i) {
        SaveGameInfo info;
        info.displayName = "Watchpost " + std::to_string(i);
        info.fileName = "Watchpost " + std::to_string(i);
        info.profileName = kProfile;
        info.levelId = 1 + i % 11;
        info.difficulty = i % 3;
        info.health = 0.5f;
        info.year = 2026, info.month = 1 + i / 44640 % 12, info.day = 1 + i / 1440 % 28;
        info.hour = i / 60 % 24, info.minute = i % 60;
        saves->WriteSaveInfo(info, info.fileName + SaveGameManager::kRecordExtension);
    }
}

void BM_EnumerateSaves(benchmark::State& state) {
    Prepare();
    const int n = int(state.range(0));
    MakeSaves(n);
    double seconds = 0.0;
    int64_t rounds = 0;
    for (auto _ : state) {
        const double start = benchdata::ThreadSeconds();
        benchmark::DoNotOptimize(SaveGameManager::Instance()->EnumerateSaves(kProfile));
        seconds += benchdata::ThreadSeconds() - start;
        ++rounds;
    }
    g_Floor[n] = rounds > 0 ? seconds / double(rounds) / n : 0.0;
    state.counters["ns_per_save"] = g_Floor[n] * 1e9;
}

void BM_LoadScreenEnter(benchmark::State& state) {
    Prepare();
    const int n = int(state.range(0));
    MakeSaves(n);
    UIScreenHooks hooks;
    hooks.currentProfile = [] { return g_Profile.get(); };
    SetUIScreenHooks(hooks);
    UIScreenLoadGame screen;
    double seconds = 0.0;
    int64_t rounds = 0;
    for (auto _ : state) {
        const double start = benchdata::ThreadSeconds();
        screen.Enter();
        screen.Leave();
        seconds += benchdata::ThreadSeconds() - start;
        ++rounds;
    }
    SetUIScreenHooks({});
    g_Save[n] = rounds > 0 ? seconds / double(rounds) / n : 0.0;
    state.counters["ns_per_save"] = g_Save[n] * 1e9;
    if (n == kLargest && g_Save.count(10) && g_Save[10] > 0) {
        state.counters["save_1000_over_10"] = g_Save[n] / g_Save[10];
        if (g_Floor.count(n) && g_Floor[n] > 0) state.counters["save_over_floor"] = g_Save[n] / g_Floor[n];
    }
}

}  // namespace

BENCHMARK(BM_EnumerateSaves)->Arg(10)->Arg(100)->Arg(kLargest);
BENCHMARK(BM_LoadScreenEnter)->Arg(10)->Arg(100)->Arg(kLargest);
