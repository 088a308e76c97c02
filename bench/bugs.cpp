// Baby plasma bugs between their decisions: what one bug's frame costs (its pose for the game
// time, its nozzle and its six footfall checks) as their number grows, and what one footfall
// check costs against the two inverse transforms it is made of.
//
// Ratios shown, timed in the same run:
// - BM_BugFrames "per_bug_over_100": the cost of one bug's frame with this many bugs over the
//   cost with 100; "floor_over_100" the same growth of its floor (the key schedule evaluated and
//   the pose and box updated for the same bugs in the same frames), and "growth_over_floor" the
//   first over the second. Goal: flat, growth_over_floor at most 1.3 from 100 to 10,000 (beyond
//   the caches the floor itself grows, and no frame can grow less than the reads it makes).
// - BM_FootfallCheck "over_floor": one emitter's check (no strike) over two InverseTransformPoint
//   calls on the same points. Goal: 1.5 or less.
#include <benchmark/benchmark.h>

#include "ai/bugs/AIBugBabyPlasma.h"
#include "ai/bugs/SurfaceEffects.h"
#include "bench/BenchWorld.h"
#include "core/Geometry.h"

namespace {

using benchdata::ThreadSeconds;

// The bugs' world and their model: boxes on 34 bones with the four slots the bug asks for.
struct Brood : benchdata::BugWorld {
    Brood() {
        benchdata::BoxModel(AIBugBabyPlasma::kModelName,
                            new benchdata::BoxBody({-6, 0, -6}, {6, 6, 6}, 33, 0.5f, {0, 1, 0}, {0, 0, 0.25f},
                                                   {{11, "FRLeg2_A_Child"},
                                                    {1, "FLLeg2_A_Child"},
                                                    {33, "Head_A_Child"},
                                                    {24, "ExpandableAss_A_Child"}}));
    }
    AIBugBabyPlasma* Add(const Vec3& at) {
        auto* bug = new AIBugBabyPlasma;
        bug->SetPosition(at);
        bug->BuildCollidables();
        bug->StartInPlay();
        // Between decisions: the step ends long after the run.
        bug->SetKeyTime(1, 1e9);
        bug->SetKeyTime(2, 1e9 + 1.0);
        Keep(bug);
        return bug;
    }
};

void Populate(Brood& brood, int count) {
    for (int i = 0; i < count; ++i) brood.Add(benchdata::BugWorld::CrowdPlace(i));
}

benchdata::BugFrameCost PerBugFrame(int count, int frames) {
    return benchdata::PerBugFrame<Brood>(count, frames, &Populate);
}

void BM_BugFrames(benchmark::State& state) {
    const int count = int(state.range(0));
    const int frames = count >= 9999 ? 10 : 40;
    benchdata::BugFrameCost perBug, baseline;
    for (auto _ : state) {
        baseline = PerBugFrame(100, 400);
        perBug = PerBugFrame(count, frames);
    }
    benchdata::CountGrowth(state, count, baseline, perBug);
}
BENCHMARK(BM_BugFrames)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FootfallCheck(benchmark::State& state) {
    Brood brood;
    AIBugBabyPlasma* bug = brood.Add({0, 0, 0});
    SurfaceEffects* effects = bug->GetSurfaceEffects();
    constexpr int kChecks = 200000;
    const Matrix44& world = bug->GetMatrix();
    const SurfaceEffectsEmitter& emitter = effects->GetEmitter(0);
    const Vec3 a = emitter.m_Position;
    const Vec3 b = a + Vec3{0.01f, 0.02f, 0.03f};
    double checkSeconds = 0, floorSeconds = 0;
    Vec3 sink{0, 0, 0};
    for (auto _ : state) {
        const size_t emitters = effects->GetEmitterCount();
        double t0 = ThreadSeconds();
        for (int i = 0; i < kChecks; ++i) effects->CheckFootfalls();
        checkSeconds += (ThreadSeconds() - t0) / double(emitters);
        t0 = ThreadSeconds();
        for (int i = 0; i < kChecks; ++i) {
            Vec3 p, q;
            InverseTransformPoint(a, world, p);
            InverseTransformPoint(b, world, q);
            sink.x += p.y - q.y;
        }
        floorSeconds += ThreadSeconds() - t0;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["check_ns"] = checkSeconds / (double(state.iterations()) * kChecks) * 1e9;
    state.counters["over_floor"] = checkSeconds / floorSeconds;
}
BENCHMARK(BM_FootfallCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
