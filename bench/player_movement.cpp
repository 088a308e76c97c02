// The player's movement against the queries it is made of.
//
// BM_PlayerMovement/N: ten seconds (300 frames of 1/30 s) of the player walking on flat
// ground, sliding down a 45-degree slope and falling from a ledge, on a world of N collision
// boxes scattered round it (100 to 10,000), through AIPlayer::MoveAndCollide. The floor, in the
// same run: at every sub-step's position the movement took, the same queries issued directly
// (per pass, the ground ray and one sphere per body sphere, two passes), and once a frame the
// held weapon's path test at the placement the frame gave it. That test is the movement's own
// work: the frame's end places the weapon in the hand and asks whether its barrel runs into
// a wall, which lowers it, every frame whatever the sub-steps; it is one query like the
// others, run bare here through the weapon at each frame's placement. Counters: "ns_substep"
// the movement's cost per sub-step, "x_floor" = movement / floor (goal within 1.3), and flat
// across N: "growth_over_floor", the movement's growth per sub-step from 100 boxes
// ("substep_over_100") over the floor's ("floor_over_100"), since the queries a sub-step is made
// of grow with the world of boxes themselves (goal: at most 1.3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchmarkData.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameObjectList.h"
#include "player/AIPlayer.h"
#include "player/weapons/AIWeapon.h"
#include "world/Collidable.h"
#include "world/Collider.h"
#include "world/CollisionCellStore.h"
#include "world/CollisionInfo.h"
#include "world/PQColCell.h"
#include "world/WorldObject.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectContextGroup.h"
#include "world/WorldQueryManager.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;
constexpr int kFrames = 300;

class Block : public WorldObject {
    PQ_DECLARE_CLASS(Block)
public:
    Block(const Vec3& min, const Vec3& max, uint32_t flags) {
        m_Box.Set(min, max);
        GetCollisionInfo().SetCollidable(0, COLLIDABLE_BOUNDINGBOX, 1.0f);
        GetCollisionInfo().SetFlags(flags);
        UpdateContext();
    }
};

// Terrain whose top is a quad of two triangles.
class Slab : public WorldObject {
    PQ_DECLARE_CLASS(Slab)
public:
    Slab(const Vec3& min, const Vec3& max, const Vec3 (&quad)[4]) {
        m_Box.Set(min, max);
        GetCollisionInfo().SetSinglePolygon();
        GetCollisionInfo().SetFlags(COLTYPE_TERRAIN);
        PQColCell* cell = GetCollisionInfo().GetCollisionCell();
        auto triangles = std::make_unique<uint32_t[]>(6);
        const uint32_t order[6] = {0, 1, 2, 2, 1, 3};
        for (int i = 0; i < 6; ++i) triangles[size_t(i)] = order[i];
        auto vertices = std::make_unique<float[]>(12);
        for (int v = 0; v < 4; ++v) {
            vertices[size_t(v) * 3] = quad[v].x;
            vertices[size_t(v) * 3 + 1] = quad[v].y;
            vertices[size_t(v) * 3 + 2] = quad[v].z;
        }
        cell->SetMesh(std::move(triangles), 2, std::move(vertices), 4, std::make_unique<const ResourceMaterial*[]>(2));
        cell->BuildMeshModel();
        UpdateContext();
    }
};

// The world: a flat floor, a ledge to fall from, a slope, and N boxes of the player's blockers
// scattered away from the player's path, at the same density whatever N (a field that grows
// with it), filed as a level files them: under a tree of zones split in four down to 20 m
// squares, so that a query near the player walks the zones round it, not the whole field.
struct World {
    static void Split(WorldObjectContext* parent, float x, float z, float side) {
        if (side <= 20.0f) return;
        const float half = side * 0.5f;
        for (int i = 0; i < 4; ++i) {
            const float cx = x + half * float(i % 2), cz = z + half * float(i / 2);
            auto* zone = new WorldObjectContext;
            AABoundingBox box;
            box.Set({cx, -100, cz}, {cx + half, 100, cz + half});
            zone->GetWorldBox() = box;
            parent->AddChild(zone);
            Split(zone, cx, cz, half);
        }
    }
    explicit World(int boxes) {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameObjectList::SetCurrent(&objects);
        CollisionCellStore::SetCurrent(&cells);
        // About one box to every 144 m2, on a square a little smaller than the field of 20 m
        // zones (a power of two to the side), never smaller than the paths need.
        const float spreadHalf = std::max(40.0f, std::sqrt(float(boxes) * 144.0f) * 0.5f);
        float half = 80.0f;
        while (half < spreadHalf + 2.0f) half *= 2.0f;
        root = new WorldObjectContext;
        AABoundingBox all;
        all.Set({-half - 20, -100, -half - 20}, {half + 20, 100, half + 20});
        root->GetWorldBox() = all;
        WorldObjectContext::SetRoot(root);
        Split(root, -half, -half, 2.0f * half);
        new Block({-half, -1, -half}, {half, 0, half}, COLTYPE_TERRAIN);
        new Block({-5, 0, 40}, {5, 6, 50}, COLTYPE_OBJECT | COLTYPE_PLAYER);
        const Vec3 quad[4] = {{-20, 0, -10}, {-20, -40, -50}, {20, 0, -10}, {20, -40, -50}};
        new Slab({-20, -40, -50}, {20, 0, -10}, quad);
        // Each box lies inside one 20 m square: one across a zone's edge belongs to the zone
        // above, which every query below it walks.
        std::mt19937 rng(7);
        const int cells = std::max(1, int(2.0f * spreadHalf / 20.0f));
        std::uniform_int_distribution<int> cell(0, cells - 1);
        std::uniform_real_distribution<float> spot(1.0f, 18.0f);
        const float corner = -20.0f * float(cells / 2);
        for (int i = 0; i < boxes; ++i) {
            float x = corner + 20.0f * float(cell(rng)) + spot(rng), z = corner + 20.0f * float(cell(rng)) + spot(rng);
            // Off the paths: the walk runs along x = 0.
            if (std::fabs(x) < 8.0f) x += x < 0 ? -10.0f : 10.0f;
            new Block({x, 0, z}, {x + 1.0f, 1.0f + float(i % 3), z + 1.0f}, COLTYPE_OBJECT | COLTYPE_PLAYER);
        }
    }
    ~World() {
        WorldObjectContextGroup::DeleteAll();
        root->DeleteAllObjects();
        delete root;
        WorldObjectContext::SetRoot(nullptr);
        WorldQueryManager::DestroyInstance();
        objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        CollisionCellStore::SetCurrent(nullptr);
    }
    GameObjectList objects;
    CollisionCellStore cells;
    WorldObjectContext* root = nullptr;
};

// Three stretches of ten seconds' movement: a walk on the flat, a slide down the slope, a
// walk off the ledge.
struct Leg {
    Vec3 start;
    float heading;
    float forward;
};
const Leg kLegs[] = {{{0, 0, 0}, 0.0f, 1.0f}, {{0, -4.9f, -15}, 3.14159f, 0.0f}, {{0, 6, 45}, 0.0f, 1.0f}};

// The same queries as one sub-step of the movement, at the position it started from.
void FloorQueries(Collider& collider, AIPlayer* player, const Vec3& at) {
    const PlayerSphereTable& spheres = AIPlayer::GetSphereTable();
    for (uint32_t mask : {16u, 1u}) {
        collider.m_Query.Set(at + Vec3{0, spheres.heights.front(), 0}, at - Vec3{0, 0.251f, 0}, 0.0f, 1, 1, 1);
        collider.m_Query.m_TypeMask = mask;
        WorldQueryManager::Instance().Collide(collider, player);
        for (int i = 0; i <= spheres.standTop; ++i) {
            const Vec3 centre = at + Vec3{0, spheres.heights[size_t(i)], 0};
            collider.m_Query.Set(centre, centre, spheres.radius - 0.001f, 1, 1, 1);
            collider.m_Query.m_TypeMask = mask;
            WorldQueryManager::Instance().Collide(collider, player);
        }
    }
}

void BM_PlayerMovement(benchmark::State& state) {
    World world(int(state.range(0)));
    auto* player = new AIPlayer;
    player->Init();
    double moveSeconds = 0.0, floorSeconds = 0.0;
    long long subSteps = 0;
    std::vector<Vec3> positions, previous;
    // Each frame's placement of the held weapon, for its path test.
    std::vector<Matrix44> weaponAt, weaponBefore;
    AIWeapon* weapon = player->GetActiveWeapon();
    Collider floor;
    auto timeFloor = [&](const std::vector<Vec3>& at, const std::vector<Matrix44>& placed) {
        const Matrix44 kept = weapon ? weapon->GetMatrix() : Matrix44{};
        const double begin = benchdata::ThreadSeconds();
        for (const Vec3& p : at) FloorQueries(floor, player, p);
        // The matrix alone is written: the test reads nothing else of the weapon's placement.
        for (const Matrix44& m : placed) {
            weapon->GetMatrix() = m;
            weapon->MarkPositionStale();
            benchmark::DoNotOptimize(weapon->IsObstructed());
        }
        floorSeconds += benchdata::ThreadSeconds() - begin;
        if (weapon) {
            weapon->GetMatrix() = kept;
            weapon->MarkPositionStale();
        }
    };
    long long round = 0;
    for (auto _ : state) {
        // Whichever of two walks over the same boxes goes second finds them in the caches and
        // its branches learned, about a tenth cheaper: the two take turns going first. The
        // movement takes the same path every round, so the floor can go first on the
        // positions of the round before (checked below).
        const bool floorFirst = (round++ % 2) == 1 && !previous.empty();
        if (floorFirst) timeFloor(previous, weaponBefore);
        positions.clear();
        weaponAt.clear();
        double now = 0.0;
        const double begin = benchdata::ThreadSeconds();
        for (const Leg& leg : kLegs) {
            player->SetPosition(leg.start);
            player->SetRotation(0.0f, leg.heading, 0.0f);
            player->m_Vel = {0, 0, 0};
            player->m_bDropping = true;
            for (int f = 0; f < kFrames / 3; ++f) {
                player->m_ControlInput.ClearActions();
                player->m_ControlInput.movement.z = leg.forward;
                now += kFrame;
                player->MoveAndCollide(now, kFrame);
                subSteps += player->m_LastSubSteps;
                for (int s = 0; s < player->m_LastSubSteps; ++s) positions.push_back(player->m_Position);
                if (weapon) weaponAt.push_back(weapon->GetMatrix());
            }
        }
        moveSeconds += benchdata::ThreadSeconds() - begin;
        const auto samePath = [](const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
            return true;
        };
        if (floorFirst && !samePath(positions, previous)) {
            state.SkipWithError("the movement took another path than the round before");
            break;
        }
        if (!floorFirst) timeFloor(positions, weaponAt);
        previous.swap(positions);
        weaponBefore.swap(weaponAt);
    }
    delete player;
    state.counters["ns_substep"] = subSteps > 0 ? moveSeconds * 1e9 / double(subSteps) : 0.0;
    state.counters["x_floor"] = floorSeconds > 0 ? moveSeconds / floorSeconds : 0.0;
    static benchdata::SmallestCount smallest;
    if (subSteps > 0 && floorSeconds > 0)
        smallest.Judge(state, state.range(0), moveSeconds / double(subSteps), floorSeconds / double(subSteps),
                       "substep_over_100");
}

}  // namespace

BENCHMARK(BM_PlayerMovement)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(6);
