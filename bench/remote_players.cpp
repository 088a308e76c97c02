// Remote players: 31 bodies of other machines' players, each a frame of 1/30 s further per
// iteration (1,800 iterations make 60 s of game time) through its body animator's Update:
// carried on by its reported velocity and turn, weighted, blended and posed, its weapon at the
// hand. Each body runs, strafes and looks about on a pattern of its own; every tenth throws a
// grenade now and then. The floor, timed in the same iterations: AnimationBlendSet's Animate of
// the very entries the animator built, on bare instances of the same model.
//   Counter "x_floor" = Update time / Animate time (goal: at most 1.5); "lookups" = the 96 sets
//   looked up by name in the whole run (goal: 96, once per process).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "models/AnimationBlendSet.h"
#include "models/ResourceObjectAnimation.h"
#include "models/ResourceObjectModel.h"
#include "models/animation/Animation.h"
#include "platform/math/Math.h"
#include "player/AIPlayer.h"
#include "player/PlayerBodyAnimator.h"
#include "render/models/RenModelInstance.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

namespace {

constexpr int kPlayers = 31;
constexpr int kBones = 24;
constexpr float kRate = 30.0f;
constexpr float kStep = 1.0f / 30.0f;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A soldier's chain of parts, each with a box of its own (box 0 the whole).
class BodyChain : public RenModel {
public:
    BodyChain() {
        RenBounds whole;
        whole.minimum = {-0.4f, 0, -0.4f};
        whole.maximum = {0.4f, 1.9f, 0.4f};
        m_Bounds.push_back(whole);
        for (int b = 0; b < kBones; ++b) {
            RenBounds part;
            part.minimum = {-0.1f, 0, -0.1f};
            part.maximum = {0.1f, 0.1f, 0.1f};
            m_Bounds.push_back(part);
            m_PartTransforms.push_back(MatrixTranslation(0, 0.075f * float(b), 0));
        }
    }
    bool Initialise(RenMesh*, RenMesh*, ItemList*, const std::vector<Matrix44>&, const std::vector<RenModelBoneInfo>&,
                    const std::vector<RenBounds>*, bool, bool, bool) override {
        return true;
    }
    void BuildShadowVolume(const gfx::VertexElement*) override {}
    void ComputeComponentBounds(uint32_t) override {}
};

// A clip of stored frames, sampled at the nearest frame, of the length; each part sways.
void FillClip(Animation& clip, float length, int seed) {
    clip.SetKind(Animation::kStoredFrames);
    clip.SetInterpolation(0);
    clip.SetMatrixCount(kBones);
    clip.SetFrameRate(kRate);
    clip.SetLength(length);
    const int frames = int(length * kRate) + 1;
    for (int f = 0; f < frames; ++f) {
        std::vector<Matrix43>& frame = clip.AddFrame();
        for (int b = 0; b < kBones; ++b) {
            const Matrix44 m = MatrixMultiply(MatrixRotationZ(0.2f * std::sin(0.2f * float(f) + float(b + seed))),
                                              MatrixTranslation(0, 0.075f * float(b), 0));
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c) frame[size_t(b)].m[r][c] = m.m[r][c];
        }
    }
}

// The body model with all 96 sets, once per process.
ResourceObjectModel* BodyModel() {
    static ResourceObjectModel* model = nullptr;
    if (model) return model;
    model = new ResourceObjectModel;
    model->SetName("Bench_Remote_Body");
    model->SetRenderModel(new BodyChain);
    std::string script;
    for (int c = 0; c < PlayerBodyAnimator::kColumns; ++c) {
        const std::string role = PlayerBodyAnimator::ColumnName(c);
        auto* clip = new ResourceObjectAnimation;
        clip->SetName("Bench_Remote_" + role + "_Clip");
        FillClip(clip->GetPlayback(), c / 16 == 5 ? 2.0f : 1.0f, c);
        script += "class_ResourceObjectAnimationSet:\n{\n\t__GUID: { \"Bench_Remote_" + role +
                  "\" }\n\tAnimation Type: { \"" + role + "\" }\n\tAnimations: { [ \"" + clip->GetName() +
                  "\" ] }\n\tRef_Model: { \"Bench_Remote_Body\" }\n}\n";
    }
    LoadScriptText("bench.instances", script);
    ReflectLoadedObjects(false);
    LoadedObjectList().clear();
    return model;
}

struct Match {
    WorldObjectContext* root = nullptr;
    GameObjectList objects;
    GameTime clock;
    std::vector<AIPlayer*> players;
    std::vector<std::unique_ptr<RenModelInstance>> bare;

    Match() {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameObjectList::SetCurrent(&objects);
        root = new WorldObjectContext;
        AABoundingBox box;
        box.Set({-1000, -200, -1000}, {1000, 200, 1000});
        root->GetWorldBox() = box;
        WorldObjectContext::SetRoot(root);
        clock.Reset(0.0);
        GameTime::SetSessionClock(&clock);
        ResourceObjectModel* model = BodyModel();
        for (int i = 0; i < kPlayers; ++i) {
            auto* player = new AIPlayer;
            player->SetModel(model);
            player->SetPosition({float(i % 8) * 4.0f, 0.0f, float(i / 8) * 4.0f});
            player->m_pBodyAnimator = std::make_unique<PlayerBodyAnimator>(player);
            player->m_pBodyAnimator->BuildAnimationTable();
            players.push_back(player);
            bare.push_back(std::make_unique<RenModelInstance>());
            bare.back()->SetModel(model->GetRenderModel());
        }
    }
    ~Match() {
        for (AIPlayer* p : players) delete p;
        bare.clear();
        GameTime::SetSessionClock(nullptr);
        root->DeleteAllObjects();
        delete root;
        WorldObjectContext::SetRoot(nullptr);
        WorldQueryManager::DestroyInstance();
        objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
    }
    // What the network reports of player i at frame f: a run, a strafe, a look up and down, a
    // crouch now and then, a throw for every tenth player every 3 s.
    void Report(int i, int f) {
        PlayerBodyAnimator& body = *players[size_t(i)]->m_pBodyAnimator;
        const float t = float(f) * kStep + float(i);
        if (f % 3 == 0) {
            const float run = AIPlayer::Movement().runSpeed;
            const float v[3] = {run * std::sin(0.3f * t), 0.0f, run * std::cos(0.2f * t)};
            body.SetVelocity(v);
            body.SetHeading(std::fmod(0.5f * t, 6.2831853f) - 3.1415927f);
            body.SetPitch(0.9f * std::sin(0.7f * t));
            body.SetDucking(std::fmod(t, 7.0f) < 1.5f);
        }
        if (i % 10 == 0 && f % 90 == 0) body.StartGrenadeThrow(clock.GetGameTime());
    }
};

void BM_RemotePlayers(benchmark::State& state) {
    Match match;
    int frame = 0;
    double updateTime = 0, floorTime = 0;
    for (auto _ : state) {
        ++frame;
        const double now = double(frame) * kStep;
        match.clock.Reset(now);
        for (int i = 0; i < kPlayers; ++i) match.Report(i, frame);
        const auto start = std::chrono::steady_clock::now();
        for (AIPlayer* player : match.players) player->m_pBodyAnimator->Update(now, kStep);
        updateTime += Seconds(start);
        const auto floorStart = std::chrono::steady_clock::now();
        for (int i = 0; i < kPlayers; ++i) {
            auto& blend = const_cast<AnimationBlendSet&>(match.players[size_t(i)]->m_pBodyAnimator->GetBlendSet());
            blend.Animate(*match.bare[size_t(i)]);
        }
        floorTime += Seconds(floorStart);
    }
    state.SetItemsProcessed(state.iterations() * kPlayers);
    state.counters["x_floor"] = floorTime > 0 ? updateTime / floorTime : 0;
    state.counters["ns_per_update"] = updateTime / double(state.iterations() * kPlayers) * 1e9;
    state.counters["ns_per_apply"] = floorTime / double(state.iterations() * kPlayers) * 1e9;
    state.counters["lookups"] = double(PlayerBodyAnimator::GetTableLookups());
}
BENCHMARK(BM_RemotePlayers)->Iterations(1800)->Unit(benchmark::kMicrosecond);

}  // namespace
