// The mounted weapons' per-frame work: a double gun's search for its target among the AI
// entities round it, and nuke missiles on their curves.
//
// Ratios shown, timed in the same run:
// - BM_GunTargetSearch "over_base": one search (the query over the AI entity lists, the warrior
//   test, the aim and limit tests and the sight rays of the candidates that pass) over the same
//   query with the base collider, which visits the same entities and does nothing. Goal: 2 or
//   less. "per_entity_over_100": the search's cost per entity over its cost with 100 entities,
//   timed in the same run; "base_over_100" the same for the base query. The base query grows
//   too (from 100 to 10,000 about 1.8 times: the entities and their zones no longer fit in the
//   caches), and no search can grow less than the reads it must make, so flat is
//   "growth_over_floor" (the search's growth over the base query's) at most 1.3.
// - BM_NukeFlight "over_floor": one missile's frame (its point on the curve, its frame and the
//   matrix notice) over HermiteInterpolate alone for the same times. Goal reported, not set.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchWorld.h"
#include "core/Geometry.h"
#include "player/weapons/AIMissileNuke.h"
#include "player/weapons/AIStaticGunDouble.h"
#include "player/weapons/ProjectileFrame.h"

namespace {

using benchdata::ThreadSeconds;

// Warriors and other entities scattered over a square of the side round the gun, a fifth of
// them warriors; the gun at the origin looking along z.
struct Battery {
    benchdata::World world{400.0f};
    AIStaticGunDouble* gun = nullptr;
    explicit Battery(int count) {
        uint32_t seed = 4242;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        for (int i = 0; i < count; ++i) {
            auto* entity = new AITestEntity(i % 5 == 0 ? AITYPEID_BUGWARRIORBASE : AITYPEID_BUG);
            AABoundingBox box;
            box.Set({-0.5f, 0, -0.5f}, {0.5f, 1.5f, 0.5f});
            entity->SetModelBox(box);
            entity->SetPosition({(next() * 2.0f - 1.0f) * 120.0f, 0, next() * 120.0f});
            entity->UpdateBounds();
            entity->UpdateContext();
        }
        gun = new AIStaticGunDouble;
        gun->BuildCollidables();
        gun->StartInPlay();
    }
};

// Seconds per entity of one search and of the base query, over the runs.
void Search(int count, int runs, double& searchPerEntity, double& basePerEntity) {
    Battery battery(count);
    ColliderGenerateListStaticGunAutoTargetting& search = battery.gun->GetTargetSearch();
    Collider base;
    base.m_Query.m_SweptBox = search.m_Query.m_SweptBox;
    WorldQueryManager& queries = WorldQueryManager::Instance();
    double t0 = ThreadSeconds();
    for (int i = 0; i < runs; ++i) {
        search.Reset();
        queries.CollideAIEntities(search, battery.gun);
        benchmark::DoNotOptimize(search.m_Accepted);
    }
    const double searchSeconds = ThreadSeconds() - t0;
    t0 = ThreadSeconds();
    for (int i = 0; i < runs; ++i) {
        queries.CollideAIEntities(base, battery.gun);
        benchmark::DoNotOptimize(base.m_Accepted);
    }
    const double baseSeconds = ThreadSeconds() - t0;
    searchPerEntity = searchSeconds / (double(runs) * count);
    basePerEntity = baseSeconds / (double(runs) * count);
}

void BM_GunTargetSearch(benchmark::State& state) {
    const int count = int(state.range(0));
    // The 100-entity reference runs ten times the searches of the 1,000 row: 200 searches of
    // 100 entities were half a millisecond, and read from one run to the next by up to ±20 %.
    const int runs = count >= 10000 ? 20 : 200;
    double search = 0, base = 0, search100 = 0, base100 = 0;
    for (auto _ : state) {
        Search(100, 2000, search100, base100);
        Search(count, runs, search, base);
    }
    state.counters["entities"] = count;
    state.counters["per_entity_ns"] = search * 1e9;
    state.counters["over_base"] = search / base;
    // The base query reads every entity the search reads, and grows with the entities too (more
    // of them, and of their zones, than the caches hold): the search's growth is judged over it.
    benchdata::GrowthOverFloor(state, "per_entity_over_100", search / search100, base / base100, "base_over_100");
}
BENCHMARK(BM_GunTargetSearch)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NukeFlight(benchmark::State& state) {
    benchdata::World world(400.0f);
    AIMissileNuke::AddClassUser();
    constexpr int kMissiles = 1000;
    constexpr int kFrames = 50;
    std::vector<AIMissileNuke*> missiles;
    for (int i = 0; i < kMissiles; ++i) {
        auto* missile = new AIMissileNuke;
        const Vec3 from{float(i % 40) * 5.0f - 100.0f, 2.0f, float(i / 40) * 5.0f - 60.0f};
        missile->Launch(projectile_frame::LookAlong({0.0f, 0.5f, 1.0f}, from), from + Vec3{30.0f, -2.0f, 300.0f},
                        nullptr, nullptr);
        missiles.push_back(missile);
    }
    double flightSeconds = 0, floorSeconds = 0;
    Vec3 sink{0, 0, 0};
    for (auto _ : state) {
        double t0 = ThreadSeconds();
        for (int f = 1; f <= kFrames; ++f)
            for (AIMissileNuke* missile : missiles) missile->Process(0.01 * f);
        flightSeconds += ThreadSeconds() - t0;
        t0 = ThreadSeconds();
        for (int f = 1; f <= kFrames; ++f)
            for (AIMissileNuke* missile : missiles) {
                Vec3 at;
                HermiteInterpolate(at, 0.01 * f, missile->GetStartTime(), missile->GetEndTime(), missile->GetStartPoint(),
                                   missile->GetEndPoint(), missile->GetStartTangent(), missile->GetEndTangent());
                sink.x += at.x;
            }
        floorSeconds += ThreadSeconds() - t0;
    }
    benchmark::DoNotOptimize(sink);
    for (AIMissileNuke* missile : missiles) delete missile;
    AIMissileNuke::RemoveClassUser();
    state.counters["missile_frame_ns"] = flightSeconds / (double(state.iterations()) * kFrames * kMissiles) * 1e9;
    state.counters["over_floor"] = flightSeconds / floorSeconds;
}
BENCHMARK(BM_NukeFlight)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
