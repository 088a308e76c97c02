// The weapons' per-frame cost and the hit-scan shot.
//
// Numbers shown:
// - BM_CarbineFrames/N "per_weapon" (seconds): one frame of N soldiers' carbines (N from 100
//   to 10000) firing their primary fire over a field of 400 boxes, over N: the weapons share
//   their class data, so this should stay flat as N grows (goal: at 10000 at most 1.3 times at
//   100; the soldiers and their weapons stand
//   outside the zone: a zone's query walks its objects, which is the world's cost).
// - BM_HitScanOverCollide "ratio": FireHitScan with one pellet and no spread over a bare
//   WorldQueryManager::Collide of a collider on the same segment (the floor), timed in
//   interleaved pairs in the same run, each side first in every other pair; the goal is at
//   most 1.3.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "ai/AIEntity.h"
#include "bench/BenchmarkData.h"
#include "bench/WeaponBench.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "player/weapons/AIWeaponMoritiaMk2Carbine.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/WorldObject.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectContextGroup.h"
#include "world/WorldQueryManager.h"

namespace {

using benchdata::ThreadSeconds;
using weaponbench::Crate;
using weaponbench::Soldier;

// A field of crates in a root context, a row of soldiers facing it, a clock.
struct Range {
    explicit Range(int soldiers) {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameObjectList::SetCurrent(&objects);
        clock.Reset(0.0);
        GameTime::SetSessionClock(&clock);
        AABoundingBox world;
        world.Set({-2000, -100, -2000}, {2000, 100, 2000});
        root = new WorldObjectContext;
        root->GetWorldBox() = world;
        WorldObjectContext::SetRoot(root);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> spot(-200.0f, 200.0f);
        for (int i = 0; i < 400; ++i) {
            const float x = spot(rng), z = 40.0f + std::abs(spot(rng)) * 0.3f;
            AABoundingBox box;
            box.Set({x - 1.0f, 0.0f, z}, {x + 1.0f, 2.0f, z + 2.0f});
            (new Crate(box))->UpdateContext();
        }
        for (int i = 0; i < soldiers; ++i) {
            auto* soldier = new Soldier;
            soldier->SetDummyEntity(true);
            auto* carbine = new AIWeaponMoritiaMk2Carbine;
            carbine->BuildCollidables();
            carbine->SetMatrixPosition({spot(rng), 1.0f, 0.0f});
            // The weapons and their soldiers stand outside the zone, so that every shot meets the
            // same field of boxes whatever their number: what grows with N is the weapons' work.
            carbine->RemoveFromContext();
            carbine->SetOwner(soldier, false);
            carbine->SetActive(true);
            carbine->SetDesiredMode(AIWEAPMODE_FIRE1);
            carbines.push_back(carbine);
        }
    }
    // The world first (the root context is one of the list's objects), then the rest.
    ~Range() {
        WorldObjectContextGroup::DeleteAll();
        root->DeleteAllObjects();
        delete root;
        WorldObjectContext::SetRoot(nullptr);
        WorldQueryManager::DestroyInstance();
        objects.DestroyAll();
        GameTime::SetSessionClock(nullptr);
        GameObjectList::SetCurrent(nullptr);
    }
    GameObjectList objects;
    GameTime clock;
    WorldObjectContext* root = nullptr;
    std::vector<AIWeaponMoritiaMk2Carbine*> carbines;
};

void BM_CarbineFrames(benchmark::State& state) {
    Range range(int(state.range(0)));
    // A second of frames first: the first frames take every weapon out and start its fire at
    // once; the timed frames are the steady fire that follows.
    double now = 0.0;
    for (int frame = 0; frame < 30; ++frame) {
        now += 1.0 / 30.0;
        range.clock.Reset(now);
        for (AIWeaponMoritiaMk2Carbine* carbine : range.carbines) carbine->Process();
    }
    for (auto _ : state) {
        now += 1.0 / 30.0;
        range.clock.Reset(now);
        for (AIWeaponMoritiaMk2Carbine* carbine : range.carbines) carbine->Process();
    }
    state.counters["per_weapon"] = benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CarbineFrames)->Arg(100)->Arg(1000)->Arg(10000)->MinTime(0.5)->Unit(benchmark::kMillisecond);

void BM_HitScanOverCollide(benchmark::State& state) {
    Range range(1);
    AIWeaponMoritiaMk2Carbine* carbine = range.carbines.front();
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> aim(-1.0f, 1.0f);
    struct Ray {
        Vec3 origin, direction;
    };
    std::vector<Ray> rays;
    for (int i = 0; i < 512; ++i) {
        Vec3 d{aim(rng), 0.0f, 1.0f};
        const float length = std::sqrt(d.x * d.x + 1.0f);
        rays.push_back({{aim(rng) * 100.0f, 1.0f, 0.0f}, {d.x / length, 0.0f, 1.0f / length}});
    }
    double shotSeconds = 0.0, floorSeconds = 0.0;
    // The second of two queries along the same ray runs with the branch outcomes of the first
    // already learned (about a third cheaper here), so the two sides take turns going first.
    bool shotFirst = true;
    for (auto _ : state) {
        for (const Ray& ray : rays) {
            const auto shoot = [&] {
                const double t0 = ThreadSeconds();
                Vec3 last;
                carbine->FireHitScan(last, ray.origin, ray.direction, 100.0f, 0.0f, 0.0f, 5.0f, 1, 1.0f);
                shotSeconds += ThreadSeconds() - t0;
                benchmark::DoNotOptimize(last);
            };
            const auto collide = [&] {
                const double t0 = ThreadSeconds();
                Collider collider;
                collider.m_Query.m_TypeMask = 2;
                const Vec3 end{ray.origin.x + ray.direction.x * 100.0f, ray.origin.y, ray.origin.z + ray.direction.z * 100.0f};
                collider.m_Query.Set(ray.origin, end, 0.0f, 1.0f, 1.0f, 1.0f);
                WorldObject* hit = WorldQueryManager::Instance().Collide(collider, carbine->GetOwner());
                floorSeconds += ThreadSeconds() - t0;
                benchmark::DoNotOptimize(hit);
            };
            if (shotFirst) {
                shoot();
                collide();
            } else {
                collide();
                shoot();
            }
            shotFirst = !shotFirst;
        }
        shotFirst = !shotFirst;  // and each ray has both orders in turn
    }
    state.counters["ratio"] = floorSeconds > 0.0 ? shotSeconds / floorSeconds : 0.0;
}
BENCHMARK(BM_HitScanOverCollide)->Unit(benchmark::kMillisecond);

}  // namespace
