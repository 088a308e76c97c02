// The shotguns' blasts.
//
// Numbers shown:
// - BM_HeavyShotgunBlast/N "per_object" (seconds): one FireBlast of the heavy shotgun (its
//   sixteen pellets and its cone blast) with N boxes (100 to 10000) inside the blast's sphere,
//   over N: the blast visits every box once, so this should stay flat as N grows
//   (goal: at 10000 at most 1.3 times at 100);
//   "ratio": that FireBlast over a ColliderBlast (no occlusion, no shake) through the same
//   boxes (the floor), timed in interleaved pairs in the same run; the goal is at most 1.5.
// - BM_Mk2BlastOverCollide "ratio": the Mk2 shotgun rifle's blast (ten pellets, its sound and
//   flash) over ten bare WorldQueryManager::Collide rays on the same segments, in interleaved
//   pairs in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "ai/AIEntity.h"
#include "bench/BenchmarkData.h"
#include "bench/WeaponBench.h"
#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "player/weapons/AIWeaponMoritiaMk2Shotgun.h"
#include "player/weapons/AIWeaponShotgun.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"
#include "world/WorldObject.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectContextGroup.h"
#include "world/WorldQueryManager.h"

namespace {

using benchdata::ThreadSeconds;
using weaponbench::Crate;
using weaponbench::Soldier;

// N small boxes scattered through the ball of radius 35 round the muzzle, the weapons at the
// origin facing +z, a clock.
struct Field {
    explicit Field(int boxes) {
        SeedRandomR250();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameObjectList::SetCurrent(&objects);
        clock.Reset(0.0);
        GameTime::SetSessionClock(&clock);
        AABoundingBox world;
        world.Set({-200, -200, -200}, {200, 200, 200});
        root = new WorldObjectContext;
        root->GetWorldBox() = world;
        WorldObjectContext::SetRoot(root);
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (int made = 0; made < boxes;) {
            const Vec3 p{unit(rng) * 35.0f, unit(rng) * 35.0f, unit(rng) * 35.0f};
            if (p.x * p.x + p.y * p.y + p.z * p.z > 35.0f * 35.0f || p.z * p.z + p.x * p.x < 4.0f) continue;
            AABoundingBox box;
            box.Set({p.x - 0.2f, p.y - 0.2f, p.z - 0.2f}, {p.x + 0.2f, p.y + 0.2f, p.z + 0.2f});
            (new Crate(box))->UpdateContext();
            ++made;
        }
        gunner = new Soldier;
        gunner->SetDummyEntity(true);
        shotgun = new AIWeaponShotgun;
        shotgun->BuildCollidables();
        shotgun->RemoveFromContext();
        shotgun->SetOwner(gunner, false);
        rifle = new AIWeaponMoritiaMk2Shotgun;
        rifle->BuildCollidables();
        rifle->RemoveFromContext();
        rifle->SetOwner(gunner, false);
    }
    ~Field() {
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
    Soldier* gunner = nullptr;
    AIWeaponShotgun* shotgun = nullptr;
    AIWeaponMoritiaMk2Shotgun* rifle = nullptr;
};

void BM_HeavyShotgunBlast(benchmark::State& state) {
    Field field(int(state.range(0)));
    const ShotgunTuning::Fire& fire = AIWeaponShotgun::GetTuning().fire[0];
    double blastSeconds = 0.0, floorSeconds = 0.0;
    for (auto _ : state) {
        double t0 = ThreadSeconds();
        field.shotgun->FireBlast(0, 1.0f);
        blastSeconds += ThreadSeconds() - t0;
        t0 = ThreadSeconds();
        DamageInfo damage({0.0f, 0.1f, 1.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.1f, 1.0f}, field.gunner, 1.0f);
        damage.m_Intensity[DAMAGETYPE_BLAST] = fire.blastStrength;
        ColliderBlast blast(damage, 0.0f, fire.blastRange, field.gunner, false, false);
        WorldObject* hit = WorldQueryManager::Instance().Collide(blast, field.gunner);
        floorSeconds += ThreadSeconds() - t0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["per_object"] = benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ratio"] = floorSeconds > 0.0 ? blastSeconds / floorSeconds : 0.0;
}
BENCHMARK(BM_HeavyShotgunBlast)->Arg(100)->Arg(1000)->Arg(10000)->MinTime(0.5)->Unit(benchmark::kMillisecond);

void BM_Mk2BlastOverCollide(benchmark::State& state) {
    Field field(1000);
    const Mk2ShotgunTuning& tuning = AIWeaponMoritiaMk2Shotgun::GetTuning();
    // The rifle's ray without an aim: from (0, 0.1, 0.75) along +z; the floor's rays end in the
    // same cube of scatter.
    const Vec3 origin{0.0f, 0.1f, 0.75f};
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> scatter(-0.5f, 0.5f);
    double blastSeconds = 0.0, floorSeconds = 0.0;
    for (auto _ : state) {
        field.rifle->SetAmmo(100);
        double t0 = ThreadSeconds();
        field.rifle->FireSecondary(1.0f);
        blastSeconds += ThreadSeconds() - t0;
        t0 = ThreadSeconds();
        for (int i = 0; i < tuning.numBullets; ++i) {
            Collider collider;
            collider.m_Query.m_TypeMask = 2;
            const Vec3 end{origin.x + scatter(rng) * tuning.blastSpread, origin.y + scatter(rng) * tuning.blastSpread,
                           origin.z + tuning.blastRange + scatter(rng) * tuning.blastSpread};
            collider.m_Query.Set(origin, end, 0.0f, 1.0f, 1.0f, 1.0f);
            WorldObject* hit = WorldQueryManager::Instance().Collide(collider, field.gunner);
            benchmark::DoNotOptimize(hit);
        }
        floorSeconds += ThreadSeconds() - t0;
    }
    state.counters["ratio"] = floorSeconds > 0.0 ? blastSeconds / floorSeconds : 0.0;
}
BENCHMARK(BM_Mk2BlastOverCollide)->Unit(benchmark::kMillisecond);

}  // namespace
