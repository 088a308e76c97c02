// Baby plasma bugs between their decisions: what one bug's frame costs (its pose for the game
// time, its nozzle and its six footfall checks) as their number grows, and what one footfall
// check costs against the two inverse transforms it is made of.
//
// Ratios shown, timed in the same run:
// - BM_BugFrames "per_bug_over_100": the cost of one bug's frame with this many bugs over the
//   cost with 100. Goal: flat (about 1) from 100 to 10,000.
// - BM_FootfallCheck "over_floor": one emitter's check (no strike) over two InverseTransformPoint
//   calls on the same points. Goal: 1.5 or less.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/AIAnimation.h"
#include "ai/bugs/AIBugBabyPlasma.h"
#include "ai/bugs/SurfaceEffects.h"
#include "bench/BenchmarkData.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectModel.h"
#include "packages/tuning/TuningDataManager.h"
#include "render/models/RenModel.h"
#include "world/CollisionCellStore.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

namespace {

using benchdata::ThreadSeconds;

// A render model of boxes on 34 bones, drawing nothing.
class BoxBody : public RenModel {
public:
    BoxBody() {
        m_Bounds.push_back(Box({-6, 0, -6}, {6, 6, 6}));
        for (int i = 1; i < 34; ++i) {
            m_Bounds.push_back(Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}));
            m_PartTransforms.push_back(MatrixTranslation(0, 1, float(i) * 0.25f));
        }
        const std::pair<int, const char*> slots[] = {{11, "FRLeg2_A_Child"}, {1, "FLLeg2_A_Child"},
                                                     {33, "Head_A_Child"},   {24, "ExpandableAss_A_Child"}};
        for (auto [bone, name] : slots) m_BoneInfos.emplace_back(uint32_t(bone), 0u, name);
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

// The bugs' world: a root zone, their model, and the clock.
struct Brood {
    std::unique_ptr<CollisionCellStore> store = std::make_unique<CollisionCellStore>();
    WorldObjectContext* root = nullptr;
    GameTime clock{true};
    std::vector<AIBugBabyPlasma*> bugs;

    explicit Brood(int count) {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        CollisionCellStore::SetCurrent(store.get());
        root = new WorldObjectContext;
        AABoundingBox world;
        world.Set({-5000, -100, -5000}, {5000, 100, 5000});
        root->GetWorldBox() = world;
        WorldObjectContext::SetRoot(root);
        SetPlaybackAnimationHooks(AIAnimation::GetPlaybackHooks());
        clock.Reset(10.0);
        GameTime::SetSessionClock(&clock);
        auto* model = new ResourceObjectModel;
        model->SetName(AIBugBabyPlasma::kModelName);
        model->SetRenderModel(new BoxBody);
        for (int i = 0; i < count; ++i) {
            auto* bug = new AIBugBabyPlasma;
            bug->SetPosition({float(i % 100) * 20.0f - 1000.0f, 0.0f, float(i / 100) * 20.0f - 1000.0f});
            bug->BuildCollidables();
            bug->StartInPlay();
            // Between decisions: the step ends long after the run.
            bug->SetKeyTime(1, 1e9);
            bug->SetKeyTime(2, 1e9 + 1.0);
            bugs.push_back(bug);
        }
    }
    ~Brood() {
        root->DeleteAllObjects();
        WorldObjectContext::SetRoot(nullptr);
        delete root;
        WorldQueryManager::DestroyInstance();
        CollisionCellStore::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        SetPlaybackAnimationHooks({});
    }
    // One frame of every bug.
    double Frame() {
        clock.SetPaused(false);
        clock.Advance();
        const double t0 = ThreadSeconds();
        for (AIBugBabyPlasma* bug : bugs) bug->Process();
        return ThreadSeconds() - t0;
    }
};

double PerBugFrame(int count, int frames) {
    Brood brood(count);
    brood.Frame();  // the first frame warms the caches
    double seconds = 0;
    for (int f = 0; f < frames; ++f) seconds += brood.Frame();
    return seconds / (double(count) * frames);
}

void BM_BugFrames(benchmark::State& state) {
    const int count = int(state.range(0));
    const int frames = count >= 10000 ? 4 : 40;
    double perBug = 0, baseline = 0;
    for (auto _ : state) {
        baseline = PerBugFrame(100, 40);
        perBug = PerBugFrame(count, frames);
    }
    state.counters["bugs"] = count;
    state.counters["per_bug_us"] = perBug * 1e6;
    state.counters["per_bug_over_100"] = perBug / baseline;
}
BENCHMARK(BM_BugFrames)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FootfallCheck(benchmark::State& state) {
    Brood brood(1);
    AIBugBabyPlasma* bug = brood.bugs[0];
    SurfaceEffects* effects = bug->GetSurfaceEffects();
    constexpr int kChecks = 200000;
    const Matrix44& world = bug->GetMatrix();
    const SurfaceEffectsEmitter& emitter = effects->GetEmitter(0);
    const Vec3 a = emitter.m_Position;
    const Vec3 b = a + Vec3{0.01f, 0.02f, 0.03f};
    double checkSeconds = 0, floorSeconds = 0;
    Vec3 sink{0, 0, 0};
    for (auto _ : state) {
        const size_t emitters = effects->GetEmitterCount();
        double t0 = ThreadSeconds();
        for (int i = 0; i < kChecks; ++i) effects->CheckFootfalls();
        checkSeconds += (ThreadSeconds() - t0) / double(emitters);
        t0 = ThreadSeconds();
        for (int i = 0; i < kChecks; ++i) {
            Vec3 p, q;
            InverseTransformPoint(a, world, p);
            InverseTransformPoint(b, world, q);
            sink.x += p.y - q.y;
        }
        floorSeconds += ThreadSeconds() - t0;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["check_ns"] = checkSeconds / (double(state.iterations()) * kChecks) * 1e9;
    state.counters["over_floor"] = checkSeconds / floorSeconds;
}
BENCHMARK(BM_FootfallCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
