// Sprites and bitmap text drawn by the OpenGL backend (EGL, without a display) through the render
// device: the pixels they cover and their colours, computed here from the virtual screen's
// mapping, the vertex colours and the blending, never from pictures the code wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/DirectoryNode.h"
#include "platform/gfx/GlGfx.h"
#include "platform/gfx/TextureFile.h"
#include "platform/os/Backends.h"
#include "render/device/RenderDevice.h"
#include "render/screen/RenFont.h"
#include "render/screen/ScreenSprite.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/TextureManager.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace gfx;

constexpr uint32_t kBackground = 0xFF102030u;
// What an expectation gives for a pixel whose colour is not checked (filtered edges).
constexpr uint32_t kAnyColour = 0;

uint32_t Ch(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

class GlScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::BackendChoice choice;
        choice.gfx = plat::GfxBackend::Egl;
        plat::SetProgramBackends(choice);
        std::filesystem::create_directories(m_Root.Path() + "/UI");
        SetUserInterfaceFolderSource([] { return DataRootNode().GetFullPath() + "UI\\"; });
        CreateFixedRenderObjects();
        RenderDevice& renderer = RenderDevice::Instance();
        if (!renderer.CreateD3D()) {
            const char* ci = std::getenv("CI");
            if (ci && std::string(ci) == "true") FAIL() << "EGL is needed for the picture tests under CI";
            GTEST_SKIP() << "no OpenGL on EGL here: the screen pictures are not checked";
        }
        renderer.CreateForWindow(reinterpret_cast<WindowHandle>(0x5A5A));
        ASSERT_NE(renderer.GetDevice(), nullptr);
    }
    void TearDown() override {
        SetUserInterfaceFolderSource(nullptr);
        TextureManager::Instance().SetPurgeUnreferenced(true);
        TextureManager::Instance().PurgeUnused();
        TextureManager::Instance().NameMap().clear();
        TextureManager::Instance().CountMap().clear();
        // The fixed objects registered with this device; the next test's device makes its own.
        DestroyFixedRenderObjects();
        RenderDevice::DestroyInstance();
        plat::SetProgramBackends({});
    }

    static Device& D() { return *RenderDevice::Instance().GetDevice(); }

    void Mode(uint32_t width, uint32_t height) {
        ASSERT_TRUE(RenderDevice::Instance().SetDisplayMode(nullptr, -1, static_cast<int>(width),
                                                            static_cast<int>(height), -1, -1));
        ASSERT_EQ(RenderDevice::Instance().GetCurrentMode().width, width);
        m_Width = width;
        m_Height = height;
    }

    template <class Texel>
    void Picture(const std::string& name, uint32_t width, uint32_t height, Texel texel) {
        std::vector<uint32_t> texels(size_t{width} * height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) texels[size_t{y} * width + x] = texel(x, y);
        const auto file = dds::Write(kFmtA8R8G8B8, width, height, 1, 1, kRTypeTexture,
                                     reinterpret_cast<const uint8_t*>(texels.data()), texels.size() * 4);
        std::ofstream(m_Root.Path() + "/UI/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }

    void BeginFrame() {
        D().BeginScene();
        D().Clear(0, nullptr, kClearTarget | kClearZBuffer, kBackground, 1.0f, 0);
    }

    std::vector<uint32_t> ReadBack() {
        D().EndScene();
        Ref<Surface> back, copy;
        D().GetBackBuffer(0, back);
        const SurfaceDesc desc = back->GetDesc();
        D().CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, kPoolSystemMem, copy);
        std::vector<uint32_t> pixels(size_t{desc.width} * desc.height);
        if (D().GetRenderTargetData(back.Get(), copy.Get()) != kOk) return pixels;
        LockedRect locked;
        copy->LockRect(locked, nullptr, kLockReadOnly);
        for (uint32_t y = 0; y < desc.height; ++y)
            std::memcpy(&pixels[size_t{y} * desc.width], static_cast<uint8_t*>(locked.bits) + y * locked.pitch,
                        desc.width * 4);
        copy->UnlockRect();
        return pixels;
    }

    // Counts the pixels off by more than `tolerance` in a channel from what `expected` gives.
    template <class Expected>
    size_t Differing(const std::vector<uint32_t>& pixels, Expected expected, uint32_t tolerance, std::string& first) {
        size_t differing = 0;
        for (uint32_t y = 0; y < m_Height; ++y)
            for (uint32_t x = 0; x < m_Width; ++x) {
                const uint32_t a = pixels[size_t{y} * m_Width + x], e = expected(x, y);
                if (e == kAnyColour) continue;
                for (int s : {0, 8, 16}) {
                    const uint32_t ca = Ch(a, s), ce = Ch(e, s);
                    if ((ca > ce ? ca - ce : ce - ca) > tolerance) {
                        if (differing++ == 0)
                            first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(a) +
                                    " for " + std::to_string(e);
                        break;
                    }
                }
            }
        return differing;
    }

    uint32_t m_Width = 0, m_Height = 0;
    TempFolder m_Root{"glscreen"};
    DataRootGuard m_Guard{m_Root.Path()};
};

// Src x alpha + dst x (1 - alpha), per channel.
uint32_t Blend(uint32_t src, float alpha, uint32_t dst) {
    uint32_t out = 0xFF000000u;
    for (int s : {0, 8, 16})
        out |= static_cast<uint32_t>(std::lround(Ch(src, s) * alpha + Ch(dst, s) * (1.0f - alpha))) << s;
    return out;
}

TEST_F(GlScreenTest, AFramedSpriteCoversItsRectangleModulatedBlendedAndRotated) {
    // A checker of two colours, with the framed 16 x 16 texels (and a texel around them) in two
    // others, left half and right half, so that filtering at the frame's edge meets only them
    // and a turn shows which way it went.
    constexpr uint32_t kLeftColour = 0xFFC08040u, kRightColour = 0xFF40C080u;
    Picture("checker.dds", 64, 64, [](uint32_t x, uint32_t y) {
        if (x >= 15 && x < 33 && y >= 15 && y < 33) return x < 24 ? kLeftColour : kRightColour;
        return ((x / 8 + y / 8) % 2) ? 0xFF00FF00u : 0xFFFF00FFu;
    });
    struct Case {
        uint32_t width, height;
        float angle;
    } cases[] = {{1024, 768, 0.0f}, {640, 480, 0.0f}, {1024, 768, static_cast<float>(M_PI / 2)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.angle));
        Mode(c.width, c.height);
        ScreenSprite sprite(UserInterfaceFolderPath() + "checker.dds", 512.0f, 384.0f, 0.0f, 256.0f, 128.0f, 16, 16,
                            16, 16);
        sprite.SetColour(1.0f, 0.5f, 0.25f, 0.5f);
        sprite.angle = c.angle;
        ScreenQuadBatch batch(32);
        BeginFrame();
        batch.DrawSprites({&sprite});
        const auto pixels = ReadBack();
        // The quad in virtual units, turned about its centre, then scaled to the pixels.
        const bool turned = c.angle != 0.0f;
        const float halfW = turned ? 64.0f : 128.0f, halfH = turned ? 128.0f : 64.0f;
        const float sx = static_cast<float>(c.width) / 1024.0f, sy = static_cast<float>(c.height) / 768.0f;
        const float left = (512 - halfW) * sx, right = (512 + halfW) * sx;
        const float top = (384 - halfH) * sy, bottom = (384 + halfH) * sy;
        // Each texel modulated by the vertex colour, truncated to 255, 127, 63 and alpha 127.
        const auto shown = [](uint32_t texel) {
            const uint32_t r = (Ch(texel, 16) * 255 + 127) / 255, g = (Ch(texel, 8) * 127 + 127) / 255,
                           b = (Ch(texel, 0) * 63 + 127) / 255;
            return Blend(0xFF000000u | r << 16 | g << 8 | b, 127.0f / 255.0f, kBackground);
        };
        // Unturned the frame's left half is on the left; turned anticlockwise (y runs down on the
        // screen) it is at the bottom. One texel's width around the middle is filtered.
        const float band = (turned ? 128.0f * sy : 128.0f * sx) / 8.0f;
        std::string first;
        const size_t off = Differing(
            pixels,
            [&](uint32_t x, uint32_t y) {
                const float px = static_cast<float>(x), py = static_cast<float>(y);
                if (!(px >= left && px < right && py >= top && py < bottom)) return kBackground;
                const float along = turned ? (bottom - 0.5f - py) - (bottom - top) / 2 : px + 0.5f - (left + right) / 2;
                if (std::fabs(along) < band) return kAnyColour;
                return shown(along < 0 ? kLeftColour : kRightColour);
            },
            3, first);
        EXPECT_EQ(off, 0u) << first;
    }
}

TEST_F(GlScreenTest, EachGlyphOfAFontPaintedWithItsCodeLandsOnItsPixelsWithTheGradient) {
    // Cell c painted (c, 255 - c, 0x80); every glyph as wide as its cell.
    Picture("codes.dds", 256, 256, [](uint32_t x, uint32_t y) {
        const uint32_t c = (y / 16) * 16 + x / 16;
        return 0xFF000000u | c << 16 | (255 - c) << 8 | 0x80u;
    });
    std::ofstream(m_Root.Path() + "/UI/codes.dat", std::ios::binary) << std::string(256, '\x0F');
    Mode(1024, 768);
    RenFont font("codes.dds", "codes.dat");
    ASSERT_TRUE(font.HasGlyphTable());
    constexpr uint32_t kLeft = 128, kTop = 64;
    BeginFrame();
    Set2DRenderState();
    font.BeginBatch();
    for (uint32_t row = 0; row < 16; ++row) {
        std::wstring line;
        for (uint32_t k = 0; k < 16; ++k) line.push_back(static_cast<wchar_t>(row * 16 + k));
        // Fixed advance: the line feed is drawn as a glyph, and every cell is 16 units apart.
        font.DrawStringFixed(line, kLeft, static_cast<float>(kTop + 16 * row), 0xFFFFFFFFu, 0xFF808080u, 1.0f,
                             16.0f, 0);
    }
    font.EndBatch();
    Reset2DRenderState();
    const auto pixels = ReadBack();
    std::string first;
    const size_t off = Differing(
        pixels,
        [&](uint32_t x, uint32_t y) -> uint32_t {
            if (x < kLeft || x >= kLeft + 256 || y < kTop || y >= kTop + 256) return kBackground;
            const uint32_t c = ((y - kTop) / 16) * 16 + (x - kLeft) / 16;
            // A space is a third of a cell wide, its edges filtered: not checked.
            if (c == 32) return pixels[size_t{y} * m_Width + x];
            // From white at the line's top edge to half grey at its bottom; pixel centres lie on
            // whole coordinates, as on the device the renderer was made for.
            const float t = static_cast<float>((y - kTop) % 16) / 16.0f;
            const float shade = (255.0f + (128.0f - 255.0f) * t) / 255.0f;
            return 0xFF000000u | static_cast<uint32_t>(std::lround(c * shade)) << 16 |
                   static_cast<uint32_t>(std::lround((255 - c) * shade)) << 8 |
                   static_cast<uint32_t>(std::lround(0x80 * shade));
        },
        3, first);
    EXPECT_EQ(off, 0u) << first;
}

}  // namespace
