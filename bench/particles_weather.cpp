// The weather and the placed decor on the processor, in one run so their times compare:
// - the storm's Simulate per dust mote from 1,000 to 1,000,000 motes (it should stay flat, the
//   largest within 1.25x of the smallest per mote);
// - the storm's WrapAroundViewer per mote, beside a bare loop of the same dot products over the
//   same points (the floor: the wrap should stay within 1.5x of it);
// - a cloud's, a fountain's and a swarm's step per particle from 100 to 16,384 particles (flat).
// Read the "per particle" rates (items per second) against each other.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "core/TextObjectReader.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/resources/ResourceParticleDustStorm.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemCloud.h"
#include "particles/systems/ParticleSystemDustStorm.h"
#include "particles/systems/ParticleSystemFountain.h"
#include "particles/systems/ParticleSystemWPFollow.h"
#include "platform/math/Math.h"

namespace {

constexpr float kStep = 1.0f / 30.0f;

struct Session {
    Session() {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        clock.Reset(100.0);
        GameTime::SetSessionClock(&clock);
        GameObjectList::SetCurrent(&objects);
        ReseedParticleRandom();
        SetParticlePlayerPositionSource([this](Vec3& at) {
            at = viewer;
            return true;
        });
    }
    ~Session() {
        ParticleSystemDustStorm::DestroyInstance();
        ParticleSystemDustStorm::SharedResource().Set(nullptr);
        objects.DestroyAll();
        SetParticlePlayerPositionSource(nullptr);
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
    }
    GameTime clock;
    GameObjectList objects;
    Vec3 viewer{0.0f, 0.0f, 0.0f};
};

// A storm of `count` motes that never age out, no rate emission: each step moves every mote.
ParticleSystemDustStorm& StormOf(int64_t count) {
    static ResourceParticleDustStorm* weather = [] {
        LoadScriptText("bench.resources",
                       "class_ResourceParticleDustStorm:\n{\n\t__GUID: { \"Bench_Weather\" }\n"
                       "\tLifeTime: { \"1e9\" }\n\tKickupRate: { \"0\" }\n}\n");
        ReflectLoadedObjects(false);
        LoadedObjectList().clear();
        return dynamic_cast<ResourceParticleDustStorm*>(ObjectRegistry::Instance().FindByName("Bench_Weather"));
    }();
    ParticleSystemDustStorm& storm = ParticleSystemDustStorm::Instance();
    storm.SetResource(weather);
    ParticleSystemDustStorm::SetStormActive(true);
    ParticleSystemDustStorm::GetSwitches().changeAtmosphereStart = false;
    for (int64_t made = 0; made < count; made += ParticleSystemDustStorm::kMaxEmitPerCall)
        storm.Emit(int(std::min<int64_t>(count - made, ParticleSystemDustStorm::kMaxEmitPerCall)));
    return storm;
}

void StormSimulatePerMote(benchmark::State& state) {
    Session session;
    ParticleSystemDustStorm& storm = StormOf(state.range(0));
    double time = 100.0;
    for (auto _ : state) storm.Simulate(time += kStep, kStep);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(storm.GetDust().GetLiveCount()));
}

void StormWrapPerMote(benchmark::State& state) {
    Session session;
    ParticleSystemDustStorm& storm = StormOf(state.range(0));
    float x = 0.0f;
    for (auto _ : state) {
        // The viewer steps on each time, so every far mote is tested and some are mirrored.
        storm.m_LastPosition = {x, 0.0f, 0.0f};
        session.viewer = {x += 0.01f, 0.0f, 0.0f};
        storm.WrapAroundViewer();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(storm.GetDust().GetLiveCount()));
}

// The floor: the wrap's distance test and plane dot product over bare points.
void BareDotProducts(benchmark::State& state) {
    std::vector<Vec3> points(size_t(state.range(0)));
    for (Vec3& p : points) p = {5.0f * (ParticleRandomUnit() - 0.5f), ParticleRandomUnit() - 0.5f, 5.0f * (ParticleRandomUnit() - 0.5f)};
    float x = 0.0f;
    for (auto _ : state) {
        const Vec3 V{x += 0.01f, 0.0f, 0.0f}, n{-1.0f, 0.0f, 0.0f}, M{x - 0.005f, 0.0f, 0.0f};
        for (Vec3& P : points) {
            const Vec3 d = P - V;
            if (!(Vec3Dot(d, d) > 16.0f)) continue;
            const float k = Vec3Dot(n, P - M);
            if (k >= 0.0f) P = P - n * (2.0f * k);
        }
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void CloudStepPerMote(benchmark::State& state) {
    Session session;
    auto* cloud = new ParticleSystemCloud;
    cloud->m_Count = int32_t(state.range(0));
    cloud->Populate();
    for (auto _ : state) cloud->Step(kStep);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(cloud->GetParticles().size()));
}

void FountainStepPerSpark(benchmark::State& state) {
    Session session;
    auto* fountain = new ParticleSystemFountain;
    fountain->GetVariableSet();
    fountain->DeclareVariables();
    fountain->GetVariableSet()->FindAs<PQVariableInt>("Particles")->SetValue(int32_t(state.range(0)));
    fountain->ReadVariables();
    for (auto _ : state) fountain->Step(kStep);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(fountain->GetParticles().size()));
}

void SwarmStepPerFirefly(benchmark::State& state) {
    Session session;
    auto* end = new AIWaypoint;
    end->SetPosition({50.0f, 0.0f, 0.0f});
    auto* start = new AIWaypoint;
    start->SetNextWaypoint(end);
    auto* swarm = new ParticleSystemWPFollow;
    swarm->GetVariableSet();
    swarm->DeclareVariables();
    swarm->GetVariableSet()->FindAs<PQVariableInt>("Particles")->SetValue(int32_t(state.range(0)));
    swarm->ReadVariables();
    swarm->SetStartWaypoint(start);
    for (auto _ : state) swarm->Step(kStep);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(swarm->GetParticles().size()));
}

}  // namespace

BENCHMARK(StormSimulatePerMote)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(StormWrapPerMote)->Arg(1000)->Arg(100000);
BENCHMARK(BareDotProducts)->Arg(1000)->Arg(100000);
BENCHMARK(CloudStepPerMote)->Arg(100)->Arg(16384);
BENCHMARK(FountainStepPerSpark)->Arg(100)->Arg(16384);
BENCHMARK(SwarmStepPerFirefly)->Arg(100)->Arg(16384);
