// The shader implementations drawn by the OpenGL backend (EGL, without a display): a flat-normal
// square facing the camera, under a directional, a point or a spot light, drawn through an implementation's Begin, BindMaterial and DrawItem
// without an instance, must show on every sampled pixel the colour the programs' comments
// (ImpPixel.inc) give, which the test computes on its own (within 3/255).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "platform/math/Math.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/device/ShaderPrograms.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenItemDrawing.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenLightTexLookups.h"
#include "render/scene/RenModelComponentRef.h"
#include "render/scene/RenSceneInstance.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShaderImps.h"
#include "render/shaders/RenShaderPerLight.h"
#include "render/states/FixedRenderObjects.h"
#include "tests/render/shaders/GlSquareTest.h"
#include "tests/support/DataRootGuard.h"

using namespace gfx;
using namespace glsquare;

namespace {

constexpr uint32_t kImpsClear = 0xFF204060;
constexpr uint32_t kImpsDiffuseTexel = 0xFFC89664;
constexpr uint32_t kImpsFlatNormal = 0xFF8080FF;
constexpr uint32_t kImpsSecondTexel = 0xFF3C78B4;
constexpr uint32_t kImpsAnisotropicTexel = 0xFF806040;
constexpr uint32_t kImpsSpotTexel = 0x40CC2266;  // diffuse by its red, specular by its colour

// The square z = 0, normal (0, 0, -1), tangent (1, 0, 0), as the item's component draws it.
class SquareModels final : public RenItemModels {
public:
    eRenModelType GetModelType(const RenModelComponent&) const override { return RENMODELTYPE_GENERIC; }
    void GetVisibleInstances(const RenModelComponent&, const RenderScene*,
                             std::vector<RenSceneInstance*>& out) const override {
        out.clear();
    }
    void DrawPrimitives(RenModelComponent&) const override {
        ModelVertex v[4];
        SquareVertices(colour, v);
        device->SetRenderState(kRsCullMode, kCullNone);
        drawn = device->DrawPrimitiveUP(kPtTriangleStrip, 2, v, sizeof(ModelVertex)) == kOk;
    }
    Device* device = nullptr;
    uint32_t colour = 0xFFFFFFFF;
    mutable bool drawn = false;
};

class GLShaderImpsTest : public GlSquareTest {
protected:
    void SetUp() override {
        GlSquareTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        models.device = device.Get();
        m_PreviousModels = RenItemModels::Get();
        RenItemModels::Install(&models);
        ASSERT_EQ(device->BeginScene(), kOk);
    }

    void TearDown() override {
        RenShader::EndCurrent();
        RenItemModels::Install(m_PreviousModels);
        GlSquareTest::TearDown();
    }

    SquareModels models;
    RenItemModels* m_PreviousModels = nullptr;
};

// A world vector in the square's frame: tangent (1, 0, 0), binormal N x T = (0, -1, 0), normal
// (0, 0, -1).
Vec3 InFrame(const Vec3& w) { return {w.x, -w.y, -w.z}; }

TEST_F(GLShaderImpsTest, ImplementationsDrawTheirProgramsFormula) {
    auto diffuse = MakeTexture(1, 1, gltest::Image(1, kImpsDiffuseTexel));
    auto normal = MakeTexture(1, 1, gltest::Image(1, kImpsFlatNormal));
    auto second = MakeTexture(1, 1, gltest::Image(1, kImpsSecondTexel));
    auto anisotropic = MakeTexture(1, 1, gltest::Image(1, kImpsAnisotropicTexel));
    const Vec3 direction = Vec3Normalize({0.3f, -0.4f, 0.866f});
    RenLight sun{RenLight::kDirectional, direction, {}, 0, 0, {0.3f, 0.2f, 0.1f, 1}, {0.8f, 0.9f, 0.6f, 1},
                 {0.5f, 0.5f, 0.5f, 1}, false};
    sun.SetMultiplier(1.5f);
    RenLight lamp{RenLight::kPoint, {0, 0, 1}, {1, 1, -2}, 8.0f, 0, {0.3f, 0.2f, 0.1f, 1}, {0.8f, 0.9f, 0.6f, 1},
                  {0.5f, 0.5f, 0.5f, 1}, false};
    lamp.SetMultiplier(1.5f);
    lamp.SetAttenuation(1.0f);
    // Towards the square, wide enough to cover it; apex at its position (offset 0).
    RenLight spot{RenLight::kSpot, Vec3Normalize({-0.1f, -0.2f, 1.0f}), {1, 1, -2}, 8.0f, 1.4f,
                  {0.3f, 0.2f, 0.1f, 1}, {0.8f, 0.9f, 0.6f, 1}, {0.5f, 0.5f, 0.5f, 1}, false};
    spot.SetMultiplier(1.5f);
    spot.SetAttenuation(1.0f);
    auto spotTexture = MakeTexture(1, 1, gltest::Image(1, kImpsSpotTexel));
    RenMaterialColours colours;
    colours.diffuse = {0.9f, 0.7f, 0.5f, 1};
    colours.ambient = {0.6f, 0.8f, 1.0f, 1};
    colours.specular = {0.4f, 0.6f, 0.8f, 1};
    const float k = 1.5f * 0.5f;
    const Rgb c0{0.3f * k * 0.6f, 0.2f * k * 0.8f, 0.1f * k * 1.0f};
    const Rgb c1{0.8f * 0.9f * k, 0.9f * 0.7f * k, 0.6f * 0.5f * k};
    const Rgb c2{0.5f * 0.4f * k, 0.5f * 0.6f * k, 0.5f * 0.8f * k};
    const float flat = 128.0f / 255.0f * 2.0f - 1.0f;
    const Vec3 n = Vec3Normalize({flat, flat, 1.0f});
    const Vec3 eye{0, 0, -5};
    const Rgb base = Texel(kImpsDiffuseTexel);
    // rgb = 2 x (base x (c0 + c1 x diffuse x a) + c2 x specular x a); the anisotropic programs scale the
    // specular term by the anisotropic map; the two-texture blend lights both textures and mixes
    // them by the vertex alpha. Under a spot light the diffuse term is also scaled by the spot
    // texture's red and the specular term by its colour.
    enum Kind { kBump, kAnisotropic, kBlend };
    const float weight = 128.0f / 255.0f;
    auto formula = [&](const RenLight& light, Kind kind) {
        return [&, kind](const Vec3& p) {
            const bool spotLight = light.GetType() == RenLight::kSpot;
            Vec3 towards = light.GetType() == RenLight::kDirectional ? -1.0f * light.GetDirection()
                                                                     : light.GetPosition() - p;
            float a = 1.0f;
            if (light.GetType() == RenLight::kPoint)
            {
                // The distance factors' x is where the fall-off starts: 0 in the bump-specular
                // form, 1 in the anisotropic form (anisotropic and two-texture blend).
                const float start = kind == kBump ? 0.0f : 1.0f;
                a = std::clamp(1.0f - std::max(Vec3Length(towards) - start, 0.0f) / light.GetRange(), 0.0f, 1.0f);
            }
            // A spot's fall-off starts at its offset (0) in every form.
            if (spotLight) a = std::clamp(1.0f - Vec3Length(towards) / light.GetRange(), 0.0f, 1.0f);
            const Rgb spotColour = spotLight ? Texel(kImpsSpotTexel) : Rgb{1, 1, 1};
            const Vec3 l = Vec3Normalize(InFrame(towards));
            const Vec3 v = Vec3Normalize(InFrame(eye - p));
            const Vec3 h = Vec3Normalize(l + v);
            const float d = std::max(Vec3Dot(n, l), 0.0f) * a * spotColour.r;
            const float s = std::pow(std::max(Vec3Dot(n, h), 0.0f), 16.0f) * a;
            Rgb spec{s * spotColour.r, s * spotColour.g, s * spotColour.b};
            if (kind == kAnisotropic) {
                const Rgb t = Texel(kImpsAnisotropicTexel);
                spec = {spec.r * t.r, spec.g * t.g, spec.b * t.b};
            }
            Rgb tex = base;
            if (kind == kBlend) {
                const Rgb t2 = Texel(kImpsSecondTexel);
                tex = {base.r + (t2.r - base.r) * weight, base.g + (t2.g - base.g) * weight,
                       base.b + (t2.b - base.b) * weight};
            }
            // The terms come halved (k), and the programs double what they light.
            return Rgb{2.0f * (tex.r * (c0.r + c1.r * d) + c2.r * spec.r), 2.0f * (tex.g * (c0.g + c1.g * d) + c2.g * spec.g),
                       2.0f * (tex.b * (c0.b + c1.b * d) + c2.b * spec.b)};
        };
    };
    RenShaderBumpSpecular rock(TextureHandle(), TextureHandle(), colours, InternedName("Rock"), false, 5);
    RenShaderOverlay moss(TextureHandle(), TextureHandle(), colours, InternedName("Moss"), false, 5);
    RenShaderBumpAnisotropic silk(TextureHandle(), TextureHandle(), TextureHandle(), colours, InternedName("Silk"),
                                  false, 5);
    RenShaderBumpTexBlend2 path(TextureHandle(), TextureHandle(), TextureHandle(), colours, InternedName("Path"), 5);
    struct Case {
        const char* what;
        std::unique_ptr<RenShaderImpCore> imp;
        RenShader* shader;
        RenLight* light;
        Kind kind;
    };
    Case cases[] = {
        {"bump-specular SM2, directional", std::make_unique<RenShaderImpBumpSpecularSM2>(), &rock, &sun, kBump},
        {"bump-specular SM15, directional", std::make_unique<RenShaderImpBumpSpecularSM15>(), &rock, &sun, kBump},
        {"bump-specular SM2, point", std::make_unique<RenShaderImpBumpSpecularSM2>(), &rock, &lamp, kBump},
        {"overlay SM2, directional", std::make_unique<RenShaderImpOverlaySM2>(), &moss, &sun, kBump},
        {"overlay SM15, point", std::make_unique<RenShaderImpOverlaySM15>(), &moss, &lamp, kBump},
        {"anisotropic SM2, directional", std::make_unique<RenShaderImpAnisotropicSM2>(), &silk, &sun, kAnisotropic},
        {"anisotropic SM15, point", std::make_unique<RenShaderImpAnisotropicSM15>(), &silk, &lamp, kAnisotropic},
        {"two-texture blend SM2, directional", std::make_unique<RenShaderImpTexBlend2SM2>(), &path, &sun, kBlend},
        {"two-texture blend SM15, point", std::make_unique<RenShaderImpTexBlend2SM15>(), &path, &lamp, kBlend},
        {"bump-specular SM2, spot", std::make_unique<RenShaderImpBumpSpecularSM2>(), &rock, &spot, kBump},
        {"bump-specular SM15, spot", std::make_unique<RenShaderImpBumpSpecularSM15>(), &rock, &spot, kBump},
        {"overlay SM2, spot", std::make_unique<RenShaderImpOverlaySM2>(), &moss, &spot, kBump},
        {"anisotropic SM15, spot", std::make_unique<RenShaderImpAnisotropicSM15>(), &silk, &spot, kAnisotropic},
        {"anisotropic SM2, spot", std::make_unique<RenShaderImpAnisotropicSM2>(), &silk, &spot, kAnisotropic},
        {"two-texture blend SM2, spot", std::make_unique<RenShaderImpTexBlend2SM2>(), &path, &spot, kBlend},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurrentLight = c.light;
        device->Clear(0, nullptr, kClearTarget | kClearZBuffer, kImpsClear, 1.0f, 0);
        c.imp->Begin(c.shader);
        c.imp->BindMaterial(c.shader);
        device->SetTexture(0, diffuse.Get());
        if (c.kind == kBlend) {
            device->SetTexture(1, second.Get());
            device->SetTexture(2, normal.Get());
        } else {
            device->SetTexture(1, normal.Get());
        }
        if (c.kind == kAnisotropic) device->SetTexture(3, anisotropic.Get());
        // The spot texture: stage 3 of the bump-specular and overlay programs, stage 4 of the
        // anisotropic and two-texture blend ones.
        if (c.light == &spot) device->SetTexture(c.kind == kBump ? 3 : 4, spotTexture.Get());
        models.colour = c.kind == kBlend ? 0x80FFFFFF : 0xFFFFFFFF;
        RenModelComponentRef item;
        int component = 0;
        item.shader = c.shader;
        item.component = reinterpret_cast<RenModelComponent*>(&component);
        models.drawn = false;
        c.imp->DrawItem(item, nullptr);
        EXPECT_TRUE(models.drawn);
        Check(formula(*c.light, c.kind));
        c.imp->EndMaterial(c.shader);
        c.imp->End(c.shader);
        RenVertexShader::SetCached(nullptr);
        SetPixelShaderCached(nullptr);
    }
}

}  // namespace

namespace {

// An instance halfway through a fade (not the shader's own fade).
class FadingInstance final : public RenSceneInstance {
public:
    const RenBounds& GetWorldBounds() const override { return bounds; }
    void SetDetailLevel(int32_t, bool) override {}
    void LeaveScene() override {}
    bool IsFadeActive() const override { return true; }
    float GetFadeFraction() const override { return 0.5f; }
    RenBounds bounds;
};

TEST_F(GLShaderImpsTest, FadingInstanceKeepsOnlyPixelsAboveTheReference) {
    // The texture's alpha rises from 0 on the left to 1 on the right of the square.
    gltest::Image ramp(256);
    for (uint32_t i = 0; i < 256; ++i) ramp[i] = (i << 24) | 0x00C89664;
    auto diffuse = MakeTexture(256, 1, ramp);
    auto normal = MakeTexture(1, 1, gltest::Image(1, kImpsFlatNormal));
    RenLight sun{RenLight::kDirectional, {0, 0, 1}, {}, 0, 0, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, false};
    CurrentLight = &sun;
    RenShaderBumpSpecular rock(TextureHandle(), TextureHandle(), RenMaterialColours{}, InternedName("Rock"), false, 5);
    RenShaderImpBumpSpecularSM2 imp;
    device->Clear(0, nullptr, kClearTarget | kClearZBuffer, kImpsClear, 1.0f, 0);
    imp.Begin(&rock);
    imp.BindMaterial(&rock);
    device->SetTexture(0, diffuse.Get());
    device->SetTexture(1, normal.Get());
    device->SetRenderState(kRsAlphaFunc, kCmpGreater);
    FadingInstance instance;
    RenModelComponentRef item;
    int component = 0;
    item.shader = &rock;
    item.component = reinterpret_cast<RenModelComponent*>(&component);
    imp.DrawItem(item, &instance);
    // The reference the fade sets: 0.5 squared x 255, truncated.
    const float reference = 63.0f / 255.0f;
    const gltest::Image image = ReadBack();
    const uint32_t y = height_ / 2;
    int kept = 0, dropped = 0;
    for (uint32_t x = 0; x < width_; x += 7) {
        const Vec3 p = WorldAt(x, y);
        if (p.x <= -3.0f || p.x >= 3.0f) continue;
        // The square's u runs from 0 at x = -3 to 1 at x = 3; the ramp's alpha follows it.
        const float u = (p.x + 3.0f) / 6.0f;
        // Near the edges the wrapping sampler blends in the other end of the ramp.
        if (u < 0.02f || u > 0.98f) continue;
        const float alpha = std::clamp((u * 256.0f - 0.5f) / 255.0f, 0.0f, 1.0f);
        // Pixels near the reference are left out: filtering and the ramp's texel centres blur it.
        if (std::fabs(alpha - reference) < 0.1f) continue;
        const bool clear = image[size_t(y) * width_ + x] == kImpsClear;
        EXPECT_EQ(clear, alpha < reference) << "at " << x << ", alpha " << alpha;
        (clear ? dropped : kept)++;
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(dropped, 0);
    imp.EndMaterial(&rock);
    imp.End(&rock);
    RenVertexShader::SetCached(nullptr);
    SetPixelShaderCached(nullptr);
}

}  // namespace
