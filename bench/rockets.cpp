// The rockets' per-frame cost and the rocket launcher's lock-on sweep.
//
// Numbers shown:
// - BM_HomingRocketFrames/N "per_rocket" (seconds): one frame of N locked rockets (N from 100 to
//   10000), each circling its own target in a field that grows with N, over N: each rocket's
//   frame is its turn towards its target, its move and one path ray. Reported: its growth with
//   N is judged against the floor's below, timed in one run.
// - BM_HomingRocketOverRay/N "ratio": the same frames over the floor of what every locked
//   rocket's frame must do: its turn (the target's point taken into the rocket's frame, the
//   turn's limit, the two wobble sines, the rotation times the frame, the frame repaired, the
//   velocity and the end point: the same arithmetic on the same numbers, on a plain matrix),
//   the path ray from the turn's end point (one WorldQueryManager::Collide; it waits for the
//   turn, as the rocket's does), and its move, a plain model object moved from the rocket's
//   frame before the update to the turned one (the matrix-changed notification: the world box
//   and the filing in the zones), timed in interleaved passes in the same run, the two taking
//   turns at going first; the goal is at most 1.3. "over_move": the same frames over the ray
//   and the move alone (the earlier floor, goal 1.5: it left out the turn, a chain of
//   dependent roots, divisions and sines that takes about as long as the ray), "over_ray": over
//   the bare rays alone (the first floor). Above 100 rockets the same frames of 100 are timed
//   after the large swarm in the same process: "per_rocket_over_100" is the frame's growth,
//   "floor_over_100" the floor's (turn, ray and move), "move_over_100" that of the ray and the
//   move alone and "ray_over_100" the bare ray's. The floor grows with N too (10000 rockets,
//   their targets and zones do not fit in the caches, and every rocket's first touch of its
//   blocks goes to memory), and no frame can grow less than the reads it must make, so flat is
//   "growth_over_floor" (the frame's growth over the floor's) at most 1.3; "growth_over_move"
//   and "growth_over_ray" are the same over the two lesser floors'. Both swarms check that the
//   floor's turned frame is the rocket's own, bit for bit.
// - BM_LockOnSweep/N "per_candidate" (seconds) and "ratio": one sweep of a launcher held in its
//   lock-on mode over N bugs standing under its aim ray (10 to 10000), over N, and the sweep
//   over the bare candidate list it asks for (WorldQueryManager::GenerateObjectList of the ray's
//   box), in interleaved passes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "ai/AIEntity.h"
#include "ai/AIEntityGeometry.h"
#include "bench/BenchmarkData.h"
#include "bench/WeaponBench.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "models/WorldObjectModel.h"
#include "player/weapons/AIMissileRocket.h"
#include "player/weapons/AIWeaponRocket.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/CollisionQuery.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectContextGroup.h"
#include "world/WorldQueryManager.h"

namespace {

using benchdata::ThreadSeconds;

long double g_Seconds = 0;
long double Stopwatch() { return g_Seconds; }

class Bug : public AIEntity {
    PQ_DECLARE_CLASS(Bug)
public:
    bool IsA(eAITypeID type) const override { return type == AITYPEID_BUG || type == AITYPEID_ENTITY; }
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}
    void OnNetApplyDamage(float) override {}
};

// Bugs answer for their kind.
class KindsHost : public ColliderHost {
public:
    bool IsA(WorldObject* object, int type) override {
        auto* entity = dynamic_cast<AIEntity*>(object);
        return entity && entity->IsA(eAITypeID(type));
    }
    float GetTargetPriority(WorldObject*, WorldObject*) override { return 0.0f; }
    Vec3 GetTargetPoint(WorldObject* entity) override { return entity->GetWorldBox().GetCentre(); }
    bool IsSinglePlayer() override { return true; }
    bool GetPlayerPosition(Vec3&) override { return false; }
    double GetGameTime() override { return GameTime::GetSessionGameTime(); }
    void StartCameraShake(double, double, const Vec3&) override {}
    float Random() override { return 0.5f; }
    void RailGunHitEffect(const Vec3&, const Vec3&) override {}
};

// A field of 40 m squares (a tree of zones, each split in four), the clock and the object list.
struct Field {
    static void Split(WorldObjectContext* parent, float x, float z, float side) {
        if (side <= 40.0f) return;
        const float half = side * 0.5f;
        for (int i = 0; i < 4; ++i) {
            const float cx = x + half * float(i % 2), cz = z + half * float(i / 2);
            auto* zone = new WorldObjectContext;
            AABoundingBox box;
            box.Set({cx, -50, cz}, {cx + half, 50, cz + half});
            zone->GetWorldBox() = box;
            parent->AddChild(zone);
            Split(zone, cx, cz, half);
        }
    }
    explicit Field(float half) : half(half) {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameObjectList::SetCurrent(&objects);
        GameTime::SetRealTimeSource(&Stopwatch);
        g_Seconds = 0;
        clock.Reset(0.0);
        clock.SetPaused(false);
        GameTime::SetSessionClock(&clock);
        previousHost = GetColliderHost();
        SetColliderHost(&host);
        AABoundingBox world;
        world.Set({-half - 40, -50, -half - 40}, {half + 40, 50, half + 40});
        root = new WorldObjectContext;
        root->GetWorldBox() = world;
        WorldObjectContext::SetRoot(root);
        Split(root, -half, -half, 2.0f * half);
        // The rockets fly by their tuning for the whole run: no lifetime ends them.
        AIMissileRocket::AddClassUser();
        RocketTuning tuning = AIMissileRocket::GetTuning();
        tuning.lockedLifeTime = tuning.nolockLifeTime = 1.0e9f;
        AIMissileRocket::SetTuning(tuning);
    }
    ~Field() {
        AIMissileRocket::RemoveClassUser();
        SetColliderHost(previousHost);
        WorldObjectContextGroup::DeleteAll();
        root->DeleteAllObjects();
        delete root;
        WorldObjectContext::SetRoot(nullptr);
        WorldQueryManager::DestroyInstance();
        EventQueue::DestroyInstance();
        objects.DestroyAll();
        GameTime::SetSessionClock(nullptr);
        GameTime::SetRealTimeSource(nullptr);
        GameObjectList::SetCurrent(nullptr);
    }
    Bug* Stand(const Vec3& at) {
        auto* bug = new Bug;
        AABoundingBox box;
        box.Set({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
        bug->SetModelBox(box);
        bug->SetPosition(at);
        bug->UpdateContext();
        bug->SetActive(true);
        bug->SetTargettable(true);
        bug->RegisterAsTarget();
        return bug;
    }
    void Tick() {
        g_Seconds += 1.0L / 30.0L;
        clock.Advance();
    }
    float half;
    GameObjectList objects;
    GameTime clock;
    WorldObjectContext* root = nullptr;
    KindsHost host;
    ColliderHost* previousHost = nullptr;
};

// N rockets, each locked on a bug at the centre of its own square and launched past it, so that
// it keeps circling there.
struct Swarm : Field {
    static float HalfFor(int count) {
        float h = 40.0f;
        while ((2.0f * h / 40.0f) * (2.0f * h / 40.0f) < float(count) / 4.0f) h *= 2.0f;
        return h;
    }
    explicit Swarm(int count) : Field(HalfFor(count)) {
        std::mt19937 rng(9);
        const int cells = int(2.0f * half / 40.0f);
        std::uniform_int_distribution<int> cell(0, cells - 1);
        for (int i = 0; i < count; ++i) {
            const Vec3 centre{-half + 40.0f * float(cell(rng)) + 20.0f, 10.0f, -half + 40.0f * float(cell(rng)) + 20.0f};
            AIRocketTargetInfo target;
            target.SetTarget(Stand(centre));
            target.SetPointIndex(0);
            auto* rocket = new AIMissileRocket;
            rocket->Launch(centre + Vec3{-10.0f, 0.0f, 0.0f}, {0, 0, 1}, nullptr, target);
            rockets.push_back(rocket);
        }
        // A second of flight: every rocket has found its circle.
        for (int frame = 0; frame < 30; ++frame) Frame();
    }
    void Frame() {
        Tick();
        for (AIMissileRocket* rocket : rockets) rocket->Process();
    }
    std::vector<AIMissileRocket*> rockets;
};

void BM_HomingRocketFrames(benchmark::State& state) {
    Swarm swarm(int(state.range(0)));
    for (auto _ : state) swarm.Frame();
    state.counters["per_rocket"] = benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HomingRocketFrames)->Arg(100)->Arg(1000)->Arg(10000)->MinTime(0.5)->Unit(benchmark::kMillisecond);

// Seconds per rocket-frame of the frames, of the floor (the turns, the rays and the moves), of
// the rays and the moves alone and of the bare rays, over as many frames as `more` allows;
// `differs` if a floor's turn was not the rocket's own.
struct RocketTimes {
    double frame = 0.0, floor = 0.0, move = 0.0, ray = 0.0;
    bool differs = false;
};

template <class More>
RocketTimes TimeRockets(int rocketCount, More more) {
    Swarm swarm(rocketCount);
    const size_t count = swarm.rockets.size();
    // Each rocket's follower, a plain model object: the floor moves it from the rocket's frame
    // before its last update to the frame after, through the same zones.
    std::vector<WorldObjectModel*> followers;
    for (AIMissileRocket* rocket : swarm.rockets) {
        auto* follower = new WorldObjectModel;
        follower->SetMatrix(rocket->GetMatrix());
        follower->UpdateContext();
        followers.push_back(follower);
    }
    std::vector<Matrix44> before(count), after(count), turned(count);
    double frameSeconds = 0.0, floorSeconds = 0.0, moveSeconds = 0.0, raySeconds = 0.0;
    bool differs = false;
    const RocketTuning& tuning = AIMissileRocket::GetTuning();
    // The last update's turn of rocket i, from its frame before the update, to the frame with
    // its end point.
    auto turn = [&](size_t i) {
        const AIMissileRocket& rocket = *swarm.rockets[i];
        const Matrix44& m = before[i];
        const float dt = float(GameTime::GetSessionStep());
        const float time = rocket.GetTime();
        const AIRocketTargetInfo& target = rocket.GetTargetInfo();
        Vec3 local;
        InverseTransformPoint(target.GetTarget()->GetRocketTargetPoint(target.GetPointIndex()), m, local);
        const Vec3 n = Vec3Normalize(local);
        const float a = std::max(0.0f, 1.0f - time / tuning.lockedLifeTime);
        const float k = (1.0f - a * a) * tuning.turnRate * dt;
        float yaw = n.x, pitch = -n.y;
        const float asked = std::sqrt(n.x * n.x + n.y * n.y);
        if (asked > k) {
            yaw *= k / asked;
            pitch *= k / asked;
        }
        const float f = tuning.weaveFrequency, wobble = f * tuning.weaveAngle * dt;
        pitch += std::sin(6.2831855f * (f * time + rocket.GetStartWeaveX())) * wobble;
        yaw += std::sin(6.2831855f * (f * time + rocket.GetStartWeaveY())) * wobble;
        Matrix44 frame = MatrixMultiply(MatrixRotationYawPitchRoll(yaw, pitch, 0.0f), m);
        MatrixOrthogonalise(frame);
        const Vec3 velocity = (aigeometry::Row(m, 2) + aigeometry::Row(frame, 2)) * (0.5f * tuning.lockedSpeed);
        aigeometry::SetRow(frame, 3, aigeometry::Row(m, 3) + velocity * dt);
        return frame;
    };
    auto ray = [&](size_t i, const Vec3& to) {
        Collider collider;
        collider.m_Query.Set(aigeometry::Row(before[i], 3), to, 0.0f, 1.0f, 1.0f, 1.0f);
        collider.m_Query.m_TypeMask = COLTYPE_OBJECT;
        benchmark::DoNotOptimize(WorldQueryManager::Instance().Collide(collider, nullptr));
    };
    // A ray from where the rocket stood to where it stands (the floors run before the next
    // update), read from the rocket as its own update reads it.
    auto rays = [&] {
        for (size_t i = 0; i < count; ++i) ray(i, swarm.rockets[i]->GetPosition());
    };
    // The floors of the last update: the followers stand at its start (untimed), then each
    // turn, its ray and its move; the rays and the moves; the rays alone.
    auto floors = [&] {
        for (size_t i = 0; i < count; ++i) followers[i]->SetMatrix(before[i]);
        double t0 = ThreadSeconds();
        for (size_t i = 0; i < count; ++i) {
            turned[i] = turn(i);
            ray(i, aigeometry::Row(turned[i], 3));
            followers[i]->SetMatrix(turned[i]);
        }
        floorSeconds += ThreadSeconds() - t0;
        // The floor's turn is the rocket's own answer, or the floor measured other work.
        for (size_t i = 0; i < count; ++i) differs = differs || std::memcmp(&turned[i], &after[i], sizeof(Matrix44)) != 0;
        for (size_t i = 0; i < count; ++i) followers[i]->SetMatrix(before[i]);
        t0 = ThreadSeconds();
        rays();
        for (size_t i = 0; i < count; ++i) followers[i]->SetMatrix(after[i]);
        moveSeconds += ThreadSeconds() - t0;
        t0 = ThreadSeconds();
        rays();
        raySeconds += ThreadSeconds() - t0;
    };
    // The frames and the floors take turns at going first: the second walk over the same zones
    // finds them in the caches.
    bool floorsFirst = false;
    double frames = 0.0;
    while (more()) {
        if (floorsFirst) floors();
        for (size_t i = 0; i < count; ++i) before[i] = swarm.rockets[i]->GetMatrix();
        const double t0 = ThreadSeconds();
        swarm.Frame();
        frameSeconds += ThreadSeconds() - t0;
        for (size_t i = 0; i < count; ++i) after[i] = swarm.rockets[i]->GetMatrix();
        if (!floorsFirst) floors();
        floorsFirst = !floorsFirst;
        frames += 1.0;
    }
    const double rocketFrames = frames * double(count);
    if (rocketFrames <= 0.0) {
        RocketTimes none;
        none.differs = differs;
        return none;
    }
    return {frameSeconds / rocketFrames, floorSeconds / rocketFrames, moveSeconds / rocketFrames,
            raySeconds / rocketFrames, differs};
}

void BM_HomingRocketOverRay(benchmark::State& state) {
    const int count = int(state.range(0));
    const RocketTimes times = TimeRockets(count, [&state] { return state.KeepRunning(); });
    if (times.differs) {
        state.SkipWithError("the floor's turn is not the rocket's");
        return;
    }
    state.counters["ratio"] = times.floor > 0.0 ? times.frame / times.floor : 0.0;
    state.counters["over_move"] = times.move > 0.0 ? times.frame / times.move : 0.0;
    state.counters["over_ray"] = times.ray > 0.0 ? times.frame / times.ray : 0.0;
    if (count <= 100) return;
    // The growth from 100 rockets, the 100 timed after the large swarm in the same process: the
    // floor grows too (more rockets and zones than the caches hold), and no frame can grow less
    // than the reads it must make, so the frame's growth is judged over the floor's.
    int left = 400;
    const RocketTimes small = TimeRockets(100, [&left] { return left-- > 0; });
    if (small.differs) {
        state.SkipWithError("the floor's turn is not the rocket's");
        return;
    }
    if (small.frame <= 0.0 || small.floor <= 0.0 || small.move <= 0.0 || small.ray <= 0.0) return;
    const double growth = times.frame / small.frame;
    benchdata::GrowthOverFloor(state, "per_rocket_over_100", growth, times.floor / small.floor);
    state.counters["move_over_100"] = times.move / small.move;
    state.counters["ray_over_100"] = times.ray / small.ray;
    state.counters["growth_over_move"] = growth / (times.move / small.move);
    state.counters["growth_over_ray"] = growth / (times.ray / small.ray);
}
BENCHMARK(BM_HomingRocketOverRay)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// N bugs under a launcher's aim ray, the launcher held in its lock-on mode with one lock slot,
// so that each sweep searches once and finds no zone (the bugs have none): the sweep's own cost
// over its candidates.
void BM_LockOnSweep(benchmark::State& state) {
    const int count = int(state.range(0));
    Field field(80.0f);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> along(2.0f, 99.0f), aside(-0.4f, 0.4f);
    for (int i = 0; i < count; ++i) field.Stand({aside(rng), 10.0f + aside(rng), along(rng)});
    auto* holder = new weaponbench::Soldier;
    auto* launcher = new AIWeaponRocket;
    RocketLauncherTuning tuning = AIWeaponRocket::GetTuning();
    tuning.maxNumber = 1;
    AIWeaponRocket::SetTuning(tuning);
    launcher->BuildCollidables();
    launcher->SetPosition({0, 10, 0});
    launcher->SetOwner(holder, false);
    launcher->SetMode(AIWEAPMODE_INHAND2);
    launcher->SetDesiredMode(AIWEAPMODE_FIRE2);
    CollisionQuery query;
    query.Set({0, 10, 1}, {0, 10, 100}, 0.0f, 1.0f, 1.0f, 1.0f);
    std::vector<WorldObject*> candidates;
    double sweepSeconds = 0.0, listSeconds = 0.0;
    for (auto _ : state) {
        double t0 = ThreadSeconds();
        launcher->UpdateLockOn(0.0);
        sweepSeconds += ThreadSeconds() - t0;
        t0 = ThreadSeconds();
        candidates.clear();
        WorldQueryManager::Instance().GenerateObjectList(candidates, query.m_SweptBox, AITYPEID_BUG);
        benchmark::DoNotOptimize(candidates.data());
        listSeconds += ThreadSeconds() - t0;
    }
    state.counters["per_candidate"] = benchmark::Counter(double(state.iterations()) * double(count),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ratio"] = listSeconds > 0.0 ? sweepSeconds / listSeconds : 0.0;
    state.counters["candidates"] = double(candidates.size());
    AIWeaponRocket::SetTuning(RocketLauncherTuning::Read());
    delete launcher;
}
BENCHMARK(BM_LockOnSweep)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
