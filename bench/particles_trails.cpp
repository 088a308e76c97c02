// The weapons' effects per frame on the processor, each beside a bare loop of the same work:
//  - the smoke trail's step per puff, over 10, 100 and 1,000 trails of a steady 64 puffs each
//    (laying, growth, colour, drag, gravity, bounds), against a bare loop that lays, ages, grows,
//    drags and moves the same records in vectors (the peer): the ratio should stay flat over the counts
//    and within 1.5x;
//  - the tracer's step per live streak against a bare loop that moves the same lines (within
//    1.3x);
//  - the rifle flash's drawn frame against six bare four-corner transforms (within 2x).
// Compare the times per item from one run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/Geometry.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/resources/ResourceParticleMuzzleFlash.h"
#include "particles/resources/ResourceParticleSmokeTrail.h"
#include "particles/resources/ResourceParticleTracerFire.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemMuzzleFlash.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "particles/systems/ParticleSystemTracerFire.h"
#include "platform/math/Math.h"

namespace {

constexpr float kStep = 1.0f / 30.0f;

long double s_Seconds = 0;
long double Stopwatch() { return s_Seconds; }

struct Session {
    Session() {
        GameTime::SetRealTimeSource(&Stopwatch);
        clock.Reset(100.0);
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
    void Step() {
        s_Seconds += kStep;
        clock.Advance();
    }
    GameTime clock;
    GameObjectList objects;
};

// A trail resource that keeps about 64 puffs on a nozzle moving 3 units a frame: 20 puffs a
// frame of a life of 0.1 s.
ResourceParticleSmokeTrail* SteadyTrail() {
    auto* r = new ResourceParticleSmokeTrail;
    r->m_Rate = 7.0f;
    r->m_Life = 0.1f;
    r->m_Random = 0.5f;
    r->m_Gravity = 0.1f;
    r->m_EndSize = 3.0f;
    return r;
}

void SmokeTrailPerPuff(benchmark::State& state) {
    Session session;
    std::unique_ptr<ResourceParticleSmokeTrail> resource(SteadyTrail());
    ResourcePtr<ResourceParticleSmokeTrail> reference(resource.get());
    const int count = int(state.range(0));
    std::vector<Matrix44> nozzles(static_cast<size_t>(count));
    std::vector<ParticleSystemSmokeTrail*> trails;
    for (int i = 0; i < count; ++i) {
        auto* trail = new ParticleSystemSmokeTrail(reference);
        trail->m_bWind = false;
        trail->SetAttachment(&nozzles[size_t(i)], {0, 0, 0});
        trails.push_back(trail);
    }
    const auto frame = [&] {
        session.Step();
        for (Matrix44& m : nozzles) m.m[3][0] += 3.0f;
        for (ParticleSystemSmokeTrail* trail : trails) trail->Process();
    };
    for (int i = 0; i < 30; ++i) frame();
    size_t updates = 0;
    for (auto _ : state) {
        for (ParticleSystemSmokeTrail* trail : trails) updates += trail->GetPuffs().size();
        frame();
    }
    state.SetItemsProcessed(int64_t(updates));
    state.counters["puffs"] = double(trails.front()->GetPuffs().size());
    for (ParticleSystemSmokeTrail* trail : trails) delete trail;
    reference.Set(nullptr);
}

// The peer: the same laying, ageing, growth and motion of the same records in vectors.
void BareTrailPerPuff(benchmark::State& state) {
    const int count = int(state.range(0));
    std::vector<std::vector<ParticleMoving>> trails(static_cast<size_t>(count));
    std::vector<float> heads(static_cast<size_t>(count), 0.0f);
    const float spacing = 1.0f / 7.0f, life = 0.1f;
    const auto frame = [&] {
        for (size_t t = 0; t < trails.size(); ++t) {
            std::vector<ParticleMoving>& puffs = trails[t];
            for (float x = heads[t] + spacing; x < heads[t] + 3.0f; x += spacing) {
                ParticleMoving p;
                p.m_Position = {x, 0, 0};
                p.m_Velocity = {0.5f - ParticleRandomUnit(), 0.5f - ParticleRandomUnit(), 0.5f - ParticleRandomUnit()};
                puffs.push_back(p);
            }
            heads[t] += 3.0f;
            size_t kept = 0;
            for (ParticleMoving& p : puffs) {
                p.m_Time += kStep;
                const float f = p.m_Time / life;
                if (!(f < 1.0f)) continue;
                p.m_Width = p.m_Height = (1.0f - f) + f * 3.0f;
                // Drag towards still air, no further than it.
                const Vec3 e = -p.m_Velocity;
                Vec3 a = e * (Vec3Length(e) * kStep);
                if (a.x * a.x > e.x * e.x) a.x = e.x;
                if (a.y * a.y > e.y * e.y) a.y = e.y;
                if (a.z * a.z > e.z * e.z) a.z = e.z;
                Vec3 v = p.m_Velocity + a;
                v.y -= kStep * 1.0f;
                p.m_Position += (p.m_Velocity + v) * (0.5f * kStep);
                p.m_Velocity = v;
                p.m_Colour = (uint32_t(255.0f * (1.0f - f)) << 24) | 0x00FFFFFFu;
                puffs[kept++] = p;
            }
            puffs.resize(kept);
        }
    };
    for (int i = 0; i < 30; ++i) frame();
    size_t updates = 0;
    for (auto _ : state) {
        for (const auto& puffs : trails) updates += puffs.size();
        frame();
    }
    state.SetItemsProcessed(int64_t(updates));
}

// Tracers: one shot a frame (a shot a frame is what the rate lets through), about 36 live.
void TracerPerStreak(benchmark::State& state) {
    Session session;
    auto* resource = new ResourceParticleTracerFire;
    resource->SetName("Bench_Tracer");
    resource->DeclareVariables();
    resource->m_NumPerSecond = 1.0e9f;
    resource->m_Speed = 30.0f;
    resource->m_Length = 2.0f;
    ParticleSystemTracerFire tracer;
    tracer.SetResourceByName("Bench_Tracer");
    const auto frame = [&] {
        session.Step();
        tracer.LaunchTracer({0, 0, 0}, {30.0f * ParticleRandomUnit(), 1.0f, 30.0f});
        tracer.Process();
    };
    for (int i = 0; i < 60; ++i) frame();
    size_t updates = 0;
    for (auto _ : state) {
        updates += tracer.GetLiveCount();
        frame();
    }
    state.SetItemsProcessed(int64_t(updates));
    state.counters["live"] = double(tracer.GetLiveCount());
    delete resource;
}

void BareTracerPerStreak(benchmark::State& state) {
    std::vector<ParticleLine> lines;
    const float distance = 30.0f * kStep;
    const auto frame = [&] {
        {  // one shot a frame, as the tracer's rate allows
            ParticleLine l;
            const Vec3 end{30.0f * ParticleRandomUnit(), 1.0f, 30.0f};
            l.m_Extra0 = Vec3Length(end);
            l.m_Direction = end * (1.0f / l.m_Extra0);
            lines.push_back(l);
        }
        size_t kept = 0;
        for (ParticleLine& l : lines) {
            l.m_Extra1 += distance;
            if (!(l.m_Extra1 < l.m_Extra0)) continue;
            l.m_Position += l.m_Direction * distance;
            l.m_End = l.m_Position + l.m_Direction * 2.0f;
            lines[kept++] = l;
        }
        lines.resize(kept);
    };
    for (int i = 0; i < 60; ++i) frame();
    size_t updates = 0;
    for (auto _ : state) {
        updates += lines.size();
        frame();
    }
    state.SetItemsProcessed(int64_t(updates));
}

// The rifle flash's drawn frame: a flash restarted every frame, so every frame draws.
void RifleFlashFrame(benchmark::State& state) {
    Session session;
    auto* resource = new ResourceParticleMuzzleFlash;
    resource->SetName("Bench_Flash");
    resource->DeclareVariables();
    resource->m_Time = 1000.0f;
    resource->m_NumAnims = 4;
    resource->m_Size = 0.2f;
    ParticleSystemMuzzleFlash flash;
    flash.SetResourceByName("Bench_Flash");
    Matrix44 gun;
    flash.Start(&gun, {0, 0, 0.5f}, true);
    for (auto _ : state) {
        session.Step();
        gun.m[3][0] += 0.01f;
        flash.Process();
    }
    benchmark::DoNotOptimize(flash.GetRecord(ParticleSystemMuzzleFlash::SIDE2).m_Corner3);
    state.SetItemsProcessed(state.iterations());
    delete resource;
}

void SixBareQuads(benchmark::State& state) {
    Matrix44 gun;
    Particle3D quads[6];
    for (auto _ : state) {
        gun.m[3][0] += 0.01f;
        for (Particle3D& q : quads) {
            const Vec3 c{ParticleRandomUnit(), 0.1f, 0.5f};
            TransformPoint(c, gun, q.m_Position);
            TransformPoint(c + Vec3{0.1f, 0, 0}, gun, q.m_Corner1);
            TransformPoint(c + Vec3{0, 0.1f, 0}, gun, q.m_Corner2);
            TransformPoint(c + Vec3{0.1f, 0.1f, 0}, gun, q.m_Corner3);
        }
        benchmark::DoNotOptimize(quads[5].m_Corner3);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(SmokeTrailPerPuff)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BareTrailPerPuff)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(TracerPerStreak);
BENCHMARK(BareTracerPerStreak);
BENCHMARK(RifleFlashFrame);
BENCHMARK(SixBareQuads);
