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
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchmarkData.h"
#include "bench/ScriptReadBench.h"
#include "core/ObjectRegistry.h"
#include "particles/resources/ResourceParticleBulletHit.h"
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

}  // namespace
