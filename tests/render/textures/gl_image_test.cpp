// Pictures drawn by the OpenGL backend (EGL, without a display): each texture file drawn over
// the whole target with point sampling must give back the texels the test decodes from the
// file on its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gfx/Gfx.h"
#include "platform/gfx/TexelCodec.h"
#include "platform/gfx/TextureLoader.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "tests/platform/gfx/GlTestSupport.h"

using namespace gfx;

namespace {

// Serves as width and height alike, so the pictures are square, as the target must be. It also
// fills single-byte size fields in the TGA header below, where a constant above 255 would not
// compile.
constexpr uint32_t kSize = gltest::GlDeviceTest::kWidth;  // the target, and the pictures

class GLImageTest : public gltest::GlDeviceTest {
protected:
    // Draws the texture over the whole target with point sampling, texel centre on pixel centre,
    // and reads the target back. A cube map's face is drawn with the directions through its texels.
    gltest::Image Draw(BaseTexture& texture, int cubeFace = -1) {
        Device& d = *device;
        // Opaque green goes down first, so a pixel the quad misses reads back as green and not as
        // the colour of an earlier draw.
        d.Clear(0, nullptr, kClearTarget, 0xFF00FF00, 1.0f, 0);
        // With blending on, a texel's alpha would mix its colour with the green underneath.
        d.SetRenderState(kRsAlphaBlendEnable, 0);
        d.SetTexture(0, &texture);
        d.SetSamplerState(0, kSampMinFilter, kTexFPoint);
        d.SetSamplerState(0, kSampMagFilter, kTexFPoint);
        d.SetSamplerState(0, kSampMipFilter, kTexFNone);
        // Both stage operations pass the texture through alone, so the vertex colour has no part
        // in the result.
        d.SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
        d.SetTextureStageState(0, kTssColorArg1, kTaTexture);
        d.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
        d.SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
        if (cubeFace < 0) {
            FullQuad(0xFFFFFFFF);
        } else {
            // Seven floats, 28 bytes, in the order the vertex format set below expects: position
            // with rhw, then one three-part texture coordinate.
            struct V {
                float x, y, z, rhw, dx, dy, dz;
            };
            V quad[4];
            const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
            for (int i = 0; i < 4; ++i) {
                const Vec3 dir = CubeFaceDirection(static_cast<uint32_t>(cubeFace), corners[i][0], corners[i][1]);
                // Pixel centres lie on whole coordinates, so the quad runs from -0.5 to kSize -
                // 0.5. Pixel 0 then samples at 0.5 / kSize, the centre of the first texel; without
                // the shift it would sample on a texel edge, where rounding picks the neighbour.
                quad[i] = {corners[i][0] * kSize - 0.5f, corners[i][1] * kSize - 0.5f, 0.5f, 1, dir.x, dir.y, dir.z};
            }
            d.SetFVF(kFvfXyzRhw | FvfTex(1) | FvfTexCoordSize(kFvfTexFormat3, 0));
            EXPECT_EQ(d.DrawPrimitiveUP(kPtTriangleStrip, 2, quad, sizeof(V)), kOk);
            // Keeps the three-part coordinate format from carrying over into later draws.
            d.SetFVF(gltest::kTVertexFvf);
        }
        d.SetTexture(0, nullptr);
        return ReadBack();
    }
};

// The texels of one level, decoded here: what the drawing must show.
gltest::Image Decoded(uint32_t format, const uint8_t* data, uint32_t width, uint32_t height) {
    // The count is widened before the multiplication, so it is not computed in 32 bits.
    std::vector<Colour4> colours(size_t{width} * height);
    DecodeLevel(format, data, RowPitch(format, width), width, height, colours.data());
    gltest::Image out;
    for (const Colour4& c : colours) out.push_back(PackArgb(c));
    return out;
}

// The second term adds 13 after every eight bytes. With i * 97 alone the bytes would repeat every
// 256, and rows could be swapped unnoticed; with it, byte 256 is 160 where byte 0 is 0.
std::vector<uint8_t> Pattern(size_t bytes) {
    std::vector<uint8_t> data(bytes);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 97 + (i >> 3) * 13);
    return data;
}

TEST_F(GLImageTest, EveryFormatDrawsItsOwnTexels) {
    for (uint32_t format : {kFmtA8R8G8B8, kFmtX8R8G8B8, kFmtR8G8B8, kFmtR5G6B5, kFmtX1R5G5B5, kFmtA1R5G5B5,
                            kFmtA4R4G4B4, kFmtX4R4G4B4, kFmtR3G3B2, kFmtA8R3G3B2, kFmtL8, kFmtA8L8, kFmtA4L4, kFmtA8,
                            kFmtA8B8G8R8, kFmtDxt1, kFmtDxt3, kFmtDxt5}) {
        SCOPED_TRACE(FormatName(format));
        // LevelSize gives the byte count for the block-compressed formats too, where width times
        // bytes per texel would not work.
        const auto texels = Pattern(static_cast<size_t>(LevelSize(format, kSize, kSize)));
        const auto file = dds::Write(format, kSize, kSize, 1, 1, kRTypeTexture, texels.data(), texels.size());
        Ref<BaseTexture> texture;
        ASSERT_EQ(CreateTextureFromFileInMemory(*device, file.data(), file.size(), {}, texture), kOk);
        ExpectPicture(Draw(*texture), Decoded(format, texels.data(), kSize, kSize), std::string("file ") + FormatName(format));
    }
}

TEST_F(GLImageTest, ACubeMapDrawsFaceByFace) {
    // Four bytes per A8R8G8B8 texel and a single level, so face n starts at n * faceBytes in the
    // pattern.
    const uint32_t faceBytes = kSize * kSize * 4;
    const auto texels = Pattern(size_t{faceBytes} * 6);
    const auto file = dds::Write(kFmtA8R8G8B8, kSize, kSize, 1, 1, kRTypeCubeTexture, texels.data(), texels.size());
    Ref<BaseTexture> texture;
    ASSERT_EQ(CreateTextureFromFileInMemory(*device, file.data(), file.size(), {}, texture), kOk);
    for (int face = 0; face < 6; ++face)
        ExpectPicture(Draw(*texture, face), Decoded(kFmtA8R8G8B8, texels.data() + face * faceBytes, kSize, kSize),
                      "cube face " + std::to_string(face));
}

TEST_F(GLImageTest, ATgaPictureDrawsItsTexels) {
    // 24-bit, rows bottom first in the file.
    std::vector<uint8_t> file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kSize, 0, kSize, 0, 24, 0};
    // Three bytes per texel, matching the 24 bits named in the header. TGA stores blue, green,
    // red, the same byte order as kFmtR8G8B8, so only the rows need rearranging before decoding.
    const auto pixels = Pattern(kSize * kSize * 3);
    file.insert(file.end(), pixels.begin(), pixels.end());
    std::vector<uint8_t> topFirst;
    // The counter is signed because the loop ends when y drops below zero, which an unsigned one
    // never does.
    for (int y = kSize - 1; y >= 0; --y)
        topFirst.insert(topFirst.end(), pixels.begin() + y * kSize * 3, pixels.begin() + (y + 1) * kSize * 3);
    Ref<BaseTexture> texture;
    ASSERT_EQ(CreateTextureFromFileInMemory(*device, file.data(), file.size(), {}, texture), kOk);
    ExpectPicture(Draw(*texture), Decoded(kFmtR8G8B8, topFirst.data(), kSize, kSize), "tga");
}

TEST_F(GLImageTest, AHalfSizeTextureIsTheBoxAverage) {
    const auto texels = Pattern(size_t{kSize} * 2 * kSize * 2 * 4);
    const auto file = dds::Write(kFmtA8R8G8B8, kSize * 2, kSize * 2, 1, 1, kRTypeTexture, texels.data(), texels.size());
    TextureLoad load;
    // Asking for half the file's size makes the loader reduce the picture before it is drawn.
    load.width = load.height = kSize;
    Ref<BaseTexture> texture;
    ASSERT_EQ(CreateTextureFromFileInMemory(*device, file.data(), file.size(), load, texture), kOk);
    // The test's own reduction: each texel the rounded mean of its 2 x 2 block, per channel.
    gltest::Image expected;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            uint32_t texel = 0;
            for (int c = 0; c < 4; ++c) {
                uint32_t sum = 0;
                for (uint32_t dy = 0; dy < 2; ++dy)
                    for (uint32_t dx = 0; dx < 2; ++dx) sum += texels[((y * 2 + dy) * kSize * 2 + x * 2 + dx) * 4 + c];
                // Adding 2 before dividing by 4 rounds to nearest: a sum of 10 gives 3, a sum of 9
                // gives 2. Byte c of a texel goes to bits 8 * c, the little-endian layout of
                // A8R8G8B8.
                texel |= ((sum + 2) / 4) << (8 * c);
            }
            expected.push_back(texel);
        }
    ExpectPicture(Draw(*texture), expected, "half size");
}

// Without multisampling the detection finds no blended edges.
TEST_F(GLImageTest, WithoutMultisamplingNoAntiAliasingIsDetected) {
    // The fixture's device is let go first; the local variable of the same name below is the
    // RenderDevice, not this member.
    device = nullptr;  // the render device makes its own
    // The render device gets the fixture's system through this factory. The lambda captures the
    // fixture, so the factory has to be cleared before the test ends.
    gfx::SetSystemFactory([this] { return system; });
    RenderSettingsHooks settings;
    settings.forcedFSAA = [] { return 0; };
    SetRenderSettingsHooks(settings);
    RenderDevice& device = RenderDevice::Instance();
    ASSERT_TRUE(device.CreateD3D());
    device.CreateForWindow(reinterpret_cast<WindowHandle>(0x5A5A));
    // A machine that cannot give a full-screen device skips the test instead of failing it.
    if (!device.GetDevice()) {
        RenderDevice::DestroyInstance();
        gfx::SetSystemFactory(nullptr);
        GTEST_SKIP() << "the OpenGL backend made no full-screen device here";
    }
    EXPECT_FALSE(device.IsFSAAActive());
    // The render device goes while its settings hooks and system factory are still in place; they
    // are taken away after it.
    RenderDevice::DestroyInstance();
    SetRenderSettingsHooks({});
    gfx::SetSystemFactory(nullptr);
}

}  // namespace
