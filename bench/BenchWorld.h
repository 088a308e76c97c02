// What the benchmarks of level objects share: a world of one root context round the ground with
// a session clock of fixed steps and a collider host that tells entities by kind, and soldiers
// scattered over that ground; for the bugs, a world with a collision store and animation playback,
// a render model of boxes that draws nothing, and the per-bug frame measure.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ai/AIAnimation.h"
#include "ai/AIEntity.h"
#include "bench/BenchmarkData.h"
#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectModel.h"
#include "render/models/RenModel.h"
#include "tests/ai/AITestEntity.h"
#include "world/Collider.h"
#include "world/CollisionCellStore.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

namespace benchdata {

struct World {
    WorldObjectContext* root = new WorldObjectContext;
    GameTime clock{true};
    AITestKindHost host;
    explicit World(float extent) {
        SetColliderHost(&host);
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        root->GetWorldBox().Set({-extent, -100, -extent}, {extent, 100, extent});
        WorldObjectContext::SetRoot(root);
        clock.SetPaused(false);
        GameTime::SetSessionClock(&clock);
    }
    ~World() {
        SetColliderHost(nullptr);
        GameTime::SetSessionClock(nullptr);
        root->DeleteAllObjects();
        delete root;
        WorldObjectContext::SetRoot(nullptr);
        WorldQueryManager::DestroyInstance();
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;
};

// `count` soldiers 1.8 tall standing at random (a fixed sequence) within `half` of the origin on
// both ground axes; `place` may move a drawn position before the soldier stands there.
inline void ScatterSoldiers(int count, float half, const std::function<void(Vec3&)>& place = {}) {
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < count; ++i) {
        auto* soldier = new AITestEntity(AITYPEID_HUMAN);
        AABoundingBox box;
        box.Set({-0.4f, 0, -0.4f}, {0.4f, 1.8f, 0.4f});
        soldier->SetModelBox(box);
        Vec3 at{(next() * 2.0f - 1.0f) * half, 0, (next() * 2.0f - 1.0f) * half};
        if (place) place(at);
        soldier->SetPosition(at);
        soldier->UpdateBounds();
        soldier->UpdateContext();
    }
}

// A render model of a root box and `count` part boxes (half size `half`, part i at
// offset + step x i), the named bone slots on the given components; it draws nothing.
class BoxBody : public RenModel {
public:
    BoxBody(const Vec3& rootMin, const Vec3& rootMax, int count, float half, const Vec3& offset, const Vec3& step,
            const std::vector<std::pair<int, const char*>>& slots) {
        m_Bounds.push_back(Box(rootMin, rootMax));
        for (int i = 1; i <= count; ++i) {
            m_Bounds.push_back(Box({-half, -half, -half}, {half, half, half}));
            const Vec3 at = offset + step * float(i);
            m_PartTransforms.push_back(MatrixTranslation(at.x, at.y, at.z));
        }
        for (auto [component, name] : slots) m_BoneInfos.emplace_back(uint32_t(component), 0u, name);
    }
    bool Initialise(RenMesh*, RenMesh*, ItemList*, const std::vector<Matrix44>&, const std::vector<RenModelBoneInfo>&,
                    const std::vector<RenBounds>*, bool, bool, bool) override {
        return true;
    }
    void BuildShadowVolume(const gfx::VertexElement*) override {}
    void ComputeComponentBounds(uint32_t) override {}

private:
    static RenBounds Box(Vec3 lo, Vec3 hi) {
        RenBounds b;
        b.minimum = lo;
        b.maximum = hi;
        return b;
    }
};

// A model resource of the name wearing the body (the registry owns it).
inline void BoxModel(const char* name, RenModel* body) {
    auto* model = new ResourceObjectModel;
    model->SetName(name);
    model->SetRenderModel(body);
}

// Files a tree of zones under `parent`: the square of `side` from (x, z) split in four, and each
// quarter again, down to squares of `leaf` or less, as a level's zones keep a query near an
// object from walking the whole level.
inline void SplitIntoZones(WorldObjectContext* parent, float x, float z, float side, float leaf) {
    if (side <= leaf) return;
    const float half = side * 0.5f;
    for (int i = 0; i < 4; ++i) {
        const float cx = x + half * float(i % 2), cz = z + half * float(i / 2);
        auto* zone = new WorldObjectContext;
        zone->GetWorldBox().Set({cx, -100, cz}, {cx + half, 100, cz + half});
        parent->AddChild(zone);
        SplitIntoZones(zone, cx, cz, half, leaf);
    }
}

// The bugs' world: a root zone 5,000 about the origin holding a tree of 20 m zones over the
// crowd's ground (each crowd place the middle of one), a collision store, animation playback,
// the random sequence seeded and the clock at 10 s.
struct BugWorld {
    std::unique_ptr<CollisionCellStore> store = std::make_unique<CollisionCellStore>();
    WorldObjectContext* root = nullptr;
    GameTime clock{true};
    std::vector<AIEntity*> bugs;
    // Each bug's key schedule evaluated at a time, for the floor (the schedule classes share no
    // base with a virtual Evaluate).
    std::vector<std::function<void(Matrix44&, double)>> keys;

    BugWorld() {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        CollisionCellStore::SetCurrent(store.get());
        root = new WorldObjectContext;
        AABoundingBox world;
        world.Set({-5000, -100, -5000}, {5000, 100, 5000});
        root->GetWorldBox() = world;
        WorldObjectContext::SetRoot(root);
        SplitIntoZones(root, -1010.0f, -1010.0f, 2560.0f, 20.0f);
        SetPlaybackAnimationHooks(AIAnimation::GetPlaybackHooks());
        SeedRandomR250();
        clock.Reset(10.0);
        GameTime::SetSessionClock(&clock);
    }
    ~BugWorld() {
        root->DeleteAllObjects();
        WorldObjectContext::SetRoot(nullptr);
        delete root;
        WorldQueryManager::DestroyInstance();
        CollisionCellStore::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        SetPlaybackAnimationHooks({});
    }
    BugWorld(const BugWorld&) = delete;
    BugWorld& operator=(const BugWorld&) = delete;

    // Where the i-th of a crowd stands: rows of 100, 20 apart, about the origin.
    static Vec3 CrowdPlace(int i) { return {float(i % 100) * 20.0f - 1000.0f, 0.0f, float(i / 100) * 20.0f - 1000.0f}; }

    // Files the bug with its key schedule for the floor.
    template <class Bug>
    void Keep(Bug* bug) {
        bugs.push_back(bug);
        keys.push_back([bug](Matrix44& m, double t) {
            if constexpr (requires { bug->Evaluate(m, t, false); })
                bug->Evaluate(m, t, false);
            else
                bug->Evaluate(m, t);
        });
    }

    // One frame of every bug: its thread seconds.
    double Frame() {
        clock.SetPaused(false);
        clock.Advance();
        const double t0 = ThreadSeconds();
        for (AIEntity* bug : bugs) bug->Process();
        return ThreadSeconds() - t0;
    }

    // The floor of a frame, at the last frame's time: every bug's key schedule evaluated and its
    // pose and box updated, the reads of its own object, its skeleton and its box that any bug's
    // frame makes; what the frame adds is its decisions' tests and its filing in the zones.
    double FloorFrame() {
        const double now = clock.GetGameTime();
        float sink = 0;
        const double t0 = ThreadSeconds();
        for (size_t i = 0; i < bugs.size(); ++i) {
            Matrix44 m;
            keys[i](m, now);
            bugs[i]->UpdateBounds();
            sink += m.m[3][0];
        }
        const double seconds = ThreadSeconds() - t0;
        floorSink = sink;
        return seconds;
    }
    static inline volatile float floorSink = 0;
};

// The thread seconds of one bug's frame and of its floor.
struct BugFrameCost {
    double frame = 0;
    double floor = 0;
};

// One bug's frame and floor in a world of `count` bugs that `populate` makes, over `frames`
// frames after one that warms the caches, each frame followed by its floor.
template <class World>
BugFrameCost PerBugFrame(int count, int frames, void (*populate)(World&, int)) {
    World world;
    populate(world, count);
    world.Frame();
    world.FloorFrame();
    BugFrameCost cost;
    for (int f = 0; f < frames; ++f) {
        cost.frame += world.Frame();
        cost.floor += world.FloorFrame();
    }
    const double n = double(count) * frames;
    cost.frame /= n;
    cost.floor /= n;
    return cost;
}

// The counters of a crowd's growth: one bug's frame with `count` bugs over the same with about
// 100 ("per_bug_over_100"), the floor's own growth ("floor_over_100") and the first over the
// second ("growth_over_floor"). The floor reads the same bugs: beyond the caches the frame can
// grow no less than it does.
template <class State>
void CountGrowth(State& state, int count, const BugFrameCost& small, const BugFrameCost& large) {
    state.counters["bugs"] = count;
    state.counters["per_bug_us"] = large.frame * 1e6;
    state.counters["floor_us"] = large.floor * 1e6;
    benchdata::GrowthOverFloor(state, "per_bug_over_100", large.frame / small.frame, large.floor / small.floor);
}

}  // namespace benchdata
