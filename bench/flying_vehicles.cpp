// Flying vehicles cruising between their waypoints, and bombs in flight.
//
// Ratios shown, timed in the same run:
// - BM_FlyingVehicleCruise "per_craft_over_100": one craft's cruise frame with this many craft
//   over the same with 100. Goal: flat, at most 1.3 from 100 to 2,000.
// - BM_FlyingVehicleCruise "over_curve_and_ray": one craft's cruise frame over its flight curve's
//   Evaluate and one downdraft ray alone, for the same craft at the same times. Goal: 1.5 or less.
// - BM_BombsInFlight "over_hermite": one bomb's frame with 1,000 in flight over the Hermite
//   interpolation of its position alone. Goal: reported (the bomb adds its pose blend).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ai/AIEntityGeometry.h"
#include "ai/AIWaypoint.h"
#include "ai/vehicles/AIFlyingVehicle.h"
#include "ai/vehicles/AIMissileBomberBomb.h"
#include "bench/BenchmarkData.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "tests/support/CollisionTerrain.h"
#include "world/Collider.h"
#include "world/CollisionCellStore.h"
#include "world/CollisionQuery.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

namespace {

using benchdata::ThreadSeconds;

// The sky over level ground, with the session's clock.
struct Sky {
    std::unique_ptr<CollisionCellStore> store = std::make_unique<CollisionCellStore>();
    WorldObjectContext* root = nullptr;
    GameTime clock{true};
    std::vector<AIFlyingVehicle*> craft;

    Sky() {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        CollisionCellStore::SetCurrent(store.get());
        root = new WorldObjectContext;
        AABoundingBox world;
        world.Set({-5000, -100, -5000}, {5000, 500, 5000});
        root->GetWorldBox() = world;
        WorldObjectContext::SetRoot(root);
        clock.Reset(10.0);
        GameTime::SetSessionClock(&clock);
        MakeCollisionTerrain({{-3000, 0, -3000}, {-3000, 0, 3000}, {3000, 0, -3000}, {3000, 0, 3000}},
                             {0, 1, 2, 2, 1, 3});
    }
    ~Sky() {
        root->DeleteAllObjects();
        WorldObjectContext::SetRoot(nullptr);
        delete root;
        WorldQueryManager::DestroyInstance();
        CollisionCellStore::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
    }
    void Step() {
        clock.SetPaused(false);
        clock.Advance();
    }
    // `count` craft in rows at height 60, each cruising a segment that ends long after the run.
    void Populate(int count) {
        for (int i = 0; i < count; ++i) {
            const Vec3 at{float(i % 50) * 40.0f - 1000.0f, 60.0f, float(i / 50) * 40.0f - 1000.0f};
            AIWaypoint* w[3];
            for (int k = 0; k < 3; ++k) {
                w[k] = new AIWaypoint;
                w[k]->SetPosition(at + Vec3{k == 2 ? 30.0f : 0.0f, 0.0f, 400.0f * float(k + 1)});
                if (k > 0) w[k - 1]->SetNextWaypoint(w[k]);
            }
            auto* vehicle = new AIFlyingVehicle;
            vehicle->SetMatrix(MatrixTranslation(at.x, at.y, at.z));
            vehicle->SetNextWaypoint(w[0]);
            vehicle->SetMode(AIMODE_MOVING);
            vehicle->BuildCollidables();
            vehicle->StartInPlay();
            vehicle->Process();
            // Stretch the segment past the run: the frames measured all fall inside it.
            vehicle->SetKey(1, 1.0e6, vehicle->GetKeyMatrix(1), vehicle->GetKeyVelocity(1));
            craft.push_back(vehicle);
        }
    }
    double Frame() {
        Step();
        const double t0 = ThreadSeconds();
        for (AIFlyingVehicle* vehicle : craft) vehicle->Process();
        return ThreadSeconds() - t0;
    }
    // The floor: the curve evaluated and one ray down, for every craft.
    double Floor() {
        Step();
        const double now = GameTime::GetSessionGameTime();
        const double t0 = ThreadSeconds();
        for (AIFlyingVehicle* vehicle : craft) {
            Matrix44 pose;
            vehicle->Evaluate(pose, now, false);
            const Vec3 from = aigeometry::Row(pose, 3);
            Collider ray;
            ray.m_Query.m_TypeMask = COLTYPE_TERRAIN;
            ray.m_Query.Set(from, from - Vec3{0, 10, 0}, 0.0f, 1.0f, 1.0f, 1.0f);
            benchmark::DoNotOptimize(WorldQueryManager::Instance().Collide(ray, vehicle));
        }
        return ThreadSeconds() - t0;
    }
};

double PerCraftFrame(int count, int frames, double* floor = nullptr) {
    Sky sky;
    sky.Populate(count);
    sky.Frame();  // the first frame warms the caches
    double seconds = 0, floorSeconds = 0;
    for (int f = 0; f < frames; ++f) {
        seconds += sky.Frame();
        if (floor) floorSeconds += sky.Floor();
    }
    if (floor) *floor = floorSeconds / (double(count) * frames);
    return seconds / (double(count) * frames);
}

void BM_FlyingVehicleCruise(benchmark::State& state) {
    const int count = int(state.range(0));
    double perCraft = 0, baseline = 0, floor = 0;
    for (auto _ : state) {
        baseline = PerCraftFrame(100, 40);
        perCraft = PerCraftFrame(count, 40, &floor);
    }
    state.counters["craft"] = count;
    state.counters["per_craft_us"] = perCraft * 1e6;
    state.counters["per_craft_over_100"] = perCraft / baseline;
    state.counters["over_curve_and_ray"] = perCraft / floor;
}
BENCHMARK(BM_FlyingVehicleCruise)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BombsInFlight(benchmark::State& state) {
    constexpr int kBombs = 1000;
    constexpr int kFrames = 40;
    Sky sky;
    std::vector<AIMissileBomberBomb*> bombs;
    for (int i = 0; i < kBombs; ++i) {
        auto* bomb = new AIMissileBomberBomb(ResourcePtr<ResourceObjectModel>{});
        // Aimed far below the ground: every frame measured is one of the fall.
        auto* target = new AIWaypoint;
        target->SetPosition({float(i % 40) * 10.0f, -90000.0f, float(i / 40) * 10.0f});
        bomb->Launch({float(i % 40) * 10.0f, 400.0f, float(i / 40) * 10.0f}, {0, 0, 100}, false, target);
        bombs.push_back(bomb);
    }
    double bombSeconds = 0, hermiteSeconds = 0;
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f) {
            sky.Step();
            double t0 = ThreadSeconds();
            for (AIMissileBomberBomb* bomb : bombs) bomb->Process();
            bombSeconds += ThreadSeconds() - t0;
            const double now = GameTime::GetSessionGameTime();
            t0 = ThreadSeconds();
            for (AIMissileBomberBomb* bomb : bombs) {
                Vec3 at;
                HermiteInterpolate(at, now, bomb->GetStartTime(), bomb->GetImpactTime(),
                                   aigeometry::Row(bomb->GetStartKey(), 3), aigeometry::Row(bomb->GetEndKey(), 3),
                                   bomb->GetStartVelocity(), bomb->GetEndVelocity());
                benchmark::DoNotOptimize(at);
            }
            hermiteSeconds += ThreadSeconds() - t0;
        }
    }
    state.counters["per_bomb_us"] = bombSeconds / (double(state.iterations()) * kFrames * kBombs) * 1e6;
    state.counters["over_hermite"] = bombSeconds / hermiteSeconds;
}
BENCHMARK(BM_BombsInFlight)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
