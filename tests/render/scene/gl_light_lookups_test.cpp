// The light shaders' lookup textures made by the render device on OpenGL (EGL, without a
// display): each texel drawn with point sampling, texel centre on pixel centre, and read back
// must be what the fill functions give for that texel's centre.
#include <gtest/gtest.h>

#include <functional>

#include "platform/gfx/TexelCodec.h"
#include "platform/gfx/TextureLoader.h"
#include "platform/math/Math.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/scene/RenLightTexLookups.h"
#include "tests/render/GlRenderDeviceTest.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/TempFolder.h"

using namespace gfx;

namespace {

constexpr uint32_t kEdge = RenLightTexLookups::kAttenuationSize;
static_assert(RenLightTexLookups::kNormalisationSize == kEdge);

class GLLightLookupsTest : public gltest::GlRenderDeviceTest {
protected:
    void SetUp() override {
        GlRenderDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_GE(width_, kEdge);
        ASSERT_GE(height_, kEdge);
        device->SetRenderState(kRsLighting, 0);
        device->SetRenderState(kRsCullMode, kCullNone);
        device->SetRenderState(kRsZEnable, 0);
        device->SetRenderState(kRsAlphaBlendEnable, 0);
        ASSERT_EQ(device->BeginScene(), kOk);
    }

    void TearDown() override {
        RenLightTexLookups::DestroyInstance();
        GlRenderDeviceTest::TearDown();
    }

    // Draws the texture over kEdge x kEdge pixels with the 3-component coordinates the corner
    // function gives, and reads those pixels back: the colour, or the alpha copied into it.
    gltest::Image Draw(BaseTexture& texture, const std::function<Vec3(float, float)>& corner, bool alpha) {
        Device& d = *device;
        d.Clear(0, nullptr, kClearTarget, 0xFF00FF00, 1.0f, 0);
        d.SetTexture(0, &texture);
        d.SetSamplerState(0, kSampMinFilter, kTexFPoint);
        d.SetSamplerState(0, kSampMagFilter, kTexFPoint);
        d.SetSamplerState(0, kSampMipFilter, kTexFNone);
        d.SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
        d.SetTextureStageState(0, kTssColorArg1, kTaTexture | (alpha ? kTaAlphaReplicate : 0u));
        d.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
        d.SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
        struct V {
            float x, y, z, rhw, s, t, r;
        };
        V quad[4];
        const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            const Vec3 c = corner(corners[i][0], corners[i][1]);
            quad[i] = {corners[i][0] * kEdge - 0.5f, corners[i][1] * kEdge - 0.5f, 0.5f, 1, c.x, c.y, c.z};
        }
        d.SetFVF(kFvfXyzRhw | FvfTex(1) | FvfTexCoordSize(kFvfTexFormat3, 0));
        EXPECT_EQ(d.DrawPrimitiveUP(kPtTriangleStrip, 2, quad, sizeof(V)), kOk);
        d.SetTexture(0, nullptr);
        const gltest::Image whole = ReadBack();
        gltest::Image out;
        for (uint32_t y = 0; y < kEdge; ++y)
            for (uint32_t x = 0; x < kEdge; ++x) out.push_back(whole[size_t{y} * width_ + x] | 0xFF000000u);
        return out;
    }

    // The colour (alpha opaque) or the alpha as grey the fill function gives each texel.
    static gltest::Image Expected(const std::function<Colour4(float, float)>& texel, bool alpha) {
        gltest::Image out;
        for (uint32_t y = 0; y < kEdge; ++y)
            for (uint32_t x = 0; x < kEdge; ++x) {
                Colour4 c = texel((x + 0.5f) / kEdge, (y + 0.5f) / kEdge);
                if (alpha) c = {c.a, c.a, c.a, 1.0f};
                c.a = 1.0f;
                out.push_back(PackArgb(c));
            }
        return out;
    }

};

TEST_F(GLLightLookupsTest, TheAttenuationVolumeHoldsTheFillFunctionsTexels) {
    TempFolder empty{"gllookups"};
    DataRootGuard guard(empty.Path());
    VolumeTexture* volume = RenLightTexLookups::Instance().GetAttenuationVolume();
    ASSERT_NE(volume, nullptr);
    // Slices through the edge, the middle and the far side.
    for (uint32_t slice : {0u, 17u, 32u, kEdge - 1}) {
        const float w = (slice + 0.5f) / kEdge;
        for (bool alpha : {false, true}) {
            const std::string name = "attenuation slice " + std::to_string(slice) + (alpha ? " alpha" : " colour");
            SCOPED_TRACE(name);
            ExpectPicture(Draw(*volume, [w](float u, float v) { return Vec3{u, v, w}; }, alpha),
                          Expected([w](float u, float v) { return FillAttenuationTexel({u, v, w}); }, alpha), name,
                          1, 0, kEdge);
        }
    }
}

TEST_F(GLLightLookupsTest, TheNormalisationCubeHoldsEachUnitDirectionWithinItsJitter) {
    TempFolder empty{"gllookups"};
    DataRootGuard guard(empty.Path());
    RenLightTexLookups& lookups = RenLightTexLookups::Instance();
    CubeTexture* cube = lookups.GetNormalisationCube();
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(lookups.GetSpotLightCube(), nullptr);  // no picture in this installation
    // The jitter is at most 0.005 (1.3 of a byte) either way: 2 with the rounding.
    for (uint32_t face = 0; face < 6; ++face) {
        const std::string name = "normalisation face " + std::to_string(face);
        SCOPED_TRACE(name);
        auto direction = [face](float u, float v) { return CubeFaceDirection(face, u, v); };
        ExpectPicture(Draw(*cube, direction, false),
                      Expected(
                          [&](float u, float v) {
                              const Vec3 n = Vec3Normalize(direction(u, v));
                              return Colour4{n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f, 0.0f};
                          },
                          false),
                      name, 2, 0, kEdge);
        ExpectPicture(Draw(*cube, direction, true), Expected([](float, float) { return Colour4{}; }, true),
                      name + " alpha", 0, 0, kEdge);
    }
}

}  // namespace
