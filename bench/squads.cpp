// Squads of six walking waypoint chains, 1,000 of them at most.
//
// Slots: every member asks the squad for its place (GetFormationSlot, as a member's movement
// asks each frame), the members standing at the end of their path, so that the slot is bent back
// along the squad's history of 2 or 20 waypoints one unit apart. The floor, for the same members
// in the same run: the member's number in its squad read from the member (every slot must know
// who asks; 6,000 soldiers do not fit in the caches, so this read is most of a slot at that
// size), its row of the formation and LocalToWorld (the turn of the member's offset). The turn
// alone is timed too, on rows taken in turn.
// Counters: "x_floor" = slot / floor (goal: at most 2), "x_turn" = slot / the turn alone,
// "ns_member" = one slot, "ns_floor" = one floor. Goal flat: from 600 to 6,000 members the slot
// grows at most 1.3 times as much as the floor does (ns_member's growth over ns_floor's). The
// member's number, which every slot reads, comes from the caches at 600 members and from memory
// at 6,000, so the floor itself grows by a third or more, and no slot can be flatter than that.
//
// Process: each squad's frame (MOVING around a closed chain of 400) for 100 and 1,000 squads.
// Counter: "ns_squad" = one squad's frame; goal flat: at 1,000 at most 1.3 times at 100.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ai/AIWaypoint.h"
#include "ai/humans/AIHuman.h"
#include "ai/humans/AISquad.h"
#include "bench/BenchmarkData.h"
#include "game/objects/GameTime.h"

namespace {

struct Platoons {
    std::vector<std::unique_ptr<AIWaypoint>> waypoints;
    std::vector<std::unique_ptr<AIHuman>> soldiers;
    std::vector<std::unique_ptr<AISquad>> squads;
    GameTime clock{true};  // a fixed step: every frame walks the same distance

    // Squads of six with a history of the given length; each squad's own chain of waypoints, one
    // unit apart along a bending line, goes on far beyond it.
    Platoons(int squadCount, int history, int chainLength) {
        clock.Reset(10.0);
        clock.SetPaused(false);
        GameTime::SetSessionClock(&clock);
        for (int s = 0; s < squadCount; ++s) {
            auto squad = std::make_unique<AISquad>();
            AIWaypoint* previous = nullptr;
            for (int w = 0; w < chainLength; ++w) {
                auto waypoint = std::make_unique<AIWaypoint>();
                waypoint->SetPosition({float(s) * 50.0f + float(w % 2) * 0.3f, 0.0f, float(w)});
                if (previous) previous->SetNextWaypoint(waypoint.get());
                previous = waypoint.get();
                if (w < history) squad->SetWaypoint(waypoint.get());
                waypoints.push_back(std::move(waypoint));
            }
            // The chain closes on itself, so that a squad never reaches an end.
            previous->SetNextWaypoint(waypoints[waypoints.size() - size_t(chainLength)].get());
            squad->SetPosition(waypoints[waypoints.size() - size_t(chainLength) + size_t(history - 1)]->GetPosition());
            for (int m = 0; m < AISquad::kMaxMembers; ++m) {
                auto soldier = std::make_unique<AIHuman>();
                squad->AddMember(soldier.get());
                soldier->SetSquadPathSegment(history - 1);
                soldiers.push_back(std::move(soldier));
            }
            squads.push_back(std::move(squad));
        }
    }
    ~Platoons() {
        squads.clear();
        soldiers.clear();
        waypoints.clear();
        GameTime::SetSessionClock(nullptr);
    }
};

void BM_SquadFormationSlots(benchmark::State& state) {
    const int members = int(state.range(0));
    Platoons platoons(members / AISquad::kMaxMembers, int(state.range(1)), int(state.range(1)) + 2);
    double slotTime = 0, floorTime = 0, turnTime = 0;
    float sink = 0;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        for (size_t i = 0; i < platoons.soldiers.size(); ++i) {
            AIHuman* member = platoons.soldiers[i].get();
            Vec3 p;
            float h = 0;
            platoons.squads[i / AISquad::kMaxMembers]->GetFormationSlot(member, p, h, false, false);
            sink += p.x + h;
        }
        slotTime += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (size_t i = 0; i < platoons.soldiers.size(); ++i) {
            const AISquad::FormationRow& row = AISquad::GetFormationRow(AISQUADFORMATION_DIAMOND, int(i % 6));
            Vec3 offset{row.x, row.y, row.z}, p;
            platoons.squads[i / AISquad::kMaxMembers]->LocalToWorld(offset, p);
            sink += p.x;
        }
        turnTime += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (size_t i = 0; i < platoons.soldiers.size(); ++i) {
            const int n = platoons.soldiers[i]->GetSquadMemberId();
            const AISquad::FormationRow& row = AISquad::GetFormationRow(AISQUADFORMATION_DIAMOND, n);
            Vec3 offset{row.x, row.y, row.z}, p;
            platoons.squads[i / AISquad::kMaxMembers]->LocalToWorld(offset, p);
            sink += p.x;
        }
        floorTime += benchdata::ThreadSeconds() - start;
        benchmark::DoNotOptimize(sink);
    }
    const double slots = double(state.iterations()) * double(platoons.soldiers.size());
    state.counters["x_floor"] = floorTime > 0 ? slotTime / floorTime : 0;
    state.counters["x_turn"] = turnTime > 0 ? slotTime / turnTime : 0;
    state.counters["ns_member"] = slots > 0 ? slotTime * 1e9 / slots : 0;
    state.counters["ns_floor"] = slots > 0 ? floorTime * 1e9 / slots : 0;
}

void BM_SquadProcess(benchmark::State& state) {
    const int squads = int(state.range(0));
    Platoons platoons(squads, 2, 400);
    for (auto& squad : platoons.squads) squad->SetMode(AISQUADMODE_MOVING);
    double processTime = 0;
    for (auto _ : state) {
        platoons.clock.Advance();
        const double start = benchdata::ThreadSeconds();
        for (auto& squad : platoons.squads) squad->Process();
        processTime += benchdata::ThreadSeconds() - start;
    }
    const double frames = double(state.iterations()) * double(squads);
    state.counters["ns_squad"] = frames > 0 ? processTime * 1e9 / frames : 0;
}

}  // namespace

BENCHMARK(BM_SquadFormationSlots)->Args({600, 2})->Args({6000, 2})->Args({600, 20})->Args({6000, 20});
BENCHMARK(BM_SquadProcess)->Arg(100)->Arg(1000);
