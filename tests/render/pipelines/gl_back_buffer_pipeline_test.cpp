// The frame pipelines' states on OpenGL through EGL: a floor drawn in its ambient colour by
// the base pass, a shadow volume behind the floor over part of it, the world's main light and a
// point light whose lit passes cover the whole floor (through the scene's light passes in the
// shader-model-1 pipeline, through the shader's implementation in the two others). The
// main light's pass overwrites the floor; the stencil counting (depth test GREATER), the test
// EQUAL 0 and the additive blending must leave the point light's colour added outside the shadow
// only.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/pipelines/RenPipelineManager.h"
#include "render/pipelines/frame/FramePipelines.h"
#include "render/pipelines/frame/RenPipelineSM15.h"
#include "render/pipelines/frame/RenPipelineSM1Old.h"
#include "render/pipelines/frame/RenPipelineSM2.h"
#include "render/post/PostProcessManager.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenItemDrawing.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShader.h"
#include "tests/render/pipelines/GlFramePipelineFixture.h"
#include "tests/render/pipelines/PipelineCamera.h"

using namespace gfx;

namespace {

using frametest::DrawQuad;
using frametest::TestView;
using frametest::UseQuadFormat;

constexpr uint32_t kAmbient = 0xFF404040;
// What the main light's pass writes over the floor (its own ambient and diffuse terms), and what
// the point light's pass adds.
constexpr uint32_t kSunLit = 0xFF505878;
constexpr uint32_t kLight = 0xFF603010;
constexpr uint32_t kBothLit = 0xFFB08888;

// The colour of the floor in the light pass of the current light.
const RenLight* g_Sun = nullptr;
uint32_t LightPassColour() {
    return CurrentLight == g_Sun ? kSunLit : kLight;
}

// Draws each item as a pre-transformed quad of the pass: the floor in the base pass (ambient) and
// the light pass (the light's colour), the volume's face behind the floor. The pipeline's states
// stay as they are; only the vertex format, programs and texture are the drawer's.
class QuadDrawer : public RenItemDrawer {
public:
    QuadDrawer(gltest::GlRenderDeviceTest& test, Device& device, float width, float height)
        : m_Device(device), m_Width(width), m_Height(height) {
        (void)test;
    }
    void Render(const RenModelComponentRef&) override { Draw(); }
    void RenderInstance(const RenModelComponentRef&, RenSceneInstance&) override { Draw(); }
    float shadowX0 = 0, shadowX1 = 0;
    // Run once when the shadow volumes are drawn: something that happens in the middle of a frame.
    std::function<void()> midFrame;

private:
    void Quad(float x0, float x1, uint32_t colour, float z) {
        DrawQuad(m_Device, x0, x1, m_Height, colour, z);
    }
    void Draw() {
        UseQuadFormat(m_Device);
        if (CurrentPassId == 1) Quad(0, m_Width, kAmbient, 0.5f);
        if (CurrentPassId == 2) {
            Quad(shadowX0, shadowX1, 0xFFFFFFFF, 0.75f);
            if (midFrame) std::exchange(midFrame, nullptr)();
        }
        if (CurrentPassId == 4) Quad(0, m_Width, LightPassColour(), 0.5f);
    }
    Device& m_Device;
    float m_Width, m_Height;
};

// The lit pass of the shader-model-1.5 pipeline goes through the item's shader implementation:
// it draws the floor in the light's colour.
class QuadImp : public RenShaderImp {
public:
    QuadImp(Device& device, float width, float height)
        : m_Device(device), m_Width(width), m_Height(height) {}
    void DrawItem(const RenModelComponentRef&, RenSceneInstance*) override {
        UseQuadFormat(m_Device);
        DrawQuad(m_Device, 0, m_Width, m_Height, LightPassColour(), 0.5f);
    }
    void Begin(RenShader*) override {}
    void BindMaterial(RenShader*) override {}
    void EndMaterial(RenShader*) override {}
    void End(RenShader*) override {}

private:
    Device& m_Device;
    float m_Width, m_Height;
};

class QuadShader : public RenShader {
public:
    explicit QuadShader(RenShaderImp* imp)
        : RenShader(InternedName("QuadShader"), InternedName("floor"), 1), m_Imp(imp) {}
    RenShaderImp* GetImp() const override { return m_Imp; }

private:
    RenShaderImp* m_Imp;
};

class GlBackBufferPipelineTest : public frametest::GlFramePipelineTest {
protected:
    void TearDown() override {
        RenPipelineManager::DestroyInstance();
        RenPipelineManager::SetPipelineOffer(nullptr);
        RenItemDrawer::Install(nullptr);
        CurrentLight = nullptr;
        CurrentScene = nullptr;
        PostProcessManager::DestroyInstance();
        RenAtmosphere::DestroyInstance();
        GlFramePipelineTest::TearDown();
    }
};

// The scene of the pictures, its lights and the camera; drawn by the drawer and the shader. The
// lamp lights the scene, the main light only `sunInScene`.
struct PictureScene {
    PictureScene(gltest::GlRenderDeviceTest& test, Device& device, uint32_t width, uint32_t height,
                 bool sunInScene = true)
        : drawer(test, device, static_cast<float>(width), static_cast<float>(height)),
          imp(device, static_cast<float>(width), static_cast<float>(height)),
          shader(&imp),
          sun(RenLight::kDirectional, Vec3{0, 0, 1}, Vec3{}, 5000.0f, 0.0f, Vec4{0, 0, 0, 1},
              Vec4{1, 1, 1, 1}, Vec4{1, 1, 1, 1}, false),
          lamp(RenLight::kPoint, Vec3{0, 0, 1}, Vec3{0, 0, 50}, 30.0f, 0.0f, Vec4{0, 0, 0, 1},
               Vec4{1, 1, 1, 1}, Vec4{1, 1, 1, 1}, true) {
        frametest::LookAlongZ(view);
        drawer.shadowX0 = 160;
        drawer.shadowX1 = 400;
        RenItemDrawer::Install(&drawer);  // after the first shader, which installs the shaders' own
        floor.vertexBuffer = 1;
        volume.vertexBuffer = 2;
        lit.vertexBuffer = 3;
        lit.shader = &shader;
        scene.AddItem(&floor, 1);
        scene.AddItem(&volume, 2);
        scene.AddItem(&lit, 4);
        RenAtmosphere::Instance().m_MainLight = &sun;
        g_Sun = &sun;
        if (sunInScene) sun.AddToScene(&scene);
        lamp.SetDetailLevel(3);
        lamp.AddToScene(&scene);
    }
    ~PictureScene() {
        RenItemDrawer::Install(nullptr);
        g_Sun = nullptr;
        lamp.RemoveFromAllScenes();
        sun.RemoveFromAllScenes();
    }
    TestView view;
    QuadDrawer drawer;
    QuadImp imp;
    QuadShader shader;
    RenderScene scene;
    RenModelComponentRef floor, volume, lit;
    RenLight sun, lamp;
};

// A loss in the middle of a frame: once the device is back (the render targets rebuilt and taken
// again by the active pipeline), the next frame is the frame before it.
TEST_F(GlBackBufferPipelineTest, AFrameAfterALossMidFrameEqualsTheFrameBefore) {
    if (IsSkipped()) return;
    GlDeviceControl* control = GlControlOf(device.Get());
    ASSERT_NE(control, nullptr);
    PictureScene picture(*this, *device, width_, height_);
    RenPipelineManager::SetPipelineOffer(&OfferFramePipelines);
    RenPipelineManager& manager = RenPipelineManager::Instance();
    ASSERT_EQ(manager.GetPipelineCount(), 3);
    RenderDevice& renderer = RenderDevice::Instance();
    const auto frame = [&](RenPipeline& pipeline, bool read) {
        device->BeginScene();
        pipeline.AddScene(&picture.scene);
        pipeline.Render();
        gltest::Image pixels = read ? ReadBack() : gltest::Image{};
        device->EndScene();
        return pixels;
    };
    for (int index = 0; index < 3; ++index) {
        manager.Select(index);
        RenPipeline& pipeline = *manager.GetPipeline(index);
        SCOPED_TRACE(pipeline.GetName());
        const gltest::Image before = frame(pipeline, true);
        EXPECT_TRUE(renderer.Present());
        picture.drawer.midFrame = [&] { control->InjectLoss(1); };
        frame(pipeline, false);
        EXPECT_FALSE(picture.drawer.midFrame) << "the loss was injected";
        int presents = 0;
        while (!renderer.Present() && ++presents < 10) {
        }
        EXPECT_GT(presents, 0) << "the loss was seen";
        EXPECT_LT(presents, 10) << "the device came back";
        ExpectPicture(frame(pipeline, true), before, pipeline.GetName() + " after a loss", 0);
        EXPECT_TRUE(renderer.Present());
    }
}

TEST_F(GlBackBufferPipelineTest, ShadowedPointLightLightsOnlyOutsideItsVolume) {
    if (IsSkipped()) return;
    ASSERT_EQ(device->BeginScene(), kOk);
    PictureScene picture(*this, *device, width_, height_, false);

    // Without the main light in the scene only the lamp lights the floor; with it, the main
    // light's pass overwrites the ambient floor first.
    gltest::Image lampOnly = Filled(0xFFA07050), both = Filled(kBothLit);
    for (uint32_t y = 0; y < height_; ++y)
        for (uint32_t x = 160; x < 400; ++x) {
            lampOnly[y * width_ + x] = kAmbient;
            both[y * width_ + x] = kSunLit;
        }
    RenPipelineSM1Old sm1;
    RenPipelineSM15 sm15;
    RenPipelineSM2 sm2;
    for (bool sunInScene : {false, true}) {
        if (sunInScene) picture.sun.AddToScene(&picture.scene);
        for (RenPipeline* pipeline :
             {static_cast<RenPipeline*>(&sm1), static_cast<RenPipeline*>(&sm15),
              static_cast<RenPipeline*>(&sm2)}) {
            const std::string name =
                pipeline->GetName() + (sunInScene ? " main and point light" : " point light");
            SCOPED_TRACE(name);
            ASSERT_TRUE(pipeline->IsSupported());
            pipeline->Activate();
            pipeline->AddScene(&picture.scene);
            pipeline->Render();
            // The shader-model-2 pipeline drew into its float scene target and copied it out.
            if (pipeline == &sm2) {
                EXPECT_EQ(sm2.GetFallbackFrames(), 0);
            }
            pipeline->Deactivate();
            ExpectPicture(ReadBack(), sunInScene ? both : lampOnly, name, 1);
        }
    }
}

}  // namespace
