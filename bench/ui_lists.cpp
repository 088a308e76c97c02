// The scroll list on the recording device: one frame's Update and Draw of lists of 10 to 100,000
// rows (only the rows in view are placed and drawn), and SelectByKey and SelectByText of keys and
// texts spread over 100,000 rows against a plain scan of the same keys and texts.
//
// Ratios shown: BM_ListFrame gives "ns_per_frame" for each size and, at 100,000 rows,
// "frame_100000_over_10", its frame over the 10-row list's (goal: at most 1.2); BM_ListSelect,
// run after BM_PlainScan in the same program, gives "select_over_scan", the selections' time over
// the plain scans' (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchmarkData.h"
#include "bench/UIBenchSetup.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/widgets/UIWidgetVScrollList.h"

namespace {

constexpr int kSearchRows = 100000;
constexpr int kSearches = 64;

std::map<int, double> g_Frame;  // seconds a frame, by row count
double g_ScanSeconds = 0.0;

void Prepare() {
    uibench::PrepareInterface("tolvenar_ui_lists_bench",
                              {{"ui_arrow_up.dds", 32}, {"ui_arrow_down.dds", 32}, {"ui_dblarrow_up.dds", 32},
                               {"ui_dblarrow_down.dds", 32}, {"ui_more_up.dds", 32}, {"ui_more_down.dds", 32}});
}

std::wstring RowText(int i) {
    return L"Recruit " + std::to_wstring(i * 7919 % 100003);
}

std::unique_ptr<UIWidgetVScrollList> MakeList(int rows) {
    auto list = std::make_unique<UIWidgetVScrollList>(1001);
    list->SetLayout(100.0f, 100.0f, 0.0f, 300.0f, 20.0f, 10);
    for (int i = 0; i < rows; ++i) list->AddItem(i * 3, RowText(i));
    return list;
}

void BM_ListFrame(benchmark::State& state) {
    Prepare();
    const int rows = int(state.range(0));
    auto list = MakeList(rows);
    list->SetSelection(uint32_t(rows / 2));
    UIManager& ui = UIManager::Instance();
    ui.GetInput()->cursorX = 200.0f;
    ui.GetInput()->cursorY = 150.0f;
    double seconds = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        const double start = benchdata::ThreadSeconds();
        list->Update();
        list->Draw();
        ui.Render();
        seconds += benchdata::ThreadSeconds() - start;
        ++frames;
    }
    const double frame = frames > 0 ? seconds / double(frames) : 0.0;
    g_Frame[rows] = frame;
    state.counters["ns_per_frame"] = frame * 1e9;
    if (g_Frame.count(10) && g_Frame.count(100000) && g_Frame[10] > 0)
        state.counters["frame_100000_over_10"] = g_Frame[100000] / g_Frame[10];
}

// The keys and texts looked for: spread over the list, a few missing.
struct Searches {
    std::vector<int32_t> keys;
    std::vector<std::wstring> texts;
};
const Searches& Targets() {
    static const Searches searches = [] {
        Searches s;
        for (int i = 0; i < kSearches; ++i) {
            const int row = (i * 1543) % kSearchRows;
            s.keys.push_back(i % 8 == 7 ? -5 : row * 3);
            s.texts.push_back(i % 8 == 7 ? L"nobody" : RowText(row));
        }
        return s;
    }();
    return searches;
}

// The same rows as plain vectors, scanned for the same keys and texts.
void BM_PlainScan(benchmark::State& state) {
    std::vector<int32_t> keys;
    std::vector<std::wstring> texts;
    for (int i = 0; i < kSearchRows; ++i) {
        keys.push_back(i * 3);
        texts.push_back(RowText(i));
    }
    const Searches& targets = Targets();
    double seconds = 0.0;
    int64_t rounds = 0;
    size_t found = 0;
    for (auto _ : state) {
        const double start = benchdata::ThreadSeconds();
        for (size_t t = 0; t < targets.keys.size(); ++t) {
            size_t at = 0;
            while (at < keys.size() && keys[at] != targets.keys[t]) ++at;
            found += at;
            at = 0;
            while (at < texts.size() && texts[at] != targets.texts[t]) ++at;
            found += at;
        }
        seconds += benchdata::ThreadSeconds() - start;
        ++rounds;
    }
    benchmark::DoNotOptimize(found);
    g_ScanSeconds = rounds > 0 ? seconds / double(rounds) : 0.0;
    state.counters["round_us"] = g_ScanSeconds * 1e6;
}

void BM_ListSelect(benchmark::State& state) {
    Prepare();
    auto list = MakeList(kSearchRows);
    const Searches& targets = Targets();
    double seconds = 0.0;
    int64_t rounds = 0;
    for (auto _ : state) {
        const double start = benchdata::ThreadSeconds();
        for (size_t t = 0; t < targets.keys.size(); ++t) {
            list->SelectByKey(targets.keys[t]);
            list->SelectByText(targets.texts[t]);
        }
        seconds += benchdata::ThreadSeconds() - start;
        ++rounds;
    }
    benchmark::DoNotOptimize(list->GetSelection());
    const double round = rounds > 0 ? seconds / double(rounds) : 0.0;
    state.counters["round_us"] = round * 1e6;
    if (g_ScanSeconds > 0) state.counters["select_over_scan"] = round / g_ScanSeconds;
}

}  // namespace

BENCHMARK(BM_ListFrame)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListSelect)->Unit(benchmark::kMicrosecond);
