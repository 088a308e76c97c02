// The script-action benchmarks' measure: one pass of the actions, each run by the next of the
// triggerers in turn, against the floor of the same run rule on actions whose Execute does
// nothing, with the same triggerers, timed side by side in the thread's processor time.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "ai/AIAction.h"
#include "bench/BenchmarkData.h"

namespace actionbench {

// The floor: the run rule and nothing else.
class Idle : public AIAction {
public:
    void Execute(Abstract*) override {}
};

// Sets "ns_per_run", "ns_per_floor" and their "ratio"; the idle actions are made and deleted here.
template <class Triggerer>
void MeasureAgainstFloor(benchmark::State& state, const std::vector<AIAction*>& actions,
                         const std::vector<Triggerer*>& triggerers) {
    std::vector<AIAction*> idle;
    for (size_t i = 0; i < actions.size(); ++i) idle.push_back(new Idle);
    const size_t count = actions.size();
    double runs = 0, floor = 0;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        for (size_t i = 0; i < count; ++i) actions[i]->Run(triggerers[i % triggerers.size()]);
        runs += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (size_t i = 0; i < count; ++i) idle[i]->Run(triggerers[i % triggerers.size()]);
        floor += benchdata::ThreadSeconds() - start;
    }
    const double total = double(state.iterations()) * double(count);
    state.counters["ns_per_run"] = runs / total * 1e9;
    state.counters["ns_per_floor"] = floor / total * 1e9;
    state.counters["ratio"] = floor > 0 ? runs / floor : 0;
    for (AIAction* action : idle) delete action;
}

}  // namespace actionbench
