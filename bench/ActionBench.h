// The script-action benchmarks' measure: one pass of the actions, each run by the next of the
// triggerers in turn, against the floor of the same run rule on actions whose Execute does
// nothing, with the same triggerers, timed side by side in the thread's processor time; and
// against a second floor whose Execute makes the one step every action on its triggerer must
// make first: the triggerer's live check and a read of its class. Thousands of soldiers or
// entities do not fit in the caches, and the idle floor never touches one: the difference
// between the two floors is the memory the triggerers' first touch costs.
#pragma once

#include <benchmark/benchmark.h>

#include <typeinfo>
#include <vector>

#include "ai/AIAction.h"
#include "bench/BenchmarkData.h"
#include "core/Abstract.h"
#include "core/ObjectRegistry.h"

namespace actionbench {

// The floor: the run rule and nothing else.
class Idle : public AIAction {
public:
    void Execute(Abstract*) override {}
};

// The touching floor: the triggerer found live and its class read.
class Touch : public AIAction {
public:
    void Execute(Abstract* triggerer) override {
        if (Abstract* live = ObjectRegistry::Instance().FindLive(triggerer)) benchmark::DoNotOptimize(&typeid(*live));
    }
};

// Sets "ns_per_run", "ns_per_floor" and their "ratio", and "ns_per_touch" and "x_touch" (the
// run over the touching floor); the floors' actions are made and deleted here. The smallest
// count of triggerers is kept in `smallest`; at each larger one the run's growth from it is
// judged over the touching floor's ("run_over_100", "touch_over_100", "growth_over_floor").
template <class Triggerer>
void MeasureAgainstFloor(benchmark::State& state, const std::vector<AIAction*>& actions,
                         const std::vector<Triggerer*>& triggerers, benchdata::SmallestCount& smallest) {
    std::vector<AIAction*> idle, touch;
    // Each floor's actions made together, as the measured ones were: side by side in memory.
    for (size_t i = 0; i < actions.size(); ++i) idle.push_back(new Idle);
    for (size_t i = 0; i < actions.size(); ++i) touch.push_back(new Touch);
    const size_t count = actions.size();
    double runs = 0, floor = 0, touched = 0;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        for (size_t i = 0; i < count; ++i) actions[i]->Run(triggerers[i % triggerers.size()]);
        runs += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (size_t i = 0; i < count; ++i) idle[i]->Run(triggerers[i % triggerers.size()]);
        floor += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (size_t i = 0; i < count; ++i) touch[i]->Run(triggerers[i % triggerers.size()]);
        touched += benchdata::ThreadSeconds() - start;
    }
    const double total = double(state.iterations()) * double(count);
    state.counters["ns_per_run"] = runs / total * 1e9;
    state.counters["ns_per_floor"] = floor / total * 1e9;
    state.counters["ratio"] = floor > 0 ? runs / floor : 0;
    state.counters["ns_per_touch"] = touched / total * 1e9;
    state.counters["x_touch"] = touched > 0 ? runs / touched : 0;
    if (touched > 0) smallest.Judge(state, state.range(0), runs / total, touched / total, "run_over_100", "touch_over_100");
    for (AIAction* action : idle) delete action;
    for (AIAction* action : touch) delete action;
}

}  // namespace actionbench
