// The shader implementations of the programmable pipelines on the recording device, with the
// installation's program files: programs and sets per class, the set a light chooses, the light,
// instance and matrix constants, the overlay and two-texture-blend differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/ProgramConstants.h"
#include "render/device/ShaderPrograms.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenItemDrawing.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenModelComponentRef.h"
#include "render/scene/RenSceneInstance.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShaderCommon.h"
#include "render/shaders/RenShaderImps.h"
#include "render/shaders/RenShaderParamsPerLight.h"
#include "render/shaders/RenShaderPerLight.h"
#include "tests/render/DeviceFixture.h"
#include "tests/support/DataRootGuard.h"

namespace {

// An instance with the fade, terrain shadow and matrices the tests give it.
class TestInstance final : public RenSceneInstance {
public:
    const RenBounds& GetWorldBounds() const override { return bounds; }
    void SetDetailLevel(int32_t, bool) override {}
    void LeaveScene() override {}
    uint32_t GetLastDrawnFrame() const override { return frame; }
    // Drawing reports itself through this call. Tests preset the frame to a wrong number and check
    // that a draw replaced it.
    void SetLastDrawnFrame(uint32_t f) override { frame = f; }
    float GetTerrainShadow() override { return shadow; }
    bool IsFadeActive() const override { return fading; }
    bool GetFadeFlag() const override { return shaderFade; }
    float GetFadeFraction() const override { return fraction; }
    RenSceneInstance* GetOwnerInstance() const override { return owner; }
    const std::vector<RenSceneInstance*>* GetAttachedInstances() const override {
        // An instance without riders answers null, not an empty list, so the drawing code is
        // exercised with the null form as well.
        return attached.empty() ? nullptr : &attached;
    }
    RenShaderParams* FindShaderParams(RenShader* shader) const override {
        // The block counts just for the shader it currently names. Asking with another shader
        // gives null even though params is set, which is what the test of a moved block relies on.
        return params && params->GetShader() == shader ? params : nullptr;
    }
    bool SuppressesShaderParams() const override { return suppress; }

    RenBounds bounds;
    uint32_t frame = 0;
    float shadow = 0.0f;
    bool fading = false, shaderFade = false;
    float fraction = 0.0f;
    RenSceneInstance* owner = nullptr;
    // Raw pointers in both directions: a rider's owner field and the owner's list are set
    // separately by the test, and neither side owns the other.
    std::vector<RenSceneInstance*> attached;
    // One matrix makes a rigid object, several make a bone palette. The count reaches the drawing
    // code through GetObjectMatrices.
    std::vector<Matrix44> matrices;
    RenShaderParams* params = nullptr;
    bool suppress = false;
};

// The models' side of drawing: each instance's matrices, and a count of draws.
class CountingModels final : public RenItemModels {
public:
    eRenModelType GetModelType(const RenModelComponent&) const override { return eRenModelType{}; }
    void GetVisibleInstances(const RenModelComponent&, const RenderScene*,
                             std::vector<RenSceneInstance*>& out) const override {
        // Reports no visible instances and drops whatever the caller's list held. The tests hand
        // their instances to DrawItem or DrawItemList directly.
        out.clear();
    }
    // The interface method is const, which is why the counter is mutable.
    void DrawPrimitives(RenModelComponent&) const override { ++draws; }
    const Matrix44* GetObjectMatrices(const RenModelComponent&, RenSceneInstance& instance,
                                      uint32_t& count) const override {
        // The downcast is unchecked, so each instance drawn through these models must be a
        // TestInstance.
        auto& m = static_cast<TestInstance&>(instance).matrices;
        // The count is written in both cases. An instance without matrices yields a count of 0
        // with a null pointer, while a filled one yields a pointer into its own vector, valid
        // until that vector is changed.
        count = static_cast<uint32_t>(m.size());
        return m.empty() ? nullptr : m.data();
    }
    mutable int draws = 0;
};

// The counting models' instances and matrices, with a look at the device while a primitive is
// drawn (in place of the count).
class WatchingModels final : public RenItemModels {
public:
    // Keeps a reference to the inner models and a callback that usually captures test locals by
    // reference, so both must outlive the time this object is installed.
    WatchingModels(const CountingModels& inner, std::function<void()> during)
        : m_Inner(inner), m_During(std::move(during)) {}
    eRenModelType GetModelType(const RenModelComponent& c) const override { return m_Inner.GetModelType(c); }
    void GetVisibleInstances(const RenModelComponent&, const RenderScene*,
                             std::vector<RenSceneInstance*>& out) const override {
        out.clear();
    }
    // Runs the callback at the moment the primitive would be drawn, after the draw's constants and
    // states are set and before they are restored. It does not add to the inner draw count, so
    // tests that check draws keep the counting models installed.
    void DrawPrimitives(RenModelComponent&) const override { m_During(); }
    const Matrix44* GetObjectMatrices(const RenModelComponent& c, RenSceneInstance& i,
                                      uint32_t& n) const override {
        return m_Inner.GetObjectMatrices(c, i, n);
    }

private:
    const CountingModels& m_Inner;
    std::function<void()> m_During;
};

// An identity matrix with the offset in row 3, the row-vector layout. Once transposed for the
// registers the offset becomes the fourth value of the first one: Translation(4) reads back there
// as 1, 0, 0, 4.
Matrix44 Translation(float x) {
    Matrix44 m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    m.m[3][0] = x;
    return m;
}

// Owns what a draw needs besides the shader: settings, camera, models, one item and the lights.
// Tests then set the light globals, call Begin and BindMaterial, draw, and read registers and
// states back from the recording device. The render globals hold raw pointers into this fixture,
// so SetUp and TearDown must stay in step.
class ShaderImpsTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        RenderSettingsHooks settings;
        settings.shaderQuality = [] { return 2; };
        settings.forcedFSAA = [] { return 1; };
        // The two hooks that capture the fixture read its fields at each call, so a test can turn
        // shadows or dynamic lights on or off in its middle without installing hooks again.
        settings.shadows = [this] { return shadows; };
        settings.graphicsDynamicLights = [this] { return dynamicLights; };
        SetRenderSettingsHooks(settings);
        Start();
        ReleaseRenderGlobals();
        camera.MakeCurrent();
        // The earlier models are remembered before the test's own are installed, so that TearDown
        // can put them back.
        m_PreviousModels = RenItemModels::Get();
        RenItemModels::Install(&models);
        // The address of a member integer serves as a non-null component. Both model classes here
        // ignore the component they are given, so it is never read through as a real one by them.
        item.component = reinterpret_cast<RenModelComponent*>(&m_ComponentTag);
    }
    void TearDown() override {
        // The current shader is ended first, while its device, the installed models and the lights
        // still exist.
        RenShader::EndCurrent();
        RenItemModels::Install(m_PreviousModels);
        // The lights die with the fixture after TearDown, so the globals that point to them are
        // emptied here and the next test does not find dangling pointers.
        CurrentLight = nullptr;
        CurrentPassId = 0;
        // Mode 2, in which both the ambient and the direct terms are sent, is the value tests
        // start from when they don't set one.
        LightPassTerms = 2;
        PassLightsA.clear();
        PassLightsB.clear();
        PassLightsC.clear();
        RenAtmosphere::DestroyInstance();
        // The base fixture goes last, since the steps above may still need what it set up.
        DeviceFixture::TearDown();
    }

public:
    // Reads one register back from the recording device, that is, what the last write left there
    // and not what an implementation believes it sent. The zeroed buffer makes the result defined
    // even if nothing is copied into it.
    Vec4 VertexRegister(uint32_t reg) {
        float v[4] = {};
        Rec().GetVertexShaderConstantF(reg, v, 1);
        return {v[0], v[1], v[2], v[3]};
    }
    Vec4 PixelRegister(uint32_t reg) {
        float v[4] = {};
        Rec().GetPixelShaderConstantF(reg, v, 1);
        return {v[0], v[1], v[2], v[3]};
    }
    uint32_t RenderState(uint32_t state) {
        uint32_t v = 0;
        Rec().GetRenderState(state, v);
        return v;
    }
    uint32_t Sampler(uint32_t sampler, uint32_t state) {
        uint32_t v = 0;
        Rec().GetSamplerState(sampler, state, v);
        return v;
    }
    // The register a named constant of the current vertex program starts at.
    static uint32_t VertexReg(const char* name) {
        // The answer depends on the vertex program that is current at the call: the same name may
        // sit at another register in another program, so call it after the Begin in question. With
        // no program or no such constant the result is 0, which is also a valid register number.
        const RenVertexShader* current = RenVertexShader::Current();
        const gfx::ProgramConstant* c = current ? current->GetConstant(name) : nullptr;
        return c ? c->reg : 0;
    }
    size_t CountCalls(const std::string& prefix) {
        const auto entries = Entries();
        return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [&](const std::string& e) {
            // A starts-with test: rfind limited to position 0 looks nowhere else. A prefix ending
            // in a number also matches longer numbers, so "... 8" would count "... 80" too.
            return e.rfind(prefix, 0) == 0;
        }));
    }
    RenLight* MakeLight(int32_t type, float range = 200.0f) {
        // The light is owned by the fixture and the caller gets a plain pointer. Because the
        // vector holds unique_ptrs, earlier pointers stay valid when it grows. Position 10, 20, 30
        // and the three colours are the figures from which the expected registers in the tests are
        // computed.
        lights.push_back(std::make_unique<RenLight>(type, Vec3{0, -1, 0}, Vec3{10, 20, 30}, range, 0.8f,
                                                    Vec4{0.2f, 0.4f, 0.6f, 1.0f}, Vec4{1.0f, 0.5f, 0.25f, 0.5f},
                                                    Vec4{0.5f, 0.5f, 1.0f, 0.75f}, false));
        return lights.back().get();
    }

protected:
    // Built with the fixture, and so in force before SetUp starts the device and before any
    // program file is read.
    DataRootGuard m_Root{ENGINE_SOURCE_DIR "/data"};
    RenCamera camera;
    CountingModels models;
    RenItemModels* m_PreviousModels = nullptr;
    int m_ComponentTag = 0;
    RenModelComponentRef item;
    // Lights are kept until the fixture is destroyed, even those made in a loop, so a pass list or
    // the current light may go on pointing to them throughout a test.
    std::vector<std::unique_ptr<RenLight>> lights;
    int32_t shadows = 0;
    int32_t dynamicLights = 1;
};

// Compares four components within 1e-5. The actual expression is evaluated once into a local, so a
// register is read a single time, and the do-while form lets the macro stand as one statement
// under a loop or an if without braces.
#define EXPECT_VEC4(actual, ex, ey, ez, ew)        \
    do {                                           \
        const Vec4 v_ = (actual);                  \
        EXPECT_NEAR(v_.x, (ex), 1e-5f) << #actual; \
        EXPECT_NEAR(v_.y, (ey), 1e-5f) << #actual; \
        EXPECT_NEAR(v_.z, (ez), 1e-5f) << #actual; \
        EXPECT_NEAR(v_.w, (ew), 1e-5f) << #actual; \
    } while (0)

RenMaterialColours Colours() {
    RenMaterialColours c;
    c.ambient = {0.5f, 0.5f, 0.5f, 1.0f};
    c.diffuse = {1.0f, 0.5f, 0.5f, 1.0f};
    c.specular = {0.25f, 0.5f, 1.0f, 1.0f};
    return c;
}

// The blended flag decides between the indexed and the rigid vertex programs when the shader is
// begun. Tests that draw bone palettes or riders pass true.
std::unique_ptr<RenShaderBumpSpecular> BumpSpecular(bool blended) {
    return std::make_unique<RenShaderBumpSpecular>(TextureHandle(TextureHandle::kReducible),
                                                   TextureHandle(TextureHandle::kReducible), Colours(),
                                                   InternedName("Slate"), blended, 5);
}

TEST_F(ShaderImpsTest, EveryClassBuildsItsProgramsAndSets) {
    struct Case {
        // A factory and not an object, so that one class at a time is alive. The programs belong
        // to the class, are built with its first object and are released with its last.
        std::function<std::unique_ptr<RenShaderImpCore>()> make;
        size_t vertex;
        bool pixelNames;
    };
    const std::vector<Case> cases = {
        {[] { return std::make_unique<RenShaderImpAnisotropicSM15>(); }, 12, true},
        {[] { return std::make_unique<RenShaderImpAnisotropicSM2>(); }, 12, false},
        {[] { return std::make_unique<RenShaderImpBumpSpecularSM15>(); }, 12, true},
        {[] { return std::make_unique<RenShaderImpBumpSpecularSM2>(); }, 12, false},
        {[] { return std::make_unique<RenShaderImpOverlaySM15>(); }, 12, true},
        {[] { return std::make_unique<RenShaderImpOverlaySM2>(); }, 12, false},
        {[] { return std::make_unique<RenShaderImpTexBlend2SM15>(); }, 7, true},
        {[] { return std::make_unique<RenShaderImpTexBlend2SM2>(); }, 7, false},
    };
    // The object made in each round is destroyed at the end of it, which gives that class's
    // programs back before the next class is tried.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        auto imp = cases[i].make();
        const ImpClassState& state = imp->GetClassState();
        // The sizes are asserted and not just expected, because the code below indexes the arrays
        // and would read past them if they were short.
        ASSERT_EQ(state.vertexPrograms.size(), cases[i].vertex);
        ASSERT_EQ(state.pixelPrograms.size(), 5u);
        // One set for each vertex program, while five pixel programs are shared among them. The
        // two-texture blend has 7 because it has no blended variants.
        EXPECT_EQ(state.setCount, cases[i].vertex);
        for (const auto& p : state.vertexPrograms) EXPECT_NE(p->GetProgram(), nullptr) << p->GetEntryPoint();
        for (const auto& p : state.pixelPrograms) {
            EXPECT_NE(p->GetProgram(), nullptr) << p->GetEntryPoint();
            // The SM15 members build their pixel programs for ps_2_0 whatever the adapter.
            if (imp->GetModel() == ImpModel::kSM15) {
                EXPECT_EQ(p->GetProfile(), "ps_2_0");
            }
        }
        for (size_t s = 0; s < state.setCount; ++s) {
            const RenProgramSet& set = state.sets[s];
            EXPECT_NE(set.viewProjMat, nullptr);
            EXPECT_NE(set.boneMat, nullptr);
            // The optional constants are looked up by name, and a null pointer means the program
            // has no such constant. Texture offsets belong to the bump-specular and overlay
            // families, and face factors to each family but the overlay.
            const bool offsets = imp->GetFamily() == ImpFamily::kBumpSpecular || imp->GetFamily() == ImpFamily::kOverlay;
            EXPECT_EQ(set.uvOffset != nullptr, offsets);
            EXPECT_EQ(set.alphaTestFaceFactors != nullptr, imp->GetFamily() != ImpFamily::kOverlay);
            // The SM15 programs expose their pixel light constants by name and the SM2 ones do
            // not, which is why other tests read the pixel side by fixed register numbers.
            EXPECT_EQ(set.pixelLightDiffuse != nullptr, cases[i].pixelNames);
            EXPECT_EQ(set.blendNormalsFactor != nullptr,
                      cases[i].pixelNames && imp->GetFamily() == ImpFamily::kTexBlend2);
        }
        // The averaged directional sets take the pre-lit pixel program.
        EXPECT_EQ(state.sets[1].pixel->GetEntryPoint(), "MainPS_DirectionalPreLit");
        EXPECT_EQ(imp->Query(), imp->GetFamily() == ImpFamily::kAnisotropic || imp->GetFamily() == ImpFamily::kTexBlend2);
    }
    // Each class gives its programs back with its last object.
    EXPECT_TRUE(RenShaderImpOverlaySM2::GetState().vertexPrograms.empty());
}

TEST_F(ShaderImpsTest, PixelProfileFollowsTheAdapterVendor) {
    EXPECT_EQ(RenPipelineManager::PixelProfileForVendor(0x10DE), "ps_2_a");
    EXPECT_EQ(RenPipelineManager::PixelProfileForVendor(0x1002), "ps_2_b");
    EXPECT_EQ(RenPipelineManager::PixelProfileForVendor(0x8086), "ps_2_0");
    EXPECT_EQ(RenPipelineManager::GetVertexProfile(), "vs_2_0");
    // Building a member on the test's own adapter must give the profile the manager reports for
    // it, whichever one that is, so no literal is compared here.
    RenShaderImpBumpSpecularSM2 sm2;
    EXPECT_EQ(sm2.GetClassState().pixelPrograms[0]->GetProfile(), RenPipelineManager::GetPixelProfile());
}

TEST_F(ShaderImpsTest, BeginChoosesTheSetByLightPassAndLists) {
    RenShaderImpBumpSpecularSM2 bump;
    RenShaderImpOverlaySM15 overlay;
    RenShaderImpTexBlend2SM2 blend;
    // Its properties don't matter: it is just an entry that makes a pass list non-empty.
    RenLight* other = MakeLight(RenLight::kPoint);
    struct Case {
        RenShaderImpCore* imp;
        int32_t type;
        bool blended;
        int32_t pass;
        int32_t mode;
        bool listA, listB;
        // Set numbers run from 1 to 12, and up to 7 for the two-texture blend. In these cases a
        // blended shader moves sets 1 and 2 to 8 and 9, and sets 6 and 7 to 11 and 12. Set 5,
        // chosen for a directional light in mode 3, stays 5 with a blended shader and differs in
        // its declaration alone.
        uint32_t set, declaration;  // declaration 0 rigid, 1 blended, 2 pre-lit
    };
    // For a directional light the order of choice shows in the rows: mode 3 gives set 5; else the
    // pre-lit pass gives 3, or 4 when list A has lights; else 1, or 2 when list B has lights. Pass
    // 4 with list A filled thus gives 4, and pass 5 with list B filled gives 2. Point and spot
    // rows leave both lists empty.
    const Case cases[] = {
        {&bump, RenLight::kPoint, false, 5, 2, false, false, 6, 0},
        {&bump, RenLight::kPoint, true, 5, 2, false, false, 11, 1},
        {&bump, RenLight::kSpot, false, 5, 2, false, false, 7, 0},
        {&bump, RenLight::kSpot, true, 5, 2, false, false, 12, 1},
        {&bump, RenLight::kDirectional, true, 5, 3, false, false, 5, 1},  // never set 10
        {&bump, RenLight::kDirectional, false, 4, 2, false, false, 3, 2},
        {&bump, RenLight::kDirectional, false, 4, 2, true, false, 4, 2},
        {&bump, RenLight::kDirectional, false, 5, 2, false, false, 1, 0},
        {&bump, RenLight::kDirectional, true, 5, 2, false, false, 8, 1},
        {&bump, RenLight::kDirectional, false, 5, 2, false, true, 2, 0},
        {&bump, RenLight::kDirectional, true, 5, 2, false, true, 9, 1},
        // The overlay's pre-lit pass is 9; pass 4 is an ordinary one for it.
        {&overlay, RenLight::kDirectional, false, 9, 2, true, false, 4, 2},
        {&overlay, RenLight::kDirectional, false, 4, 2, false, true, 2, 0},
        {&overlay, RenLight::kDirectional, true, 9, 2, false, false, 3, 1},
        {&overlay, RenLight::kDirectional, true, 4, 2, false, false, 8, 1},
        {&overlay, RenLight::kDirectional, true, 5, 3, false, false, 5, 1},
        // The two-texture blend is rigid: pre-lit in pass 4 only.
        {&blend, RenLight::kPoint, false, 5, 2, false, false, 6, 0},
        {&blend, RenLight::kDirectional, false, 4, 2, false, false, 3, 2},
        {&blend, RenLight::kDirectional, false, 9, 2, false, true, 2, 0},
        {&blend, RenLight::kDirectional, false, 5, 3, false, false, 5, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        CurrentLight = MakeLight(c.type);
        CurrentPassId = c.pass;
        LightPassTerms = c.mode;
        // Assigning zero copies empties the list, so nothing carries over from the preceding case.
        PassLightsA.assign(c.listA ? 1 : 0, other);
        PassLightsB.assign(c.listB ? 1 : 0, other);
        // ChooseSet and ChooseDeclaration read the globals and are called without a Begin, so the
        // whole table is checked without switching programs on the device.
        EXPECT_EQ(c.imp->ChooseSet(c.blended), c.set);
        EXPECT_EQ(c.imp->ChooseDeclaration(c.blended), c.declaration);
    }
    // Begin makes the chosen set current; a light of type 3 keeps it.
    auto shader = BumpSpecular(true);
    CurrentLight = MakeLight(RenLight::kSpot);
    CurrentPassId = 5;
    LightPassTerms = 2;
    PassLightsA.clear();
    PassLightsB.clear();
    bump.Begin(shader.get());
    EXPECT_EQ(bump.GetClassState().currentIndex, 12u);
    EXPECT_EQ(RenVertexShader::Current()->GetEntryPoint(), "IndexedVS_Spot");
    EXPECT_EQ(RenPixelShader::Current()->GetEntryPoint(), "MainPS_Spot");
    RenLight* odd = MakeLight(RenLight::kPoint);
    // The type is changed after construction to a value outside point, spot and directional. Begin
    // then finds no set for it and goes on with set 12 from the Begin before.
    odd->SetType(3);
    CurrentLight = odd;
    bump.Begin(shader.get());
    EXPECT_EQ(bump.GetClassState().currentIndex, 12u);
    EXPECT_EQ(RenVertexShader::Current()->GetEntryPoint(), "IndexedVS_Spot");
}

TEST_F(ShaderImpsTest, StateBlocksAndMaterialStates) {
    RenShaderImpBumpSpecularSM15 bump;
    RenShaderImpOverlaySM2 overlay;
    RenShaderImpTexBlend2SM15 blend;
    auto shader = BumpSpecular(false);
    // These three flags drive the states checked below: alpha testing turns the test on,
    // double-facing turns culling off, and ignoring mipmaps sets sampler 0's mip filter to none.
    shader->GetMaterial().alphaTested = true;
    shader->doubleFaced = true;
    shader->ignoreMipmaps = true;
    CurrentLight = MakeLight(RenLight::kDirectional);
    CurrentPassId = 5;
    bump.Begin(shader.get());
    // Checked before BindMaterial, so these samplers are the work of Begin alone.
    EXPECT_EQ(Sampler(1, gfx::kSampMinFilter), gfx::kTexFAnisotropic);
    EXPECT_EQ(Sampler(3, gfx::kSampMipFilter), gfx::kTexFNone);
    EXPECT_EQ(Sampler(4, gfx::kSampAddressW), gfx::kTAddressClamp);
    bump.BindMaterial(shader.get());
    EXPECT_EQ(RenderState(gfx::kRsAlphaTestEnable), 1u);
    EXPECT_EQ(RenderState(gfx::kRsCullMode), gfx::kCullNone);
    EXPECT_EQ(Sampler(0, gfx::kSampMipFilter), gfx::kTexFNone);
    // This alpha tested, double-faced material sends 1, 0, 0, 0; the plain ground material at the
    // end of the test sends 0, 1, 0, 0.
    EXPECT_VEC4(VertexRegister(VertexReg("g_AlphaTestFaceFactors")), 1, 0, 0, 0);
    bump.EndMaterial(shader.get());
    // The restoring is split: EndMaterial undoes the sampler change the material made, while alpha
    // testing and culling are checked to be back after End.
    EXPECT_EQ(Sampler(0, gfx::kSampMipFilter), gfx::kTexFLinear);
    bump.End(shader.get());
    EXPECT_EQ(RenderState(gfx::kRsAlphaTestEnable), 0u);
    EXPECT_EQ(RenderState(gfx::kRsCullMode), gfx::kCullCcw);

    // The SM2 overlay minifies its normal map linearly; its depth bias goes as raw bits.
    RenShaderOverlay layer(TextureHandle(TextureHandle::kReducible), TextureHandle(TextureHandle::kReducible),
                           Colours(), InternedName("Moss"), false, 5);
    layer.depthBias = -2;
    overlay.Begin(&layer);
    EXPECT_EQ(Sampler(1, gfx::kSampMinFilter), gfx::kTexFLinear);
    EXPECT_EQ(Sampler(1, gfx::kSampMaxAnisotropy), 4u);
    overlay.BindMaterial(&layer);
    // As a 32-bit two's complement integer, -2 is 0xFFFFFFFE. A conversion to float bits would
    // give a different number.
    EXPECT_EQ(RenderState(gfx::kRsDepthBias), 0xFFFFFFFEu);
    overlay.End(&layer);
    EXPECT_EQ(RenderState(gfx::kRsDepthBias), 0u);

    RenShaderBumpTexBlend2 ground(TextureHandle(TextureHandle::kReducible), TextureHandle(TextureHandle::kReducible),
                                  TextureHandle(TextureHandle::kReducible), Colours(), InternedName("Loam"), 5);
    // The bump shader set alpha testing and anisotropic filtering earlier on the same device, so
    // the checks below also show that the blend sets its own samplers and leaves no alpha test on.
    blend.Begin(&ground);
    EXPECT_EQ(Sampler(2, gfx::kSampMinFilter), gfx::kTexFAnisotropic);
    EXPECT_EQ(Sampler(1, gfx::kSampMinFilter), gfx::kTexFLinear);
    blend.BindMaterial(&ground);
    EXPECT_EQ(RenderState(gfx::kRsAlphaTestEnable), 0u);
    EXPECT_VEC4(VertexRegister(VertexReg("g_AlphaTestFaceFactors")), 0, 1, 0, 0);
}

TEST_F(ShaderImpsTest, LightTermsByModeAndFamily) {
    RenShaderImpBumpSpecularSM2 bump;
    RenShaderImpOverlaySM15 overlay;
    RenShaderImpTexBlend2SM2 blend;
    auto shader = BumpSpecular(false);
    RenShaderOverlay layer(TextureHandle(TextureHandle::kReducible), TextureHandle(TextureHandle::kReducible),
                           Colours(), InternedName("Moss"), false, 5);
    RenShaderBumpTexBlend2 ground(TextureHandle(TextureHandle::kReducible), TextureHandle(TextureHandle::kReducible),
                                  TextureHandle(TextureHandle::kReducible), Colours(), InternedName("Loam"), 5);
    // The check of pixel register 5 at the end of the loop is made with this flag set.
    ground.normalOnFirstOnly = true;
    RenLight* light = MakeLight(RenLight::kPoint);
    light->SetMultiplier(2.0f);  // k = 1
    CurrentLight = light;
    CurrentPassId = 5;
    struct Case {
        int32_t mode;
        bool ambient, direct;
    };
    // Mode 0 sends the ambient term alone, mode 1 the direct ones alone and mode 2 both. A term
    // that is left out is sent as zero, not skipped, so nothing of an earlier light remains in the
    // register.
    for (const Case c : {Case{0, true, false}, Case{1, false, true}, Case{2, true, true}}) {
        SCOPED_TRACE(c.mode);
        LightPassTerms = c.mode;
        const float a = c.ambient ? 1.0f : 0.0f, d = c.direct ? 1.0f : 0.0f;
        bump.Begin(shader.get());
        bump.BindMaterial(shader.get());
        // Registers 0, 1 and 2 take ambient, diffuse and specular. Light times material for the
        // specular is 0.5 x 0.25, 0.5 x 0.5 and 1 x 1, that is 0.125, 0.25, 1. The w values don't
        // follow the term switches: they depend on the family.
        EXPECT_VEC4(PixelRegister(0), 0.1f * a, 0.2f * a, 0.3f * a, 1.0f);
        EXPECT_VEC4(PixelRegister(1), 1.0f * d, 0.25f * d, 0.125f * d, 0.0f);
        EXPECT_VEC4(PixelRegister(2), 0.125f * d, 0.25f * d, 1.0f * d, 1.0f);
        const float f = c.mode == 0 ? 0.0f : 2.0f;  // multiplier x light scale, 0 in mode 0
        // The fog colour is the light's own diffuse, not multiplied by the material: twice 1, 0.5,
        // 0.25 in modes 1 and 2.
        EXPECT_VEC4(VertexRegister(VertexReg("g_FogColor")), f * 1.0f, f * 0.5f, f * 0.25f, 0.0f);
        // The overlay is alpha tested: ambient w 0, diffuse w 0.01; specular w 1 without vertex alpha.
        overlay.Begin(&layer);
        overlay.BindMaterial(&layer);
        EXPECT_VEC4(PixelRegister(0), 0.1f * a, 0.2f * a, 0.3f * a, 0.0f);
        EXPECT_VEC4(PixelRegister(1), 1.0f * d, 0.25f * d, 0.125f * d, 0.01f);
        EXPECT_NEAR(PixelRegister(2).w, 1.0f, 1e-6f);
        // Each family writes all the registers again on the shared device, so the differences in
        // w, 1 against 0 for the ambient term, come from the family just bound.
        blend.Begin(&ground);
        blend.BindMaterial(&ground);
        EXPECT_VEC4(PixelRegister(0), 0.1f * a, 0.2f * a, 0.3f * a, 0.0f);
        EXPECT_VEC4(PixelRegister(1), 1.0f * d, 0.25f * d, 0.125f * d, 0.0f);
        EXPECT_NEAR(PixelRegister(2).w, 1.0f, 1e-6f);
        EXPECT_VEC4(PixelRegister(5), 1, 0, 0, 0);
    }
    // The overlay writes the specular colour to c3 by register for the main light, also on SM15.
    RenAtmosphere::Instance().m_MainLight = light;
    // Register 3 is cleared first, so the value found afterwards must come from the overlay's
    // BindMaterial and not from an earlier draw.
    Rec().SetPixelShaderConstantF(3, std::array<float, 4>{}.data(), 1);
    overlay.Begin(&layer);
    overlay.BindMaterial(&layer);
    // This is the material's specular as it stands, without the light's colour in it.
    EXPECT_VEC4(PixelRegister(3), 0.25f, 0.5f, 1.0f, 1.0f);
    RenAtmosphere::Instance().m_MainLight = nullptr;
}

TEST_F(ShaderImpsTest, DistanceFactorsPerLightTypeAndFamily) {
    RenShaderImpBumpSpecularSM2 bump;
    RenShaderImpAnisotropicSM15 anisotropic;
    RenShaderImpTexBlend2SM2 blend;
    auto shader = BumpSpecular(false);
    RenShaderBumpAnisotropic metal(TextureHandle(TextureHandle::kReducible), TextureHandle(TextureHandle::kReducible),
                                   TextureHandle(TextureHandle::kReducible), Colours(), InternedName("Brass"), false,
                                   5);
    RenShaderBumpTexBlend2 ground(TextureHandle(TextureHandle::kReducible), TextureHandle(TextureHandle::kReducible),
                                  TextureHandle(TextureHandle::kReducible), Colours(), InternedName("Loam"), 5);
    CurrentPassId = 5;
    RenLight* point = MakeLight(RenLight::kPoint, 300.0f);
    // Different attenuations, 2 here and 3 for the spot, make a mix-up between the two lights
    // visible in the third value.
    point->SetAttenuation(2.0f);
    RenLight* spot = MakeLight(RenLight::kSpot, 300.0f);
    spot->SetSpotOffset(-20.0f);
    spot->SetAttenuation(3.0f);
    struct Case {
        RenShaderImpCore* imp;
        RenShader* shader;
        RenLight* light;
        Vec4 factors;
    };
    const Case cases[] = {
        {&bump, shader.get(), point, {0, 300, 2, 0}},       {&anisotropic, &metal, point, {1, 300, 2, 0}},
        {&blend, &ground, point, {1, 300, 2, 0}},           {&bump, shader.get(), spot, {-20, 320, 3, 0}},
        {&anisotropic, &metal, spot, {-20, 320, 3, 0}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        CurrentLight = cases[i].light;
        cases[i].imp->Begin(cases[i].shader);
        const Vec4& f = cases[i].factors;
        // The same four values go to the vertex program by name and to pixel register 4 by number,
        // and both must agree. The vertex register is looked up after Begin, since each case has
        // its own program.
        EXPECT_VEC4(VertexRegister(VertexReg("g_PixelLightDistanceFactors")), f.x, f.y, f.z, f.w);
        EXPECT_VEC4(PixelRegister(4), f.x, f.y, f.z, f.w);
    }
    // A directional light leaves the factors as they were.
    CurrentLight = MakeLight(RenLight::kDirectional);
    bump.Begin(shader.get());
    // The values expected are those of the last case in the table, a spot light sent by another
    // implementation. They are still there because the device's registers are shared.
    EXPECT_VEC4(PixelRegister(4), -20, 320, 3, 0);
}

TEST_F(ShaderImpsTest, VertexLightsAreCappedAndSwitchedOff) {
    RenShaderImpBumpSpecularSM2 bump;
    auto shader = BumpSpecular(false);
    RenLight* main = MakeLight(RenLight::kDirectional);
    // The directional light is made the main light as well as the current one, and the point
    // lights go into list B, the list that an ordinary directional pass looks at.
    RenAtmosphere::Instance().m_MainLight = main;
    CurrentLight = main;
    CurrentPassId = 5;
    // Seven lights with ranges 100 to 106, so that the range found in a register tells which light
    // was written there.
    for (int i = 0; i < 7; ++i) PassLightsB.push_back(MakeLight(RenLight::kPoint, 100.0f + float(i)));
    bump.Begin(shader.get());
    bump.BindMaterial(shader.get());
    const uint32_t positions = VertexReg("g_VertexLightDirPos"), colours = VertexReg("g_VertexLightDiffuse");
    EXPECT_NEAR(VertexRegister(VertexReg("g_VertexLightCount")).x, 5.0f, 1e-6f);
    // The last of five slots holds position 10, 20, 30 and range 104, so it is the fifth light in
    // list order. The sixth and seventh are dropped.
    EXPECT_VEC4(VertexRegister(positions + 4), 10, 20, 30, 104);
    EXPECT_VEC4(VertexRegister(colours + 4), 0.5f, 0.125f, 0.0625f, 0.375f);

    // From here the setting hook answers 0. The list still has its seven lights, so what changes
    // below is due to the setting.
    dynamicLights = 0;
    // A marker value that no light would produce. If it survives the next bind, no colour was
    // written to the first slot.
    Rec().SetVertexShaderConstantF(colours, std::array<float, 4>{9, 9, 9, 9}.data(), 1);
    bump.Begin(shader.get());
    bump.BindMaterial(shader.get());
    EXPECT_NEAR(VertexRegister(VertexReg("g_VertexLightCount")).x, 0.0f, 1e-6f);
    // The unused slots get a place far away with a tiny range rather than keep the old lights'
    // positions.
    for (uint32_t i = 0; i < 5; ++i) EXPECT_VEC4(VertexRegister(positions + i), 0, -10000, 0, 0.01f);
    EXPECT_VEC4(VertexRegister(colours), 9, 9, 9, 9);  // no colours sent
}

TEST_F(ShaderImpsTest, FadingInstanceDrawsWithReferenceAndRestores) {
    RenShaderImpBumpSpecularSM15 bump;
    auto shader = BumpSpecular(false);
    CurrentLight = MakeLight(RenLight::kPoint);
    CurrentPassId = 5;
    item.shader = shader.get();
    bump.Begin(shader.get());
    bump.BindMaterial(shader.get());
    TestInstance instance;
    instance.matrices = {Translation(4.0f)};
    instance.fading = true;
    // The reference is formed from 0.25 for this fraction of one half.
    instance.fraction = 0.5f;
    uint32_t refDuringDraw = 0, cullDuringDraw = 0;
    // The fade's states exist just during the draw, so they must be read from inside the draw
    // call; after DrawItem returns they have been put back.
    WatchingModels spy(models, [&] {
        refDuringDraw = RenderState(gfx::kRsAlphaRef);
        cullDuringDraw = RenderState(gfx::kRsCullMode);
    });
    RenItemModels::Install(&spy);
    bump.DrawItem(item, &instance);
    EXPECT_EQ(refDuringDraw, 63u);  // 0.25 x 255 = 63.75, truncated
    EXPECT_EQ(cullDuringDraw, gfx::kCullNone);
    // All that the fade changed must be as BindMaterial left it, because the next item of the same
    // shader is drawn without another bind.
    EXPECT_EQ(RenderState(gfx::kRsAlphaRef), 0u);
    EXPECT_EQ(RenderState(gfx::kRsCullMode), gfx::kCullCcw);
    EXPECT_EQ(RenderState(gfx::kRsAlphaTestEnable), 0u);
    EXPECT_VEC4(VertexRegister(VertexReg("g_AlphaTestFaceFactors")), 0, 1, 0, 0);
    // The instance's world matrix went to g_BoneMat (transposed: its columns in registers).
    EXPECT_VEC4(VertexRegister(VertexReg("g_BoneMat")), 1, 0, 0, 4);
    // The spy is a local of this test, so it is uninstalled before it goes out of scope.
    RenItemModels::Install(&models);
}

TEST_F(ShaderImpsTest, AttachedInstancesDrawWithTheirOwner) {
    RenShaderImpBumpSpecularSM2 bump;
    auto shader = BumpSpecular(true);
    CurrentLight = MakeLight(RenLight::kPoint);
    CurrentPassId = 5;
    item.shader = shader.get();
    bump.Begin(shader.get());
    bump.BindMaterial(shader.get());
    TestInstance owner, rider;
    owner.matrices = {Translation(1.0f), Translation(2.0f)};
    // The link is set on both sides: the owner field makes the rider's own draw a no-op, and the
    // attached list makes the owner's draw include it. The rider has no matrices of its own.
    rider.owner = &owner;
    owner.attached = {&rider};
    bump.DrawItem(item, &rider);
    // Drawing the rider by itself does nothing, else it would appear twice, once here and once
    // with its owner.
    EXPECT_EQ(models.draws, 0);
    bump.DrawItem(item, &owner);
    EXPECT_EQ(models.draws, 2);
    // Two matrices of four registers each make 8. The palette is written once and serves the draws
    // of both the owner and the rider.
    EXPECT_EQ(CountCalls("SetVertexShaderConstantF " + std::to_string(VertexReg("g_BoneMat")) + " 8"), 1u);
    // Without an instance the identity rows.
    bump.DrawItem(item, nullptr);
    EXPECT_VEC4(VertexRegister(VertexReg("g_BoneMat")), 1, 0, 0, 0);
    EXPECT_EQ(models.draws, 3);
}

// An instance's own block is in the material its draw sends, whether the instance fades (its
// terms built for it) or not (the material sent again), and the shader's own is on the device
// after the draw; the reference is a shader whose own material has the block's colours.
TEST_F(ShaderImpsTest, AnInstancesBlockIsInItsDrawAndGoneAfter) {
    struct Case {
        bool fading, block;
    } const cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    RenMaterialColours tinted = Colours();
    tinted.diffuse = {0.25f, 1.0f, 0.5f, 1.0f};
    tinted.specular = {0.5f, 0.25f, 0.125f, 1.0f};
    // Drawn through the same path and with the same fade as the shader under test, so the expected
    // registers are measured and not computed, whatever the fade does to the terms.
    auto reference = std::make_unique<RenShaderBumpSpecular>(TextureHandle(TextureHandle::kReducible),
                                                             TextureHandle(TextureHandle::kReducible), tinted,
                                                             InternedName("Shale"), false, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fading ? "fading" : "steady") + (c.block ? ", own block" : ", no block"));
        RenShaderImpBumpSpecularSM2 bump;
        auto shader = BumpSpecular(false);
        CurrentLight = MakeLight(RenLight::kPoint);
        CurrentPassId = 5;
        std::array<Vec4, 2> during{};
        // The two registers are the diffuse and specular terms, caught at the draw itself, since
        // afterwards the shader's own are back.
        WatchingModels spy(models, [&] { during = {PixelRegister(1), PixelRegister(2)}; });
        RenItemModels::Install(&spy);
        TestInstance instance;
        instance.matrices = {Translation(3.0f)};
        instance.fading = c.fading;
        instance.fraction = 0.5f;
        // What a draw of the reference shows: the block's colours as a shader's own.
        item.shader = reference.get();
        bump.Begin(reference.get());
        bump.BindMaterial(reference.get());
        bump.DrawItem(item, &instance);
        // Copied now, because the next draw overwrites the captured pair.
        const std::array<Vec4, 2> tintedDraw = during;

        item.shader = shader.get();
        bump.Begin(shader.get());
        bump.BindMaterial(shader.get());
        // Taken after BindMaterial and before the draw: this pair is both the expected result
        // without a block and what must be restored after a draw with one.
        const Vec4 diffuseBefore = PixelRegister(1), specularBefore = PixelRegister(2);
        RenShaderParamsBumpSpec block(shader.get());
        block.Capture();
        // The colours are set after Capture, so they stand over whatever it filled in.
        block.diffuse = tinted.diffuse;
        block.specular = tinted.specular;
        // In the cases without a block the block still exists and names the shader, but the
        // instance doesn't carry it. The draw must then show the shader's colours.
        if (c.block) instance.params = &block;
        bump.DrawItem(item, &instance);
        const Vec4 diffuseDrawn = c.block ? tintedDraw[0] : diffuseBefore;
        const Vec4 specularDrawn = c.block ? tintedDraw[1] : specularBefore;
        EXPECT_VEC4(during[0], diffuseDrawn.x, diffuseDrawn.y, diffuseDrawn.z, diffuseDrawn.w);
        EXPECT_VEC4(during[1], specularDrawn.x, specularDrawn.y, specularDrawn.z, specularDrawn.w);
        EXPECT_VEC4(PixelRegister(1), diffuseBefore.x, diffuseBefore.y, diffuseBefore.z, diffuseBefore.w);
        EXPECT_VEC4(PixelRegister(2), specularBefore.x, specularBefore.y, specularBefore.z, specularBefore.w);
        // The block must act on what is sent, not on the material object itself: its red stays 1
        // and does not become the block's 0.25.
        EXPECT_EQ(shader->GetMaterial().diffuse.x, Colours().diffuse.x);
        RenItemModels::Install(&models);
        // The shader and its implementation end with this round, so the shader is ended while both
        // are still alive. The spy was replaced just before for the same reason.
        RenShader::EndCurrent();
    }
}

// Every way an instance's draw takes stamps the instance with the frame: a plain draw, a fade, its
// own block, the terrain's shadow, and a rider drawn in its owner's draw.
TEST_F(ShaderImpsTest, EveryWayOfDrawingStampsTheInstance) {
    enum class Way { kPlain, kFading, kOwnBlock, kShadowed, kRider };
    const struct Case {
        const char* name;
        Way way;
    } cases[] = {{"plain", Way::kPlain},
                 {"fading", Way::kFading},
                 {"own block", Way::kOwnBlock},
                 {"in the terrain's shadow", Way::kShadowed},
                 {"rider", Way::kRider}};
    const uint32_t frame = RenderManager::Instance().GetFrameNumber();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenShaderImpBumpSpecularSM2 bump;
        // The rider's case uses a blended shader, as in the test of attached instances.
        auto shader = BumpSpecular(c.way == Way::kRider);
        // The terrain's shadow takes a directional light and the shadow setting together. Each
        // case has a shadow value of one half, but the others lack both conditions.
        CurrentLight = MakeLight(c.way == Way::kShadowed ? RenLight::kDirectional : RenLight::kPoint);
        CurrentPassId = 5;
        shadows = c.way == Way::kShadowed ? 1 : 0;
        item.shader = shader.get();
        bump.Begin(shader.get());
        bump.BindMaterial(shader.get());
        TestInstance instance, rider;
        // A number the current frame cannot equal, so a stamp that was left out is seen.
        instance.frame = rider.frame = frame + 7;
        instance.matrices = {Translation(2.0f)};
        instance.fading = c.way == Way::kFading;
        instance.fraction = 0.5f;
        instance.shadow = 0.5f;
        RenShaderParamsBumpSpec block(shader.get());
        block.Capture();
        if (c.way == Way::kOwnBlock) instance.params = &block;
        if (c.way == Way::kRider) {
            rider.owner = &instance;
            instance.attached = {&rider};
        }
        // The counter runs on through the cases of the test, so each one checks the difference: 2
        // for the owner with its rider, 1 for the others.
        const int drawsBefore = models.draws;
        bump.DrawItem(item, &instance);
        EXPECT_EQ(instance.frame, frame);
        if (c.way == Way::kRider) {
            EXPECT_EQ(rider.frame, frame);
        }
        EXPECT_EQ(models.draws - drawsBefore, c.way == Way::kRider ? 2 : 1);
        RenShader::EndCurrent();
    }
}

// An instance that suppresses its blocks draws the bump-specular material as the shader has it,
// one at a time or in a list; one that does not draws its block's colours.
TEST_F(ShaderImpsTest, ASuppressingInstanceDrawsWithoutItsBlock) {
    const struct Case {
        bool suppress, list;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.suppress ? "suppressing" : "using its block") + (c.list ? ", list" : ", one"));
        RenShaderImpBumpSpecularSM2 bump;
        auto shader = BumpSpecular(false);
        CurrentLight = MakeLight(RenLight::kPoint);
        CurrentPassId = 5;
        Vec4 during{};
        WatchingModels spy(models, [&] { during = PixelRegister(1); });
        RenItemModels::Install(&spy);
        item.shader = shader.get();
        bump.Begin(shader.get());
        bump.BindMaterial(shader.get());
        // The shader's own diffuse term as bound, which is the expected value for a suppressing
        // instance and for the device after each draw.
        const Vec4 own = PixelRegister(1);
        RenShaderParamsBumpSpec block(shader.get());
        block.Capture();
        block.diffuse = {0.25f, 1.0f, 0.5f, 1.0f};
        TestInstance instance;
        instance.matrices = {Translation(1.0f)};
        instance.params = &block;
        // The block stays attached and names the right shader in all four cases, so suppression
        // alone decides whether it is used.
        instance.suppress = c.suppress;
        if (c.list)
            bump.DrawItemList(item, {&instance});
        else
            bump.DrawItem(item, &instance);
        // Suppressing gives exactly the shader's values. Otherwise the green component is
        // compared, one the block changes.
        if (c.suppress) {
            EXPECT_VEC4(during, own.x, own.y, own.z, own.w);
        } else {
            EXPECT_NE(during.y, own.y);  // the block's green diffuse is twice the shader's
        }
        EXPECT_VEC4(PixelRegister(1), own.x, own.y, own.z, own.w);
        RenItemModels::Install(&models);
        RenShader::EndCurrent();
    }
}

// A shader that no block names draws without asking its instances; a block that comes to name
// it (made for another shader, then moved to it) is in its next draw, and gone after the block.
TEST_F(ShaderImpsTest, ABlockMovedToTheShaderIsInItsNextDraw) {
    RenShaderImpBumpSpecularSM2 bump;
    auto first = BumpSpecular(false), second = BumpSpecular(false);
    CurrentLight = MakeLight(RenLight::kPoint);
    CurrentPassId = 5;
    Vec4 during{};
    WatchingModels spy(models, [&] { during = PixelRegister(1); });
    RenItemModels::Install(&spy);
    item.shader = second.get();
    bump.Begin(second.get());
    bump.BindMaterial(second.get());
    const Vec4 own = PixelRegister(1);
    TestInstance instance;
    instance.matrices = {Translation(1.0f)};
    {
        RenShaderParamsBumpSpec block(first.get());
        block.Capture();
        block.diffuse = {0.25f, 1.0f, 0.5f, 1.0f};
        instance.params = &block;
        bump.DrawItem(item, &instance);
        // The instance carries a block, but it names the first shader, so a draw with the second
        // one is unaffected.
        EXPECT_VEC4(during, own.x, own.y, own.z, own.w);
        // No Begin or BindMaterial follows the move. The next draw has to notice it by itself, so
        // whether a shader has blocks can't be settled once at the bind.
        ASSERT_TRUE(block.SetResource(second.get()));
        bump.DrawItem(item, &instance);
        EXPECT_NE(during.y, own.y);
    }
    // The block was destroyed at the closing brace, so the instance's pointer to it must be
    // cleared before the next draw reads it.
    instance.params = nullptr;
    bump.DrawItem(item, &instance);
    EXPECT_VEC4(during, own.x, own.y, own.z, own.w);
    RenItemModels::Install(&models);
}

// A blended part's palette: every matrix whole in its own four registers, transposed, in one write.
TEST_F(ShaderImpsTest, APaletteIsWrittenWholeAndTransposed) {
    RenShaderImpBumpSpecularSM2 bump;
    auto shader = BumpSpecular(true);
    CurrentLight = MakeLight(RenLight::kPoint);
    CurrentPassId = 5;
    item.shader = shader.get();
    bump.Begin(shader.get());
    bump.BindMaterial(shader.get());
    TestInstance instance;
    instance.matrices = {Translation(1.0f), Translation(2.0f), Translation(3.0f)};
    // An off-axis value in the middle matrix tells a transposed write from a plain one, and shows
    // that it stays within its own four registers.
    instance.matrices[1].m[2][1] = 5.0f;  // row 2, column 1: the second register's third value
    const uint32_t reg = VertexReg("g_BoneMat");
    bump.DrawItem(item, &instance);
    // Three matrices of four registers make 12 in a single write. Separate writes for each matrix
    // would not match this entry.
    EXPECT_EQ(CountCalls("SetVertexShaderConstantF " + std::to_string(reg) + " 12"), 1u);
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_VEC4(VertexRegister(reg + 4 * i), 1, 0, 0, float(i + 1));
        // The second register holds column 1 of the matrix, so m[2][1] is its third value: 0, 1,
        // 5, 0 for the middle matrix and 0, 1, 0, 0 for the others.
        EXPECT_VEC4(VertexRegister(reg + 4 * i + 1), 0, 1, i == 1 ? 5.0f : 0.0f, 0);
        EXPECT_VEC4(VertexRegister(reg + 4 * i + 2), 0, 0, 1, 0);
        EXPECT_VEC4(VertexRegister(reg + 4 * i + 3), 0, 0, 0, 1);
    }
    EXPECT_EQ(models.draws, 1);
}

// The items of a pass write their matrices to the device the Begin found while the programs keep
// the tables they had then. A device made again, with the programs built on it, takes the next
// item's matrix; with the render device gone the item is still drawn; a device gone while a
// shader is current stays alive, unused, until the End.
TEST_F(ShaderImpsTest, ItemMatricesGoToTheCurrentDevice) {
    RenShaderImpBumpSpecularSM2 bump;
    auto shader = BumpSpecular(false);
    CurrentLight = MakeLight(RenLight::kPoint);
    CurrentPassId = 5;
    item.shader = shader.get();
    bump.Begin(shader.get());
    bump.BindMaterial(shader.get());
    const uint32_t reg = VertexReg("g_BoneMat");
    // VertexReg gives 0 for a name it does not find, so a register above 0 shows that the constant
    // exists and the checks below read the right place.
    ASSERT_GT(reg, 0u);
    TestInstance instance;
    instance.matrices = {Translation(3.0f)};
    bump.DrawItem(item, &instance);
    EXPECT_VEC4(VertexRegister(reg), 1, 0, 0, 3);

    RenderDevice::DestroyInstance();
    Start();
    // The programs are built anew on the second device, and no Begin follows. The draw must
    // therefore drop the device and constant table it remembered and look both up again. The
    // register number kept from before is used to read the result.
    RenVertexShader::ReloadAll();
    instance.matrices = {Translation(4.0f)};
    bump.DrawItem(item, &instance);
    EXPECT_VEC4(VertexRegister(reg), 1, 0, 0, 4);
    EXPECT_EQ(models.draws, 2);

    bump.Begin(shader.get());
    // The render device is destroyed between Begin and End on purpose. The draw that follows still
    // reaches the models, so the count rises to 3.
    RenderDevice::DestroyInstance();
    bump.DrawItem(item, &instance);
    EXPECT_EQ(models.draws, 3);
    bump.End(shader.get());
    // The last hold on the device is given up in End, so the system no longer has a current one.
    EXPECT_EQ(system->CurrentDevice(), nullptr);
}

TEST_F(ShaderImpsTest, PaletteBeyondTheConstantIsNotDrawnAndReportedOnce) {
    RenShaderImpBumpSpecularSM2 bump;
    auto shader = BumpSpecular(true);
    CurrentLight = MakeLight(RenLight::kPoint);
    CurrentPassId = 5;
    item.shader = shader.get();
    bump.Begin(shader.get());
    TestInstance big;
    // More matrices than the constant has room for: writing 60 would take 240 registers where 216
    // are reserved, and run over whatever follows.
    big.matrices.assign(60, Translation(0.0f));  // "g_BoneMat" holds 54
    testing::internal::CaptureStderr();
    bump.DrawItem(item, &big);
    // The second, identical draw is refused as well but must not add another message.
    bump.DrawItem(item, &big);
    // The captured output is collected before the checks, so that a failure message of the test
    // itself is not swallowed by the capture.
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(models.draws, 0);
    size_t reports = 0;
    for (size_t at = report.find("g_BoneMat"); at != std::string::npos; at = report.find("g_BoneMat", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u);
    // Exactly 54 is still allowed, and the earlier refusals don't keep the same instance from
    // being drawn.
    big.matrices.resize(54);
    bump.DrawItem(item, &big);
    EXPECT_EQ(models.draws, 1);
}

TEST_F(ShaderImpsTest, TexBlendWorldMatrixAndAdjustedTermsStay) {
    RenShaderImpTexBlend2SM2 blend;
    RenShaderBumpTexBlend2 ground(TextureHandle(TextureHandle::kReducible), TextureHandle(TextureHandle::kReducible),
                                  TextureHandle(TextureHandle::kReducible), Colours(), InternedName("Loam"), 5);
    RenLight* sun = MakeLight(RenLight::kDirectional);
    // A multiplier of 2 makes the light scale 1, so the unshadowed diffuse term is simply 1, 0.25,
    // 0.125.
    sun->SetMultiplier(2.0f);
    CurrentLight = sun;
    CurrentPassId = 5;
    shadows = 1;
    item.shader = &ground;
    blend.Begin(&ground);
    blend.BindMaterial(&ground);
    TestInstance instance;
    instance.matrices = {Translation(7.0f)};
    instance.shadow = 0.5f;
    blend.DrawItem(item, &instance);
    // Unattached: g_WorldMat is the identity, g_BoneMat the instance's own matrix.
    EXPECT_VEC4(VertexRegister(VertexReg("g_WorldMat")), 1, 0, 0, 0);
    EXPECT_VEC4(VertexRegister(VertexReg("g_BoneMat")), 1, 0, 0, 7);
    // The terrain shadow of one half scales the term on its way to the device: 1, 0.25, 0.125
    // becomes 0.5, 0.125, 0.0625.
    EXPECT_VEC4(PixelRegister(1), 0.5f, 0.125f, 0.0625f, 0.0f);
    // The object keeps its own terms; the device keeps the adjusted ones for a draw without one.
    EXPECT_VEC4(blend.GetLightTerms()[1], 1.0f, 0.25f, 0.125f, 0.0f);
    blend.DrawItem(item, nullptr);
    // A draw without an instance sends no terms of its own, so the shadowed ones of the draw
    // before stay in force. A change that restored them after each draw would fail here.
    EXPECT_VEC4(PixelRegister(1), 0.5f, 0.125f, 0.0625f, 0.0f);
    EXPECT_EQ(models.draws, 2);
}

TEST_F(ShaderImpsTest, SetsFollowRebuiltPrograms) {
    RenShaderImpBumpSpecularSM15 bump;
    auto shader = BumpSpecular(false);
    CurrentLight = MakeLight(RenLight::kPoint);
    CurrentPassId = 5;
    bump.Begin(shader.get());
    // This points into the old program's constant table. After the reload it is compared as an
    // address and not read through.
    const gfx::ProgramConstant* before = bump.GetClassState().current.viewProjMat;
    RenVertexShader::ReloadAll();
    RenPixelShader::ReloadAll();
    // The second Begin must look the constants up again, although light, pass and set are the same
    // as before. Pointers kept from the first one would refer to tables that the reload replaced.
    bump.Begin(shader.get());
    const RenProgramSet& set = bump.GetClassState().current;
    EXPECT_NE(set.viewProjMat, before);
    EXPECT_EQ(set.viewProjMat, set.vertex->GetConstant("g_ViewProjMat"));
}

}  // namespace
