// The movement planner's step search on generated ground: a terrain grid of 64 x 64 cells with
// gentle waves, a body planning from random poses towards random targets (AIMovementPlanner::
// PlanStep), with 0, 100 and 1,000 avoidance volumes registered far from it. The floor is the
// same ground and footprint casts issued directly (AIMovementPlanner::IsMoveClear of the two steps
// the plan chose), timed in every iteration of the same run.
// Counters: "x_floor" = plan / floor (goal <= 1.5), "x_flat" (second benchmark) = plan time with
// 1,000 distant volumes / with none (goal <= 1.2).
//
// Third benchmark: AvoidanceVolume::Intersects of a probe against one volume near it, against one
// strict box overlap test (AABoundingBox::Overlaps); "x_box" = Intersects / box test (goal <= 20).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ai/AIEntity.h"
#include "ai/AIEntityGeometry.h"
#include "ai/AIMovementPlanner.h"
#include "ai/AvoidanceVolume.h"
#include "bench/BenchmarkData.h"
#include "core/RandomR250.h"
#include "models/ModelTerrain.h"
#include "platform/math/Math.h"
#include "world/CollisionCellStore.h"
#include "world/CollisionInfo.h"
#include "world/PQColCell.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

namespace {

constexpr int kCells = 64;
constexpr float kCellSize = 1.0f;
constexpr int kPlans = 64;

float Height(float x, float z) {
    return 0.3f * std::sin(x * 0.4f) * std::cos(z * 0.3f);
}

using aigeometry::Row;

// The ground of the run and the distant volumes.
class Ground {
public:
    explicit Ground(int volumes) {
        m_Store = std::make_unique<CollisionCellStore>();
        CollisionCellStore::SetCurrent(m_Store.get());
        m_Root = new WorldObjectContext;
        AABoundingBox box;
        box.Set({-1000, -1000, -1000}, {1000, 1000, 1000});
        m_Root->GetWorldBox() = box;
        WorldObjectContext::SetRoot(m_Root);
        MakeTerrain();
        // Far off to the side of the ground, where no probe of a plan reaches.
        for (int i = 0; i < volumes; ++i) {
            auto volume = std::make_unique<AvoidanceVolume>(nullptr);
            const Vec3 at{500.0f + float(i % 40) * 3.0f, 0, 500.0f + float(i / 40) * 3.0f};
            volume->SetRadius(0.5f);
            volume->SetPath(at, 0.0, at + Vec3{1, 0, 0}, 1e6);
            m_Volumes.push_back(std::move(volume));
        }
    }
    ~Ground() {
        m_Volumes.clear();
        m_Root->DeleteAllObjects();
        delete m_Root;
        WorldObjectContext::SetRoot(nullptr);
        WorldQueryManager::DestroyInstance();
        CollisionCellStore::SetCurrent(nullptr);
    }

private:
    void MakeTerrain() {
        const int n = kCells + 1;
        auto vertices = std::make_unique<float[]>(size_t(n * n * 3));
        AABoundingBox box;
        box.Reset();
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const float x = float(i) * kCellSize - kCells / 2.0f;
                const float z = float(j) * kCellSize - kCells / 2.0f;
                const Vec3 p{x, Height(x, z), z};
                float* v = &vertices[size_t((i * n + j) * 3)];
                v[0] = p.x;
                v[1] = p.y;
                v[2] = p.z;
                box.AddPoint(p);
            }
        const uint32_t triangles = uint32_t(kCells * kCells * 2);
        auto indices = std::make_unique<uint32_t[]>(size_t(triangles) * 3);
        size_t k = 0;
        for (int i = 0; i < kCells; ++i)
            for (int j = 0; j < kCells; ++j) {
                const uint32_t a = uint32_t(i * n + j), b = a + 1, c = a + uint32_t(n), d = c + 1;
                for (uint32_t index : {a, b, c, c, b, d}) indices[k++] = index;
            }
        box.Set(box.GetMin() - Vec3{1, 1, 1}, box.GetMax() + Vec3{1, 1, 1});
        auto* terrain = new ModelTerrain;
        PQColCell* cell = terrain->GetCollisionInfo().GetCollisionCell();
        cell->SetMesh(std::move(indices), triangles, std::move(vertices), uint32_t(n * n),
                      std::make_unique<const ResourceMaterial*[]>(triangles));
        cell->BuildMeshModel();
        terrain->SetModelBox(box);
        terrain->UpdateContext();
    }

    std::unique_ptr<CollisionCellStore> m_Store;
    WorldObjectContext* m_Root = nullptr;
    std::vector<std::unique_ptr<AvoidanceVolume>> m_Volumes;
};

// A body of no particular kind: the probe's owner, so that the volume it is tried against is
// another body's.
class Body : public AIEntity {
    PQ_DECLARE_CLASS(Body)
public:
    bool IsA(eAITypeID type) const override { return type == AITYPEID_ENTITY; }
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}
};

void Configure(AIMovementPlanner& planner) {
    constexpr float kPi = 3.14159265f;
    planner.SetBaseSize(0.4f, 1.0f, 0.6f);
    planner.SetAvoidanceRadius(0.5f);
    planner.SetSpeedData(0, 0.5f, 0.5, 45.0f * kPi / 180);
    planner.SetSpeedData(1, 2.0f, 0.5, 45.0f * kPi / 180);
    planner.SetSpeedData(2, 4.0f, 0.5, 45.0f * kPi / 180);
}

struct Problem {
    Matrix44 base;
    Vec3 target;
};

std::vector<Problem> Problems() {
    SeedRandomR250();
    std::vector<Problem> problems;
    for (int i = 0; i < kPlans; ++i) {
        const float x = (RandomUnitR250() - 0.5f) * 40.0f, z = (RandomUnitR250() - 0.5f) * 40.0f;
        Matrix44 base = MatrixRotationY(RandomUnitR250() * 6.2831853f);
        base.m[3][0] = x;
        base.m[3][1] = Height(x, z);
        base.m[3][2] = z;
        const Vec3 target = Vec3{x, 0, z} + Row(base, 2) * (2.0f + RandomUnitR250() * 6.0f) +
                            Row(base, 0) * ((RandomUnitR250() - 0.5f) * 4.0f);
        problems.push_back({base, target});
    }
    return problems;
}

// Plans every problem; the floor re-issues the ground casts of the steps each plan chose.
void PlanAll(AIMovementPlanner& planner, const std::vector<Problem>& problems, double& planTime,
             double& floorTime) {
    for (const Problem& p : problems) {
        double start = benchdata::ThreadSeconds();
        planner.PlanStep(p.base, p.base, 1.0, p.target);
        planTime += benchdata::ThreadSeconds() - start;
        Matrix44 first = planner.GetStepMatrix(), second = planner.GetSecondStepMatrix();
        start = benchdata::ThreadSeconds();
        benchmark::DoNotOptimize(planner.IsMoveClear(p.base, first, false));
        benchmark::DoNotOptimize(planner.IsMoveClear(planner.GetStepMatrix(), second, false));
        floorTime += benchdata::ThreadSeconds() - start;
    }
}

void BM_PlanStep(benchmark::State& state) {
    Ground ground(int(state.range(0)));
    AIMovementPlanner planner;
    Configure(planner);
    const std::vector<Problem> problems = Problems();
    double planTime = 0, floorTime = 0;
    for (auto _ : state) PlanAll(planner, problems, planTime, floorTime);
    state.counters["x_floor"] = floorTime > 0 ? planTime / floorTime : 0;
    state.counters["us_plan"] =
        state.iterations() > 0 ? planTime * 1e6 / double(state.iterations() * kPlans) : 0;
}
BENCHMARK(BM_PlanStep)->Arg(0)->Arg(100)->Arg(1000);

void BM_PlanStepFlatInDistantVolumes(benchmark::State& state) {
    const std::vector<Problem> problems = Problems();
    AIMovementPlanner planner;
    Configure(planner);
    double none = 0, many = 0, floor = 0;
    for (auto _ : state) {
        {
            Ground ground(0);
            PlanAll(planner, problems, none, floor);
        }
        {
            Ground ground(1000);
            PlanAll(planner, problems, many, floor);
        }
    }
    state.counters["x_flat"] = none > 0 ? many / none : 0;
}
BENCHMARK(BM_PlanStepFlatInDistantVolumes)->Iterations(20);

void BM_IntersectsAgainstABoxTest(benchmark::State& state) {
    Ground ground(0);
    AvoidanceVolume volume(nullptr);
    volume.SetRadius(0.5f);
    volume.SetPath({0, 0, 3}, 0.0, {0, 0, -3}, 2.0);
    Body body;
    AvoidanceProbe probe;
    probe.SetOwner(&body);
    probe.SetRadius(0.5f);
    probe.SetPath({-3, 0, 0.2f}, 0.0, {3, 0, 0.2f}, 2.0, true);
    AABoundingBox near;
    near.Set({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1});
    constexpr int kRepeats = 256;
    double intersects = 0, boxes = 0;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        for (int i = 0; i < kRepeats; ++i) benchmark::DoNotOptimize(volume.Intersects(probe));
        intersects += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (int i = 0; i < kRepeats; ++i) {
            benchmark::DoNotOptimize(near);
            benchmark::DoNotOptimize(volume.GetBox().Overlaps(near));
        }
        boxes += benchdata::ThreadSeconds() - start;
    }
    state.counters["x_box"] = boxes > 0 ? intersects / boxes : 0;
}
BENCHMARK(BM_IntersectsAgainstABoxTest);

}  // namespace
