// Entity actions at scale: 10,000 actions a run, each without a target and so acting on its
// triggerer, the triggerers taken in turn from 100 to 10,000 live entities.
//
// Ratios shown: "x_touch", the cost of one entity action's run (the run rule, the triggerer's
// live and class check, the change to the entity) over the floor of the same run rule on an
// action that makes the one step every action on its triggerer must make first (the triggerer
// found live and its class read), with the same triggerers in the same iterations; goal:
// within 2. Flat across the range of entities: "growth_over_floor", the run's growth from 100
// entities over that floor's ("run_over_100" over "touch_over_100"); goal: at most 1.3.
// "ratio" is the run over an action whose Execute does nothing, which never touches an entity
// (bench/ActionBench.h); it is still shown.
#include <benchmark/benchmark.h>

#include <vector>

#include "ai/AIEntity.h"
#include "ai/actions/AIActionsEntity.h"
#include "bench/ActionBench.h"
#include "core/ObjectRegistry.h"
#include "game/objects/PackageManager.h"

namespace {

class BenchEntity : public AIEntity {
    PQ_DECLARE_CLASS(BenchEntity)
public:
    bool IsA(eAITypeID type) const override { return type == AITYPEID_ENTITY; }
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}
};

constexpr int kActions = 10000;

void BM_EntityActions(benchmark::State& state) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    const int count = int(state.range(0));
    std::vector<AIEntity*> entities;
    for (int i = 0; i < count; ++i) entities.push_back(new BenchEntity);
    std::vector<AIAction*> actions;
    for (int i = 0; i < kActions; ++i) {
        // The kinds that change a value, a flag and a setting with its own hook.
        switch (i % 3) {
            case 0: {
                auto* action = new AIA_Entity_SetVunerability;
                action->SetValue(float(i % 7) * 0.25f);
                actions.push_back(action);
                break;
            }
            case 1: actions.push_back(new AIA_Entity_SetStickToWaypoints); break;
            default: actions.push_back(new AIA_Entity_SetCheckGradient); break;
        }
    }
    static benchdata::SmallestCount smallest;
    actionbench::MeasureAgainstFloor(state, actions, entities, smallest);
    for (AIAction* action : actions) delete action;
    for (AIEntity* entity : entities) delete entity;
    PackageManager::DestroyInstance();
}
BENCHMARK(BM_EntityActions)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
