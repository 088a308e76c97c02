// One session frame (update, then render) with 1,000, 10,000 and 100,000 processables spread
// over the three process groups, each with a little work of its own.
//
// Ratio shown: BM_FrameFlatness's "ratio", the cost of one object in a frame of 100,000 over its
// cost in a frame of 1,000, both timed in the same iterations. Goal: at most 1.5 (the frame
// stays flat to 100,000 objects). An object's cost is the frame's time less that of the same
// session's frame with no processable, divided by the objects: what the frame spends on
// rendering (the recording graphics backend's log and clears included) does not depend on
// the objects and is taken out, so the ratio shows the engine's walk, not the test device.
// BM_SessionFrame gives each size's whole frame, and "per_object" that frame over its objects.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchmarkData.h"
#include "game/GameSession.h"
#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "render/device/RenderDevice.h"
#include "render/scene/View.h"
#include "world/WorldObject.h"

namespace {

// A processable with a little work of its own, so the pass is not measured empty.
class Ticker : public GameObject, public Processable {
    PQ_DECLARE_CLASS(Ticker)
public:
    explicit Ticker(int group) { SetProcessGroup(group); }
    void Process() override { m_Total += 1.0f; }
    float m_Total = 0.0f;
};

// The view the frame is rendered for.
class BenchView : public View {
public:
    void UpdateCamera() override {}
};

// A session rendering on the recording backend, with a camera that owns the master viewport so
// that every frame renders the scene once.
class FrameScene {
public:
    bool Start() {
        RenderDevice& device = RenderDevice::Instance();
        if (!device.CreateD3D()) return false;
        device.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
        m_View.MakeCurrent();
        m_Session = new GameSession;
        m_Session->GetClock().SetPaused(false);
        m_Session->SetMasterViewportOwner(new WorldObject);
        return true;
    }
    ~FrameScene() {
        GameSession::DestroyCurrent();
        RenderDevice::DestroyInstance();
    }
    void Frame() {
        m_Session->Update();
        m_Session->BeginFrame();
        m_Session->RenderFrame();
        m_Session->EndFrame();
    }
    // Seconds for that many frames.
    double TimeFrames(int frames) {
        const double start = benchdata::ThreadSeconds();
        for (int i = 0; i < frames; ++i) Frame();
        return benchdata::ThreadSeconds() - start;
    }

private:
    BenchView m_View;
    GameSession* m_Session = nullptr;
};

void BM_SessionFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    FrameScene scene;
    if (!scene.Start()) {
        state.SkipWithError("no graphics system");
        return;
    }
    for (int i = 0; i < count; ++i) new Ticker(i % ProcessLists::kGroupCount);
    for (auto _ : state) scene.Frame();
    state.counters["objects"] = count;
    if (count == 0) return;
    state.counters["per_object"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SessionFrame)->Arg(0)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// One session with 100,000 tickers. Every iteration switches none of them on, then the first
// 1,000, then all of them, and times for each: 100 frames with none and with 1,000 (as many
// object calls as one frame of 100,000), and one frame of all. Each size is timed as a running
// session plays it, after one untimed frame: the first frame after a switch is not one a
// running session plays every frame. (Timed, the first frame of all 100,000 came right after
// the frames of 1,000 and had to bring back the objects' own data, about a tenth more than the
// next frame, while the frames of 1,000 were timed warm.)
void BM_FrameFlatness(benchmark::State& state) {
    constexpr int kLarge = 100000, kSmall = 1000, kFrames = kLarge / kSmall;
    FrameScene scene;
    if (!scene.Start()) {
        state.SkipWithError("no graphics system");
        return;
    }
    std::vector<Ticker*> tickers;
    for (int i = 0; i < kLarge; ++i) tickers.push_back(new Ticker(i % ProcessLists::kGroupCount));
    // Switched on in creation order, so the lists hold them as they were made; then one frame
    // untimed.
    auto activate = [&](int count) {
        for (Ticker* t : tickers) t->SetActive(false);
        for (int i = 0; i < count; ++i) tickers[size_t(i)]->SetActive(true);
        scene.Frame();
    };
    double empty = 0, small = 0, large = 0;
    for (auto _ : state) {
        activate(0);
        empty += scene.TimeFrames(kFrames);
        activate(kSmall);
        small += scene.TimeFrames(kFrames);
        activate(kLarge);
        large += scene.TimeFrames(1);
    }
    const double n = double(state.iterations());
    const double emptyFrame = empty / kFrames / n;
    const double perSmall = (small / kFrames / n - emptyFrame) / kSmall;
    const double perLarge = (large / n - emptyFrame) / kLarge;
    state.counters["empty_frame_us"] = emptyFrame * 1e6;
    state.counters["ns_per_object_1k"] = perSmall * 1e9;
    state.counters["ns_per_object_100k"] = perLarge * 1e9;
    state.counters["ratio"] = perLarge / perSmall;
}
BENCHMARK(BM_FrameFlatness)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
