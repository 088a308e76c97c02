// The frame driver with 1,000 queued scenes and 1k, 10k and 100k model instances with detail
// levels spread over them, drawn through a pipeline that draws nothing, so that what is timed is
// the driver itself: the statistics, the sort of the scenes and the model detail budget.
//
// Ratios shown: BM_RenderFrame times, in the same iterations, one frame (queue every scene, then
// RenderFrame) and the floor: the same detail metrics computed in a plain loop over an array of
// the instances' boxes. "per_instance_ns" is the frame's time per instance (goal: flat as the
// count grows, the largest count at most 1.3 times the smallest); "floor_ratio" is the frame's time over the floor's (what the budget, the scene
// walk and the per-instance level calls add to computing the metrics; no goal since the scene floor
// below). "scene_floor_ratio" is the frame's time over a floor that also does the per-scene work
// every frame must: each scene put in a queue, its key along the view from its box, the queue
// sorted stably by key and each scene handed to the pipeline by a virtual call (goal: at most 5 at
// every size). With 1,000 scenes of one instance each, that work is most of a frame, and the
// metrics-only floor leaves it out.
//
// BM_RefileLights re-files lights by their detail level, from the vertex lists to the pixel
// lists and back, 1,000 and 10,000 lights over 1,000 scenes, each light in three scenes.
// "per_light_ns" is the time of one SetDetailLevel. A re-filing searches the scene's light lists,
// so it follows the lights per scene (3 and 30 here), not the lights in the world.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "bench/BenchmarkData.h"
#include "platform/math/Math.h"
#include "render/pipelines/RenPipeline.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenSceneInstance.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"

namespace {

constexpr int kScenes = 1000;
constexpr float kWorld = 2000.0f;  // the scenes' boxes tile a square this wide

// A pipeline that takes the scenes and draws nothing.
class NullPipeline : public RenPipeline {
public:
    void AddScene(RenderScene*) override { ++m_Scenes; }
    void Render() override { m_Scenes = 0; }
    bool IsSupported() override { return true; }
    std::string GetName() const override { return "null"; }

private:
    int m_Scenes = 0;
};

// A model instance with detail levels: its box, and the level it was given.
class Instance final : public RenSceneInstance {
public:
    Instance(RenderScene& scene, const Vec3& at) : m_Scene(scene) {
        m_Bounds = {at - Vec3{1, 1, 1}, at + Vec3{1, 1, 1}};
        m_Position = scene.AddDetailInstance(this);
    }
    ~Instance() { m_Scene.RemoveDetailInstance(m_Position); }
    const RenBounds& GetWorldBounds() const override { return m_Bounds; }
    void SetDetailLevel(int32_t level, bool) override { m_Level = level; }
    void LeaveScene() override {}
    int32_t m_Level = 0;

private:
    RenderScene& m_Scene;
    RenBounds m_Bounds;
    RenderScene::InstancePosition m_Position;
};

// The floor's metric: the squared distance of the box's nearest point, less half the part along
// the view, scaled by the field of view.
inline float PlainMetric(const RenBounds& b, const Vec3& e, const Vec3& v, float f) {
    const float dx = std::clamp(e.x, b.minimum.x, b.maximum.x) - e.x;
    const float dy = std::clamp(e.y, b.minimum.y, b.maximum.y) - e.y;
    const float dz = std::clamp(e.z, b.minimum.z, b.maximum.z) - e.z;
    float q = dx * dx + dy * dy + dz * dz;
    const float a = dx * v.x + dy * v.y + dz * v.z;
    if (0.5f * a * a < q) q -= 0.5f * a * a;
    return q * f * 0.84882635f;
}

struct SceneGrid {
    std::vector<std::unique_ptr<RenderScene>> scenes;
    SceneGrid() {
        const int side = 32;  // 32 x 32 cells, the first 1,000 used
        const float cell = kWorld / side;
        for (int i = 0; i < kScenes; ++i) {
            auto scene = std::make_unique<RenderScene>();
            const float x = (i % side) * cell - kWorld / 2, z = (i / side) * cell - kWorld / 2;
            scene->SetBounds({x, -50, z}, {x + cell, 50, z + cell});
            scenes.push_back(std::move(scene));
        }
    }
};

void BM_RenderFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    RenCamera camera;
    camera.SetView(MatrixLookAtLH({0, 10, -kWorld / 2}, {0, 10, 0}, {0, 1, 0}));
    camera.SetProjection(MatrixPerspectiveFovLH(1.1780972f, 1.333f, 0.1f, 15000.0f));
    camera.MakeCurrent();
    RenPipelineManager::Instance().AddPipeline(new NullPipeline);
    RenPipelineManager::Instance().Select(0);

    SceneGrid grid;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-kWorld / 2, kWorld / 2);
    std::vector<std::unique_ptr<Instance>> instances;
    std::vector<RenBounds> boxes;
    instances.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        RenderScene& scene = *grid.scenes[size_t(i % kScenes)];
        const RenBounds& cell = scene.GetBounds();
        std::uniform_real_distribution<float> x(cell.minimum.x, cell.maximum.x), z(cell.minimum.z, cell.maximum.z);
        instances.push_back(std::make_unique<Instance>(scene, Vec3{x(random), spread(random) * 0.01f, z(random)}));
        boxes.push_back(instances.back()->GetWorldBounds());
    }
    const Vec3 e = camera.GetPosition(), v = camera.GetViewDirection();
    const float f = camera.GetFieldOfView();

    RenderManager& manager = RenderManager::Instance();
    RenPipeline* pipeline = RenPipelineManager::Instance().GetActive();
    const float eye = Vec3Dot(v, e);
    std::vector<std::pair<float, RenderScene*>> queue;
    queue.reserve(grid.scenes.size());
    double frameSeconds = 0, floorSeconds = 0, sceneFloorSeconds = 0;
    float sink = 0;
    int order = 0;
    for (auto _ : state) {
        // Each side goes first in turn, so none always meets the caches another warmed.
        for (int step = 0; step < 3; ++step) {
            const int side = (step + order) % 3;
            const double start = benchdata::ThreadSeconds();
            if (side == 0) {
                for (auto& scene : grid.scenes) scene->QueueForFrame(false);
                manager.RenderFrame();
                frameSeconds += benchdata::ThreadSeconds() - start;
            } else if (side == 1) {
                float total = 0;
                for (const RenBounds& box : boxes) total += PlainMetric(box, e, v, f);
                sink += total;
                floorSeconds += benchdata::ThreadSeconds() - start;
            } else {
                for (auto& scene : grid.scenes) {
                    const RenBounds& box = scene->GetBounds();
                    const Vec3 corner{v.x > 0.0f ? box.minimum.x : box.maximum.x,
                                      v.y > 0.0f ? box.minimum.y : box.maximum.y,
                                      v.z > 0.0f ? box.minimum.z : box.maximum.z};
                    queue.emplace_back(Vec3Dot(v, corner) - eye, scene.get());
                }
                std::stable_sort(queue.begin(), queue.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                for (const auto& queued : queue) pipeline->AddScene(queued.second);
                pipeline->Render();
                float total = 0;
                for (const RenBounds& box : boxes) total += PlainMetric(box, e, v, f);
                sink += total;
                queue.clear();
                sceneFloorSeconds += benchdata::ThreadSeconds() - start;
            }
        }
        order = (order + 1) % 3;
    }
    benchmark::DoNotOptimize(sink);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["instances"] = count;
    state.counters["per_instance_ns"] = frameSeconds / iterations / count * 1e9;
    state.counters["floor_per_instance_ns"] = floorSeconds / iterations / count * 1e9;
    state.counters["floor_ratio"] = floorSeconds > 0 ? frameSeconds / floorSeconds : 0.0;
    state.counters["scene_floor_ratio"] = sceneFloorSeconds > 0 ? frameSeconds / sceneFloorSeconds : 0.0;
    instances.clear();
    grid.scenes.clear();
    RenderManager::DestroyInstance();
    RenPipelineManager::DestroyInstance();
}
BENCHMARK(BM_RenderFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_RefileLights(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    SceneGrid grid;
    std::vector<std::unique_ptr<RenLight>> lights;
    for (int i = 0; i < count; ++i) {
        auto light = std::make_unique<RenLight>(RenLight::kPoint, Vec3{0, 0, 1}, Vec3{0, 0, 0}, 10.0f, 0.5f,
                                                Vec4{}, Vec4{1, 1, 1, 1}, Vec4{}, false);
        for (int k = 0; k < 3; ++k) light->AddToScene(grid.scenes[size_t((i + k * 331) % kScenes)].get());
        lights.push_back(std::move(light));
    }
    int32_t level = 3;
    double seconds = 0;
    for (auto _ : state) {
        const double start = benchdata::ThreadSeconds();
        for (auto& light : lights) light->SetDetailLevel(level);
        seconds += benchdata::ThreadSeconds() - start;
        level = 3 - level;  // pixel lists, then back to the vertex lists
    }
    state.counters["lights"] = count;
    state.counters["per_light_ns"] = seconds / static_cast<double>(state.iterations()) / count * 1e9;
    lights.clear();
}
BENCHMARK(BM_RefileLights)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
