// Placed objects in a context tree: re-filing every object after a move, and ray and sphere
// collider queries. The base world is 1,000 m square with 10,000 one-metre objects in a tree of
// about 1,000 contexts (10 strips, 10 cells per strip, 3 x 3 rooms per cell); a wider world
// repeats that block. Two variants show what a query's cost follows: a world twice as wide with
// four times the objects (same density, four times the contexts) and the base world with four
// times the objects (four times the density).
//
// The third argument is the overlap of neighbouring contexts in metres. With 0 (tight
// contexts) an object lying across a boundary stays in the context above it, so the lists of
// the upper contexts, which every query climbs through, grow with the world's width. With a
// margin as large as the objects (loose contexts; siblings may overlap and the first one that
// contains an object takes it) every object fits a room.
//
// Ratios shown: BM_SideBySide times the same work on the three worlds in the same iterations,
// taking turns at going first. "wide_ratio" is the wider world's time over the base world's:
// goal at most 1.3 for queries (a query's cost follows what lies near it, not the world's size) and
// about 4 for moving every object (four times the objects; at most 4.6). "dense_ratio" is the denser world's
// over the base world's: about 4 where a query meets only the objects near it (with loose
// contexts, at most 4.6), more where
// objects lying across tight boundaries crowd the upper contexts' lists. BM_MoveEveryObject,
// BM_RayQueries and BM_SphereQueries give each world's times on their own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchmarkData.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/WorldObject.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

namespace {

AABoundingBox Box(Vec3 minimum, Vec3 maximum) {
    AABoundingBox box;
    box.Set(minimum, maximum);
    return box;
}

class Crate : public WorldObject {
    PQ_DECLARE_CLASS(Crate)
public:
    explicit Crate(const Vec3& at) {
        Place(at);
        GetCollisionInfo().SetCollidable(0, COLLIDABLE_BOUNDINGBOX, 1.0f);
    }
    void Place(const Vec3& at) { m_Box.Set(at, {at.x + 1, at.y + 1, at.z + 1}); }
};

constexpr float kCell = 100.0f;  // a cell's side; rooms are a third of it
constexpr float kHeight = 50.0f;

struct World {
    WorldObjectContext* root = nullptr;
    std::vector<Crate*> crates;
    float size = 0;
    size_t contexts = 0;

    World(int scale, int objects, float margin) {
        size = 1000.0f * scale;
        root = Make(nullptr, Box({0, 0, 0}, {size, kHeight, size}));
        WorldObjectContext::SetRoot(root);
        // Each 1,000 m block of a wider world has the base layout, so every context has the
        // same number of children whatever the world's size.
        for (int bx = 0; bx < scale; ++bx)
            for (int bz = 0; bz < scale; ++bz) {
                const float x0 = bx * 1000.0f, z0 = bz * 1000.0f;
                WorldObjectContext* block =
                    Make(root, Box({x0 - margin, 0, z0 - margin},
                                   {x0 + 1000 + margin, kHeight, z0 + 1000 + margin}));
                MakeBlock(block, x0, z0, margin);
            }
        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(1, size - 2), up(0, kHeight - 2);
        crates.reserve(objects);
        for (int i = 0; i < objects; ++i) {
            auto* crate = new Crate({across(random), up(random), across(random)});
            crate->UpdateContext();
            crates.push_back(crate);
        }
    }
    void MakeBlock(WorldObjectContext* block, float bx, float bz, float margin) {
        for (int i = 0; i < 10; ++i) {
            const float x0 = bx + i * kCell;
            WorldObjectContext* strip = Make(
                block, Box({x0 - margin, 0, bz - margin}, {x0 + kCell + margin, kHeight, bz + 1000 + margin}));
            for (int j = 0; j < 10; ++j) {
                const float z0 = bz + j * kCell;
                WorldObjectContext* cell = Make(strip, Box({x0 - margin, 0, z0 - margin},
                                                           {x0 + kCell + margin, kHeight,
                                                            z0 + kCell + margin}));
                const float r = kCell / 3;
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b)
                        Make(cell, Box({x0 + a * r - margin, 0, z0 + b * r - margin},
                                       {x0 + (a + 1) * r + margin, kHeight,
                                        z0 + (b + 1) * r + margin}));
            }
        }
    }
    ~World() {
        root->DeleteAllObjects();
        delete root;
        WorldQueryManager::DestroyInstance();
    }
    WorldObjectContext* Make(WorldObjectContext* parent, const AABoundingBox& box) {
        auto* context = new WorldObjectContext;
        context->GetWorldBox() = box;
        if (parent) parent->AddChild(context);
        ++contexts;
        return context;
    }
};

void Report(benchmark::State& state, const World& world, int64_t perIteration) {
    state.SetItemsProcessed(state.iterations() * perIteration);
    state.counters["objects"] = double(world.crates.size());
    state.counters["contexts"] = double(world.contexts);
    state.counters["in root"] = double(world.root->GetObjects().size() - world.root->GetChildren().size());
}

// Every object moves by up to 2 m and is re-filed.
void MoveEveryObject(World& world, std::mt19937& random) {
    std::uniform_real_distribution<float> step(-2, 2);
    for (Crate* crate : world.crates) {
        Vec3 at = crate->GetWorldBox().GetMin();
        at.x = std::clamp(at.x + step(random), 1.0f, world.size - 2);
        at.z = std::clamp(at.z + step(random), 1.0f, world.size - 2);
        crate->Place(at);
        crate->UpdateContext();
    }
}

void BM_MoveEveryObject(benchmark::State& state) {
    World world(int(state.range(0)), int(state.range(1)), float(state.range(2)));
    std::mt19937 random(11);
    for (auto _ : state) MoveEveryObject(world, random);
    Report(state, world, int64_t(world.crates.size()));
}

// 10,000 queries: rays 20 m long, or static spheres of radius 3 m, at the same places in every
// world. Every world is asked the same questions, inside its first 1,000 m block: a wider world
// has more objects, but not near the queries.
constexpr int kQueries = 10000;
struct Ask {
    Vec3 from, to;
};
std::vector<Ask> MakeAsks() {
    std::mt19937 random(13);
    std::uniform_real_distribution<float> across(10, 970), up(1, kHeight - 2),
        turn(0, 6.2831853f);
    std::vector<Ask> asks(kQueries);
    for (Ask& ask : asks) {
        ask.from = {across(random), up(random), across(random)};
        const float angle = turn(random);
        ask.to = {ask.from.x + 20 * std::cos(angle), ask.from.y, ask.from.z + 20 * std::sin(angle)};
    }
    return asks;
}

// Runs the queries against the world that is the root now; gives the hits.
int64_t RunQueries(const std::vector<Ask>& asks, bool rays) {
    int64_t hits = 0;
    WorldQueryManager& manager = WorldQueryManager::Instance();
    for (const Ask& ask : asks) {
        Collider collider;
        if (rays)
            collider.m_Query.Set(ask.from, ask.to, 0, 1, 1, 1);
        else
            collider.m_Query.Set(ask.from, ask.from, 3, 1, 1, 1);
        hits += manager.Collide(collider, nullptr) != nullptr;
    }
    return hits;
}

void Queries(benchmark::State& state, bool rays) {
    World world(int(state.range(0)), int(state.range(1)), float(state.range(2)));
    const std::vector<Ask> asks = MakeAsks();
    int64_t hits = 0;
    for (auto _ : state) hits += RunQueries(asks, rays);
    Report(state, world, kQueries);
    state.counters["hit ratio"] = double(hits) / double(state.iterations() * kQueries);
}

void BM_RayQueries(benchmark::State& state) {
    Queries(state, true);
}
void BM_SphereQueries(benchmark::State& state) {
    Queries(state, false);
}

// {work (0 moves, 1 rays, 2 spheres), context overlap}: the base, wide and dense worlds in
// turns.
void BM_SideBySide(benchmark::State& state) {
    const int work = int(state.range(0));
    const float margin = float(state.range(1));
    World base(1, 10000, margin), wide(2, 40000, margin), dense(1, 40000, margin);
    World* worlds[3] = {&base, &wide, &dense};
    const std::vector<Ask> asks = MakeAsks();
    std::mt19937 random(11);
    double seconds[3] = {0, 0, 0};
    int first = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            const int w = (first + k) % 3;
            WorldObjectContext::SetRoot(worlds[w]->root);
            const double start = benchdata::ThreadSeconds();
            if (work == 0)
                MoveEveryObject(*worlds[w], random);
            else
                benchmark::DoNotOptimize(RunQueries(asks, work == 1));
            seconds[w] += benchdata::ThreadSeconds() - start;
        }
        first = (first + 1) % 3;
    }
    const double n = double(state.iterations());
    state.counters["base_ms"] = 1000 * seconds[0] / n;
    state.counters["wide_ms"] = 1000 * seconds[1] / n;
    state.counters["dense_ms"] = 1000 * seconds[2] / n;
    state.counters["wide_ratio"] = seconds[1] / seconds[0];
    state.counters["dense_ratio"] = seconds[2] / seconds[0];
    // Each world deletes its root on the way out; none may stay the root meanwhile.
    WorldObjectContext::SetRoot(nullptr);
}

// {world scale, objects, context overlap}
#define WORLD_ARGS                                                                       \
    ->Args({1, 10000, 0})->Args({2, 40000, 0})->Args({1, 40000, 0})->Args({1, 10000, 1}) \
        ->Args({2, 40000, 1})->Args({1, 40000, 1})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_MoveEveryObject) WORLD_ARGS;
BENCHMARK(BM_RayQueries) WORLD_ARGS;
BENCHMARK(BM_SphereQueries) WORLD_ARGS;
BENCHMARK(BM_SideBySide)
    ->Args({0, 0})->Args({1, 0})->Args({2, 0})->Args({0, 1})->Args({1, 1})->Args({2, 1})
    ->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
