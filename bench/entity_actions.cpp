// Entity actions at scale: 10,000 actions a run, each without a target and so acting on its
// triggerer, the triggerers taken in turn from 100 to 10,000 live entities.
//
// Ratio shown: "ratio", the cost of one entity action's run (the run rule, the triggerer's
// live and class check, the change to the entity) over the floor of the same run rule on an
// action whose Execute does nothing, with the same triggerers in the same iterations. Goal:
// within 2 and flat across the range of entities ("ns_per_run" at 10,000 at most 1.3 times at 100).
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
    actionbench::MeasureAgainstFloor(state, actions, entities);
    for (AIAction* action : actions) delete action;
    for (AIEntity* entity : entities) delete entity;
    PackageManager::DestroyInstance();
}
BENCHMARK(BM_EntityActions)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
