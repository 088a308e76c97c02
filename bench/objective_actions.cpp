// The objective actions at scale: deaths handed to 10 to 1,000 live kill tallies, and 100 area
// stays asking every frame whether their subject is inside.
//
// Ratios shown:
// - BM_RegisterDeath's "ratio_over_work": ObjectiveManager::RegisterDeath (the current
//   objective's live check, then every tally of the kill-tally list counting the death) over a
//   floor doing that same work on a plain list of counters: a one-compare live check of the
//   current objective, then per counter its counting switch, its type test, and its group and
//   killer filters (none set, as none is on the tallies). Goal: at most 1.5, flat in the count
//   ("ns_per_tally" at 1,000 at most 1.3 times at 10). Its "ratio" is over the floor it was
//   first judged by, the type test alone: that floor asks no live check, no counting switch and
//   no filter, which a death must pass through for every tally.
// - BM_StayAreas' "ratio": 100 stays' area tests (the subject found, the marker box asked, the
//   sphere about the position tested against the subject's box) over the 100 sphere-box tests
//   alone, in the same iterations.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "ai/AIEntity.h"
#include "ai/CombatEntity.h"
#include "bench/BenchmarkData.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "game/objects/PackageManager.h"
#include "objectives/Objective.h"
#include "objectives/ObjectiveActionKill.h"
#include "objectives/ObjectiveActionStay.h"
#include "objectives/ObjectiveManager.h"
#include "ui/hud/HUDManager.h"
#include "world/CollisionQuery.h"

namespace {

// A death of a soldier.
class Fallen : public CombatEntity {
public:
    bool IsA(eAITypeID type) const override { return type == AITYPEID_HUMAN || type == AITYPEID_ENTITY; }
    std::string GetObjectName() const override { return "fallen"; }
    const AIGroup* GetGroup() const override { return nullptr; }
    Vec3 GetPosition() const override { return Vec3{0, 0, 0}; }
    CombatEntity* GetTarget() const override { return nullptr; }
    eAIMode GetMovementMode() const override { return AIMODE_DEAD; }
    float GetHealth() const override { return 0.0f; }
};

// The first floor: a tally's type test, over a plain list.
struct Counter {
    eAITypeID type = AITYPEID_HUMAN;
    int32_t count = 0;
};

// The floor of the same work: what a tally does for a death, over a plain list.
struct FilteredCounter {
    int32_t count = 0;
    bool counting = true;
    eAITypeID type = AITYPEID_HUMAN;
    const AIGroup* group = nullptr;
    const CombatEntity* killer = nullptr;
};

// An entity of no particular kind, standing in for the player.
class Stander : public AIEntity {
    PQ_DECLARE_CLASS(Stander)
public:
    bool IsA(eAITypeID type) const override { return type == AITYPEID_ENTITY; }
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}
};

// A level with one current objective.
class Level {
public:
    Level() {
        GameTime::SetSessionClock(&m_Clock);
        m_Clock.Reset(0.0);
        m_Objective = new Objective;
        ObjectiveManager& manager = ObjectiveManager::Instance();
        manager.OrderObjectives();
        manager.ResetCurrentObjective();
    }
    ~Level() {
        delete m_Objective;
        ObjectiveManager::DestroyInstance();
        HUDManager::DestroyInstance();
        GameTime::SetSessionClock(nullptr);
        PackageManager::DestroyInstance();
    }
    GameTime m_Clock{true};
    Objective* m_Objective = nullptr;
};

void BM_RegisterDeath(benchmark::State& state) {
    const int count = int(state.range(0));
    Level level;
    std::vector<std::unique_ptr<ObjectiveActionKillTally>> tallies;
    for (int i = 0; i < count; ++i) {
        tallies.push_back(std::make_unique<ObjectiveActionKillTally>());
        tallies.back()->m_Type = AITYPEID_HUMAN;
        tallies.back()->Trigger();
    }
    std::list<Counter> counters(static_cast<size_t>(count));
    std::list<FilteredCounter> filtered(static_cast<size_t>(count));
    const Fallen fallen;
    const CombatEntity* victim = &fallen;
    const CombatEntity* killer = nullptr;
    ObjectiveManager& manager = ObjectiveManager::Instance();
    if (!manager.GetCurrentObjective()) {
        state.SkipWithError("no objective is current");
        return;
    }
    // The floor's live check of the current objective: asked again only after a death.
    const void* current = level.m_Objective;
    const void* currentLive = nullptr;
    uint64_t currentCheckedAt = ~uint64_t{0};
    const int repeats = std::max(1, 100000 / count);
    double walk = 0, floor = 0, work = 0;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        for (int r = 0; r < repeats; ++r) manager.RegisterDeath(victim, nullptr);
        walk += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (int r = 0; r < repeats; ++r) {
            benchmark::DoNotOptimize(victim);
            for (Counter& counter : counters)
                if (victim->IsA(counter.type)) ++counter.count;
            benchmark::ClobberMemory();
        }
        floor += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (int r = 0; r < repeats; ++r) {
            benchmark::DoNotOptimize(victim);
            benchmark::DoNotOptimize(killer);
            if (ObjectRegistry::DeathCount() != currentCheckedAt) {
                currentLive = ObjectRegistry::Instance().FindLive(current);
                currentCheckedAt = ObjectRegistry::DeathCount();
            }
            if (currentLive)
                for (FilteredCounter& counter : filtered) {
                    if (!counter.counting || !victim->IsA(counter.type)) continue;
                    if (counter.group && victim->GetGroup() != counter.group) continue;
                    if (counter.killer && killer != counter.killer) continue;
                    ++counter.count;
                }
            benchmark::ClobberMemory();
        }
        work += benchdata::ThreadSeconds() - start;
    }
    if (tallies.front()->GetTally().GetCount() == 0) state.SkipWithError("the tallies counted nothing");
    if (filtered.front().count == 0) state.SkipWithError("the floor counted nothing");
    const double deaths = double(state.iterations()) * repeats * count;
    state.counters["ns_per_tally"] = walk / deaths * 1e9;
    state.counters["ns_per_plain_counter"] = floor / deaths * 1e9;
    state.counters["ns_per_filtered_counter"] = work / deaths * 1e9;
    state.counters["ratio"] = walk / floor;
    state.counters["ratio_over_work"] = walk / work;
}
BENCHMARK(BM_RegisterDeath)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_StayAreas(benchmark::State& state) {
    constexpr int kStays = 100;
    Level level;
    Stander player;
    player.GetWorldBox().Set(Vec3{9.5f, 0.0f, 9.5f}, Vec3{10.5f, 2.0f, 10.5f});
    std::vector<std::unique_ptr<ObjectiveActionStayInVicinity>> stays;
    for (int i = 0; i < kStays; ++i) {
        stays.push_back(std::make_unique<ObjectiveActionStayInVicinity>());
        stays.back()->m_Position = Vec3{float(i % 10) * 2.0f, 0.0f, float(i / 10) * 2.0f};
        stays.back()->SetEntity(&player);
    }
    constexpr int kFrames = 1000;
    double areas = 0, floor = 0;
    int inside = 0;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        for (int frame = 0; frame < kFrames; ++frame)
            for (const auto& stay : stays) inside += stay->IsInActiveArea();
        areas += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (int frame = 0; frame < kFrames; ++frame)
            for (const auto& stay : stays) {
                CollisionQuery sphere;
                sphere.Init();
                sphere.Set(stay->m_Position, stay->m_Position, stay->m_ActiveArea, 1.0f, 1.0f, 1.0f);
                inside += sphere.TestAABB(player.GetWorldBox(), false);
            }
        floor += benchdata::ThreadSeconds() - start;
    }
    benchmark::DoNotOptimize(inside);
    const double tests = double(state.iterations()) * kFrames * kStays;
    state.counters["ns_per_area_test"] = areas / tests * 1e9;
    state.counters["ns_per_sphere_box"] = floor / tests * 1e9;
    state.counters["ratio"] = areas / floor;
}
BENCHMARK(BM_StayAreas)->Unit(benchmark::kMillisecond);

}  // namespace
