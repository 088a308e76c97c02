// Overlays and movie textures drawn by the OpenGL backend (EGL, without a display): lines and
// planes land on the pixels their corners project to, and a movie's frames appear in its
// texture in order. Expectations are computed here from the camera, never from pictures the code
// wrote.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/gfx/GlGfx.h"
#include "platform/gfx/TextureFile.h"
#include "platform/os/Backends.h"
#include "platform/video/Video.h"
#include "render/device/RenderDevice.h"
#include "render/overlays/Overlay.h"
#include "render/scene/RenCamera.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenTextureVideoResource.h"
#include "render/textures/TextureManager.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/MovieEncoder.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace gfx;

// Alpha is FF because At forces it on every pixel it returns, so the colours compared with it need
// it too. The channels differ (red 10, green 20, blue 30), so swapped channels would show.
constexpr uint32_t kBackground = 0xFF102030u;
constexpr uint32_t kWidth = 640, kHeight = 480;

// SetUp opens an EGL device on a temporary data root and fixes the camera. A test then puts
// overlays into m_Batch, calls Draw for the picture as read back from the device, and looks up
// world points in it with At.
class GlOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::BackendChoice choice;
        choice.gfx = plat::GfxBackend::Egl;
        plat::SetProgramBackends(choice);
        // Movie time comes from this hand-moved clock, so a slow machine cannot skip a frame.
        video::SetClock(clock);
        std::filesystem::create_directories(m_Root.Path() + "/Textures");
        // A white picture for the lines (their "line.dds") and for the planes.
        for (const char* name : {"line.dds", "white.dds"}) {
            // Sixteen opaque white texels fill the 4 x 4 picture. White leaves an overlay's own
            // colour unchanged, so the tests can expect that colour exactly.
            const std::vector<uint32_t> texels(16, 0xFFFFFFFFu);
            const auto file = dds::Write(kFmtA8R8G8B8, 4, 4, 1, 1, kRTypeTexture,
                                         reinterpret_cast<const uint8_t*>(texels.data()), texels.size() * 4);
            std::ofstream(m_Root.Path() + "/Textures/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        }
        // This comes before the device check because googletest runs TearDown even after a skip or
        // failure in SetUp, and TearDown destroys these objects.
        CreateFixedRenderObjects();
        RenderDevice& renderer = RenderDevice::Instance();
        if (!renderer.CreateD3D()) {
            // With CI set to "true" a missing EGL fails the test; elsewhere it is skipped, so a
            // build server cannot pass without drawing anything.
            const char* ci = std::getenv("CI");
            if (ci && std::string(ci) == "true") FAIL() << "EGL is needed for the picture tests under CI";
            GTEST_SKIP() << "no OpenGL on EGL here: the overlay pictures are not checked";
        }
        renderer.CreateForWindow(reinterpret_cast<WindowHandle>(0x5A5A));
        ASSERT_NE(renderer.GetDevice(), nullptr);
        ASSERT_TRUE(renderer.SetDisplayMode(nullptr, -1, kWidth, kHeight, -1, -1));
        // World units are pixels: x right, y up, the origin at the picture's centre.
        m_Camera.MakeCurrent();
        // The eye is at z = -10 looking towards +z, so overlays at z = 0 lie 10 units ahead,
        // inside the projection's depth range of 1 to 100.
        m_Camera.SetView(MatrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0}));
        m_Camera.SetProjection(MatrixOrthoLH(float(kWidth), float(kHeight), 1.0f, 100.0f));
    }
    // The order matters: the batch and the movie handle go first so that the purge finds their
    // textures unused, and the device goes last because the others may hold objects made on it.
    // The backend choice and the clock are global and are put back for the next test.
    void TearDown() override {
        m_Batch.reset();
        m_Movie.reset();
        TextureManager::Instance().PurgeUnused();
        DestroyFixedRenderObjects();
        RenderDevice::DestroyInstance();
        plat::SetProgramBackends({});
        video::SetClock(nullptr);
    }

    static Device& D() { return *RenderDevice::Instance().GetDevice(); }

    // Draws one frame and returns its pixels row by row from the top. The back buffer is copied to
    // a system-memory surface of the same size and format, which is what can be locked for
    // reading.
    std::vector<uint32_t> Draw() {
        D().BeginScene();
        D().Clear(0, nullptr, kClearTarget | kClearZBuffer, kBackground, 1.0f, 0);
        m_Batch->Draw(false);
        D().EndScene();
        Ref<Surface> back, copy;
        D().GetBackBuffer(0, back);
        const SurfaceDesc desc = back->GetDesc();
        D().CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, kPoolSystemMem, copy);
        std::vector<uint32_t> pixels(size_t{desc.width} * desc.height);
        EXPECT_EQ(D().GetRenderTargetData(back.Get(), copy.Get()), kOk);
        LockedRect locked;
        copy->LockRect(locked, nullptr, kLockReadOnly);
        // Rows are copied one at a time because the pitch may be larger than the 2560 bytes of 640
        // pixels; one single copy would then shift each later row.
        for (uint32_t y = 0; y < desc.height; ++y)
            std::memcpy(&pixels[size_t{y} * desc.width], static_cast<uint8_t*>(locked.bits) + y * locked.pitch,
                        desc.width * 4);
        copy->UnlockRect();
        return pixels;
    }
    // The pixel of world point (x, y).
    static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
        // World y grows upwards and rows grow downwards, hence 240 - y. Point (0, 0) is row 240,
        // column 320, index 153920. Nothing checks the range: x must stay within -320 to 319 and y
        // within -239 to 240.
        return pixels[size_t(int(kHeight) / 2 - y) * kWidth + size_t(int(kWidth) / 2 + x)] | 0xFF000000u;
    }

    std::shared_ptr<video::ManualClock> clock = std::make_shared<video::ManualClock>();
    TempFolder m_Root{"gloverlays"};
    // Declared after m_Root because it is built from that folder's path; it is also destroyed
    // before the folder.
    DataRootGuard m_Guard{m_Root.Path()};
    RenCamera m_Camera;
    std::unique_ptr<OverlayBatch> m_Batch = std::make_unique<OverlayBatch>();
    std::unique_ptr<TextureHandle> m_Movie;
};

// The plane covers x -160 to -40 and y -90 to -10, the line x 20 to 220 and y 94 to 106. The
// checks stay one pixel inside these edges and two outside, so rounding on an edge does not
// matter.
TEST_F(GlOverlayTest, LinesAndPlanesCoverTheirProjectedPixels) {
    const TextureHandle white("white.dds", TextureHandle::kFullSize);
    ASSERT_TRUE(white.HasDeviceTexture());
    // A plane 120 x 80 centred at (-100, -50): axisU up (half-height 40), axisV right (60).
    OverlayTexturePlane plane(m_Batch.get(), white, 0xFF336699u, -100, -50, 0, 0, 40, 0, 60, 0, 0, 1.0f);
    // A line from (20, 100) to (220, 100), width 2: 6 pixels on each side.
    Overlay3DLine line(m_Batch.get(), 20, 100, 0, 220, 100, 0, 2.0f, 0xFF00C000u, false);
    const auto pixels = Draw();

    size_t wrong = 0;
    std::string first;
    // Counts each mismatch but describes just the first, since a plane missing altogether would
    // otherwise report 119 x 79 pixels one by one.
    auto expect = [&](int x, int y, uint32_t colour) {
        if (At(pixels, x, y) != colour && wrong++ == 0)
            first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(At(pixels, x, y));
    };
    for (int y = -89; y <= -11; ++y)
        for (int x = -159; x <= -41; ++x) expect(x, y, 0xFF336699u);
    for (int y = 95; y <= 105; ++y)
        for (int x = 21; x <= 219; ++x) expect(x, y, 0xFF00C000u);
    // Two pixels outside each edge, the background.
    for (int x = -159; x <= -41; ++x) expect(x, -8, kBackground), expect(x, -92, kBackground);
    for (int y = -89; y <= -11; ++y) expect(-162, y, kBackground), expect(-38, y, kBackground);
    for (int x = 21; x <= 219; ++x) expect(x, 108, kBackground), expect(x, 92, kBackground);
    EXPECT_EQ(wrong, 0u) << first;
}

TEST_F(GlOverlayTest, AMoviesFramesAppearInItsTextureInOrder) {
    std::filesystem::create_directories(m_Root.Path() + "/Movies");
    // These colours carry no alpha; the comparisons below add FF. The frames are stored raw, so
    // they can be compared exactly.
    const std::vector<uint32_t> colours{0xC01020, 0x20C040, 0x3050E0};
    ASSERT_TRUE(testmovie::Write(m_Root.Path() + "/Movies/colours.avi", testmovie::Kind::kRawAvi, 24, 16, colours));
    m_Movie = std::make_unique<TextureHandle>("Movies\\colours.avi", TextureHandle::kFullSize);
    auto* movie = dynamic_cast<RenTextureVideoResource*>(m_Movie->GetTexture());
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(m_Movie->HasDeviceTexture());
    // The picture's corner of the texture across a 200 x 100 plane.
    OverlayTexturePlane plane(m_Batch.get(), *m_Movie, 0xFFFFFFFFu, 0, 0, 0, 0, 50, 0, 100, 0, 0, 1.0f);
    EXPECT_EQ(At(Draw(), 0, 0), 0xFF000000u);  // black before the first frame

    movie->Play();
    for (size_t i = 0; i < colours.size(); ++i) {
        // The first frame is due as soon as play starts, so the clock moves only before the second
        // and third, to 0.1 and 0.2 seconds.
        if (i) clock->Advance(0.1);
        // Frames are copied in real time, whatever the manual clock says, so this polls for up to
        // 400 x 5 ms, about 2 seconds. Running out of time is not reported here; the colour checks
        // below then see the wrong frame.
        for (int wait = 0; wait < 400 && movie->GetRenderer()->GetCopiedCount() < i + 1; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        movie->Update();
        const auto pixels = Draw();
        EXPECT_EQ(At(pixels, 0, 0), 0xFF000000u | colours[i]) << i;
        // This point is 10 pixels in from the plane's left and top edges, so the frame must fill
        // the plane and not just its middle.
        EXPECT_EQ(At(pixels, -90, 40), 0xFF000000u | colours[i]) << i;
    }
}

}  // namespace
