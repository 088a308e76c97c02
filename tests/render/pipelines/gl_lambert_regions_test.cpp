// The frame pipelines drawing a floor through a real material shader on OpenGL (EGL): a Phong
// resource's bump-specular shader lights the floor, in world space, under the world's main light
// and a point light whose shadow volume covers a band of the floor. The picture must be what
// the shader's formula gives per pixel: the main light's ambient plus Lambert everywhere, plus
// the point light's Lambert outside the band, within 3/255 (shader model 2) and 4/255 (1.5 and
// 1). The shader-model-1 pipeline draws through the shader's own per-light programs, which take
// the light terms halved and double them, and whose point light falls off as the attenuation
// volume holds it (1 - d^2 over the range squared) rather than linearly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/PQVariable.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "platform/math/Math.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/pipelines/frame/RenPipelineSM15.h"
#include "render/pipelines/frame/RenPipelineSM1Old.h"
#include "render/pipelines/frame/RenPipelineSM2.h"
#include "render/post/PostProcessManager.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenItemDrawing.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenLightTexLookups.h"
#include "render/scene/RenModelComponentRef.h"
#include "render/scene/RenSceneInstance.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "render/scene/View.h"
#include "render/shaders/RenShader.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/ResourceShaderPhong.h"
#include "render/states/FixedRenderObjects.h"
#include "resources/ResourceManager.h"
#include "tests/render/pipelines/GlFramePipelineFixture.h"
#include "tests/render/pipelines/PipelineCamera.h"

using namespace gfx;

namespace {

using frametest::TestView;

// No gloss in the texture's alpha: the shader's own programs weigh their highlight by it.
constexpr uint32_t kDiffuseTexel = 0x00C89664;
constexpr uint32_t kFlatNormal = 0xFF8080FF;
constexpr float kFloorZ = 2.0f;  // in front of the volume's face (depth 0.75)
constexpr float kFov = frametest::kViewFov;
// The band of the floor the volume shadows, in pixels.
constexpr uint32_t kShadowX0 = 160, kShadowX1 = 400;

// The rigid model layout (48 bytes): position, normal, colour, coordinate, tangent.
struct ModelVertex {
    float position[3];
    float normal[3];
    uint32_t colour;
    float uv[2];
    float tangent[3];
};

// The floor's placement: where it is in the world already.
class FloorInstance final : public RenSceneInstance {
public:
    const RenBounds& GetWorldBounds() const override { return m_Box; }
    void SetDetailLevel(int32_t, bool) override {}
    void LeaveScene() override {}

private:
    RenBounds m_Box{Vec3{-4, -4, kFloorZ}, Vec3{4, 4, kFloorZ}};
};

// The floor: the plane z = kFloorZ facing the camera, wider than the view; its textures are the
// test's own 1x1 ones, bound as the component is drawn (stage 2, a light's fall-off, stays). The
// shaders' own drawing draws it once for each visible instance, when it is given one.
class FloorModels final : public RenItemModels {
public:
    eRenModelType GetModelType(const RenModelComponent&) const override { return RENMODELTYPE_GENERIC; }
    void GetVisibleInstances(const RenModelComponent&, const RenderScene*,
                             std::vector<RenSceneInstance*>& out) const override {
        out.clear();
        if (instance) out.push_back(instance);
    }
    const Matrix44* GetObjectMatrices(const RenModelComponent&, RenSceneInstance&, uint32_t& count) const override {
        count = 1;
        return &m_World;
    }
    void DrawPrimitives(RenModelComponent&) const override {
        const float corners[4][2] = {{-4, -4}, {-4, 4}, {4, -4}, {4, 4}};
        ModelVertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = ModelVertex{{corners[i][0], corners[i][1], kFloorZ}, {0, 0, -1}, 0xFFFFFFFF,
                               {corners[i][0] > 0 ? 1.0f : 0.0f, corners[i][1] > 0 ? 0.0f : 1.0f}, {1, 0, 0}};
        // As a rigid model's draw does: its layout, then the range.
        ModelVertexDecl().Set();
        device->SetTexture(0, diffuse);
        device->SetTexture(1, normal);
        device->SetRenderState(kRsCullMode, kCullNone);
        if (device->DrawPrimitiveUP(kPtTriangleStrip, 2, v, sizeof(ModelVertex)) == kOk) ++draws;
    }
    Device* device = nullptr;
    BaseTexture* diffuse = nullptr;
    BaseTexture* normal = nullptr;
    RenSceneInstance* instance = nullptr;
    mutable int draws = 0;

private:
    Matrix44 m_World = MatrixIdentity();
};

// The shadow volume's face behind the floor over the band, pre-transformed, in the volume pass;
// when `throughShaders`, the other passes' items drawn by their shaders, as the shaders' own
// drawer does (the programmable pipelines draw the lit items through the implementations).
class VolumeDrawer final : public RenItemDrawer {
public:
    void Render(const RenModelComponentRef& item) override {
        if (CurrentPassId != 2) {
            if (throughShaders && item.shader) item.shader->Render(item.component);
            return;
        }
        Draw();
    }
    void RenderInstance(const RenModelComponentRef& item, RenSceneInstance& instance) override {
        if (CurrentPassId != 2) {
            if (throughShaders && item.shader) item.shader->RenderLit(item.component, &instance);
            return;
        }
        Draw();
    }
    Device* device = nullptr;
    float height = 0;
    bool throughShaders = false;

private:
    void Draw() {
        frametest::UseQuadFormat(*device);
        frametest::DrawQuad(*device, float(kShadowX0), float(kShadowX1), height, 0xFFFFFFFF, 0.75f);
    }
};

class GlLambertRegionsTest : public frametest::GlFramePipelineTest {
protected:
    RenderSettingsHooks Settings() const override {
        RenderSettingsHooks settings = GlFramePipelineTest::Settings();
        settings.glow = [] { return 0; };  // the scene has no glow items
        return settings;
    }
    void SetUp() override {
        Reset();
        GlFramePipelineTest::SetUp();
    }
    void TearDown() override {
        RenShader::EndCurrent();
        RenItemDrawer::Install(nullptr);
        RenItemModels::Install(nullptr);
        CurrentLight = nullptr;
        CurrentScene = nullptr;
        Reset();
        PostProcessManager::DestroyInstance();
        RenLightTexLookups::DestroyInstance();
        RenAtmosphere::DestroyInstance();
        GlFramePipelineTest::TearDown();
    }
    static void Reset() {
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
    }
};

struct Rgb {
    float r, g, b;
};
Rgb Texel(uint32_t argb) {
    return {float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f, float(argb & 0xFF) / 255.0f};
}

TEST_F(GlLambertRegionsTest, AmbientPlusLambertPerRegionShadowedRegionWithoutThePointLight) {
    if (IsSkipped()) return;
    ASSERT_EQ(device->BeginScene(), kOk);
    TestView view;
    const float aspect = float(width_) / float(height_);
    frametest::LookAlongZ(view, aspect);
    FrameViewProjectionTransposed = MatrixTranspose(FrameViewProjection);

    // The floor's material: a Phong resource as a level states it, without specular.
    auto* phong = new ResourceShaderPhong;
    ASSERT_TRUE(phong->SetName("Shader_yard_Flagstones"));
    phong->DeclareVariables();
    for (const auto& [name, colour] : {std::pair{"Ambient", 0xFFCCE6FFu}, std::pair{"Diffuse", 0xFFE6B380u},
                                       std::pair{"Specular", 0xFF000000u}})
        phong->GetVariableSet()->FindAs<PQVariableColour>(name)->SetValue(PQColour{colour});
    phong->ReadVariables();
    RenShader* shader = phong->GetShader();
    ASSERT_NE(shader, nullptr);
    const RenMaterial& material = dynamic_cast<RenShaderMaterial&>(*shader).GetMaterial();

    auto diffuse = MakeTexture(1, 1, gltest::Image(1, kDiffuseTexel));
    auto normal = MakeTexture(1, 1, gltest::Image(1, kFlatNormal));
    FloorModels models;
    models.device = device.Get();
    models.diffuse = diffuse.Get();
    models.normal = normal.Get();
    RenItemModels::Install(&models);
    VolumeDrawer drawer;
    drawer.device = device.Get();
    drawer.height = float(height_);
    RenItemDrawer::Install(&drawer);  // after the first shader, which installs the shaders' own

    RenderScene scene;
    RenModelComponentRef volume, lit;
    int component = 0;
    volume.vertexBuffer = 2;
    lit.vertexBuffer = 3;
    lit.shader = shader;
    lit.component = reinterpret_cast<RenModelComponent*>(&component);
    scene.AddItem(&volume, 2);
    scene.AddItem(&lit, 4);
    const Vec3 sunDirection = Vec3Normalize({0.3f, -0.4f, 0.866f});
    RenLight sun(RenLight::kDirectional, sunDirection, Vec3{}, 5000.0f, 0.0f, Vec4{0.3f, 0.25f, 0.2f, 1},
                 Vec4{0.6f, 0.6f, 0.5f, 1}, Vec4{0, 0, 0, 1}, false);
    const Vec3 lampAt{0.4f, 0.3f, 1.0f};
    const float lampRange = 6.0f;
    RenLight lamp(RenLight::kPoint, Vec3{0, 0, 1}, lampAt, lampRange, 0.0f, Vec4{0, 0, 0, 1},
                  Vec4{0.5f, 0.3f, 0.1f, 1}, Vec4{0, 0, 0, 1}, true);
    lamp.SetDetailLevel(3);
    RenAtmosphere::Instance().m_MainLight = &sun;
    // The frame's scattering constants, as a frame sets them.
    RenAtmosphere::Instance().UpdateScatteringConstants(false);
    sun.AddToScene(&scene);
    lamp.AddToScene(&scene);

    // The programs' formula per light: 2 x base x (c0 + c1 x N.L x a), c0 = ambient x k x the
    // material's, c1 = diffuse x k x the material's, k = multiplier / 2 (so the doubled terms
    // come to the multiplier), N the flat normal in the floor's frame, a the point light's linear
    // fall-off; the shader's own programs (`own`) draw the same with a = 1 - (d / range)^2.
    const Rgb base = Texel(kDiffuseTexel);
    const float flat = 128.0f / 255.0f * 2.0f - 1.0f;
    const Vec3 n = Vec3Normalize({flat, flat, 1.0f});
    auto inFrame = [](const Vec3& w) { return Vec3{w.x, -w.y, -w.z}; };
    auto term = [&](const RenLight& light, const Vec3& p, bool own) {
        const float k = light.GetMultiplier();
        const Vec3 towards = light.GetType() == RenLight::kDirectional ? -1.0f * light.GetDirection()
                                                                       : light.GetPosition() - p;
        float a = 1.0f;
        if (light.GetType() == RenLight::kPoint) {
            const float share = Vec3Length(towards) / light.GetRange();
            a = std::clamp(own ? 1.0f - share * share : 1.0f - share, 0.0f, 1.0f);
        }
        const float d = std::max(Vec3Dot(n, Vec3Normalize(inFrame(towards))), 0.0f) * a;
        const Vec4& am = light.GetAmbient();
        const Vec4& di = light.GetDiffuse();
        return Rgb{base.r * (am.x * k * material.ambient.x + di.x * k * material.diffuse.x * d),
                   base.g * (am.y * k * material.ambient.y + di.y * k * material.diffuse.y * d),
                   base.b * (am.z * k * material.ambient.z + di.z * k * material.diffuse.z * d)};
    };
    // The floor point under the centre of pixel (x, y).
    const float h = std::tan(kFov * 0.5f) * kFloorZ;
    auto floorAt = [&](uint32_t x, uint32_t y) {
        const float nx = (float(x) + 0.5f) / float(width_) * 2.0f - 1.0f;
        const float ny = 1.0f - (float(y) + 0.5f) / float(height_) * 2.0f;
        return Vec3{nx * h * aspect, ny * h, kFloorZ};
    };
    auto expected = [&](uint32_t x, uint32_t y, bool own) {
        const Vec3 p = floorAt(x, y);
        Rgb c = term(sun, p, own);
        if (x < kShadowX0 || x >= kShadowX1) {
            const Rgb l = term(lamp, p, own);
            c = {c.r + l.r, c.g + l.g, c.b + l.b};
        }
        return c;
    };

    RenPipelineSM15 sm15;
    RenPipelineSM2 sm2;
    RenPipelineSM1Old sm1;
    // The shader-model-1 pipeline draws the floor as a model's lit part: in the scene's lit pass
    // (5), once for its instance, through the shader's own operations.
    struct Run {
        RenPipeline* pipeline;
        int tolerance;
        bool own;
    };
    int litSet = 4;
    for (const Run& run : {Run{&sm2, 3, false}, Run{&sm15, 4, false}, Run{&sm1, 4, true}}) {
        RenPipeline& pipeline = *run.pipeline;
        SCOPED_TRACE(pipeline.GetName());
        ASSERT_TRUE(pipeline.IsSupported());
        models.draws = 0;
        const int set = run.own ? 5 : 4;
        if (set != litSet) {
            scene.RemoveItem(&lit, litSet);
            scene.AddItem(&lit, set);
            litSet = set;
        }
        FloorInstance instance;
        models.instance = run.own ? &instance : nullptr;
        drawer.throughShaders = run.own;
        pipeline.Activate();
        pipeline.AddScene(&scene);
        pipeline.Render();
        pipeline.Deactivate();
        models.instance = nullptr;
        EXPECT_GT(models.draws, 0);
        const gltest::Image image = ReadBack();
        int worst = 0, worstShadow = 0;
        int compared = 0;
        for (uint32_t y = 2; y + 2 < height_; y += 7)
            for (uint32_t x = 2; x + 2 < width_; x += 7) {
                // Pixels on the band's edges are not compared.
                if ((x + 1 >= kShadowX0 && x <= kShadowX0) || (x + 1 >= kShadowX1 && x <= kShadowX1)) continue;
                const Rgb e = expected(x, y, run.own);
                const uint32_t actual = image[size_t(y) * width_ + x];
                const float channels[3] = {e.r, e.g, e.b};
                for (int c = 0; c < 3; ++c) {
                    const int a = int((actual >> (16 - 8 * c)) & 0xFF);
                    const int want = int(std::lround(std::clamp(channels[c], 0.0f, 1.0f) * 255.0f));
                    const int off = std::abs(a - want);
                    int& w = (x >= kShadowX0 && x < kShadowX1) ? worstShadow : worst;
                    w = std::max(w, off);
                    if (off > run.tolerance && compared < 5) {
                        ++compared;
                        ADD_FAILURE() << std::hex << "pixel " << actual << std::dec << " at " << x << "," << y
                                      << " channel " << c << " expected " << want;
                    }
                }
            }
        std::printf("%s: largest difference %d/255 lit by both, %d/255 in the shadow\n", pipeline.GetName().c_str(),
                    worst, worstShadow);
        EXPECT_LE(std::max(worst, worstShadow), run.tolerance);
    }
    RenItemDrawer::Install(nullptr);
    RenItemModels::Install(nullptr);
    lamp.RemoveFromAllScenes();
    sun.RemoveFromAllScenes();
}

}  // namespace
