// Reading the particle resources: the sample installation's particle-resource objects (the types
// and every particle-resource class the scripts declare), copied ten times under new names,
// loaded as a level's scripts are (parse, build, declare, take the text's values, read, bind the
// type references), against parsing the same text into bare variable sets, with no object made
// and nothing bound, and freeing them (the floor).
//
// Ratio shown: BM_ReadParticleResources's "ratio", the read's cost per property over the
// floor's, both timed in the same iterations. Goal: at most 2. "ratio_to_parse": over the
// parse alone.
//
// BM_EmitFromResource: what a system pays at an emit to read its tuning in place: the held
// resource taken through its reference once a frame, then its fields read for each particle of
// each emit, against the same particles made from the same fields kept in a local struct (the
// floor); "ratio" is the resource's time over the floor's. Goal: at most 1.1.
//
// BM_PlasmaSplashDerived and BM_BlastEnvelope: the plasma splash's derived ground map (time,
// height, spread) recomputed by the resource, and a staged-blast stage's envelope evaluated for
// each particle of a run; "ratio" as above. Goal: at most 1.2. The envelope's floor is the same
// arithmetic written inline. The splash derives its values in its read, an out-of-line call
// that stores them in the resource (the game derives them once a read, never per particle), so
// its floor is the same arithmetic in a plain struct behind an out-of-line call of its own;
// "ratio_to_inline" is the old comparison, over the arithmetic inline with no call and no
// fields, which only a derivation written into the caller could meet.
// BM_SplashDerivedValues: the plasma splash's collision height and spread as a splash's ground
// map reads them for each particle (derived once at the load), against the same arithmetic from
// "VelUp", "VelOut" and "Gravity" inline for each particle (the floor). Goal: at most 1.2.
//
// BM_SprayDamageValues: the spray's damage values as a spray's frame takes them (a negative one
// read from its tuning value, which follows the difficulty), against the same values kept in a
// local struct (the floor). Reported as "ratio"; the tuning look-up is the price of following the
// difficulty.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "bench/BenchmarkData.h"
#include "bench/ScriptReadBench.h"
#include "core/ObjectRegistry.h"
#include "particles/resources/ResourceParticleBulletHit.h"
// The plasma splash's derived values and the staged blast's envelope.
#include <algorithm>
#include <cmath>

#include "particles/resources/ResourceParticleNuclearBlast.h"
#include "particles/resources/ResourceParticlePlasmaSplash.h"
#include "particles/systems/ParticleSystemNuclearBlast.h"
#include "particles/resources/ResourceParticleFireflySpray.h"
#include "resources/ResourceManager.h"
#include "resources/ResourcePtr.h"

namespace {

// Every "class_ResourceParticle..." object of the sample's global scripts; the copies' type
// references name their own copy's types.
void BM_ReadParticleResources(benchmark::State& state) {
    const scriptbench::ScriptCopies scripts = scriptbench::CopyScriptObjects(
        {"Global_Particles.resources", "global_aivehicles.resources", "global_aibugs.resources",
         "global_aiweapons.resources", "Global_Material.resources", "Global_HumanSFX.resources"},
        "class_ResourceParticle", "__GUID|ParticleType");
    scriptbench::RunScriptRead(state, scripts, "particle resources");
}
BENCHMARK(BM_ReadParticleResources)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// The debris fields an emit reads, as a system could keep them itself.
struct LocalDebris {
    float sizeStart, minLife, maxLife, launchVel, velVariance, gravity;
    int32_t launchNum;
};

struct Spark {
    float vx, vy, vz, life, size;
};

// A small generator of its own, the same on both sides, so the game's sequence is left alone.
inline float Next(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) * (1.0f / 16777216.0f);
}

// The emit itself: the fields are read once at its start, wherever they live.
inline void Emit(float sizeStart, float minLife, float maxLife, float launchVel, float velVariance, float gravity,
                 int32_t count, std::vector<Spark>& out, uint32_t& seed) {
    out.clear();
    for (int32_t i = 0; i < count; ++i) {
        Spark p;
        p.vx = (Next(seed) - 0.5f) * velVariance;
        p.vy = launchVel + (Next(seed) - 0.5f) * velVariance - gravity * (1.0f / 30.0f);
        p.vz = (Next(seed) - 0.5f) * velVariance;
        p.life = minLife + (maxLife - minLife) * Next(seed);
        p.size = sizeStart;
        out.push_back(p);
    }
}

// The same emit twice: from the local copy, and from the resource's own fields read in place.
inline void EmitFrom(const LocalDebris& t, std::vector<Spark>& out, uint32_t& seed) {
    Emit(t.sizeStart, t.minLife, t.maxLife, t.launchVel, t.velVariance, t.gravity, t.launchNum, out, seed);
}

inline void EmitFrom(const ResourceParticleBulletHitDebris& r, std::vector<Spark>& out, uint32_t& seed) {
    Emit(r.m_SizeStart, r.m_MinLife, r.m_MaxLife, r.m_LaunchVel, r.m_VelVariance, r.m_Gravity, r.m_LaunchNum, out,
         seed);
}

// Frames of a system's work, one template for both sides (separately written loops were
// compiled differently enough to hide what is measured): the tuning taken once a frame from
// `source`, then `emits` emits made from its fields.
template <class Source>
[[gnu::noinline]] void EmitFrames(int frames, int emits, std::vector<Spark>& out, uint32_t& seed, Source source) {
    for (int f = 0; f < frames; ++f) {
        const auto* tuning = source();
        if (!tuning) continue;
        for (int e = 0; e < emits; ++e) {
            EmitFrom(*tuning, out, seed);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
}

// A frame of a system's work: it takes its resource through its reference once (as a system's
// Process does), then emits `kEmitsPerFrame` times reading the fields in place. "lookup_ns" is
// the reference's live-checked look-up alone, per call.
void BM_EmitFromResource(benchmark::State& state) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    auto* debris = new ResourceParticleBulletHitDebris;
    debris->SetName("BenchDebris");
    debris->m_LaunchNum = 12;
    debris->m_MinLife = 0.5f;
    debris->m_MaxLife = 1.5f;
    ResourcePtr<ResourceParticleBulletHitDebris> held;
    held.SetByName("BenchDebris");
    const LocalDebris local{debris->m_SizeStart, debris->m_MinLife,   debris->m_MaxLife, debris->m_LaunchVel,
                            debris->m_VelVariance, debris->m_Gravity, debris->m_LaunchNum};
    const LocalDebris* volatile localPointer = &local;
    std::vector<Spark> sparks;
    sparks.reserve(64);
    constexpr int kFrames = 256;
    constexpr int kEmitsPerFrame = 8;
    uint32_t seedFloor = 1, seedRead = 1;
    double floorTime = 0.0, readTime = 0.0, lookupTime = 0.0;
    const auto floorRun = [&] {
        const double start = benchdata::ThreadSeconds();
        EmitFrames(kFrames, kEmitsPerFrame, sparks, seedFloor, [&]() -> const LocalDebris* { return localPointer; });
        floorTime += benchdata::ThreadSeconds() - start;
    };
    const auto readRun = [&] {
        const double start = benchdata::ThreadSeconds();
        EmitFrames(kFrames, kEmitsPerFrame, sparks, seedRead, [&] { return held.Get(); });
        readTime += benchdata::ThreadSeconds() - start;
    };
    // Whichever runs second in an iteration is slowed a little, so the order alternates.
    bool floorFirst = true;
    for (auto _ : state) {
        if (floorFirst) {
            floorRun();
            readRun();
        } else {
            readRun();
            floorRun();
        }
        floorFirst = !floorFirst;
        const double start = benchdata::ThreadSeconds();
        for (int f = 0; f < kFrames; ++f) {
            const ResourceParticleBulletHitDebris* r = held.Get();
            benchmark::DoNotOptimize(r);
            benchmark::ClobberMemory();
        }
        lookupTime += benchdata::ThreadSeconds() - start;
    }
    const double emits = double(kFrames) * kEmitsPerFrame * double(state.iterations());
    state.counters["floor_ns_per_emit"] = floorTime * 1e9 / emits;
    state.counters["read_ns_per_emit"] = readTime * 1e9 / emits;
    state.counters["lookup_ns"] = lookupTime * 1e9 / (double(kFrames) * double(state.iterations()));
    state.counters["ratio"] = floorTime > 0.0 ? readTime / floorTime : 0.0;
    held.Set(nullptr);
    delete debris;
    ResourceManager::DestroyInstance();
}
BENCHMARK(BM_EmitFromResource)->MinTime(0.5);

// ---- The plasma splash's derived values and the staged blast's envelope -------------------------

// Times the floor and the resource side of an iteration in alternating order, so neither always
// runs on a warm cache; reports each side's time per item and their ratio. A row with an older
// floor kept beside the new one passes it as `old`: it runs in turn with the other two, and the
// read's time over it is reported as `oldName`.
struct NoSide {
    void operator()() const {}
};

template <class Floor, class Read, class Old = NoSide>
void Compare(benchmark::State& state, double items, Floor floorSide, Read readSide, Old oldSide = {},
             const char* oldName = nullptr) {
    constexpr bool kOld = !std::is_same_v<Old, NoSide>;
    constexpr int kSides = kOld ? 3 : 2;
    double times[3] = {};
    int first = 0;
    for (auto _ : state) {
        for (int k = 0; k < kSides; ++k) {
            const int side = (first + k) % kSides;
            const double start = benchdata::ThreadSeconds();
            if (side == 0)
                floorSide();
            else if (side == 1)
                readSide();
            else
                oldSide();
            times[side] += benchdata::ThreadSeconds() - start;
        }
        first = (first + 1) % kSides;
    }
    const double n = items * double(state.iterations());
    state.counters["floor_ns"] = times[0] * 1e9 / n;
    state.counters["read_ns"] = times[1] * 1e9 / n;
    state.counters["ratio"] = times[0] > 0.0 ? times[1] / times[0] : 0.0;
    if (kOld && oldName) state.counters[oldName] = times[2] > 0.0 ? times[1] / times[2] : 0.0;
}

// The splash's inputs and derived values as a plain struct, derived behind a call the compiler
// may neither inline nor look into, with the same zero-gravity guard as the resource's.
struct PlainSplash {
    float velUp = 10.0f, velOut = 10.0f, gravity = 1.0f;
    float height = 10.0f, spread = 1.0f;
};

// GCC alone knows noipa (no analysis across the call); under clang noinline keeps the call.
#if defined(__clang__)
#define PLAIN_DERIVE_OPAQUE [[gnu::noinline]]
#else
#define PLAIN_DERIVE_OPAQUE [[gnu::noinline, gnu::noipa]]
#endif
PLAIN_DERIVE_OPAQUE void PlainDerive(PlainSplash& s) {
    const float gravity = s.gravity == 0.0f ? 1.0f : s.gravity;
    const float t = s.velUp / gravity * 0.2f;
    s.height = t * t * gravity * 2.5f;
    s.spread = s.velOut / s.height * t * 0.5f;
}

void BM_PlasmaSplashDerived(benchmark::State& state) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    // The resource goes before its manager does.
    {
        ResourceParticlePlasmaSplash splash;
        PlainSplash plain;
        constexpr int kSplashes = 4096;
        float sink = 0.0f;
        Compare(
            state, kSplashes,
            [&] {
                for (int i = 0; i < kSplashes; ++i) {
                    plain.velUp = 10.0f + float(i & 15);
                    plain.velOut = 5.0f + float(i & 7);
                    plain.gravity = 1.0f + float(i & 3);
                    PlainDerive(plain);
                    sink += plain.height + plain.spread;
                }
                benchmark::DoNotOptimize(sink);
            },
            [&] {
                for (int i = 0; i < kSplashes; ++i) {
                    splash.m_VelUp = 10.0f + float(i & 15);
                    splash.m_VelOut = 5.0f + float(i & 7);
                    splash.m_Gravity = 1.0f + float(i & 3);
                    splash.DeriveCollision();
                    sink += splash.GetCollisionHeight() + splash.GetCollisionSpread();
                }
                benchmark::DoNotOptimize(sink);
            },
            [&] {
                for (int i = 0; i < kSplashes; ++i) {
                    const float velUp = 10.0f + float(i & 15), velOut = 5.0f + float(i & 7), gravity = 1.0f + float(i & 3);
                    const float t = velUp / gravity * 0.2f;
                    const float height = t * t * gravity * 2.5f;
                    sink += height + velOut / height * t * 0.5f;
                }
                benchmark::DoNotOptimize(sink);
            },
            "ratio_to_inline");
    }
    ResourceManager::DestroyInstance();
}
BENCHMARK(BM_PlasmaSplashDerived)->MinTime(0.5);

void BM_BlastEnvelope(benchmark::State& state) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    // The resource goes before its manager does.
    {
        ResourceParticleNuclearBlast stage;
        using R = ResourceParticleNuclearBlast;
        stage.m_KeyPos = {0.0f, 0.1f, 0.3f, 0.7f, 1.0f};
        stage.m_KeySize = {0.5f, 2.0f, 1.5f, 1.8f, 2.5f};
        stage.m_KeyColour = {0xFFFFE0A0u, 0xE0FFA040u, 0xA0C06020u, 0x60804010u, 0x00402000u};
        constexpr int kParticles = 4096;
        float sizes = 0.0f;
        uint32_t colours = 0;
        Compare(
            state, kParticles,
            [&] {
                for (int i = 0; i < kParticles; ++i) {
                    const float u = float(i) / float(kParticles);
                    int from = R::KEY_RELEASE;
                    float lo = stage.m_KeyPos[R::KEY_RELEASE], hi = stage.m_KeyPos[R::KEY_FINAL];
                    for (int k = R::KEY_ATTACK; k < R::KEY_RELEASE; ++k)
                        if (u < stage.m_KeyPos[size_t(k + 1)]) {
                            from = k;
                            lo = stage.m_KeyPos[size_t(k)];
                            hi = stage.m_KeyPos[size_t(k + 1)];
                            break;
                        }
                    const float span = hi - lo;
                    const float s = span != 0.0f ? (u - lo) / span : 0.0f;
                    const size_t a = size_t(from), b = size_t(from + 1);
                    sizes += (1.0f - s) * stage.m_KeySize[a] + s * stage.m_KeySize[b];
                    uint32_t colour = 0;
                    for (int shift = 0; shift < 32; shift += 8) {
                        const double x = double(stage.m_KeyColour[a] & (0xFFu << shift));
                        const double y = double(stage.m_KeyColour[b] & (0xFFu << shift));
                        const double sum = std::trunc((1.0 - double(s)) * x) + std::trunc(double(s) * y);
                        colour |= uint32_t(std::clamp(sum, 0.0, 4294967295.0)) & (0xFFu << shift);
                    }
                    colours ^= colour;
                }
                benchmark::DoNotOptimize(sizes);
                benchmark::DoNotOptimize(colours);
            },
            [&] {
                for (int i = 0; i < kParticles; ++i) {
                    float size = 0.0f;
                    uint32_t colour = 0;
                    ParticleSystemNuclearBlast::Envelope(stage, float(i) / float(kParticles), size, colour);
                    sizes += size;
                    colours ^= colour;
                }
                benchmark::DoNotOptimize(sizes);
                benchmark::DoNotOptimize(colours);
            });
    }
    ResourceManager::DestroyInstance();
}
BENCHMARK(BM_BlastEnvelope)->MinTime(0.5);
// Two timed sides of one comparison, alternating which runs first in each iteration.

void BM_SplashDerivedValues(benchmark::State& state) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    auto* look = new ResourceParticlePlasmaSplash;
    look->SetName("BenchSplash");
    look->m_VelUp = 20.0f;
    look->ReadVariables();
    ResourcePtr<ResourceParticlePlasmaSplash> held;
    held.SetByName("BenchSplash");
    constexpr int kParticles = 4096;
    std::vector<float> reach(kParticles);
    const float* volatile velUp = &look->m_VelUp;
    const float* volatile velOut = &look->m_VelOut;
    const float* volatile gravity = &look->m_Gravity;
    Compare(
            state, kParticles,
            [&] {
                for (int i = 0; i < kParticles; ++i) {
                    const float g = *gravity > 0.0f ? *gravity : 1.0f;
                    const float t = *velUp / g * 0.2f;
                    const float height = t * t * g * 2.5f;
                    reach[size_t(i)] = height + *velOut / height * t * 0.5f * float(i);
                }
                benchmark::DoNotOptimize(reach.data());
            },
            [&] {
                const ResourceParticlePlasmaSplash* r = held.Get();
                for (int i = 0; i < kParticles; ++i)
                    reach[size_t(i)] = r->GetCollisionHeight() + r->GetCollisionSpread() * float(i);
                benchmark::DoNotOptimize(reach.data());
            });
    held.Set(nullptr);
    delete look;
    ResourceManager::DestroyInstance();
}
BENCHMARK(BM_SplashDerivedValues)->MinTime(0.5);

struct LocalDamage {
    float delay, blast, heat, corrosive, hotspot, falloff;
};

void BM_SprayDamageValues(benchmark::State& state) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    auto* spray = new ResourceParticleFireflySpray;
    spray->SetName("BenchSpray");
    ResourcePtr<ResourceParticleFireflySpray> held;
    held.SetByName("BenchSpray");
    // As a sample spray has them: every value missing, so every one comes from the tuning.
    const LocalDamage local{spray->GetDamageDelay(), spray->GetStrengthBlast(), spray->GetStrengthHeat(),
                            spray->GetStrengthCorrosive(), spray->GetHotspot(), spray->GetFalloff()};
    const LocalDamage* volatile localPointer = &local;
    constexpr int kFrames = 4096;
    float sum = 0.0f;
    Compare(
            state, kFrames,
            [&] {
                for (int f = 0; f < kFrames; ++f) {
                    const LocalDamage& d = *localPointer;
                    sum += d.delay + d.blast + d.heat + d.corrosive + d.hotspot + d.falloff;
                }
                benchmark::DoNotOptimize(sum);
            },
            [&] {
                for (int f = 0; f < kFrames; ++f) {
                    const ResourceParticleFireflySpray* r = held.Get();
                    sum += r->GetDamageDelay() + r->GetStrengthBlast() + r->GetStrengthHeat() +
                           r->GetStrengthCorrosive() + r->GetHotspot() + r->GetFalloff();
                }
                benchmark::DoNotOptimize(sum);
            });
    held.Set(nullptr);
    delete spray;
    ResourceManager::DestroyInstance();
}
BENCHMARK(BM_SprayDamageValues)->MinTime(0.5);

}  // namespace
