// The two pipelines that draw into the back buffer (shader model 1.5 and 1) on the recording
// device: which lights they draw and in which order, the terms each pass draws, the glow and
// shadow lists they keep, and which pipelines the adapters of the four shader classes offer.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/pipelines/RenPipelineManager.h"
#include "render/pipelines/frame/FramePipelines.h"
#include "render/pipelines/frame/RenPipelineSM15.h"
#include "render/pipelines/frame/RenPipelineSM1Old.h"
#include "render/post/PostProcessManager.h"
#include "render/scene/ParticleManager.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenItemDrawing.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderScene.h"
#include "render/scene/View.h"
#include "render/shaders/RenShaderTexBlend3.h"
#include "tests/render/pipelines/FramePipelineFixture.h"
#include "tests/render/pipelines/PipelineCamera.h"
#include "tests/render/pipelines/ShaderProbe.h"

namespace {

using Strings = std::vector<std::string>;

// Writes every item a scene pass draws into the call log as "item <name> pass <id>", with
// " terms <n>" in the light passes 4 to 6.
class ItemNameDrawer : public RenItemDrawer {
public:
    explicit ItemNameDrawer(DeviceFixture& fixture) : m_Fixture(fixture) {}
    void Render(const RenModelComponentRef& item) override { Write(item); }
    void RenderInstance(const RenModelComponentRef& item, RenSceneInstance&) override {
        Write(item);
    }
    std::map<const RenModelComponentRef*, std::string> names;

private:
    void Write(const RenModelComponentRef& item) {
        const bool lightPass = CurrentPassId >= 4 && CurrentPassId <= 6;
        m_Fixture.Log("item " + names[&item] + " pass " + std::to_string(CurrentPassId) +
                      (lightPass ? " terms " + std::to_string(LightPassTerms) : std::string()));
    }
    DeviceFixture& m_Fixture;
};

// An effect that writes its name into the log when it is applied.
class NamedEffect : public PostProcessEffect {
public:
    NamedEffect(DeviceFixture& fixture, std::string name)
        : m_Fixture(fixture), m_Name(std::move(name)) {}
    void Apply(RenTargetHandle*) override { m_Fixture.Log("effect " + m_Name); }

private:
    DeviceFixture& m_Fixture;
    std::string m_Name;
};

class BackBufferPipelineTest : public frametest::PipelineFixture {
protected:
    BackBufferPipelineTest() {
        glow = 1;
        dynamicLights = 2;
    }
    void SetUp() override {
        PipelineFixture::SetUp();
        Start();
        Rec().BeginScene();
        RenItemDrawer::Install(&drawer);
        frametest::LookAlongZ(view);
    }
    void TearDown() override {
        pipelines.clear();
        lights.clear();
        scenes.clear();
        CurrentLight = nullptr;
        CurrentScene = nullptr;
        RenItemDrawer::Install(nullptr);
        PipelineFixture::TearDown();
    }

    RenderScene& NewScene() { return *scenes.emplace_back(std::make_unique<RenderScene>()); }
    // An item of the scene's pass; items of one scene differ by their vertex-buffer key.
    void AddItem(RenderScene& scene, int pass, const std::string& name) {
        auto& item = items.emplace_back(std::make_unique<RenModelComponentRef>());
        item->vertexBuffer = items.size();
        drawer.names[item.get()] = name;
        scene.AddItem(item.get(), pass);
    }
    RenLight& NewLight(int32_t type, const Vec3& position, float range, bool casts = false) {
        return *lights.emplace_back(
            std::make_unique<RenLight>(type, Vec3{0, 0, 1}, position, range, 0.5f, Vec4{0, 0, 0, 1},
                                       Vec4{1, 1, 1, 1}, Vec4{1, 1, 1, 1}, casts));
    }
    RenLight& MainLight(bool casts = false) {
        RenLight& light = NewLight(RenLight::kDirectional, Vec3{0, 0, 0}, 5000.0f, casts);
        RenAtmosphere::Instance().m_MainLight = &light;
        return light;
    }
    template <class Pipeline>
    Pipeline& Make() {
        auto pipeline = std::make_unique<Pipeline>();
        Pipeline& made = *pipeline;
        pipelines.push_back(std::move(pipeline));
        made.Activate();
        return made;
    }
    // Hands the scenes to the pipeline in order, then draws the frame with the log on.
    void Frame(RenPipeline& pipeline, const std::vector<RenderScene*>& order) {
        for (RenderScene* scene : order) pipeline.AddScene(scene);
        system->Log().Clear();
        pipeline.Render();
    }
    // The entries that start with one of the prefixes, in order.
    Strings Only(const Strings& prefixes) const {
        Strings kept;
        for (const std::string& entry : Entries())
            for (const std::string& prefix : prefixes)
                if (entry.rfind(prefix, 0) == 0) {
                    kept.push_back(entry);
                    break;
                }
        return kept;
    }
    PostProcessEffectList& List(int list) { return PostProcessManager::Instance().GetList(list); }

    ItemNameDrawer drawer{*this};
    frametest::TestView view;
    std::vector<std::unique_ptr<RenModelComponentRef>> items;
    std::vector<std::unique_ptr<RenderScene>> scenes;
    std::vector<std::unique_ptr<RenLight>> lights;
    std::vector<std::unique_ptr<RenPipeline>> pipelines;
};

// ---- Shader model 1 ---------------------------------------------------------------------------

TEST_F(BackBufferPipelineTest, ShaderModel1DrawsTheMainLightFirstAndNoOtherDirectionalLight) {
    RenderScene& near = NewScene();
    RenderScene& far = NewScene();
    RenLight& point = NewLight(RenLight::kPoint, Vec3{0, 0, 50}, 20.0f);
    point.SetDetailLevel(3);  // beyond its threshold: a pass of its own
    RenLight& sun = MainLight();
    RenLight& moon = NewLight(RenLight::kDirectional, Vec3{0, 0, 0}, 5000.0f);
    point.AddToScene(&near);
    sun.AddToScene(&far);
    moon.AddToScene(&far);
    RenPipelineSM1Old& sm1 = Make<RenPipelineSM1Old>();
    // Whatever order the scenes come in, and whether the main light's scene comes last.
    for (bool mainLast : {true, false}) {
        SCOPED_TRACE(mainLast);
        if (mainLast) {
            sm1.AddScene(&near);
            sm1.AddScene(&far);
        } else {
            sm1.AddScene(&far);
            sm1.AddScene(&near);
        }
        EXPECT_EQ(sm1.GetLights(), (std::vector<RenLight*>{&sun, &point}));
        EXPECT_EQ(moon.GetQueuedBits(),
                  RenPipelineLights::kOwnListBit);  // looked at once, never drawn
        sm1.Render();
        EXPECT_TRUE(sm1.GetLights().empty());
        EXPECT_EQ(moon.GetQueuedBits(), 0);
    }
}

// Lights that go between AddScene and Render, the passed-over directional one among them: the
// frame neither draws nor unmarks them (the sanitiser sees any use).
TEST_F(BackBufferPipelineTest, ShaderModel1LightsDestroyedBeforeTheFrameLeaveIt) {
    RenderScene& scene = NewScene();
    AddItem(scene, 4, "lit");
    RenLight& sun = MainLight();
    sun.AddToScene(&scene);
    // A light that goes tells the pipelines the manager holds.
    auto* owned = new RenPipelineSM1Old;
    RenPipelineManager::Instance().AddPipeline(owned);
    ASSERT_EQ(RenPipelineManager::Instance().GetActive(), owned);
    RenPipelineSM1Old& sm1 = *owned;
    for (int32_t type : {RenLight::kDirectional, RenLight::kPoint}) {
        SCOPED_TRACE(type);
        RenLight& doomed = NewLight(type, Vec3{0, 0, 50}, 30.0f);
        doomed.SetDetailLevel(3);
        doomed.AddToScene(&scene);
        sm1.AddScene(&scene);
        ASSERT_NE(doomed.GetQueuedBits(), 0);
        lights.pop_back();
        Frame(sm1, {});
        EXPECT_EQ(Only({"item"}),
                  (Strings{"item lit pass 4 terms 2"}));  // the main light's pass alone
        EXPECT_EQ(sun.GetQueuedBits(), 0);
    }
}

TEST_F(BackBufferPipelineTest, ShaderModel1NearOnlyLightsByItsOwnDistances) {
    MainLight();
    RenderScene& scene = NewScene();
    // A dynamic point light lit per vertex, the near side of its sphere `ahead` units ahead.
    struct Case {
        float ahead;
        int32_t setting;
        bool queued;
    };
    const Case cases[] = {
        {19.0f, 1, true},   {21.0f, 1, false},   // 20 where the other pipelines allow 25
        {39.0f, 2, true},   {41.0f, 2, false},   //
        {199.0f, 4, true},  {201.0f, 4, false},  // 200 where the others allow a million
        {1.0f, 0, false},                        // no dynamic lights at all
        {19.0f, -3, false}, {199.0f, 9, true},   // outside 0 to 4: clamped
    };
    RenPipelineSM1Old& sm1 = Make<RenPipelineSM1Old>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ahead) + " at " + std::to_string(c.setting));
        RenLight& light = NewLight(RenLight::kPoint, Vec3{0, 0, c.ahead + 10.0f}, 10.0f);
        light.SetFlag(true);
        light.SetEffectLight(true);
        light.AddToScene(&scene);
        ASSERT_EQ(scene.GetVertexLights().back(), &light);
        dynamicLights = c.setting;
        sm1.AddScene(&scene);
        sm1.BuildLightQueues();
        const bool queued = !sm1.GetQueueA().empty() && sm1.GetQueueA().front() == &light;
        EXPECT_EQ(queued, c.queued);
        sm1.Render();
        light.RemoveFromScene(&scene);
    }
}

TEST_F(BackBufferPipelineTest, ShaderModel1ShadowedPointLightAddsOnlyItsDirectTermWhereUnshadowed) {
    shadows = 3;
    MainLight();
    RenderScene& scene = NewScene();
    AddItem(scene, 1, "floor");
    AddItem(scene, 2, "volume");
    AddItem(scene, 4, "lit");
    RenLight& lamp = NewLight(RenLight::kPoint, Vec3{0, 0, 50}, 30.0f, true);
    lamp.SetDetailLevel(3);  // beyond its threshold: a pass of its own
    lamp.AddToScene(&scene);
    ASSERT_EQ(scene.GetPixelLights(), (std::vector<RenLight*>{&lamp}));
    ASSERT_FALSE(lamp.IsAmbientDirectional());  // a point light never has the ambient flag
    RenPipelineSM1Old& sm1 = Make<RenPipelineSM1Old>();
    Frame(sm1, {&scene});
    // The main light lists no scene, so the lamp is the only light drawn: the volumes counted
    // (both faces in one draw), then its lit items once, with the direct term only.
    EXPECT_EQ(Only({"item"}),
              (Strings{"item floor pass 1", "item volume pass 2", "item lit pass 4 terms 1"}));
    const Strings clears = Only({"Clear"});
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_EQ(clears[1].rfind("Clear 0 4 0xFF000000 1 0", 0), 0u)
        << clears[1];  // the stencil alone
    // Only pixels the volumes left at 0 receive the light.
    const std::string stencilFunc = "SetRenderState " + std::to_string(gfx::kRsStencilFunc) + " ";
    const Strings stencil = Only({stencilFunc});
    ASSERT_FALSE(stencil.empty());
    EXPECT_EQ(stencil.back(), stencilFunc + std::to_string(gfx::kCmpEqual));
}

// The three-texture blend draws the terms the frame's light pass asks for: a shadowed lamp's
// pass adds only its direct term where no volume fell (no ambient in c0), an unshadowed lamp's
// pass both terms.
TEST_F(BackBufferPipelineTest, ShaderModel1DrivesTheThreeTextureBlendThroughTheTermsOfEachPass) {
    shadows = 3;
    MainLight();
    RenderScene& scene = NewScene();
    AddItem(scene, 2, "volume");
    gfx::Material colours;
    colours.ambient = colours.diffuse = colours.specular = {1, 1, 1, 1};
    RenShaderTexBlend3 ground(TextureHandle(), TextureHandle(), TextureHandle(), colours,
                              InternedName("Ground"));
    auto& part = items.emplace_back(std::make_unique<RenModelComponentRef>());
    part->shader = &ground;
    part->component = reinterpret_cast<RenModelComponent*>(part.get());  // a key only
    scene.AddItem(part.get(), ground.GetPassId());
    frametest::TestInstance instance({{-1, -1, 9}, {1, 1, 11}});
    frametest::ShaderProbe probe(Rec());
    probe.Add(part->component, &instance);
    RenItemModels::Install(&probe);
    RenLight& lamp = NewLight(RenLight::kPoint, Vec3{0, 0, 50}, 30.0f, true);
    lamp.SetAmbient({0.5f, 0.5f, 0.5f, 1.0f});
    lamp.SetDetailLevel(3);
    lamp.AddToScene(&scene);
    RenPipelineSM1Old& sm1 = Make<RenPipelineSM1Old>();
    const struct {
        const char* what;
        bool casts;
        int32_t terms;
        Vec4 c0;
    } cases[] = {{"shadowed: the direct term only", true, 1, {0, 0, 0, 1}},
                 {"unshadowed: both terms", false, 2, {0.5f, 0.5f, 0.5f, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lamp.SetCastsShadows(c.casts);
        probe.draws.clear();
        Frame(sm1, {&scene});
        ASSERT_EQ(probe.draws.size(), 1u);
        EXPECT_EQ(probe.draws[0].terms, c.terms);
        EXPECT_NEAR(probe.draws[0].pixel[0].x, c.c0.x, 1e-5f);
        EXPECT_NEAR(probe.draws[0].pixel[0].w, c.c0.w, 1e-5f);
        EXPECT_NEAR(probe.draws[0].pixel[1].x, 1.0f, 1e-5f);  // the diffuse term in both
    }
    RenItemModels::Install(nullptr);
}

TEST_F(BackBufferPipelineTest, ShaderModel1DebugViewOneComesBeforeAnAdditiveFrame) {
    RenLight& sun = MainLight();
    RenderScene& scene = NewScene();
    AddItem(scene, 0, "wire");
    AddItem(scene, 1, "floor");
    AddItem(scene, 4, "lit");
    sun.AddToScene(&scene);
    RenPipelineSM1Old& sm1 = Make<RenPipelineSM1Old>();
    view.SetDebugViewMode(View::kStandardWithLines);
    Frame(sm1, {&scene});
    // The debug drawing (the items, then their lines), then the whole frame.
    EXPECT_EQ(Only({"item"}), (Strings{"item wire pass 0", "item wire pass 0", "item floor pass 1",
                                       "item lit pass 4 terms 2"}));
    EXPECT_TRUE(sm1.GetDebugDrawn());
    // The main light's pass blends over the debug drawing instead of overwriting it.
    const Strings states = Only({"SetRenderState " + std::to_string(gfx::kRsSrcBlend) + " "});
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), "SetRenderState " + std::to_string(gfx::kRsSrcBlend) + " " +
                                  std::to_string(gfx::kBlendOne));

    view.SetDebugViewMode(View::kStandard);
    Frame(sm1, {&scene});
    EXPECT_EQ(Only({"item"}), (Strings{"item floor pass 1", "item lit pass 4 terms 2"}));
    EXPECT_FALSE(sm1.GetDebugDrawn());
}

TEST_F(BackBufferPipelineTest, ShaderModel1WithoutMainLightRunsTheListsAndBuildsNoQueues) {
    RenderScene& scene = NewScene();
    AddItem(scene, 1, "floor");
    AddItem(scene, 11, "ripple");
    RenLight& lamp = NewLight(RenLight::kPoint, Vec3{0, 0, 50}, 30.0f);
    lamp.SetFlag(true);
    lamp.AddToScene(&scene);
    ASSERT_FALSE(scene.GetVertexLights().empty());
    shadows = 2;
    distort = 1;
    NamedEffect shade(*this, "shadow"), distortion(*this, "distortion");
    RenPipelineSM1Old& sm1 = Make<RenPipelineSM1Old>();
    sm1.AddScene(&scene);
    sm1.Render();  // chooses the shadow effect
    List(PostProcessManager::kShadows) = {&shade};
    List(PostProcessManager::kDistortion) = {&distortion};
    sm1.AddScene(&scene);
    sm1.BuildLightQueues();
    EXPECT_TRUE(sm1.GetQueueA().empty());
    system->Log().Clear();
    sm1.Render();
    EXPECT_TRUE(sm1.GetDebugDrawn());
    // The lists over the debug drawing first, then the frame.
    const Strings order = Only({"effect", "item"});
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(Strings(order.begin(), order.begin() + 3),
              (Strings{"effect shadow", "effect distortion", "item floor pass 1"}));
    EXPECT_EQ(lamp.GetQueuedBits(), 0);
}

TEST_F(BackBufferPipelineTest, ShaderModel1GlowLeavesOnlyItsOwnEffectOutOfTheList) {
    RenderScene& scene = NewScene();
    MainLight();
    NamedEffect other(*this, "other");
    RenPipelineSM1Old& sm1 = Make<RenPipelineSM1Old>();
    AddItem(scene, 10, "shine");
    Frame(sm1, {&scene});
    EXPECT_TRUE(sm1.GetFrameHadGlow());
    EXPECT_EQ(List(PostProcessManager::kGlow), (PostProcessEffectList{sm1.GetGlowEffect()}));
    List(PostProcessManager::kGlow).push_back(&other);
    glow = 0;
    Frame(sm1, {&scene});
    EXPECT_FALSE(sm1.GetFrameHadGlow());
    EXPECT_EQ(List(PostProcessManager::kGlow), (PostProcessEffectList{&other}));
    sm1.Deactivate();
    EXPECT_EQ(List(PostProcessManager::kGlow), (PostProcessEffectList{&other}));
    EXPECT_EQ(sm1.GetGlowEffect(), nullptr);
}

// ---- Shader model 1.5 ---------------------------------------------------------------------------

TEST_F(BackBufferPipelineTest, ShaderModel15GlowOnlyInFramesThatWantIt) {
    RenderScene& scene = NewScene();
    AddItem(scene, 1, "floor");
    MainLight();
    RenPipelineSM15& sm15 = Make<RenPipelineSM15>();
    struct Case {
        int32_t glow;
        bool items, requested, wanted, target;
        Strings drawn;
    };
    const Case cases[] = {
        {1, false, false, false, false, {"item floor pass 1"}},  // nothing asks for glow
        {1, false, true, true, true, {"item floor pass 1"}},     // a particle system asks
        {3, true, false, true, true, {"item floor pass 1", "item shine pass 10"}},   // the glow
                                                                                     // target
        {2, true, false, true, false, {"item floor pass 1", "item shine pass 10"}},  // onto the
                                                                                     // picture
        {0, true, true, false, false, {"item floor pass 1"}},
    };
    bool glowItem = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glow);
        if (c.items && !glowItem) {
            AddItem(scene, 10, "shine");
            glowItem = true;
        }
        glow = c.glow;
        RenPipeline::Requests().glow = c.requested;
        Frame(sm15, {&scene});
        EXPECT_EQ(sm15.GetFrameHadGlow(), c.wanted);
        EXPECT_EQ(Only({"item"}), c.drawn);
        EXPECT_EQ(List(PostProcessManager::kGlow).size(), c.wanted ? 1u : 0u);
        // The glow target is cleared with its stencil before the glow items go in.
        const std::string targetClear =
            "Clear 0 " + std::to_string(gfx::kClearTarget | gfx::kClearStencil) + " ";
        EXPECT_EQ(Only({targetClear}).size(), c.target ? 1u : 0u);
        EXPECT_FALSE(RenPipeline::Requests().glow);  // cleared at the end of every frame
    }
}

// A system that counts the passes collecting from it.
class CountedSystem : public RenParticleSystem {
public:
    void GetWorldBox(float minimum[3], float maximum[3]) const override {
        for (int i = 0; i < 3; ++i) minimum[i] = maximum[i] = 0.0f;
    }
    void CollectParticles(ParticleBucket*, int32_t) override { ++collected; }
    void CollectSecondPassParticles(ParticleBucket&, int32_t) override {}
    int collected = 0;
};

TEST_F(BackBufferPipelineTest, ShaderModel15RunsTheGlowParticlePassOnlyWhenTheFrameFlagIsRaised) {
    RenderScene& scene = NewScene();
    AddItem(scene, 1, "floor");
    AddItem(scene, 10, "shine");
    MainLight();
    RenPipelineSM15& sm15 = Make<RenPipelineSM15>();
    CountedSystem system;
    scene.GetParticleManager().Register(&system);
    glow = 3;  // the glow target
    for (const bool wanted : {false, true, false}) {
        SCOPED_TRACE(wanted);
        ParticleGlowPassWanted = wanted;
        ParticleDistortPassWanted = wanted;
        system.collected = 0;
        Frame(sm15, {&scene});
        ASSERT_TRUE(sm15.GetFrameHadGlow());
        EXPECT_EQ(system.collected, wanted ? 2 : 1);  // the screen's pass, and the glow's
        EXPECT_FALSE(ParticleGlowPassWanted);  // lowered at the end of every frame
        EXPECT_FALSE(ParticleDistortPassWanted);
    }
    scene.GetParticleManager().Remove(&system);
}

TEST_F(BackBufferPipelineTest, ShaderModel15PutsTheShadowEffectBackAfterTheTargetsAreRebuilt) {
    RenderScene& scene = NewScene();
    RenPipelineSM15& sm15 = Make<RenPipelineSM15>();
    shadows = 2;
    Frame(sm15, {&scene});
    EXPECT_EQ(List(PostProcessManager::kShadows), (PostProcessEffectList{sm15.GetDarkenShadows()}));
    // A device reset empties every list; the settings did not change.
    PostProcessManager::Instance().InvalidateDeviceObjects();
    PostProcessManager::Instance().RestoreDeviceObjects();
    ASSERT_TRUE(List(PostProcessManager::kShadows).empty());
    Frame(sm15, {&scene});
    EXPECT_TRUE(List(PostProcessManager::kShadows).empty());
    sm15.AcquireTargets();
    Frame(sm15, {&scene});
    EXPECT_EQ(List(PostProcessManager::kShadows), (PostProcessEffectList{sm15.GetDarkenShadows()}));
    // Soft shadows chosen again at once; "Shadows" 0 empties the list.
    softShadows = 1;
    Frame(sm15, {&scene});
    EXPECT_EQ(List(PostProcessManager::kShadows), (PostProcessEffectList{sm15.GetSoftShadows()}));
    shadows = 0;
    Frame(sm15, {&scene});
    EXPECT_TRUE(List(PostProcessManager::kShadows).empty());
    EXPECT_EQ(sm15.GetLastShadows(), -1);
}

TEST_F(BackBufferPipelineTest, ShadowedMainLightAppliesTheShadowListOnce) {
    shadows = 4;
    RenLight& sun = MainLight(true);
    RenderScene& scene = NewScene();
    AddItem(scene, 1, "floor");
    AddItem(scene, 2, "volume");
    AddItem(scene, 4, "lit");
    sun.AddToScene(&scene);
    NamedEffect shade(*this, "shadow");
    RenPipelineSM15& sm15 = Make<RenPipelineSM15>();
    RenPipelineSM1Old& sm1 = Make<RenPipelineSM1Old>();
    for (RenPipelineBackBuffer* pipeline :
         {static_cast<RenPipelineBackBuffer*>(&sm15), static_cast<RenPipelineBackBuffer*>(&sm1)}) {
        SCOPED_TRACE(pipeline->GetName());
        Frame(*pipeline, {&scene});  // the effect chosen
        List(PostProcessManager::kShadows) = {&shade};
        Frame(*pipeline, {&scene});
        EXPECT_EQ(Only({"effect"}), (Strings{"effect shadow"}));
        // The volumes were counted before the list darkened the picture.
        const Strings order = Only({"effect", "item volume"});
        ASSERT_FALSE(order.empty());
        EXPECT_EQ(order.back(), "effect shadow");
    }
}

TEST_F(BackBufferPipelineTest, DeactivatingLeavesNoEffectInAnyList) {
    RenderScene& scene = NewScene();
    AddItem(scene, 10, "shine");
    AddItem(scene, 11, "ripple");
    MainLight();
    shadows = 3;
    distort = 1;
    RenPipelineSM15& sm15 = Make<RenPipelineSM15>();
    RenPipelineSM1Old& sm1 = Make<RenPipelineSM1Old>();
    for (RenPipeline* pipeline :
         {static_cast<RenPipeline*>(&sm15), static_cast<RenPipeline*>(&sm1)}) {
        SCOPED_TRACE(pipeline->GetName());
        pipeline->Activate();
        Frame(*pipeline, {&scene});
        EXPECT_FALSE(List(PostProcessManager::kShadows).empty());
        EXPECT_FALSE(List(PostProcessManager::kGlow).empty());
        EXPECT_FALSE(List(PostProcessManager::kDistortion).empty());
        pipeline->Deactivate();
        for (int list = 0; list < PostProcessManager::kListCount; ++list)
            EXPECT_TRUE(List(list).empty()) << list;
    }
}

// ---- Which pipelines an adapter gets ----------------------------------------------------------

class PipelineProfileTest : public BackBufferPipelineTest {
protected:
    void SetUp() override {}
    void TearDown() override {}
};

TEST_F(PipelineProfileTest, EachShaderClassGetsThePipelinesItRuns) {
    struct Case {
        gfx::RecordingShaderProfile profile;
        Strings names;
        std::string active;
        int32_t quality3;  // the active index after "ShaderQuality" 3
    };
    const Case cases[] = {
        {gfx::RecordingShaderProfile::kShaders11, {"SM1"}, "SM1", 0},
        {gfx::RecordingShaderProfile::kVertex20Pixel14, {"SM1", "SM1.5"}, "SM1.5", 1},
        {gfx::RecordingShaderProfile::kShaders20, {"SM1", "SM1.5", "SM2"}, "SM1.5", 2},
        {gfx::RecordingShaderProfile::kNoPixelPrograms, {}, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.profile));
        system = gfx::Ref<gfx::RecordingSystem>(
            new gfx::RecordingSystem(gfx::RecordingProfileConfig(c.profile)));
        BackBufferPipelineTest::SetUp();
        graphicsPipeline = -1;
        InstallFramePipelines();
        RenPipelineManager& manager = RenPipelineManager::Instance();
        Strings names;
        for (int i = 0; i < manager.GetPipelineCount(); ++i)
            names.push_back(manager.GetPipeline(i)->GetName());
        EXPECT_EQ(names, c.names);
        RenPipeline* active = manager.GetActive();
        EXPECT_EQ(active ? active->GetName() : "", c.active);
        manager.Select(2);  // "ShaderQuality" 3; ignored where there is no third pipeline
        EXPECT_EQ(manager.GetActiveIndex(), c.quality3);
        BackBufferPipelineTest::TearDown();
    }
}

}  // namespace
