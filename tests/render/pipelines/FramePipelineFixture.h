// The frame pipelines on the recording device. PipelineFixture is what every recording test of
// the pipelines starts from: the settings the pipelines read, as members a test sets; the
// render-target manager made with the device; the fixed render objects; and the renderer's
// singletons gone again afterwards. FramePipelineTest adds the shader-model-2 pipeline with
// render scenes whose items are drawn by a logging drawer (base, shadow, glow, distortion passes:
// "draw <pass>") and by a logging shader implementation (the light passes: "imp <pass> <light>"),
// so that a test reads the frame's order from the device's call log.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "render/device/RenderSettings.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/pipelines/frame/RenPipelineSM2.h"
#include "render/post/PostProcessManager.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenItemDrawing.h"
#include "render/scene/RenLightTexLookups.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenSceneInstance.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "render/scene/View.h"
#include "render/shaders/RenShader.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenRTManager.h"
#include "tests/render/DeviceFixture.h"
#include "tests/render/pipelines/PipelineCamera.h"
#include "tests/support/DataRootGuard.h"

namespace frametest {

using Strings = std::vector<std::string>;

// Builds the log text of one SetRenderState call, numbers in decimal, so State(7, 1) gives
// "SetRenderState 7 1". Comparisons are by whole text, so the spacing has to stay as the device
// log writes it.
inline std::string State(uint32_t state, uint32_t value) {
    return "SetRenderState " + std::to_string(state) + " " + std::to_string(value);
}

// Whether the entry matches: equal, or starting with what comes before a final '*'.
inline bool Matches(const std::string& entry, const std::string& pattern) {
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test:
    // "Clear*" accepts "Clear 0 4", and "*" alone accepts every entry. The empty check comes first
    // because back() on an empty string is undefined.
    if (!pattern.empty() && pattern.back() == '*')
        return entry.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
    return entry == pattern;
}

// Whether `expected` appears in `log` in order (other entries may come between).
inline bool InOrder(const Strings& log, const Strings& expected) {
    // Index of the first expected pattern not yet found. One entry advances it by at most one, so
    // a pattern listed twice needs two log entries: the log {a, b, a} satisfies {a, a}, while {a,
    // b} does not. An empty expectation holds for every log.
    size_t next = 0;
    for (const std::string& entry : log)
        if (next < expected.size() && Matches(entry, expected[next])) ++next;
    return next == expected.size();
}

// Counts exact matches only; a final '*' has no special meaning here or in IndexOf.
inline size_t Count(const Strings& log, const std::string& entry) {
    size_t n = 0;
    for (const std::string& e : log) n += e == entry;
    return n;
}

// Position of the first exact match, or log.size() when there is none. An absent entry therefore
// compares as later than every present one, so a test that checks "a before b" must also check
// that b was found.
inline size_t IndexOf(const Strings& log, const std::string& entry) {
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i] == entry) return i;
    return log.size();
}

// A scene instance with a fixed box that ignores detail changes. The culling flag is public so
// that a test can preset it or read what the pipeline decided.
class TestInstance final : public RenSceneInstance {
public:
    explicit TestInstance(const RenBounds& box) : m_Box(box) {}
    const RenBounds& GetWorldBounds() const override { return m_Box; }
    void SetDetailLevel(int32_t, bool) override {}
    void LeaveScene() override {}
    void SetShadowCulled(bool culled) override { shadowCulled = culled; }
    bool IsShadowCulled() const override { return shadowCulled; }
    bool shadowCulled = false;

private:
    RenBounds m_Box;
};

// Draws nothing: writes "imp <pass> <light name>" into the device log.
class LoggingImp : public RenShaderImp {
public:
    explicit LoggingImp(gfx::RecordingSystem& system) : m_System(system) {}
    void DrawItem(const RenModelComponentRef&, RenSceneInstance*) override {
        // Pass and light are read from the globals at the moment of the draw, so the entry shows
        // what the pipeline had set by then. The count() test keeps operator[] from inserting an
        // empty name for an unregistered light, which is logged as "?".
        m_System.Log().Add("imp " + std::to_string(CurrentPassId) + " " +
                           (names.count(CurrentLight) ? names[CurrentLight] : "?"));
    }
    void Begin(RenShader*) override {}
    void BindMaterial(RenShader*) override {}
    void EndMaterial(RenShader*) override {}
    void End(RenShader*) override {}
    std::map<const RenLight*, std::string> names;

private:
    gfx::RecordingSystem& m_System;
};

// Hands out one implementation for whatever is drawn with it. The pointer is not owned, so the
// implementation must outlive the shader.
class ImpShader : public RenShader {
public:
    ImpShader(RenShaderImp* imp, uint32_t passId)
        : RenShader(InternedName("ImpShader"), InternedName("test"), passId), m_Imp(imp) {}
    RenShaderImp* GetImp() const override { return m_Imp; }

private:
    RenShaderImp* m_Imp;
};

// One object plays both roles, the drawer of items and the source of their models, so the
// instances it answers and the draws it logs belong to the same test data.
class LoggingDrawer final : public RenItemDrawer, public RenItemModels {
public:
    explicit LoggingDrawer(gfx::RecordingSystem& system) : m_System(system) {}
    void Render(const RenModelComponentRef&) override { Add(); }
    void RenderInstance(const RenModelComponentRef&, RenSceneInstance&) override { Add(); }
    // Both render entry points end here with the same text, so an entry tells the pass and the
    // scene but not which item or instance was drawn.
    void Add() {
        auto it = sceneNames.find(CurrentScene);
        m_System.Log().Add("draw " + std::to_string(CurrentPassId) + " " +
                           (it != sceneNames.end() ? it->second : "?"));
    }
    std::map<const RenderScene*, std::string> sceneNames;
    eRenModelType GetModelType(const RenModelComponent&) const override {
        return RENMODELTYPE_GENERIC;
    }
    void GetVisibleInstances(const RenModelComponent& component, const RenderScene* scene,
                             std::vector<RenSceneInstance*>& out) const override {
        // Cleared before the lookup, so an item that is not registered for this very scene yields
        // no instances rather than those left from the caller's previous query.
        out.clear();
        auto it = instances.find({&component, scene});
        if (it != instances.end()) out = it->second;
    }
    void DrawPrimitives(RenModelComponent&) const override {}
    std::map<std::pair<const RenModelComponent*, const RenderScene*>,
             std::vector<RenSceneInstance*>>
        instances;

private:
    gfx::RecordingSystem& m_System;
};

// The pipeline with its protected steps in reach.
class OpenSM2 : public RenPipelineSM2 {
public:
    using RenPipelineLights::BuildQueues;
    using RenPipelineLights::EmptyQueues;
    using RenPipelineLights::EnableClipPlanes;
    using RenPipelineLights::SortQueues;
    // Stands in for a shadow effect: what the soft-shadow effect does to the targets.
    bool swapAsShadowEffect = false;

protected:
    // With the flag raised the targets are swapped and the base step is skipped entirely;
    // otherwise the real step runs unchanged.
    void ApplyDirectionalShadow() override {
        if (swapAsShadowEffect)
            SwapTargets();
        else
            RenPipelineSM2::ApplyDirectionalShadow();
    }
};

class PipelineFixture : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        // Starts from the hooks already installed and replaces only these, so the others keep
        // working. The lambdas capture the fixture and read its members on each call, so a test
        // can change a setting between two frames.
        RenderSettingsHooks s = GetRenderSettingsHooks();
        s.shadows = [this] { return shadows; };
        s.softShadows = [this] { return softShadows; };
        s.glow = [this] { return glow; };
        s.particleGlow = [this] { return particleGlow; };
        s.distort = [this] { return distort; };
        s.graphicsDynamicLights = [this] { return dynamicLights; };
        s.graphicsClipPlanes = [this] { return clipPlanes; };
        s.setGraphicsClipPlanes = [this](int32_t v) { clipPlanes = v; };
        s.graphicsPipeline = [this] { return graphicsPipeline; };
        s.setGraphicsPipeline = [this](int32_t v) { graphicsPipeline = v; };
        s.disableSM2 = [this] { return disableSM2; };
        SetRenderSettingsHooks(s);
        // Creating goes through Instance(), which makes the manager on demand, while releasing
        // goes through Existing() and does nothing when there is none, so a release during
        // teardown does not bring a manager back to life.
        RenderDevice::SetTargetManagerHooks([] { RenRTManager::Instance()->CreateTargets(); },
                                            [] {
                                                if (RenRTManager* m = RenRTManager::Existing())
                                                    m->ReleaseAll();
                                            });
        CreateFixedRenderObjects();
    }

    // The order matters: pipelines go first, while the post-processing manager whose lists they
    // fill still exists, and the device goes before the target manager, which its release hook
    // looks up. The hooks are cleared only after both are gone.
    void TearDown() override {
        RenPipelineManager::DestroyInstance();
        RenPipelineManager::SetPipelineOffer(nullptr);
        PostProcessManager::DestroyInstance();
        // The light lookups' textures belong to this fixture's device: a later test on another
        // device must make its own, not sample these.
        RenLightTexLookups::DestroyInstance();
        RenAtmosphere::DestroyInstance();
        RenderManager::DestroyInstance();
        RenderDevice::DestroyInstance();
        RenRTManager::DestroyInstance();
        RenderDevice::SetTargetManagerHooks(nullptr, nullptr);
        DeviceFixture::TearDown();
        DestroyFixedRenderObjects();
    }

    // A member rather than a step of SetUp, so it is in place before SetUp runs and lasts until
    // after TearDown.
    DataRootGuard m_Root{std::string(ENGINE_SOURCE_DIR) + "/data"};
    int32_t shadows = 0;
    int32_t softShadows = 0;
    int32_t glow = 0;
    int32_t particleGlow = 0;
    int32_t distort = 0;
    int32_t dynamicLights = 0;
    int32_t clipPlanes = 0;
    int32_t graphicsPipeline = 1;
    int32_t disableSM2 = 0;
};

class FramePipelineTest : public PipelineFixture {
protected:
    // Set in the constructor because SetUp may already read the settings; a derived fixture can
    // still override them in its own constructor.
    FramePipelineTest() {
        shaderQuality = 3;
        dynamicLights = 4;
        graphicsPipeline = 2;
    }

    void SetUp() override {
        PipelineFixture::SetUp();
        // skipStart has an effect only if it is set before SetUp. With it, neither the start nor
        // BeginScene has happened when the test body begins, but the logging objects below are
        // made all the same.
        if (!skipStart) Start();
        if (!skipStart) Rec().BeginScene();
        imp = std::make_unique<LoggingImp>(*system);
        litShader = std::make_unique<ImpShader>(imp.get(), 5);
        drawer = std::make_unique<LoggingDrawer>(*system);
        RenItemDrawer::Install(drawer.get());
        RenItemModels::Install(drawer.get());
        // A default frustum replaces the global one, so planes left by an earlier test cannot cull
        // this test's items.
        FrameFrustum = Frustum();
    }

    void TearDown() override {
        // The pipeline goes before the scenes and lights it was handed as raw pointers, and the
        // lights go while the scenes they were added to still exist.
        pipeline.reset();
        items.clear();
        instances.clear();
        lights.clear();
        scenes.clear();
        view.reset();
        // The drawer itself lives on until the fixture is destroyed, so the global registrations
        // have to be withdrawn here.
        RenItemDrawer::Install(nullptr);
        RenItemModels::Install(nullptr);
        litShader.reset();
        imp.reset();
        // These globals outlast the test and could still refer to the lights and scenes destroyed
        // above.
        CurrentLight = nullptr;
        CurrentScene = nullptr;
        PassLightsA.clear();
        PassLightsB.clear();
        PassLightsC.clear();
        RenderScene::SetGlobal(nullptr);
        PipelineFixture::TearDown();
    }

    // Makes and activates a fresh pipeline owned by the fixture, not by RenPipelineManager. A
    // second call destroys the first pipeline, so references returned earlier become invalid.
    OpenSM2& MakePipeline() {
        pipeline = std::make_unique<OpenSM2>();
        pipeline->Activate();
        return *pipeline;
    }

    // Scenes are held by pointer, so their addresses, which key the drawer's names, stay valid
    // when the vector grows.
    RenderScene* MakeScene(const std::string& name = "scene") {
        scenes.push_back(std::make_unique<RenderScene>());
        drawer->sceneNames[scenes.back().get()] = name;
        return scenes.back().get();
    }

    // An item of the pass; light passes' items are drawn through the logging implementation,
    // with one instance in the scene.
    RenModelComponentRef* AddItem(RenderScene* scene, int pass,
                                  const RenBounds& box = {{-1, -1, 9}, {1, 1, 11}},
                                  bool translucent = false) {
        auto item = std::make_unique<RenModelComponentRef>();
        item->translucent = translucent;
        // Passes 4 to 9 and 12 get the logging shader, the others none. An item in pass 5 is thus
        // logged as "imp 5 <light>", one in pass 1 as "draw 1 <scene>".
        item->shader = (pass >= 4 && pass <= 9) || pass == 12 ? litShader.get() : nullptr;
        item->component = reinterpret_cast<RenModelComponent*>(item.get());  // a key only
        instances.push_back(std::make_unique<TestInstance>(box));
        // Keyed by item and scene together, so the item has its instance only in the scene it was
        // added to.
        drawer->instances[{item->component, scene}].push_back(instances.back().get());
        scene->AddItem(item.get(), pass);
        // The scene already holds the raw pointer; moving the unique_ptr leaves the item at the
        // same address.
        items.push_back(std::move(item));
        return items.back().get();
    }

    RenLight* MakeLight(int32_t type, const Vec3& position, float range, const std::string& name,
                        bool casts = false) {
        lights.push_back(std::make_unique<RenLight>(type, Vec3{0, 0, 1}, position, range, 0.5f,
                                                    Vec4{0, 0, 0, 1}, Vec4{1, 1, 1, 1},
                                                    Vec4{1, 1, 1, 1}, casts));
        // Registered by address for LoggingImp, so imp must exist, which means after SetUp. The
        // light is not in a scene yet; the test adds it.
        imp->names[lights.back().get()] = name;
        return lights.back().get();
    }
    // A point light with passes of its own (detail past the point threshold).
    RenLight* PixelPointLight(const Vec3& position, const std::string& name, bool casts = false) {
        RenLight* light = MakeLight(RenLight::kPoint, position, 10.0f, name, casts);
        light->SetDetailLevel(3);
        return light;
    }
    // A dynamic point light lit per vertex (queue A and B candidate).
    RenLight* VertexPointLight(const Vec3& position, float range, const std::string& name) {
        RenLight* light = MakeLight(RenLight::kPoint, position, range, name);
        light->SetFlag(true);
        light->SetDetailLevel(1);
        return light;
    }
    // Makes the light the atmosphere's main light without adding it to a scene. A second call
    // replaces the main light, while the earlier one stays alive in the list.
    RenLight* MainLight(bool casts = false) {
        RenLight* light = MakeLight(RenLight::kDirectional, Vec3{0, 0, 0}, 100.0f, "main", casts);
        RenAtmosphere::Instance().m_MainLight = light;
        return light;
    }

    // Needs MakePipeline first. The log is not cleared here, so entries from before the frame
    // remain in Calls() unless the test clears them.
    void Frame(const std::vector<RenderScene*>& frame) {
        for (RenderScene* scene : frame) pipeline->AddScene(scene);
        pipeline->Render();
    }
    // Keeps device calls and the loggers' own lines in one sequence, so a test can check which
    // state was set before which draw.
    Strings Calls() const {
        return system->Log().Only({"SetRenderState", "Clear", "SetClipPlane", "DrawPrimitive",
                                   "draw", "imp", "SetTexture", "SetRenderTarget",
                                   "SetVertexDeclaration"});
    }
    PostProcessEffectList& List(int i) { return PostProcessManager::Instance().GetList(i); }

    bool skipStart = false;
    std::unique_ptr<LoggingImp> imp;
    std::unique_ptr<ImpShader> litShader;
    std::unique_ptr<LoggingDrawer> drawer;
    std::unique_ptr<TestView> view;
    std::vector<std::unique_ptr<RenderScene>> scenes;
    std::vector<std::unique_ptr<RenLight>> lights;
    std::vector<std::unique_ptr<TestInstance>> instances;
    std::vector<std::unique_ptr<RenModelComponentRef>> items;
    std::unique_ptr<OpenSM2> pipeline;
};

}  // namespace frametest
