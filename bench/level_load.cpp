// Loading a generated level through every stage (session, statistics, global and level
// scripts with their difficulty variants, preloading, the start of play), against the floor
// measured in the same run: the text reader parsing the same files without building objects.
// Run at 5,000 and 20,000 objects to see that the load grows linearly with the level.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/DirectoryNode.h"
#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "game/GameSession.h"
#include "game/LevelLoader.h"
#include "models/CompiledTerrain.h"
#include "resources/ResourceManager.h"

namespace {

const bool kWarmHeap = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

// A level folder below a fresh temporary data root, removed when the benchmark ends.
class GeneratedLevel {
public:
    explicit GeneratedLevel(int objects) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "levelbench_XXXXXX").string();
        if (mkdtemp(pattern.data())) m_Root = pattern;
        const std::string scripts = m_Root + "/OV/Level_Bench/Scripts/";
        std::filesystem::create_directories(scripts);
        std::filesystem::create_directories(m_Root + "/OV/Globals/Scripts");
        // A fifth static zones and terrain, the rest placed objects; a tenth of each kind in
        // the medium-difficulty variant.
        const int statics = objects / 5;
        Write(scripts + "Level_Bench.stats",
              "class_LevelStats:\n{\n__GUID: { \"Stats_Bench\" }\n\t\tNumObjects: { \"" +
                  std::to_string(objects) + "\" }\n}\n");
        Write(scripts + "Level_Bench.instancesstatic", Objects(0, statics * 9 / 10, true));
        Write(scripts + "Level_Bench.instancesstaticmediumdiff",
              Objects(statics * 9 / 10, statics, true));
        const int dynamics = objects - statics;
        Write(scripts + "Level_Bench.instances",
              Objects(statics, statics + dynamics * 9 / 10, false));
        Write(scripts + "Level_Bench.instancesmediumdiff",
              Objects(statics + dynamics * 9 / 10, objects, false));
    }
    ~GeneratedLevel() {
        std::error_code ignored;
        if (!m_Root.empty()) std::filesystem::remove_all(m_Root, ignored);
    }
    const std::string& Root() const { return m_Root; }
    const std::vector<std::string>& Texts() const { return m_Texts; }
    size_t Bytes() const {
        size_t bytes = 0;
        for (const std::string& text : m_Texts) bytes += text.size();
        return bytes;
    }

private:
    static std::string Objects(int from, int to, bool statics) {
        std::string text;
        for (int i = from; i < to; ++i) {
            const std::string name = (statics ? "Zone" : "Prop") + std::to_string(i);
            text += "// " + std::string(70, '-') + "\n// -- " + name + "\n\n";
            if (statics && i % 4 == 0) {
                text += "class_ModelTerrain:\n{\n__GUID: { \"" + name + "\" }\n";
            } else if (statics) {
                text += "class_WorldObjectContext:\n{\n__GUID: { \"" + name + "\" }\n";
                text += "\t\tInheritLights: { \"" + std::to_string(i % 2) + "\" }\n";
                text += "\t\tTransition: { \"0\" }\n";
            } else {
                text += "class_WorldObject:\n{\n__GUID: { \"" + name + "\" }\n";
            }
            text += "\t\tPackage: { \"" + std::string(i % 3 ? "default" : "outskirts") + "\" }\n";
            text += "}\n\n";
        }
        return text;
    }
    void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
        m_Texts.push_back(text);
    }

    std::string m_Root;
    std::vector<std::string> m_Texts;
};

void BM_LoadLevelThroughEveryStage(benchmark::State& state) {
    const int objects = int(state.range(0));
    GeneratedLevel level(objects);
    const std::string savedRoot = DataRootNode().GetName();
    DataRootNode().SetName(level.Root());
    LevelLoadRequest request;
    request.level = "Level_Bench";
    for (auto _ : state) {
        const LevelLoadResult result = LoadLevelInStages(request);
        state.PauseTiming();
        const bool ok = result.loaded && GameSession::GetCurrent() &&
                        GameSession::GetCurrent()->GetLoadingScreenValue() == objects;
        GameSession::DestroyCurrent();
        CompiledTerrain::DestroyInstance();
        std::filesystem::remove_all(level.Root() + "/OV/Level_Bench/Compiled");
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError(("the generated level did not load: " + result.error).c_str());
            break;
        }
    }
    DataRootNode().SetName(savedRoot);
    ResourceManager::DestroyInstance();
    state.SetItemsProcessed(int64_t(state.iterations()) * objects);
    state.counters["MB"] = double(level.Bytes()) / 1e6;
}

void BM_ParseLevelFilesOnly(benchmark::State& state) {
    const int objects = int(state.range(0));
    GeneratedLevel level(objects);
    for (auto _ : state) {
        size_t declarations = 0;
        for (const std::string& text : level.Texts()) {
            ScriptContext context;
            context.m_Text = text;
            if (!ParseScript(context)) state.SkipWithError("a generated file did not parse");
            declarations += context.m_Declarations.size();
        }
        benchmark::DoNotOptimize(declarations);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * objects);
    state.counters["MB"] = double(level.Bytes()) / 1e6;
}

BENCHMARK(BM_LoadLevelThroughEveryStage)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLevelFilesOnly)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
