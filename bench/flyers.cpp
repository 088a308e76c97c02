// Hoppers circling in flyer zones between their legs, and one hopper's frame against the flight
// interpolator alone.
//
// Ratios shown, timed in the same run:
// - BM_FlyerFrames "per_bug_over_100": one hopper's frame (its zone motion through the
//   interpolator, the fly-by test, its sounds placed) with this many hoppers over the same with
//   100; "floor_over_100" the same growth of its floor (the interpolator evaluated and the pose
//   and box updated for the same hoppers in the same frames), and "growth_over_floor" the first
//   over the second. Goal: flat, growth_over_floor at most 1.3 from 100 to 10,000 (beyond the
//   caches the floor itself grows, and no frame can grow less than the reads it makes).
// - BM_FlyerStep "over_apply": one hopper's frame over AIFlyerTwoStateMatrix::ApplyAtGameTime
//   alone at the same times: the interpolator evaluated and its matrix given to the bug (which
//   re-files it and poses its body), what every hopper's frame must do. Goal: 1.5 or less.
//   "over_evaluate" is the frame over Evaluate alone, without the matrix written.
#include <benchmark/benchmark.h>

#include "ai/AIMarkerBox.h"
#include "ai/bugs/AIBugHopper.h"
#include "bench/BenchWorld.h"

namespace {

using benchdata::ThreadSeconds;

// The hoppers' world: their model and zones over the crowd, each 200 across.
struct Skies : benchdata::BugWorld {
    Skies() {
        benchdata::BoxModel(AIBugHopper::kModelName,
                            new benchdata::BoxBody({-4, -2, -2}, {4, 2, 2}, 10, 0.5f, {0, 0, 0}, {0.2f, 0, 0},
                                                   {{1, "Object24_Child"}, {2, "Object01_Child"}, {3, "Object02_Child"}}));
        for (int x = -1; x <= 0; ++x)
            for (int z = -1; z <= 0; ++z) {
                auto* zone = new AIMarkerBox;
                zone->SetType(AIBMT_BUGFLYERZONE);
                const Vec3 lo{float(x) * 1100.0f, 0.0f, float(z) * 1100.0f};
                zone->GetWorldBox().Set(lo, lo + Vec3{1100, 60, 1100});
            }
    }
    // A hopper circling, its leg ending long after the run.
    AIBugHopper* Add(const Vec3& at) {
        auto* bug = new AIBugHopper;
        bug->SetPosition(at + Vec3{0, 30, 0});
        bug->SetMode(AIMODE_MOVING);
        bug->BuildCollidables();
        bug->SetActive(true);
        bug->StartInPlay();
        bug->SetKey(1, 1e9, bug->GetKeyMatrix(1), bug->GetKeyVelocity(1));
        Keep(bug);
        return bug;
    }
};

void Populate(Skies& skies, int count) {
    for (int i = 0; i < count; ++i) skies.Add(benchdata::BugWorld::CrowdPlace(i));
}

void BM_FlyerFrames(benchmark::State& state) {
    const int count = int(state.range(0));
    const int frames = count >= 9999 ? 10 : 40;
    benchdata::BugFrameCost perBug, baseline;
    for (auto _ : state) {
        baseline = benchdata::PerBugFrame<Skies>(100, 400, &Populate);
        perBug = benchdata::PerBugFrame<Skies>(count, frames, &Populate);
    }
    benchdata::CountGrowth(state, count, baseline, perBug);
}
BENCHMARK(BM_FlyerFrames)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FlyerStep(benchmark::State& state) {
    Skies skies;
    AIBugHopper* bug = skies.Add({0, 0, 0});
    constexpr int kSteps = 20000;
    double stepSeconds = 0, evaluateSeconds = 0, applySeconds = 0;
    Matrix44 sink = MatrixIdentity();
    for (auto _ : state) {
        double t0 = ThreadSeconds();
        for (int i = 0; i < kSteps; ++i) {
            skies.clock.Advance();
            bug->Process();
        }
        stepSeconds += ThreadSeconds() - t0;
        const double now = skies.clock.GetGameTime();
        t0 = ThreadSeconds();
        for (int i = 0; i < kSteps; ++i) {
            Matrix44 at;
            bug->Evaluate(at, now + double(i) * 1e-3, true);
            sink.m[3][0] += at.m[3][0];
        }
        evaluateSeconds += ThreadSeconds() - t0;
        t0 = ThreadSeconds();
        for (int i = 0; i < kSteps; ++i) {
            skies.clock.Advance();
            bug->ApplyAtGameTime();
        }
        applySeconds += ThreadSeconds() - t0;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["step_ns"] = stepSeconds / (double(state.iterations()) * kSteps) * 1e9;
    state.counters["over_evaluate"] = stepSeconds / evaluateSeconds;
    // What moving the body itself (the matrix written and the world told) adds to the curve.
    state.counters["apply_over_evaluate"] = applySeconds / evaluateSeconds;
    state.counters["over_apply"] = stepSeconds / applySeconds;
}
BENCHMARK(BM_FlyerStep)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
