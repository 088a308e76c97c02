// A GL device on EGL for picture tests, made through the program's system factory: the device,
// drawing helpers for pre-transformed quads and triangles, the read-back of a target, and the
// comparison with a picture the test computes (which writes actual, expected and difference PNGs
// when it fails). Without EGL a test skips, saying why; under CI=true it fails instead.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/PngFile.h"
#include "platform/gfx/GlGfx.h"
#include "platform/os/Backends.h"

namespace gltest {

using namespace gfx;

// A pre-transformed vertex with a colour and one coordinate set.
struct TVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
inline constexpr uint32_t kTVertexFvf = kFvfXyzRhw | kFvfDiffuse | FvfTex(1);

inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }
inline uint32_t Channel(uint32_t argb, int c) { return (argb >> (8 * c)) & 0xFF; }  // 0 b, 1 g, 2 r, 3 a

using Image = std::vector<uint32_t>;

inline bool InCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

// Where failing pictures go: beside the test home, else the working folder.
inline std::string PictureFolder() {
    const char* documents = std::getenv("TOLVENAR_DOCUMENTS");
    std::filesystem::path folder = documents && *documents ? std::filesystem::path(documents).parent_path() / "images"
                                                           : std::filesystem::path("images");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder.string();
}

inline void WritePicture(const std::string& path, uint32_t width, uint32_t height, const Image& pixels) {
    std::vector<uint8_t> rgb;
    rgb.reserve(pixels.size() * 3);
    for (uint32_t p : pixels) {
        rgb.push_back(static_cast<uint8_t>(Channel(p, 2)));
        rgb.push_back(static_cast<uint8_t>(Channel(p, 1)));
        rgb.push_back(static_cast<uint8_t>(Channel(p, 0)));
    }
    std::string error;
    WritePngRgb(path, width, height, rgb, error);
}

class GlDeviceTest : public ::testing::Test {
public:
    static constexpr uint32_t kWidth = 32, kHeight = 32;

    // The driver features the device may use (all it has, unless a test takes some away).
    virtual GlFeatureMask Mask() const { return GlFeatureMask{}; }

    void SetUp() override {
        plat::BackendChoice choice;
        choice.gfx = plat::GfxBackend::Egl;
        plat::SetProgramBackends(choice);
        std::string error;
        SetGlFeatureMask(Mask());
        system = CreateSystem(error);
        SetGlFeatureMask(GlFeatureMask{});
        if (!system) {
            if (InCi()) FAIL() << "EGL is needed for the picture tests under CI: " << error;
            GTEST_SKIP() << "no OpenGL on EGL here (" << error << "): the picture tests are skipped";
        }
        MakeDevice(kWidth, kHeight);
    }

    void TearDown() override {
        device = nullptr;
        system = nullptr;
        plat::SetProgramBackends(plat::BackendChoice{});
    }

    void MakeDevice(uint32_t width, uint32_t height) {
        device = nullptr;
        PresentParameters p;
        p.backBufferWidth = width;
        p.backBufferHeight = height;
        p.backBufferFormat = kFmtA8R8G8B8;
        p.swapEffect = kSwapDiscard;
        p.windowed = true;
        p.enableAutoDepthStencil = true;
        p.autoDepthStencilFormat = kFmtD24S8;
        ASSERT_EQ(system->CreateDevice(0, kDevTypeHal, nullptr, kCreateHardwareVertexProcessing, p, device), kOk);
        control = GlControlOf(device.Get());
        ASSERT_NE(control, nullptr);
        width_ = width;
        height_ = height;
        // Draws without lighting unless a test asks for it, as pre-transformed ones are.
        device->SetRenderState(kRsLighting, 0);
        device->SetRenderState(kRsCullMode, kCullNone);
        device->SetRenderState(kRsZEnable, 0);
        device->SetFVF(kTVertexFvf);
        ASSERT_EQ(device->BeginScene(), kOk);
    }

    // The target's pixels as A8R8G8B8 values, rows top first (the back buffer by default).
    Image ReadBack(Surface* target = nullptr) {
        Ref<Surface> back;
        if (!target) {
            device->GetBackBuffer(0, back);
            target = back.Get();
        }
        const SurfaceDesc desc = target->GetDesc();
        Ref<Surface> copy;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, kPoolSystemMem, copy), kOk);
        EXPECT_EQ(device->GetRenderTargetData(target, copy.Get()), kOk);
        LockedRect locked;
        Image pixels(static_cast<size_t>(desc.width) * desc.height);
        if (copy->LockRect(locked, nullptr, kLockReadOnly) != kOk) return pixels;
        for (uint32_t y = 0; y < desc.height; ++y)
            std::memcpy(&pixels[y * desc.width], static_cast<uint8_t*>(locked.bits) + y * locked.pitch, desc.width * 4);
        copy->UnlockRect();
        return pixels;
    }

    // Compares with the expected picture: a pixel differs when a channel is more than
    // `tolerance` away; at most `allowed` may differ.
    void ExpectPicture(const Image& actual, const Image& expected, const std::string& name, uint32_t tolerance = 1,
                       size_t allowed = 0, uint32_t width = 0) {
        if (width == 0) width = width_;
        ASSERT_EQ(actual.size(), expected.size());
        const uint32_t height = static_cast<uint32_t>(actual.size() / width);
        size_t differing = 0;
        Image difference(actual.size());
        std::string first;
        for (size_t i = 0; i < actual.size(); ++i) {
            uint32_t worst = 0;
            for (int c = 0; c < 4; ++c) {
                const uint32_t a = Channel(actual[i], c), e = Channel(expected[i], c);
                worst = std::max(worst, a > e ? a - e : e - a);
            }
            difference[i] = worst > tolerance ? 0xFFFF0000u : 0xFF000000u | (worst * 0x010101u);
            if (worst > tolerance && differing++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "first at (%zu, %zu): %08X instead of %08X", i % width, i / width,
                              actual[i], expected[i]);
                first = text;
            }
        }
        if (differing <= allowed) return;
        std::string safe = name;
        for (char& c : safe)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        const std::string base = PictureFolder() + "/" + safe;
        WritePicture(base + "-actual.png", width, height, actual);
        WritePicture(base + "-expected.png", width, height, expected);
        WritePicture(base + "-difference.png", width, height, difference);
        ADD_FAILURE() << name << ": " << differing << " pixels differ, " << first << "; pictures in " << base << "-*.png";
    }

    // A quad of pixels [x0, x1) x [y0, y1) at depth z; clockwise.
    void Quad(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.5f, float u0 = 0, float v0 = 0,
              float u1 = 1, float v1 = 1) {
        const TVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, z, 1, colour, u0, v0},
                              {x1 - 0.5f, y0 - 0.5f, z, 1, colour, u1, v0},
                              {x0 - 0.5f, y1 - 0.5f, z, 1, colour, u0, v1},
                              {x1 - 0.5f, y1 - 0.5f, z, 1, colour, u1, v1}};
        EXPECT_EQ(device->DrawPrimitiveUP(kPtTriangleStrip, 2, v, sizeof(TVertex)), kOk);
    }
    void FullQuad(uint32_t colour, float z = 0.5f) {
        Quad(0, 0, static_cast<float>(width_), static_cast<float>(height_), colour, z);
    }
    Image Filled(uint32_t colour) const { return Image(static_cast<size_t>(width_) * height_, colour); }

    // A managed 2-D texture of A8R8G8B8 texels, rows top first.
    Ref<Texture> MakeTexture(uint32_t width, uint32_t height, const Image& texels, uint32_t format = kFmtA8R8G8B8) {
        Ref<Texture> texture;
        EXPECT_EQ(device->CreateTexture(width, height, 1, 0, format, kPoolManaged, texture), kOk);
        if (!texture) return texture;
        LockedRect locked;
        EXPECT_EQ(texture->LockRect(0, locked, nullptr, 0), kOk);
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, &texels[y * width], width * 4);
        texture->UnlockRect(0);
        return texture;
    }

    Ref<PixelShader> MakePixelProgram(const char* text) {
        Ref<PixelShader> program;
        ProgramSource source;
        source.text = text;
        source.name = "test.psh";
        EXPECT_EQ(device->CreatePixelShader(source, program), kOk);
        return program;
    }

    Ref<System> system;
    Ref<Device> device;
    GlDeviceControl* control = nullptr;
    uint32_t width_ = kWidth, height_ = kHeight;
};

}  // namespace gltest
