// A trigger box watching 10 to 1,000 AI entities that walk in and out of it: each frame a third
// of them cross its side, and the box's check (AITriggerBox::Check, with an entering, an exiting
// and an intersect trigger whose filter refuses everyone) runs. The floor is the work every check
// must do by its rules, written plainly: the box query (WorldQueryManager::Collide with a
// ColliderGenerateList over the same box); for each object it finds, the inside test (is it an
// AI entity, and is its movement mode below dying); the entering and the exiting entities, by
// one flat table of the last check's entities (nothing dies in this run, so no entity needs a
// look-up in the registry); each entering, exiting and inside entity offered to its list's one
// trigger, whose filter reads the entity's member id; and the inside entities kept for the next
// check. Timed in every iteration of the same run, the passes taking turns at going first.
// Counters: "x_floor" = check / floor, "x_inside" = check / the query and the inside test alone,
// "x_query" = check / the query alone (the two earlier floors, timed in the same iterations),
// "ns_entity" = the check per entity.
//
// Second benchmark: the same for 10 and for 1,000 entities in one run; "x_linear" = the check
// per entity at 1,000 / at 10 (the entering and exiting sets are no quadratic search).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ai/AIEntity.h"
#include "ai/AITrigger.h"
#include "ai/AITriggerBox.h"
#include "bench/BenchmarkData.h"
#include "core/KeptCast.h"
#include "core/ObjectRegistry.h"
#include "core/PointerSet.h"
#include "game/objects/GameTime.h"
#include "world/Collidable.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

namespace {

class Walker : public AIEntity {
    PQ_DECLARE_CLASS(Walker)
public:
    bool IsA(eAITypeID type) const override { return type == AITYPEID_ENTITY; }
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}
};

// A member id no walker has.
constexpr int kRefusedId = 99;

class Crowd {
public:
    explicit Crowd(int count) {
        root = new WorldObjectContext;
        AABoundingBox world;
        world.Set({-1000, -1000, -1000}, {1000, 1000, 1000});
        root->GetWorldBox() = world;
        WorldObjectContext::SetRoot(root);
        AABoundingBox body;
        body.Set({-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f});
        for (int i = 0; i < count; ++i) {
            auto* walker = new Walker;
            walker->SetModelBox(body);
            walker->GetCollisionInfo().SetCollidable(0, COLLIDABLE_BOUNDINGBOX, 1.0f);
            walker->AddToContext(root);
            walker->SetPosition(Place(i, 0));
            walkers.push_back(walker);
        }
        // The box covers x from -50 to 50; the crowd stands from -100 to 100.
        box = new AITriggerBox;
        box->SetBox({-50, -10, -50}, {50, 10, 50});
        box->SetCheckTime(0.0);
        for (auto list : {AITriggerBox::LIST_ENTERING, AITriggerBox::LIST_EXITING, AITriggerBox::LIST_INTERSECT}) {
            auto* trigger = new AITrigger;
            trigger->SetMemberIdFilter(kRefusedId);  // refuses everyone: the check alone is timed
            box->AddTrigger(list, trigger);
            triggers.push_back(trigger);
        }
        box->BuildCollidables();
        box->StartInPlay();
        floor.m_Query.m_SweptBox = box->GetWorldBox();
    }
    ~Crowd() {
        delete box;
        for (AITrigger* trigger : triggers) delete trigger;
        for (Walker* walker : walkers) delete walker;
        WorldObjectContext::SetRoot(nullptr);
        delete root;
    }
    // Walker i's place at frame f: every third walker crosses the box's side, in and out.
    static Vec3 Place(int i, int frame) {
        const float x = float((i * 37) % 200 - 100) + 0.25f;
        const bool crossing = i % 3 == frame % 3;
        return {crossing ? (x < 0 ? x + 100.0f : x - 100.0f) : x, 0.0f, float((i * 13) % 90 - 45)};
    }
    // Times of one pass each: the check, the floor, the query and inside test, the query.
    struct Times {
        double check = 0, floor = 0, inside = 0, query = 0;
    };
    void Frame(int frame, Times& times) {
        for (size_t i = 0; i < walkers.size(); ++i) walkers[i]->SetPosition(Place(int(i), frame));
        // The check and the floors take turns at going first: the second walk over the same
        // boxes finds them in the caches.
        const int first = frame % 4;
        for (int pass = 0; pass < 4; ++pass) {
            const int which = (first + pass) % 4;
            const double start = benchdata::ThreadSeconds();
            if (which == 0) {
                box->Check();
                times.check += benchdata::ThreadSeconds() - start;
                continue;
            }
            WorldQueryManager::Instance().Collide(floor, nullptr);
            if (which != 3) {
                inside.clear();
                for (WorldObject* object : floor.m_Objects) {
                    auto* entity = KeptCast<AIEntity>(object);
                    if (entity && entity->GetMode() < AIMODE_DYING) inside.push_back(entity);
                }
                benchmark::DoNotOptimize(inside.data());
            }
            if (which == 1) Offer();
            benchmark::DoNotOptimize(floor.m_Objects.data());
            floor.m_Objects.clear();
            (which == 1   ? times.floor
             : which == 2 ? times.inside
                          : times.query) += benchdata::ThreadSeconds() - start;
        }
    }
    // The floor's entering and exiting entities, each offered with the inside ones to a filter
    // of the member id; the inside entities are the next check's last.
    void Offer() {
        for (AIEntity* entity : last) matching.Insert(entity);
        for (AIEntity* entity : inside)
            if (!matching.Erase(entity)) offered += entity->GetMemberId() == kRefusedId;
        for (AIEntity* entity : last)
            if (matching.Erase(entity)) offered += entity->GetMemberId() == kRefusedId;
        for (AIEntity* entity : inside) offered += entity->GetMemberId() == kRefusedId;
        last.swap(inside);
        benchmark::DoNotOptimize(offered);
    }

    WorldObjectContext* root = nullptr;
    std::vector<Walker*> walkers;
    std::vector<AITrigger*> triggers;
    AITriggerBox* box = nullptr;
    ColliderGenerateList floor;
    std::vector<AIEntity*> inside, last;
    PointerSet<AIEntity> matching;
    int offered = 0;
};

void BM_TriggerBox(benchmark::State& state) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    Crowd crowd(int(state.range(0)));
    Crowd::Times times;
    int frame = 0;
    for (auto _ : state) crowd.Frame(++frame, times);
    const double checks = double(state.iterations()) * double(state.range(0));
    state.counters["x_floor"] = times.floor > 0 ? times.check / times.floor : 0;
    state.counters["x_inside"] = times.inside > 0 ? times.check / times.inside : 0;
    state.counters["x_query"] = times.query > 0 ? times.check / times.query : 0;
    state.counters["ns_entity"] = checks > 0 ? times.check * 1e9 / checks : 0;
    // The floor's filter refuses everyone, as the box's triggers do.
    if (crowd.offered != 0) state.SkipWithError("a walker had the refused member id");
}

void BM_TriggerBoxLinear(benchmark::State& state) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    Crowd::Times few, many;
    int frame = 0;
    // One crowd at a time: the world has one root.
    {
        Crowd crowd(10);
        for (auto _ : state) crowd.Frame(++frame, few);
    }
    const auto iterations = state.iterations();
    {
        Crowd crowd(1000);
        for (benchmark::IterationCount i = 0; i < iterations; ++i) crowd.Frame(++frame, many);
    }
    state.counters["x_linear"] = few.check > 0 ? many.check / (few.check * 100.0) : 0;
    state.counters["x_floor_1000"] = many.floor > 0 ? many.check / many.floor : 0;
}

}  // namespace

BENCHMARK(BM_TriggerBox)->ArgName("entities")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriggerBoxLinear)->Unit(benchmark::kMillisecond);
