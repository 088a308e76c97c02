// Decals: cutting 10,000 decals from generated terrain of 10 thousand and of 1 million
// triangles, against the floor of gathering the same faces alone (the cells' sphere queries in
// decal mode, which every cut runs first), in the same run; and the zones' per-frame budget
// pass over 1,000 zones of 100 decals each.
// Counters: cut_per_gather (the cost of a cut over the cost of its gathering), triangles per
// decal, and the budget pass's nanoseconds per zone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "render/effects/ResourceDecal.h"
#include "resources/ResourceManager.h"
#include "world/CollisionCellStore.h"
#include "world/Decal.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectDecal.h"

namespace {

constexpr int kDecals = 10000;

// An n x n height field of rolling ground, faces up: 2 n^2 triangles.
void FillTerrain(PQColCell& cell, uint32_t n) {
    const uint32_t vertexCount = (n + 1) * (n + 1), triangleCount = n * n * 2;
    auto vertices = std::make_unique<float[]>(size_t(vertexCount) * 3);
    auto triangles = std::make_unique<uint32_t[]>(size_t(triangleCount) * 3);
    auto materials = std::make_unique<const ResourceMaterial*[]>(triangleCount);
    for (uint32_t z = 0, v = 0; z <= n; ++z)
        for (uint32_t x = 0; x <= n; ++x, ++v) {
            vertices[size_t(v) * 3] = float(x);
            vertices[size_t(v) * 3 + 1] = std::sin(float(x) * 0.4f) * 2 + std::cos(float(z) * 0.3f);
            vertices[size_t(v) * 3 + 2] = float(z);
        }
    for (uint32_t z = 0, t = 0; z < n; ++z)
        for (uint32_t x = 0; x < n; ++x, t += 2) {
            const uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            const uint32_t quad[6] = {a, c, b, b, c, d};
            for (int k = 0; k < 6; ++k) triangles[size_t(t) * 3 + size_t(k)] = quad[k];
        }
    for (uint32_t t = 0; t < triangleCount; ++t) materials[t] = nullptr;
    cell.SetMesh(std::move(triangles), triangleCount, std::move(vertices), vertexCount, std::move(materials));
    cell.BuildMeshModel();
}

// Hit points on the ground (the height field's own height), normals up.
std::vector<Vec3> Hits(uint32_t n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> along(2.0f, float(n) - 2.0f);
    std::vector<Vec3> hits;
    for (int i = 0; i < kDecals; ++i) {
        const float x = along(rng), z = along(rng);
        hits.push_back({x, std::sin(x * 0.4f) * 2 + std::cos(z * 0.3f), z});
    }
    return hits;
}

// Takes the faces and keeps nothing: the gathering alone.
struct NullSink : DecalTriangleSink {
    size_t faces = 0;
    void AddCandidateTriangles(const uint32_t*, uint32_t count, const ckit::Mesh&, const Matrix44*) override {
        faces += count;
    }
};

void BM_CutDecals(benchmark::State& state) {
    const auto n = uint32_t(state.range(0));
    CollisionCellStore store;
    CollisionCellStore::SetCurrent(&store);
    FillTerrain(*store.AddCell(), n);
    const std::vector<Vec3> hits = Hits(n);
    auto* resource = new ResourceDecal;
    std::vector<std::unique_ptr<Decal>> decals;
    for (int i = 0; i < kDecals; ++i) decals.push_back(std::make_unique<Decal>());
    double gather = 0, cut = 0;
    int64_t triangles = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        NullSink sink;
        const auto t0 = Clock::now();
        SetCurrentDecalSink(&sink);
        for (const Vec3& p : hits) store.CollectDecalTriangles(p, 0.5f);
        SetCurrentDecalSink(nullptr);
        const auto t1 = Clock::now();
        triangles = 0;
        for (int i = 0; i < kDecals; ++i) {
            decals[size_t(i)]->Build(resource, hits[size_t(i)], {0, 1, 0}, 0.5f, 1.0f);
            triangles += decals[size_t(i)]->GetTriangleCount();
        }
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(sink.faces);
        gather += std::chrono::duration<double>(t1 - t0).count();
        cut += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["cut_per_gather"] = gather > 0 ? cut / gather : 0.0;
    state.counters["triangles_per_decal"] = double(triangles) / kDecals;
    state.counters["us_per_cut"] = cut / double(state.iterations()) / kDecals * 1e6;
    CollisionCellStore::SetCurrent(nullptr);
    ResourceManager::DestroyInstance();
    GameObjectList::SetCurrent(nullptr);
    PackageManager::DestroyInstance();
}
BENCHMARK(BM_CutDecals)->Arg(71)->Arg(707)->Unit(benchmark::kMillisecond);

void BM_DecalBudgetPass(benchmark::State& state) {
    auto* root = new WorldObjectContext;
    root->GetWorldBox().Set({-1000, -100, -1000}, {1000, 100, 1000});
    WorldObjectContext::SetRoot(root);
    std::vector<WorldObjectContext*> zones;
    for (int i = 0; i < 1000; ++i) {
        auto* zone = new WorldObjectContext;
        const float x = -900.0f + 50.0f * float(i % 36), z = -900.0f + 50.0f * float(i / 36);
        zone->GetWorldBox().Set({x, -10, z}, {x + 40, 10, z + 40});
        root->AddChild(zone);
        zone->SetDecalLimits(0.25f, 1.0f, 10.0f);
        zones.push_back(zone);
        for (int k = 0; k < 100; ++k) {
            auto* decal = new WorldObjectDecal;
            decal->Place(nullptr, {x + 2 + float(k % 10) * 3.6f, 0, z + 2 + float(k / 10) * 3.6f}, {0, 1, 0}, 0.2f);
        }
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (WorldObjectContext* zone : zones) zone->EnforceDecalBudget();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["ns_per_zone"] = seconds / double(state.iterations()) / double(zones.size()) * 1e9;
    state.counters["decals"] = double(zones.size()) * double(zones.front()->GetDecalCount());
    // The zones are objects of the root: they go with it.
    root->DeleteAllObjects();
    delete root;
    GameObjectList::SetCurrent(nullptr);
    PackageManager::DestroyInstance();
}
BENCHMARK(BM_DecalBudgetPass)->Unit(benchmark::kMicrosecond);

}  // namespace
