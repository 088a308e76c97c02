// The portal walk and light registration on a level of 1,000 closed rooms in a 40 x 25 grid,
// joined by 3,000 doorways (each a portal from one room into its neighbour).
//
// Ratios shown, each pair timed in the same iterations, taking turns at going first:
// - BM_VisibilityWalk: "walk_over_floor" is the time of the walk from a room looking across the
//   grid (frustum narrowed at every doorway) over the floor of testing every context's box
//   against the frustum. The walk visits only the rooms seen through doorways, so it should
//   stay near or below the floor, which touches every room.
// - BM_MovingPointLight: "move_over_floor" is the time of moving a dynamic point light (which
//   re-registers it: candidate set, walk through the doorways it stands before, the root) over
//   the floor of building its candidate set alone. The walk should add a small multiple.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchmarkData.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "platform/math/Math.h"
#include "render/scene/RenLight.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectLight.h"
#include "world/WorldObjectPortal.h"

namespace {

constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr int kPortals = 3000;
constexpr float kRoom = 20.0f;
constexpr float kHeight = 10.0f;

AABoundingBox Box(Vec3 minimum, Vec3 maximum) {
    AABoundingBox box;
    box.Set(minimum, maximum);
    return box;
}

struct Level {
    WorldObjectContext* root = nullptr;
    std::vector<WorldObjectContext*> rooms;
    size_t portals = 0;

    Level() {
        root = new WorldObjectContext;
        root->GetWorldBox() = Box({-10, -10, -10}, {kColumns * kRoom + 10, kHeight + 10, kRows * kRoom + 10});
        WorldObjectContext::SetRoot(root);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                auto* room = new WorldObjectContext;
                room->GetWorldBox() =
                    Box({c * kRoom, 0, r * kRoom}, {(c + 1) * kRoom, kHeight, (r + 1) * kRoom});
                room->SetInheritLights(false);
                root->AddChild(room);
                rooms.push_back(room);
            }
        // Doorways both ways between neighbours along x, then along z, until 3,000.
        for (int r = 0; r < kRows && portals < kPortals; ++r)
            for (int c = 0; c + 1 < kColumns && portals < kPortals; ++c) {
                const float x = (c + 1) * kRoom, z0 = r * kRoom + 7, z1 = z0 + 6;
                Door(At(c, r), At(c + 1, r), {x, 0, z1}, {x, 6, z1}, {x, 6, z0}, {x, 0, z0});
                Door(At(c + 1, r), At(c, r), {x, 0, z0}, {x, 6, z0}, {x, 6, z1}, {x, 0, z1});
            }
        for (int r = 0; r + 1 < kRows && portals < kPortals; ++r)
            for (int c = 0; c < kColumns && portals < kPortals; ++c) {
                const float z = (r + 1) * kRoom, x0 = c * kRoom + 7, x1 = x0 + 6;
                Door(At(c, r), At(c, r + 1), {x0, 0, z}, {x0, 6, z}, {x1, 6, z}, {x1, 0, z});
                Door(At(c, r + 1), At(c, r), {x1, 0, z}, {x1, 6, z}, {x0, 6, z}, {x0, 0, z});
            }
    }
    ~Level() {
        root->DeleteAllObjects();
        delete root;
    }
    WorldObjectContext* At(int c, int r) const { return rooms[r * kColumns + c]; }
    void Door(WorldObjectContext* from, WorldObjectContext* to, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        auto* portal = new WorldObjectPortal;
        portal->SetObserver(from);
        portal->SetDestination(to);
        const Vec3 corners[4] = {a, b, c, d};
        for (int i = 0; i < 4; ++i) portal->SetVertex(i, corners[i]);
        ++portals;
    }
};

// A camera in the room at column 2, row 12, looking along +x down the row.
struct Camera {
    Vec3 eye{2 * kRoom + 10, 3, 12 * kRoom + 10};
    Matrix44 view = MatrixLookAtLH(eye, {kColumns * kRoom, 3, 12 * kRoom + 12}, {0, 1, 0});
    Matrix44 projection = MatrixPerspectiveFovLH(1.2f, 1.33f, 0.5f, 2500.0f);
    Frustum world;
    Frustum camera;
    Camera() {
        world.SetFromMatrix(view * projection);
        camera.SetFromMatrix(projection);
    }
};

size_t Walk(Level& level, const Camera& eye, std::vector<WorldObjectContext*>& out) {
    out.clear();
    WorldObjectContext::CollectVisibleContexts(level.At(2, 12), out, eye.view, true, eye.world,
                                               eye.camera);
    for (WorldObjectContext* c : out) c->ResetVisibility();
    return out.size();
}

size_t Floor(const Level& level, const Camera& eye) {
    size_t seen = 0;
    for (WorldObjectContext* c : WorldObjectContext::GetAllContexts())
        if (eye.world.TestBox(c->GetWorldBox())) ++seen;
    (void)level;
    return seen;
}

void BM_VisibilityWalk(benchmark::State& state) {
    Level level;
    Camera eye;
    std::vector<WorldObjectContext*> out;
    double seconds[2] = {0, 0};
    int first = 0;
    size_t listed = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const int which = (first + k) % 2;
            const double start = benchdata::ThreadSeconds();
            if (which == 0)
                listed = Walk(level, eye, out);
            else
                benchmark::DoNotOptimize(Floor(level, eye));
            seconds[which] += benchdata::ThreadSeconds() - start;
        }
        first ^= 1;
    }
    state.counters["contexts"] = double(WorldObjectContext::GetAllContexts().size());
    state.counters["portals"] = double(level.portals);
    state.counters["listed"] = double(listed);
    state.counters["walk_over_floor"] = seconds[1] > 0 ? seconds[0] / seconds[1] : 0;
}
BENCHMARK(BM_VisibilityWalk)->Unit(benchmark::kMicrosecond);

void BM_MovingPointLight(benchmark::State& state) {
    Level level;
    // In play: the candidate set is no longer kept, only the scenes change.
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    auto* light = new WorldObjectLight;
    light->SetType(LIGHT_POINT);
    light->SetDynamic(true);
    light->SetRange(15);
    double seconds[2] = {0, 0};
    int first = 0;
    int step = 0;
    for (auto _ : state) {
        // Along the middle row, through the doorways.
        const Vec3 at{5 + float(step % (kColumns * 4)) * (kRoom / 4), 3, 12 * kRoom + 10};
        ++step;
        for (int k = 0; k < 2; ++k) {
            const int which = (first + k) % 2;
            const double start = benchdata::ThreadSeconds();
            if (which == 0) {
                light->SetPosition(at);
            } else {
                RenLight& ren = *light->GetRenLight();
                ren.BuildVolume();
                AABoundingBox lit = Box(ren.GetBounds().minimum, ren.GetBounds().maximum);
                ContextSet candidates;
                for (WorldObjectContext* c : WorldObjectContext::GetAllContexts())
                    if (c != level.root && c->GetWorldBox().Overlaps(lit)) candidates.insert(c);
                benchmark::DoNotOptimize(candidates.size());
            }
            seconds[which] += benchdata::ThreadSeconds() - start;
        }
        first ^= 1;
    }
    ObjectRegistry::Instance().SetPhase(PHASE_BUILDING);
    state.counters["scenes"] = double(light->GetRenLight()->GetScenes().size());
    state.counters["move_over_floor"] = seconds[1] > 0 ? seconds[0] / seconds[1] : 0;
}
BENCHMARK(BM_MovingPointLight)->Unit(benchmark::kMicrosecond);

}  // namespace
