// The per-light programs drawn by the OpenGL backend (EGL, without a display): a flat-normal
// square facing the camera, lit by a directional, a point or a spot light through each class's
// own Begin, BindMaterial and SetObject, with both terms or the ambient term alone, must show on
// every sampled pixel the colour the programs' comments give, which the test computes on its own
// (within 3/255).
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
constexpr uint32_t kSpotTexel = 0x40CC2266;  // the spot programs read red only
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
    enum class Lamp { kSun, kPoint, kSpot };
    // Every class under the lamp, in light-pass mode `terms` (2 both terms, 0 ambient only).
    void RunClasses(Lamp lamp, int32_t terms);
};

// The flat normal in the frame around (0, 0, -1), as PerLightPixel.inc builds it.
Vec3 FlatNormal() {
    const float bump = 128.0f / 255.0f * 2.0f - 1.0f;
    return Vec3Normalize({bump, -bump, -1.0f});
}

TEST_F(GLPerLightTest, EachClassUnderADirectionalLightGivesItsProgramsFormula) { RunClasses(Lamp::kSun, 2); }

// A point light with a volume of constant fall-off (alpha 0.6) in place of the lookups' one.
TEST_F(GLPerLightTest, EachClassUnderAPointLightGivesItsProgramsFormula) { RunClasses(Lamp::kPoint, 2); }

// A spot light with that volume and a one-texel spot texture (red 0.8): the bump-specular,
// overlay and anisotropic classes fall off by both, the two-texture blend by the spot texture
// and its own linear fall-off.
TEST_F(GLPerLightTest, EachClassUnderASpotLightGivesItsProgramsFormula) { RunClasses(Lamp::kSpot, 2); }

// Light-pass mode 0: only the ambient term, the point light's through the volume on stage 1.
TEST_F(GLPerLightTest, TheAmbientOnlyPassOfEachClassUnderEachLightType) {
    for (Lamp lamp : {Lamp::kSun, Lamp::kPoint, Lamp::kSpot}) {
        SCOPED_TRACE(lamp == Lamp::kSun ? "sun" : lamp == Lamp::kPoint ? "point" : "spot");
        RunClasses(lamp, 0);
    }
}

void GLPerLightTest::RunClasses(Lamp kind, int32_t terms) {
    const bool pointLight = kind == Lamp::kPoint, spotLight = kind == Lamp::kSpot;
    const bool ambientOnly = terms == 0;
    LightPassTerms = terms;
    auto diffuse = MakeTexture(1, 1, gltest::Image(1, kDiffuseTexel));
    auto second = MakeTexture(1, 1, gltest::Image(1, kSecondTexel));
    auto normal = MakeTexture(1, 1, gltest::Image(1, kFlatNormal));
    auto anisotropic = MakeTexture(1, 1, gltest::Image(1, kAnisotropicTexel));
    auto spotTexture = MakeTexture(1, 1, gltest::Image(1, kSpotTexel));
    const Vec3 direction = Vec3Normalize({0.3f, -0.4f, 0.866f});
    RenLight sun{RenLight::kDirectional, direction, {}, 0, 0, {0.3f, 0.2f, 0.1f, 1}, {0.8f, 0.9f, 0.6f, 1},
                 {0.5f, 0.5f, 0.5f, 1}, false};
    const Vec3 lamp{0.5f, 1.0f, -2.0f};
    const float range = 6.0f;
    RenLight point{RenLight::kPoint, {0, 0, 1}, lamp, range, 0, {0.3f, 0.2f, 0.1f, 1}, {0.8f, 0.9f, 0.6f, 1},
                   {0.5f, 0.5f, 0.5f, 1}, false};
    // Towards the square, wide enough to cover it; its apex is its position (offset 0).
    RenLight spot{RenLight::kSpot, Vec3Normalize({-0.1f, -0.2f, 1.0f}), lamp, range, 1.4f, {0.3f, 0.2f, 0.1f, 1},
                  {0.8f, 0.9f, 0.6f, 1}, {0.5f, 0.5f, 0.5f, 1}, false};
    sun.SetMultiplier(1.5f);
    point.SetMultiplier(1.5f);
    spot.SetMultiplier(1.5f);
    CurrentLight = pointLight ? &point : spotLight ? &spot : &sun;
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
        return pointLight || spotLight ? Vec3Normalize(lamp - p)
                                       : Vec3Normalize({-direction.x, -direction.y, -direction.z});
    };
    const float spotRed = float((kSpotTexel >> 16) & 0xFF) / 255.0f;
    auto linear = [&](const Vec3& p) { return std::clamp(1.0f - Vec3Length(p - lamp) / range, 0.0f, 1.0f); };
    // The fall-off of the programs that read the volume's alpha (times the spot texture's red
    // under the spot light): 1 for the sun.
    auto volumeFallOff = [&](const Vec3&) {
        return pointLight ? volumeAlpha : spotLight ? volumeAlpha * spotRed : 1.0f;
    };
    // The anisotropic point programs' own linear 1 - distance / range (the spot draws with the
    // bump-specular programs).
    auto anisotropicFallOff = [&](const Vec3& p) { return pointLight ? linear(p) : 1.0f; };
    // The two-texture blend: the volume for the point light, the spot texture times the linear
    // fall-off for the spot.
    auto blendFallOff = [&](const Vec3& p) {
        return pointLight ? volumeAlpha : spotLight ? spotRed * linear(p) : 1.0f;
    };
    const Rgb base = Texel(kDiffuseTexel);
    const Rgb t2 = Texel(kSecondTexel);
    const float w = 128.0f / 255.0f;
    const Rgb blendBase{base.r + (t2.r - base.r) * w, base.g + (t2.g - base.g) * w, base.b + (t2.b - base.b) * w};

    // Stage 1 holds the volume in the ambient-only pass of a point light (no normal map then),
    // stage 2 the volume of point and spot lights, stage 3 the spot texture under the spot
    // light; the two-texture blend keeps its textures on 0 to 2 and its fall-off on 3.
    auto bindTextures = [&](bool blend) {
        device->SetTexture(0, diffuse.Get());
        if (blend) {
            device->SetTexture(1, second.Get());
            device->SetTexture(2, normal.Get());
            device->SetTexture(3, spotLight ? static_cast<BaseTexture*>(spotTexture.Get())
                                  : pointLight ? static_cast<BaseTexture*>(fallOff.Get())
                                               : nullptr);
            return;
        }
        device->SetTexture(1, ambientOnly && pointLight ? static_cast<BaseTexture*>(fallOff.Get())
                                                        : static_cast<BaseTexture*>(normal.Get()));
        device->SetTexture(2, pointLight || spotLight ? fallOff.Get() : nullptr);
        device->SetTexture(3, spotLight ? spotTexture.Get() : anisotropic.Get());
    };
    struct Case {
        const char* what;
        std::function<std::unique_ptr<RenShader>()> make;
        bool blend;
        std::function<Rgb(const Vec3&)> expected;
        // Drawn over the clear colour with source-alpha blending, by this alpha.
        float alpha = 1.0f;
    };
    // Bump-specular and overlay: 2 x (base x (c0 + c1 x N.L x a) + c1 x (N.H)^16 x a x base.a).
    auto bumpSpecular = [&](const Vec3& p) {
        if (ambientOnly) {
            // The ambient programs: 2 x base x c0, times the volume for the point light (the
            // spot draws with its own programs, whose c1 is 0 now).
            const float a = pointLight ? volumeAlpha : 1.0f;
            return Rgb{2 * base.r * c0.r * a, 2 * base.g * c0.g * a, 2 * base.b * c0.b * a};
        }
        const Vec3 L = toLight(p);
        const Vec3 H = Vec3Normalize(L + Vec3Normalize(eye - p));
        const float a = volumeFallOff(p);
        const float d = std::max(Vec3Dot(N, L), 0.0f) * a, s = std::pow(std::max(Vec3Dot(N, H), 0.0f), 16.0f) * a;
        return Rgb{2 * (base.r * (c0.r + c1.r * d) + c1.r * s), 2 * (base.g * (c0.g + c1.g * d) + c1.g * s),
                   2 * (base.b * (c0.b + c1.b * d) + c1.b * s)};
    };
    // Anisotropic: 2 x (base x (c0 + c1 x N.L) + c2 x aniso); the 1x1 map gives one texel. Under
    // the spot light it draws with the bump-specular spot programs.
    auto anisotropicColour = [&](const Vec3& p) {
        if (spotLight) return bumpSpecular(p);
        if (ambientOnly) return Rgb{2 * base.r * c0.r, 2 * base.g * c0.g, 2 * base.b * c0.b};
        const float f = anisotropicFallOff(p);
        const float d = std::max(Vec3Dot(N, toLight(p)), 0.0f) * f;
        const Rgb a = Texel(kAnisotropicTexel);
        return Rgb{2 * (base.r * (c0.r + c1.r * d) + c2.r * a.r * f), 2 * (base.g * (c0.g + c1.g * d) + c2.g * a.g * f),
                   2 * (base.b * (c0.b + c1.b * d) + c2.b * a.b * f)};
    };
    // Two-texture blend: 2 x mix(t1, t2, w) x (c0 + c1 x N.L x a), the normal map on stage 2.
    auto blendColour = [&](const Vec3& p) {
        const float d = ambientOnly ? 0.0f : std::max(Vec3Dot(N, toLight(p)), 0.0f) * blendFallOff(p);
        return Rgb{2 * blendBase.r * (c0.r + c1.r * d), 2 * blendBase.g * (c0.g + c1.g * d),
                   2 * blendBase.b * (c0.b + c1.b * d)};
    };
    const Case cases[] = {
        {"bump-specular",
         [&] {
             return std::make_unique<RenShaderBumpSpecular>(TextureHandle(), TextureHandle(), colours,
                                                            InternedName("Rock"), false, 5);
         },
         false, bumpSpecular},
        // The overlay blends by its texture's alpha (1 here): the same picture.
        {"overlay",
         [&] {
             return std::make_unique<RenShaderOverlay>(TextureHandle(), TextureHandle(), colours, InternedName("Moss"),
                                                       false, 5);
         },
         false, bumpSpecular},
        // With vertex alpha its alpha is the texture's (1) times the vertex colour's, in the lit
        // and in the ambient-only programs alike.
        {"overlay with vertex alpha",
         [&] {
             auto overlay = std::make_unique<RenShaderOverlay>(TextureHandle(), TextureHandle(), colours,
                                                               InternedName("Lichen"), false, 5);
             overlay->vertexAlpha = true;
             return overlay;
         },
         false, bumpSpecular, float(kVertexColour >> 24) / 255.0f},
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
    const Rgb clear = Texel(kClear);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<RenShader> shader = c.make();
        ASSERT_EQ(shader->CheckPrograms(), shader.get());
        device->Clear(0, nullptr, kClearTarget | kClearZBuffer, kClear, 1.0f, 0);
        shader->Begin();
        shader->BindMaterial();
        shader->SetObject(nullptr);
        bindTextures(c.blend);
        const bool over = c.alpha < 1.0f;
        device->SetRenderState(kRsAlphaBlendEnable, over ? 1 : 0);
        device->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
        device->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
        DrawSquare();
        device->SetRenderState(kRsAlphaBlendEnable, 0);
        Check([&](const Vec3& p) {
            const Rgb lit = c.expected(p);
            auto over1 = [&](float colour, float under) {
                return std::clamp(colour, 0.0f, 1.0f) * c.alpha + under * (1.0f - c.alpha);
            };
            return Rgb{over1(lit.r, clear.r), over1(lit.g, clear.g), over1(lit.b, clear.b)};
        });
        shader->End();
    }
}

}  // namespace
