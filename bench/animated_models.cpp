// Animated models: 100, 1,000 and 10,000 ModelAnimated on one 30-bone clip of stored frames
// (2 s at 30 frames a second, blended linearly), each model a frame of game time further per
// iteration through its own Process: clock, sounds (none here), posing, world box and re-filing
// in its context. The floor, timed in the same iterations: what every model's frame must compute,
// the pose (Animation::Evaluate) and the world box of the posed parts
// (ModelDetailDynamic::GetWorldBounds), on as many bare dynamic models of the same model at the
// same times, which no context holds and nothing else runs on. A frame cannot skip the box: the
// model is re-placed in its context by it, and drawn and hit by it.
//   Counter "x_floor" = Process time / floor time (goal: at most 1.3); "x_evaluate" = Process time
//   over the pose alone (Evaluate on the same bare models, timed in the same iterations, the two
//   floors taking turns at going first); "ns_per_model" shows the flatness across the three sizes
//   (10,000 within 1.2x of 100).
//
// Second benchmark: 10,000 models under the model-update throttle (mode 1), nine in ten not drawn
// in the renderer's latest frame, against the same models unthrottled in the same iterations.
//   Counter "x_unthrottled" = throttled / unthrottled (goal: at most 0.25).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "models/ModelAnimated.h"
#include "models/ModelDetailDynamic.h"
#include "models/ModelHooks.h"
#include "models/ResourceObjectAnimation.h"
#include "models/ResourceObjectModel.h"
#include "models/animation/Animation.h"
#include "platform/math/Math.h"
#include "render/models/RenModelInstance.h"
#include "render/scene/RenderManager.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

namespace {

constexpr int kBones = 30;
constexpr float kRate = 30.0f;
constexpr float kLength = 2.0f;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A render model of a chain of 30 parts, each with a box of its own (box 0 the whole).
class ChainModel : public RenModel {
public:
    ChainModel() {
        RenBounds whole;
        whole.minimum = {-0.2f, 0, -0.2f};
        whole.maximum = {0.2f, 0.1f * kBones, 0.2f};
        m_Bounds.push_back(whole);
        for (int b = 0; b < kBones; ++b) {
            RenBounds part;
            part.minimum = {-0.1f, 0, -0.1f};
            part.maximum = {0.1f, 0.1f, 0.1f};
            m_Bounds.push_back(part);
            m_PartTransforms.push_back(MatrixTranslation(0, 0.1f * float(b), 0));
        }
    }
    bool Initialise(RenMesh*, RenMesh*, ItemList*, const std::vector<Matrix44>&, const std::vector<RenModelBoneInfo>&,
                    const std::vector<RenBounds>*, bool, bool, bool) override {
        return true;
    }
    void BuildShadowVolume(const gfx::VertexElement*) override {}
    void ComputeComponentBounds(uint32_t) override {}
};

// The clip, its frames computed here and counted as loaded: every part sways about z.
class SwayClip : public ResourceObjectAnimation {
    PQ_DECLARE_CLASS(SwayClip)
public:
    void Fill() {
        Animation& clip = GetPlayback();
        clip.SetKind(Animation::kStoredFrames);
        clip.SetInterpolation(1);
        clip.SetMatrixCount(kBones);
        clip.SetFrameRate(kRate);
        clip.SetLength(kLength);
        const int frames = int(kLength * kRate) + 1;
        for (int f = 0; f < frames; ++f) {
            std::vector<Matrix43>& frame = clip.AddFrame();
            for (int b = 0; b < kBones; ++b) {
                const Matrix44 m = MatrixMultiply(MatrixRotationZ(0.2f * std::sin(0.2f * float(f) + float(b))),
                                                  MatrixTranslation(0, 0.1f * float(b), 0));
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 3; ++c) frame[size_t(b)].m[r][c] = m.m[r][c];
            }
        }
        m_bLoaded = true;
    }
};
PQ_REGISTER_BUILDER(SwayClip);

int g_Throttle = 0;
int Throttle() {
    return g_Throttle;
}

// The models and the floor's bare models, in a world of one context (the bare ones outside it).
struct Square {
    WorldObjectContext* root = nullptr;
    ResourceObjectModel* model = nullptr;
    SwayClip* clip = nullptr;
    std::vector<ModelAnimated*> models;
    std::vector<std::unique_ptr<ModelDetailDynamic>> bare;
    GameTime clock{true};
    ModelHooks saved = GetModelHooks();

    explicit Square(int count) {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        root = new WorldObjectContext;
        AABoundingBox box;
        box.Set({-1000, -100, -1000}, {1000, 100, 1000});
        root->GetWorldBox() = box;
        WorldObjectContext::SetRoot(root);
        clock.SetPaused(false);
        GameTime::SetSessionClock(&clock);
        ModelHooks hooks = saved;
        hooks.modelUpdateThrottling = Throttle;
        SetModelHooks(hooks);
        model = new ResourceObjectModel;
        model->SetName("Bench_ChainModel");
        model->SetRenderModel(new ChainModel);
        clip = new SwayClip;
        clip->SetName("Bench_Sway");
        clip->Fill();
        for (int i = 0; i < count; ++i) {
            auto* animated = new ModelAnimated;
            animated->SetModel(model);
            animated->SetAnimation(clip);
            animated->SetPosition({float(i % 100) * 2.0f - 100.0f, 0, float(i / 100) * 2.0f - 100.0f});
            // Each at its own place in the clip.
            animated->SetAnimationTime(float(i % 61) / kRate);
            animated->SetActive(true);
            models.push_back(animated);
            bare.push_back(std::make_unique<ModelDetailDynamic>());
            bare.back()->SetActive(false);
            bare.back()->SetModel(model);
            bare.back()->GetRenderInstance()->GetWorldMatrix() = animated->GetMatrix();
        }
    }
    ~Square() {
        SetModelHooks(saved);
        GameTime::SetSessionClock(nullptr);
        bare.clear();
        root->DeleteAllObjects();
        delete root;
        WorldObjectContext::SetRoot(nullptr);
        WorldQueryManager::DestroyInstance();
        delete clip;
        delete model;
    }
    double ProcessAll() {
        const auto start = std::chrono::steady_clock::now();
        for (ModelAnimated* animated : models) animated->Process();
        return Seconds(start);
    }
};

void BM_AnimatedModels(benchmark::State& state) {
    const int count = int(state.range(0));
    Square square(count);
    g_Throttle = 0;
    double processTime = 0, floorTime = 0, evaluateTime = 0;
    int iteration = 0;
    for (auto _ : state) {
        square.clock.Advance();
        processTime += square.ProcessAll();
        const Animation& playback = square.clip->GetPlayback();
        // The two floors take turns at going first.
        const bool boxFirst = iteration++ % 2 == 0;
        for (int pass = 0; pass < 2; ++pass) {
            const bool withBox = (pass == 0) == boxFirst;
            const auto start = std::chrono::steady_clock::now();
            AABoundingBox box;
            for (int i = 0; i < count; ++i) {
                ModelDetailDynamic& bare = *square.bare[size_t(i)];
                playback.Evaluate(*bare.GetRenderInstance(), square.models[size_t(i)]->GetAnimationTime());
                if (withBox) {
                    bare.GetWorldBounds(box);
                    benchmark::DoNotOptimize(box);
                }
            }
            (withBox ? floorTime : evaluateTime) += Seconds(start);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["x_floor"] = floorTime > 0 ? processTime / floorTime : 0;
    state.counters["x_evaluate"] = evaluateTime > 0 ? processTime / evaluateTime : 0;
    state.counters["ns_per_model"] = processTime / double(state.iterations() * count) * 1e9;
    state.counters["ns_per_floor"] = floorTime / double(state.iterations() * count) * 1e9;
    state.counters["ns_per_evaluate"] = evaluateTime / double(state.iterations() * count) * 1e9;
}
BENCHMARK(BM_AnimatedModels)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ThrottledAnimatedModels(benchmark::State& state) {
    constexpr int kCount = 10000;
    Square square(kCount);
    // Past the renderer's first frames, which are always posed.
    const uint32_t frame = RenderManager::Instance().GetFrameNumber();
    double throttled = 0, unthrottled = 0;
    int iteration = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            square.models[size_t(i)]->GetRenderInstance()->SetLastDrawnFrame(i % 10 == 0 ? frame : frame + 1000);
        square.clock.Advance();
        // Taking turns at going first.
        const bool throttledFirst = iteration++ % 2 == 0;
        for (int pass = 0; pass < 2; ++pass) {
            const bool throttle = (pass == 0) == throttledFirst;
            g_Throttle = throttle ? ModelAnimated::kThrottleUndrawn : 0;
            (throttle ? throttled : unthrottled) += square.ProcessAll();
        }
    }
    g_Throttle = 0;
    state.SetItemsProcessed(state.iterations() * kCount * 2);
    state.counters["x_unthrottled"] = unthrottled > 0 ? throttled / unthrottled : 0;
    state.counters["ns_per_throttled"] = throttled / double(state.iterations() * kCount) * 1e9;
    state.counters["ns_per_unthrottled"] = unthrottled / double(state.iterations() * kCount) * 1e9;
}
BENCHMARK(BM_ThrottledAnimatedModels)->Unit(benchmark::kMillisecond);

}  // namespace
