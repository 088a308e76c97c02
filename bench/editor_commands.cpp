// The editor's command history and dashed boxes at scale.
//
// Ratios shown:
// - BM_UndoRedoChain's "ratio": one build command's share of undoing and redoing a chain of 10
//   to 10,000 builds (the object deleted, made again and given its old name, which binds the
//   command's reference again) over the floor of making, naming and deleting the same objects
//   directly, each through a reference of its own that waits for the name and is bound by it
//   as the command's is, timed in the same iterations. Goal: at most 1.5, flat in the chain's
//   length ("ns_per_command" at 10,000 at most 1.3 times at 10). ("ratio_over_bare" is over
//   making, naming and deleting without the references, the floor this benchmark had first: a
//   build's undo must leave its reference waiting by name and its redo must bind it again.)
// - BM_LayOutEdges' "ratio": laying out 1,000 boxes' dashes (60,000 lines, each with its
//   direction) over writing the same 60,000 lines' ends and normalised directions into an array
//   of line records: every line must hold its direction, and the root and the division are most
//   of a line's cost. Goal: at most 2. ("ratio_over_ends" is over the ends alone, without the
//   directions, the floor this benchmark had first.)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchmarkData.h"
#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "editor/CommandHistory.h"
#include "editor/Overlay3DBox.h"
#include "platform/math/Math.h"

namespace {

class BenchCrate : public Abstract {
    PQ_DECLARE_CLASS(BenchCrate)

public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
};
PQ_REGISTER_BUILDER(BenchCrate);

void BM_UndoRedoChain(benchmark::State& state) {
    const int count = int(state.range(0));
    CommandHistory& history = CommandHistory::Instance();
    history.Reset();
    history.BeginChain();
    for (int i = 0; i < count; ++i) (new CommandBuild(BenchCrate::StaticClassKey(), CHAIN_CHAINED))->Execute();
    history.EndChain();
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("BenchFloorCrate_" + std::to_string(i));
    std::vector<Abstract*> made(size_t(count), nullptr);
    // Each waits for its name from the start, as a command's reference waits after its undo;
    // names of their own, so that the bare floor binds none of them.
    std::vector<std::string> boundNames;
    std::vector<std::unique_ptr<PQVariableAbstractRef>> references;
    for (int i = 0; i < count; ++i) {
        boundNames.push_back("BenchBoundCrate_" + std::to_string(i));
        references.push_back(std::make_unique<PQVariableAbstractRef>("BenchFloorReference"));
        references.back()->FromString(boundNames.back(), false);
    }
    const int repeats = std::max(1, 20000 / count);
    double commands = 0, floor = 0, bare = 0;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        for (int r = 0; r < repeats; ++r) {
            history.Undo();
            history.Redo();
        }
        commands += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (int r = 0; r < repeats; ++r) {
            for (int i = 0; i < count; ++i) {
                made[size_t(i)] = BuilderRegistry::Instance().CreateByName(BenchCrate::StaticClassKey());
                made[size_t(i)]->SetName(names[size_t(i)]);
            }
            for (Abstract* object : made) delete object;
        }
        bare += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (int r = 0; r < repeats; ++r) {
            for (int i = 0; i < count; ++i)
                BuilderRegistry::Instance().CreateByName(BenchCrate::StaticClassKey())->SetName(boundNames[size_t(i)]);
            for (const auto& reference : references) delete reference->GetTargetAs<Abstract>();
        }
        floor += benchdata::ThreadSeconds() - start;
    }
    for (const auto& reference : references)
        if (reference->GetState() != PQVariableAbstractRef::STATE_ORPHANED) state.SkipWithError("a floor reference did not wait");
    if (history.GetCursor() + 1 != history.GetCount()) state.SkipWithError("the chain did not come back");
    history.Reset();
    const double steps = double(state.iterations()) * repeats * count;
    state.counters["ns_per_command"] = commands / steps * 1e9;
    state.counters["ns_per_direct_build"] = floor / steps * 1e9;
    state.counters["ratio"] = commands / floor;
    state.counters["ratio_over_bare"] = commands / bare;
}
BENCHMARK(BM_UndoRedoChain)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LayOutEdges(benchmark::State& state) {
    constexpr int kBoxes = 1000;
    std::vector<Overlay3DBox> boxes(kBoxes);
    struct Line {
        Vec3 start, end, direction;
    };
    std::vector<Line> lines(size_t(kBoxes) * Overlay3DBox::kLines);
    std::vector<Vec3> ends(size_t(kBoxes) * Overlay3DBox::kLines * 2);
    const Vec3 corners[2] = {{0, 0, 0}, {1, 0, 0}};
    // The unit cube's twelve edges, first and second corner each, as the boxes lay them out.
    static const Vec3 cube[Overlay3DBox::kEdges * 2] = {
        {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 0},
        {0, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 1, 1}, {1, 1, 1}, {0, 1, 1}, {0, 1, 1}, {0, 0, 1},
        {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};
    const AABoundingBox box;
    double layout = 0, floor = 0, bareEnds = 0;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        for (Overlay3DBox& b : boxes) b.LayOutEdges(box);
        layout += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        size_t at = 0;
        for (int b = 0; b < kBoxes; ++b) {
            // Read from memory for every box, as the boxes read their table: constants the
            // compiler could fold would leave the floor only stores.
            const Vec3* edge = cube;
            benchmark::DoNotOptimize(edge);
            for (int e = 0; e < Overlay3DBox::kEdges; ++e, edge += 2) {
                const Vec3 step = (edge[1] - edge[0]) * 0.11111111f;
                Vec3 p = edge[0];
                for (int k = 0; k < Overlay3DBox::kDashesPerEdge; ++k) {
                    Line& line = lines[at++];
                    line.start = p;
                    line.end = p + step;
                    line.direction = Vec3Normalize(line.end - line.start);
                    p = p + step * 2.0f;
                }
            }
        }
        benchmark::DoNotOptimize(lines.data());
        benchmark::ClobberMemory();
        floor += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        at = 0;
        for (int b = 0; b < kBoxes; ++b) {
            for (int e = 0; e < Overlay3DBox::kEdges; ++e) {
                const Vec3 step = (corners[1] - corners[0]) * 0.11111111f;
                Vec3 p = corners[0];
                for (int k = 0; k < Overlay3DBox::kDashesPerEdge; ++k) {
                    ends[at++] = p;
                    ends[at++] = p + step;
                    p = p + step * 2.0f;
                }
            }
        }
        benchmark::DoNotOptimize(ends.data());
        benchmark::ClobberMemory();
        bareEnds += benchdata::ThreadSeconds() - start;
    }
    state.counters["ratio"] = layout / floor;
    state.counters["ratio_over_ends"] = layout / bareEnds;
}
BENCHMARK(BM_LayOutEdges)->Unit(benchmark::kMillisecond);

}  // namespace
