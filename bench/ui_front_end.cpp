// The front end's two long lists on the recording device: the level-attack list (every level
// unlocked in the profile's records) and the profile list (every file of a profiles folder),
// entered over 10 to 10,000 levels and profiles, against filling the same scroll list directly.
//
// Ratios shown: BM_LevelAttackEnter and BM_ProfileEnter give "ns_per_row" of Enter and
// "frame_ns" of one frame of the screen for each size; at 10,000 rows "row_10000_over_10" (the
// cost of a row of Enter at 10,000 over the cost at 10; goal: at most 1.3) and
// "frame_10000_over_10" (the same for a frame; goal: at most 1.3); and "row_over_floor", the cost
// of a row of Enter at 10,000 over a row of BM_FillList's direct filling of the same rows, run
// first in the same program. Filling the level-attack list must also find each level's record
// by name among the profile's records and make each row's text from the level, which the direct
// filling does not: "row_over_records" is a row of its Enter at 10,000 over a row of
// BM_FillFromRecords (that same work done plainly), goal at most 2; "row_over_floor" is still
// shown. The profile list must list its folder, which the direct filling does not:
// "row_over_folder" is a row of its Enter at 10,000 over a row of BM_ListProfileFolder (the
// folder listed and the names filled), its goal at most 2 too.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/Settings.h"
#include "bench/BenchmarkData.h"
#include "bench/UIBenchSetup.h"
#include "core/DirectoryNode.h"
#include "core/GameMode.h"
#include "game/GameInfo.h"
#include "game/PlayerProfile.h"
#include "game/PlayerScore.h"
#include "platform/os/Os.h"
#include "ui/UIManager.h"
#include "ui/UIScreen.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenLevelLists.h"
#include "ui/screens/UIScreenProfiles.h"
#include "ui/widgets/UIWidgetVScrollList.h"

namespace {

constexpr int kLargest = 10000;
// Frames timed after each Enter, after a first one.
constexpr int kFrames = 8;

struct Sizes {
    std::map<int, double> row, frame;
};
Sizes g_LevelAttack, g_Profiles;
std::map<int, double> g_FloorRow;   // seconds a row of the direct filling, by size
std::map<int, double> g_FolderRow;  // seconds a row of listing the profiles folder and filling

std::string Folder() {
    static const std::string folder = std::filesystem::temp_directory_path().string() + "/tolvenar_ui_front_end_bench";
    return folder;
}

void Prepare() {
    uibench::PrepareInterface("tolvenar_ui_front_end_bench",
                              {{"ui_arrow_up.dds", 32}, {"ui_arrow_down.dds", 32}, {"ui_dblarrow_up.dds", 32},
                               {"ui_dblarrow_down.dds", 32}, {"ui_more_up.dds", 32}, {"ui_more_down.dds", 32},
                               {"bdrop_generic.dds", 64}, {"missing_texture.dds", 8}});
}

std::string LevelName(int i) {
    return "Level_Survey" + std::to_string(i);
}

// ---- The level list and the profile of the level-attack list --------------------------------

std::unique_ptr<PlayerProfile> g_Profile;
int g_Levels = 0;

// A level list of n campaign levels, every one unlocked in the profile.
void MakeLevels(int n) {
    if (g_Levels == n) return;
    g_Levels = n;
    const std::string product = Folder() + "/OV";
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        const std::string name = LevelName(i);
        const std::filesystem::path scripts = std::filesystem::path(product) / name / "Scripts";
        if (!std::filesystem::exists(scripts / (name + ".gameinfo"))) {
            std::filesystem::create_directories(scripts);
            std::ofstream(scripts / (name + ".gameinfo"))
                << "class_GameInfo:\n{\n\t__GUID: { \"GameInfo_" << name
                << "\" }\n\tGameInfoType: { \"GITYPE_SINGLEPLAYER\" }\n\tID: { \"" << i + 1
                << "\" }\n\tFilesDirs:\n\t{\n\t\tDirectory: { \"" << name << "\" }\n\t}\n}\n";
        }
        names.push_back(name);
    }
    GameInfoManager::DestroyInstance();
    GameInfoManager::Instance()->BuildLevelList(product + "\\", names);
    g_Profile = std::make_unique<PlayerProfile>();
    g_Profile->SetProfileName("Survey Lead");
    g_Profile->EnsureScore();
    g_Profile->GetScore()->SyncLevelRecords(names);
    for (LevelRecord* record : g_Profile->GetScore()->GetLevelRecords()) record->m_UnlockedForLevelAttack = true;
}

// The level list's own floor: what filling the level-attack list must do for each level
// besides the row itself, done plainly. Each level's record is found by its name among the
// profile's records (a table of them made for the pass) and its flag read, and its row's text
// is the level's display string.
std::map<int, double> g_RecordsRow;  // seconds a row of it, by size

void BM_FillFromRecords(benchmark::State& state) {
    Prepare();
    const int rows = int(state.range(0));
    MakeLevels(rows);
    const std::vector<GameInfo*> levels = GameInfoManager::Instance()->GetList(GITYPE_SINGLEPLAYER);
    double seconds = 0.0;
    int64_t rounds = 0;
    for (auto _ : state) {
        const double start = benchdata::ThreadSeconds();
        UIWidgetVScrollList list(1003);
        list.SetLayout(170.0f, 200.0f, 0.0f, 255.0f, 20.0f, 16);
        const std::vector<LevelRecord*> all = g_Profile->GetScore()->GetLevelRecords();
        std::unordered_map<std::string_view, const LevelRecord*> records;
        records.reserve(all.size());
        for (const LevelRecord* record : all) records.emplace(record->GetLevelName(), record);
        for (size_t i = 0; i < levels.size(); ++i) {
            const auto found = records.find(levels[i]->GetDirectory());
            if (found == records.end() || !found->second->m_UnlockedForLevelAttack) continue;
            list.AddItem(int(i), levels[i]->GetDisplayString());
        }
        list.SelectByKey(0);
        seconds += benchdata::ThreadSeconds() - start;
        ++rounds;
    }
    g_RecordsRow[rows] = rounds > 0 ? seconds / double(rounds) / rows : 0.0;
    state.counters["ns_per_row"] = g_RecordsRow[rows] * 1e9;
}

// ---- The profiles folder --------------------------------------------------------------------

int g_ProfileFiles = 0;

void MakeProfiles(int n) {
    if (g_ProfileFiles == n) return;
    g_ProfileFiles = n;
    const std::string folder = Folder() + "/Profiles" + std::to_string(n);
    std::filesystem::create_directories(folder);
    for (int i = 0; i < n; ++i) std::ofstream(folder + "/Ranger" + std::to_string(i)) << "";
    Settings::Instance()->GetProfileList().SetProfilesFolder(folder);
}

void InstallHooks() {
    UIScreenHooks hooks;
    hooks.currentProfile = [] { return g_Profile.get(); };
    hooks.listProfileNames = [] {
        std::vector<std::string> names;
        Settings::Instance()->ListProfileNames(names);
        return names;
    };
    hooks.lastUsedProfile = [] { return std::string("Ranger") + std::to_string(g_ProfileFiles / 2); };
    SetUIScreenHooks(hooks);
    SetGameMode(GAMEMODE_LEVELATTACK);
}

// Enter and Leave of the screen, and a frame of it, timed apart.
template <class Screen>
void EnterAndFrame(benchmark::State& state, Sizes& sizes, int rows) {
    InstallHooks();
    Screen screen;
    UIManager& ui = UIManager::Instance();
    double enter = 0.0, frame = 0.0;
    int64_t rounds = 0;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        screen.Enter();
        enter += benchdata::ThreadSeconds() - start;
        // A frame once the screen has been drawn: Enter's allocations have left the caches.
        for (int i = 0; i <= kFrames; ++i) {
            start = benchdata::ThreadSeconds();
            screen.Update();
            screen.Draw();
            ui.Render();
            if (i > 0) frame += (benchdata::ThreadSeconds() - start) / kFrames;
        }
        screen.Leave();
        ++rounds;
    }
    SetUIScreenHooks({});
    const double row = rounds > 0 ? enter / double(rounds) / rows : 0.0;
    sizes.row[rows] = row;
    sizes.frame[rows] = rounds > 0 ? frame / double(rounds) : 0.0;
    state.counters["ns_per_row"] = row * 1e9;
    state.counters["frame_ns"] = sizes.frame[rows] * 1e9;
    if (rows == kLargest && sizes.row.count(10) && sizes.row[10] > 0) {
        state.counters["row_10000_over_10"] = row / sizes.row[10];
        state.counters["frame_10000_over_10"] = sizes.frame[rows] / sizes.frame[10];
        if (g_FloorRow.count(rows) && g_FloorRow[rows] > 0) state.counters["row_over_floor"] = row / g_FloorRow[rows];
        if (&sizes == &g_LevelAttack && g_RecordsRow.count(rows) && g_RecordsRow[rows] > 0)
            state.counters["row_over_records"] = row / g_RecordsRow[rows];
        if (&sizes == &g_Profiles && g_FolderRow.count(rows) && g_FolderRow[rows] > 0)
            state.counters["row_over_folder"] = row / g_FolderRow[rows];
    }
}

// The floor: the rows straight into a list of the screens' layout, selected by key.
void BM_FillList(benchmark::State& state) {
    Prepare();
    const int rows = int(state.range(0));
    std::vector<std::wstring> texts;
    for (int i = 0; i < rows; ++i) texts.push_back(plat::NarrowToWide1252(LevelName(i)));
    double seconds = 0.0;
    int64_t rounds = 0;
    for (auto _ : state) {
        const double start = benchdata::ThreadSeconds();
        UIWidgetVScrollList list(1003);
        list.SetLayout(170.0f, 200.0f, 0.0f, 255.0f, 20.0f, 16);
        for (int i = 0; i < rows; ++i) list.AddItem(i, texts[size_t(i)]);
        list.SelectByKey(rows / 2);
        seconds += benchdata::ThreadSeconds() - start;
        ++rounds;
    }
    g_FloorRow[rows] = rounds > 0 ? seconds / double(rounds) / rows : 0.0;
    state.counters["ns_per_row"] = g_FloorRow[rows] * 1e9;
}

// The profile list's own floor: the profiles folder listed (every file of it, as the screen's
// list must show them) and the names filled straight into a list, selected by key.
void BM_ListProfileFolder(benchmark::State& state) {
    Prepare();
    const int rows = int(state.range(0));
    MakeProfiles(rows);
    double seconds = 0.0;
    int64_t rounds = 0;
    for (auto _ : state) {
        const double start = benchdata::ThreadSeconds();
        std::vector<std::string> names;
        Settings::Instance()->ListProfileNames(names);
        UIWidgetVScrollList list(1003);
        list.SetLayout(170.0f, 200.0f, 0.0f, 255.0f, 20.0f, 16);
        for (size_t i = 0; i < names.size(); ++i) list.AddItem(int(i), plat::NarrowToWide1252(names[i]));
        list.SelectByKey(int(names.size() / 2));
        seconds += benchdata::ThreadSeconds() - start;
        ++rounds;
    }
    g_FolderRow[rows] = rounds > 0 ? seconds / double(rounds) / rows : 0.0;
    state.counters["ns_per_row"] = g_FolderRow[rows] * 1e9;
}

void BM_LevelAttackEnter(benchmark::State& state) {
    Prepare();
    const int rows = int(state.range(0));
    MakeLevels(rows);
    EnterAndFrame<UIScreenLevelAttackSelect>(state, g_LevelAttack, rows);
}

void BM_ProfileEnter(benchmark::State& state) {
    Prepare();
    const int rows = int(state.range(0));
    MakeProfiles(rows);
    EnterAndFrame<UIScreenProfileSelect>(state, g_Profiles, rows);
}

}  // namespace

BENCHMARK(BM_FillList)->Arg(10)->Arg(100)->Arg(1000)->Arg(kLargest);
BENCHMARK(BM_FillFromRecords)->Arg(kLargest);
BENCHMARK(BM_ListProfileFolder)->Arg(kLargest);
BENCHMARK(BM_LevelAttackEnter)->Arg(10)->Arg(100)->Arg(1000)->Arg(kLargest);
BENCHMARK(BM_ProfileEnter)->Arg(10)->Arg(100)->Arg(1000)->Arg(kLargest);
