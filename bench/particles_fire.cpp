// The plasma splash's ground map on the processor: a splash started without a surface normal,
// its map at the finest size (16 cells a side, 289 rays through the world query manager), against
// the same 289 bare rays cast by a loop (the floor). Compare the times per ray from one run: the
// splash's map should stay within 1.1 times the bare rays (its own work is the fan's arithmetic
// and the stored points).
#include <benchmark/benchmark.h>

#include <vector>

#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/resources/ResourceParticlePlasmaSplash.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleSystemPlasmaSplash.h"
#include "platform/math/Math.h"
#include "world/Collider.h"
#include "world/WorldQueryManager.h"

namespace {

struct Session {
    Session() {
        clock.Reset(100.0);
        GameTime::SetSessionClock(&clock);
        GameObjectList::SetCurrent(&objects);
        SetParticleHost({nullptr, [] { return 0; }, nullptr, nullptr});  // no lights
    }
    ~Session() {
        objects.DestroyAll();
        SetParticleHost({});
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
    }
    GameTime clock;
    GameObjectList objects;
};

constexpr int kCells = 16;
constexpr int kRays = (kCells + 1) * (kCells + 1);

void SplashGroundMap(benchmark::State& state) {
    Session session;
    ResourceParticlePlasmaSplash look;
    look.m_Number = 0;  // the map alone
    look.m_MaxMapSize = look.m_MinMapSize = kCells;
    const ResourcePtr<ResourceParticlePlasmaSplash> ref(&look);
    for (auto _ : state) {
        auto* splash = new ParticleSystemPlasmaSplash;
        splash->Start(ref, {0, 0, 0}, 1.0f, nullptr);
        benchmark::DoNotOptimize(splash->GetMap().data());
        delete splash;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRays);
}
BENCHMARK(SplashGroundMap);

void BareGroundRays(benchmark::State& state) {
    Session session;
    std::vector<Vec3> points;
    points.reserve(kRays);
    const Vec3 origin{0, 10, 0};
    for (auto _ : state) {
        points.clear();
        for (int i = 0; i <= kCells; ++i)
            for (int j = 0; j <= kCells; ++j) {
                const float ai = 2.0f * float(i) / kCells - 1.0f, aj = 2.0f * float(j) / kCells - 1.0f;
                Collider ray;
                ray.m_Query.Set(origin, origin + Vec3{aj * 40.0f, -40.0f, ai * 40.0f}, 0.0f, 1.0f, 1.0f, 1.0f);
                WorldQueryManager::Instance().Collide(ray, nullptr);
                points.push_back(ray.m_Query.m_End);
            }
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRays);
}
BENCHMARK(BareGroundRays);

}  // namespace
