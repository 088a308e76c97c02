// The animated model: its clock runs at its speed on the game clock, a clip that does not loop
// ends at exactly its length and is held there, its sounds play placed and restart once per
// sound period, the throttle lets undrawn models skip their posing, and it is never Movable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "core/Builder.h"
#include "game/objects/EntityFrameCounters.h"
#include "game/objects/GameTime.h"
#include "models/ModelAnimated.h"
#include "models/ModelHooks.h"
#include "models/animation/Animation.h"
#include "platform/math/Math.h"
#include "render/scene/RenderManager.h"
#include "tests/models/ModelsSupport.h"
#include "world/DamageInfo.h"

namespace {

using namespace models_test;

// A clip whose frames the test writes, counted as loaded.
class FrameClip : public ResourceObjectAnimation {
    PQ_DECLARE_CLASS(FrameClip)
public:
    // `frames` frames of one matrix at `rate`: frame f moves the part by f along x.
    void Fill(int frames, float rate, float length) {
        Animation& clip = GetPlayback();
        clip.SetKind(Animation::kStoredFrames);
        clip.SetInterpolation(1);
        clip.SetMatrixCount(2);
        clip.SetFrameRate(rate);
        clip.SetLength(length);
        for (int f = 0; f < frames; ++f) clip.AddFrame()[1].m[3][0] = float(f);
        m_bLoaded = true;
    }
};
PQ_REGISTER_BUILDER(FrameClip);

int g_Throttle = 0;

class ModelAnimatedTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        AudioPlayableManager::DestroyInstance();
        QuietSound::Deaths() = 0;
        g_Throttle = 0;
        m_Hooks = GetModelHooks();
        ModelHooks hooks = m_Hooks;
        hooks.modelUpdateThrottling = [] { return g_Throttle; };
        SetModelHooks(hooks);
        m_Clock.SetPaused(false);
        GameTime::SetSessionClock(&m_Clock);
        m_Render = new BoxModel({Bounds({-1, -1, -1}, {1, 1, 1}), Bounds({0, 0, 0}, {1, 1, 1}), Bounds({0, 0, 0}, {1, 2, 1})},
                                {MatrixIdentity(), MatrixTranslation(0, 1, 0)});
        m_Levels.Add(m_Render);
        MakeModel("Model_Vane", m_Render);
        m_Clip = new FrameClip;
        m_Clip->SetName("Clip_Turn");
        m_Clip->Fill(5, 1.0f, 4.0f);  // 4 s, a frame a second
        for (const char* name : {"Snd_Creak", "Snd_Rattle"}) {
            auto* sound = new QuietSound;
            sound->SetName(name);
        }
    }
    void TearDown() override {
        GameTime::SetSessionClock(nullptr);
        SetModelHooks(m_Hooks);
        ModelsTest::TearDown();
        AudioPlayableManager::DestroyInstance();
    }

    ModelAnimated* Vane(const std::string& extra = "") {
        Load(ScriptObject("ModelAnimated", "Vane_" + std::to_string(++m_Made),
                          "\tResourceRef: { \"Model_Vane\" }\n\tAnimation: { \"Clip_Turn\" }\n" + extra));
        return Find<ModelAnimated>("Vane_" + std::to_string(m_Made));
    }
    // Frames of 1/30 s of game time.
    void Run(ModelAnimated& vane, int frames) {
        for (int i = 0; i < frames; ++i) {
            m_Clock.Advance();
            vane.Process();
        }
    }
    static float PartX(ModelAnimated& vane) { return vane.GetRenderInstance()->GetMatrices()[2].m[3][0]; }
    // The plays the manager was asked for, per playable.
    static std::map<const AudioPlayable*, int> Plays() {
        std::map<const AudioPlayable*, int> plays;
        for (const auto& record : AudioPlayableManager::Instance().GetPlayLog()) ++plays[record.playable];
        return plays;
    }

    GameTime m_Clock{true};
    BoxModel* m_Render = nullptr;
    RenModelDetailSet m_Levels;
    FrameClip* m_Clip = nullptr;
    ModelHooks m_Hooks;
    int m_Made = 0;
};

TEST_F(ModelAnimatedTest, TheSpeedRunsTheClockAndTheSoundPeriod) {
    struct Case {
        const char* what;
        const char* speed;
        const char* loop;
        int frames;
        float time;
        bool held;
        float period;
    };
    const Case cases[] = {
        // Two seconds of frames (the clock's float steps reach the length on the next one).
        {"speed 2 ends a 4 s clip after 2 s", "2", "0", 61, 4.0f, true, 2.0f},
        {"speed 2, a frame before its end", "2", "0", 59, 59.0f / 15.0f, false, 2.0f},
        {"a clip that does not loop stops at its length", "1", "0", 200, 4.0f, true, 4.0f},
        {"a looping clip's time grows on", "1", "1", 150, 5.0f, false, 4.0f},
        {"speed 0 freezes the clock; the period is 1 s", "0", "1", 60, 0.0f, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelAnimated* vane = Vane(std::string("\tAnimationSpeed: { \"") + c.speed + "\" }\n\tLoop: { \"" + c.loop + "\" }\n");
        ASSERT_NE(vane, nullptr);
        EXPECT_FALSE(vane->IsMovable());
        vane->SetActive(false);
        vane->SetActive(true);
        EXPECT_FLOAT_EQ(vane->GetSoundPeriod(), c.period);
        Run(*vane, c.frames);
        EXPECT_NEAR(vane->GetAnimationTime(), c.time, 1e-4f);
        EXPECT_EQ(vane->IsHeld(), c.held);
        // Posed at the clock's time (held at the last frame), along the frames' x.
        const float expected = std::min(std::fmod(c.time, 4.001f), 4.0f);
        EXPECT_NEAR(PartX(*vane), expected, 1e-3f);
        delete vane;
    }
}

TEST_F(ModelAnimatedTest, AHeldClipIsPosedAgainOnlyForANewLevelOfDetail) {
    ModelAnimated* vane = Vane("\tLoop: { \"0\" }\n");
    Run(*vane, 130);
    ASSERT_TRUE(vane->IsHeld());
    EntityFrameCounters::Get().Clear();
    vane->GetRenderInstance()->GetMatrices()[2].m[3][0] = -9.0f;
    Run(*vane, 3);
    EXPECT_EQ(EntityFrameCounters::Get().processed[EntityFrameCounters::ANIMATED_MODELS], 3);
    EXPECT_EQ(EntityFrameCounters::Get().animated[EntityFrameCounters::ANIMATED_MODELS], 0);
    EXPECT_FLOAT_EQ(PartX(*vane), -9.0f);
    // A model outside any level of detail cannot be held: it stops instead.
    delete vane;
    auto* loose = new BoxModel({Bounds({-1, -1, -1}, {1, 1, 1}), Bounds({0, 0, 0}, {1, 1, 1})}, {MatrixIdentity()});
    MakeModel("Model_Loose", loose);
    vane = Vane("\tLoop: { \"0\" }\n");
    vane->SetModel(Find<ResourceObjectModel>("Model_Loose"));
    Run(*vane, 130);
    EXPECT_FALSE(vane->IsHeld());
    EXPECT_FALSE(vane->IsActive());
    EXPECT_FLOAT_EQ(vane->GetAnimationTime(), 4.0f);
    delete vane;
}

TEST_F(ModelAnimatedTest, SoundsPlayPlacedAndRestartEachPeriod) {
    // "Sound" naming an entry of "Sound List" is not listed twice.
    ModelAnimated* vane = Vane("\tPlaySound: { \"1\" }\n\tLoopOnAnim: { \"1\" }\n\tSound: { \"Snd_Creak\" }\n"
                               "\tSound List: { [ \"Snd_Creak\" , \"Snd_Rattle\" , \"Model_Vane\" ] }\n");
    ASSERT_EQ(vane->GetSoundList().size(), 2u);
    vane->SetPosition({3, 0, 4});
    vane->SetActive(false);
    vane->SetActive(true);
    Run(*vane, 1);
    std::vector<AudioPlayable*> playing = vane->GetPlayingSounds();
    ASSERT_EQ(playing.size(), 2u);
    const Vec3 at = dynamic_cast<QuietPlayable*>(playing[0])->GetPosition();
    EXPECT_FLOAT_EQ(at.x, 3.0f);
    EXPECT_FLOAT_EQ(at.z, 4.0f);
    // Each period of 4 s restarts the first sound only.
    Run(*vane, 4 * 30 * 2 + 5);
    std::map<const AudioPlayable*, int> plays = Plays();
    EXPECT_EQ(plays[playing[0]], 3);
    EXPECT_EQ(plays[playing[1]], 1);

    // Without "LoopOnAnim", a sound that stopped plays again once half a second has passed
    // since the period began.
    vane->SetLoopOnAnim(false);
    auto* rattle = dynamic_cast<QuietPlayable*>(playing[1]);
    rattle->status = 0;
    Run(*vane, 1);
    const int before = Plays()[rattle];
    Run(*vane, 30);
    EXPECT_GT(Plays()[rattle], before);

    // Sounds still playing when "PlaySound" went off go with the model.
    vane->SetPlaySound(false);
    Run(*vane, 1);
    EXPECT_EQ(QuietSound::Deaths(), 0);
    delete vane;
    EXPECT_EQ(QuietSound::Deaths(), 2);
}

TEST_F(ModelAnimatedTest, ASoundBoneOutsideTheModelSoundsAtTheObject) {
    for (const auto& [bone, x] : {std::pair{"2", 1.5f}, std::pair{"7", 3.0f}, std::pair{"-1", 3.0f}}) {
        SCOPED_TRACE(bone);
        ModelAnimated* vane =
            Vane(std::string("\tPlaySound: { \"1\" }\n\tSound: { \"Snd_Creak\" }\n\tSoundBone: { \"") + bone + "\" }\n");
        vane->SetPosition({3, 0, 0});
        vane->SetAnimation(nullptr);  // the parts at rest: box 2 one up, its centre x 0.5 + 3 ... of its matrix
        vane->UpdateBounds();
        Run(*vane, 1);
        ASSERT_EQ(vane->GetPlayingSounds().size(), 1u);
        const Vec3 at = dynamic_cast<QuietPlayable*>(vane->GetPlayingSounds()[0])->GetPosition();
        EXPECT_NEAR(at.x, bone == std::string("2") ? 3.5f : x, 1e-4f);
        delete vane;
    }
}

TEST_F(ModelAnimatedTest, TheThrottleLetsUndrawnModelsSkipTheirPose) {
    RenderManager& renderer = RenderManager::Instance();
    while (renderer.GetFrameNumber() < 8) renderer.RenderFrame();
    ModelAnimated* vane = Vane();
    RenModelInstance& instance = *vane->GetRenderInstance();
    g_Throttle = ModelAnimated::kThrottleUndrawn;
    // Counting in: the first frames after the instance was made still pose it.
    Run(*vane, 1);
    EXPECT_EQ(instance.GetLastDrawnFrame(), 1u);
    // Not drawn in the renderer's latest frame: the clock runs, the pose stays.
    instance.SetLastDrawnFrame(renderer.GetFrameNumber() - 1);
    const float pose = PartX(*vane);
    Run(*vane, 45);
    EXPECT_NEAR(vane->GetAnimationTime(), 46.0f / 30.0f, 1e-4f);
    EXPECT_FLOAT_EQ(PartX(*vane), pose);
    // Drawn again: posed at the advanced time, not where it stopped.
    instance.SetLastDrawnFrame(renderer.GetFrameNumber());
    Run(*vane, 1);
    EXPECT_NEAR(PartX(*vane), 47.0f / 30.0f, 1e-3f);
    // Without the throttle an undrawn model is posed every frame.
    g_Throttle = 0;
    instance.SetLastDrawnFrame(renderer.GetFrameNumber() - 1);
    Run(*vane, 3);
    EXPECT_NEAR(PartX(*vane), 50.0f / 30.0f, 1e-3f);
    delete vane;
}

TEST_F(ModelAnimatedTest, NeverMovableAndOnceControlledDeafToPlay) {
    ModelAnimated* vane = Vane("\tMovable: { \"1\" }\n\tExplosive: { \"1\" }\n\tMaterialEffects: { \"0\" }\n");
    EXPECT_FALSE(vane->IsMovable());
    // A blast neither knocks it loose nor pushes it.
    DamageInfo hit({0, 0, 0}, {0, 1, 0}, {0, -1, 0}, nullptr, 10.0f);
    hit.m_Intensity[DAMAGETYPE_BLAST] = 1.0f;
    vane->ApplyDamage(hit);
    EXPECT_EQ(vane->GetRagDoll(), nullptr);
    // Play starts from 0 and activates it, unless it was ever under rag-doll control.
    Run(*vane, 30);
    vane->SetActive(false);
    vane->PlayAnimation();
    EXPECT_TRUE(vane->IsActive());
    EXPECT_FLOAT_EQ(vane->GetAnimationTime(), 0.0f);
    Run(*vane, 30);
    vane->SetHasBeenControlled(true);
    vane->SetActive(false);
    vane->PlayAnimation(m_Clip);
    EXPECT_FALSE(vane->IsActive());
    EXPECT_NEAR(vane->GetAnimationTime(), 1.0f, 1e-4f);
    delete vane;
}

TEST_F(ModelAnimatedTest, ASavedStateCarriesTheClock) {
    ModelAnimated* vane = Vane();
    Run(*vane, 45);
    auto* group = vane->GetVariableSet()->FindAs<PQVariableSet>("QUICKSAVE_ModelAnimated");
    ASSERT_NE(group, nullptr);
    vane->WriteVariables();
    EXPECT_EQ(group->Find("m_fAnimationTime")->ToString(), "0");
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    vane->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(group->Find("m_fAnimationTime")->ToString(), "1.5");
    group->Find("m_fAnimationTime")->FromString("2.5", true);
    vane->ReadVariables();
    EXPECT_FLOAT_EQ(vane->GetAnimationTime(), 1.5f);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    vane->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_FLOAT_EQ(vane->GetAnimationTime(), 2.5f);
    EXPECT_NEAR(PartX(*vane), 2.5f, 1e-3f);
    delete vane;
}

}  // namespace
