// Blasts on the processor, all in one run:
// - a staged blast's stage step per particle, from 1,000 to 100,000 particles (standard motion,
//   the five-key envelope, rotation, forces, source offset, bounds), against a bare loop over
//   records of the same size that ages them, evaluates one envelope segment and moves them (the
//   floor). Compare the times per particle: the stage's should stay flat over the counts and
//   within a small multiple of the bare loop's;
// - the same stage with damage (one chance in 50 per particle per step): the world queries it
//   asks for are counted ("queries" per step) in a world of no objects;
// - an explosion's frame (16 frames cross-fading, its light's range) against 16 bare alpha
//   updates (the floor).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <list>

#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/resources/ResourceParticleExplosion.h"
#include "particles/systems/ParticleSystemExplosion.h"
#include "particles/systems/ParticleSystemNuclearBlast.h"
#include "platform/math/Math.h"

namespace {

constexpr float kStep = 1.0f / 30.0f;

long double g_Seconds = 0;
long double Stopwatch() {
    return g_Seconds;
}

struct Session {
    Session() {
        GameTime::SetRealTimeSource(&Stopwatch);
        clock.Reset(0.0);
        clock.SetPaused(false);
        GameTime::SetSessionClock(&clock);
        GameObjectList::SetCurrent(&objects);
    }
    ~Session() {
        objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        GameTime::SetRealTimeSource(nullptr);
    }
    GameTime clock;
    GameObjectList objects;
};

void Tune(ResourceParticleNuclearBlast& stage) {
    stage.m_KickupRate = 0.0f;
    stage.m_LifeTime = 1.0e9f;
    stage.m_KeyPos = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    stage.m_RotFinalTime = 1.0f;
    stage.m_RotStartSpeed = 1.0f;
    stage.m_Forces[0].startTime = 0.0f;
    stage.m_Forces[0].endTime = 1.0e9f;
    stage.m_Forces[0].dir = {0, 1, 0};
}

void StageSimulate(benchmark::State& state) {
    Session session;
    ResourceParticleNuclearBlastControl control;
    ResourceParticleNuclearBlast stage;
    Tune(stage);
    auto* blast = new ParticleSystemNuclearBlast;
    blast->SetControlResource(&control);
    blast->SetStageResource(0, &stage);
    blast->Trigger(nullptr, {0, 0, 0}, {0, 1, 0}, nullptr, true);
    blast->Simulate(0, 1.0, 0.0f);
    for (int64_t left = state.range(0); left > 0; left -= 4096) blast->Emit(int(std::min<int64_t>(left, 4096)));
    double t = 1.0;
    for (auto _ : state) blast->Simulate(0, t += kStep, kStep);
    state.SetItemsProcessed(state.iterations() * int64_t(blast->GetParticles(0).size()));
}

// The floor: records of the same size in a list, aged, one envelope segment, moved, bounded.
struct BareParticle : ParticleMoving {
    Vec3 base{0, 0, 0};
    Vec3 launch{0, 0, 0};
    bool detached = false;
};

void BareEnvelopeAndMotion(benchmark::State& state) {
    std::list<BareParticle> particles(size_t(state.range(0)));
    float i = 0.0f;
    for (BareParticle& p : particles) p.m_Velocity = {0.0f, 1.0f, i += 0.001f};
    Vec3 lo{0, 0, 0}, hi{0, 0, 0};
    for (auto _ : state) {
        for (BareParticle& p : particles) {
            p.m_Time += kStep;
            const float s = std::fmod(p.m_Time, 1.0f);
            p.m_Width = p.m_Height = (1.0f - s) * 1.0f + s * 2.0f;
            p.m_Colour = uint32_t((1.0f - s) * 255.0f) << 24 | 0xFFFFFF;
            p.base += p.m_Velocity * kStep;
            p.m_Position = p.base;
            lo.y = std::min(lo.y, p.m_Position.y);
            hi.y = std::max(hi.y, p.m_Position.y);
        }
        benchmark::DoNotOptimize(hi);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StageDamageQueries(benchmark::State& state) {
    Session session;
    ResourceParticleNuclearBlastControl control;
    ResourceParticleNuclearBlast stage;
    Tune(stage);
    stage.m_DamageDelay = 50.0f * kStep;  // one chance in 50 per step
    stage.m_StrengthSonic = 1.0f;
    stage.m_BlastHotspot = 1.0f;
    stage.m_BlastFalloff = 2.0f;
    auto* blast = new ParticleSystemNuclearBlast;
    blast->SetControlResource(&control);
    blast->SetStageResource(0, &stage);
    blast->Trigger(nullptr, {0, 0, 0}, {0, 1, 0}, nullptr, true);
    blast->Simulate(0, 1.0, 0.0f);
    blast->Emit(1000);
    const uint64_t before = ParticleSystemNuclearBlast::GetDamageQueryCount();
    double t = 1.0;
    for (auto _ : state) blast->Simulate(0, t += kStep, kStep);
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["queries"] = benchmark::Counter(double(ParticleSystemNuclearBlast::GetDamageQueryCount() - before),
                                                   benchmark::Counter::kAvgIterations);
}

void ExplosionFrame(benchmark::State& state) {
    Session session;
    auto* sheet = new ResourceParticleExplosion;
    sheet->SetName("ExplosionGrenadeAnimated_Resource");
    sheet->m_FlameStartSize = 4.0f;
    sheet->m_FlameLife = 1.0e6f;
    sheet->m_DontDrawProcessDist = 1.0e9f;
    auto* explosion = new ParticleSystemExplosion;
    explosion->Trigger({0, 0, 0}, 3.0f);
    for (auto _ : state) {
        g_Seconds += 0.001;
        session.clock.Advance();
        explosion->Process();
    }
    state.SetItemsProcessed(state.iterations() * 16);
    session.objects.DestroyAll();
    delete sheet;
}

void BareSixteenAlphas(benchmark::State& state) {
    float windows[16][2];
    for (int k = 0; k < 16; ++k) windows[k][0] = float(k), windows[k][1] = float(k + 2);
    uint32_t colours[16];
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.001f;
        for (int k = 0; k < 16; ++k) colours[k] = ParticleSystemAnimated::FrameColour(t, windows[k][0], windows[k][1]);
        benchmark::DoNotOptimize(colours);
    }
    state.SetItemsProcessed(state.iterations() * 16);
}

}  // namespace

BENCHMARK(StageSimulate)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BareEnvelopeAndMotion)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(StageDamageQueries);
BENCHMARK(ExplosionFrame);
BENCHMARK(BareSixteenAlphas);
