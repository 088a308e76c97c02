// The graphics options screen entered on a recording adapter of 10 to 1,000 display modes, then
// 60 frames of it, against its floor: listing the same modes (each mode's text made from the
// adapter's list, RenderDevice::GetModes, which any listing of them for the player needs) and
// drawing 60 frames of what the screen shows (its rows' texts and pictures, taken from one frame
// of the screen and queued and drawn as the manager draws them). Every frame of the screen must
// draw its dozen rows whatever the number of modes, so a floor of the listing alone put that
// drawing into the cost of a mode; how fast the menus draw is the menus' own benchmark's
// (ui_screen) and the fonts' (screen_2d).
//
// Ratios shown: BM_GraphicsScreen gives "ns_per_mode" (Enter, 60 frames and Leave over the
// modes) for each size; at 1,000 modes "mode_1000_over_10" (goal: at most 1.3) and
// "mode_over_floor", the cost of a mode at 1,000 over a mode of BM_ScreenFloor at 1,000, run
// before it in the same program (goal: at most 2). Beside them, over the listing alone
// (BM_ListModes): "mode_over_listing" and "added_mode_over_listing", what a mode adds (the cost
// at 1,000 less the cost at 10, over the 990 more modes) over a listed mode.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench/BenchmarkData.h"
#include "bench/UIBenchSetup.h"
#include "render/device/RenderDevice.h"
#include "render/screen/TextElement.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/screens/UIScreenOptionsGraphics.h"

namespace {

constexpr int kFrames = 60;
constexpr int kLargest = 1000;
std::map<int, double> g_Listing, g_Floor, g_Screen;  // seconds a mode, by size

void Prepare(int modes) {
    // The adapter starts with ten modes; the larger sizes add distinct ones in the screen's window.
    gfx::RecordingConfig config = gfx::DefaultRecordingConfig();
    config.adapters.front().modes.resize(10);
    uibench::PrepareInterface("tolvenar_ui_options_bench", {{"missing_texture.dds", 8}}, config);
    RenderDevice& device = RenderDevice::Instance();
    for (int32_t i = static_cast<int32_t>(device.GetModes(0).size()); i < modes; ++i)
        device.AddWindowMode(0, 640 + i % 900, 480 + i / 900);
}

// The modes the screen offers, each made into its text, as the screen's listing does.
size_t ListModes(const RenderDevice& device) {
    size_t length = 0;
    for (const gfx::DisplayMode& mode : device.GetModes(device.GetCurrentAdapter()))
        if (UIScreenOptionsGraphics::ModeOffered(mode.width, mode.height, mode.refreshRate))
            length += UIScreenOptionsGraphics::ModeText(mode.width, mode.height, mode.refreshRate, mode.format).size();
    return length;
}

void BM_ListModes(benchmark::State& state) {
    const int modes = int(state.range(0));
    Prepare(modes);
    const RenderDevice& device = RenderDevice::Instance();
    double seconds = 0.0;
    int64_t rounds = 0;
    for (auto _ : state) {
        const double start = benchdata::ThreadSeconds();
        benchmark::DoNotOptimize(ListModes(device));
        seconds += benchdata::ThreadSeconds() - start;
        ++rounds;
    }
    g_Listing[modes] = rounds > 0 ? seconds / double(rounds) / modes : 0.0;
    state.counters["ns_per_mode"] = g_Listing[modes] * 1e9;
}

// The listing and 60 frames of the screen's own texts and pictures drawn, nothing else.
void BM_ScreenFloor(benchmark::State& state) {
    const int modes = int(state.range(0));
    Prepare(modes);
    const RenderDevice& device = RenderDevice::Instance();
    UIManager& ui = UIManager::Instance();
    UIScreenOptionsGraphics screen;
    screen.Enter();
    screen.Update();
    screen.Draw();
    const std::vector<UIQuad*> quads = ui.GetQueuedQuads();
    const std::vector<TextElement*> texts[2] = {ui.GetQueuedTexts(UIManager::kFirstFont),
                                               ui.GetQueuedTexts(UIManager::kSecondFont)};
    ui.DrawQueuedQuads();
    ui.DrawQueuedTexts();
    double seconds = 0.0;
    int64_t rounds = 0;
    for (auto _ : state) {
        const double start = benchdata::ThreadSeconds();
        benchmark::DoNotOptimize(ListModes(device));
        for (int i = 0; i < kFrames; ++i) {
            for (UIQuad* quad : quads) ui.QueueQuad(quad);
            for (int font = 0; font < 2; ++font)
                for (TextElement* text : texts[font]) ui.QueueText(text, font == UIManager::kFirstFont);
            ui.DrawQueuedQuads();
            ui.DrawQueuedTexts();
        }
        seconds += benchdata::ThreadSeconds() - start;
        ++rounds;
    }
    screen.Leave();
    g_Floor[modes] = rounds > 0 ? seconds / double(rounds) / modes : 0.0;
    state.counters["ns_per_mode"] = g_Floor[modes] * 1e9;
    state.counters["texts"] = double(texts[0].size() + texts[1].size());
    state.counters["quads"] = double(quads.size());
}

void BM_GraphicsScreen(benchmark::State& state) {
    const int modes = int(state.range(0));
    Prepare(modes);
    UIScreenOptionsGraphics screen;
    UIManager& ui = UIManager::Instance();
    double seconds = 0.0;
    int64_t rounds = 0;
    for (auto _ : state) {
        const double start = benchdata::ThreadSeconds();
        screen.Enter();
        for (int i = 0; i < kFrames; ++i) {
            screen.Update();
            screen.Draw();
            ui.Render();
        }
        screen.Leave();
        seconds += benchdata::ThreadSeconds() - start;
        ++rounds;
    }
    g_Screen[modes] = rounds > 0 ? seconds / double(rounds) / modes : 0.0;
    state.counters["ns_per_mode"] = g_Screen[modes] * 1e9;
    if (modes == kLargest && g_Screen.count(10) && g_Screen[10] > 0) {
        state.counters["mode_1000_over_10"] = g_Screen[modes] / g_Screen[10];
        if (g_Floor.count(modes) && g_Floor[modes] > 0)
            state.counters["mode_over_floor"] = g_Screen[modes] / g_Floor[modes];
        if (g_Listing.count(modes) && g_Listing[modes] > 0) {
            state.counters["mode_over_listing"] = g_Screen[modes] / g_Listing[modes];
            const double added = (g_Screen[modes] * modes - g_Screen[10] * 10) / (modes - 10);
            state.counters["added_mode_over_listing"] = added / g_Listing[modes];
        }
    }
}

}  // namespace

// Size by size, all three: the adapter's list only grows.
BENCHMARK(BM_ListModes)->Arg(10);
BENCHMARK(BM_ScreenFloor)->Arg(10);
BENCHMARK(BM_GraphicsScreen)->Arg(10);
BENCHMARK(BM_ListModes)->Arg(100);
BENCHMARK(BM_ScreenFloor)->Arg(100);
BENCHMARK(BM_GraphicsScreen)->Arg(100);
BENCHMARK(BM_ListModes)->Arg(kLargest);
BENCHMARK(BM_ScreenFloor)->Arg(kLargest);
BENCHMARK(BM_GraphicsScreen)->Arg(kLargest);
