// The per-light programs drawn by the OpenGL backend (EGL, without a display): a flat-normal
// square facing the camera, lit by a directional light through each class's own Begin,
// BindMaterial and SetObject, must show on every sampled pixel the colour the programs' comments
// give, which the test computes on its own (within 3/255).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <functional>
#include <string>

#include "platform/math/Math.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/device/ShaderPrograms.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenLightTexLookups.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShaderPerLight.h"
#include "render/states/FixedRenderObjects.h"
#include "tests/render/shaders/GlSquareTest.h"
#include "tests/support/DataRootGuard.h"

using namespace gfx;
using namespace glsquare;

namespace {

constexpr uint32_t kClear = 0xFF204060;
constexpr uint32_t kDiffuseTexel = 0xFFC89664;
constexpr uint32_t kSecondTexel = 0xFF3C78B4;
constexpr uint32_t kAnisotropicTexel = 0xFF806040;
constexpr uint32_t kFlatNormal = 0xFF8080FF;
constexpr uint32_t kVertexColour = 0x80FFFFFF;  // alpha: the two-texture blend's weight 128/255

class GLPerLightTest : public GlSquareTest {
protected:
    void SetUp() override {
        GlSquareTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(device->BeginScene(), kOk);
    }

    // The square z = 0, normal (0, 0, -1), drawn with whatever the shader left bound.
    void DrawSquare() {
        ModelVertex v[4];
        SquareVertices(kVertexColour, v);
        device->SetRenderState(kRsCullMode, kCullNone);
        ASSERT_EQ(device->DrawPrimitiveUP(kPtTriangleStrip, 2, v, sizeof(ModelVertex)), kOk);
    }

public:
    void RunClasses(bool pointLight);
};

// The flat normal in the frame around (0, 0, -1), as PerLightPixel.inc builds it.
Vec3 FlatNormal() {
    const float bump = 128.0f / 255.0f * 2.0f - 1.0f;
    return Vec3Normalize({bump, -bump, -1.0f});
}

TEST_F(GLPerLightTest, EachClassUnderADirectionalLightGivesItsProgramsFormula) {
    RunClasses(false);
}

// A point light with a volume of constant fall-off (alpha 0.6) in place of the lookups' one.
TEST_F(GLPerLightTest, EachClassUnderAPointLightGivesItsProgramsFormula) { RunClasses(true); }

void GLPerLightTest::RunClasses(bool pointLight) {
    auto diffuse = MakeTexture(1, 1, gltest::Image(1, kDiffuseTexel));
    auto second = MakeTexture(1, 1, gltest::Image(1, kSecondTexel));
    auto normal = MakeTexture(1, 1, gltest::Image(1, kFlatNormal));
    auto anisotropic = MakeTexture(1, 1, gltest::Image(1, kAnisotropicTexel));
    const Vec3 direction = Vec3Normalize({0.3f, -0.4f, 0.866f});
    RenLight sun{RenLight::kDirectional, direction, {}, 0, 0, {0.3f, 0.2f, 0.1f, 1}, {0.8f, 0.9f, 0.6f, 1},
                 {0.5f, 0.5f, 0.5f, 1}, false};
    const Vec3 lamp{0.5f, 1.0f, -2.0f};
    const float range = 6.0f;
    RenLight point{RenLight::kPoint, {0, 0, 1}, lamp, range, 0, {0.3f, 0.2f, 0.1f, 1}, {0.8f, 0.9f, 0.6f, 1},
                   {0.5f, 0.5f, 0.5f, 1}, false};
    sun.SetMultiplier(1.5f);
    point.SetMultiplier(1.5f);
    CurrentLight = pointLight ? &point : &sun;
    Ref<VolumeTexture> fallOff;
    ASSERT_EQ(device->CreateVolumeTexture(2, 2, 2, 1, 0, kFmtA8R8G8B8, kPoolManaged, fallOff), kOk);
    LockedBox box;
    ASSERT_EQ(fallOff->LockBox(0, box, nullptr, 0), kOk);
    for (uint32_t z = 0; z < 2; ++z)
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 2; ++x) {
                const uint32_t texel = 0x99FFFFFFu;
                std::memcpy(static_cast<uint8_t*>(box.bits) + z * box.slicePitch + y * box.rowPitch + x * 4, &texel, 4);
            }
    fallOff->UnlockBox(0);
    const float volumeAlpha = 0x99 / 255.0f;
    RenMaterialColours colours;
    colours.diffuse = {0.9f, 0.7f, 0.5f, 1};
    colours.ambient = {0.6f, 0.8f, 1.0f, 1};
    colours.specular = {0.4f, 0.6f, 0.8f, 1};
    const float k = 1.5f * 0.5f;
    const Rgb c0{0.3f * k * 0.6f, 0.2f * k * 0.8f, 0.1f * k * 1.0f};
    const Rgb c1{0.8f * 0.9f * k, 0.9f * 0.7f * k, 0.6f * 0.5f * k};
    const Rgb c2{0.5f * 0.4f * k, 0.5f * 0.6f * k, 0.5f * 0.8f * k};
    const Vec3 N = FlatNormal();
    const Vec3 eye{0, 0, -5};
    auto toLight = [&](const Vec3& p) {
        return pointLight ? Vec3Normalize(lamp - p) : Vec3Normalize({-direction.x, -direction.y, -direction.z});
    };
    // The fall-off: 1 for the sun; the volume's alpha for the lamp, or the anisotropic programs'
    // own linear 1 - distance / range.
    auto attenuation = [&](const Vec3& p, bool linear) {
        if (!pointLight) return 1.0f;
        return linear ? std::clamp(1.0f - Vec3Length(p - lamp) / range, 0.0f, 1.0f) : volumeAlpha;
    };
    const Rgb base = Texel(kDiffuseTexel);

    auto bindTextures = [&](bool blend) {
        device->SetTexture(0, diffuse.Get());
        device->SetTexture(1, blend ? second.Get() : normal.Get());
        device->SetTexture(2, blend ? normal.Get() : nullptr);
        device->SetTexture(3, anisotropic.Get());
        if (pointLight) device->SetTexture(blend ? 3 : 2, fallOff.Get());
    };
    struct Case {
        const char* what;
        std::function<std::unique_ptr<RenShader>()> make;
        bool blend;
        std::function<Rgb(const Vec3&)> expected;
    };
    // Bump-specular and overlay: 2 x (base x (c0 + c1 x N.L) + c1 x (N.H)^16 x base.a).
    auto bumpSpecular = [&](const Vec3& p) {
        const Vec3 L = toLight(p);
        const Vec3 H = Vec3Normalize(L + Vec3Normalize(eye - p));
        const float a = attenuation(p, false);
        const float d = std::max(Vec3Dot(N, L), 0.0f) * a, s = std::pow(std::max(Vec3Dot(N, H), 0.0f), 16.0f) * a;
        return Rgb{2 * (base.r * (c0.r + c1.r * d) + c1.r * s), 2 * (base.g * (c0.g + c1.g * d) + c1.g * s),
                   2 * (base.b * (c0.b + c1.b * d) + c1.b * s)};
    };
    // Anisotropic: 2 x (base x (c0 + c1 x N.L) + c2 x aniso); the 1x1 map gives one texel.
    auto anisotropicColour = [&](const Vec3& p) {
        const float f = attenuation(p, true);
        const float d = std::max(Vec3Dot(N, toLight(p)), 0.0f) * f;
        const Rgb a = Texel(kAnisotropicTexel);
        return Rgb{2 * (base.r * (c0.r + c1.r * d) + c2.r * a.r * f), 2 * (base.g * (c0.g + c1.g * d) + c2.g * a.g * f),
                   2 * (base.b * (c0.b + c1.b * d) + c2.b * a.b * f)};
    };
    // Two-texture blend: 2 x mix(t1, t2, w) x (c0 + c1 x N.L), the normal map on stage 2.
    auto blendColour = [&](const Vec3& p) {
        const float w = 128.0f / 255.0f, d = std::max(Vec3Dot(N, toLight(p)), 0.0f) * attenuation(p, false);
        const Rgb t2 = Texel(kSecondTexel);
        auto mix = [&](float a, float b) { return a + (b - a) * w; };
        return Rgb{2 * mix(base.r, t2.r) * (c0.r + c1.r * d), 2 * mix(base.g, t2.g) * (c0.g + c1.g * d),
                   2 * mix(base.b, t2.b) * (c0.b + c1.b * d)};
    };
    const Case cases[] = {
        {"bump-specular",
         [&] {
             return std::make_unique<RenShaderBumpSpecular>(TextureHandle(), TextureHandle(), colours,
                                                            InternedName("Rock"), false, 5);
         },
         false, bumpSpecular},
        {"overlay",
         [&] {
             return std::make_unique<RenShaderOverlay>(TextureHandle(), TextureHandle(), colours, InternedName("Moss"),
                                                       false, 5);
         },
         false, bumpSpecular},
        {"anisotropic",
         [&] {
             return std::make_unique<RenShaderBumpAnisotropic>(TextureHandle(), TextureHandle(), TextureHandle(),
                                                               colours, InternedName("Silk"), false, 5);
         },
         false, anisotropicColour},
        {"two-texture blend",
         [&] {
             return std::make_unique<RenShaderBumpTexBlend2>(TextureHandle(), TextureHandle(), TextureHandle(), colours,
                                                             InternedName("Path"), 5);
         },
         true, blendColour},
    };
    for (const Case& c : cases) {
        // The bump-specular point and spot program names are the decal shader's programs, with
        // the decals' registers: only its directional programs are the model ones.
        if (pointLight && std::string(c.what) == "bump-specular") continue;
        SCOPED_TRACE(std::string(c.what) + (pointLight ? ", point light" : ", directional light"));
        std::unique_ptr<RenShader> shader = c.make();
        ASSERT_EQ(shader->CheckPrograms(), shader.get());
        device->Clear(0, nullptr, kClearTarget | kClearZBuffer, kClear, 1.0f, 0);
        shader->Begin();
        shader->BindMaterial();
        shader->SetObject(nullptr);
        bindTextures(c.blend);
        // The overlay blends by its texture's alpha (1 here): the same picture.
        DrawSquare();
        Check(c.expected);
        shader->End();
    }
}

}  // namespace
