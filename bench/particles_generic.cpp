// The general emitters' per-frame costs, each against a floor timed in the same iterations:
// - BM_GenericProcess/N: one frame of the general-purpose emitter with N live particles, trails
//   on (ageing, drag and gravity, colour and size ramps, the trail's camera-facing quad) against
//   a bare loop of the same motion and the same quad over plain records. "ratio" per particle;
//   goal: at most 1.5 and flat (at 1,000,000 at most 1.3 times at 1,000).
// - BM_Simple3DQuads: one frame of corner quads in a lent matrix's frame against four bare
//   point transforms per quad. Goal: "ratio" at most 1.5.
// - BM_PooledStart/N: a material hit's launch through a pool of N systems (take the least
//   recently used, reset it, start it); "ns_per_start" stays flat (at 64 at most 1.3 times at 1).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/BenchmarkData.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/materials/MaterialManager.h"
#include "particles/resources/ResourceParticleGeneric.h"
#include "particles/resources/ResourceParticleSimple3D.h"
#include "particles/systems/ParticleSystemGeneric.h"
#include "particles/systems/ParticleSystemSimple3D.h"
#include "platform/math/Math.h"
#include "render/scene/View.h"

namespace {

// The floor's particle holds just what BareFrame reads or writes, so its loop carries no emitter
// bookkeeping.
struct BareParticle {
    Vec3 position, velocity;
    float age, life, width;
    uint32_t colour;
};
// One trail quad per particle, matched by index: trails[i] belongs to particles[i], so both
// vectors need the same size.
struct BareTrail {
    Vec3 corners[4];
    uint32_t colours[4];
};

// Weighting both ends gives exactly a at r = 0 and b at r = 1.
float Lerp(float a, float b, float r) { return (1.0f - r) * a + r * b; }

// Blends each of the four bytes on its own and truncates the result. From 0xFFFFFFFF to 0x00FFFFFF
// at t = 0.25, the top byte becomes 191.25, cut to 191 (0xBF), and the others stay at 255.
uint32_t Ramp(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= (uint32_t(Lerp(float((a >> shift) & 0xFFu), float((b >> shift) & 0xFFu), t)) & 0xFFu) << shift;
    return out;
}

Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The same motion and quad as the emitter's frame, over plain records.
void BareFrame(std::vector<BareParticle>& particles, std::vector<BareTrail>& trails, float dt, const Vec3& camera) {
    for (size_t i = 0; i < particles.size(); ++i) {
        BareParticle& p = particles[i];
        p.age += dt;
        const float t = p.age / p.life;
        // The negated test also skips a NaN ratio. A particle past its life is left in place, not
        // erased, so indices keep matching the trails.
        if (!(t < 1.0f)) continue;
        // The constants here repeat the tuning set in BM_GenericProcess (drag 0.5, gravity 0.1,
        // length 0.05, width 0.02, time scale 0.5); change them together or the ratio compares
        // different work.
        p.velocity.x -= p.velocity.x * dt * 0.5f;
        p.velocity.z -= p.velocity.z * dt * 0.5f;
        p.velocity.y -= p.velocity.y * dt * 0.5f + dt * 10.0f * 0.1f;
        p.position += p.velocity * dt;
        p.colour = Ramp(0xFFFFFFFFu, 0x00FFFFFFu, t);
        p.width = Lerp(0.1f, 1.0f, t);
        BareTrail& trail = trails[i];
        const uint32_t c = Ramp(0xFFFFFFFFu, 0x00FFFFFFu, t);
        for (uint32_t& colour : trail.colours) colour = c;
        // The trail shortens with age: 0.05 of the velocity at birth, 0.025 at the end of life.
        const Vec3 d = p.velocity * (0.05f * ((1.0f - t) + t * 0.5f));
        // The cross product is perpendicular both to the motion and to the line from the camera,
        // which turns the quad's width towards the viewer. It is laid off on either side of the
        // position, so 0.02 is at most half the width.
        const Vec3 w = Cross(Vec3Normalize(d), Vec3Normalize(p.position - camera)) * 0.02f;
        trail.corners[0] = p.position - w;
        trail.corners[1] = p.position - w - d;
        trail.corners[2] = p.position + w - d;
        trail.corners[3] = p.position + w - d * 2.0f;
    }
}

// Each iteration runs one bare frame and one emitter frame, so the library's own time covers both;
// read the counters instead.
void BM_GenericProcess(benchmark::State& state) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    GameObjectList objects;
    GameObjectList::SetCurrent(&objects);
    GameTime clock(true);
    clock.Reset(1.0);
    clock.SetPaused(false);
    GameTime::SetSessionClock(&clock);
    const size_t count = size_t(state.range(0));
    auto* tuning = new ResourceParticleGeneric;
    tuning->m_TrailActive = true;
    tuning->m_VelScale = 1.0f;
    tuning->m_LenScale = 0.05f;
    tuning->m_WidScale = 0.02f;
    tuning->m_SizeTimeScale = 0.5f;
    tuning->m_Drag = 0.5f;
    tuning->m_Gravity = 0.1f;
    // A life this long keeps particles from ageing out, so the count stays at N while timing.
    tuning->m_LifeMin = tuning->m_LifeMax = 1.0e6f;
    tuning->m_LaunchNum = int32_t(ParticleSystemGeneric::kMostPerLaunch);
    auto* system = new ParticleSystemGeneric;
    const Vec3 at{0, 0, 0}, up{0, 1, 0}, none{0, 0, 0};
    const float one = 1.0f;
    while (system->GetLiveCount() < count) {
        // The last launch takes the remainder: 10,000 particles go in as 4096, 4096 and 1808. The
        // loop ends only once the live count reaches the target.
        tuning->m_LaunchNum = int32_t(std::min<size_t>(count - system->GetLiveCount(), 4096));
        system->Start(ResourcePtr<ResourceParticleGeneric>(tuning), &at, &up, &none, &one, 0);
    }
    std::vector<BareParticle> bare(count);
    std::vector<BareTrail> bareTrails(count);
    // Velocities vary with the index, but y starts at 2, so no particle begins at rest and the
    // trail has a direction to normalise.
    for (size_t i = 0; i < count; ++i)
        bare[i] = {{0, 0, 0}, {float(i % 7) - 3.0f, 2.0f, float(i % 5) - 2.0f}, 0.0f, 1.0e6f, 0.1f, 0xFFFFFFFFu};
    const Vec3 camera = View::GetCameraPosition();
    double floorTime = 0.0, systemTime = 0.0;
    bool floorFirst = true;
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            const double start = benchdata::ThreadSeconds();
            // True for the floor on pass 0 when floorFirst is set, and on pass 1 when it is not.
            // Swapping the order each iteration spreads cache and clock-speed effects over both
            // sides.
            if ((pass == 0) == floorFirst) {
                BareFrame(bare, bareTrails, 1.0f / 30.0f, camera);
                // Makes the compiler treat the stored results as used, so it cannot drop the
                // writes from the timed span.
                benchmark::ClobberMemory();
                floorTime += benchdata::ThreadSeconds() - start;
            } else {
                // Advancing the clock falls inside the timed span and counts towards the emitter.
                clock.Advance();
                system->Process();
                benchmark::ClobberMemory();
                systemTime += benchdata::ThreadSeconds() - start;
            }
        }
        floorFirst = !floorFirst;
    }
    const double n = double(count) * double(state.iterations());
    state.counters["floor_ns_per_particle"] = floorTime * 1e9 / n;
    state.counters["ns_per_particle"] = systemTime * 1e9 / n;
    state.counters["ratio"] = floorTime > 0.0 ? systemTime / floorTime : 0.0;
    // The system goes before the tuning it was started with. The global clock and list pointers
    // are cleared before the locals they point to leave scope.
    delete system;
    delete tuning;
    GameTime::SetSessionClock(nullptr);
    GameObjectList::SetCurrent(nullptr);
}
BENCHMARK(BM_GenericProcess)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);

// Time is handed to Simulate directly, so no session clock is set. The floor runs first in every
// iteration.
void BM_Simple3DQuads(benchmark::State& state) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    GameObjectList objects;
    GameObjectList::SetCurrent(&objects);
    auto* look = new ResourceParticleSimple3D;
    look->m_AlignToScreen = false;
    look->m_OneMatrixForAllQuads = true;
    look->m_LifeTime = 1.0e6f;
    look->m_UVRandomSpeed = 0.0f;
    constexpr int kQuads = 4096;
    auto* system = new ParticleSystemSimple3D(ResourcePtr<ResourceParticleSimple3D>(look), AABoundingBox(), 0.0,
                                              {0, 0, 0}, 0.0f, -999.0, 0.0, nullptr);
    Matrix44 lent = MatrixRotationYawPitchRoll(0.3f, 0.2f, 0.1f);
    lent.m[3][0] = 5.0f;
    // The matrix is passed by address, so it must outlive the system, which is deleted before this
    // function returns.
    system->SetAttachmentSlot(0, &lent);
    std::vector<Vec3> corners(size_t(kQuads) * 4);
    for (int i = 0; i < kQuads; ++i) {
        const Vec3 c{float(i % 13), float(i % 7), float(i % 3)};
        system->Start(c, c + Vec3{1, 0, 0}, c + Vec3{0, 1, 0}, c + Vec3{1, 1, 0}, 0, 0.0f);
        // The bits of k give x and y, in the order Start received the corners: (0,0), (1,0),
        // (0,1), (1,1).
        for (int k = 0; k < 4; ++k) corners[size_t(i) * 4 + size_t(k)] = c + Vec3{float(k & 1), float(k >> 1), 0};
    }
    std::vector<Vec3> placed(corners.size());
    double floorTime = 0.0, systemTime = 0.0, t = 1.0;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        // Four transforms per quad, 16,384 in all.
        for (size_t i = 0; i < corners.size(); ++i) TransformPoint(corners[i], lent, placed[i]);
        benchmark::ClobberMemory();
        floorTime += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        t += 1.0 / 30.0;
        system->Simulate(t, 1.0f / 30.0f);
        benchmark::ClobberMemory();
        systemTime += benchdata::ThreadSeconds() - start;
    }
    const double n = double(kQuads) * double(state.iterations());
    state.counters["floor_ns_per_quad"] = floorTime * 1e9 / n;
    state.counters["ns_per_quad"] = systemTime * 1e9 / n;
    state.counters["ratio"] = floorTime > 0.0 ? systemTime / floorTime : 0.0;
    delete system;
    delete look;
    GameObjectList::SetCurrent(nullptr);
}
BENCHMARK(BM_Simple3DQuads)->Unit(benchmark::kMicrosecond);

// No frame is processed between launches, so a system stays as its last Start left it until its
// turn returns.
void BM_PooledStart(benchmark::State& state) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    GameObjectList objects;
    GameObjectList::SetCurrent(&objects);
    GameTime clock(true);
    clock.Reset(1.0);
    GameTime::SetSessionClock(&clock);
    auto* tuning = new ResourceParticleGeneric;
    tuning->m_LaunchNum = 12;
    std::vector<ParticleSystemGeneric*> pool;
    for (int64_t i = 0; i < state.range(0); ++i) pool.push_back(new ParticleSystemGeneric);
    size_t next = 0;
    const Vec3 at{0, 0, 0}, up{0, 1, 0}, in{1, -1, 0};
    const float ratio = 1.5f;
    const double start = benchdata::ThreadSeconds();
    for (auto _ : state) {
        ParticleSystemGeneric* system = pool[next];
        // Going round in order always yields the system started longest ago, without a search.
        next = (next + 1) % pool.size();
        if (system->IsActive()) system->Reset();
        system->Start(ResourcePtr<ResourceParticleGeneric>(tuning), &at, &up, &in, &ratio, 0);
    }
    // Taken before the pool is deleted, so teardown is not counted; any Reset is.
    state.counters["ns_per_start"] = (benchdata::ThreadSeconds() - start) * 1e9 / double(state.iterations());
    for (ParticleSystemGeneric* system : pool) delete system;
    delete tuning;
    GameTime::SetSessionClock(nullptr);
    GameObjectList::SetCurrent(nullptr);
}
BENCHMARK(BM_PooledStart)->RangeMultiplier(4)->Range(1, 64);

}  // namespace
