// The frame driver: the frame's camera state, the order of the scenes, the pipeline's choice, the
// end of a frame, the model detail budget, the adaptive load, the clear colour and the frame
// statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>

#include "core/Timer.h"
#include "game/objects/GameTime.h"
#include "platform/math/Math.h"
#include "render/device/RenderSettings.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/scene/DecalRenderer.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenSceneInstance.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "tests/render/FakePipeline.h"
#include "tests/support/MathExpect.h"

namespace {

int64_t g_Counter = 0;

class FrameDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        RenderSettingsHooks hooks;
        hooks.shaderQuality = [this] { return shaderQuality; };
        hooks.modelDetail = [this] { return modelDetail; };
        hooks.adaptivePerformance = [this] { return adaptivePerformance; };
        SetRenderSettingsHooks(hooks);
        Timer::SetCounterSource([] { return g_Counter; });
        g_Counter = 0;
        camera.MakeCurrent();
    }
    void TearDown() override {
        RenderManager::DestroyInstance();
        RenPipelineManager::DestroyInstance();
        SetRenderSettingsHooks({});
        Timer::SetCounterSource(nullptr);
        GameTime::SetSessionClock(nullptr);
    }
    FakePipeline& Offer(const std::string& name) {
        auto* pipeline = new FakePipeline(name, log);
        RenPipelineManager::Instance().AddPipeline(pipeline);
        return *pipeline;
    }
    static void At(double seconds) {
        g_Counter = static_cast<int64_t>(std::llround(seconds * Timer::GetCounterFrequency()));
    }
    static RenderManager& Manager() { return RenderManager::Instance(); }

    RenCamera camera;  // at the origin, looking along +z
    std::vector<std::string> log;
    int32_t shaderQuality = 0;
    int32_t modelDetail = 0;
    int32_t adaptivePerformance = 0;
};

// A scene whose box lies between the two depths along z.
std::unique_ptr<RenderScene> SceneAt(float nearZ, float farZ) {
    auto scene = std::make_unique<RenderScene>();
    scene->SetBounds({-1, -1, nearZ}, {1, 1, farZ});
    return scene;
}

TEST_F(FrameDriverTest, AFrameWithoutScenesStillRunsThePipelineAndCounts) {
    FakePipeline& pipeline = Offer("SM2");
    camera.SetView(MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0}));
    camera.SetProjection(MatrixPerspectiveFovLH(1.0f, 1.0f, 1.0f, 100.0f));
    Manager().RenderFrame();
    Manager().RenderFrame();
    EXPECT_EQ(Manager().GetFrameNumber(), 2u);
    EXPECT_EQ(Manager().GetStatistics().framesCounted, 2u);
    EXPECT_EQ(log.back(), "SM2 render 0");
    EXPECT_TRUE(pipeline.drawn.empty());
    // The frame's view-projection, its transpose and its planes come from the current camera.
    const Matrix44 vp = camera.GetView() * camera.GetProjection();
    ExpectNear(FrameViewProjection, vp, 0.0f);
    ExpectNear(FrameViewProjectionTransposed, MatrixTranspose(vp), 0.0f);
    EXPECT_TRUE(FrameFrustum.TestSphere({0, 0, 10}, 0.1f));
    EXPECT_FALSE(FrameFrustum.TestSphere({0, 0, -10}, 0.1f));

    // A camera whose projection is not set yet (all zero) gives planes of zero length: they
    // stay finite rather than being divided by their length.
    Matrix44 zero;
    for (auto& row : zero.m) std::fill(std::begin(row), std::end(row), 0.0f);
    camera.SetProjection(zero);
    Manager().RenderFrame();
    for (const Plane& plane : FrameFrustum.GetPlanes()) {
        EXPECT_TRUE(std::isfinite(plane.distance));
        EXPECT_TRUE(std::isfinite(plane.normal.x) && std::isfinite(plane.normal.y) && std::isfinite(plane.normal.z));
    }
}

TEST_F(FrameDriverTest, ScenesReachThePipelineNearestFirstTiesInQueueOrderTheGlobalLast) {
    FakePipeline& pipeline = Offer("SM2");
    auto a = SceneAt(10, 20), b = SceneAt(10, 30), global = SceneAt(10, 40), c = SceneAt(10, 15);
    auto nearest = SceneAt(2, 50), behind = SceneAt(-30, -20), empty = std::make_unique<RenderScene>();
    empty->SetBounds({FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX});
    RenderScene::SetGlobal(global.get());
    // Every other scene goes to the front of the queue, the global one to the back.
    for (RenderScene* s : {a.get(), b.get(), global.get(), c.get(), empty.get(), nearest.get(), behind.get()})
        s->QueueForFrame(false);
    a->QueueForFrame(true);  // queued twice: listed once, and still fully drawn
    EXPECT_EQ(Manager().GetQueue().size(), 7u);
    Manager().RenderFrame();
    EXPECT_EQ(pipeline.drawn, (std::vector<RenderScene*>{behind.get(), nearest.get(), c.get(), b.get(), a.get(),
                                                         global.get(), empty.get()}));
    EXPECT_EQ(a->GetSortKey(), 10.0f);  // the box's nearest corner along the view
    EXPECT_EQ(behind->GetSortKey(), -30.0f);
    // Stamped with the frame, then unqueued with their flags clear.
    for (RenderScene* s : pipeline.drawn) {
        EXPECT_EQ(s->GetFrameNumber(), 1u);
        EXPECT_FALSE(s->IsQueued());
        EXPECT_FALSE(s->IsShadowOnly());
    }
    EXPECT_TRUE(Manager().GetQueue().empty());
    RenderScene::SetGlobal(nullptr);
}

// Queues of every length the sort treats apart (two, the longest sorted by insertion, the
// shortest sorted a byte at a time, a long one), with many ties, signed zeros, infinities, keys
// that are not numbers and negatives: the order is the stable one, equal keys in queue order.
TEST_F(FrameDriverTest, TheSortIsStableForEveryQueueLength) {
    const float keys[] = {3.5f, -0.0f, 0.0f, INFINITY, -INFINITY, NAN, -2.25f, 1e-40f, -1e-40f, 3.5f, 1e30f, -7.0f};
    std::mt19937 random(11);
    for (const size_t count : {size_t{2}, size_t{32}, size_t{33}, size_t{300}}) {
        for (const bool presorted : {false, true}) {
            SCOPED_TRACE(::testing::Message() << count << (presorted ? " presorted" : ""));
            std::vector<std::unique_ptr<RenderScene>> scenes;
            std::vector<float> drawn;
            for (size_t i = 0; i < count; ++i) drawn.push_back(keys[random() % std::size(keys)]);
            // Not a number sorts as infinity.
            const auto orderOf = [](float key) { return std::isnan(key) ? INFINITY : key; };
            if (presorted)
                std::stable_sort(drawn.begin(), drawn.end(), [&](float a, float b) { return orderOf(a) < orderOf(b); });
            for (float key : drawn) {
                scenes.push_back(std::make_unique<RenderScene>());
                scenes.back()->SetSortKey(key);
            }
            // Queued last first: each goes to the front, so the queue is in the keys' order.
            for (size_t i = count; i-- > 0;) scenes[i]->QueueForFrame(false);
            std::vector<RenderScene*> expected(Manager().GetQueue().begin(), Manager().GetQueue().end());
            ASSERT_EQ(expected.front(), scenes.front().get());
            std::stable_sort(expected.begin(), expected.end(), [&](const RenderScene* a, const RenderScene* b) {
                return orderOf(a->GetSortKey()) < orderOf(b->GetSortKey());
            });
            Manager().SortScenes();
            EXPECT_EQ(std::vector<RenderScene*>(Manager().GetQueue().begin(), Manager().GetQueue().end()), expected);
            for (auto& scene : scenes) scene->ClearFrameFlags();
            Manager().ClearScenes();
        }
    }
}

TEST_F(FrameDriverTest, ShaderQualityChoosesThePipelineAndZeroKeepsIt) {
    Offer("SM1");
    Offer("SM1.5");
    Offer("SM2");
    struct Case {
        int32_t quality;
        int active;
    };
    for (const Case c : {Case{3, 2}, Case{0, 2}, Case{1, 0}, Case{4, 0}, Case{2, 1}, Case{-1, 1}}) {
        SCOPED_TRACE(c.quality);
        shaderQuality = c.quality;
        Manager().RenderFrame();
        EXPECT_EQ(RenPipelineManager::Instance().GetActiveIndex(), c.active);
    }
}

TEST_F(FrameDriverTest, WithoutAPipelineTheScenesStayQueuedWithTheirFlags) {
    auto scene = SceneAt(5, 10);
    scene->QueueForFrame(true);
    Manager().RenderFrame();
    EXPECT_EQ(Manager().GetFrameNumber(), 1u);
    EXPECT_EQ(Manager().GetQueue().size(), 1u);
    EXPECT_TRUE(scene->IsQueued());
    EXPECT_TRUE(scene->IsShadowOnly());
    EXPECT_EQ(scene->GetFrameNumber(), 0u);  // never handed over
    // A pipeline later takes them.
    FakePipeline& pipeline = Offer("SM1");
    Manager().RenderFrame();
    EXPECT_EQ(pipeline.drawn, (std::vector<RenderScene*>{scene.get()}));
    EXPECT_EQ(scene->GetFrameNumber(), 2u);
}

// A model instance of a scene, with the last level it was given.
class Instance final : public RenSceneInstance {
public:
    Instance(RenderScene& scene, const Vec3& centre) : m_Scene(scene) {
        bounds.SetCentreSize(centre, {0, 0, 0});
        m_Position = scene.AddDetailInstance(this);
    }
    ~Instance() { m_Scene.RemoveDetailInstance(m_Position); }
    const RenBounds& GetWorldBounds() const override { return bounds; }
    void SetDetailLevel(int32_t level, bool immediate) override {
        levels.push_back(level);
        immediates += immediate;
    }
    void LeaveScene() override {}
    RenBounds bounds;
    std::vector<int32_t> levels;
    int immediates = 0;

private:
    RenderScene& m_Scene;
    RenderScene::InstancePosition m_Position;
};

TEST_F(FrameDriverTest, TheDetailBudgetKeepsTheNearestAtLevel0And1) {
    Offer("SM2");
    // 30 instances beside the camera (the metric is the squared distance, below 20000), spread
    // over two scenes in a shuffled order.
    auto left = SceneAt(0, 1), right = SceneAt(0, 2);
    std::vector<int> order(30);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::vector<std::unique_ptr<Instance>> instances(30);
    auto distance = [](int i) { return 4.3f * static_cast<float>(i + 1) + 0.1f; };
    for (int i : order) instances[static_cast<size_t>(i)] = std::make_unique<Instance>(i % 2 ? *left : *right, Vec3{distance(i), 0, 0});
    left->QueueForFrame(false);
    right->QueueForFrame(false);
    modelDetail = 0;  // 5 near, 12 far
    Manager().RenderFrame();
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const Instance& instance = *instances[static_cast<size_t>(i)];
        ASSERT_EQ(instance.levels.size(), 1u);
        EXPECT_EQ(instance.immediates, 0);
        const double metric = static_cast<double>(distance(i)) * distance(i);
        ASSERT_LT(metric, 20000.0);
        const int expected = i < 5 ? 0 : i < 17 ? 1 : static_cast<int>(metric / 3000.0 + 2.0);
        EXPECT_EQ(instance.levels[0], expected);
    }
    EXPECT_GT(instances[29]->levels[0], 2);
}

TEST_F(FrameDriverTest, BudgetsFollowModelDetailAndTheAdaptiveLoad) {
    struct Case {
        int32_t detail;
        float load;
        int nearBudget, farBudget;
    };
    const Case cases[] = {{0, 0, 5, 12},  {1, 0, 10, 25},    {2, 0, 20, 50},   {3, 1.0f, 5, 12},
                          {3, 0, 20, 50}, {3, 0.5f, 12, 31}, {4, 0.5f, 10, 25}, {-1, 0, 10, 25},
                          {3, 7.0f, 5, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.detail << " at " << c.load);
        EXPECT_EQ(RenderManager::DetailBudget(c.detail, c.load), (std::array<int, 2>{c.nearBudget, c.farBudget}));
    }
}

TEST_F(FrameDriverTest, MetricsAndCoarseLevels) {
    RenBounds box;
    box.SetCentreSize({0, 0, 100}, {10, 10, 10});
    // Ahead: half the part along the view counts: d = (0, 0, 95).
    EXPECT_NEAR(RenderManager::ComputeDetailMetric(box, {}, {0, 0, 1}, RenCamera::kDefaultFieldOfView),
                95.0f * 95.0f * 0.5f, 1.0f);
    // Inside the box: 0. Twice the field of view: twice the metric.
    EXPECT_EQ(RenderManager::ComputeDetailMetric(box, {0, 0, 100}, {0, 0, 1}, 1.0f), 0.0f);
    EXPECT_NEAR(RenderManager::ComputeDetailMetric(box, {0, 30, 100}, {0, 0, 1}, 2 * RenCamera::kDefaultFieldOfView),
                2 * 25.0f * 25.0f, 0.01f);
    struct Case {
        float metric;
        int32_t level;
    };
    for (const Case c : {Case{0, 2}, Case{2999, 2}, Case{4500, 3}, Case{20001, 8}, Case{1e9f, 333335},
                         Case{1e30f, INT32_MAX}, Case{INFINITY, INT32_MAX}, Case{NAN, INT32_MAX}}) {
        SCOPED_TRACE(c.metric);
        EXPECT_EQ(RenderManager::CoarseLevel(c.metric), c.level);
    }
}

TEST_F(FrameDriverTest, FarOrNotANumberInstancesGetACoarseLevelAtOnce) {
    Offer("SM2");
    auto scene = SceneAt(0, 1);
    Instance far(*scene, {0, 200, 0});  // 40000
    Instance odd(*scene, {NAN, 0, 0});
    Instance near(*scene, {1, 0, 0});
    scene->QueueForFrame(false);
    Manager().RenderFrame();
    EXPECT_EQ(far.levels, (std::vector<int32_t>{15}));
    EXPECT_EQ(odd.levels, (std::vector<int32_t>{INT32_MAX}));
    EXPECT_EQ(near.levels, (std::vector<int32_t>{0}));
}

TEST_F(FrameDriverTest, TheClearColourClampsAndRounds) {
    struct Case {
        Vec4 colour;
        uint32_t argb;
    };
    const Case cases[] = {{{0.5f, 1.2f, -0.1f, 1.0f}, 0xFF80FF00u},
                          {{0, 0, 0, 1}, 0xFF000000u},
                          {{1.0f / 255 * 0.49f, 0.998f, 0.002f, 0}, 0x00000001u | 0xFE00u},
                          {{NAN, 0.2f, 0.6f, NAN}, 0x0033'99u}};
    for (const Case& c : cases) {
        Manager().SetClearColour(c.colour);
        EXPECT_EQ(Manager().GetClearColourArgb(), c.argb) << std::hex << c.argb;
    }
}

TEST_F(FrameDriverTest, StatisticsComeFromTheTimer) {
    FakePipeline& pipeline = Offer("SM2");
    RenderStatistics& s = Manager().GetStatistics();
    pipeline.onRender = [&s] {
        s.trianglesCounted += 100;
        s.drawCalls += 3;
        s.perPixelLights += 2;
    };
    for (int frame = 0; frame < 4; ++frame) {
        At(0.25 * frame);
        Manager().RenderFrame();
        EXPECT_EQ(s.drawCalls, 3);  // zeroed at the start of every frame
        EXPECT_EQ(s.perPixelLights, 2);
    }
    EXPECT_FLOAT_EQ(s.frameRate, 4.0f);
    EXPECT_EQ(s.framesPerSecond, 0u);  // not a second yet
    At(1.0);
    Manager().RenderFrame();
    EXPECT_EQ(s.framesPerSecond, 4u);
    EXPECT_EQ(s.trianglesPerSecond, 400u);
    EXPECT_EQ(s.framesCounted, 1u);  // counting again, this frame first
    EXPECT_EQ(s.trianglesCounted, 100u);
    // Two frames at the same reading keep the last rate.
    Manager().RenderFrame();
    EXPECT_FLOAT_EQ(s.frameRate, 4.0f);
}

// Frames at a steady rate over seconds of game time, with the load recomputed each second.
class AdaptiveLoadTest : public FrameDriverTest {
protected:
    void SetUp() override {
        FrameDriverTest::SetUp();
        GameTime::SetSessionClock(&clock);
        Offer("SM2");
    }
    // One second of frames at the rate, the game clock following; the last frame recomputes.
    void Second(int framesPerSecond) {
        const double start = m_Now;
        for (int i = 1; i <= framesPerSecond; ++i) {
            m_Now = i == framesPerSecond ? start + 1.0 : start + static_cast<double>(i) / framesPerSecond;
            At(m_Now);
            clock.Reset(m_Now);
            Manager().RenderFrame();
        }
    }
    float Load() { return Manager().GetStatistics().adaptiveFactor; }

    GameTime clock;
    double m_Now = 0.0;
};

TEST_F(AdaptiveLoadTest, TheLoadRisesBelowTheTargetFallsAboveAndStaysAtIt) {
    Manager().RenderFrame();  // starts the timer at 0
    adaptivePerformance = 1;  // 45 frames per second
    Second(45);               // the first recomputation only remembers the game time
    Manager().GetStatistics().adaptiveFactor = 0.5f;
    Second(45);
    EXPECT_EQ(Manager().GetStatistics().framesPerSecond, 45u);
    EXPECT_EQ(Load(), 0.5f);
    Second(30);  // (1 - 30 / 45) x 0.25 x 1 s
    EXPECT_NEAR(Load(), 0.5f + 0.25f / 3, 1e-4f);
    Second(90);  // (1 - 90 / 45) x 0.25
    EXPECT_NEAR(Load(), 0.25f / 3 + 0.25f, 1e-4f);
    adaptivePerformance = 2;  // 30 frames per second
    Second(15);
    Second(15);
    EXPECT_NEAR(Load(), 0.25f / 3 + 0.25f + 0.125f * 2, 1e-4f);
    Second(10);
    Second(10);
    Second(10);
    EXPECT_EQ(Load(), 1.0f);  // clamped
    adaptivePerformance = 0;
    Second(30);
    EXPECT_EQ(Load(), 0.0f);
}

TEST_F(AdaptiveLoadTest, AStallOrAClockThatWentBackLeavesTheLoad) {
    Manager().RenderFrame();
    adaptivePerformance = 1;
    Second(45);
    Manager().GetStatistics().adaptiveFactor = 0.5f;
    // A frame that took two seconds: 0 frames per second over the interval.
    m_Now += 2.0;
    At(m_Now);
    clock.Reset(m_Now);
    Manager().RenderFrame();
    EXPECT_EQ(Manager().GetStatistics().framesPerSecond, 0u);
    EXPECT_EQ(Load(), 0.5f);
    // A new session's clock starts at 0 again: the step back does not count.
    clock.Reset(0.0);
    m_Now += 1.0;
    At(m_Now);
    for (int i = 0; i < 10; ++i) Manager().RenderFrame();
    m_Now += 1.0;
    At(m_Now);
    Manager().RenderFrame();
    EXPECT_EQ(Load(), 0.5f);
    // Without a session nothing changes at all.
    GameTime::SetSessionClock(nullptr);
    adaptivePerformance = 0;
    Second(30);
    EXPECT_EQ(Load(), 0.5f);
}

}  // namespace

namespace {

// A decal of no resource: enough to fill a bucket.
struct BareDecal : DecalGeometry {
    Abstract* GetDecalResource() const override { return nullptr; }
    int32_t GetVertexCount() const override { return 3; }
    int32_t GetTriangleCount() const override { return 1; }
    void WriteGeometry(void*, uint16_t*, uint16_t) const override {}
};

TEST_F(FrameDriverTest, DecalCountersStartEveryFrameAtZeroAndTheBucketsEndWithIt) {
    FakePipeline& pipeline = Offer("SM2");
    auto scene = SceneAt(1, 2);
    BareDecal decal;
    scene->GetDecalRenderer().AddDecal(&decal);
    RenLight sun{RenLight::kDirectional, {0, -1, 0}, {}, 0, 0, {}, {1, 1, 1, 1}, {}, false};
    int passes = 2;
    size_t buckets = 0;
    pipeline.onRender = [&] {
        CurrentLight = &sun;
        scene->GetDecalRenderer().SubmitDecals();
        buckets = DecalRenderer::GetBuckets().size();
        for (int i = 0; i < passes; ++i) DecalRenderer::RenderAll();
        CurrentLight = nullptr;
    };
    scene->QueueForFrame(false);
    Manager().RenderFrame();
    EXPECT_EQ(buckets, 1u);
    EXPECT_EQ(DecalRenderer::GetPassCount(), 2);
    EXPECT_TRUE(DecalRenderer::GetBuckets().empty());
    passes = 1;
    scene->QueueForFrame(false);
    Manager().RenderFrame();
    EXPECT_EQ(DecalRenderer::GetPassCount(), 1);
    EXPECT_EQ(Manager().GetStatistics().decalDrawCalls, 0);  // no device: nothing drawn
}

}  // namespace
