// Reading a kind of resource object from the sample installation's global scripts: its objects
// gathered from the files named, copied ten times under names of their own, then loaded as a
// level's scripts are (parse, build, declare, take the text's values, read, bind the references)
// against parsing the same text into bare variable sets, with no object made and nothing bound
// (the floor). Needs ENGINE_SOURCE_DIR.
#pragma once

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <memory>
#include <cstdlib>
#include <regex>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchmarkData.h"
#include "core/Abstract.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "core/PQVariableList.h"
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

// What a read must do beyond the floor's parse and sets, done with the plainest structures:
// every object filed in a name index under its own name (its "__GUID", else its declaration's
// name), then every value of every object taken into its kind as a field would take it: a value
// that is a whole number is converted, any other is a name looked up in that index (a reference
// bound by name; the names of other resources are looked up the same way). Returns the count of
// values taken, so that nothing is left for the compiler to drop.
class ObjectWorkFloor {
public:
    size_t Take(const std::vector<std::unique_ptr<PQVariable>>& objects) {
        m_Index.clear();
        m_Index.reserve(objects.size());
        for (const auto& object : objects) {
            const PQVariableSet* set = object->AsSet();
            const PQVariable* own = set ? set->Find("__GUID") : nullptr;
            m_Index.emplace(own ? own->ToString() : object->GetName(), object.get());
        }
        size_t taken = 0;
        for (const auto& object : objects) taken += TakeValues(*object);
        return taken;
    }

private:
    size_t TakeValues(PQVariable& variable) {
        if (PQVariableSet* set = variable.AsSet()) {
            size_t taken = 0;
            for (PQVariable* member : set->GetMembers()) taken += TakeValues(*member);
            return taken;
        }
        if (PQVariableList* list = variable.AsList()) {
            for (size_t i = 0; i < list->GetCount(); ++i) TakeText(list->GetElementText(i));
            return list->GetCount();
        }
        TakeText(variable.ToString());
        return 1;
    }
    void TakeText(const std::string& text) {
        char* end = nullptr;
        const float number = std::strtof(text.c_str(), &end);
        if (!text.empty() && end == text.c_str() + text.size()) {
            benchmark::DoNotOptimize(number);
            return;
        }
        const auto found = m_Index.find(text);
        benchmark::DoNotOptimize(found == m_Index.end() ? nullptr : found->second);
    }

    std::unordered_map<std::string, const PQVariable*> m_Index;
};

inline void DeleteLoadedObjects() {
    for (Abstract* object : LoadedObjectList()) delete ObjectRegistry::Instance().FindLive(object);
    LoadedObjectList().clear();
}

// The read against its floor, both timed in the same iterations. The floor parses the text
// and makes each object's declarations into a bare variable set, as a reader that binds
// nothing would, then frees the sets and the parsed declarations (the read frees its own
// declarations too). "ratio" is the read's cost per property over the floor's;
// "ratio_to_parse" over the parse alone (no set made, nothing freed); "ratio_over_work" over
// the floor plus the objects' filing and the values' taking of ObjectWorkFloor, timed apart in
// the same iterations. `what` names the objects in the skip messages.
inline void RunScriptRead(benchmark::State& state, const ScriptCopies& scripts,
                          const std::string& what) {
    if (scripts.objects == 0) {
        state.SkipWithError(("the sample installation has no " + what).c_str());
        return;
    }
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    double parseTime = 0.0, setsTime = 0.0, workTime = 0.0, readTime = 0.0;
    bool ok = true;
    ObjectWorkFloor work;
    std::vector<std::unique_ptr<PQVariable>> sets;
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

        // The work floor's sets are made outside its timing (the floor above times the same).
        state.PauseTiming();
        {
            ScriptContext context;
            context.m_Text = scripts.text;
            ParseScript(context);
            sets.clear();
            for (const auto& declaration : context.m_Declarations) sets.emplace_back(declaration->MakeVariable());
        }
        state.ResumeTiming();
        start = benchdata::ThreadSeconds();
        benchmark::DoNotOptimize(work.Take(sets));
        workTime += benchdata::ThreadSeconds() - start;
        state.PauseTiming();
        sets.clear();
        state.ResumeTiming();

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
    state.counters["work_ns_per_property"] = (floorTime + workTime) * 1e9 / properties;
    state.counters["ratio_over_work"] = floorTime + workTime > 0.0 ? readTime / (floorTime + workTime) : 0.0;
    ResourceManager::DestroyInstance();
}

}  // namespace scriptbench
