// Soldiers' animation queues, 1,000 of them, each thinking once per iteration: a think pushes
// the next animation (a cyclic walk and a still pose in turn, so every think blends) and
// AIAnimationQueue::Update hands it to the soldier's blend set. The floor is the same blend-set
// work without the queue: the Clear and the QueueAnimation calls that Update makes, with the
// same arguments, timed in every iteration of the same run.
// Counters: "x_floor" = queue think / floor, "ns_human" = the queue think per soldier.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ai/AIAnimation.h"
#include "ai/AIAnimationBlendSet.h"
#include "ai/humans/AIAnimationQueue.h"
#include "bench/BenchmarkData.h"
#include "game/objects/GameTime.h"

namespace {

struct Soldiers {
    std::unique_ptr<AIAnimation> walk, idle;
    std::vector<std::unique_ptr<AIAnimationBlendSet>> sets, floorSets;
    std::vector<std::unique_ptr<AIAnimationQueue>> queues;
    GameTime clock;
    double now = 0.0;

    explicit Soldiers(int count) {
        walk = std::make_unique<AIAnimation>();
        walk->SetLength(1.0f);
        idle = std::make_unique<AIAnimation>();
        idle->SetLength(2.0f);
        clock.Reset(0.0);
        GameTime::SetSessionClock(&clock);
        for (int i = 0; i < count; ++i) {
            sets.push_back(std::make_unique<AIAnimationBlendSet>());
            floorSets.push_back(std::make_unique<AIAnimationBlendSet>());
            queues.push_back(std::make_unique<AIAnimationQueue>(sets.back().get()));
        }
    }
    ~Soldiers() { GameTime::SetSessionClock(nullptr); }

    // One think of every soldier, then the floor's calls; each timed.
    void Think(int round, double& queueTime, double& floorTime) {
        now += 1.0;
        clock.Reset(now);
        const bool walking = (round & 1) == 0;
        AIAnimation* clip = walking ? walk.get() : idle.get();
        double start = benchdata::ThreadSeconds();
        for (auto& queue : queues) {
            queue->PushAnimation(clip, walking ? 0 : 2, walking ? 2 : 0, 1.0f, 1.0f, 0.0f, 1.0f, 0.0);
            benchmark::DoNotOptimize(queue->Update());
        }
        queueTime += benchdata::ThreadSeconds() - start;

        AIAnimation* other = walking ? idle.get() : walk.get();
        start = benchdata::ThreadSeconds();
        for (auto& set : floorSets) {
            set->Clear();
            for (int k = 0; k < 3; ++k)
                set->QueueAnimation(other, now + k, now + k + 1, 0.0f, 1.0f, 1.0f, 0.5f);
            for (int k = 0; k < 3; ++k)
                set->QueueAnimation(clip, now + k, now + k + 1, 0.0f, 0.0f, 0.0f, 0.5f);
        }
        floorTime += benchdata::ThreadSeconds() - start;
        benchmark::DoNotOptimize(floorSets.back()->GetBlends().data());
    }
};

void BM_HumanAnimationQueues(benchmark::State& state) {
    Soldiers soldiers(int(state.range(0)));
    double queueTime = 0, floorTime = 0;
    int round = 0;
    for (auto _ : state) soldiers.Think(round++, queueTime, floorTime);
    const double thinks = double(state.iterations()) * double(state.range(0));
    state.counters["x_floor"] = floorTime > 0 ? queueTime / floorTime : 0;
    state.counters["ns_human"] = thinks > 0 ? queueTime * 1e9 / thinks : 0;
}

}  // namespace

BENCHMARK(BM_HumanAnimationQueues)->Arg(1000);
