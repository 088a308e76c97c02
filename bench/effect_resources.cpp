// Reading the effect resources: the sample installation's effect-resource objects (every class
// the scripts declare), copied ten times under new names, loaded as a level's scripts are
// (parse, build, declare, take the text's values, read), against parsing the same text into
// bare variable sets, with no object made and nothing bound, and freeing them (the floor).
//
// A read must make every object, file it by its name and bind each named reference, which the
// bare floor does not: "ratio_over_work" is the read's cost per property over the floor plus that
// work done with the plainest structures (each object in a name index, each value converted or
// looked up by name there), all timed in the same iterations. Goal: at most 2. "ratio" (over the
// bare floor) and "ratio_to_parse" (over the parse alone) are still printed.
//
// BM_CurrentInstance: what an entity pays at an event to reach its effect resource through the
// class's current instance, against loading a plain pointer that the compiler cannot keep in a
// register (the floor); "ratio" is the read's time over the floor's. Goal: at most 1.1 (1
// within the noise of one run).
#include <benchmark/benchmark.h>

#include "bench/BenchmarkData.h"
#include "bench/ScriptReadBench.h"
#include "core/ObjectRegistry.h"
#include "particles/effects/ResourceObjectSFXShotgun.h"
#include "resources/ResourceManager.h"

namespace {

// The effect-resource objects of the sample's global scripts.
void BM_ReadEffectResources(benchmark::State& state) {
    const scriptbench::ScriptCopies scripts = scriptbench::CopyScriptObjects(
        {"global_aiweapons.resources", "Global_SFXPlayer.resources", "Global_HumanSFX.resources",
         "global_aielectricfence.resources", "global_aibugs.resources",
         "global_aivehicles.resources"},
        "class_ResourceObjectSFX", "__GUID");
    scriptbench::RunScriptRead(state, scripts, "effect resources");
}
BENCHMARK(BM_ReadEffectResources)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void BM_CurrentInstance(benchmark::State& state) {
    ResourceObjectSFXShotgun effects;
    ResourceObjectSFXShotgun* volatile plain = &effects;
    constexpr int kReads = 4096;
    double floorTime = 0.0, readTime = 0.0;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        for (int i = 0; i < kReads; ++i) {
            ResourceObjectSFXShotgun* current = plain;
            benchmark::DoNotOptimize(current);
            benchmark::ClobberMemory();
        }
        floorTime += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (int i = 0; i < kReads; ++i) {
            ResourceObjectSFXShotgun* current = ResourceObjectSFXShotgun::GetInstance();
            benchmark::DoNotOptimize(current);
            benchmark::ClobberMemory();
        }
        readTime += benchdata::ThreadSeconds() - start;
    }
    const double reads = double(kReads) * double(state.iterations());
    state.counters["floor_ns_per_read"] = floorTime * 1e9 / reads;
    state.counters["read_ns_per_read"] = readTime * 1e9 / reads;
    state.counters["ratio"] = floorTime > 0.0 ? readTime / floorTime : 0.0;
}
BENCHMARK(BM_CurrentInstance)->MinTime(0.5);

}  // namespace
