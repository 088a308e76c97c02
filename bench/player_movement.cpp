// The player's movement against the queries it is made of.
//
// BM_PlayerMovement/N: ten seconds (300 frames of 1/30 s) of the player walking on flat
// ground, sliding down a 45-degree slope and falling from a ledge, on a world of N collision
// boxes scattered round it (100 to 10,000), through AIPlayer::MoveAndCollide. The floor, in the
// same run: at every sub-step's position the movement took, the same queries issued directly
// (per pass, the ground ray and one sphere per body sphere, two passes). Counters: "ns_substep"
// the movement's cost per sub-step, "x_floor" = movement / floor (goal within 1.3, and flat
// across N).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchmarkData.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameObjectList.h"
#include "player/AIPlayer.h"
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
// scattered away from the player's path.
struct World {
    explicit World(int boxes) {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameObjectList::SetCurrent(&objects);
        CollisionCellStore::SetCurrent(&cells);
        root = new WorldObjectContext;
        AABoundingBox all;
        all.Set({-1000, -1000, -1000}, {1000, 1000, 1000});
        root->GetWorldBox() = all;
        WorldObjectContext::SetRoot(root);
        new Block({-200, -1, -200}, {200, 0, 200}, COLTYPE_TERRAIN);
        new Block({-5, 0, 40}, {5, 6, 50}, COLTYPE_OBJECT | COLTYPE_PLAYER);
        const Vec3 quad[4] = {{-20, 0, -10}, {-20, -40, -50}, {20, 0, -10}, {20, -40, -50}};
        new Slab({-20, -40, -50}, {20, 0, -10}, quad);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> spread(-190.0f, 190.0f);
        for (int i = 0; i < boxes; ++i) {
            float x = spread(rng), z = spread(rng);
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
    std::vector<Vec3> positions;
    Collider floor;
    for (auto _ : state) {
        positions.clear();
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
            }
        }
        moveSeconds += benchdata::ThreadSeconds() - begin;
        const double floorBegin = benchdata::ThreadSeconds();
        for (const Vec3& at : positions) FloorQueries(floor, player, at);
        floorSeconds += benchdata::ThreadSeconds() - floorBegin;
    }
    delete player;
    state.counters["ns_substep"] = subSteps > 0 ? moveSeconds * 1e9 / double(subSteps) : 0.0;
    state.counters["x_floor"] = floorSeconds > 0 ? moveSeconds / floorSeconds : 0.0;
}

}  // namespace

BENCHMARK(BM_PlayerMovement)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(3);
