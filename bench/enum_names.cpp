// Reading enumeration properties by name against the floor of reading integer properties: the
// same 100,000 reads through the property interface, in one run. The enumeration is the game's
// largest table (the 51 input actions), read by its last name, the longest search there is; a
// name of another length and an unknown name show the other paths.
#include <benchmark/benchmark.h>

#include <string>

#include "app/ControllerAction.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"

namespace {

constexpr int kReads = 100000;

void ReadMany(benchmark::State& state, PQVariable& variable, const std::string& text) {
    for (auto _ : state) {
        int taken = 0;
        for (int i = 0; i < kReads; ++i) {
            benchmark::DoNotOptimize(text.data());
            taken += variable.FromString(text, false);
        }
        benchmark::DoNotOptimize(taken);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kReads);
}

void BM_IntegerFloor(benchmark::State& state) {
    PQVariableInt count("Count");
    ReadMany(state, count, "50");
}

void BM_EnumLastName(benchmark::State& state) {
    PQVariableEnum<eGameAction> action("Action");
    ReadMany(state, action, "ACTION_MPTEAMCHAT");
    if (action.Get() != ACTION_MPTEAMCHAT) state.SkipWithError("the last name did not read");
}

void BM_EnumFirstName(benchmark::State& state) {
    PQVariableEnum<eGameAction> action("Action");
    ReadMany(state, action, "ACTION_MOVEFORWARD");
}

void BM_EnumUnknownName(benchmark::State& state) {
    PQVariableEnum<eGameAction> action("Action");
    ReadMany(state, action, "ACTION_MPTEAMCHAT_");
}

}  // namespace

BENCHMARK(BM_IntegerFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnumLastName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnumFirstName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnumUnknownName)->Unit(benchmark::kMicrosecond);
