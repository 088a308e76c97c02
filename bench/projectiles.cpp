// The projectiles' per-frame cost: hand grenades thrown onto a box floor.
//
// Numbers shown:
// - BM_HandGrenadeFrames/N "per_grenade" (seconds): one frame of N hand grenades (N from 100 to
//   10000, spread over a field that grows with N, so that each lies among as many neighbours)
//   after they have landed and settled, over N: each grenade's frame is its own flight, one
//   sphere query and its turn, so this should stay flat as N grows.
// - BM_HandGrenadeOverQuery/N "ratio": the same grenades' frames over the bare sphere queries
//   they ask (one WorldQueryManager::Collide of a sphere of the radius at each grenade, the
//   floor), timed in interleaved passes in the same run; the goal is at most 1.5.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/BenchmarkData.h"
#include "core/ObjectRegistry.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/WorldObject.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectContextGroup.h"
#include "world/WorldQueryManager.h"

namespace {

using benchdata::ThreadSeconds;

// The floor: a box whose shape is its bounds.
class Slab : public WorldObject {
    PQ_DECLARE_CLASS(Slab)
public:
    explicit Slab(const AABoundingBox& box) {
        m_Box = box;
        GetCollisionInfo().SetCollidable(0, COLLIDABLE_BOUNDINGBOX, 1.0f);
    }
};

long double g_Seconds = 0;
long double Stopwatch() { return g_Seconds; }

// A floor under zones of 20 m, N grenades thrown onto it with a fuse that never runs out.
struct Yard {
    explicit Yard(int count) {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameObjectList::SetCurrent(&objects);
        GameTime::SetRealTimeSource(&Stopwatch);
        g_Seconds = 0;
        clock.Reset(0.0);
        clock.SetPaused(false);
        GameTime::SetSessionClock(&clock);
        // Four grenades to every 100 m² whatever their number.
        const float half = std::ceil(std::sqrt(float(count)) * 2.5f / 20.0f) * 20.0f;
        AABoundingBox world;
        world.Set({-half - 20, -50, -half - 20}, {half + 20, 50, half + 20});
        root = new WorldObjectContext;
        root->GetWorldBox() = world;
        WorldObjectContext::SetRoot(root);
        for (float x = -half; x < half; x += 20.0f)
            for (float z = -half; z < half; z += 20.0f) {
                auto* zone = new WorldObjectContext;
                AABoundingBox box;
                box.Set({x, -50, z}, {x + 20.0f, 50, z + 20.0f});
                zone->GetWorldBox() = box;
                root->AddChild(zone);
            }
        AABoundingBox floor;
        floor.Set({-half, -1, -half}, {half, 0, half});
        (new Slab(floor))->UpdateContext();
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> spot(-half + 2.0f, half - 2.0f), speed(-3.0f, 3.0f);
        for (int i = 0; i < count; ++i) {
            auto* grenade = new AIMissileHandGrenade;
            grenade->Launch(nullptr, {spot(rng), 1.0f, spot(rng)}, {speed(rng), 2.0f, speed(rng)}, 1.0e6);
            grenades.push_back(grenade);
        }
    }
    ~Yard() {
        WorldObjectContextGroup::DeleteAll();
        root->DeleteAllObjects();
        delete root;
        WorldObjectContext::SetRoot(nullptr);
        WorldQueryManager::DestroyInstance();
        EventQueue::DestroyInstance();
        objects.DestroyAll();
        GameTime::SetSessionClock(nullptr);
        GameTime::SetRealTimeSource(nullptr);
        GameObjectList::SetCurrent(nullptr);
    }
    void Frame() {
        g_Seconds += 1.0L / 30.0L;
        clock.Advance();
        for (AIMissileHandGrenade* grenade : grenades) grenade->Process();
    }
    // Three seconds: thrown, landed, rolled to rest.
    void Settle() {
        for (int frame = 0; frame < 90; ++frame) Frame();
    }
    GameObjectList objects;
    GameTime clock;
    WorldObjectContext* root = nullptr;
    std::vector<AIMissileHandGrenade*> grenades;
};

void BM_HandGrenadeFrames(benchmark::State& state) {
    Yard yard(int(state.range(0)));
    yard.Settle();
    for (auto _ : state) yard.Frame();
    state.counters["per_grenade"] = benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HandGrenadeFrames)->Arg(100)->Arg(1000)->Arg(10000)->MinTime(0.5)->Unit(benchmark::kMillisecond);

void BM_HandGrenadeOverQuery(benchmark::State& state) {
    Yard yard(int(state.range(0)));
    yard.Settle();
    const float radius = HandGrenadeTuning::Read().radius;
    double frameSeconds = 0.0, querySeconds = 0.0;
    for (auto _ : state) {
        double t0 = ThreadSeconds();
        yard.Frame();
        frameSeconds += ThreadSeconds() - t0;
        t0 = ThreadSeconds();
        for (AIMissileHandGrenade* grenade : yard.grenades) {
            Collider probe;
            const Vec3 at = grenade->GetPosition();
            probe.m_Query.Set(at, at, radius, 1.0f, 1.0f, 1.0f);
            probe.m_Query.m_TypeMask = COLTYPE_OBJECT;
            benchmark::DoNotOptimize(WorldQueryManager::Instance().Collide(probe, nullptr));
        }
        querySeconds += ThreadSeconds() - t0;
    }
    state.counters["ratio"] = querySeconds > 0.0 ? frameSeconds / querySeconds : 0.0;
}
BENCHMARK(BM_HandGrenadeOverQuery)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
