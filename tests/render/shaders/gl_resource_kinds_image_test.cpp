// The seven shader resource kinds drawn by the OpenGL backend (EGL, without a display): each
// kind's resource makes its shader as a level's material does, the shader's programs build on
// the device, and the square drawn through the shader's own Begin, BindMaterial and SetObject
// shows what the kind is for. The lit kinds are brighter with the main light in front of the
// square than behind it; the unlit and glow kinds do not care where the light is; every kind
// but the tint follows the texture it is given; the tint darkens what lies under it by its
// texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/objects/GameObjectList.h"
#include "core/PQVariable.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/PackageManager.h"
#include "platform/math/Math.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderManager.h"
#include "render/shaders/RenShaderTintDistort.h"
#include "render/shaders/ResourceShaderAnisotropic.h"
#include "render/shaders/ResourceShaderBumpTexBlend2.h"
#include "render/shaders/ResourceShaderGlow.h"
#include "render/shaders/ResourceShaderOverlay.h"
#include "render/shaders/ResourceShaderPhong.h"
#include "render/shaders/ResourceShaderTintDistort.h"
#include "render/shaders/ResourceShaderUnlit.h"
#include "resources/ResourceManager.h"
#include "tests/render/shaders/GlSquareTest.h"

using namespace gfx;
using namespace glsquare;

namespace {

constexpr uint32_t kKindsClear = 0xFFA0A0A0;
constexpr uint32_t kKindsFlatNormal = 0xFF8080FF;
constexpr uint32_t kKindsVertexColour = 0xFFFFFFFF;
// Two texels to tell "follows its texture" by.
constexpr uint32_t kWarmTexel = 0xFFC89664;
constexpr uint32_t kCoolTexel = 0xFF3C78B4;

enum class Wants { kLit, kUnlit, kTint };

struct Kind {
    const char* what;
    std::function<ResourceShader*()> make;
    Wants wants;
};

std::vector<Kind> Kinds() {
    return {
        {"Phong", [] { return new ResourceShaderPhong; }, Wants::kLit},
        {"two-texture blend", [] { return new ResourceShaderBumpTexBlend2; }, Wants::kLit},
        {"anisotropic", [] { return new ResourceShaderAnisotropic; }, Wants::kLit},
        {"overlay", [] { return new ResourceShaderOverlay; }, Wants::kLit},
        {"unlit", [] { return new ResourceShaderUnlit; }, Wants::kUnlit},
        {"glow", [] { return new ResourceShaderGlow; }, Wants::kUnlit},
        {"tint", [] { return new ResourceShaderTintDistort; }, Wants::kTint},
    };
}

struct Pixel {
    int r = 0, g = 0, b = 0;
    int Sum() const { return r + g + b; }
    int Distance(const Pixel& o) const { return std::max({std::abs(r - o.r), std::abs(g - o.g), std::abs(b - o.b)}); }
};
Pixel Split(uint32_t argb) { return {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)}; }

class GLResourceKindsTest : public GlSquareTest {
protected:
    void SetUp() override {
        Reset();
        GlSquareTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(device->BeginScene(), kOk);
    }
    void TearDown() override {
        RenShader::EndCurrent();
        if (RenAtmosphere* atmosphere = RenAtmosphere::Existing()) atmosphere->m_MainLight = nullptr;
        Reset();
        GlSquareTest::TearDown();
    }
    static void Reset() {
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
    }

    // The square through the shader, the main light `light` its current light too, every stage
    // given `texel` (the normal maps the flat normal), the centre pixel read back.
    Pixel Draw(RenShader& shader, RenLight& light, uint32_t texel) {
        Ref<Texture> colour = MakeTexture(1, 1, gltest::Image(1, texel));
        Ref<Texture> normal = MakeTexture(1, 1, gltest::Image(1, kKindsFlatNormal));
        RenAtmosphere::Instance().m_MainLight = &light;
        CurrentLight = &light;
        device->Clear(0, nullptr, kClearTarget | kClearZBuffer, kKindsClear, 1.0f, 0);
        shader.Begin();
        shader.BindMaterial();
        shader.SetObject(nullptr);
        // The two-texture blend's second texture is on stage 1 and its normal map on 2; the
        // others' normal map is on 1 (2 holds a point light's fall-off, unused here).
        const bool blend = shader.GetTypeName().GetText() == "TexBlend";
        for (uint32_t stage = 0; stage < 4; ++stage)
            device->SetTexture(stage, (stage == 1 && !blend) || stage == 2 ? normal.Get() : colour.Get());
        ModelVertex v[4];
        SquareVertices(kKindsVertexColour, v);
        device->SetRenderState(kRsCullMode, kCullNone);
        EXPECT_EQ(device->DrawPrimitiveUP(kPtTriangleStrip, 2, v, sizeof(ModelVertex)), kOk);
        shader.End();
        RenShader::EndCurrent();
        for (uint32_t stage = 0; stage < 4; ++stage) device->SetTexture(stage, nullptr);
        const gltest::Image image = ReadBack();
        return Split(image[size_t(height_ / 2) * width_ + width_ / 2]);
    }
};

TEST_F(GLResourceKindsTest, EachKindsShaderDrawsWhatTheKindIsFor) {
    if (IsSkipped()) return;
    // The main light shines onto the square's face (its normal faces the camera) or onto its back.
    RenLight front{RenLight::kDirectional, Vec3{0, 0, 1}, {}, 0, 0, {0.15f, 0.15f, 0.15f, 1}, {0.7f, 0.7f, 0.7f, 1},
                   {0, 0, 0, 1}, false};
    RenLight behind{RenLight::kDirectional, Vec3{0, 0, -1}, {}, 0, 0, {0.15f, 0.15f, 0.15f, 1}, {0.7f, 0.7f, 0.7f, 1},
                    {0, 0, 0, 1}, false};
    const Pixel clear = Split(kKindsClear);
    int index = 0;
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.what);
        ResourceShader* resource = k.make();
        ASSERT_TRUE(resource->SetName("Shader_easel_" + std::to_string(index++)));
        resource->DeclareVariables();
        // The colours a level's Phong material states (the kind has no starting colours of its
        // own); the other kinds start from a white material.
        for (const auto& [name, colour] : {std::pair{"Ambient", 0xFFFFFFFFu}, std::pair{"Diffuse", 0xFF808080u},
                                           std::pair{"Specular", 0xFF000000u}})
            if (auto* v = resource->GetVariableSet()->FindAs<PQVariableColour>(name)) v->SetValue(PQColour{colour});
        resource->ReadVariables();
        if (!resource->GetShader()) resource->CreateRenderShader(false);
        RenShader* shader = resource->GetShader();
        ASSERT_NE(shader, nullptr);
        ASSERT_EQ(shader->CheckPrograms(), shader) << "its programs build on this device";
        const Pixel lit = Draw(*shader, front, kWarmTexel);
        const Pixel away = Draw(*shader, behind, kWarmTexel);
        const Pixel cool = Draw(*shader, front, kCoolTexel);
        ::testing::Message seen;
        seen << "front " << lit.r << "," << lit.g << "," << lit.b << " behind " << away.r << "," << away.g << ","
             << away.b << " other texture " << cool.r << "," << cool.g << "," << cool.b;
        SCOPED_TRACE(seen);
        switch (k.wants) {
            case Wants::kLit:
                // Lambert: the light in front adds its diffuse term; from behind only ambient.
                EXPECT_GT(lit.Sum(), away.Sum() + 3 * 40);
                EXPECT_GT(lit.Distance(cool), 20) << "follows its texture";
                EXPECT_GT(lit.Distance(clear), 20) << "drawn";
                break;
            case Wants::kUnlit:
                EXPECT_LE(lit.Distance(away), 2) << "the same wherever the light is";
                EXPECT_GT(lit.Distance(cool), 20) << "follows its texture";
                EXPECT_GT(lit.Distance(clear), 20) << "drawn";
                break;
            case Wants::kTint:
                // Multiplies what lies under it: never brighter, darker where the texel is.
                EXPECT_LE(lit.r, clear.r + 2);
                EXPECT_LE(lit.g, clear.g + 2);
                EXPECT_LE(lit.b, clear.b + 2);
                EXPECT_GT(lit.Distance(clear), 20) << "tinted";
                EXPECT_LE(lit.Distance(away), 2) << "the same wherever the light is";
                break;
        }
    }
}

}  // namespace
