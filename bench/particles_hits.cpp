// The hit effects on the processor, each against a bare peer in the same run:
// - the blood spurt: a thousand spurts a frame, each made, started (ten spurt and ten spray
//   droplets, the splat probe one time in four) and run for one frame, against a bare loop that
//   launches and moves the same droplets in a vector: within about one and a half times;
// - a timed decal's Execute against placing the same decal directly: within about 1.1 times;
// - the armoured-bug hit's splat probe against two bare terrain rays over the same two steps:
//   within about 1.2 times.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemBloodSpurt.h"
#include "platform/math/Math.h"
// The timed decal and the armoured-bug hit's probe.
#include "game/objects/EventQueue.h"
#include "particles/systems/EventDecal.h"
#include "particles/systems/ParticleSystemWarriorBulletHit.h"
#include "render/effects/ResourceDecal.h"
#include "world/Collider.h"
#include "world/CollisionQuery.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectDecal.h"
#include "world/WorldQueryManager.h"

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

// ---- The timed decal ------------------------------------------------------------------------------

constexpr int kDecals = 256;

// A world of one zone and one decal look; the decals placed go at the end of each batch.
struct DecalWorld {
    DecalWorld() {
        root = new WorldObjectContext;
        root->GetWorldBox().Set({-1000, -10, -1000}, {1000, 10, 1000});
        WorldObjectContext::SetRoot(root);
        decal = new ResourceDecal;
        WorldObjectDecal::SetEffectQualitySource([] { return 2; });
    }
    ~DecalWorld() {
        EventQueue::DestroyInstance();
        WorldObjectDecal::SetEffectQualitySource(nullptr);
        root->DeleteAllObjects();
        WorldObjectContext::SetRoot(nullptr);
        delete root;
        delete decal;
    }
    // Far enough apart that no decal overlaps another.
    static Vec3 Point(int i) { return {float(i % 16) * 8.0f - 60.0f, 0.0f, float(i / 16) * 8.0f - 60.0f}; }
    WorldObjectContext* root;
    ResourceDecal* decal;
};

void EventDecalExecute(benchmark::State& state) {
    Session session;
    DecalWorld world;
    std::vector<EventDecal*> events(kDecals);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kDecals; ++i) {
            events[size_t(i)] = new EventDecal;
            events[size_t(i)]->Setup(1000.0, world.decal, DecalWorld::Point(i), {0, 1, 0}, 0.5f);
        }
        state.ResumeTiming();
        for (EventDecal* event : events) event->Execute();
        state.PauseTiming();
        for (EventDecal* event : events) delete event;
        world.root->DeleteAllObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDecals);
}

// The peer: the same decals placed directly.
void PlaceDecalAlone(benchmark::State& state) {
    Session session;
    DecalWorld world;
    for (auto _ : state) {
        for (int i = 0; i < kDecals; ++i) WorldObjectDecal::Spawn(world.decal, DecalWorld::Point(i), {0, 1, 0}, 0.5f);
        state.PauseTiming();
        world.root->DeleteAllObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDecals);
}

// ---- The armoured-bug hit's probe -------------------------------------------------------------------

constexpr int kProbes = 1000;

// Hits thrown up and sideways from above an empty world: both steps are probed every time.
Vec3 ProbeVelocity(int i) { return {float(i % 7) - 3.0f, 2.0f + float(i % 5), float(i % 3) - 1.0f}; }

void WarriorHitProbe(benchmark::State& state) {
    Session session;
    auto* hit = new ParticleSystemWarriorBulletHit;
    Vec3 point, normal;
    double ahead = 0.0;
    int64_t hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kProbes; ++i) hits += hit->PredictSplat({0, 50, 0}, ProbeVelocity(i), point, normal, ahead);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kProbes);
}

// The peer: the two rays of the same segments, set and run bare.
void TwoBareRays(benchmark::State& state) {
    Session session;
    int64_t hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kProbes; ++i) {
            Vec3 s{0, 50, 0};
            Vec3 v = ProbeVelocity(i);
            for (int step = 0; step < 2; ++step) {
                const Vec3 next = v - Vec3{0, 5, 0};
                const Vec3 e = s + (v + next) * 0.25f;
                Collider ray;
                ray.m_Query.m_TypeMask = COLTYPE_TERRAIN;
                ray.m_Query.Set(s, e, 0.0f, 1.0f, 1.0f, 1.0f);
                hits += WorldQueryManager::Instance().Collide(ray, nullptr) != nullptr;
                s = e;
                v = next;
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kProbes);
}

}  // namespace

BENCHMARK(BloodSpurtsAFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareDropletLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(EventDecalExecute)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlaceDecalAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(WarriorHitProbe)->Unit(benchmark::kMicrosecond);
BENCHMARK(TwoBareRays)->Unit(benchmark::kMicrosecond);
