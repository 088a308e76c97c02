// The projectiles' per-frame cost: hand grenades thrown onto a box floor.
//
// Numbers shown:
// - BM_HandGrenadeFrames/N "per_grenade" (seconds): one frame of N hand grenades (N from 100 to
//   10000, spread over a field that grows with N, so that each lies among as many neighbours)
//   after they have landed and settled, over N: each grenade's frame is its own flight, one
//   sphere query and its turn. Reported: its growth with N is judged against the query's below,
//   timed in one run.
// - BM_HandGrenadeOverQuery/N "ratio": the same grenades' frames over the bare sphere queries
//   they ask (one WorldQueryManager::Collide of a sphere of the radius at each grenade, the
//   floor), timed in interleaved passes in the same run; the goal is at most 1.5 at every size.
//   "ns_grenade" and "ns_query" are the two per grenade: the query walks the same zones and
//   reads the same neighbours as the frame, so it shows how much of the frame's growth with N
//   is the query's own (a deeper zone tree, more grenades than the caches hold). Above 100
//   grenades the same frames of 100 are timed after the large yard in the same process:
//   "per_grenade_over_100" is the frame's growth, "floor_over_100" the query's. The query grows
//   about as much as the frame (from 100 to 10000 about seven times), and no frame can grow
//   less than the reads it must make, so flat is "growth_over_floor" (the frame's growth over
//   the query's) at most 1.3.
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

// A floor under a tree of zones (each split in four down to 20 m squares, so that finding a
// grenade's zone costs the same whatever the field's size), N grenades thrown onto it with a
// fuse that never runs out.
struct Yard {
    static void Split(WorldObjectContext* parent, float x, float z, float side) {
        if (side <= 20.0f) return;
        const float half = side * 0.5f;
        for (int i = 0; i < 4; ++i) {
            const float cx = x + half * float(i % 2), cz = z + half * float(i / 2);
            auto* zone = new WorldObjectContext;
            AABoundingBox box;
            box.Set({cx, -50, cz}, {cx + half, 50, cz + half});
            zone->GetWorldBox() = box;
            parent->AddChild(zone);
            Split(zone, cx, cz, half);
        }
    }
    explicit Yard(int count) {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameObjectList::SetCurrent(&objects);
        GameTime::SetRealTimeSource(&Stopwatch);
        g_Seconds = 0;
        clock.Reset(0.0);
        clock.SetPaused(false);
        GameTime::SetSessionClock(&clock);
        // About four grenades to every 100 m² whatever their number, on a field of 20 m squares
        // a power of two to the side.
        float half = 20.0f;
        while (half < std::sqrt(float(count)) * 2.5f) half *= 2.0f;
        AABoundingBox world;
        world.Set({-half - 20, -50, -half - 20}, {half + 20, 50, half + 20});
        root = new WorldObjectContext;
        root->GetWorldBox() = world;
        WorldObjectContext::SetRoot(root);
        Split(root, -half, -half, 2.0f * half);
        AABoundingBox floor;
        floor.Set({-half, -1, -half}, {half, 0, half});
        (new Slab(floor))->UpdateContext();
        std::mt19937 rng(5);
        // Each lands well inside its square, so that none comes to lie across a zone's edge (a
        // grenade on an edge belongs to the zone above, which every query nearby walks).
        const int cells = int(2.0f * half / 20.0f);
        std::uniform_int_distribution<int> cell(0, cells - 1);
        std::uniform_real_distribution<float> spot(5.0f, 15.0f), speed(-1.0f, 1.0f);
        for (int i = 0; i < count; ++i) {
            auto* grenade = new AIMissileHandGrenade;
            const Vec3 at{-half + 20.0f * float(cell(rng)) + spot(rng), 1.0f, -half + 20.0f * float(cell(rng)) + spot(rng)};
            grenade->Launch(nullptr, at, {speed(rng), 2.0f, speed(rng)}, 1.0e6);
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

// Seconds per grenade-frame of the settled grenades' frames and of their bare queries, over as
// many frames as `more` allows.
struct GrenadeTimes {
    double frame = 0.0, query = 0.0;
};

template <class More>
GrenadeTimes TimeGrenades(int count, More more) {
    Yard yard(count);
    yard.Settle();
    const float radius = HandGrenadeTuning::ReadMovement().radius;
    double frameSeconds = 0.0, querySeconds = 0.0, frames = 0.0;
    while (more()) {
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
        frames += 1.0;
    }
    const double asked = frames * double(yard.grenades.size());
    if (asked <= 0.0) return {};
    return {frameSeconds / asked, querySeconds / asked};
}

void BM_HandGrenadeOverQuery(benchmark::State& state) {
    const int count = int(state.range(0));
    const GrenadeTimes times = TimeGrenades(count, [&state] { return state.KeepRunning(); });
    state.counters["ratio"] = times.query > 0.0 ? times.frame / times.query : 0.0;
    state.counters["ns_grenade"] = times.frame * 1e9;
    state.counters["ns_query"] = times.query * 1e9;
    if (count <= 100) return;
    // The growth from 100 grenades, the 100 timed after the large yard in the same process: the
    // query grows too (a deeper zone tree, more grenades than the caches hold), and no frame can
    // grow less than the reads it must make, so the frame's growth is judged over the query's.
    int left = 2000;
    const GrenadeTimes small = TimeGrenades(100, [&left] { return left-- > 0; });
    if (small.frame <= 0.0 || small.query <= 0.0) return;
    benchdata::GrowthOverFloor(state, "per_grenade_over_100", times.frame / small.frame, times.query / small.query);
}
BENCHMARK(BM_HandGrenadeOverQuery)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
