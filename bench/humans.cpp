// Soldiers' animation queues, 1,000 of them, each thinking once per iteration: a think pushes
// the next animation (a cyclic walk and a still pose in turn, so every think blends) and
// AIAnimationQueue::Update hands it to the soldier's blend set. The floor is the same blend-set
// work without the queue: the Clear and the QueueAnimation calls that Update makes, with the
// same arguments, timed in every iteration of the same run.
// Counters: "x_floor" = queue think / floor, "ns_human" = the queue think per soldier.
//
// Second benchmark: quick-save writing and reading of soldiers (below).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ai/AIAnimation.h"
#include "ai/AIAnimationBlendSet.h"
#include "ai/humans/AIAnimationQueue.h"
#include "ai/humans/AIHuman.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"
#include "bench/BenchmarkData.h"
#include "game/objects/GameTime.h"

namespace {

struct Soldiers {
    std::unique_ptr<AIAnimation> walk, idle;
    std::vector<std::unique_ptr<AIAnimationBlendSet>> sets, floorSets;
    std::vector<std::unique_ptr<AIAnimationQueue>> queues;
    GameTime clock;
    double now = 0.0;

    explicit Soldiers(int count) {
        walk = std::make_unique<AIAnimation>();
        walk->SetLength(1.0f);
        idle = std::make_unique<AIAnimation>();
        idle->SetLength(2.0f);
        clock.Reset(0.0);
        GameTime::SetSessionClock(&clock);
        for (int i = 0; i < count; ++i) {
            sets.push_back(std::make_unique<AIAnimationBlendSet>());
            floorSets.push_back(std::make_unique<AIAnimationBlendSet>());
            queues.push_back(std::make_unique<AIAnimationQueue>(sets.back().get()));
        }
    }
    ~Soldiers() { GameTime::SetSessionClock(nullptr); }

    // One think of every soldier, then the floor's calls; each timed.
    void Think(int round, double& queueTime, double& floorTime) {
        now += 1.0;
        clock.Reset(now);
        const bool walking = (round & 1) == 0;
        AIAnimation* clip = walking ? walk.get() : idle.get();
        double start = benchdata::ThreadSeconds();
        for (auto& queue : queues) {
            queue->PushAnimation(clip, walking ? 0 : 2, walking ? 2 : 0, 1.0f, 1.0f, 0.0f, 1.0f, 0.0);
            benchmark::DoNotOptimize(queue->Update());
        }
        queueTime += benchdata::ThreadSeconds() - start;

        AIAnimation* other = walking ? idle.get() : walk.get();
        start = benchdata::ThreadSeconds();
        for (auto& set : floorSets) {
            set->Clear();
            for (int k = 0; k < 3; ++k)
                set->QueueAnimation(other, now + k, now + k + 1, 0.0f, 1.0f, 1.0f, 0.5f);
            for (int k = 0; k < 3; ++k)
                set->QueueAnimation(clip, now + k, now + k + 1, 0.0f, 0.0f, 0.0f, 0.5f);
        }
        floorTime += benchdata::ThreadSeconds() - start;
        benchmark::DoNotOptimize(floorSets.back()->GetBlends().data());
    }
};

void BM_HumanAnimationQueues(benchmark::State& state) {
    Soldiers soldiers(int(state.range(0)));
    double queueTime = 0, floorTime = 0;
    int round = 0;
    for (auto _ : state) soldiers.Think(round++, queueTime, floorTime);
    const double thinks = double(state.iterations()) * double(state.range(0));
    state.counters["x_floor"] = floorTime > 0 ? queueTime / floorTime : 0;
    state.counters["ns_human"] = thinks > 0 ? queueTime * 1e9 / thinks : 0;
}

}  // namespace

BENCHMARK(BM_HumanAnimationQueues)->Arg(1000);

// ---- Quick save -------------------------------------------------------------------------------
// Soldiers, 100 and 10,000 in one run, each written as a quick save writes it (phase 4) and read
// as a quick load reads it (phase 5). The floor is the same variables in a bare set: a copy of a
// soldier's whole set, every leaf's value given and taken back, per soldier.
// Counters: "x_floor" = soldier write and read / floor at 10,000, "x_flat" = the soldier's cost
// per soldier at 10,000 / at 100.

namespace {

// Every leaf of the set, in order.
void Leaves(PQVariableSet& set, std::vector<PQVariable*>& out) {
    for (PQVariable* member : set.GetMembers()) {
        if (auto* inner = dynamic_cast<PQVariableSet*>(member))
            Leaves(*inner, out);
        else
            out.push_back(member);
    }
}

// Gives every leaf a value and takes it back, as a class's write and read would.
float TouchLeaves(const std::vector<PQVariable*>& leaves, float value) {
    float sum = 0.0f;
    for (PQVariable* leaf : leaves) {
        if (auto* f = dynamic_cast<PQVariableFloat*>(leaf)) {
            f->SetValue(value);
            sum += f->Get();
        } else if (auto* i = dynamic_cast<PQVariableInt*>(leaf)) {
            i->SetValue(int32_t(value));
            sum += float(i->Get());
        } else if (auto* b = dynamic_cast<PQVariableBool*>(leaf)) {
            b->SetValue(value > 0.5f);
            sum += b->Get() ? 1.0f : 0.0f;
        } else if (auto* d = dynamic_cast<PQVariableDouble*>(leaf)) {
            d->SetValue(double(value));
            sum += float(d->Get());
        } else if (auto* e = dynamic_cast<PQVariableEnumBase*>(leaf)) {
            e->SetValue(int(value) & 1);
            sum += float(e->GetIndex());
        }
    }
    return sum;
}

struct Barracks {
    std::vector<std::unique_ptr<AIHuman>> soldiers;
    std::vector<std::unique_ptr<PQVariableSet>> bare;
    std::vector<std::vector<PQVariable*>> leaves;

    explicit Barracks(int count) {
        for (int i = 0; i < count; ++i) {
            soldiers.push_back(std::make_unique<AIHuman>());
            bare.emplace_back(static_cast<PQVariableSet*>(soldiers.back()->GetVariableSet()->Clone()));
            leaves.emplace_back();
            Leaves(*bare.back(), leaves.back());
        }
    }

    void Round(double& soldierTime, double& floorTime) {
        double start = benchdata::ThreadSeconds();
        ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
        for (auto& soldier : soldiers) soldier->WriteVariables();
        ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
        for (auto& soldier : soldiers) soldier->ReadVariables();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        soldierTime += benchdata::ThreadSeconds() - start;

        start = benchdata::ThreadSeconds();
        float sum = 0.0f;
        for (const auto& set : leaves) sum += TouchLeaves(set, 0.75f) + TouchLeaves(set, 0.25f);
        floorTime += benchdata::ThreadSeconds() - start;
        benchmark::DoNotOptimize(sum);
    }
};

void BM_HumanQuickSave(benchmark::State& state) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    GameTime clock;
    GameTime::SetSessionClock(&clock);
    {
        Barracks few(100), many(10000);
        double fewSoldier = 0, fewFloor = 0, manySoldier = 0, manyFloor = 0;
        for (auto _ : state) {
            few.Round(fewSoldier, fewFloor);
            many.Round(manySoldier, manyFloor);
        }
        state.counters["x_floor"] = manyFloor > 0 ? manySoldier / manyFloor : 0;
        state.counters["x_flat"] = fewSoldier > 0 ? manySoldier / (fewSoldier * 100.0) : 0;
        state.counters["ns_soldier"] =
            state.iterations() > 0 ? manySoldier * 1e9 / (double(state.iterations()) * 10000.0) : 0;
    }
    GameTime::SetSessionClock(nullptr);
}

}  // namespace

BENCHMARK(BM_HumanQuickSave)->Iterations(3);
