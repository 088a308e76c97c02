// The blood spurt on the processor: a thousand spurts a frame, each made, started (ten spurt
// and ten spray droplets, the splat probe one time in four) and run for one frame, against a
// bare loop that launches and moves the same droplets in a vector. Compare the times per
// droplet from one run: the system's should stay within about one and a half times the loop's.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemBloodSpurt.h"
#include "platform/math/Math.h"

namespace {

constexpr int kSpurts = 1000;
constexpr int kDroplets = 10;  // of each group

struct Session {
    Session() {
        clock.SetPaused(false);
        clock.Reset(100.0);
        GameTime::SetSessionClock(&clock);
        GameObjectList::SetCurrent(&objects);
    }
    ~Session() {
        objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
    }
    GameTime clock{true};
    GameObjectList objects;
};

ParticleSystemBloodSpurt::Tuning Tuning() {
    ParticleSystemBloodSpurt::Tuning tuning;
    tuning.spurt = {0xFF800000u, kDroplets, 0.1f, 0.5f, 1.0f, 2.0f, 1.0f, 1.0f};
    tuning.spray = {0xFF800000u, kDroplets, 0.1f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f};
    return tuning;
}

void BloodSpurtsAFrame(benchmark::State& state) {
    Session session;
    session.clock.Advance();
    const ParticleSystemBloodSpurt::Tuning tuning = Tuning();
    std::vector<ParticleSystemBloodSpurt*> spurts(kSpurts);
    int64_t droplets = 0;
    for (auto _ : state) {
        for (auto& spurt : spurts) {
            spurt = new ParticleSystemBloodSpurt;
            spurt->SetTuning(tuning);
            spurt->Launch({1, 2, 3}, {0, 1, 0});
            spurt->Process();
        }
        state.PauseTiming();
        for (auto* spurt : spurts) delete spurt;
        state.ResumeTiming();
        droplets += int64_t(kSpurts) * 2 * kDroplets;
    }
    state.SetItemsProcessed(droplets);
}

// The peer: the same draws, launch and one frame of motion and fade, in a plain vector.
void BareDropletLoop(benchmark::State& state) {
    std::vector<ParticleMoving> particles;
    particles.reserve(2 * kDroplets);
    constexpr float kStep = 1.0f / 30.0f;
    int64_t droplets = 0;
    for (auto _ : state) {
        for (int s = 0; s < kSpurts; ++s) {
            particles.clear();
            for (int k = 0; k < 2 * kDroplets; ++k) {
                ParticleMoving p;
                const float r1 = 0.5f - ParticleRandomUnit(), r2 = 0.5f - ParticleRandomUnit(),
                            r3 = 0.5f - ParticleRandomUnit();
                p.m_Position = {1, 2, 3};
                p.m_Velocity = Vec3{r3, 2.0f + r2, r1};
                const uint32_t flip = ParticleRandomR250();
                p.m_U0 = (flip & 1u) ? 0.0f : 1.0f;
                p.m_V0 = (flip & 2u) ? 0.0f : 1.0f;
                particles.push_back(p);
            }
            for (ParticleMoving& p : particles) {
                p.m_Time += kStep;
                p.m_Velocity.y -= kStep * 10.0f;
                p.m_Position += p.m_Velocity * kStep;
                p.m_Width = p.m_Height = (1.0f - p.m_Time) * 0.1f + p.m_Time * 0.5f;
                p.m_Colour = (uint32_t(double(0xFF000000u) * (1.0 - double(p.m_Time * p.m_Time))) & 0xFF000000u) | 0x800000u;
            }
            benchmark::DoNotOptimize(particles.data());
        }
        droplets += int64_t(kSpurts) * 2 * kDroplets;
    }
    state.SetItemsProcessed(droplets);
}

}  // namespace

BENCHMARK(BloodSpurtsAFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareDropletLoop)->Unit(benchmark::kMicrosecond);
