// The campaign score's booking of a won level's extras into a profile, over lists of 10 to
// 10,000 extras (a quarter of each campaign-complete rule, all on the level, booked on hard so
// that the hard extras bring in every other), against one plain walk over the same list that
// copies each identifier out (the least a booking that adds every extra can do).
//
// Ratios shown: BM_BookExtras gives "ns_per_extra" for each size and, at 10,000,
// "per_extra_10000_over_100" (goal: at most 1.3); run after BM_WalkExtras in the same program,
// "book_over_walk" at each size, the booking's time over the walk's (goal: at most 3).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchmarkData.h"
#include "core/PQVariable.h"
#include "game/PlayerProfile.h"
#include "game/PlayerScore.h"
#include "ui/UIManager.h"
#include "ui/UIUnlockableExtra.h"
#include "ui/screens/UIScreenCampaignScore.h"

namespace {

constexpr int32_t kLevel = 4;
constexpr const char* kRules[] = {"UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE", "UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE_EASY",
                                  "UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE_NORMAL",
                                  "UIUNLOCKABLE_UNLOCKBYCAMPAIGNCOMPLETE_HARD"};

std::map<int64_t, double> g_Walk;  // seconds a pass, by extras
std::map<int64_t, double> g_Book;

// The manager's list holds exactly that many extras.
std::vector<std::unique_ptr<UIUnlockableExtra>>& Extras(int64_t count) {
    static std::vector<std::unique_ptr<UIUnlockableExtra>> extras;
    if (int64_t(extras.size()) == count) return extras;
    extras.clear();
    for (int64_t i = 0; i < count; ++i) {
        auto extra = std::make_unique<UIUnlockableExtra>();
        PQVariableSet* set = extra->GetVariableSet();
        set->Find("UnlockableExtraID")->FromString(std::to_string(1000 + i), true);
        set->Find("UnlockingLevelID")->FromString(std::to_string(kLevel), true);
        set->Find("UnlockableHow")->FromString(kRules[i % 4], true);
        extra->ReadVariables();
        extras.push_back(std::move(extra));
    }
    return extras;
}

void BM_WalkExtras(benchmark::State& state) {
    const int64_t count = state.range(0);
    Extras(count);
    const std::vector<UIUnlockableExtra*>& list = UIManager::Instance().GetExtras();
    std::vector<int32_t> ids;
    double seconds = 0.0;
    int64_t passes = 0;
    for (auto _ : state) {
        ids.clear();
        ids.shrink_to_fit();
        const double start = benchdata::ThreadSeconds();
        for (const UIUnlockableExtra* extra : list)
            if (extra->GetUnlockingLevelId() == kLevel && extra->GetHow() >= 1) ids.push_back(extra->GetExtraId());
        seconds += benchdata::ThreadSeconds() - start;
        ++passes;
        benchmark::DoNotOptimize(ids.data());
    }
    g_Walk[count] = passes > 0 ? seconds / double(passes) : 0.0;
    state.counters["ns_per_extra"] = g_Walk[count] / double(count) * 1e9;
}

void BM_BookExtras(benchmark::State& state) {
    const int64_t count = state.range(0);
    Extras(count);
    double seconds = 0.0;
    int64_t passes = 0;
    int32_t added = 0;
    for (auto _ : state) {
        PlayerProfile profile;
        profile.SetProfileName("BENCH");
        profile.SetDifficulty(PlayerProfile::DIFFICULTY_HARD);
        const double start = benchdata::ThreadSeconds();
        added = UIScreenCampaignScore::GrantExtras(profile, kLevel);
        seconds += benchdata::ThreadSeconds() - start;
        ++passes;
    }
    if (added != count) state.SkipWithError("not every extra was booked");
    const double pass = passes > 0 ? seconds / double(passes) : 0.0;
    g_Book[count] = pass;
    state.counters["ns_per_extra"] = pass / double(count) * 1e9;
    if (g_Walk.count(count) && g_Walk[count] > 0) state.counters["book_over_walk"] = pass / g_Walk[count];
    if (g_Book.count(100) && g_Book.count(10000) && g_Book[100] > 0)
        state.counters["per_extra_10000_over_100"] = (g_Book[10000] / 10000.0) / (g_Book[100] / 100.0);
}

}  // namespace

BENCHMARK(BM_WalkExtras)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_BookExtras)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
