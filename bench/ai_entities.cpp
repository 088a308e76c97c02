// AI entities, 100 to 10,000, each doing a frame of its own work on a 21-bone model: its blend set
// of two skeletal clips (a walk and a wave, each bone keyed 31 times over two seconds) advanced to
// the frame's game time (AIAnimationBlendSet::Advance), the model posed from it
// (AnimationBlendSet::Animate), and its path passed (AIEntity::PassWaypoints) at the point it has
// walked to along a loop of four waypoints. The floor is the posing alone:
// AnimationBlendSet::Animate of the same entries, timed in every iteration of the same run.
// Counters: "x_floor" = entity frame / floor, "ns_entity" = the entity frame per entity.
//
// Second benchmark: the same frame for 100 and for 10,000 entities in one run; "x_flat" = the
// entity frame per entity at 10,000 / at 100 ("x_flat_floor" the floor's own).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIAnimation.h"
#include "ai/AIEntity.h"
#include "ai/AIWaypoint.h"
#include "bench/BenchmarkData.h"
#include "bench/SkeletalPose.h"
#include "core/ObjectRegistry.h"
#include "models/animation/SkeletalAnimation.h"
#include "platform/math/Math.h"
#include "render/models/RenModelInstance.h"

namespace {

constexpr int kBones = 21;
constexpr int kKeys = 31;
constexpr uint32_t kLengthTicks = 2 * 4800;
constexpr double kFrame = 1.0 / 60.0;
constexpr float kWalkSpeed = 2.0f;

using benchpose::PoseModel;

// A skeletal clip as the AI plays it.
std::unique_ptr<AIAnimation> MakeClip(float phase) {
    auto clip = std::make_unique<AIAnimation>();
    clip->SetKind(Animation::kSkeletal);
    clip->SetLength(2.0f);
    SkeletalAnimation* skeletal = clip->CreateSkeletal(kLengthTicks);
    benchpose::AddTracks(*skeletal, kBones, kKeys, kLengthTicks, phase);
    skeletal->SetDuration(2.0f);
    return clip;
}

// An entity of no particular kind.
class Walker : public AIEntity {
    PQ_DECLARE_CLASS(Walker)
public:
    bool IsA(eAITypeID type) const override { return type == AITYPEID_ENTITY; }
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}
};

// A loop of four waypoints round a square of side 20, and the point at a distance along it.
struct Loop {
    std::vector<AIWaypoint*> points;
    Loop() {
        const Vec3 corners[4] = {{0, 0, 0}, {20, 0, 0}, {20, 0, 20}, {0, 0, 20}};
        for (const Vec3& corner : corners) {
            points.push_back(new AIWaypoint);
            points.back()->SetPosition(corner);
        }
        for (size_t i = 0; i < points.size(); ++i)
            points[i]->SetNextWaypoint(points[(i + 1) % points.size()]);
    }
    ~Loop() {
        for (AIWaypoint* point : points) delete point;
    }
    Vec3 At(double distance) const {
        const double side = std::fmod(distance, 80.0) / 20.0;
        const int leg = int(side);
        const float along = float(side - leg);
        const Vec3 from = points[size_t(leg) % 4]->GetPosition();
        const Vec3 to = points[size_t(leg + 1) % 4]->GetPosition();
        return from + (to - from) * along;
    }
};

struct Population {
    PoseModel model{kBones, benchpose::MakeSkeleton(kBones)};
    std::unique_ptr<AIAnimation> walk = MakeClip(0.0f), wave = MakeClip(1.3f);
    Loop loop;
    std::vector<std::unique_ptr<Walker>> entities;
    std::vector<double> walked;  // how far along the loop each entity is

    explicit Population(int count) {
        for (int i = 0; i < count; ++i) {
            auto entity = std::make_unique<Walker>();
            entity->GetRenderInstance()->SetModel(&model);
            // Each entity plays both clips from its own start, long enough for any run.
            const double start = -double(i % 120) / 60.0;
            entity->GetAnimationBlendSet().QueueAnimation(walk.get(), start, start + 1e6, 0.0f,
                                                          1.0f, 0.7f, 0.7f);
            entity->GetAnimationBlendSet().QueueAnimation(wave.get(), start, start + 1e6, 0.0f,
                                                          1.0f, 0.3f, 0.3f);
            walked.push_back(double(i % 80) + 0.5);
            entity->SetPrevWaypoint(loop.points[size_t(walked.back() / 20.0) % 4]);
            entity->SetNextWaypoint(loop.points[size_t(walked.back() / 20.0 + 1) % 4]);
            entities.push_back(std::move(entity));
        }
    }

    // One frame at game time t: the entity frame, then the floor; each timed.
    void Frame(double t, double& entityTime, double& floorTime) {
        double start = benchdata::ThreadSeconds();
        for (size_t i = 0; i < entities.size(); ++i) {
            Walker& entity = *entities[i];
            walked[i] += kWalkSpeed * kFrame;
            const Vec3 at = loop.At(walked[i]);
            entity.GetAnimationBlendSet().Advance(t);
            entity.GetAnimationBlendSet().Animate(*entity.GetRenderInstance());
            entity.PassWaypoints(&at);
        }
        entityTime += benchdata::ThreadSeconds() - start;
        benchmark::DoNotOptimize(entities.back()->GetRenderInstance()->GetMatrices().data());

        start = benchdata::ThreadSeconds();
        for (const auto& entity : entities)
            entity->GetAnimationBlendSet().Animate(*entity->GetRenderInstance());
        floorTime += benchdata::ThreadSeconds() - start;
        benchmark::DoNotOptimize(entities.back()->GetRenderInstance()->GetMatrices().data());
    }
};

void BM_AIEntities(benchmark::State& state) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    Population population(int(state.range(0)));
    double entityTime = 0, floorTime = 0, t = 0;
    for (auto _ : state) {
        t += kFrame;
        population.Frame(t, entityTime, floorTime);
    }
    const double entityFrames = double(state.iterations()) * double(state.range(0));
    state.counters["x_floor"] = floorTime > 0 ? entityTime / floorTime : 0;
    state.counters["ns_entity"] = entityFrames > 0 ? entityTime * 1e9 / entityFrames : 0;
}

void BM_AIEntitiesFlat(benchmark::State& state) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    Population few(100), many(10000);
    double fewEntity = 0, fewFloor = 0, manyEntity = 0, manyFloor = 0, t = 0;
    for (auto _ : state) {
        t += kFrame;
        few.Frame(t, fewEntity, fewFloor);
        many.Frame(t, manyEntity, manyFloor);
    }
    // Per entity: the large population's time over 100 times as many entities.
    state.counters["x_flat"] = fewEntity > 0 ? manyEntity / (fewEntity * 100.0) : 0;
    state.counters["x_flat_floor"] = fewFloor > 0 ? manyFloor / (fewFloor * 100.0) : 0;
    state.counters["x_floor_10000"] = manyFloor > 0 ? manyEntity / manyFloor : 0;
}

}  // namespace

BENCHMARK(BM_AIEntities)
    ->ArgName("entities")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AIEntitiesFlat)->Unit(benchmark::kMillisecond);
