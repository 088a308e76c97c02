// The dust's particle pool on the processor: a steady cloud (a rate that keeps about 2,000
// particles alive, each frame ageing out and adding about 33) simulated by the whole dust system
// (turbulence, colour, bounds, the freeze test), against a bare loop over the same records in a
// vector that ages and moves them and erases its dead ones each frame (the peer: a compaction
// of the array per frame). Compare the times per particle update from
// one run: the system's full step should stay within a small multiple of the bare loop's, and
// its pool stops growing once warmed up ("slots"). The terrain
// dust's pick of a node is timed beside them, per particle.
//
// DustSimulatePerParticle: the dust's step per particle from 1,000 to 1,000,000 long-lived
// particles (no rate, none ageing out): read its rates against each other, the largest within
// 1.25x of the smallest. Every row counts the allocations made after its warm-up
// ("allocations", over all its iterations): a warmed-up pool allocates nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemDust.h"
#include "particles/systems/ParticleSystemTerrainDust.h"
#include "platform/math/Math.h"
#include "world/AABoundingBox.h"

// Every allocation of the program is counted, so a row can say how many its timed loop made.
// Out of line: inlined into a new or a delete expression, they pair malloc() or free() with the
// other and the compiler warns of a mismatch.
namespace {
std::atomic<long> g_Allocations{0};
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
    // No particle type loads here: without a name the system does not look for one again at each
    // emission (a game finds it once).
    look.typeName = nullptr;
    dust->SetLook(look);
    dust->m_KickupRate = kRate;
    double time = 100.0;
    // Warm up to the steady size.
    for (int i = 0; i < 90; ++i) dust->Simulate(time += kStep, kStep);
    size_t updates = 0;
    const long before = g_Allocations.load();
    for (auto _ : state) {
        updates += dust->GetLiveCount();
        dust->Simulate(time += kStep, kStep);
    }
    state.counters["allocations"] = double(g_Allocations.load() - before);
    state.SetItemsProcessed(int64_t(updates));
    state.counters["live"] = double(dust->GetLiveCount());
    state.counters["slots"] = double(dust->GetParticles().GetSize());
}

// `count` particles that outlive the run (emitted in the system's own chunks), then each step
// moves, turns and fades every one of them: the per-particle cost with no emission or deaths.
void DustSimulatePerParticle(benchmark::State& state) {
    Session session;
    auto* dust = new ParticleSystemDust;
    ParticleSystemDust::Look look;
    look.lifeTime = 1e9f;
    look.diffusion = 0.01f;
    look.gravity = 0.1f;
    look.typeName = nullptr;
    dust->SetLook(look);
    AABoundingBox box;
    box.Set({-10.0f, 0.0f, -10.0f}, {10.0f, 2.0f, 10.0f});
    dust->SetKickupBox(box);
    const int64_t count = state.range(0);
    for (int64_t made = 0; made < count; made += ParticleSystemDust::kMaxEmitPerCall)
        dust->Emit(int(std::min<int64_t>(count - made, ParticleSystemDust::kMaxEmitPerCall)));
    double time = 100.0;
    dust->Simulate(time += kStep, kStep);
    const long before = g_Allocations.load();
    for (auto _ : state) dust->Simulate(time += kStep, kStep);
    state.counters["allocations"] = double(g_Allocations.load() - before);
    state.counters["live"] = double(dust->GetLiveCount());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(dust->GetLiveCount()));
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
BENCHMARK(DustSimulatePerParticle)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(VectorEraseSteadyCloud);
BENCHMARK(TerrainNodePick);
