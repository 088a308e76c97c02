// Overrides at draw time on the recording device: the shader's items drawn for model instances,
// each instance with its own override's values in the shader while it is drawn (what the device
// receives), the shader's own values everywhere else and after every draw.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Builder.h"
#include "core/PQVariable.h"
#include "core/PQVariableTemplate.h"
#include "models/ShaderParamsKinds.h"
#include "render/device/ShaderPrograms.h"
#include "render/models/RenModel.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenItemDrawing.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShaderCommon.h"
#include "render/shaders/RenShaderGlow.h"
#include "render/shaders/RenShaderUnlit.h"
#include "tests/models/ModelsSupport.h"
#include "tests/render/DeviceFixture.h"
#include "tests/support/DataRootGuard.h"

namespace {

using namespace models_test;

double g_Now = 0.0;
double TestNow() { return g_Now; }

// The one component drawn for the listed instances; each draw notes what the device was given.
class DrawnModels final : public RenItemModels {
public:
    eRenModelType GetModelType(const RenModelComponent&) const override { return RENMODELTYPE_GENERIC; }
    void GetVisibleInstances(const RenModelComponent&, const RenderScene*,
                             std::vector<RenSceneInstance*>& out) const override {
        out = instances;
    }
    void DrawPrimitives(RenModelComponent&) const override {
        if (onDraw) onDraw();
        if (failAt >= 0 && int(draws++) == failAt) throw std::runtime_error("the draw failed");
    }
    std::vector<RenSceneInstance*> instances;
    std::function<void()> onDraw;
    int failAt = -1;
    mutable unsigned draws = 0;
};

class ShaderParamsDrawTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        Start();
        ReleaseRenderGlobals();
        ShaderCommon::SetTestClock(&TestNow);
        g_Now = 0.0;
        RenItemModels::Install(&models);
        camera.MakeCurrent();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        m_Root = new WorldObjectContext;
        m_Root->SetName("Root");
        AABoundingBox box;
        box.Set({-1000, -1000, -1000}, {1000, 1000, 1000});
        m_Root->GetWorldBox() = box;
        WorldObjectContext::SetRoot(m_Root);
    }
    void TearDown() override {
        RenShader::EndCurrent();
        RenItemModels::Install(nullptr);
        ShaderCommon::SetTestClock(nullptr);
        RenAtmosphere::DestroyInstance();
        m_Root->DeleteAllObjects();
        delete m_Root;
        WorldObjectContext::SetRoot(nullptr);
        WorldQueryManager::DestroyInstance();
        ResourceManager::DestroyInstance();
        PackageManager::DestroyInstance();
        DeviceFixture::TearDown();
    }
    Vec4 PixelRegister(uint32_t reg) {
        float v[4] = {};
        Rec().GetPixelShaderConstantF(reg, v, 1);
        return {v[0], v[1], v[2], v[3]};
    }
    Vec4 VertexRegister(uint32_t reg) {
        float v[4] = {};
        Rec().GetVertexShaderConstantF(reg, v, 1);
        return {v[0], v[1], v[2], v[3]};
    }
    // A placed model and, when a glow factor is given, its glow override read from text.
    WorldObjectModel* Placed(const std::string& name) {
        auto* model = new WorldObjectModel;
        EXPECT_TRUE(model->SetName(name));
        models.instances.push_back(model->GetRenderInstance());
        return model;
    }
    ShaderParams* Override(const char* key, const std::string& name, const std::string& shader,
                           const std::vector<std::pair<std::string, float>>& floats) {
        auto* params = dynamic_cast<ShaderParams*>(BuilderRegistry::Instance().CreateByName(InternedName(key)));
        EXPECT_NE(params, nullptr);
        params->SetName(name);
        params->DeclareVariables();
        params->GetVariableSet()->Find("Shader")->FromString(shader, true);
        for (const auto& [property, value] : floats)
            params->GetVariableSet()->FindAs<PQVariableFloat>(property)->SetValue(value);
        params->ReadVariables();
        return params;
    }

    DrawnModels models;
    RenModelComponent component;
    RenCamera camera;
    DataRootGuard m_DataRoot{ENGINE_SOURCE_DIR "/data"};
    WorldObjectContext* m_Root = nullptr;
};

TEST_F(ShaderParamsDrawTest, EachInstanceDrawsWithItsOwnValuesAndTheShaderKeepsItsOwn) {
    auto* glow = new RenShaderGlow("", InternedName("Ember"), false);
    ASSERT_EQ(glow->CheckPrograms(), glow);
    glow->m_EmissiveFactor = 1.0f;
    glow->m_GlowFactor = 0.5f;
    auto* resource = new TestShader(glow);
    resource->SetName("Shader_Forge_Ember");
    WorldObjectModel* left = Placed("Brazier_Left");
    WorldObjectModel* plain = Placed("Brazier_Plain");
    WorldObjectModel* right = Placed("Brazier_Right");
    std::unique_ptr<ShaderParams> leftGlow(
        Override("class_ShaderParamsGlow", "Left_Glow", "Shader_Forge_Ember", {{"GlowFactor", 0.125f}, {"EmissiveFactor", 0.25f}}));
    std::unique_ptr<ShaderParams> rightGlow(
        Override("class_ShaderParamsGlow", "Right_Glow", "Shader_Forge_Ember", {{"GlowFactor", 0.75f}, {"EmissiveFactor", 0.5f}}));
    leftGlow->SetOwner(left);
    rightGlow->SetOwner(right);

    std::vector<Vec4> seen;
    models.onDraw = [&] { seen.push_back(PixelRegister(0)); };
    for (int frame = 0; frame < 3; ++frame) {
        seen.clear();
        glow->Render(&component);
        ASSERT_EQ(seen.size(), 3u);
        // Emissive factor in the colour channels, glow factor in alpha.
        EXPECT_EQ(seen[0].x, 0.25f);
        EXPECT_EQ(seen[0].w, 0.125f);
        EXPECT_EQ(seen[1].x, 1.0f);  // no override: the shader's own
        EXPECT_EQ(seen[1].w, 0.5f);
        EXPECT_EQ(seen[2].x, 0.5f);
        EXPECT_EQ(seen[2].w, 0.75f);
        EXPECT_EQ(glow->m_EmissiveFactor, 1.0f);
        EXPECT_EQ(glow->m_GlowFactor, 0.5f);
    }
    // The block's values are the override's again after the draws.
    EXPECT_EQ(static_cast<ShaderParamsGlow&>(*leftGlow).GetBlock().m_GlowFactor, 0.125f);

    // A draw that fails part way still gives the shader its values back.
    models.failAt = 0;
    models.draws = 0;
    EXPECT_THROW(glow->Render(&component), std::runtime_error);
    EXPECT_EQ(glow->m_GlowFactor, 0.5f);
    EXPECT_EQ(static_cast<ShaderParamsGlow&>(*leftGlow).GetBlock().m_GlowFactor, 0.125f);
    RenShader::EndCurrent();
    models.failAt = -1;

    // Gone, the override leaves its instance, which then draws with the shader's values.
    leftGlow.reset();
    seen.clear();
    glow->Render(&component);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].w, 0.5f);
    EXPECT_EQ(seen[2].w, 0.75f);
    rightGlow.reset();
    for (WorldObjectModel* m : {left, plain, right}) delete m;
    models.instances.clear();
    delete resource;
}

// A glow override's texture placement reaches the device for its instance's draw (vertex c9),
// the shader's comes back for the next instance, and the camera and fog constant (c8), which no
// override changes, stays the shader's throughout.
TEST_F(ShaderParamsDrawTest, AGlowOverridesPlacementIsSentAndTheCameraConstantStaysTheShaders) {
    auto* glow = new RenShaderGlow("", InternedName("Lantern"), false);
    ASSERT_EQ(glow->CheckPrograms(), glow);
    glow->m_FogFactor = 0.5f;
    auto* resource = new TestShader(glow);
    resource->SetName("Shader_Quay_Lantern");
    WorldObjectModel* moved = Placed("Lantern_Moved");
    WorldObjectModel* plain = Placed("Lantern_Plain");
    std::unique_ptr<ShaderParams> placement(Override("class_ShaderParamsGlow", "Lantern_Moved_Glow", "Shader_Quay_Lantern",
                                                     {{"GlowUScale", 0.25f}, {"GlowVScale", 4.0f}}));
    placement->SetOwner(moved);
    struct Seen {
        Vec4 placement, camera;
    };
    std::vector<Seen> seen;
    models.onDraw = [&] { seen.push_back({VertexRegister(9), VertexRegister(8)}); };
    for (int frame = 0; frame < 2; ++frame) {
        seen.clear();
        glow->Render(&component);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].placement.x, 0.25f);
        EXPECT_EQ(seen[0].placement.y, 4.0f);
        EXPECT_EQ(seen[1].placement.x, 1.0f);
        EXPECT_EQ(seen[1].placement.y, 1.0f);
        for (const Seen& s : seen) EXPECT_EQ(s.camera.w, 0.5f);
        EXPECT_EQ(VertexRegister(9).x, 1.0f);
    }
    placement.reset();
    for (WorldObjectModel* m : {moved, plain}) delete m;
    models.instances.clear();
    delete resource;
}

// An unlit override standing still (0, 0) on a shader that scrolls puts the shader's offsets
// back to 0 at each draw of its instance; the shader's own velocity is back afterwards.
TEST_F(ShaderParamsDrawTest, AStandingUnlitOverrideResetsTheScrollingShadersOffsets) {
    auto* unlit = new RenShaderUnlit("", RenMaterialColours{}, InternedName("Sign"), false);
    ASSERT_EQ(unlit->CheckPrograms(), unlit);
    unlit->SetTextureVelocity(0.25f, 0.0f);
    auto* resource = new TestShader(unlit);
    resource->SetName("Shader_Sign_Rain");
    WorldObjectModel* sign = Placed("Sign_Still");
    std::unique_ptr<ShaderParams> still(Override("class_ShaderParamsUnlit", "Sign_Still_Unlit", "Shader_Sign_Rain", {}));
    still->SetOwner(sign);
    std::vector<float> offsets;
    models.onDraw = [&] { offsets.push_back(unlit->m_ScrollU); };
    for (int frame = 0; frame < 2; ++frame) {
        unlit->m_ScrollU = 0.375f;
        g_Now += 1.0;
        unlit->Render(&component);
        EXPECT_EQ(unlit->GetVelocityU(), 0.25f);
    }
    EXPECT_EQ(offsets, (std::vector<float>{0.0f, 0.0f}));
    still.reset();
    delete sign;
    models.instances.clear();
    delete resource;
}

}  // namespace
