// The dust's particle pool on the processor: a steady cloud (a rate that keeps about 2,000
// particles alive, each frame ageing out and adding about 33) simulated by the whole dust system
// (turbulence, colour, bounds, the freeze test), against a bare loop over the same records in a
// vector that ages and moves them and erases its dead ones each frame (the peer: a compaction
// of the array per frame). Compare the times per particle update from
// one run: the system's full step should stay within a small multiple of the bare loop's, and
// its pool stops growing once warmed up ("slots"). The terrain
// dust's pick of a node is timed beside them, per particle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemDust.h"
#include "particles/systems/ParticleSystemTerrainDust.h"
#include "platform/math/Math.h"

namespace {

constexpr double kRate = 1000.0;
constexpr float kLife = 2.0f;
constexpr float kStep = 1.0f / 30.0f;

struct Session {
    Session() {
        clock.Reset(100.0);
        GameTime::SetSessionClock(&clock);
        GameObjectList::SetCurrent(&objects);
    }
    ~Session() {
        objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
    }
    GameTime clock;
    GameObjectList objects;
};

void DustPoolSteadyCloud(benchmark::State& state) {
    Session session;
    auto* dust = new ParticleSystemDust;
    ParticleSystemDust::Look look;
    look.lifeTime = kLife;
    look.diffusion = 0.01f;
    dust->SetLook(look);
    dust->m_KickupRate = kRate;
    double time = 100.0;
    // Warm up to the steady size.
    for (int i = 0; i < 90; ++i) dust->Simulate(time += kStep, kStep);
    size_t updates = 0;
    for (auto _ : state) {
        updates += dust->GetLiveCount();
        dust->Simulate(time += kStep, kStep);
    }
    state.SetItemsProcessed(int64_t(updates));
    state.counters["live"] = double(dust->GetLiveCount());
    state.counters["slots"] = double(dust->GetParticles().GetSize());
}

// The peer: the same ageing, motion and emission of the same records, dead ones erased.
void VectorEraseSteadyCloud(benchmark::State& state) {
    std::vector<ParticleMoving> particles;
    ParticleMoving model;
    double owed = 0.0;
    const auto frame = [&] {
        for (ParticleMoving& p : particles) {
            p.m_Time += kStep;
            const float t = p.m_Time / kLife;
            p.m_Width = p.m_Height = (1.0f - (1.0f - t) * (1.0f - t)) + 0.5f;
            p.m_Velocity.y -= kStep * 0.1f;
            p.m_Position += p.m_Velocity * kStep;
        }
        particles.erase(std::remove_if(particles.begin(), particles.end(),
                                       [](const ParticleMoving& p) { return !(p.m_Time < kLife); }),
                        particles.end());
        owed += kRate * double(kStep);
        for (; owed >= 1.0; owed -= 1.0) {
            model.m_Position = {ParticleRandomUnit(), ParticleRandomUnit(), ParticleRandomUnit()};
            particles.push_back(model);
        }
    };
    for (int i = 0; i < 90; ++i) frame();
    size_t updates = 0;
    for (auto _ : state) {
        updates += particles.size();
        frame();
    }
    state.SetItemsProcessed(int64_t(updates));
}

void TerrainNodePick(benchmark::State& state) {
    size_t sum = 0;
    for (auto _ : state) sum += ParticleSystemTerrainDust::NodeIndexFor(ParticleRandomUnit(), 150);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(DustPoolSteadyCloud);
BENCHMARK(VectorEraseSteadyCloud);
BENCHMARK(TerrainNodePick);
