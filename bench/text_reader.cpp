// Text object reader throughput on a generated level script laid out as the writer writes it:
// about 500 bytes per object, so 20,000 objects make about 10 MB. Run at 1x and 4x the size
// to see that the time grows linearly with the text.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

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

std::string LevelScript(int objects) {
    std::string text;
    text.reserve(size_t(objects) * 560);
    for (int i = 0; i < objects; ++i) {
        const std::string name = "Spot" + std::to_string(i);
        text += "// " + std::string(70, '-') + "\n";
        text += "// -- " + name + " -- class_BenchHotspot\n\n";
        text += "class_BenchHotspot:\n{\n__GUID: { \"" + name + "\" }\n";
        text += "\t\tActive: { \"1\" }\n";
        text += "\t\tHealth: { \"" + std::to_string(100 + i % 50) + ".5\" }\n";
        text += "\t\tRadius: { \"12.25\" }\n";
        text += "\t\tDescription: { \"a hot spot near the ridge\" }\n";
        text += "\t\tPosition:\n\t\t{\n";
        text += "\t\t\tx: { \"" + std::to_string(i % 997) + "\" }\n";
        text += "\t\t\ty: { \"2.5\" }\n";
        text += "\t\t\tz: { \"-" + std::to_string(i % 113) + "\" }\n";
        text += "\t\t}\n";
        text += "\t\tOwner: { \"Spot" + std::to_string(i + 1) + "\" }\n";
        text += "\t\tLinks: { [ \"Spot" + std::to_string(i / 2) + "\" , \"Spot" +
                std::to_string(i / 3) + "\" ] }\n";
        text += "}\n\n";
    }
    return text;
}

void BM_ParseOnly(benchmark::State& state) {
    const int objects = int(state.range(0));
    const std::string text = LevelScript(objects);
    for (auto _ : state) {
        ScriptContext context;
        context.m_Text = text;
        bool ok = ParseScript(context);
        if (!ok || context.m_Declarations.size() != size_t(objects)) {
            state.SkipWithError("the generated script did not parse");
            break;
        }
        benchmark::DoNotOptimize(context.m_Declarations.data());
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
    const std::string text = LevelScript(objects);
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
BENCHMARK(BM_ParseBuildReflect)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ParseOnly)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace
