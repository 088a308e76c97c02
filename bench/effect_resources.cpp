// Reading the effect resources: the sample installation's effect-resource objects (every class
// the scripts declare), copied ten times under new names, loaded as a level's scripts are
// (parse, build, declare, take the text's values, read), against parsing the same text alone
// into its bare property tree, with no object made and nothing bound (the floor).
//
// Ratio shown: BM_ReadEffectResources's "ratio", the read's cost per property over the floor's,
// both timed in the same iterations. Goal: at most 2.
//
// BM_CurrentInstance: what an entity pays at an event to reach its effect resource through the
// class's current instance, against loading a plain pointer that the compiler cannot keep in a
// register (the floor); "ratio" is the read's time over the floor's. Goal: at most 1 (within
// the noise of one run).
#include <benchmark/benchmark.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "bench/BenchmarkData.h"
#include "core/Abstract.h"
#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "particles/effects/ResourceObjectSFXShotgun.h"
#include "resources/ResourceManager.h"

namespace {

constexpr int kCopies = 10;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The effect-resource objects of the sample's global scripts, each copy under names of its own.
struct EffectText {
    std::string text;
    int objects = 0;
    int properties = 0;
};

EffectText EffectScripts() {
    const std::string folder = std::string(ENGINE_SOURCE_DIR) + "/data/OV/Globals/Scripts/";
    std::string blocks;
    for (const char* file : {"global_aiweapons.resources", "Global_SFXPlayer.resources",
                             "Global_HumanSFX.resources", "global_aielectricfence.resources",
                             "global_aibugs.resources", "global_aivehicles.resources"}) {
        const std::string text = ReadFile(folder + file);
        for (size_t at = text.find("class_ResourceObjectSFX"); at != std::string::npos;
             at = text.find("class_ResourceObjectSFX", at + 1)) {
            const size_t end = text.find("\n}", at);
            if (end == std::string::npos) break;
            blocks += text.substr(at, end + 2 - at) + "\n";
        }
    }
    EffectText result;
    const std::regex guid("__GUID: \\{ \"([^\"]*)\" \\}");
    for (int copy = 0; copy < kCopies; ++copy)
        result.text +=
            std::regex_replace(blocks, guid, "__GUID: { \"$1_" + std::to_string(copy) + "\" }");
    for (size_t at = result.text.find("class_"); at != std::string::npos;
         at = result.text.find("class_", at + 1))
        ++result.objects;
    // Every value of the text but the objects' names.
    for (size_t at = result.text.find(": { "); at != std::string::npos;
         at = result.text.find(": { ", at + 1))
        ++result.properties;
    result.properties -= result.objects;
    return result;
}

void DeleteLoadedObjects() {
    for (Abstract* object : LoadedObjectList()) delete ObjectRegistry::Instance().FindLive(object);
    LoadedObjectList().clear();
}

void BM_ReadEffectResources(benchmark::State& state) {
    const EffectText effects = EffectScripts();
    if (effects.objects == 0) {
        state.SkipWithError("the sample installation has no effect resources");
        return;
    }
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    double floorTime = 0.0, readTime = 0.0;
    bool ok = true;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        ScriptContext context;
        context.m_Text = effects.text;
        ok = ParseScript(context) && context.m_Declarations.size() == size_t(effects.objects);
        benchmark::DoNotOptimize(context.m_Declarations.data());
        floorTime += benchdata::ThreadSeconds() - start;

        start = benchdata::ThreadSeconds();
        ok = LoadScriptText("bench.resources", effects.text) && ok;
        ReflectLoadedObjects(true);
        readTime += benchdata::ThreadSeconds() - start;

        state.PauseTiming();
        ok = ok && LoadedObjectList().size() == size_t(effects.objects);
        DeleteLoadedObjects();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the effect resources did not read");
            break;
        }
    }
    const double properties = double(effects.properties) * double(state.iterations());
    state.counters["objects"] = effects.objects;
    state.counters["properties"] = effects.properties;
    state.counters["floor_ns_per_property"] = floorTime * 1e9 / properties;
    state.counters["read_ns_per_property"] = readTime * 1e9 / properties;
    state.counters["ratio"] = floorTime > 0.0 ? readTime / floorTime : 0.0;
    ResourceManager::DestroyInstance();
}
BENCHMARK(BM_ReadEffectResources)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void BM_CurrentInstance(benchmark::State& state) {
    ResourceObjectSFXShotgun effects;
    ResourceObjectSFXShotgun* volatile plain = &effects;
    constexpr int kReads = 4096;
    double floorTime = 0.0, readTime = 0.0;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        for (int i = 0; i < kReads; ++i) {
            ResourceObjectSFXShotgun* current = plain;
            benchmark::DoNotOptimize(current);
            benchmark::ClobberMemory();
        }
        floorTime += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (int i = 0; i < kReads; ++i) {
            ResourceObjectSFXShotgun* current = ResourceObjectSFXShotgun::GetInstance();
            benchmark::DoNotOptimize(current);
            benchmark::ClobberMemory();
        }
        readTime += benchdata::ThreadSeconds() - start;
    }
    const double reads = double(kReads) * double(state.iterations());
    state.counters["floor_ns_per_read"] = floorTime * 1e9 / reads;
    state.counters["read_ns_per_read"] = readTime * 1e9 / reads;
    state.counters["ratio"] = floorTime > 0.0 ? readTime / floorTime : 0.0;
}
BENCHMARK(BM_CurrentInstance)->MinTime(0.5);

}  // namespace
