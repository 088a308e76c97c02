// One session frame (update, then render) with 1,000, 10,000 and 100,000 processables spread
// over the three process groups. The "per_object" counter is the time of one frame divided by
// the number of objects: it should stay flat as the count grows.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/GameSession.h"
#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"

namespace {

// A processable with a little work of its own, so the pass is not measured empty.
class Ticker : public GameObject, public Processable {
    PQ_DECLARE_CLASS(Ticker)
public:
    explicit Ticker(int group) { SetProcessGroup(group); }
    void Process() override { m_Total += 1.0f; }
    float m_Total = 0.0f;
};

void BM_SessionFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto* session = new GameSession;
    session->GetClock().SetPaused(false);
    for (int i = 0; i < count; ++i) new Ticker(i % ProcessLists::kGroupCount);
    for (auto _ : state) {
        session->Update();
        session->RenderFrame();
    }
    state.counters["objects"] = count;
    state.counters["per_object"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    GameSession::DestroyCurrent();
}
BENCHMARK(BM_SessionFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
