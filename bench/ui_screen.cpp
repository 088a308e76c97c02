// The menus on the recording device: a screen of 10, 100 and 1,000 widgets (half text buttons,
// half pictures of the atlas) through one frame of the manager's Update and Render, and the
// menus' one draw per quad against the screen sprites' batch drawing the same quads.
//
// Ratios shown: BM_UIScreenFrame gives "ns_per_widget" for each size, and its 1,000-widget run
// "per_widget_1000_over_10", the cost of a widget at 1,000 over its cost at 10 (goal: at most 1.3:
// the frame costs as much per widget whatever the screen's size); BM_QuadBatch, run after
// BM_UIQuads in the same program, gives "ui_quads_over_batch", the time of 1,000 quads drawn one
// draw each over the batch's (goal: at most 3).
#include <benchmark/benchmark.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchmarkData.h"
#include "bench/UIBenchSetup.h"
#include "render/screen/ScreenSprite.h"
#include "ui/UIHost.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIScreen.h"
#include "ui/UIWidgetText.h"

namespace {

constexpr int kQuads = 1000;

std::map<int, double> g_PerWidget;  // seconds a widget, by screen size
double g_UIQuadsSeconds = 0.0;

// The interface's files and resources, with the picture that stands in for a missing one, and
// the offered screens.
void Prepare() {
    static const bool made = [] {
        uibench::PrepareInterface("tolvenar_ui_screen_bench", {{"missing_texture.dds", 8}});
        UIManager::Instance().CreateScreens();
        return true;
    }();
    (void)made;
}

// A screen of n widgets: text buttons in a column and pictures of the atlas beside them.
class CrowdedScreen : public UIScreen {
public:
    CrowdedScreen(int32_t id, int widgets) : UIScreen(id), m_Widgets(widgets) {}
    void Enter() override {
        UIScreen::Enter();
        for (int i = 0; i < m_Widgets; ++i) {
            const float x = float((i * 37) % 900) + 40.0f, y = float((i * 53) % 700) + 30.0f;
            if (i % 2 == 0) {
                auto button = std::make_unique<UIWidgetTextButton>(1001 + i, L"Hollow", 0x52);
                button->label.SetPosition(x, y, 0.0f);
                button->label.scale = 0.6f;
                button->FinishSetup();
                AddWidget(std::move(button));
            } else {
                auto picture = std::make_unique<UIWidgetTexturedQuad>(1001 + i);
                picture->GetQuad().SetTextureByName(GetUIAtlasPath());
                picture->GetQuad().SetRect(x, y, x + 30.0f, y + 30.0f, 0.0f);
                picture->GetQuad().SetColour(1.0f, 1.0f, 1.0f, 1.0f);
                picture->GetQuad().SetTexCoordsFromPixels(1, 33, 30, 30);
                picture->FinishSetup();
                AddWidget(std::move(picture));
            }
        }
    }

private:
    int m_Widgets;
};

void BM_UIScreenFrame(benchmark::State& state) {
    Prepare();
    const int widgets = int(state.range(0));
    UIManager& ui = UIManager::Instance();
    const int32_t id = 100 + widgets;
    if (!ui.FindScreen(id)) ui.AddScreen(std::make_unique<CrowdedScreen>(id, widgets));
    ui.ShowScreen(id);
    for (int i = 0; i < 4 && ui.GetState() != UIManager::kStateActive; ++i) ui.Update(1.0f);
    ui.GetInput()->cursorX = 500.0f;
    ui.GetInput()->cursorY = 400.0f;
    double seconds = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        const double start = benchdata::ThreadSeconds();
        ui.Update(0.016f);
        ui.Render();
        seconds += benchdata::ThreadSeconds() - start;
        ++frames;
    }
    const double perWidget = frames > 0 ? seconds / double(frames) / double(widgets) : 0.0;
    g_PerWidget[widgets] = perWidget;
    state.counters["ns_per_widget"] = perWidget * 1e9;
    if (g_PerWidget.count(10) && g_PerWidget.count(1000) && g_PerWidget[10] > 0)
        state.counters["per_widget_1000_over_10"] = g_PerWidget[1000] / g_PerWidget[10];
}

// 1,000 quads of one texture, each its own draw (the menus' way).
void BM_UIQuads(benchmark::State& state) {
    Prepare();
    UIManager& ui = UIManager::Instance();
    std::vector<std::unique_ptr<UIQuad>> quads;
    for (int i = 0; i < kQuads; ++i) {
        auto quad = std::make_unique<UIQuad>(GetUIAtlasPath());
        const float x = float((i * 37) % 990), y = float((i * 53) % 740);
        quad->SetRect(x, y, x + 30.0f, y + 30.0f, 0.0f);
        quad->SetColour(1.0f, 1.0f, 1.0f, 1.0f);
        quads.push_back(std::move(quad));
    }
    double seconds = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        const double start = benchdata::ThreadSeconds();
        for (const auto& quad : quads) ui.QueueQuad(quad.get());
        ui.DrawQueuedQuads();
        seconds += benchdata::ThreadSeconds() - start;
        ++frames;
    }
    g_UIQuadsSeconds = frames > 0 ? seconds / double(frames) : 0.0;
    state.counters["frame_us"] = g_UIQuadsSeconds * 1e6;
}

// The same quads through the screen sprites' batch.
void BM_QuadBatch(benchmark::State& state) {
    Prepare();
    ScreenQuadBatch batch(256);
    std::vector<std::unique_ptr<ScreenSprite>> owned;
    std::list<ScreenSprite*> sprites;
    for (int i = 0; i < kQuads; ++i) {
        const float x = float((i * 37) % 990) + 15.0f, y = float((i * 53) % 740) + 15.0f;
        auto sprite = std::make_unique<ScreenSprite>(GetUIAtlasPath(), x, y, 0.0f, 30.0f, 30.0f, 0, 0, 30, 30);
        sprites.push_back(sprite.get());
        owned.push_back(std::move(sprite));
    }
    double seconds = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        const double start = benchdata::ThreadSeconds();
        batch.DrawSprites(sprites);
        seconds += benchdata::ThreadSeconds() - start;
        ++frames;
    }
    const double batched = frames > 0 ? seconds / double(frames) : 0.0;
    state.counters["frame_us"] = batched * 1e6;
    if (batched > 0 && g_UIQuadsSeconds > 0) state.counters["ui_quads_over_batch"] = g_UIQuadsSeconds / batched;
}

}  // namespace

BENCHMARK(BM_UIScreenFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UIQuads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadBatch)->Unit(benchmark::kMicrosecond);
