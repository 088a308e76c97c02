// Height maps against the terrain they stand for.
//
// Ratios shown, timed in the same run on the same points:
// - BM_HeightMapSamples "ratio": 100,000 vertical rays cast on the terrain's collision cell
//   through the world query manager (the peer: what a query costs without a height map) over
//   100,000 samples of a 256 x 256-node map laid over that terrain. Goal: 10 or more.
// - BM_HeightMapBuild "per_node_over_ray": the grid build's time per node over the time of one
//   such ray. Goal: 1.2 or less (the build is one ray per node and little else).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "ai/AIHeightMap.h"
#include "bench/BenchmarkData.h"
#include "core/ObjectRegistry.h"
#include "models/ModelTerrain.h"
#include "platform/math/Math.h"
#include "tests/support/CollisionTerrain.h"
#include "world/Collider.h"
#include "world/CollisionCellStore.h"
#include "world/CollisionInfo.h"
#include "world/PQColCell.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

namespace {

using benchdata::ThreadSeconds;

constexpr int kNodes = 256;        // per side of the map
constexpr float kSide = 510.0f;    // 255 cells of 2 units
constexpr int kGrid = 128;         // terrain quads per side
constexpr int kSamples = 100000;

// Rolling ground under the map, its triangles in one collision cell, in a root zone.
struct Ground {
    std::unique_ptr<CollisionCellStore> store = std::make_unique<CollisionCellStore>();
    WorldObjectContext* root = nullptr;
    AIHeightMap* map = nullptr;
    std::vector<float> x, z;

    static float Height(float px, float pz) { return 3.0f * std::sin(px * 0.05f) + 2.0f * std::cos(pz * 0.07f); }

    Ground() {
        CollisionCellStore::SetCurrent(store.get());
        root = new WorldObjectContext;
        AABoundingBox world;
        world.Set({-2000, -2000, -2000}, {2000, 2000, 2000});
        root->GetWorldBox() = world;
        WorldObjectContext::SetRoot(root);
        const float lo = -kSide / 2 - 10, step = (kSide + 20) / kGrid;
        std::vector<Vec3> points;
        for (int i = 0; i <= kGrid; ++i)
            for (int j = 0; j <= kGrid; ++j) {
                const float px = lo + float(i) * step, pz = lo + float(j) * step;
                points.push_back({px, Height(px, pz), pz});
            }
        std::vector<uint32_t> indices;
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                const uint32_t a = uint32_t(i * (kGrid + 1) + j), b = a + 1, c = a + kGrid + 1, d = c + 1;
                indices.insert(indices.end(), {a, b, c, c, b, d});
            }
        MakeCollisionTerrain(points, indices);

        map = new AIHeightMap;
        map->SetBox({-kSide / 2, -20, -kSide / 2}, {kSide / 2, 20, kSide / 2});
        map->SetNodeSize(kSide / float(kNodes - 1));
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> across(-kSide / 2, kSide / 2 - 0.01f);
        for (int i = 0; i < kSamples; ++i) {
            x.push_back(across(rng));
            z.push_back(across(rng));
        }
    }
    ~Ground() {
        delete map;
        root->DeleteAllObjects();
        WorldObjectContext::SetRoot(nullptr);
        delete root;
        WorldQueryManager::DestroyInstance();
        CollisionCellStore::SetCurrent(nullptr);
    }

    // One vertical ray per point through the world, as a query without a height map runs.
    double Rays(int count, int& hits) const {
        Collider ray;
        ray.m_Query.m_TypeMask = 1;
        const double t0 = ThreadSeconds();
        for (int i = 0; i < count; ++i) {
            ray.m_Query.Set({x[size_t(i)], 20, z[size_t(i)]}, {x[size_t(i)], -20, z[size_t(i)]}, 0.0f, 1, 1, 1);
            if (WorldQueryManager::Instance().Collide(ray, nullptr)) ++hits;
        }
        return ThreadSeconds() - t0;
    }
};

void BM_HeightMapSamples(benchmark::State& state) {
    Ground ground;
    ground.map->BuildGrid();
    double sampleSeconds = 0, raySeconds = 0;
    int sampled = 0, hits = 0;
    float sum = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        for (int i = 0; i < kSamples; ++i) {
            float height;
            if (ground.map->SampleHeight(ground.x[size_t(i)], ground.z[size_t(i)], height)) {
                ++sampled;
                sum += height;
            }
        }
        sampleSeconds += ThreadSeconds() - t0;
        raySeconds += ground.Rays(kSamples, hits);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["nodes"] = double(ground.map->GetNodeTotal());
    state.counters["samples_per_s"] = double(state.iterations()) * kSamples / sampleSeconds;
    state.counters["rays_per_s"] = double(state.iterations()) * kSamples / raySeconds;
    state.counters["ratio"] = raySeconds / sampleSeconds;
    state.counters["sampled"] = double(sampled) / double(state.iterations());
    state.counters["ray_hits"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_HeightMapSamples)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HeightMapBuild(benchmark::State& state) {
    Ground ground;
    double buildSeconds = 0, raySeconds = 0;
    int hits = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        ground.map->BuildGrid();
        buildSeconds += ThreadSeconds() - t0;
        raySeconds += ground.Rays(kNodes * kNodes, hits);
    }
    const double nodes = double(state.iterations()) * ground.map->GetNodeTotal();
    const double rays = double(state.iterations()) * kNodes * kNodes;
    state.counters["nodes"] = double(ground.map->GetNodeTotal());
    state.counters["per_node_over_ray"] = (buildSeconds / nodes) / (raySeconds / rays);
}
BENCHMARK(BM_HeightMapBuild)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
