// The scene passes and the shaders' drawing of their items, with shaders that write what they are
// asked into the device's call log, and models answered by the test: which instances of which
// item are drawn, in what order, under which pass id and device states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/device/RenderSettings.h"
#include "render/device/ShaderPrograms.h"
#include "render/models/RenModel.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenItemDrawing.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenSceneInstance.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "render/scene/View.h"
#include "render/shaders/RenShader.h"
#include "render/shaders/RenShaderManager.h"
#include "render/shaders/RenShaderParams.h"
#include "tests/render/DeviceFixture.h"

namespace {

// A shader that draws nothing itself and records each call made on it as one log line, its name
// first and the operation after a space. The tests compare those lines as text, so the wording
// here is part of their expectations: " endmaterial" and " end" must stay distinct, because one
// test picks out entries by the suffix " end".
class LogShader : public RenShader {
public:
    LogShader(DeviceFixture& fixture, const std::string& type, const std::string& name, uint32_t pass)
        : RenShader(InternedName(type), InternedName(name), pass), m_Fixture(fixture), m_Tag(name) {}
    void Begin() override { m_Fixture.Log(m_Tag + " begin"); }
    void BindMaterial() override { m_Fixture.Log(m_Tag + " bind"); }
    // Records whether an instance was passed, not which one. That is enough to tell the pre-lit
    // light pass, which hands over null, from the other draws.
    void SetObject(RenSceneInstance* instance) override {
        m_Fixture.Log(m_Tag + " object " + (instance ? "instance" : "none"));
    }
    void EndMaterial() override { m_Fixture.Log(m_Tag + " endmaterial"); }
    void End() override { m_Fixture.Log(m_Tag + " end"); }

private:
    DeviceFixture& m_Fixture;
    std::string m_Tag;
};

// A scene instance whose state is plain public fields. A test sets the flags the passes will ask
// about, runs a draw, then reads back what the passes wrote, such as lastDrawn and culled.
class Instance final : public RenSceneInstance {
public:
    // The box measures one unit along each axis, so half its diagonal is 0.5 * sqrt(3), about
    // 0.866. The translucent sort key expected further down depends on that size.
    Instance(std::string name, const Vec3& centre) : name(std::move(name)) { bounds.SetCentreSize(centre, {1, 1, 1}); }
    const RenBounds& GetWorldBounds() const override { return bounds; }
    void SetDetailLevel(int32_t level, bool) override { detail = static_cast<uint32_t>(level); }
    uint32_t GetDetailLevel() const override { return detail; }
    void LeaveScene() override {}
    bool GetCastsShadows() const override { return castsShadows; }
    uint32_t GetLastDrawnFrame() const override { return lastDrawn; }
    void SetLastDrawnFrame(uint32_t frame) override { lastDrawn = frame; }
    bool IsShadowCulled() const override { return culled; }
    void SetShadowCulled(bool on) override { culled = on; }
    bool IsMainLightShadowExcluded() const override { return excluded; }
    // Answers with the block only when it was made for the shader that asks. An instance carrying
    // a block for one shader therefore yields null to another and is drawn with that shader's own
    // values.
    RenShaderParams* FindShaderParams(RenShader* shader) const override {
        return params && params->GetShader() == shader ? params : nullptr;
    }

    std::string name;
    RenBounds bounds;
    uint32_t detail = 0;
    bool castsShadows = true;
    uint32_t lastDrawn = 0;
    bool culled = false;
    bool excluded = false;
    RenShaderParams* params = nullptr;
};

// A parameter block that exchanges no values and just logs the swap, so a test can see where the
// swaps fall relative to binding and drawing.
class LogParams : public RenShaderParams {
public:
    LogParams(DeviceFixture& fixture, RenShader* shader) : RenShaderParams(shader), m_Fixture(fixture) {}
    void Swap() override { m_Fixture.Log("params swap"); }

private:
    DeviceFixture& m_Fixture;
};

// The models behind the test's items: a type and the visible instances per component.
class TestModels final : public RenItemModels {
public:
    explicit TestModels(DeviceFixture& fixture) : m_Fixture(fixture) {}
    // What the test answers for one component. The instances are borrowed pointers, so they must
    // outlive the draws that use the entry.
    struct Entry {
        std::string name;
        eRenModelType type = RENMODELTYPE_GENERIC;
        std::vector<RenSceneInstance*> instances;
    };
    // The lookups use at(), so a component that was never registered through Item() throws
    // std::out_of_range instead of quietly counting as a generic model.
    eRenModelType GetModelType(const RenModelComponent& component) const override { return entries.at(&component).type; }
    void GetVisibleInstances(const RenModelComponent& component, const RenderScene*,
                             std::vector<RenSceneInstance*>& out) const override {
        // Assignment replaces whatever the caller's vector held, so a reused vector carries no
        // instances over from the item before.
        out = entries.at(&component).instances;
    }
    // Called per instance drawn, not per item: an item with three drawn instances leaves three
    // equal "draw" lines, and the tests count instances that way.
    void DrawPrimitives(RenModelComponent& component) const override {
        const Entry& entry = entries.at(&component);
        m_Fixture.Log("draw " + entry.name);
    }
    // Keyed by the component's address, so a component must not move once it is registered.
    std::map<const RenModelComponent*, Entry> entries;

private:
    DeviceFixture& m_Fixture;
};

// Sets up a scene, a camera and the model answers around the recording device. Shader() and Item()
// fill the scene, a pass or a direct Render call writes to the log, and Story(), States() or the
// log's own filter turn the log into strings to compare.
class ScenePassesTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        // The present hooks are read, two of them replaced and the whole set written back, so the
        // settings this fixture does not care about keep their answers.
        RenderSettingsHooks settings = GetRenderSettingsHooks();
        // The lambdas read the fixture's fields when they are called, so a test can assign shadows
        // or modelDetail between two draws and the next one sees the new value.
        settings.shadows = [this] { return shadows; };
        settings.modelDetail = [this] { return modelDetail; };
        SetRenderSettingsHooks(settings);
        Start();
        // A pointer to a member of this fixture is installed globally, so TearDown has to take it
        // out again before the fixture is destroyed.
        RenItemModels::Install(&models);
        camera.MakeCurrent();
        CurrentScene = &scene;
    }
    void TearDown() override {
        // Ending the current shader calls its EndMaterial and End, so this comes first, while the
        // shader objects still exist and the log can still take their lines.
        RenShader::EndCurrent();
        CurrentScene = nullptr;
        CurrentLight = nullptr;
        // The items go before the shaders because each ref holds a raw pointer to its shader.
        items.clear();
        shaders.clear();
        RenItemModels::Install(nullptr);
        RenAtmosphere::DestroyInstance();
        DeviceFixture::TearDown();
    }

    // The fixture owns the shader until TearDown and the test gets a borrowed pointer. Since each
    // one sits in its own allocation, the pointer stays valid when the vector grows. The default
    // pass is 1, the pass of the base drawing.
    LogShader* Shader(const std::string& type, const std::string& name, uint32_t pass = 1) {
        shaders.push_back(std::make_unique<LogShader>(*this, type, name, pass));
        return shaders.back().get();
    }
    // An item of the shader into the pass set, its component drawn as `name` for the instances.
    RenModelComponentRef* Item(RenShader* shader, const std::string& name, int pass, std::vector<RenSceneInstance*> instances,
                               eRenModelType type = RENMODELTYPE_GENERIC, bool translucent = false) {
        // Allocated on the heap because the scene receives the address of the ref and the model
        // table is keyed by the address of the component. Stored by value in the vector, both
        // would move when it grew.
        auto entry = std::make_unique<Owned>();
        entry->ref.shader = shader;
        entry->ref.component = &entry->component;
        // The key comes from the shader's type, not its name, so two shaders of type "Lit" give
        // their items equal keys.
        entry->ref.shaderKey = shader->GetTypeName().GetHandle();
        entry->ref.translucent = translucent;
        // A buffer of its own, numbered in build order: within a shader the items then go in the
        // order they were made, never in the order the heap happened to place them.
        entry->ref.vertexBuffer = items.size() + 1;
        models.entries[&entry->component] = {name, type, std::move(instances)};
        // The set is chosen by this argument alone; nothing here checks it against the pass the
        // shader was constructed with, so a test has to pass matching numbers.
        scene.AddItem(&entry->ref, pass);
        items.push_back(std::move(entry));
        return &items.back()->ref;
    }
    // Reduces the log to what the test doubles wrote. A call without arguments has no space and
    // drops out, and device calls beginning with "Set" or "Get" are filtered by prefix, so "a
    // bind" stays while "SetRenderState 8 2" goes. A shader name beginning with either prefix
    // would vanish too.
    std::vector<std::string> Story() {
        std::vector<std::string> out;
        for (const std::string& e : Entries())
            if (e.find(' ') != std::string::npos && e.rfind("Set", 0) != 0 && e.rfind("Get", 0) != 0) out.push_back(e);
        return out;
    }
    std::vector<std::string> States() { return system->Log().Only({"SetRenderState"}); }
    void ClearLog() { system->Log().Clear(); }
    static std::unique_ptr<RenLight> MakeLight() {
        return std::make_unique<RenLight>(RenLight::kDirectional, Vec3{0, 0, 1}, Vec3{0, 0, 0}, 100.0f, 0.0f,
                                          Vec4{1, 1, 1, 1}, Vec4{1, 1, 1, 1}, Vec4{1, 1, 1, 1}, true);
    }

    // Keeps a component and the ref pointing at it in one allocation, so they share one address
    // range and one lifetime.
    struct Owned {
        RenModelComponent component;
        RenModelComponentRef ref;
    };
    // Receives the fixture while it is still under construction, which works because the
    // constructor of TestModels merely stores the reference.
    TestModels models{*this};
    RenCamera camera;
    RenderScene scene;
    std::vector<std::unique_ptr<LogShader>> shaders;
    std::vector<std::unique_ptr<Owned>> items;
    int32_t shadows = 0;
    int32_t modelDetail = 0;
};

// Spells a render state call exactly as the device log does, for example State(8, 2) gives
// "SetRenderState 8 2", so expected lists can be written with the named constants.
std::string State(uint32_t state, uint32_t value) {
    return "SetRenderState " + std::to_string(state) + " " + std::to_string(value);
}

// ---- The shaders' binding ----------------------------------------------------------------------

TEST_F(ScenePassesTest, ShadersBindOnlyWhatChanged) {
    Instance one("one", {0, 0, 5});
    LogShader* a = Shader("Lit", "a");
    LogShader* b = Shader("Lit", "b");
    LogShader* c = Shader("Glow", "c");
    // Two items share shader a, the third changes the shader but not its type, and the fourth
    // changes the type as well. That covers the three amounts of rebinding in one sequence.
    RenModelComponentRef* first = Item(a, "first", 1, {&one});
    RenModelComponentRef* second = Item(a, "second", 1, {&one});
    RenModelComponentRef* third = Item(b, "third", 1, {&one});
    RenModelComponentRef* fourth = Item(c, "fourth", 1, {&one});
    RenderStatistics& statistics = RenderManager::Instance().GetStatistics();
    statistics.shaderSwitches[0] = statistics.shaderSwitches[1] = 0;
    ClearLog();
    // Rendered through the shaders directly instead of through a scene pass, so the sequence is
    // the one written here and does not depend on how a set is sorted.
    for (RenModelComponentRef* item : {first, second, third, fourth}) item->shader->Render(item->component);
    EXPECT_EQ(Story(), (std::vector<std::string>{
                           "a begin", "a bind", "a object instance", "draw first",  //
                           "a object instance", "draw second",                      // the same shader: nothing bound
                           "a endmaterial", "b bind", "b object instance", "draw third",  // the same type
                           "b endmaterial", "b end", "c begin", "c bind", "c object instance", "draw fourth"}));
    // The first counter follows the changes of type and the second the changes of material. In the
    // story above, "begin" appears for a and c, which makes 2, and "bind" for a, b and c, which
    // makes 3.
    EXPECT_EQ(statistics.shaderSwitches[0], 2);
    EXPECT_EQ(statistics.shaderSwitches[1], 3);
    EXPECT_EQ(RenShader::Current(), c);
    ClearLog();
    ReleaseRenderGlobals();  // ends the current shader, and the next draw binds again
    EXPECT_EQ(Story(), (std::vector<std::string>{"c endmaterial", "c end"}));
    EXPECT_EQ(RenShader::Current(), nullptr);
}

TEST_F(ScenePassesTest, InstancesAreStampedAndTheirBlocksSwappedAroundOneDraw) {
    Instance near("near", {0, 0, 5}), far("far", {0, 0, 50}), coarse("coarse", {0, 0, 9});
    LogShader* a = Shader("Lit", "a");
    LogParams params(*this, a);
    // One block is shared by near and coarse while far has none, so the story shows a swapped
    // draw, a plain draw, and a draw that leaves its block alone because of its detail level.
    near.params = &params;
    coarse.params = &params;
    coarse.detail = 1;  // a coarse level draws with the shader's own values
    RenModelComponentRef* item = Item(a, "model", 1, {&near, &far, &coarse});
    ClearLog();
    a->Render(item->component);
    // A swap is followed by a new bind, since the values already bound are out of date. The second
    // swap and bind after near's draw put the shader's own values back, so far and coarse need
    // neither.
    EXPECT_EQ(Story(), (std::vector<std::string>{"a begin", "a bind", "params swap", "a bind", "a object instance",
                                                 "draw model", "params swap", "a bind", "a object instance", "draw model",
                                                 "a object instance", "draw model"}));
    // The stamp does not depend on the swapping: all three instances carry the current frame
    // number, including the one without a block and the one at a coarse level.
    const uint32_t frame = RenderManager::Instance().GetFrameNumber();
    for (const Instance* instance : {&near, &far, &coarse}) EXPECT_EQ(instance->lastDrawn, frame) << instance->name;

    // The pre-lit light pass passes no instance to Render's objects; one instance always gets its own.
    CurrentPassId = RenderScene::kPrelitLightPass;
    ClearLog();
    a->Render(item->component);
    a->RenderLit(item->component, &far);
    std::vector<std::string> objects;
    for (const std::string& e : Entries())
        if (e.rfind("a object", 0) == 0) objects.push_back(e);
    // Three "none" lines come from Render, one per visible instance, and the last line from
    // RenderLit, which passes on the instance it was given even under the pre-lit pass id.
    EXPECT_EQ(objects, (std::vector<std::string>{"a object none", "a object none", "a object none", "a object instance"}));
    CurrentPassId = RenderScene::kNoPass;
}

TEST_F(ScenePassesTest, TheShadowPassSkipsInstancesThatCastNoneOrWereCulledUnseen) {
    Instance casting("casting", {0, 0, 5}), silent("silent", {0, 0, 5}), culledUnseen("culled", {0, 0, 5}),
        culledSeen("seen", {0, 0, 5});
    silent.castsShadows = false;
    culledUnseen.culled = true;
    // Any number other than the current frame counts as not drawn in it; the 7 has no other
    // meaning. The instance below gets the current frame and so counts as seen.
    culledUnseen.lastDrawn = RenderManager::Instance().GetFrameNumber() + 7;
    culledSeen.culled = true;
    culledSeen.lastDrawn = RenderManager::Instance().GetFrameNumber();
    LogShader* volume = Shader("Shadow", "volume", RenderScene::kShadowVolumePass);
    RenModelComponentRef* item = Item(volume, "volume", 2, {&casting, &silent, &culledUnseen, &culledSeen});
    ClearLog();
    volume->Render(item->component);
    // The two draws belong to casting and to culledSeen. A culled instance that was drawn in this
    // frame still throws its shadow, while the silent one and the culled unseen one are skipped.
    EXPECT_EQ(system->Log().Only({"draw"}), (std::vector<std::string>{"draw volume", "draw volume"}));
    // One skipped instance ends RenderLit before anything is bound.
    RenShader::EndCurrent();
    ClearLog();
    volume->RenderLit(item->component, &silent);
    EXPECT_TRUE(Story().empty());
    EXPECT_EQ(RenShader::Current(), nullptr);
}

// ---- The passes ----------------------------------------------------------------------------------

TEST_F(ScenePassesTest, TranslucentPairsGoFarToNearAndEqualKeysKeepTheirBuildOrder) {
    // The camera at the origin looks along +z.
    Instance a1("a1", {0, 0, 10}), a2("a2", {3, 0, 10}), b1("b1", {0, 0, 30}), b2("b2", {-2, 0, 10}), c1("c1", {0, 0, 20});
    LogShader* glass = Shader("Glass", "glass");
    LogShader* stone = Shader("Stone", "stone");
    // Each glass item has one instance that ties with the other item's, so the pairs of item and
    // instance must be sorted individually. Sorting whole items could not give the order b, a, a,
    // b expected below.
    Item(glass, "a", 1, {&a1, &a2}, RENMODELTYPE_GENERIC, true);
    Item(glass, "b", 1, {&b1, &b2}, RENMODELTYPE_GENERIC, true);
    Item(stone, "opaque", 1, {&c1});

    ClearLog();
    scene.RenderBase(true);
    EXPECT_EQ(CurrentPassId, 1);
    // b1 is farthest; a1, a2 and b2 share one key and keep the order of the set and the instances.
    std::vector<std::string> drawn;
    std::vector<std::string> objects;
    for (const std::string& e : Entries())
        if (e.rfind("draw ", 0) == 0) drawn.push_back(e.substr(5));
    EXPECT_EQ(drawn, (std::vector<std::string>{"b", "a", "a", "b"}));
    // The key is the squared depth along the view direction plus half the box diagonal: 30 * 30 +
    // 0.866. Sideways offset does not count, so a2 at x = 3 and b2 at x = -2 get the same 100.866
    // as a1. With true distances, a2 (109) and b2 (104) would both move ahead of a1 (100).
    EXPECT_FLOAT_EQ(RenderScene::TranslucentPairKey(b1.bounds, {0, 0, 1}, {0, 0, 0}), 900.0f + 0.5f * std::sqrt(3.0f));

    // The same set holds both kinds of item, and the flag selects which are drawn. With false, the
    // stone item appears and the glass ones stay out.
    ClearLog();
    scene.RenderBase(false);
    EXPECT_EQ(system->Log().Only({"draw"}), (std::vector<std::string>{"draw opaque"}));
}

TEST_F(ScenePassesTest, InstancedModelsOutsideTheFrustumAreLeftOutOfTheSortedPasses) {
    // Built from a projection alone, without a view matrix, so the frustum sits at the origin,
    // looks along +z and spans depths 1 to 100. The instance at z = -10 is outside it.
    FrameFrustum.SetFromMatrix(MatrixPerspectiveFovLH(1.0f, 1.0f, 1.0f, 100.0f));
    Instance ahead("ahead", {0, 0, 10}), behind("behind", {0, 0, -10});
    LogShader* swirl = Shader("Swirl", "swirl", 11);
    Item(swirl, "instanced", 11, {&ahead, &behind}, RENMODELTYPE_INSTANCED);
    Item(swirl, "generic", 11, {&behind});
    ClearLog();
    scene.RenderDistortion();
    // The instanced item loses its instance behind the camera and draws once. The generic item
    // draws although its one instance is just as far behind, because the frustum test applies to
    // instanced models here.
    EXPECT_EQ(system->Log().Only({"draw"}), (std::vector<std::string>{"draw instanced", "draw generic"}));
    // The flag outlives the distortion pass: it is still 1 after the glow and layer passes, and
    // RenderAfterLights is what clears it.
    EXPECT_EQ(DistortionPass, 1u);
    scene.RenderGlow();
    scene.RenderLayers();
    EXPECT_EQ(DistortionPass, 1u);
    scene.RenderAfterLights();
    EXPECT_EQ(DistortionPass, 0u);
    // The glow pass names itself 10, so finding 11 here means that RenderAfterLights set the id
    // again after it.
    EXPECT_EQ(CurrentPassId, 11);
    // The frustum is shared state that the fixture's TearDown does not reset, so the test puts a
    // default one back itself.
    FrameFrustum = Frustum{};
}

// Runs the shadow volume pass on two devices, one that reports two-sided stencil and one that does
// not. The parameter is true for the device that has it.
class StencilPassTest : public ScenePassesTest, public ::testing::WithParamInterface<bool> {
protected:
    // The recording system is replaced in the constructor because googletest runs it before SetUp,
    // where Start() is called. Changing the capabilities afterwards would come after the start.
    StencilPassTest() {
        gfx::RecordingConfig config = gfx::DefaultRecordingConfig();
        if (!GetParam()) config.adapters[0].caps.stencilCaps &= ~gfx::kStencilCapsTwoSided;
        system = gfx::Ref<gfx::RecordingSystem>(new gfx::RecordingSystem(config));
    }
};

TEST_P(StencilPassTest, BothPathsEndWithCounterClockwiseCullingAndOneSidedStencil) {
    Instance one("one", {0, 0, 5});
    LogShader* volume = Shader("Shadow", "volume", 2);
    Item(volume, "terrain", 2, {&one}, RENMODELTYPE_TERRAIN);
    Item(volume, "object", 2, {&one});
    ClearLog();
    scene.RenderShadowVolumes();
    const auto& mirror = Rec().Mirror();
    // These two checks hold for both devices. Passes that follow can rely on counter-clockwise
    // culling and one-sided stencil whichever path the volumes took.
    EXPECT_EQ(mirror.renderStates[gfx::kRsCullMode], gfx::kCullCcw);
    EXPECT_EQ(mirror.renderStates[gfx::kRsTwoSidedStencilMode], 0u);
    const std::vector<std::string> draws = system->Log().Only({"draw"});
    if (GetParam()) {
        // With culling off, one draw covers both windings: the ordinary stencil pass operation
        // increments and the counter-clockwise one decrements. Two items therefore need two draws.
        EXPECT_EQ(States(), (std::vector<std::string>{
                                State(gfx::kRsTwoSidedStencilMode, 1), State(gfx::kRsCcwStencilFunc, gfx::kCmpAlways),
                                State(gfx::kRsStencilPass, gfx::kStencilOpIncr),
                                State(gfx::kRsCcwStencilZFail, gfx::kStencilOpKeep),
                                State(gfx::kRsCcwStencilFail, gfx::kStencilOpKeep),
                                State(gfx::kRsCcwStencilPass, gfx::kStencilOpDecr), State(gfx::kRsCullMode, gfx::kCullNone),
                                State(gfx::kRsTwoSidedStencilMode, 0), State(gfx::kRsCullMode, gfx::kCullCcw)}));
        EXPECT_EQ(draws.size(), 2u);
    } else {
        // Without two-sided stencil the set is drawn twice, first incrementing with clockwise
        // faces culled, then decrementing with counter-clockwise faces culled. That gives 2 * 2 =
        // 4 draws, and the second culling mode is already the one to leave behind.
        EXPECT_EQ(States(), (std::vector<std::string>{
                                State(gfx::kRsStencilPass, gfx::kStencilOpIncr), State(gfx::kRsCullMode, gfx::kCullCw),
                                State(gfx::kRsStencilPass, gfx::kStencilOpDecr), State(gfx::kRsCullMode, gfx::kCullCcw)}));
        EXPECT_EQ(draws.size(), 4u);
    }
}

INSTANTIATE_TEST_SUITE_P(TwoSidedOrNot, StencilPassTest, ::testing::Bool());

TEST_F(ScenePassesTest, ShadowsSettingDecidesWhichItemsCastForWhichLight) {
    Instance one("one", {0, 0, 5});
    LogShader* volume = Shader("Shadow", "volume", 2);
    LogShader* caster = Shader("Atlas", "caster", 3);
    Item(volume, "terrain", 2, {&one}, RENMODELTYPE_TERRAIN);
    Item(volume, "object", 2, {&one});
    Item(caster, "terrain caster", 3, {&one}, RENMODELTYPE_TERRAIN);
    Item(caster, "object caster", 3, {&one});
    std::unique_ptr<RenLight> sunLight = MakeLight(), lampLight = MakeLight();
    RenLight& sun = *sunLight;
    RenLight& lamp = *lampLight;
    // The passes recognise the main light by this pointer. Both lights are built with the same
    // values, so the difference between the sun and lamp rows comes from identity alone.
    RenAtmosphere::Instance().m_MainLight = &sun;
    struct Case {
        int32_t shadows;
        RenLight* light;
        std::vector<std::string> volumes;
        std::vector<std::string> casters;
    };
    // Reading two rows: under setting 1 the sun draws no volumes and the terrain goes into the
    // atlas, whereas the lamp draws the terrain's volume as well. Under 3 the sun drops the
    // terrain's volume and the lamp keeps both. The generic atlas caster is expected in no row.
    const Case cases[] = {
        {3, &sun, {"draw object"}, {}},
        {3, &lamp, {"draw terrain", "draw object"}, {}},
        {1, &sun, {}, {"draw terrain caster"}},
        {1, &lamp, {"draw terrain"}, {"draw terrain caster"}},
        {2, &sun, {"draw terrain"}, {}},
        {0, &sun, {"draw terrain", "draw object"}, {"draw terrain caster"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shadows);
        shadows = c.shadows;
        CurrentLight = c.light;
        ClearLog();
        scene.RenderShadowVolumes();
        EXPECT_EQ(system->Log().Only({"draw"}), c.volumes);  // this device draws both sides at once
        ClearLog();
        scene.RenderShadowAtlasCasters();
        EXPECT_EQ(system->Log().Only({"draw"}), c.casters);
    }
    // The light is a local of this test, so the pointer is cleared before the light is destroyed;
    // the atmosphere itself lives on until TearDown.
    RenAtmosphere::Instance().m_MainLight = nullptr;
}

TEST_F(ScenePassesTest, LightPassesFollowTheLightsModesAndEndTheShaderAfterEach) {
    Instance one("one", {0, 0, 5});
    // Each pass gets a shader of its own type, name and item, for example "Light4", "l4" and "p4",
    // so a line in the log identifies the pass it came from.
    for (int pass : {4, 5, 6})
        Item(Shader("Light" + std::to_string(pass), "l" + std::to_string(pass), uint32_t(pass)), "p" + std::to_string(pass),
             pass, {&one});
    std::unique_ptr<RenLight> light = MakeLight();
    CurrentLight = light.get();
    struct Case {
        int32_t influence;
        std::vector<std::string> expected;
    };
    // Primary influence runs pass 4, secondary influence runs 5 and then 6, and both runs all
    // three in that order. The "end" after each draw shows that no shader is carried from one pass
    // into the next.
    const Case cases[] = {
        {RenLight::kPrimaryOnly, {"draw p4", "l4 end"}},
        {RenLight::kSecondaryOnly, {"draw p5", "l5 end", "draw p6", "l6 end"}},
        {RenLight::kBoth, {"draw p4", "l4 end", "draw p5", "l5 end", "draw p6", "l6 end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.influence);
        light->SetMode(c.influence);
        ClearLog();
        scene.RenderLightPasses();
        std::vector<std::string> story;
        // Begin, bind, object and endmaterial lines are dropped to leave draws and ends. The
        // four-character suffix includes the space, so "l4 endmaterial", which ends in "rial",
        // does not match.
        for (const std::string& e : system->Log().Only({"draw", "l4", "l5", "l6"}))
            if (e.rfind("draw", 0) == 0 || e.substr(e.size() - 4) == " end") story.push_back(e);
        EXPECT_EQ(story, c.expected);
        EXPECT_EQ(RenShader::Current(), nullptr);
    }
}

TEST_F(ScenePassesTest, DebugModesDrawSetZeroAndOnlySomeAddTheWireframe) {
    // A view whose camera update does nothing, needed here just to hold the debug mode that
    // RenderDebug and the shaders read through the current view.
    class DebugView : public View {
    public:
        void UpdateCamera() override {}
    } view;
    view.MakeCurrent();
    Instance one("one", {0, 0, 5});
    LogShader* debug = Shader("Debug", "debug", 0);
    Item(debug, "geometry", 0, {&one});
    // Negative means that no draw has been observed yet; the probe below tests for that.
    int modeWhileDrawn = -1;
    models.entries.begin()->second.name = "geometry";
    struct Case {
        int mode;
        size_t draws;
        bool wireframe;
    };
    // Modes 1, 3 and 5 draw the set twice and set wireframe fill along the way. Mode 2 sets it too
    // but draws once, and modes 4 and 6 draw once without it.
    const Case cases[] = {{1, 2, true}, {2, 1, true}, {3, 2, true}, {4, 1, false}, {5, 2, true}, {6, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        view.SetDebugViewMode(c.mode);
        // The shader bound by the previous case is ended before the log is cleared, so its closing
        // lines do not land in this case's log.
        RenShader::EndCurrent();
        ClearLog();
        scene.RenderDebug();
        EXPECT_EQ(system->Log().Only({"draw"}).size(), c.draws);
        const auto states = States();
        const bool wire = std::find(states.begin(), states.end(), State(gfx::kRsFillMode, gfx::kFillWireframe)) != states.end();
        EXPECT_EQ(wire, c.wireframe);
        // Solid fill and the view's own mode must be back after each call, including in the modes
        // that changed them while drawing.
        EXPECT_EQ(Rec().Mirror().renderStates[gfx::kRsFillMode], uint32_t(gfx::kFillSolid));
        EXPECT_EQ(view.GetDebugViewMode(), c.mode);
    }
    // Mode 5 draws with the shaders reading mode 4.
    view.SetDebugViewMode(5);
    // Passes the model questions on to the test's models but replaces the draw with a look at the
    // current view's mode. This is needed because RenderDebug restores the mode before it returns,
    // so a check afterwards sees 5 and not the 4 used in between.
    struct Probe final : public RenItemModels {
        explicit Probe(TestModels& inner, int& seen) : inner(inner), seen(seen) {}
        eRenModelType GetModelType(const RenModelComponent& c) const override { return inner.GetModelType(c); }
        void GetVisibleInstances(const RenModelComponent& c, const RenderScene* s,
                                 std::vector<RenSceneInstance*>& out) const override {
            inner.GetVisibleInstances(c, s, out);
        }
        void DrawPrimitives(RenModelComponent&) const override {
            // Keeps the mode of the first draw. Mode 5 draws the set twice, and a later draw must
            // not overwrite the value under test.
            if (seen < 0) seen = View::Current()->GetDebugViewMode();
        }
        TestModels& inner;
        int& seen;
    } probe(models, modeWhileDrawn);
    RenItemModels::Install(&probe);
    scene.RenderDebug();
    EXPECT_EQ(modeWhileDrawn, 4);
    EXPECT_EQ(view.GetDebugViewMode(), 5);
    // The probe is a local, so the fixture's models are installed again before it goes out of
    // scope.
    RenItemModels::Install(&models);
}

TEST_F(ScenePassesTest, AnEmptySetTouchesNoDeviceState) {
    std::unique_ptr<RenLight> light = MakeLight();
    CurrentLight = light.get();
    for (int mode : {1, 2, 5}) {
        ClearLog();
        scene.RenderShadowVolumes();
        scene.RenderShadowAtlasCasters();
        scene.RenderDebug();
        (void)mode;
        EXPECT_TRUE(Entries().empty());
    }
    // A value that neither pass below uses, so an id written by either of them would show.
    CurrentPassId = 7;
    scene.RenderShadowVolumes();
    EXPECT_EQ(CurrentPassId, 7);  // returned before naming its pass
    scene.RenderGlow();
    EXPECT_EQ(CurrentPassId, 10);  // the others name theirs all the same
    EXPECT_TRUE(Entries().empty());
}

TEST_F(ScenePassesTest, DebugColourGoesToPixelConstantZero) {
    ClearLog();
    RenderScene::SetDebugColour(0.25f, 0.5f, 0.75f, 1.0f);
    // One call that starts at register 0 and sets one four-component register. The two checks
    // after it look at the copy kept in DebugColour and at the value that reached the device,
    // through the second and third components.
    EXPECT_EQ(system->Log().Only({"SetPixelShaderConstantF"}), (std::vector<std::string>{"SetPixelShaderConstantF 0 1"}));
    EXPECT_EQ(DebugColour.y, 0.5f);
    EXPECT_EQ(Rec().Mirror().pixelConstants[0][2], 0.75f);
}

}  // namespace

// ---- Instanced culling, the main light's exclusion, implementations, the registry -------------

namespace {

// An implementation that logs with "imp" in front, followed by the name of the shader it was
// called for. The prefix separates its calls from the shader's own, which a LogShader writes
// without it.
class LogImp final : public RenShaderImp {
public:
    explicit LogImp(DeviceFixture& fixture) : m_Fixture(fixture) {}
    void Begin(RenShader* s) override { m_Fixture.Log("imp begin " + s->GetName().GetText()); }
    void BindMaterial(RenShader* s) override { m_Fixture.Log("imp bind " + s->GetName().GetText()); }
    void EndMaterial(RenShader* s) override { m_Fixture.Log("imp endmaterial " + s->GetName().GetText()); }
    void End(RenShader* s) override { m_Fixture.Log("imp end " + s->GetName().GetText()); }
    void DrawItem(const RenModelComponentRef&, RenSceneInstance*) override {}

private:
    DeviceFixture& m_Fixture;
};

// A LogShader that also has an implementation and a program variant, so either route of binding
// leaves its own kind of line. The implementation is borrowed and must outlive the shader.
class ImpShader final : public LogShader {
public:
    ImpShader(DeviceFixture& fixture, const std::string& type, const std::string& name, RenShaderImp* imp,
              uint32_t variant = 0)
        : LogShader(fixture, type, name, 1), m_Imp(imp), m_Variant(variant) {}
    RenShaderImp* GetImp() const override { return m_Imp; }
    uint32_t GetProgramVariant() const override { return m_Variant; }

private:
    RenShaderImp* m_Imp;
    uint32_t m_Variant;
};

}  // namespace

TEST_F(ScenePassesTest, InstancedModelsAreCulledBehindOffAxisAndBelowTheSizeThreshold) {
    camera.SetView(Matrix44{});
    camera.SetProjection(MatrixPerspectiveFovLH(1.0f, 1.0f, 1.0f, 100.0f));
    struct Case {
        const char* what;
        Vec3 centre;
        bool culledBefore;
        bool drawn;
        bool culledAfter;
    };
    // Comparing the flag before and after shows that the size test is what writes it: large enough
    // clears it, too small sets it. The other three rows leave it as it was. In the fourth, 30
    // sideways at depth 20 is about 56 degrees off the axis, beyond the 45 allowed.
    const Case cases[] = {
        {"ahead and large enough: drawn, the flag cleared", {0, 0, 20}, true, true, false},
        {"far and small: flagged and skipped", {0, 0, 80}, false, false, true},
        {"behind: skipped, the flag kept", {0, 0, -20}, false, false, false},
        {"more than 45 degrees off the axis: skipped, the flag kept", {30, 0, 20}, true, false, true},
        {"too near to measure: drawn, the flag kept", {0, 0, 5.5f}, true, true, true},
    };
    for (const Case& c : cases) {
        Instance instance("i", c.centre);
        instance.culled = c.culledBefore;
        LogShader* shader = Shader("Tree", "tree");
        RenModelComponentRef* item = Item(shader, "tree", 1, {&instance}, RENMODELTYPE_INSTANCED);
        ClearLog();
        shader->Render(item->component);
        EXPECT_EQ(system->Log().Only({"draw"}).size(), c.drawn ? 1u : 0u) << c.what;
        EXPECT_EQ(instance.culled, c.culledAfter) << c.what;
        // RenderLit culls the same way.
        instance.culled = c.culledBefore;
        ClearLog();
        shader->RenderLit(item->component, &instance);
        EXPECT_EQ(system->Log().Only({"draw"}).size(), c.drawn ? 1u : 0u) << c.what;
        // The next round makes a new shader with the same type and name, so the current one is
        // ended to let each case start with nothing bound.
        RenShader::EndCurrent();
    }
    // A generic model is never culled; the shadow pass skips the culled volume unless it was drawn
    // in this frame.
    Instance far("far", {0, 0, 80});
    LogShader* generic = Shader("Rock", "rock");
    RenModelComponentRef* rock = Item(generic, "rock", 1, {&far});
    ClearLog();
    generic->Render(rock->component);
    EXPECT_EQ(system->Log().Only({"draw"}).size(), 1u);
    far.culled = true;
    far.lastDrawn = RenderManager::Instance().GetFrameNumber() + 1;
    LogShader* volume = Shader("Shadow", "Shadow", 2);
    RenModelComponentRef* shadow = Item(volume, "volume", 2, {&far}, RENMODELTYPE_INSTANCED);
    ClearLog();
    volume->Render(shadow->component);
    EXPECT_EQ(system->Log().Only({"draw"}).size(), 0u);
    // This instance stands where the second case above was skipped as too small, yet its volume is
    // drawn now. The shadow pass does not measure the size again; it goes by the stored flag and
    // the frame stamp.
    far.lastDrawn = RenderManager::Instance().GetFrameNumber();
    volume->Render(shadow->component);
    EXPECT_EQ(system->Log().Only({"draw"}).size(), 1u);
}

TEST_F(ScenePassesTest, TheSizeThresholdFollowsModelDetailAndTheModeWidth) {
    struct Case {
        int32_t detail;
        uint32_t width;
        float threshold;
    };
    // The threshold grows in proportion to the width, with 1024 as the unit: detail 2 gives 2 at
    // 1024 and 2 * 2048 / 1024 = 4 at 2048. Detail 1 gives 5 at 512, half of its value at full
    // scale.
    for (const Case& c : {Case{2, 1024, 2.0f}, Case{2, 2048, 4.0f}, Case{0, 1024, 30.0f}, Case{1, 512, 5.0f}}) {
        modelDetail = c.detail;
        EXPECT_EQ(RenShader::InstanceSizeThreshold(c.width), c.threshold) << c.detail << " " << c.width;
    }
    // Setting 3 takes its threshold from the adaptive factor in the statistics instead of a fixed
    // level. At width 1024 the scale is 1, so the result and the unscaled value are both 17.
    modelDetail = 3;
    RenderManager::Instance().GetStatistics().adaptiveFactor = 0.5f;
    int32_t unscaled = 0;
    EXPECT_EQ(RenShader::InstanceSizeThreshold(1024, &unscaled), 17.0f);
    EXPECT_EQ(unscaled, 17);
    // The statistics belong to the shared manager, so the factor goes back to zero for whatever
    // runs next.
    RenderManager::Instance().GetStatistics().adaptiveFactor = 0.0f;
}

TEST_F(ScenePassesTest, TheMainLightSkipsExcludedVolumesInShadowsFour) {
    std::unique_ptr<RenLight> light = MakeLight();
    RenAtmosphere::Instance().m_MainLight = light.get();
    CurrentLight = light.get();
    Instance excluded("excluded", {0, 0, 5});
    excluded.excluded = true;
    LogShader* volume = Shader("Shadow", "Shadow", 2);
    RenModelComponentRef* item = Item(volume, "volume", 2, {&excluded});
    // Setting 4 suppresses the excluded volume in both Render and RenderLit, hence 0 draws. Under
    // setting 1 the exclusion flag is ignored and each call draws once, hence 2.
    for (int32_t setting : {4, 1}) {
        shadows = setting;
        ClearLog();
        volume->Render(item->component);
        volume->RenderLit(item->component, &excluded);
        EXPECT_EQ(system->Log().Only({"draw"}).size(), setting == 4 ? 0u : 2u) << setting;
    }
    RenAtmosphere::Instance().m_MainLight = nullptr;
}

TEST_F(ScenePassesTest, BindImpGoesThroughTheImplementationsOnly) {
    LogImp imp(*this);
    Instance one("one", {0, 0, 5});
    LogShader* plain = Shader("Plain", "plain");
    // Shaders b and c agree in type and variant, while d differs from them in the variant alone.
    // The steps below can thus tell a change of material from a change of program.
    auto b = std::make_unique<ImpShader>(*this, "Bump", "b", &imp);
    auto c = std::make_unique<ImpShader>(*this, "Bump", "c", &imp);
    auto d = std::make_unique<ImpShader>(*this, "Bump", "d", &imp, 1);
    RenModelComponentRef* item = Item(plain, "plain", 1, {&one});
    // Without an implementation nothing changes.
    plain->Render(item->component);
    ClearLog();
    // The call returns without touching the current shader, so plain is still current and the next
    // BindImp has to deal with a shader that has no implementation.
    plain->BindImp();
    EXPECT_TRUE(Story().empty());
    EXPECT_EQ(RenShader::Current(), plain);
    // A current shader drawn without implementation is not ended.
    b->BindImp();
    EXPECT_EQ(Story(), (std::vector<std::string>{"imp begin b", "imp bind b"}));
    ClearLog();
    b->BindImp();
    c->BindImp();  // the same type and variant: the material only
    EXPECT_EQ(Story(), (std::vector<std::string>{"imp endmaterial b", "imp bind c"}));
    ClearLog();
    d->BindImp();  // another program variant: ended and begun
    // The type is still "Bump", so the variant by itself is enough to force the end and begin that
    // moving from b to c did without.
    EXPECT_EQ(Story(), (std::vector<std::string>{"imp endmaterial c", "imp end c", "imp begin d", "imp bind d"}));
    // Render after it ends the shader's own operations, not the implementation's.
    ClearLog();
    plain->Render(item->component);
    EXPECT_EQ(Story(), (std::vector<std::string>{"d endmaterial", "d end", "plain begin", "plain bind",
                                                 "plain object instance", "draw plain"}));
    // Ending through the frame release uses the implementation of a shader that has one.
    c->BindImp();
    ClearLog();
    // Also leaves nothing current before b, c and d, which are locals of this test, are destroyed.
    ReleaseRenderGlobals();
    EXPECT_EQ(Story(), (std::vector<std::string>{"imp endmaterial c", "imp end c"}));
}

TEST_F(ScenePassesTest, TheRegistryFindsTheNewestShaderOfAName) {
    auto older = std::make_unique<LogShader>(*this, "Lit", "twin", 1);
    auto newer = std::make_unique<LogShader>(*this, "Lit", "twin", 1);
    // Both shaders registered themselves on construction, and the lookup goes by the shader's name
    // "twin", not its type "Lit". Destroying the newer one uncovers the older, so a duplicate name
    // hides an entry without replacing it.
    EXPECT_EQ(RenShaderManager::Instance().FindByClass("twin"), newer.get());
    newer.reset();
    EXPECT_EQ(RenShaderManager::Instance().FindByClass("twin"), older.get());
    older.reset();
    EXPECT_EQ(RenShaderManager::Instance().FindByClass("twin"), nullptr);
    // The bone palette holds every register from c15 up.
    gfx::Caps caps;
    Rec().GetDeviceCaps(caps);
    // The size counts floats, four to a register, and the register count is capped at 256. On a
    // device with 256 constants that is (256 - 15) * 4 = 964.
    EXPECT_EQ(RenShader::BoneConstants().size(), size_t(std::min(caps.maxVertexShaderConst, 256u) - 15) * 4);
}
