// The railgun's beam and the Mk4 rifle's refilling magazine.
//
// Numbers shown:
// - BM_RailgunPierce/N "per_object" (seconds): the beam's pierce pass (ColliderRailGunApply)
//   through N boxes (10 to 1000) standing along the beam, over N; "ratio": that pass over the
//   floor, a plain collision test of each box the same walk offers against the same segment
//   (what the pass does without its damage records), timed in interleaved pairs in the same run;
//   the goal is at most 1.5.
// - BM_Mk4Refill/N "per_weapon" (seconds): one frame of N Mk4 rifles (100 to 10000) in soldiers'
//   hands refilling their magazines, over N; this should stay flat as N grows (goal: at 10000
//   at most 1.3 times at 100).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchmarkData.h"
#include "bench/WeaponBench.h"
#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "player/weapons/AIWeaponMoritiaMk4.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectContextGroup.h"
#include "world/WorldQueryManager.h"

namespace {

using benchdata::ThreadSeconds;
using weaponbench::Crate;
using weaponbench::Soldier;

// The stopwatch the clock reads: a frame of 1/60 s each time it is advanced.
long double g_Seconds = 0.0L;
long double Stopwatch() { return g_Seconds; }

// The floor: every box the walk offers tested against the whole segment, as the pass tests it.
class EachBox : public Collider {
public:
    void Visit(WorldObject* object) override {
        Collider local;
        local.m_Query = m_Query;
        local.m_Query.m_TypeMask = COLTYPE_BULLET;
        hits += object->TestCollider(local) ? 1 : 0;
    }
    int hits = 0;
};

// A world, a clock and a soldier.
struct Scene {
    Scene() {
        SeedRandomR250();
        g_Seconds = 0.0L;
        GameTime::SetRealTimeSource(&Stopwatch);
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameObjectList::SetCurrent(&objects);
        clock.Reset(0.0);
        GameTime::SetSessionClock(&clock);
        AABoundingBox world;
        world.Set({-200, -200, -200}, {200, 200, 200});
        root = new WorldObjectContext;
        root->GetWorldBox() = world;
        WorldObjectContext::SetRoot(root);
        gunner = new Soldier;
        gunner->SetDummyEntity(true);
    }
    ~Scene() {
        WorldObjectContextGroup::DeleteAll();
        root->DeleteAllObjects();
        delete root;
        WorldObjectContext::SetRoot(nullptr);
        WorldQueryManager::DestroyInstance();
        objects.DestroyAll();
        GameTime::SetSessionClock(nullptr);
        GameTime::SetRealTimeSource(nullptr);
        GameObjectList::SetCurrent(nullptr);
    }
    GameObjectList objects;
    GameTime clock;
    WorldObjectContext* root = nullptr;
    Soldier* gunner = nullptr;
};

void BM_RailgunPierce(benchmark::State& state) {
    Scene scene;
    const int count = int(state.range(0));
    // The boxes along the beam from 2 m to 95 m out.
    for (int i = 0; i < count; ++i) {
        const float z = 2.0f + 93.0f * float(i) / float(count);
        AABoundingBox box;
        box.Set({-0.3f, -0.3f, z}, {0.3f, 0.3f, z + 0.05f});
        (new Crate(box))->UpdateContext();
    }
    const Vec3 from{0.0f, 0.0f, 0.0f}, to{0.0f, 0.0f, 100.0f};
    double pierceSeconds = 0.0, floorSeconds = 0.0;
    for (auto _ : state) {
        double t0 = ThreadSeconds();
        ColliderRailGunApply pierce(100.0f, scene.gunner, 1.0f);
        pierce.m_LevelBias = 1;
        pierce.m_Query.Set(from, to, 0.0f, 1.0f, 1.0f, 1.0f);
        benchmark::DoNotOptimize(WorldQueryManager::Instance().Collide(pierce, scene.gunner));
        pierceSeconds += ThreadSeconds() - t0;
        t0 = ThreadSeconds();
        EachBox plain;
        plain.m_LevelBias = 1;
        plain.m_Query.Set(from, to, 0.0f, 1.0f, 1.0f, 1.0f);
        benchmark::DoNotOptimize(WorldQueryManager::Instance().Collide(plain, scene.gunner));
        benchmark::DoNotOptimize(plain.hits);
        floorSeconds += ThreadSeconds() - t0;
    }
    state.counters["per_object"] = benchmark::Counter(double(state.iterations()) * double(count),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ratio"] = floorSeconds > 0.0 ? pierceSeconds / floorSeconds : 0.0;
}
BENCHMARK(BM_RailgunPierce)->Arg(10)->Arg(100)->Arg(1000)->MinTime(0.5)->Unit(benchmark::kMicrosecond);

void BM_Mk4Refill(benchmark::State& state) {
    Scene scene;
    const int count = int(state.range(0));
    std::vector<AIWeaponMoritiaMk4*> rifles;
    for (int i = 0; i < count; ++i) {
        auto* rifle = new AIWeaponMoritiaMk4;
        rifle->SetOwner(scene.gunner, false);
        rifle->SetMode(AIWEAPMODE_INHAND);
        rifle->SetModeTimes(0.0, 1.0e9);
        rifle->SetDesiredMode(AIWEAPMODE_INHAND);
        rifle->SetBullets(0);
        rifles.push_back(rifle);
    }
    const int32_t full = AIWeaponMoritiaMk4::GetTuning().maxBullets;
    for (auto _ : state) {
        g_Seconds += 1.0L / 60.0L;
        scene.clock.Advance();
        for (AIWeaponMoritiaMk4* rifle : rifles) {
            // Always refilling: an emptied magazine starts again.
            if (rifle->GetBullets() >= full) rifle->SetBullets(0);
            rifle->Process();
        }
    }
    state.counters["per_weapon"] = benchmark::Counter(double(state.iterations()) * double(count),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mk4Refill)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
