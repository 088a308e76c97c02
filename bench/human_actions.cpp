// Human and squad actions at scale: ten kinds of action a run, each without its target or squad
// and so acting on its triggering soldier or that soldier's squad, the triggerers taken in turn
// from 100 to 10,000 soldiers in squads of six.
//
// Ratios shown: "x_touch", the cost of one action's run (the run rule, the triggerer's live and
// kind checks, the squad's look-up, the change) over the floor of the same run rule on an action
// that makes the one step every action on its triggerer must make first (the triggerer found
// live and its class read), with the same triggerers in the same iterations; goal: within 2.
// Flat across the range of soldiers: "growth_over_floor", the run's growth from 100 soldiers
// over that floor's ("run_over_100" over "touch_over_100"; thousands of soldiers do not fit in
// the caches, and no run can grow less than its first touch of them); goal: at most 1.3.
// "ratio" is the run over an action whose Execute does nothing, which never touches a soldier
// (bench/ActionBench.h); it is still shown.
#include <benchmark/benchmark.h>

#include <vector>

#include "ai/actions/AIActionsHuman.h"
#include "ai/actions/AIActionsSquad.h"
#include "ai/humans/AIHuman.h"
#include "ai/humans/AISquad.h"
#include "bench/ActionBench.h"
#include "core/ObjectRegistry.h"
#include "game/objects/PackageManager.h"

namespace {

constexpr int kActions = 10000;
constexpr int kKinds = 10;

AIAction* MakeAction(int kind, int i) {
    switch (kind) {
        case 0: {
            auto* action = new AIA_Human_SetPersonalKneelChance;
            action->SetValue(float(i % 100));
            return action;
        }
        case 1: {
            auto* action = new AIA_Human_SetGunState;
            action->SetValue(i % 2 == 0);
            return action;
        }
        case 2: return new AIA_Human_SetCanBreakIgnore;
        case 3: {
            auto* action = new AIA_Human_SetPersonalGrenadeChance;
            action->SetValue(float(i % 5));
            return action;
        }
        case 4: {
            auto* action = new AIA_Human_SetNextPointAccurate;
            action->SetValue(float(i % 360));
            return action;
        }
        case 5: {
            auto* action = new AIA_Human_SetSentryMode;
            action->SetValue(false);
            return action;
        }
        case 6: {
            auto* action = new AIA_Squad_SetFormationSpacing;
            action->SetValue(1.0f + float(i % 3));
            return action;
        }
        case 7: {
            auto* action = new AIA_Squad_SetFormation;
            action->SetValue(eAISquadFormation(i % 4));
            return action;
        }
        case 8: {
            auto* action = new AIA_Squad_SetMode;
            action->SetValue(i % 2 ? AISQUADMODE_STILL : AISQUADMODE_MOVING);
            return action;
        }
        default: return new AIA_Squad_Detatch;
    }
}

void BM_HumanActions(benchmark::State& state) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    const int count = int(state.range(0));
    std::vector<AIHuman*> soldiers;
    std::vector<AISquad*> squads;
    for (int i = 0; i < count; ++i) {
        if (i % AISquad::kMaxMembers == 0) squads.push_back(new AISquad);
        auto* soldier = new AIHuman;
        soldier->SetActive(true);
        squads.back()->AddMember(soldier);
        soldiers.push_back(soldier);
    }
    std::vector<AIAction*> actions;
    for (int i = 0; i < kActions; ++i) {
        actions.push_back(MakeAction(i % kKinds, i));
    }
    static benchdata::SmallestCount smallest;
    actionbench::MeasureAgainstFloor(state, actions, soldiers, smallest);
    for (AIAction* action : actions) delete action;
    for (AIHuman* soldier : soldiers) delete soldier;
    for (AISquad* squad : squads) delete squad;
    PackageManager::DestroyInstance();
}
BENCHMARK(BM_HumanActions)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
