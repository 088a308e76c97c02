// One session frame (update, then render) with 1,000, 10,000 and 100,000 processables spread
// over the three process groups. The "per_object" counter is the time of one frame divided by
// the number of objects: it should stay flat as the count grows.
#include <benchmark/benchmark.h>

#include <vector>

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

void BM_SessionFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // The default graphics system is the recording backend.
    RenderDevice& device = RenderDevice::Instance();
    if (!device.CreateD3D()) {
        state.SkipWithError("no graphics system");
        return;
    }
    device.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
    BenchView view;
    view.MakeCurrent();
    auto* session = new GameSession;
    session->GetClock().SetPaused(false);
    // A camera that owns the master viewport, so every frame renders the scene once.
    session->SetMasterViewportOwner(new WorldObject);
    for (int i = 0; i < count; ++i) new Ticker(i % ProcessLists::kGroupCount);
    for (auto _ : state) {
        session->Update();
        session->BeginFrame();
        session->RenderFrame();
        session->EndFrame();
    }
    state.counters["objects"] = count;
    state.counters["per_object"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    GameSession::DestroyCurrent();
    RenderDevice::DestroyInstance();
}
BENCHMARK(BM_SessionFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
