// Reading a kind of resource object from the sample installation's global scripts: its objects
// gathered from the files named, copied ten times under names of their own, then loaded as a
// level's scripts are (parse, build, declare, take the text's values, read, bind the references)
// against parsing the same text into bare variable sets, with no object made and nothing bound
// (the floor). Needs ENGINE_SOURCE_DIR.
#pragma once

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <memory>
#include <regex>
#include <string>

#include "bench/BenchmarkData.h"
#include "core/Abstract.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "core/TextObjectReader.h"
#include "resources/ResourceManager.h"

namespace scriptbench {

constexpr int kCopies = 10;

struct ScriptCopies {
    std::string text;
    int objects = 0;
    int properties = 0;
};

// Every object of the scripts in `files` whose class name starts with `classPrefix`, copied
// kCopies times. In each copy the values of the properties named in `renamedKeys` (a regex
// alternation, the object's own "__GUID" among them) get the copy's number, so that the copies'
// names and the references between them stay their own.
inline ScriptCopies CopyScriptObjects(std::initializer_list<const char*> files,
                                      const std::string& classPrefix,
                                      const std::string& renamedKeys) {
    const std::string folder = std::string(ENGINE_SOURCE_DIR) + "/data/OV/Globals/Scripts/";
    std::string blocks;
    for (const char* file : files) {
        const std::string text = benchdata::ReadFileBytes(folder + file);
        for (size_t at = text.find(classPrefix); at != std::string::npos;
             at = text.find(classPrefix, at + 1)) {
            const size_t end = text.find("\n}", at);
            if (end == std::string::npos) break;
            blocks += text.substr(at, end + 2 - at) + "\n";
        }
    }
    ScriptCopies result;
    const std::regex names("(" + renamedKeys + "): \\{ \"([^\"]*)\" \\}");
    for (int copy = 0; copy < kCopies; ++copy)
        result.text +=
            std::regex_replace(blocks, names, "$1: { \"$2_" + std::to_string(copy) + "\" }");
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

inline void DeleteLoadedObjects() {
    for (Abstract* object : LoadedObjectList()) delete ObjectRegistry::Instance().FindLive(object);
    LoadedObjectList().clear();
}

// The read against its floor, both timed in the same iterations. The floor parses the text
// and makes each object's declarations into a bare variable set, as a reader that binds
// nothing would, then frees the sets and the parsed declarations (the read frees its own
// declarations too). "ratio" is the read's cost per property over the floor's;
// "ratio_to_parse" over the parse alone (no set made, nothing freed). `what` names the objects
// in the skip messages.
inline void RunScriptRead(benchmark::State& state, const ScriptCopies& scripts,
                          const std::string& what) {
    if (scripts.objects == 0) {
        state.SkipWithError(("the sample installation has no " + what).c_str());
        return;
    }
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    double parseTime = 0.0, setsTime = 0.0, readTime = 0.0;
    bool ok = true;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        {
            ScriptContext context;
            context.m_Text = scripts.text;
            ok = ParseScript(context) && context.m_Declarations.size() == size_t(scripts.objects);
            benchmark::DoNotOptimize(context.m_Declarations.data());
            const double parsed = benchdata::ThreadSeconds();
            parseTime += parsed - start;
            for (const auto& declaration : context.m_Declarations) {
                std::unique_ptr<PQVariable> set(declaration->MakeVariable());
                benchmark::DoNotOptimize(set.get());
            }
            start = parsed;
        }
        setsTime += benchdata::ThreadSeconds() - start;

        start = benchdata::ThreadSeconds();
        ok = LoadScriptText("bench.resources", scripts.text) && ok;
        ReflectLoadedObjects(true);
        readTime += benchdata::ThreadSeconds() - start;

        state.PauseTiming();
        ok = ok && LoadedObjectList().size() == size_t(scripts.objects);
        DeleteLoadedObjects();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError(("the " + what + " did not read").c_str());
            break;
        }
    }
    const double properties = double(scripts.properties) * double(state.iterations());
    const double floorTime = parseTime + setsTime;
    state.counters["objects"] = scripts.objects;
    state.counters["properties"] = scripts.properties;
    state.counters["floor_ns_per_property"] = floorTime * 1e9 / properties;
    state.counters["read_ns_per_property"] = readTime * 1e9 / properties;
    state.counters["ratio"] = floorTime > 0.0 ? readTime / floorTime : 0.0;
    state.counters["ratio_to_parse"] = parseTime > 0.0 ? readTime / parseTime : 0.0;
    ResourceManager::DestroyInstance();
}

}  // namespace scriptbench
