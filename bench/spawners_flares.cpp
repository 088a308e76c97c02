// The weapon spawners' respawns and the illumination flares' flight.
//
// Numbers shown:
// - BM_SpawnerRespawn/N "per_spawn" (seconds): N spawners (N from 100 to 10000) each lose their
//   carbine and lay the next one through the event queue (the carbine's deletion tells its
//   spawner, which queues its respawn; the queue runs the N events); "ratio": that cost over
//   making and deleting the same N carbines alone (the floor: what any respawn must pay), timed
//   in interleaved passes in the same run; the goal is at most 1.5.
// - BM_ProjectileFlareFrames/N "per_flare" (seconds): one frame of N flares in flight, over N;
//   each flare's frame is its own key-point motion and its trails' state, so it should stay flat.
//   Goal: at the largest N at most 1.3 times at the smallest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/BenchmarkData.h"
#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "player/weapons/AIProjectileFlare.h"
#include "player/weapons/AIWeapon.h"
#include "player/weapons/AIWeaponSpawner.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectContextGroup.h"
#include "world/WorldQueryManager.h"

namespace {

using benchdata::ThreadSeconds;

long double g_Seconds = 0;
long double Stopwatch() { return g_Seconds; }

// A session's clock, object list and world root, for the objects of one benchmark.
struct Stage {
    Stage() {
        SeedRandomR250();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameObjectList::SetCurrent(&objects);
        GameTime::SetRealTimeSource(&Stopwatch);
        g_Seconds = 0;
        clock.Reset(0.0);
        clock.SetPaused(false);
        GameTime::SetSessionClock(&clock);
        root = new WorldObjectContext;
        AABoundingBox world;
        world.Set({-2000, -100, -2000}, {2000, 500, 2000});
        root->GetWorldBox() = world;
        WorldObjectContext::SetRoot(root);
    }
    ~Stage() {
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
    // The clock moved on by the seconds, as frames of at most 0.1 s.
    void Advance(double seconds) {
        for (; seconds > 1e-9; seconds -= 0.1) {
            g_Seconds += std::min(seconds, 0.1);
            clock.Advance();
        }
    }
    GameObjectList objects;
    GameTime clock;
    WorldObjectContext* root = nullptr;
};

Vec3 Place(int i, int count) {
    int side = 1;
    while (side * side < count) ++side;
    return {float(i % side) * 4.0f - float(side) * 2.0f, 0.1f, float(i / side) * 4.0f - float(side) * 2.0f};
}

void BM_SpawnerRespawn(benchmark::State& state) {
    const int count = int(state.range(0));
    Stage stage;
    std::vector<AIWeaponSpawner*> spawners;
    for (int i = 0; i < count; ++i) {
        auto* spawner = new AIWeaponSpawner;
        spawner->SetWeaponType(AIWT_MORITIA_MK2_CARBINE);
        spawner->SetRespawnDelays(1.0, 1.0);
        spawner->SetPosition(Place(i, count));
        spawner->StartInPlay();
        spawners.push_back(spawner);
    }
    double respawnSeconds = 0.0, floorSeconds = 0.0;
    std::vector<AIWeapon*> made(size_t(count), nullptr);
    for (auto _ : state) {
        // The respawn: each carbine goes and its spawner queues the next...
        double t0 = ThreadSeconds();
        for (AIWeaponSpawner* spawner : spawners) delete spawner->GetWeapon();
        respawnSeconds += ThreadSeconds() - t0;
        // (the floor, timed while no carbine lies about, so that both passes place among as
        // many objects: the same carbines made and placed, and deleted, with no spawner)
        t0 = ThreadSeconds();
        for (int i = 0; i < count; ++i) {
            AIWeapon* weapon = AIWeaponSpawner::MakeWeapon(AIWT_MORITIA_MK2_CARBINE);
            weapon->SetMatrix(spawners[size_t(i)]->GetMatrix());
            weapon->BuildCollidables();
            made[size_t(i)] = weapon;
        }
        for (AIWeapon*& weapon : made) {
            delete weapon;
            weapon = nullptr;
        }
        floorSeconds += ThreadSeconds() - t0;
        // ...and the queue lays them.
        stage.Advance(1.0);
        t0 = ThreadSeconds();
        EventQueue::Instance().ProcessUntil(stage.clock.GetGameTime());
        respawnSeconds += ThreadSeconds() - t0;
    }
    state.counters["per_spawn"] = respawnSeconds / (double(state.iterations()) * double(count));
    state.counters["ratio"] = floorSeconds > 0.0 ? respawnSeconds / floorSeconds : 0.0;
}
BENCHMARK(BM_SpawnerRespawn)->Arg(100)->Arg(1000)->Arg(10000)->MinTime(0.5)->Unit(benchmark::kMillisecond);

void BM_ProjectileFlareFrames(benchmark::State& state) {
    const int count = int(state.range(0));
    Stage stage;
    std::vector<AIProjectileFlare*> flares;
    for (int i = 0; i < count; ++i) {
        auto* flare = new AIProjectileFlare;
        const Vec3 start = Place(i, count);
        flare->Launch(start, start + Vec3{0, 0, 60}, 45.0f);
        flares.push_back(flare);
    }
    // Past the top: sinking, flickering, the second pair of trails burning.
    stage.Advance(5.0);
    for (auto _ : state) {
        stage.Advance(0.001);
        for (AIProjectileFlare* flare : flares) flare->Process();
    }
    state.counters["per_flare"] = benchmark::Counter(double(state.iterations()) * double(count),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ProjectileFlareFrames)->Arg(100)->Arg(1000)->Arg(10000)->MinTime(0.5)->Unit(benchmark::kMillisecond);

}  // namespace
