// Ammunition pickups and the electric fence.
//
// BM_Pickups: 100 to 10,000 supply crates and bundles (half each, one every 20 units on a grid,
// looking at the tuning's intervals; the bundles hold bullets, as the game's do) with four
// players about, standing where no pickup reaches them; each iteration is one frame (1/30 s) of
// every pickup's Process. The floor is what every pickup's frame must do whatever it is: the
// same number of processables that each compare the game time with their next look and, when it
// is due, take each live player of the session's list, measure its distance to their box's
// centre against the tuning's radius and set the next look by the tuning's interval, called the
// same way in the same iterations. Counters: "x_floor" = pickup frame / floor (goal: at most
// 1.5), "x_idle" = pickup frame / processables that do nothing (the earlier floor), "ns_object"
// = the pickup frame per object; flat: "ns_object" at 10,000 at most 1.3 times at 100.
//
// BM_FenceTest: one test of a fence whose posts stand 10 apart among 1,000 soldiers, against the
// floor of one bare segment query (the same collider and mask over the same gap), timed in the
// same iterations. Counter "x_floor" = test / query (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/AIManager.h"
#include "bench/BenchWorld.h"
#include "bench/BenchmarkData.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "game/objects/GameObject.h"
#include "game/objects/GameTime.h"
#include "game/objects/Processable.h"
#include "packages/tuning/TuningDataManager.h"
#include "player/AIAmmoPickups.h"
#include "player/ResourceAmmoPickup.h"
#include "player/weapons/AIElectricFence.h"
#include "player/weapons/AIWeaponHolder.h"
#include "tests/ai/AITestEntity.h"
#include "world/Collider.h"
#include "world/CollisionQuery.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

namespace {

constexpr float kSpacing = 20.0f;

// The earlier floor's object: a processable whose frame does nothing.
class Idle : public GameObject, public Processable {
    PQ_DECLARE_CLASS(Idle)
public:
    void Process() override {}
};

// A player who takes what it is given.
class Taker : public AITestEntity, public AIWeaponHolder {
    PQ_DECLARE_CLASS(Taker)
public:
    Taker() : AITestEntity(AITYPEID_PLAYER) {}
    AIEntity* GetHolderEntity() override { return this; }
    int32_t GetAmmo(int32_t) const override { return 0; }
    int32_t TakeAmmo(int32_t, int32_t) override { return 0; }
    int32_t AddAmmo(int32_t, int32_t amount) override { return amount; }
    void AddWeapon(AIWeapon*) override {}
    AIWeapon* GetWeaponOfType(eAIWeaponType) const override { return nullptr; }
    void TakePendingWeapon(eAIWeaponType) override {}
    void SwitchToWeapon(AIWeapon*) override {}
    bool IsRemotePlayer() const override { return false; }
    bool IsLocalPlayerInMultiplayer() const override { return false; }
};

// The floor's object: a pickup's look without the pickup, at the same point with the same tuning.
class Looker : public GameObject, public Processable {
    PQ_DECLARE_CLASS(Looker)
public:
    Looker(const AABoundingBox& box, int radiusIndex, int intervalIndex)
        : m_Box(box), m_RadiusIndex(radiusIndex), m_IntervalIndex(intervalIndex) {}
    void Process() override {
        const double now = GameTime::GetSessionGameTime();
        if (!(now > m_NextCheckTime)) return;
        const float radius = TuningDataManager::Value(m_RadiusIndex);
        const AIManager* ai = AIManager::GetCurrent();
        // The players found live at the last look live still while nothing has died since.
        const bool nothingDied = ObjectRegistry::DeathCount() == m_LivedAt;
        const Vec3 centre = m_Box.GetCentre();
        for (int i = 0; i < ai->GetPlayerCount(); ++i)
            if (Abstract* live = nothingDied ? ai->GetPlayerEntry(i) : ai->GetPlayer(i))
                if (radius >
                    std::sqrt(Vec3LengthSq(static_cast<Taker*>(live)->GetPosition() - centre)))
                    ++m_InReach;
        m_LivedAt = ObjectRegistry::DeathCount();
        m_NextCheckTime += TuningDataManager::Value(m_IntervalIndex);
    }
    int InReach() const { return m_InReach; }

private:
    AABoundingBox m_Box;
    int m_RadiusIndex, m_IntervalIndex;
    double m_NextCheckTime = 0.0;
    uint64_t m_LivedAt = ~uint64_t{0};
    int m_InReach = 0;
};

// The bench world with the session's AI manager, whose player list the pickups look at.
struct World : benchdata::World {
    AIManager ai;
    explicit World(float extent) : benchdata::World(extent) { AIManager::SetCurrent(&ai); }
    ~World() { AIManager::SetCurrent(nullptr); }
};

void BM_Pickups(benchmark::State& state) {
    const int count = int(state.range(0));
    int side = 1;
    while (side * side < count) ++side;
    const float extent = float(side) * kSpacing * 0.5f + 50.0f;
    World world(extent);
    // What the game's bundles hold: bullets.
    auto* bullets = new ResourceAmmoPickup;
    bullets->GetVariableSet()
        ->FindAs<PQVariableSet>("PickupAmount")
        ->Find("AIAT_BULLET")
        ->FromString("100", false);
    bullets->ReadVariables();
    std::vector<Processable*> pickups, floor, idle;
    for (int i = 0; i < count; ++i) {
        const Vec3 at{float(i % side) * kSpacing - extent + 50.0f, 0, float(i / side) * kSpacing - extent + 50.0f};
        WorldObjectModel* pickup = nullptr;
        if (i % 2) {
            auto* box = new AIAmmoBox;
            pickups.push_back(box);
            pickup = box;
        } else {
            auto* bundle = new AIAmmoBundle(bullets);
            pickups.push_back(bundle);
            pickup = bundle;
        }
        pickup->SetPosition(at);
        pickup->UpdateContext();
        const bool box = i % 2;
        floor.push_back(new Looker(pickup->GetWorldBox(),
                                   box ? AIAmmoBox::kCheckRadius : AIAmmoBundle::kCheckRadius,
                                   box ? AIAmmoBox::kCheckTime : AIAmmoBundle::kCheckTime));
        idle.push_back(new Idle);
    }
    // Four players between the pickups, out of their reach.
    for (int i = 0; i < 4; ++i) {
        auto* player = new Taker;
        player->SetPosition({float(i) * kSpacing + kSpacing * 0.5f - extent + 50.0f, 0, kSpacing * 0.5f - extent + 50.0f});
        player->UpdateContext();
        world.ai.AddPlayer(player);
    }
    double pickupTime = 0, floorTime = 0, idleTime = 0;
    for (auto _ : state) {
        world.clock.Advance();
        double start = benchdata::ThreadSeconds();
        for (Processable* pickup : pickups) pickup->Process();
        pickupTime += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (Processable* object : floor) object->Process();
        floorTime += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (Processable* object : idle) object->Process();
        idleTime += benchdata::ThreadSeconds() - start;
        benchmark::ClobberMemory();
    }
    const double frames = double(state.iterations()) * double(count);
    state.counters["x_floor"] = floorTime > 0 ? pickupTime / floorTime : 0;
    state.counters["x_idle"] = idleTime > 0 ? pickupTime / idleTime : 0;
    state.counters["ns_object"] = frames > 0 ? pickupTime * 1e9 / frames : 0;
    int inReach = 0;
    for (Processable* object : floor) {
        auto* looker = dynamic_cast<Looker*>(object);
        inReach += looker->InReach();
        delete looker;
    }
    // The players stand out of every pickup's reach.
    if (inReach != 0) state.SkipWithError("a player stood in a pickup's reach");
    for (Processable* object : idle) delete dynamic_cast<Idle*>(object);
}

void BM_FenceTest(benchmark::State& state) {
    constexpr int kSoldiers = 1000;
    World world(200.0f);
    auto* post0 = new AIElectricFencePost;
    auto* post1 = new AIElectricFencePost;
    post0->SetPosition({0, 0, 0});
    post1->SetPosition({10, 0, 0});
    post0->UpdateContext();
    post1->UpdateContext();
    auto* fence = new AIElectricFence;
    fence->SetPosts(post0, post1);
    // Soldiers about the ground, none in the gap, so that every test and query walks the
    // same candidates and strikes nothing.
    benchdata::ScatterSoldiers(kSoldiers, 190.0f, [](Vec3& at) {
        if (at.z > -3.0f && at.z < 3.0f) at.z += 6.0f;
    });
    double testTime = 0, floorTime = 0;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        benchmark::DoNotOptimize(fence->RunTest());
        testTime += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        Collider collider;
        collider.m_Query.Set({0, 3.5f, 0}, {10, 3.5f, 0}, 0.0f, 1.0f, 1.0f, 1.0f);
        collider.m_Query.m_TypeMask = COLTYPE_EFENCE;
        benchmark::DoNotOptimize(WorldQueryManager::Instance().Collide(collider, post0));
        floorTime += benchdata::ThreadSeconds() - start;
    }
    state.counters["x_floor"] = floorTime > 0 ? testTime / floorTime : 0;
}

}  // namespace

BENCHMARK(BM_Pickups)->ArgName("objects")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FenceTest)->Unit(benchmark::kMicrosecond);
