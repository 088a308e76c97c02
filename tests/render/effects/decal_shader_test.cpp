// The decal shader on the recording device: its programs' life and order, the program chosen by
// the lighting terms and the overbright factor, and the constants it uploads for the camera, the
// light and the material.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "render/device/ShaderPrograms.h"
#include "render/effects/DecalShaderBumpSpecular.h"
#include "render/scene/RenAtmosphere.h"
#include "render/states/FixedRenderObjects.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderScene.h"
#include "tests/render/DeviceFixture.h"

namespace {

// The colours stand in the order diffuse, ambient, specular, while the light below lists ambient,
// diffuse, specular. The channels differ, so multiplying the wrong pair gives a visibly wrong
// constant.
const DecalMaterial kMaterial{{0.5f, 0.25f, 1.0f, 1.0f}, {1.0f, 0.5f, 0.25f, 1.0f}, {0.2f, 0.4f, 0.6f, 1.0f}};

class DecalShaderTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        CreateFixedRenderObjects();
        Start();
        camera.SetView(MatrixLookAtLH({1, 2, -5}, {0, 0, 0}, {0, 1, 0}));
        camera.SetProjection(MatrixPerspectiveFovLH(1.0f, 1.0f, 1.0f, 100.0f));
        camera.MakeCurrent();
        CurrentLight = &sun;
        // With 2 the ambient term is added to diffuse and specular; 1 leaves ambient out and 0
        // leaves ambient alone. It is a global, so TearDown puts it back for the next test.
        LightPassTerms = 2;
    }
    void TearDown() override {
        CurrentLight = nullptr;
        CurrentScene = nullptr;
        LightPassTerms = 2;
        // The atmosphere is a singleton and may still hold the pointer to sun and the indoor
        // colours a test gave it.
        RenAtmosphere::DestroyInstance();
        DeviceFixture::TearDown();
        DestroyFixedRenderObjects();
    }
    // Reads back what the device currently holds, four floats per register, so a value uploaded
    // earlier is still seen if nothing has overwritten it.
    std::vector<float> Vertex(uint32_t reg, uint32_t count = 1) {
        std::vector<float> out(count * 4);
        Rec().GetVertexShaderConstantF(reg, out.data(), count);
        return out;
    }
    std::vector<float> Pixel(uint32_t reg) {
        std::vector<float> out(4);
        Rec().GetPixelShaderConstantF(reg, out.data(), 1);
        return out;
    }

    RenCamera camera;
    RenLight sun{RenLight::kDirectional, {0, -1, 0}, {}, 0, 0, {0.2f, 0.4f, 0.6f, 1}, {1, 0.8f, 0.6f, 1},
                 {0.5f, 0.5f, 0.5f, 1}, false};
};

void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected) {
    // The loop indexes both vectors by the length of the first, so the sizes must match. A failed
    // ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "component " << i;
}

TEST_F(DecalShaderTest, TheFirstShaderMakesTheTwentyProgramsInOrderAndTheLastDeletesThem) {
    std::vector<std::string> names;
    {
        DecalShaderBumpSpecular first(TextureHandle(), TextureHandle(), kMaterial, false);
        {
            DecalShaderBumpSpecular second(TextureHandle(), TextureHandle(), kMaterial, false);
            EXPECT_EQ(DecalShaderBumpSpecular::GetInstanceCount(), 2);
        }
        // The second shader is already gone here, so finding the programs still present shows that
        // they go with the last shader, not with the first one to be destroyed.
        for (int i = 0; i < DecalShaderBumpSpecular::kProgramCount; ++i) {
            ASSERT_NE(DecalShaderBumpSpecular::GetProgram(i), nullptr);
            // The name is copied into a string, so it can still be checked after the programs are
            // deleted.
            names.push_back(DecalShaderBumpSpecular::GetProgram(i)->GetName());
            EXPECT_EQ(dynamic_cast<RenPixelShader*>(DecalShaderBumpSpecular::GetProgram(i)) != nullptr,
                      names.back().ends_with(".psh"));
        }
    }
    EXPECT_EQ(names.front(), "Programs\\DecalBumpSpecDiff_Directional.psh");
    EXPECT_EQ(names.back(), "Programs\\DecalBumpSpecDiff_Spot_Blended.vsh");
    // The model shaders' programs have other registers under the plain names: a decal loading
    // one of those would draw with the wrong layout.
    for (const std::string& name : names) EXPECT_TRUE(name.starts_with("Programs\\Decal")) << name;
    for (int i = 0; i < DecalShaderBumpSpecular::kProgramCount; ++i)
        EXPECT_EQ(DecalShaderBumpSpecular::GetProgram(i), nullptr);
    EXPECT_TRUE(RenPixelShader::All().empty());
    EXPECT_TRUE(RenVertexShader::All().empty());
}

TEST_F(DecalShaderTest, TheMultiplierChoosesTheOverbrightProgramsAndScalesTheColours) {
    DecalShaderBumpSpecular shader(TextureHandle(), TextureHandle(), kMaterial, false);
    struct Case {
        float multiplier;
        int32_t factor;
        int pixel;
        float scale;
    };
    // A multiplier above 1 takes the factor 2 program, and the colours carry the remainder: 1.5 /
    // 2 = 0.75, so the red of c0 becomes 0.2 x 1.0 x 0.75 = 0.15. At 0.5 the factor stays 1 and
    // the colours are simply halved.
    for (const Case& c : {Case{1.0f, 1, 0, 1.0f}, Case{1.5f, 2, 1, 0.75f}, Case{0.5f, 1, 0, 0.5f}}) {
        SCOPED_TRACE(c.multiplier);
        sun.SetMultiplier(c.multiplier);
        shader.Begin();
        shader.BindMaterial();
        EXPECT_EQ(DecalShaderBumpSpecular::GetOverbrightFactor(), c.factor);
        EXPECT_EQ(RenPixelShader::Current(), DecalShaderBumpSpecular::GetProgram(c.pixel));
        // The same vertex program goes with both pixel programs; the factor changes the pixel side
        // alone. The fourth components below are not scaled either.
        EXPECT_EQ(RenVertexShader::Current(), DecalShaderBumpSpecular::GetProgram(2));
        ExpectNear(Pixel(0), {0.2f * 1.0f * c.scale, 0.4f * 0.5f * c.scale, 0.6f * 0.25f * c.scale, 1.0f});
        ExpectNear(Pixel(1), {1.0f * 0.5f * c.scale, 0.8f * 0.25f * c.scale, 0.6f * 1.0f * c.scale, 0.0f});
        ExpectNear(Pixel(2), {0.5f * 0.2f * c.scale, 0.5f * 0.4f * c.scale, 0.5f * 0.6f * c.scale, 0.0f});
        // The in-scattered colour carries the whole multiplier.
        ExpectNear(Vertex(7), {c.multiplier, 0.8f * c.multiplier, 0.6f * c.multiplier, 0.0f});
    }
}

TEST_F(DecalShaderTest, TheTermsChooseWhatIsLitAndWhatIsUploaded) {
    DecalShaderBumpSpecular shader(TextureHandle(), TextureHandle(), kMaterial, false);
    shader.Begin();
    shader.BindMaterial();
    // Taken with terms 2 as the reference: the later passes must either reproduce these values or
    // leave them untouched.
    const std::vector<float> diffuse = Pixel(1), specular = Pixel(2);

    // Terms 1: the diffuse and specular terms alone.
    LightPassTerms = 1;
    shader.Begin();
    shader.BindMaterial();
    ExpectNear(Pixel(0), {0, 0, 0, 1});
    ExpectNear(Vertex(7), {0, 0, 0, 0});
    ExpectNear(Pixel(1), diffuse);
    EXPECT_EQ(RenPixelShader::Current(), DecalShaderBumpSpecular::GetProgram(0));

    // Terms 0: the ambient program, stage 1 switched off, only c0 recomputed.
    LightPassTerms = 0;
    sun.SetDiffuse({0, 0, 0, 1});  // would change c1 if it were recomputed
    // Cleared so that the search below sees this pass alone and not the texture bindings of the
    // two before it.
    system->Log().Clear();
    shader.Begin();
    shader.BindMaterial();
    EXPECT_EQ(RenPixelShader::Current(), DecalShaderBumpSpecular::GetProgram(4));
    EXPECT_EQ(RenVertexShader::Current(), DecalShaderBumpSpecular::GetProgram(6));
    // Light ambient times material ambient: 0.2 x 1.0, 0.4 x 0.5 and 0.6 x 0.25.
    ExpectNear(Pixel(0), {0.2f, 0.2f, 0.15f, 1.0f});
    ExpectNear(Pixel(1), diffuse);
    ExpectNear(Pixel(2), specular);
    const std::vector<std::string> entries = Entries();
    EXPECT_NE(std::find(entries.begin(), entries.end(), "SetTextureStageState 1 1 1"), entries.end());
    // The space before the 1 matters: without it the pattern would not tell a texture binding from
    // the SetTextureStageState entry expected above.
    for (const std::string& e : entries) EXPECT_NE(e.rfind("SetTexture 1", 0), 0u) << e;
}

TEST_F(DecalShaderTest, TheExclusionOfTheCurrentSceneBlendsTowardsTheIndoorColours) {
    DecalShaderBumpSpecular shader(TextureHandle(), TextureHandle(), kMaterial, false);
    RenAtmosphere& atmosphere = RenAtmosphere::Instance();
    atmosphere.m_MainLight = &sun;
    atmosphere.m_IndoorAmbient = {0.1f, 0.1f, 0.1f, 1};
    atmosphere.m_IndoorDiffuse = {0.3f, 0.3f, 0.3f, 1};
    atmosphere.m_IndoorSpecular = {0, 0, 0, 1};
    RenderScene scene;
    CurrentScene = &scene;
    struct Case {
        bool inherits;
        std::vector<float> c0, c1;
    };
    // The rows are the two ends of the blend. Without the main light, c0 is the indoor ambient 0.1
    // times (1, 0.5, 0.25) and c1 the indoor diffuse 0.3 times (0.5, 0.25, 1). With it, the sun's
    // own colours give the usual products.
    for (const Case& c : {Case{false, {0.1f, 0.05f, 0.025f, 1}, {0.15f, 0.075f, 0.3f, 0}},
                          Case{true, {0.2f, 0.2f, 0.15f, 1}, {0.5f, 0.2f, 0.6f, 0}}}) {
        SCOPED_TRACE(c.inherits);
        scene.SetInheritsMainLight(c.inherits);
        shader.Begin();
        shader.BindMaterial();
        ExpectNear(Pixel(0), c.c0);
        ExpectNear(Pixel(1), c.c1);
    }
    atmosphere.m_MainLight = nullptr;
}

TEST_F(DecalShaderTest, BeginUploadsTheCameraTheLightAndTheFixedConstants) {
    DecalShaderBumpSpecular shader(TextureHandle(), TextureHandle(), kMaterial, false);
    shader.Begin();
    // Transposed, so each of the registers 1 to 4 holds one column of the product. The bias has to
    // match the one the shader asks the camera for, or the depth terms differ.
    const Matrix44 expected = MatrixTranspose(camera.GetView() * camera.GetBiasedProjection(0.001f));
    ExpectNear(Vertex(1, 4), std::vector<float>(&expected.m[0][0], &expected.m[0][0] + 16));
    ExpectNear(Vertex(0), {0.0f, 0.5f, 1.0f, 2.0f});
    const Vec3 eye = camera.GetPosition();
    ExpectNear(Vertex(8), {eye.x, eye.y, eye.z, 1.0f});
    // The camera was given a view matrix and no position. Comparing with the literal 1 from SetUp
    // keeps the check above from resting on two values that both come from the camera.
    EXPECT_NEAR(eye.x, 1.0f, 1e-4f);
    // The sun's direction (0, -1, 0) negated: the vector points towards the light.
    ExpectNear(Vertex(5), {0, 1, 0, 0});
    shader.BindMaterial();
    ExpectNear(Vertex(9), {1, 1, 1, 1});
}

}  // namespace
