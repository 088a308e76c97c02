// What a bug pays per hit to show its material's damage effects: the look-up of its class's
// current effect resource, the material it holds and the dispatch to the material, for 10 to
// 1,000 bugs each hit once a frame, against calling ApplyDamageEffects directly on the same
// material with the same hit records (the floor). The material has no effect lists, so the
// figures are those of the look-up and the dispatch, not of any particle system.
//
// Ratios shown: "ratio", the hit's cost per hit over the floor's in the same run (goal: at most
// 1.2); and BM_BugHits/1000's "per_hit_ns" over BM_BugHits/10's (goal: at most 1.2: flat).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchmarkData.h"
#include "particles/effects/ResourceObjectSFXGroundBug.h"
#include "particles/materials/ResourceMaterial.h"
#include "world/DamageInfo.h"

namespace {

void BM_BugHits(benchmark::State& state) {
    const int bugs = int(state.range(0));
    ResourceMaterial material;
    ResourceObjectSFXCliffMite effects;
    effects.GetMaterialReference(0)->Set(&material);
    std::vector<DamageInfo> hits;
    hits.reserve(size_t(bugs));
    for (int i = 0; i < bugs; ++i) {
        const Vec3 at{float(i), 1.0f, 0.0f};
        DamageInfo hit(at, {0, 1, 0}, at, nullptr, 1.0f);
        hit.m_Intensity[DAMAGETYPE_PIERCESOFT] = 10.0f;
        hits.push_back(hit);
    }
    const ResourceMaterial* direct = &material;
    double floorTime = 0.0, hitTime = 0.0;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        for (const DamageInfo& hit : hits) {
            benchmark::DoNotOptimize(direct);
            direct->ApplyDamageEffects(hit);
        }
        floorTime += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (const DamageInfo& hit : hits)
            if (ResourceObjectSFXCliffMite* current = ResourceObjectSFXCliffMite::GetInstance())
                if (const ResourceMaterial* shown = current->GetMaterial()) shown->ApplyDamageEffects(hit);
        hitTime += benchdata::ThreadSeconds() - start;
        benchmark::ClobberMemory();
    }
    const double count = double(bugs) * double(state.iterations());
    state.counters["floor_ns"] = floorTime * 1e9 / count;
    state.counters["per_hit_ns"] = hitTime * 1e9 / count;
    state.counters["ratio"] = floorTime > 0.0 ? hitTime / floorTime : 0.0;
    effects.GetMaterialReference(0)->Release();
}
BENCHMARK(BM_BugHits)->Arg(10)->Arg(100)->Arg(1000)->MinTime(0.3);

}  // namespace
