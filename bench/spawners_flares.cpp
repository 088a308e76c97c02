// The weapon spawners' respawns and the illumination flares' flight.
//
// Numbers shown:
// - BM_SpawnerRespawn/N "per_spawn" (seconds): N spawners (N from 100 to 10000) each lose their
//   carbine and lay the next one through the event queue (the carbine's deletion tells its
//   spawner, which queues its respawn; the queue runs the N events); "ratio": that cost over
//   making and deleting the same N carbines alone (the floor: what any respawn must pay), timed
//   in interleaved passes in the same run; the goal is at most 1.5.
// - BM_ProjectileFlareFrames/N "per_flare_ns": one frame of N flares coming down, over N; each
//   flare's frame is its own key-point motion and its trails' state, so it should stay flat.
//   "per_flare_over_100" is that over the same with 100 flares in the same run, "floor_over_100"
//   the same growth of the floor (the reads every flare's frame makes: its key points, its
//   trails' state, its box from its model), "growth_over_floor" the first over the second.
//   Goal: growth_over_floor at most 1.3 at every N (beyond the caches the floor itself grows);
//   "descending" (the share of flares still coming down at the end) must be 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/BenchmarkData.h"
#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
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

// One flare's frame and its floor, in thread seconds, and the share of flares still coming down
// at the last frame.
struct FlareCosts {
    double frame = 0;
    double floor = 0;
    double descending = 0;
};

// `count` flares launched and taken past the top (sinking, flickering, the second pair of
// trails burning), then `frames` frames of 0.1 ms each, every one followed by its floor: the
// reads every flare's frame makes, its key points, each trail's state and its box from its model.
// Every count measures the same stretch of the descent, which lasts seconds.
FlareCosts FlareFrames(int count, int frames) {
    Stage stage;
    std::vector<AIProjectileFlare*> flares;
    for (int i = 0; i < count; ++i) {
        auto* flare = new AIProjectileFlare;
        const Vec3 start = Place(i, count);
        flare->Launch(start, start + Vec3{0, 0, 60}, 45.0f);
        flares.push_back(flare);
    }
    stage.Advance(5.0);
    FlareCosts costs;
    float sink = 0;
    for (int f = 0; f < frames; ++f) {
        stage.Advance(0.0001);
        double t0 = ThreadSeconds();
        for (AIProjectileFlare* flare : flares) flare->Process();
        costs.frame += ThreadSeconds() - t0;
        t0 = ThreadSeconds();
        for (AIProjectileFlare* flare : flares) {
            sink += float(flare->GetTopTime() + flare->GetEndTime()) + flare->GetTop().y + flare->GetTarget().y +
                    flare->GetWave().y;
            for (int i = 0; i < AIProjectileFlare::TRAIL_COUNT; ++i)
                if (const ParticleSystemSmokeTrail* trail = flare->GetTrail(i))
                    sink += trail->m_bLaunch ? trail->m_ColourScale : 0.0f;
            flare->UpdateBounds();
        }
        costs.floor += ThreadSeconds() - t0;
    }
    benchmark::DoNotOptimize(sink);
    const double now = stage.clock.GetGameTime();
    for (AIProjectileFlare* flare : flares)
        if (now > flare->GetTopTime() && now < flare->GetEndTime()) costs.descending += 1.0;
    costs.descending /= double(count);
    const double n = double(count) * frames;
    costs.frame /= n;
    costs.floor /= n;
    return costs;
}

void BM_ProjectileFlareFrames(benchmark::State& state) {
    const int count = int(state.range(0));
    const int frames = count >= 10000 ? 200 : 2000;
    FlareCosts small, large;
    for (auto _ : state) {
        small = FlareFrames(100, 2000);
        large = FlareFrames(count, frames);
    }
    state.counters["per_flare_ns"] = large.frame * 1e9;
    state.counters["floor_ns"] = large.floor * 1e9;
    state.counters["descending"] = std::min(small.descending, large.descending);
    benchdata::GrowthOverFloor(state, "per_flare_over_100", large.frame / small.frame, large.floor / small.floor);
}
BENCHMARK(BM_ProjectileFlareFrames)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
