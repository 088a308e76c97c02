// Objectives at scale: a Main phase running 1 to 1,000 sub-objectives, each with an action that
// keeps running, and the HUD's eight objective markers placed once a frame.
//
// Ratios shown:
// - BM_MainPhase's "ratio_over_work": one sub-objective's frame inside the objective's Main step
//   (the live checks of the sub-objective and its action, its marker's rule, the action's
//   Process) over a floor doing that same work directly on plain records, timed in the same
//   iterations: the objective's step through its phase, then per sub-objective a one-compare
//   live check (a script may delete it), its own virtual step, the rule of a position marker
//   hidden when the player is there (its released flag, then the first player asked for), the
//   running action's live check and complete flag, and the action's virtual Process. Goal: at
//   most 2, flat in the count ("ns_per_sub_frame" at 1,000 at most 1.3 times at 1). Its "ratio"
//   is the same frame over a bare virtual Process call on the same actions, the floor it was
//   first judged by: that floor leaves out the sub-objective's own step, its marker rule and
//   both live checks, which every frame of the game makes.
// - BM_Markers' "ratio_over_work": the eight markers' Update (bearing, radar blip, projection,
//   the edge rule and the three overlays) over a floor doing that same work on plain records,
//   in the same iterations: the display's viewport and the camera's world-to-screen product
//   once a pass, then per marker the offset from the player, its length and flat length, both
//   flat directions normalised, the arc cosine of their product and its side, the radar radius
//   and the blip's sine and cosine, the projection through the product, the on-screen test and
//   edge rule, and the arrow's place and turn, the text's place and its whole number. Goal: at
//   most 2. Its "ratio" is over eight projections of the same positions alone, the floor it
//   was first judged by: that floor leaves out the bearing, the radar and the edge rule, which
//   every marker's update must make.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/BenchmarkData.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "game/objects/PackageManager.h"
#include "objectives/Objective.h"
#include "objectives/ObjectiveAction.h"
#include "objectives/ObjectiveManager.h"
#include "objectives/ObjectiveStates.h"
#include "objectives/SubObjective.h"
#include "platform/math/Math.h"
#include "render/scene/RenCamera.h"
#include "render/screen/ScreenSprite.h"
#include "render/screen/TextElement.h"
#include "ui/hud/HUDBar.h"
#include "ui/hud/HUDManager.h"
#include "ui/hud/ObjectiveMarker.h"

namespace {

// An action that never finishes, with a little work of its own.
class Holding : public ObjectiveAction {
    PQ_DECLARE_CLASS(Holding)
public:
    bool Process() override {
        ++m_Steps;
        return true;
    }
    int64_t m_Steps = 0;
};

// One objective in its Main phase with that many sub-objectives; cleared afterwards.
class Scene {
public:
    explicit Scene(int count) {
        GameTime::SetSessionClock(&m_Clock);
        m_Clock.Reset(0.0);
        HUDManager::Instance().CreateMarkers();
        std::vector<SubObjective*> subs;
        for (int i = 0; i < count; ++i) {
            auto* action = new Holding;
            m_Actions.push_back(action);
            auto* sub = new SubObjective;
            sub->SetPosition(Vec3{float(i % 40), 0.0f, float(i / 40)});
            sub->SetActions(std::vector<ObjectiveAction*>{action});
            subs.push_back(sub);
        }
        m_Subs = subs;
        m_Objective = new Objective;
        m_Objective->SetSubObjectives(subs);
        ObjectiveManager& manager = ObjectiveManager::Instance();
        manager.OrderObjectives();
        manager.ResetCurrentObjective();
        manager.Initialise();  // Preamble to Main: every sub-objective triggered
    }
    ~Scene() {
        delete m_Objective;
        for (SubObjective* sub : m_Subs) delete sub;
        for (Holding* action : m_Actions) delete action;
        ObjectiveManager::DestroyInstance();
        HUDManager::DestroyInstance();
        GameTime::SetSessionClock(nullptr);
        PackageManager::DestroyInstance();
    }

    GameTime m_Clock{true};
    Objective* m_Objective = nullptr;
    std::vector<SubObjective*> m_Subs;
    std::vector<Holding*> m_Actions;
};

// The floor of a Main frame: the same steps on plain records, without the engine's classes.
// Nothing sets the first-player hook here, as nothing does in the scene above.
std::function<WorldObject*()> g_FirstPlayerHook;

[[gnu::noinline]] WorldObject* FloorFirstPlayer() {
    return g_FirstPlayerHook ? g_FirstPlayerHook() : nullptr;
}

// A kept pointer checked afresh only after some object has died.
template <class T>
struct FloorCheck {
    const void* raw = nullptr;
    T* live = nullptr;
    uint64_t checkedAt = ~uint64_t{0};
    T* Get() {
        if (ObjectRegistry::DeathCount() != checkedAt) {
            live = ObjectRegistry::Instance().FindLiveAs<T>(raw);
            checkedAt = ObjectRegistry::DeathCount();
        }
        return live;
    }
};

class FloorStep {
public:
    virtual ~FloorStep() = default;
    virtual bool Process() = 0;
};

// A sub-objective with one running action and a world-position marker hidden when the player
// is there: the empty-list test, the marker's kind, its released flag, the player asked for,
// the running action's place, live check and complete flag, and the action's Process.
class FloorSub final : public FloorStep {
public:
    bool Process() override {
        if (m_ActionCount == 0) return false;
        if (m_Kind == POSITIONTARGET_WORLDPOSITION && !m_Released && m_HideWhenThere &&
            FloorFirstPlayer())
            m_Released = true;
        if (m_ActionPosition >= m_ActionCount) return false;
        ObjectiveAction* action = m_Action.Get();
        if (!action || action->IsComplete()) return false;
        return action->Process();
    }
    FloorCheck<ObjectiveAction> m_Action;
    size_t m_ActionCount = 1;
    size_t m_ActionPosition = 0;
    ePositionTarget m_Kind = POSITIONTARGET_WORLDPOSITION;
    bool m_Released = false;
    bool m_HideWhenThere = true;
};

// Another kind of step, as a level has sub-objectives of more than one class: the floor's calls
// through the base stay virtual calls, as the objective's are, and are not made direct.
class FloorIdleStep final : public FloorStep {
public:
    bool Process() override { return false; }
};

class FloorObjective;
class FloorPhase {
public:
    virtual ~FloorPhase() = default;
    virtual bool Process(FloorObjective& objective) = 0;
};

class FloorObjective {
public:
    bool Process() { return m_Phase->Process(*this); }
    bool Main() {
        bool running = false;
        for (size_t i = 0; i < m_Subs.size(); ++i)
            if (m_Checks[i].Get() && m_Subs[i]->Process()) running = true;
        return running;
    }
    FloorPhase* m_Phase = nullptr;
    std::vector<FloorStep*> m_Subs;
    // The live checks of the scene's sub-objectives, standing in for the records'.
    std::vector<FloorCheck<SubObjective>> m_Checks;
};

class FloorMain final : public FloorPhase {
public:
    bool Process(FloorObjective& objective) override {
        objective.Main();
        return true;
    }
};

// Another phase, for the same reason as the idle step.
class FloorEnded final : public FloorPhase {
public:
    bool Process(FloorObjective&) override { return false; }
};

// Another action, so that the floor's call of an action's Process stays a virtual call, as the
// sub-objective's is.
class Idle : public ObjectiveAction {
    PQ_DECLARE_CLASS(Idle)
public:
    bool Process() override { return false; }
};

void BM_MainPhase(benchmark::State& state) {
    const int count = int(state.range(0));
    Scene scene(count);
    if (scene.m_Objective->GetState() != ObjectiveState_Main::Instance()) {
        state.SkipWithError("the objective is not in its Main phase");
        return;
    }
    std::vector<ObjectiveAction*> bare(scene.m_Actions.begin(), scene.m_Actions.end());
    FloorMain floorMain;
    FloorObjective floorObjective;
    floorObjective.m_Phase = &floorMain;
    std::vector<std::unique_ptr<FloorSub>> floorSubs;
    for (int i = 0; i < count; ++i) {
        floorSubs.push_back(std::make_unique<FloorSub>());
        floorSubs.back()->m_Action.raw = scene.m_Actions[size_t(i)];
        floorObjective.m_Subs.push_back(floorSubs.back().get());
        floorObjective.m_Checks.push_back(FloorCheck<SubObjective>{scene.m_Subs[size_t(i)]});
    }
    FloorObjective* floorPointer = &floorObjective;
    // The other kinds are made, as a level makes them, and take no part.
    FloorIdleStep idleStep;
    FloorEnded ended;
    Idle idle;
    benchmark::DoNotOptimize(&idleStep);
    benchmark::DoNotOptimize(&ended);
    benchmark::DoNotOptimize(&idle);
    const int repeats = std::max(1, 100000 / count);
    double main = 0, floor = 0, work = 0;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        for (int r = 0; r < repeats; ++r) benchmark::DoNotOptimize(scene.m_Objective->Process());
        main += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (int r = 0; r < repeats; ++r)
            for (ObjectiveAction* action : bare) {
                benchmark::DoNotOptimize(action);
                benchmark::DoNotOptimize(action->Process());
            }
        floor += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (int r = 0; r < repeats; ++r) {
            benchmark::DoNotOptimize(floorPointer);
            benchmark::DoNotOptimize(floorPointer->Process());
        }
        work += benchdata::ThreadSeconds() - start;
    }
    const double frames = double(state.iterations()) * repeats * count;
    state.counters["ns_per_sub_frame"] = main / frames * 1e9;
    state.counters["ns_per_bare_process"] = floor / frames * 1e9;
    state.counters["ns_per_floor_frame"] = work / frames * 1e9;
    state.counters["ratio"] = main / floor;
    state.counters["ratio_over_work"] = main / work;
}
BENCHMARK(BM_MainPhase)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Eight markers around a player at the origin looking along +z: some on screen, some off to the
// sides, behind, above and below.
// The floor of a marker pass: the same steps on plain records, without the overlays.
struct FloorMarker {
    Vec3 position;
    float arrowX = 0, arrowY = 0, rotation = 0, textY = 0, blipX = 0, blipY = 0;
    int32_t number = 0;
};

[[gnu::noinline]] void FloorMarkerPass(FloorMarker (&records)[8], const HUDPlayerView& player,
                                       const RenCamera& camera) {
    const ProjectViewport screen = DisplayProjectViewport();
    const Matrix44 product = MatrixIdentity() * camera.GetView() * camera.GetProjection();
    const HUDScreenRect& area = HUDScreenBounds;
    float leftStack = ObjectiveMarker::kEdgeStackStart, rightStack = ObjectiveMarker::kEdgeStackStart;
    for (FloorMarker& r : records) {
        const Vec3 d = r.position - player.position;
        const float distance = Vec3Length(d);
        const float flatSq = d.x * d.x + d.z * d.z;
        const Vec3 h = Vec3Normalize(Vec3{d.x, 0.0f, d.z});
        const Vec3 f = Vec3Normalize(Vec3{player.facing.x, 0.0f, player.facing.z});
        float angle = Vec3Dot(h, h) > 0.0f && Vec3Dot(f, f) > 0.0f
                          ? std::acos(std::clamp(Vec3Dot(h, f), -1.0f, 1.0f))
                          : 0.0f;
        if (d.x * f.z - d.z * f.x < 0.0f) angle = -angle;
        const float radius = flatSq < ObjectiveMarker::kRadarRange * ObjectiveMarker::kRadarRange
                                 ? std::sqrt(flatSq) * ObjectiveMarker::kRadarRadius / ObjectiveMarker::kRadarRange
                                 : ObjectiveMarker::kRadarRadius;
        r.blipX = ObjectiveMarker::kRadarX + std::sin(angle) * radius;
        r.blipY = ObjectiveMarker::kRadarY - std::cos(angle) * radius;
        const Vec3 n = Vec3TransformCoord(r.position, product);
        const Vec3 s{screen.x + (1.0f + n.x) * screen.width * 0.5f, screen.y + (1.0f - n.y) * screen.height * 0.5f,
                     screen.minZ + n.z * (screen.maxZ - screen.minZ)};
        const bool withinSides = area.left < s.x && s.x < area.right;
        const bool inFront = 0.0f < s.z && s.z < 1.0f;
        float x = s.x, y = s.y, rotation = 0.0f;
        if (!(withinSides && inFront && area.top < s.y && s.y < area.bottom)) {
            constexpr float kQuarter = std::numbers::pi_v<float> * 0.5f;
            if (angle < 0.0f) {
                x = area.left;
                y = leftStack;
                leftStack += ObjectiveMarker::kEdgeStackStep;
                rotation = -kQuarter;
            } else {
                x = area.right;
                y = rightStack;
                rightStack += ObjectiveMarker::kEdgeStackStep;
                rotation = kQuarter;
            }
            if (withinSides && inFront) {
                x = s.x;
                if (s.y < area.top) {
                    y = area.top;
                    rotation = std::numbers::pi_v<float>;
                } else if (s.y > area.bottom) {
                    y = area.bottom;
                    rotation = 0.0f;
                }
            }
        }
        r.arrowX = x;
        r.arrowY = y;
        r.rotation = rotation;
        r.textY = y - ObjectiveMarker::kDistanceRise;
        r.number = static_cast<int32_t>(std::min(std::trunc(distance), 2147483520.0f));
    }
}

void BM_Markers(benchmark::State& state) {
    RenCamera camera;
    camera.SetView(MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0}));
    camera.SetProjection(MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 2, 4.0f / 3.0f, 1.0f, 1000.0f));
    camera.MakeCurrent();
    const Vec3 places[8] = {{0, 0, 60}, {20, 0, 40}, {-80, 0, 10}, {90, 0, 5},
                            {0, 0, -30}, {5, 200, 20}, {-3, -150, 25}, {30, 0, 30}};
    std::vector<std::unique_ptr<ScreenSprite>> sprites;
    std::vector<std::unique_ptr<HudTextElement>> texts;
    ObjectiveMarker markers[8];
    for (int i = 0; i < 8; ++i) {
        sprites.push_back(std::make_unique<ScreenSprite>());
        markers[i].arrow = sprites.back().get();
        sprites.push_back(std::make_unique<ScreenSprite>());
        markers[i].blip = sprites.back().get();
        texts.push_back(std::make_unique<HudTextElement>());
        markers[i].distanceText = texts.back().get();
        markers[i].free = false;
        markers[i].SetPosition(places[i], Vec3{});
    }
    HUDPlayerView player;
    const ProjectViewport screen{0.0f, 0.0f, GetVirtualScreenWidth(), GetVirtualScreenHeight(), 0.0f, 1.0f};
    FloorMarker records[8];
    for (int i = 0; i < 8; ++i) records[i].position = places[i];
    constexpr int kFrames = 10000;
    double update = 0, floor = 0, work = 0;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        for (int frame = 0; frame < kFrames; ++frame) {
            ObjectiveMarker::BeginPass();
            for (ObjectiveMarker& marker : markers) marker.Update(0.0f, player);
            ObjectiveMarker::EndPass();
        }
        update += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (int frame = 0; frame < kFrames; ++frame)
            for (const Vec3& place : places) {
                Vec3 s = Vec3Project(place, screen, camera.GetProjection(), camera.GetView(), MatrixIdentity());
                benchmark::DoNotOptimize(s);
            }
        floor += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (int frame = 0; frame < kFrames; ++frame) {
            benchmark::DoNotOptimize(player);
            FloorMarkerPass(records, player, camera);
            benchmark::ClobberMemory();
        }
        work += benchdata::ThreadSeconds() - start;
    }
    // Both place each marker alike (the floor's numbers are the marker's own arithmetic).
    for (int i = 0; i < 8; ++i)
        if (records[i].arrowX != markers[i].arrow->x || records[i].arrowY != markers[i].arrow->y ||
            records[i].blipX != markers[i].blip->x || records[i].blipY != markers[i].blip->y)
            state.SkipWithError("the floor placed a marker elsewhere");
    const double frames = double(state.iterations()) * kFrames;
    state.counters["ns_per_frame"] = update / frames * 1e9;
    state.counters["ns_per_projections"] = floor / frames * 1e9;
    state.counters["ns_per_floor_frame"] = work / frames * 1e9;
    state.counters["ratio"] = update / floor;
    state.counters["ratio_over_work"] = update / work;
}
BENCHMARK(BM_Markers)->Unit(benchmark::kMillisecond);

}  // namespace
