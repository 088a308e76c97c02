// Full-screen effects drawn by the OpenGL backend (EGL, without a display), each against a picture
// the test computes: the copy is the identity, a distortion target cleared to "no offset" leaves
// the picture as it was, and the blur weighs its four taps and mixes in its tint as its program
// says, and darkening rewrites only the pixels whose stencil count is above 0.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/post/PostProcessDistortion.h"
#include "render/post/PostProcessFilters.h"
#include "render/post/PostProcessManager.h"
#include "render/post/PostProcessShadows.h"
#include "render/scene/RenLight.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenRTManager.h"
#include "tests/platform/gfx/GlTestSupport.h"
#include "tests/support/DataRootGuard.h"

using namespace gfx;

namespace {

// Four colour blocks, so that a picture moved or mixed by a texel shows.
constexpr uint32_t kBlocks[4] = {0xFF2040C0, 0xFFE08020, 0xFF30A050, 0xFFF0F0F0};

class GLPostTest : public gltest::GlDeviceTest {
protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        device = nullptr;
        gfx::SetSystemFactory([this] { return system; });
        RenderSettingsHooks settings;
        settings.forcedFSAA = [] { return 1; };
        settings.distort = [] { return 1; };
        SetRenderSettingsHooks(settings);
        RenderDevice::SetTargetManagerHooks([] { RenRTManager::Instance()->CreateTargets(); },
                                            [] {
                                                if (RenRTManager* m = RenRTManager::Existing()) m->ReleaseAll();
                                            });
        CreateFixedRenderObjects();
        RenderDevice& renderDevice = RenderDevice::Instance();
        ASSERT_TRUE(renderDevice.CreateD3D());
        renderDevice.CreateForWindow(reinterpret_cast<WindowHandle>(0x5A5A));
        if (!renderDevice.GetDevice()) {
            if (gltest::InCi()) FAIL() << "the OpenGL backend made no device";
            GTEST_SKIP() << "the OpenGL backend made no device here";
        }
        device = Ref<Device>(renderDevice.GetDevice());
        Ref<Surface> back;
        ASSERT_EQ(device->GetBackBuffer(0, back), kOk);
        width_ = back->GetDesc().width;
        height_ = back->GetDesc().height;
        ASSERT_NE(PostProcessManager::Instance().GetSourceTargetA(), nullptr);
        ASSERT_EQ(device->BeginScene(), kOk);
    }

    void TearDown() override {
        PostProcessManager::DestroyInstance();
        device = nullptr;
        RenderDevice::DestroyInstance();
        RenRTManager::DestroyInstance();
        RenderDevice::SetTargetManagerHooks(nullptr, nullptr);
        DestroyFixedRenderObjects();
        SetRenderSettingsHooks({});
        gfx::SetSystemFactory(nullptr);
        GlDeviceTest::TearDown();
    }

    // The four blocks as quadrants of the back buffer, drawn without programs.
    void DrawBlocks() {
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetRenderState(kRsLighting, 0);
        device->SetRenderState(kRsCullMode, kCullNone);
        device->SetRenderState(kRsZEnable, 0);
        device->SetRenderState(kRsAlphaBlendEnable, 0);
        device->SetRenderState(kRsStencilEnable, 0);
        device->SetTexture(0, nullptr);
        device->SetFVF(gltest::kTVertexFvf);
        const float w = float(width_), h = float(height_);
        Quad(0, 0, w / 2, h / 2, kBlocks[0]);
        Quad(w / 2, 0, w, h / 2, kBlocks[1]);
        Quad(0, h / 2, w / 2, h, kBlocks[2]);
        Quad(w / 2, h / 2, w, h, kBlocks[3]);
    }
    void Run(PostProcessEffect& effect, int list) {
        PostProcessManager& manager = PostProcessManager::Instance();
        manager.AddEffect(&effect, list);
        manager.Apply(list);
        manager.GetList(list).clear();
    }

    DataRootGuard m_Root{std::string(ENGINE_SOURCE_DIR) + "/data"};
};

TEST_F(GLPostTest, TheCopyIsTheIdentity) {
    DrawBlocks();
    const gltest::Image before = ReadBack();
    PostProcessEffectCopy copy;
    Run(copy, PostProcessManager::kFinal);
    ExpectPicture(ReadBack(), before, "post copy", 1);
}

TEST_F(GLPostTest, AClearedDistortionTargetLeavesThePictureAsItWas) {
    PostProcessEffectDistort distortion(false);
    PostProcessManager& manager = PostProcessManager::Instance();
    ASSERT_NE(manager.GetDistortionTarget(), nullptr);
    DrawBlocks();
    const gltest::Image before = ReadBack();
    manager.BeginDistortion();
    device->Clear(0, nullptr, kClearTarget, 0x007F7F00u, 1.0f, 0);
    manager.EndDistortion();
    ExpectPicture(ReadBack(), before, "post distortion target apart", 1);
    Run(distortion, PostProcessManager::kDistortion);
    ExpectPicture(ReadBack(), before, "post cleared distortion", 1);
}

TEST_F(GLPostTest, TheBlurWeighsItsFourTapsAndMixesInItsTint) {
    PostProcessEffectBlur blur;
    // Weights that do not add up to 1 show that all four taps are weighed: 0.5 + 3 x 0.1.
    blur.centreWeights = Vec4{0.5f, 0.5f, 0.5f, 0.5f};
    blur.sideWeights = Vec4{0.1f, 0.1f, 0.1f, 0.1f};
    blur.colour = Vec4{1.0f, 0.0f, 0.0f, 0.25f};
    DrawBlocks();
    Run(blur, PostProcessManager::kFinal);
    const gltest::Image after = ReadBack();
    // Away from the blocks' edges (the taps reach 0.002 of the screen) every tap reads one block.
    auto expected = [&](uint32_t block) {
        uint32_t out = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const int shift = 16 - 8 * c;
            const float value = float((block >> shift) & 0xFF) / 255.0f * 0.8f;
            const float tint = c == 0 ? 1.0f : 0.0f;
            const float mixed = value + (tint - value) * 0.25f;
            out |= uint32_t(std::lround(mixed * 255.0f)) << shift;
        }
        return out;
    };
    const uint32_t points[4][2] = {{width_ / 4, height_ / 4},
                                   {3 * width_ / 4, height_ / 4},
                                   {width_ / 4, 3 * height_ / 4},
                                   {3 * width_ / 4, 3 * height_ / 4}};
    for (int b = 0; b < 4; ++b) {
        const uint32_t actual = after[size_t(points[b][1]) * width_ + points[b][0]];
        const uint32_t want = expected(kBlocks[b]);
        for (int c = 0; c < 3; ++c) {
            const int shift = 16 - 8 * c;
            EXPECT_NEAR(int((actual >> shift) & 0xFF), int((want >> shift) & 0xFF), 2)
                << "block " << b << " channel " << c << ": " << std::hex << actual << " instead of " << want;
        }
    }
}

TEST_F(GLPostTest, DarkeningLeavesStencilZeroPixelsAndKeepsTheAmbientShareOfTheOthers) {
    PostProcessEffectDarkenShadows darken;
    // Ambient 0.2 and diffuse 0.6: shadowed pixels keep a quarter of the scene.
    RenLight light(RenLight::kDirectional, Vec3{0, 0, 1}, Vec3{}, 100.0f, 0.0f, Vec4{0.2f, 0.2f, 0.2f, 1},
                   Vec4{0.6f, 0.6f, 0.6f, 1}, Vec4{1, 1, 1, 1}, true);
    CurrentLight = &light;
    DrawBlocks();
    const gltest::Image before = ReadBack();
    // The stencil counts of a shadow: 1 in the left half's middle band, 0 elsewhere.
    device->Clear(0, nullptr, kClearStencil, 0, 1.0f, 0);
    const Rect band{0, int32_t(height_ / 4), int32_t(width_ / 2), int32_t(3 * height_ / 4)};
    device->Clear(1, &band, kClearStencil, 0, 1.0f, 1);
    Run(darken, PostProcessManager::kShadows);
    CurrentLight = nullptr;
    gltest::Image expected = before;
    for (uint32_t y = height_ / 4; y < 3 * height_ / 4; ++y)
        for (uint32_t x = 0; x < width_ / 2; ++x) {
            uint32_t& p = expected[size_t(y) * width_ + x];
            uint32_t out = 0xFF000000u;
            for (int shift : {16, 8, 0}) out |= uint32_t(std::lround(float((p >> shift) & 0xFF) * 0.25f)) << shift;
            p = out;
        }
    ExpectPicture(ReadBack(), expected, "post darkening", 2);
}

}  // namespace
