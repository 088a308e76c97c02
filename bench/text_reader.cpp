// Text object reader throughput on a generated level script laid out as the writer writes it
// (about 400 bytes per object): 5,000 objects make 2 MB, 80,000 make 32 MB.
//
// Ratio shown: BM_ParseLinearity's "ratio", the parse-only speed at 32 MB over that at 2 MB,
// both timed in the same iterations, taking turns at going first. Goal: at least 0.85 (the
// speed at 32 MB within 15% of that at 2 MB), so that the parse stays linear in the text.
// BM_ParseOnly gives each size's MB/s on its own (goal at 32 MB: at least 2.5 times the
// 9-11 MB/s the reader managed while it remembered every failed attempt at a nested block).
// BM_ParseBuildReflect adds building and reflecting the objects.
//
// Every size is warmed up first: the first pass over a size pays for the heap's growth from
// the kernel, which a loader running level after level does not.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "bench/BenchmarkData.h"
#include "core/Abstract.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"
#include "core/TextObjectReader.h"

namespace {

// The parse allocates many small records. Keep freed memory in the process, so that every
// iteration measures the reader rather than the kernel handing the same pages back and forth
// (which grows faster than the text does).
const bool kWarmHeap = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

// Parses the text once; false when it did not parse into that many declarations.
bool ParseOnce(const std::string& text, int objects) {
    ScriptContext context;
    context.m_Text = text;
    const bool ok = ParseScript(context) && context.m_Declarations.size() == size_t(objects);
    benchmark::DoNotOptimize(context.m_Declarations.data());
    return ok;
}

void BM_ParseOnly(benchmark::State& state) {
    const int objects = int(state.range(0));
    const std::string text = benchdata::HotspotScript(objects);
    for (auto _ : state) {
        if (!ParseOnce(text, objects)) {
            state.SkipWithError("the generated script did not parse");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.SetItemsProcessed(int64_t(state.iterations()) * objects);
    state.counters["MB"] = double(text.size()) / 1e6;
}

// The class of the generated script: the property kinds of a typical level object.
class BenchHotspot : public Abstract {
    PQ_DECLARE_CLASS(BenchHotspot)
public:
    void DeclareVariables() override {
        PQVariableSet* set = FindVariableSet();
        Bind(set, new PQVariableBool("Active"), &m_Active);
        Bind(set, new PQVariableFloat("Health"), &m_Health);
        Bind(set, new PQVariableFloat("Radius"), &m_Radius);
        Bind(set, new PQVariableString("Description"), &m_Description);
        auto* position = new PQVariableSet("Position");
        Bind(position, new PQVariableFloat("x"), &m_X);
        Bind(position, new PQVariableFloat("y"), &m_Y);
        Bind(position, new PQVariableFloat("z"), &m_Z);
        set->Add(position);
        set->Add(new PQVariableAbstractRef("Owner"));
        set->Add(new PQVariableListTemplate<PQVariableAbstractRef>("Links"));
    }
    void ReadVariables() override {
        PQVariableSet* set = GetVariableSet();
        set->StoreAll();
        m_Owner = set->FindAs<PQVariableAbstractRef>("Owner")->GetTarget();
    }
    void WriteVariables() override { GetVariableSet()->FetchAll(); }

private:
    template <class V, class F>
    static void Bind(PQVariableSet* set, V* variable, F* field) {
        variable->Bind(field);
        set->Add(variable);
    }

    bool m_Active = false;
    float m_Health = 0, m_Radius = 0, m_X = 0, m_Y = 0, m_Z = 0;
    std::string m_Description;
    Abstract* m_Owner = nullptr;
};
PQ_REGISTER_BUILDER(BenchHotspot);

void DeleteLoadedObjects() {
    for (Abstract* object : LoadedObjectList()) delete ObjectRegistry::Instance().FindLive(object);
    LoadedObjectList().clear();
}

void BM_ParseBuildReflect(benchmark::State& state) {
    const int objects = int(state.range(0));
    const std::string text = benchdata::HotspotScript(objects);
    for (auto _ : state) {
        bool ok = LoadScriptText("bench.level", text);
        ReflectLoadedObjects(true);
        state.PauseTiming();
        ok = ok && LoadedObjectList().size() == size_t(objects);
        DeleteLoadedObjects();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the generated script did not build");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.SetItemsProcessed(int64_t(state.iterations()) * objects);
    state.counters["MB"] = double(text.size()) / 1e6;
}
// 16 parses of 2 MB and one of 32 MB in every iteration (the same number of bytes), taking
// turns at going first.
void BM_ParseLinearity(benchmark::State& state) {
    constexpr int kSmall = 5000, kLarge = 80000, kRepeat = kLarge / kSmall;
    const std::string small = benchdata::HotspotScript(kSmall);
    const std::string large = benchdata::HotspotScript(kLarge);
    double smallSeconds = 0, largeSeconds = 0;
    bool ok = true, smallFirst = true;
    auto timeSmall = [&] {
        const double start = benchdata::ThreadSeconds();
        for (int i = 0; i < kRepeat; ++i) ok = ParseOnce(small, kSmall) && ok;
        smallSeconds += benchdata::ThreadSeconds() - start;
    };
    auto timeLarge = [&] {
        const double start = benchdata::ThreadSeconds();
        ok = ParseOnce(large, kLarge) && ok;
        largeSeconds += benchdata::ThreadSeconds() - start;
    };
    for (auto _ : state) {
        if (smallFirst) {
            timeSmall();
            timeLarge();
        } else {
            timeLarge();
            timeSmall();
        }
        smallFirst = !smallFirst;
    }
    if (!ok) state.SkipWithError("a generated script did not parse");
    const double iterations = double(state.iterations());
    const double smallSpeed = double(small.size()) * kRepeat * iterations / smallSeconds / 1e6;
    const double largeSpeed = double(large.size()) * iterations / largeSeconds / 1e6;
    state.counters["MBps_2MB"] = smallSpeed;
    state.counters["MBps_32MB"] = largeSpeed;
    state.counters["ratio"] = largeSpeed / smallSpeed;
}
BENCHMARK(BM_ParseLinearity)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1.0)->MinTime(4.0);

BENCHMARK(BM_ParseBuildReflect)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1.0);

BENCHMARK(BM_ParseOnly)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1.0)->MinTime(2.0);

}  // namespace
