// Full-screen effects drawn by the OpenGL backend (EGL, without a display), each against a picture
// the test computes: the copy is the identity, a distortion target cleared to "no offset" leaves
// the picture as it was, the blur weighs its four taps and mixes in its tint as its program says,
// darkening rewrites only the pixels whose stencil count is above 0, soft shadows darken by a
// model of their half-size blur (and by the blur target as it was left when they blur 0 times),
// the plain shadow forms draw the same picture with and without anti-aliasing, the hit mixes the
// picture towards its blurred copy, and the glow chain matches a model of its blur-down and
// blend-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "render/device/RenBuffers.h"
#include "render/device/RenderDevice.h"
#include "render/device/ShaderPrograms.h"
#include "render/device/RenderSettings.h"
#include "render/post/PostProcessDistortion.h"
#include "render/post/PostProcessFilters.h"
#include "render/post/PostProcessGlow.h"
#include "render/post/PostProcessManager.h"
#include "render/post/PostProcessShadows.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenRTManager.h"
#include "render/textures/RenTexRenderTarget.h"
#include "tests/render/GlRenderDeviceTest.h"
#include "tests/support/DataRootGuard.h"

using namespace gfx;

namespace {

// A value in 0 to 1 as an 8-bit target keeps it.
float Stored(float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f; }

// Four colour blocks, so that a picture moved or mixed by a texel shows.
constexpr uint32_t kBlocks[4] = {0xFF2040C0, 0xFFE08020, 0xFF30A050, 0xFFF0F0F0};

class GLPostTest : public gltest::GlRenderDeviceTest {
protected:
    RenderSettingsHooks Settings() const override {
        RenderSettingsHooks settings;
        settings.forcedFSAA = [this] { return fsaa_; };
        settings.distort = [] { return 1; };
        settings.shadows = [this] { return shadows_; };
        return settings;
    }
    void BeforeDevice() override {
        RenderDevice::SetTargetManagerHooks([] { RenRTManager::Instance()->CreateTargets(); },
                                            [] {
                                                if (RenRTManager* m = RenRTManager::Existing()) m->ReleaseAll();
                                            });
    }

    void SetUp() override {
        GlRenderDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NE(PostProcessManager::Instance().GetSourceTargetA(), nullptr);
        ASSERT_EQ(device->BeginScene(), kOk);
    }

    void TearDown() override {
        PostProcessManager::DestroyInstance();
        RenAtmosphere::DestroyInstance();
        CurrentLight = nullptr;
        GlRenderDeviceTest::TearDown();
    }
    void AfterDevice() override {
        RenRTManager::DestroyInstance();
        RenderDevice::SetTargetManagerHooks(nullptr, nullptr);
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
        // These draws went past the bindings the renderer remembers (and one drawn from memory
        // unbinds stream 0): forget them, as the start of every frame does.
        RenVertexBuffer::ForgetCurrent();
        RenIndexBuffer::ForgetCurrent();
        RenVertexShader::ForgetCurrent();
        RenPixelShader::ForgetCurrent();
    }
    void Run(PostProcessEffect& effect, int list) {
        PostProcessManager& manager = PostProcessManager::Instance();
        manager.AddEffect(&effect, list);
        manager.Apply(list);
        manager.GetList(list).clear();
    }

    DataRootGuard m_Root{std::string(ENGINE_SOURCE_DIR) + "/data"};
    // "ForcedFSAA": 1 off, 2 on.
    int32_t fsaa_ = 1;
    // "Shadows": 1 is a setting with the main light's shadow atlas.
    int32_t shadows_ = 2;
};

TEST_F(GLPostTest, TheCopyIsTheIdentity) {
    DrawBlocks();
    const gltest::Image before = ReadBack();
    PostProcessEffectCopy copy;
    Run(copy, PostProcessManager::kFinal);
    ExpectPicture(ReadBack(), before, "post copy", 1);
}

// Both forms: the shader-model-1 form reads the scene through the bump matrix from a start moved
// up and to the left by the strength, which the no-offset value must take back exactly (not by a
// strength's width of the screen).
TEST_F(GLPostTest, AClearedDistortionTargetLeavesThePictureAsItWas) {
    for (const bool shaderModel1 : {false, true}) {
        SCOPED_TRACE(shaderModel1 ? "shader model 1" : "shader model 1.5");
        PostProcessEffectDistort distortion(shaderModel1);
        PostProcessManager& manager = PostProcessManager::Instance();
        ASSERT_NE(manager.GetDistortionTarget(), nullptr);
        DrawBlocks();
        const gltest::Image before = ReadBack();
        manager.BeginDistortion();
        device->Clear(0, nullptr, kClearTarget, 0x007F7F00u, 1.0f, 0);
        manager.EndDistortion();
        ExpectPicture(ReadBack(), before, "post distortion target apart", 1);
        Run(distortion, PostProcessManager::kDistortion);
        ExpectPicture(ReadBack(), before, std::string("post cleared distortion") + (shaderModel1 ? " sm1" : ""), 1);
    }
}

// A distortion that pushes the read past the picture's edge takes the edge, whatever addressing
// the glow left on the stages (it wraps): a wrapped read shows the far side's colour in the
// first rows, which in a high-resolution picture are the middle of the whole picture.
TEST_F(GLPostTest, ADistortionPastThePicturesEdgeReadsTheEdge) {
    for (const bool shaderModel1 : {false, true}) {
        SCOPED_TRACE(shaderModel1 ? "shader model 1" : "shader model 1.5");
        PostProcessEffectDistort distortion(shaderModel1);
        PostProcessManager& manager = PostProcessManager::Instance();
        for (uint32_t stage = 0; stage < 2; ++stage)
            for (uint32_t state : {kSampAddressU, kSampAddressV}) device->SetSamplerState(stage, state, kTAddressWrap);
        DrawBlocks();
        manager.BeginDistortion();
        device->Clear(0, nullptr, kClearTarget, 0x00000000u, 1.0f, 0);  // every read pushed up and left
        manager.EndDistortion();
        Run(distortion, PostProcessManager::kDistortion);
        const gltest::Image after = ReadBack();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(after[static_cast<size_t>(y) * width_ + x] & 0xFFFFFFu, kBlocks[0] & 0xFFFFFFu)
                    << "pixel " << x << ", " << y;
    }
}

// A pass that bends a rectangle of the picture: measured, the effect draws over that rectangle
// alone and the picture is the one the whole-screen pass gives; a pass that bends nothing
// measures empty, and the effect then asks for no copy and leaves the picture as it was.
TEST_F(GLPostTest, AMeasuredDistortionDrawsOnlyWhereThePassBentThePicture) {
    const Rect bent{int32_t(width_) / 4, int32_t(height_) / 4 + 3, int32_t(width_) / 2 + 5, int32_t(height_) / 2 + 7};
    for (const bool shaderModel1 : {false, true}) {
        SCOPED_TRACE(shaderModel1 ? "shader model 1" : "shader model 1.5");
        PostProcessEffectDistort distortion(shaderModel1);
        PostProcessManager& manager = PostProcessManager::Instance();
        const auto frame = [&](int measure, bool bend) {
            manager.SetMeasuresPasses(measure);
            DrawBlocks();
            manager.BeginDistortion();
            device->Clear(0, nullptr, kClearTarget, 0x007F7F00u, 1.0f, 0);
            // Offsets right and down, across the blocks' borders.
            if (bend) device->Clear(1, &bent, kClearTarget, 0x00FFC000u, 1.0f, 0);
            manager.EndDistortion();
            Run(distortion, PostProcessManager::kDistortion);
            return ReadBack();
        };
        const gltest::Image whole = frame(0, true);
        EXPECT_FALSE(manager.GetDistortionArea().known);
        const gltest::Image measured = frame(1, true);
        const PostProcessManager::ChangedArea area = manager.GetDistortionArea();
        ASSERT_TRUE(area.known);
        EXPECT_EQ(std::vector<int32_t>({area.rect.left, area.rect.top, area.rect.right, area.rect.bottom}),
                  std::vector<int32_t>({bent.left, bent.top, bent.right, bent.bottom}));
        ExpectPicture(measured, whole, std::string("post measured distortion") + (shaderModel1 ? " sm1" : ""), 1);
        // The bend shows: the measurement did not leave the rectangle out.
        DrawBlocks();
        EXPECT_NE(measured, ReadBack());

        const gltest::Image unbent = frame(1, false);
        ASSERT_TRUE(manager.GetDistortionArea().known);
        EXPECT_TRUE(manager.GetDistortionArea().Empty());
        EXPECT_FALSE(distortion.ReadsSource());
        DrawBlocks();
        ExpectPicture(unbent, ReadBack(), std::string("post unbent distortion") + (shaderModel1 ? " sm1" : ""), 0);
        manager.SetMeasuresPasses(-1);
    }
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

// ---- Soft shadows -------------------------------------------------------------------------------

// The soft shadows' light, ambient 0.2 and diffuse 0.6: a fully shadowed pixel loses the diffuse
// share 0.75 of its colour. The blur weighs the centre 0.5 and each side 0.25 (a mask that is 1
// all round stays 1) and taps one half-size texel away, so every tap reads a texel's centre.
class GLSoftShadowTest : public GLPostTest {
protected:
    void SetUp() override {
        GLPostTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RenAtmosphere& atmosphere = RenAtmosphere::Instance();
        atmosphere.m_MainLight = &light_;
        atmosphere.m_CentreWeight = 0.5f;
        atmosphere.m_SideWeight = 0.25f;
        atmosphere.m_TexelOffset = 1.0f;
        // The square's edges fall on multiples of 4, so the pixel pairs the half-size blur reads
        // as one texel always agree.
        x0_ = (width_ / 4) & ~3u;
        x1_ = (3 * width_ / 4) & ~3u;
        y0_ = (height_ / 4) & ~3u;
        y1_ = (3 * height_ / 4) & ~3u;
        ASSERT_EQ(width_ % 2, 0u);
        ASSERT_EQ(height_ % 2, 0u);
    }

    // The scene, and the shadow volumes' stencil counts: 1 in the middle square, 0 elsewhere.
    void DrawScene() {
        DrawBlocks();
        device->Clear(0, nullptr, kClearStencil, 0, 1.0f, 0);
        const Rect square{int32_t(x0_), int32_t(y0_), int32_t(x1_), int32_t(y1_)};
        device->Clear(1, &square, kClearStencil, 0, 1.0f, 1);
    }

    // Runs the effect from list 0 in the states the pipelines leave for the post-processing.
    gltest::Image RunShadows(PostProcessEffect& effect) {
        PostProcessStateBlock().Apply();
        Run(effect, PostProcessManager::kShadows);
        return ReadBack();
    }

    // The picture darkened by a mask at full size (1 in full shadow).
    gltest::Image Darkened(const gltest::Image& scene, const std::vector<float>& shadow) const {
        gltest::Image out(scene.size());
        for (size_t i = 0; i < scene.size(); ++i) {
            uint32_t p = 0xFF000000u;
            for (int shift : {16, 8, 0}) {
                const float c = float((scene[i] >> shift) & 0xFF) * (1.0f - 0.75f * shadow[i]);
                p |= uint32_t(std::lround(c)) << shift;
            }
            out[i] = p;
        }
        return out;
    }

    // The blurred mask as the effect computes it: the square halved, `iterations` times a pass
    // across and a pass down (each rounded to the 8-bit target, the taps wrapping as the
    // samplers do), then read back at full size between the four nearest texels.
    std::vector<float> BlurredMask(int iterations) const {
        const int w = int(width_ / 2), h = int(height_ / 2);
        auto at = [&](const std::vector<float>& m, int x, int y) {
            return m[size_t((y + h) % h) * w + size_t((x + w) % w)];
        };
        std::vector<float> mask(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mask[size_t(y) * w + x] = 2u * x >= x0_ && 2u * x < x1_ && 2u * y >= y0_ && 2u * y < y1_ ? 1.0f : 0.0f;
        auto pass = [&](const std::vector<float>& in, int dx, int dy) {
            std::vector<float> out(in.size());
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const float v = 0.5f * at(in, x, y) + 0.25f * (at(in, x - dx, y - dy) + at(in, x + dx, y + dy));
                    out[size_t(y) * w + x] = Stored(v);
                }
            return out;
        };
        for (int i = 0; i < iterations; ++i) mask = pass(pass(mask, 1, 0), 0, 1);
        std::vector<float> full(size_t(width_) * height_);
        for (uint32_t y = 0; y < height_; ++y)
            for (uint32_t x = 0; x < width_; ++x) {
                // The full-size pixel's centre in half-size texels, from the first texel's centre.
                const float tx = float(x) / 2.0f - 0.25f, ty = float(y) / 2.0f - 0.25f;
                const int ix = int(std::floor(tx)), iy = int(std::floor(ty));
                const float fx = tx - float(ix), fy = ty - float(iy);
                const float top = at(mask, ix, iy) * (1 - fx) + at(mask, ix + 1, iy) * fx;
                const float bottom = at(mask, ix, iy + 1) * (1 - fx) + at(mask, ix + 1, iy + 1) * fx;
                full[size_t(y) * width_ + x] = top * (1 - fy) + bottom * fy;
            }
        return full;
    }

    RenLight light_{RenLight::kDirectional, Vec3{0, 0, 1}, Vec3{}, 100.0f, 0.0f, Vec4{0.2f, 0.2f, 0.2f, 1},
                    Vec4{0.6f, 0.6f, 0.6f, 1}, Vec4{1, 1, 1, 1}, true};
    uint32_t x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0;
};

TEST_F(GLSoftShadowTest, TwoIterationsDarkenByTheBlurredSquareWithAndWithoutAntiAliasing) {
    for (int32_t fsaa : {1, 2}) {
        SCOPED_TRACE(fsaa == 2 ? "ForcedFSAA 2" : "ForcedFSAA 1");
        fsaa_ = fsaa;
        RenAtmosphere::Instance().m_BlurIterations = 2;
        PostProcessEffectSoftShadows soft;
        DrawScene();
        const gltest::Image scene = ReadBack();
        ExpectPicture(RunShadows(soft), Darkened(scene, BlurredMask(2)),
                      fsaa == 2 ? "post soft shadows 2 fsaa" : "post soft shadows 2", 3);
    }
}

TEST_F(GLSoftShadowTest, NoIterationsDrawNoBlurAndDarkenByTheBlurTargetAsItWasLeft) {
    // Every free half-size target holds the same grey, so whichever the effect takes as its blur
    // target darkens the whole picture evenly: the square's mask never reaches it.
    RenRTManager& targets = *RenRTManager::Instance();
    std::vector<RenTargetHandle*> held;
    while (RenTargetHandle* handle = targets.AcquireTemp(kTargetFull + 1, kTargetBackBufferFormat))
        held.push_back(handle);
    ASSERT_GE(held.size(), 2u);
    for (RenTargetHandle* handle : held) {
        handle->SetAsRenderTarget();
        device->Clear(0, nullptr, kClearTarget, 0x80808080u, 1.0f, 0);
        handle->Release();
    }
    RenderDevice::Instance().RestoreBackBuffer();
    RenAtmosphere::Instance().m_BlurIterations = 0;
    PostProcessEffectSoftShadows soft;
    DrawScene();
    const gltest::Image scene = ReadBack();
    ExpectPicture(RunShadows(soft), Darkened(scene, std::vector<float>(scene.size(), Stored(128.0f / 255.0f))),
                  "post soft shadows 0", 2);
}

TEST_F(GLSoftShadowTest, ThePlainFormsGiveTheSamePictureWithAndWithoutAntiAliasing) {
    RenAtmosphere::Instance().m_BlurIterations = 2;
    struct Case {
        const char* name;
        bool soft, atlas;
    };
    const Case cases[] = {{"darken", false, false},
                          {"darken atlas", false, true},
                          {"soft", true, false},
                          {"soft atlas", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shadows_ = c.atlas ? 1 : 2;
        CurrentLight = &light_;
        gltest::Image pictures[2];
        for (int32_t fsaa : {1, 2}) {
            fsaa_ = fsaa;
            std::unique_ptr<PostProcessEffect> effect;
            if (c.soft)
                effect = std::make_unique<PostProcessEffectSoftShadows>();
            else
                effect = std::make_unique<PostProcessEffectDarkenShadows>();
            DrawScene();
            if (c.atlas) {
                // The atlas: light reaches everywhere (alpha 1) but for a band of part shadow
                // across the middle, which the stencil square crosses.
                PostProcessManager& manager = PostProcessManager::Instance();
                manager.BeginShadowAtlas();
                ASSERT_NE(manager.GetShadowAtlas(), nullptr);
                device->Clear(0, nullptr, kClearTarget, 0xFFFFFFFFu, 1.0f, 0);
                const Rect band{0, int32_t(3 * height_ / 8), int32_t(width_), int32_t(5 * height_ / 8)};
                device->Clear(1, &band, kClearTarget, 0x40FFFFFFu, 1.0f, 0);
                manager.EndShadowAtlas();
            }
            pictures[fsaa - 1] = RunShadows(*effect);
        }
        ExpectPicture(pictures[1], pictures[0], std::string("post shadows fsaa ") + c.name, 1);
    }
    shadows_ = 2;
}

// ---- The hit ------------------------------------------------------------------------------------

TEST_F(GLPostTest, TheHitMixesThePictureTowardsItsBlurredCopyAndAddsNoTextureOutsideTheTwelve) {
    // Taps half a screen away: each quadrant's centre reads the centres of the quadrant below or
    // above it (the centre tap of stage 1) and of the diagonal one (stages 2 and 3), all flat.
    PostProcessEffectHit hit(0.5f);
    hit.SetBlurAmount(0.6f);  // centre 0.4, each of the three others 0.2
    hit.SetIntensity(0.5f);
    const uint32_t points[4][2] = {{width_ / 4, height_ / 4},
                                   {3 * width_ / 4, height_ / 4},
                                   {width_ / 4, 3 * height_ / 4},
                                   {3 * width_ / 4, 3 * height_ / 4}};
    auto channel = [](uint32_t p, int shift) { return float((p >> shift) & 0xFF); };
    for (int32_t index : {-1, 12}) {
        SCOPED_TRACE(index);
        hit.SetTextureIndex(index);
        DrawBlocks();
        Run(hit, PostProcessManager::kFinal);
        const gltest::Image after = ReadBack();
        for (int q = 0; q < 4; ++q) {
            const int across = q ^ 2, diagonal = q ^ 3;
            const uint32_t actual = after[size_t(points[q][1]) * width_ + points[q][0]];
            for (int shift : {16, 8, 0}) {
                const float scene = channel(kBlocks[q], shift);
                const float blurred = std::round(0.4f * scene + 0.2f * channel(kBlocks[across], shift) +
                                                 0.4f * channel(kBlocks[diagonal], shift));
                const float want = scene + (blurred - scene) * 0.5f;
                EXPECT_NEAR(channel(actual, shift), want, 2.0f)
                    << "quadrant " << q << " shift " << shift << ": " << std::hex << actual;
            }
        }
    }
}

// The hit texture lies over the whole screen, and a tiled picture reads each tile's piece of it:
// the first texture's flash along the top rim shows over the first rows of the whole screen and
// of a top tile, and not over the first rows of a tile lower down (which once showed the whole
// rim again at the top of every tile).
TEST_F(GLPostTest, ATiledPictureReadsEachTilesPieceOfTheHitTexture) {
    PostProcessEffectHit hit(0.0f);
    hit.SetBlurAmount(0.0f);
    hit.SetIntensity(1.0f);
    // Just left of the middle, on the first row, with no hit texture and then with the first.
    auto red = [&] {
        DrawBlocks();
        Run(hit, PostProcessManager::kFinal);
        const uint32_t pixel = ReadBack()[size_t(1) * width_ + width_ / 2 - 2];
        return float((pixel >> 16) & 0xFF);
    };
    hit.SetTextureIndex(-1);
    const float beneath = red();
    hit.SetTextureIndex(0);
    const struct {
        int tiles, column, row;
        bool flash;
    } cases[] = {{1, 0, 0, true}, {4, 1, 0, true}, {4, 2, 0, true}, {4, 1, 2, false}, {4, 2, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tiles << " tiles, column " << c.column << ", row " << c.row);
        PostProcessEffectHit::SetPictureTile(c.tiles, c.column, c.row);
        if (c.flash)
            EXPECT_GT(red(), beneath + 100.0f);
        else
            EXPECT_NEAR(red(), beneath, 3.0f);
    }
    PostProcessEffectHit::SetPictureTile(1, 0, 0);
}

// ---- The glow chain -----------------------------------------------------------------------------

// A picture of four float channels (r, g, b, a in 0 to 1), as a target holds it.
struct Plane {
    int w = 0, h = 0;
    std::vector<std::array<float, 4>> px;
    Plane(int width, int height) : w(width), h(height), px(size_t(width) * height) {}
    std::array<float, 4>& at(int x, int y) { return px[size_t(y) * w + x]; }
    const std::array<float, 4>& at(int x, int y) const { return px[size_t(y) * w + x]; }
    // Bilinear at (x, y) in texels (texel i's centre at i + 0.5), the edges clamped.
    std::array<float, 4> Sample(float x, float y) const {
        const float sx = x - 0.5f, sy = y - 0.5f;
        const int ix = int(std::floor(sx)), iy = int(std::floor(sy));
        const float fx = sx - float(ix), fy = sy - float(iy);
        auto texel = [&](int tx, int ty) { return at(std::clamp(tx, 0, w - 1), std::clamp(ty, 0, h - 1)); };
        std::array<float, 4> out{};
        for (int c = 0; c < 4; ++c)
            out[size_t(c)] = (texel(ix, iy)[c] * (1 - fx) + texel(ix + 1, iy)[c] * fx) * (1 - fy) +
                             (texel(ix, iy + 1)[c] * (1 - fx) + texel(ix + 1, iy + 1)[c] * fx) * fy;
        return out;
    }
};


// The glow as its programs compute it: each chain level (half the size of the one above) weighs
// three taps two source texels apart, across on even levels and down on odd ones, the first level
// weighing the colour by the glow's alpha; then from the coarsest level up each level,
// read between its four nearest texels at twice its size, is added with its weight onto the level
// above, and level 0 onto the picture.
Plane GlowModel(const Plane& glow, const Plane& scene, int levels, float b0, float b1, const float* weights) {
    std::vector<Plane> chain;
    for (int i = 0; i < levels; ++i) {
        const Plane& source = i == 0 ? glow : chain.back();
        Plane level(source.w / 2, source.h / 2);
        const float dx = i % 2 == 0 ? 2.0f : 0.0f, dy = i % 2 == 0 ? 0.0f : 2.0f;
        for (int y = 0; y < level.h; ++y)
            for (int x = 0; x < level.w; ++x) {
                const float sx = 2.0f * float(x) + 1.0f, sy = 2.0f * float(y) + 1.0f;
                const auto c = source.Sample(sx, sy);
                const auto p = source.Sample(sx + dx, sy + dy), m = source.Sample(sx - dx, sy - dy);
                std::array<float, 4> sum{};
                for (size_t k = 0; k < 4; ++k) sum[k] = c[k] * b0 + (p[k] + m[k]) * b1;
                // The first level weighs the colour by the glow's alpha and keeps no alpha; the
                // later ones keep the sum.
                for (size_t k = 0; k < 3; ++k) level.at(x, y)[k] = Stored(i == 0 ? sum[k] * sum[3] : sum[k]);
                level.at(x, y)[3] = Stored(i == 0 ? 0.0f : sum[3]);
            }
        chain.push_back(std::move(level));
    }
    Plane out = scene;
    // Each level is divided by the weight of the finer one it is added to, so that it reaches the
    // screen with its own weight.
    std::vector<float> weight(static_cast<size_t>(levels));
    for (int j = 0; j < levels; ++j)
        weight[size_t(j)] = weights[std::min(j, 9)] / (j > 0 ? weights[std::min(j - 1, 9)] : 1.0f);
    for (int j = levels; j-- > 0;) {
        Plane& target = j > 0 ? chain[size_t(j - 1)] : out;
        const Plane& level = chain[size_t(j)];
        for (int y = 0; y < target.h; ++y)
            for (int x = 0; x < target.w; ++x) {
                const auto v = level.Sample((float(x) + 0.5f) / 2.0f, (float(y) + 0.5f) / 2.0f);
                std::array<float, 4>& d = target.at(x, y);
                for (size_t k = 0; k < 3; ++k) d[k] = Stored(d[k] + v[k] * weight[size_t(j)]);
                d[3] = Stored(d[3] + 0.3f);
            }
    }
    return out;
}

Plane ToPlane(const gltest::Image& image, int w, int h) {
    Plane plane(w, h);
    constexpr int kChannel[4] = {2, 1, 0, 3};  // r, g, b, a in an A8R8G8B8 value
    for (size_t i = 0; i < image.size(); ++i)
        for (size_t c = 0; c < 4; ++c) plane.px[i][c] = float(gltest::Channel(image[i], kChannel[c])) / 255.0f;
    return plane;
}

gltest::Image ToImage(const Plane& plane) {
    gltest::Image image(plane.px.size());
    for (size_t i = 0; i < image.size(); ++i) {
        const auto& p = plane.px[i];
        auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        image[i] = gltest::Argb(byte(p[3]), byte(p[0]), byte(p[1]), byte(p[2]));
    }
    return image;
}

// A screen whose sides halve evenly down the whole chain.
// The glow measured against the glow drawn whole: a glowing square (its pixels counted in the
// stencil) takes its glow colour and bleeds its glow alike, and a glow target left clear draws
// nothing measured, the picture as the whole glow leaves it, which is the scene's.
TEST_F(GLPostTest, AMeasuredGlowShowsWhereItemsGlowAndDrawsNothingWhereNoneDoes) {
    PostProcessEffectAlphaGlow glow;
    PostProcessManager& manager = PostProcessManager::Instance();
    const Rect square{int32_t(width_) / 8 + 3, int32_t(height_) / 8 + 1, int32_t(width_) / 2 - 5, int32_t(height_) / 2 + 2};
    DrawBlocks();
    const gltest::Image scene = ReadBack();
    for (const bool glows : {true, false}) {
        SCOPED_TRACE(glows ? "a glowing square" : "nothing glows");
        bool drewNothing = false;
        const auto frame = [&](int measure) {
            manager.SetMeasuresPasses(measure);
            DrawBlocks();
            manager.BeginGlow();
            ASSERT_NE(manager.GetGlowTarget(), nullptr);
            device->Clear(0, nullptr, kClearTarget | kClearStencil, 0, 1.0f, 0);
            if (glows) device->Clear(1, &square, kClearTarget | kClearStencil, 0x80402010u, 1.0f, 1);
            drewNothing = glow.MeasureGlowTarget(true);
            glow.ProcessGlowTarget();
            manager.EndGlow();
            Run(glow, PostProcessManager::kGlow);
        };
        frame(0);
        EXPECT_FALSE(drewNothing);
        const gltest::Image whole = ReadBack();
        frame(1);
        EXPECT_EQ(drewNothing, !glows);
        const gltest::Image measured = ReadBack();
        ExpectPicture(measured, whole, std::string("post measured glow") + (glows ? "" : " none"), 1);
        if (glows)
            EXPECT_NE(measured, scene);
        else
            ExpectPicture(measured, scene, "post measured glow scene", 0);
    }
    manager.SetMeasuresPasses(-1);
}

class GLGlowTest : public GLPostTest {
protected:
    std::string DisplayMode() const override { return "1024 768 60 X8R8G8B8"; }
};

TEST_F(GLGlowTest, TheChainMatchesItsModelOfBlurDownAndBlendUp) {
    PostProcessEffectAlphaGlow glow;
    const int levels = int(glow.GetLevelCount());
    ASSERT_GT(levels, 1);
    ASSERT_EQ(width_ % (1u << levels), 0u);
    ASSERT_EQ(height_ % (1u << levels), 0u);
    // Blur weights that add up to 1 and level weights of 1: the chain's rounding stays within a
    // few steps (weights that differ by level multiply the roundings of the coarse levels up; the
    // weights' arithmetic has tests of its own).
    glow.SetBlurWeight(0, 0.5f);
    glow.SetBlurWeight(1, 0.25f);
    float weights[GlowFactors::kLevelWeights];
    for (int i = 0; i < GlowFactors::kLevelWeights; ++i) glow.SetLevelWeight(i, weights[i] = 1.0f);

    // The glow pass: a square of glow colour in the upper left quarter.
    PostProcessManager& manager = PostProcessManager::Instance();
    manager.BeginGlow();
    ASSERT_NE(manager.GetGlowTarget(), nullptr);
    device->Clear(0, nullptr, kClearTarget, 0, 1.0f, 0);
    const Rect square{int32_t(width_ / 8), int32_t(height_ / 8), int32_t(width_ / 2), int32_t(height_ / 2)};
    device->Clear(1, &square, kClearTarget, 0x80402010u, 1.0f, 0);
    manager.EndGlow();
    gltest::Image glowImage(size_t(width_) * height_, 0);
    for (uint32_t y = height_ / 8; y < height_ / 2; ++y)
        for (uint32_t x = width_ / 8; x < width_ / 2; ++x) glowImage[size_t(y) * width_ + x] = 0x80402010u;

    device->Clear(0, nullptr, kClearTarget, 0xFF182028u, 1.0f, 0);
    const gltest::Image scene = ReadBack();
    Run(glow, PostProcessManager::kGlow);
    const int w = int(width_), h = int(height_);
    const Plane expected = GlowModel(ToPlane(glowImage, w, h), ToPlane(scene, w, h), levels, 0.5f, 0.25f, weights);
    // Every level rounds to 8 bits on its way down and again on its way up, and the coarse ones
    // reach the whole screen; the first level's product of colour and alpha, both sums of
    // filtered taps, doubles the filter's rounding at the square's corners.
    ExpectPicture(ReadBack(), ToImage(expected), "post glow chain", 9);
}

}  // namespace
