// Mechanisms in a level.
//
// BM_AutoDoors: 100 to 10,000 automatic doors (open for anyone within 5, shut once nobody is
// within 6), one every 20 units on a grid, among 1,000 soldiers standing about the same ground;
// each iteration is one frame of every door's Process. The floor is what the doors' rule cannot
// do without: for each door, the one box query of its rule (the world query manager's entity
// list for the box of edge 12 round the door's centre), timed in the same iterations.
// Counters: "x_floor" = door frame / floor (goal: at most 1.5), "ns_door" = the door frame per
// door; flat: "ns_door" at 10,000 at most 1.3 times at 100.
//
// BM_RestingMechanisms: the session's process lists walked over 1,000 busy processables, with and
// without 10,000 lifts and 10,000 switches at rest (each processed once, in which it switched its
// processing off). Off the lists, what they can still cost the walk is the entries they emptied,
// until those are squeezed out. Counter "x_resting" = the walk with them / without (goal: at
// most 1.05).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ai/AIEntity.h"
#include "bench/BenchWorld.h"
#include "bench/BenchmarkData.h"
#include "core/ObjectRegistry.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObject.h"
#include "game/objects/GameTime.h"
#include "game/objects/Processable.h"
#include "objectives/AIDoor.h"
#include "objectives/AILift.h"
#include "objectives/AISwitch.h"
#include "tests/ai/AITestEntity.h"
#include "world/Collider.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

namespace {

constexpr int kSoldiers = 1000;
constexpr float kSpacing = 20.0f;

class Ticker : public GameObject, public Processable {
    PQ_DECLARE_CLASS(Ticker)
public:
    void Process() override { m_Total += 1.0f; }
    float m_Total = 0.0f;
};


using benchdata::World;

struct DoorGround {
    int side;
    std::unique_ptr<World> world;
    std::vector<AIDoor*> doors;
    std::vector<WorldObject*> found;

    explicit DoorGround(int count) {
        side = 1;
        while (side * side < count) ++side;
        const float extent = float(side) * kSpacing * 0.5f + 50.0f;
        world = std::make_unique<World>(extent);
        for (int i = 0; i < count; ++i) {
            auto* door = new AIDoor;
            door->SetAutoOpen(true);
            door->SetAutoClose(true);
            door->SetPosition({float(i % side) * kSpacing - extent + 50.0f, 0, float(i / side) * kSpacing - extent + 50.0f});
            door->UpdateBounds();
            door->UpdateContext();
            door->BuildCollidables();
            door->StartInPlay();
            doors.push_back(door);
        }
        // The soldiers stand about the same ground; one in ten of them near a door.
        benchdata::ScatterSoldiers(kSoldiers, extent - 50.0f);
    }

    void Frame(double& doorTime, double& floorTime) {
        world->clock.Advance();
        double start = benchdata::ThreadSeconds();
        for (AIDoor* door : doors) door->Process();
        doorTime += benchdata::ThreadSeconds() - start;
        benchmark::DoNotOptimize(doors.back()->GetState());

        start = benchdata::ThreadSeconds();
        size_t total = 0;
        for (AIDoor* door : doors) {
            const Vec3 reach{6, 6, 6};
            AABoundingBox area;
            area.Set(door->GetCentre() - reach, door->GetCentre() + reach);
            WorldQueryManager::Instance().GenerateObjectList(found, area, AITYPEID_HUMAN);
            total += found.size();
        }
        floorTime += benchdata::ThreadSeconds() - start;
        benchmark::DoNotOptimize(total);
    }
};

void BM_AutoDoors(benchmark::State& state) {
    DoorGround ground(int(state.range(0)));
    double doorTime = 0, floorTime = 0;
    for (auto _ : state) ground.Frame(doorTime, floorTime);
    const double doorFrames = double(state.iterations()) * double(state.range(0));
    state.counters["x_floor"] = floorTime > 0 ? doorTime / floorTime : 0;
    state.counters["ns_door"] = doorFrames > 0 ? doorTime * 1e9 / doorFrames : 0;
}

void BM_RestingMechanisms(benchmark::State& state) {
    constexpr int kBusy = 1000, kResting = 10000;
    World world(1000.0f);
    // Two levels' lists, walked in turn in each iteration: the busy objects alone, and the same
    // with the resting mechanisms.
    ProcessLists plain, level;
    ProcessLists::SetCurrent(&plain);
    for (int i = 0; i < kBusy; ++i) new Ticker;
    ProcessLists::SetCurrent(&level);
    for (int i = 0; i < kBusy; ++i) new Ticker;
    for (int i = 0; i < kResting; ++i) {
        new AILift;
        new AISwitch;
    }
    // Their first frame: each rests and asks for its processing off, which the event queue
    // carries out before the next frame.
    level.ProcessAll();
    EventQueue::Instance().ProcessUntil(0.0);
    auto walk = [](ProcessLists& lists) {
        const double start = benchdata::ThreadSeconds();
        for (int i = 0; i < 10; ++i) lists.ProcessAll();
        return benchdata::ThreadSeconds() - start;
    };
    double without = 0, with = 0;
    for (auto _ : state) {
        with += walk(level);
        without += walk(plain);
    }
    state.counters["x_resting"] = without > 0 ? with / without : 0;
    state.counters["listed"] = double(level.GetTotalCount());
    ProcessLists::SetCurrent(nullptr);
    EventQueue::DestroyInstance();
}

}  // namespace

BENCHMARK(BM_AutoDoors)->ArgName("doors")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestingMechanisms)->Unit(benchmark::kMillisecond);
