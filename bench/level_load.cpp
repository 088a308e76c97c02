// Loading a generated level through every stage (session, statistics, global and level
// scripts with their difficulty variants, preloading, the start of play), in two shapes: zones
// that all nest in one another (none has a box of its own, so the tree is one chain as deep as
// the level has zones) and zones with boxes in a tree of regions, buildings and rooms, whose
// regions grow in number with the level.
//
// Ratios shown, each timed in the same iterations (taking turns at going first):
// - BM_LoadGrowth "ratio": the load of 20,000 objects over that of 5,000. Goal: at most 4.6
//   (linear in the level, with a margin for the larger heap), for both shapes.
// - BM_LoadOverParse "ratio": the load over the floor of parsing the same files without
//   building anything. Goal: at most 3, at both sizes and for both shapes.
// BM_Load gives each load's time on its own, over several iterations at every size.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchmarkData.h"
#include "core/DirectoryNode.h"
#include "core/TextObjectReader.h"
#include "game/GameSession.h"
#include "game/LevelLoader.h"
#include "models/CompiledTerrain.h"
#include "resources/ResourceManager.h"

namespace {

using benchdata::LevelShape;

const bool kWarmHeap = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

constexpr const char* kLevel = "Level_Bench";

// A level folder below a fresh temporary data root, removed when the benchmark ends.
class GeneratedLevel {
public:
    GeneratedLevel(int objects, LevelShape shape) : m_Objects(objects) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "levelbench_XXXXXX").string();
        if (mkdtemp(pattern.data())) m_Root = pattern;
        const std::string scripts = m_Root + "/OV/" + kLevel + "/Scripts/";
        std::filesystem::create_directories(scripts);
        std::filesystem::create_directories(m_Root + "/OV/Globals/Scripts");
        for (const benchdata::LevelFile& file : benchdata::LevelFiles(kLevel, objects, shape)) {
            std::ofstream(scripts + file.name, std::ios::binary) << file.text;
            m_Texts.push_back(file.text);
        }
    }
    ~GeneratedLevel() {
        std::error_code ignored;
        if (!m_Root.empty()) std::filesystem::remove_all(m_Root, ignored);
    }
    int Objects() const { return m_Objects; }
    double Megabytes() const {
        size_t bytes = 0;
        for (const std::string& text : m_Texts) bytes += text.size();
        return double(bytes) / 1e6;
    }

    // Loads the level and gives the seconds it took, or a negative number when it failed;
    // the session is destroyed again untimed.
    double TimedLoad() const {
        DataRootNode().SetName(m_Root);
        LevelLoadRequest request;
        request.level = kLevel;
        const double start = benchdata::ThreadSeconds();
        const LevelLoadResult result = LoadLevelInStages(request);
        const double seconds = benchdata::ThreadSeconds() - start;
        const bool ok = result.loaded && GameSession::GetCurrent() &&
                        GameSession::GetCurrent()->GetLoadingScreenValue() == m_Objects;
        GameSession::DestroyCurrent();
        CompiledTerrain::DestroyInstance();
        std::error_code ignored;
        std::filesystem::remove_all(m_Root + "/OV/" + kLevel + "/Compiled", ignored);
        return ok ? seconds : -1;
    }
    // Parses every file of the level without building anything: the floor of a load.
    double TimedParse() const {
        const double start = benchdata::ThreadSeconds();
        size_t declarations = 0;
        bool ok = true;
        for (const std::string& text : m_Texts) {
            ScriptContext context;
            context.m_Text = text;
            ok = ParseScript(context) && ok;
            declarations += context.m_Declarations.size();
        }
        benchmark::DoNotOptimize(declarations);
        const double seconds = benchdata::ThreadSeconds() - start;
        return ok ? seconds : -1;
    }

private:
    int m_Objects;
    std::string m_Root;
    std::vector<std::string> m_Texts;
};

// Runs two timed steps in every iteration, taking turns at going first, and reports their
// mean times and the ratio of the first to the second.
template <class First, class Second>
void TimeSideBySide(benchmark::State& state, const char* firstName, First first,
                    const char* secondName, Second second) {
    const std::string savedRoot = DataRootNode().GetName();
    double a = 0, b = 0;
    bool firstFirst = true;
    for (auto _ : state) {
        double ta, tb;
        if (firstFirst) {
            ta = first();
            tb = second();
        } else {
            tb = second();
            ta = first();
        }
        firstFirst = !firstFirst;
        if (ta < 0 || tb < 0) {
            state.SkipWithError("the generated level did not load or parse");
            break;
        }
        a += ta;
        b += tb;
    }
    DataRootNode().SetName(savedRoot);
    ResourceManager::DestroyInstance();
    const double n = double(state.iterations());
    state.counters[firstName] = 1000 * a / n;
    state.counters[secondName] = 1000 * b / n;
    state.counters["ratio"] = a / b;
}

LevelShape ShapeOf(int64_t arg) {
    return arg ? LevelShape::kZoneTree : LevelShape::kNestedChain;
}

// {shape (0 chain, 1 tree), objects}
void BM_Load(benchmark::State& state) {
    const GeneratedLevel level(int(state.range(1)), ShapeOf(state.range(0)));
    const std::string savedRoot = DataRootNode().GetName();
    for (auto _ : state) {
        const double seconds = level.TimedLoad();
        if (seconds < 0) {
            state.SkipWithError("the generated level did not load");
            break;
        }
        state.SetIterationTime(seconds);
    }
    DataRootNode().SetName(savedRoot);
    ResourceManager::DestroyInstance();
    state.SetItemsProcessed(int64_t(state.iterations()) * level.Objects());
    state.counters["MB"] = level.Megabytes();
}

// {shape}: 20,000 objects against 5,000.
void BM_LoadGrowth(benchmark::State& state) {
    const GeneratedLevel small(5000, ShapeOf(state.range(0)));
    const GeneratedLevel large(20000, ShapeOf(state.range(0)));
    TimeSideBySide(
        state, "20k_ms", [&] { return large.TimedLoad(); }, "5k_ms",
        [&] { return small.TimedLoad(); });
}

// {shape, objects}: the load against the parse of the same files.
void BM_LoadOverParse(benchmark::State& state) {
    const GeneratedLevel level(int(state.range(1)), ShapeOf(state.range(0)));
    TimeSideBySide(
        state, "load_ms", [&] { return level.TimedLoad(); }, "parse_ms",
        [&] { return level.TimedParse(); });
}

#define ENGINE_LEVEL_ARGS ->Args({0, 5000})->Args({0, 20000})->Args({1, 5000})->Args({1, 20000})
BENCHMARK(BM_Load) ENGINE_LEVEL_ARGS->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadGrowth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(4.0);
BENCHMARK(BM_LoadOverParse) ENGINE_LEVEL_ARGS->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
