// Blasters, chariots and cliff mites between their decisions, and one blaster's decision.
//
// Ratios shown, timed in the same run:
// - BM_GroundBugFrames "per_bug_over_100": one bug's frame (a third of them each kind: its pose
//   for the game time, the blaster's upright lean) with this many bugs over the same with 100;
//   "floor_over_100" the same growth of its floor (the key schedule evaluated and the pose and
//   box updated for the same bugs in the same frames), and "growth_over_floor" the first over
//   the second. Goal: flat, growth_over_floor at most 1.3 from 100 to 10,000 (beyond the caches
//   the floor itself grows, and no frame can grow less than the reads it makes).
// - BM_BlasterDecision "over_plan": one blaster closing in on its target (the target search,
//   the jump planned and its hops blended, the avoidance placed) over its jump planner's Plan
//   alone from the same place towards the same point. Goal: 1.5 or less.
#include <benchmark/benchmark.h>

#include "ai/AIJumpPlanner.h"
#include "ai/bugs/AIBugBlaster.h"
#include "ai/bugs/AIBugChariot.h"
#include "ai/bugs/AIBugCliffMite.h"
#include "bench/BenchWorld.h"
#include "tests/support/CollisionTerrain.h"

namespace {

using benchdata::ThreadSeconds;

benchdata::BoxBody* Body(int count, const std::vector<std::pair<int, const char*>>& slots) {
    return new benchdata::BoxBody({-1, 0, -1}, {1, 1, 1}, count, 0.25f, {0, 0, 0}, {0, 0.1f, 0.1f}, slots);
}

// The bugs' world: level ground and their models.
struct Ridge : benchdata::BugWorld {
    Ridge() {
        MakeCollisionTerrain({{-1100, 0, -1100}, {-1100, 0, 1100}, {1100, 0, -1100}, {1100, 0, 1100}},
                             {0, 1, 2, 2, 1, 3});
        benchdata::BoxModel(AIBugBlaster::kModelName,
                            Body(7, {{2, "Object13_Child"}, {3, "Object17_Child"}, {4, "Object21_Child"}}));
        benchdata::BoxModel(AIBugChariot::kModelName, Body(3, {{2, "Chariot_Body_Child"}}));
        benchdata::BoxModel(AIBugCliffMite::kModelName, Body(4, {{2, "Cliff_TJaw_Child"}, {3, "Cliff_Back_Child"}}));
    }
    template <class Bug>
    Bug* Place(const Vec3& at) {
        auto* bug = new Bug;
        bug->SetPosition(at);
        bug->BuildCollidables();
        bug->SetActive(true);
        bug->StartInPlay();
        return bug;
    }
    // `count` bugs, a third of each kind, each in the middle of a move that ends long after the
    // run: the frames measured fall between decisions.
    void Populate(int count) {
        for (int i = 0; i < count; ++i) {
            const Vec3 at = CrowdPlace(i);
            switch (i % 3) {
                case 0: {
                    auto* bug = Place<AIBugBlaster>(at);
                    bug->SetKey(1, 1e9, bug->GetKeyMatrix(1), false);
                    Keep(bug);
                    break;
                }
                case 1: {
                    auto* bug = Place<AIBugChariot>(at);
                    bug->SetKeyTime(1, 1e9);
                    bug->SetKeyTime(2, 1e9 + 1.0);
                    Keep(bug);
                    break;
                }
                default: {
                    auto* bug = Place<AIBugCliffMite>(at);
                    bug->SetKeyTime(1, 1e9);
                    Keep(bug);
                    break;
                }
            }
        }
    }
};

void Populate(Ridge& ridge, int count) {
    ridge.Populate(count);
}

benchdata::BugFrameCost PerBugFrame(int count, int frames) {
    return benchdata::PerBugFrame<Ridge>(count, frames, &Populate);
}

void BM_GroundBugFrames(benchmark::State& state) {
    const int count = int(state.range(0));
    const int frames = count >= 9999 ? 10 : 40;
    benchdata::BugFrameCost perBug, baseline;
    for (auto _ : state) {
        baseline = PerBugFrame(99, 400);
        perBug = PerBugFrame(count, frames);
    }
    benchdata::CountGrowth(state, count, baseline, perBug);
}
BENCHMARK(BM_GroundBugFrames)->Arg(99)->Arg(999)->Arg(9999)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BlasterDecision(benchmark::State& state) {
    Ridge ridge;
    auto* blaster = ridge.Place<AIBugBlaster>({0, 0, 0});
    auto* target = ridge.Place<AIBugChariot>({0, 0, 20});
    target->SetActive(false);
    blaster->SetForcedTarget(true);
    blaster->SetTarget(target, true);
    blaster->SetMode(AIMODE_FIGHTING);
    const Matrix44 start = blaster->GetMatrix();
    constexpr int kDecisions = 2000;
    double decideSeconds = 0, planSeconds = 0;
    for (auto _ : state) {
        double t0 = ThreadSeconds();
        for (int i = 0; i < kDecisions; ++i) {
            blaster->SetKey(0, 10.0, start, false);
            blaster->SetKey(1, 10.0, start, false);
            blaster->SetFightState(AIBugBlaster::FIGHT_CLOSE_IN);
            blaster->Decide();
        }
        decideSeconds += ThreadSeconds() - t0;
        const Vec3 approach = target->GetTargetPoint(0.5f) - Vec3{0, 0, 1};
        t0 = ThreadSeconds();
        for (int i = 0; i < kDecisions; ++i) blaster->GetJumpPlanner().Plan(start, 10.0, approach);
        planSeconds += ThreadSeconds() - t0;
    }
    state.counters["decision_us"] = decideSeconds / (double(state.iterations()) * kDecisions) * 1e6;
    state.counters["over_plan"] = decideSeconds / planSeconds;
}
BENCHMARK(BM_BlasterDecision)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
