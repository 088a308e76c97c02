// The high-resolution screenshot: sixteen tiles in their places of one picture, its PNG file
// and the names of the shots; and the crash report.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/CrashReport.h"
#include "render/shaders/RenShaderCommon.h"
#include "tests/app/AppRunSupport.h"
#include "tests/support/PngPicture.h"

namespace fs = std::filesystem;

namespace {

// A made-up handle value that only has to be non-null; it is const and not constexpr because a
// reinterpret_cast cannot appear in a constant expression.
const gfx::WindowHandle kScreenshotWindow = reinterpret_cast<gfx::WindowHandle>(0x91);
// The smallest mode the render device lists.
constexpr uint32_t kWidth = 640, kHeight = 480;

using testsupport::Picture;
using testsupport::ReadPng;

// Gives each test a created 640 by 480 device, so a shot four tiles wide and high is 2560 by 1920.
// A failed assertion in SetUp makes gtest skip the test body, so the tests use the device without
// checking it again.
class AppScreenshotTest : public AppRunFixture {
protected:
    void SetUp() override {
        AppRunFixture::SetUp();
        // Replaces the adapter's mode list before CreateD3D, leaving one entry for the
        // SelectMode(0, 0) below to pick.
        config.adapters[0].modes = {{kWidth, kHeight, 60, gfx::kFmtX8R8G8B8}};
        ASSERT_TRUE(RenderDevice::Instance().CreateD3D());
        RenderDevice::Instance().SelectMode(0, 0);
        RenderDevice::Instance().CreateForWindow(kScreenshotWindow);
        // Needed only for the failure message: if no device was made, the recorded calls are
        // printed, or nothing when the system is not the recording one.
        auto* system = dynamic_cast<gfx::RecordingSystem*>(RenderDevice::Instance().GetD3D());
        ASSERT_NE(RenderDevice::Instance().GetDevice(), nullptr)
            << (system ? ::testing::PrintToString(system->Log().Entries()) : "");
    }
};

}  // namespace

TEST_F(AppScreenshotTest, SixteenTilesLandInTheirPlaces) {
    RunApp app(log);
    app.Services().documents = Docs();
    app.SetUserFolders();
    gfx::Device* device = RenderDevice::Instance().GetDevice();
    // The two scales differ, so a mix-up of the axes would show: zoomed fourfold they must become
    // 6 and 8, both exact in floating point, which lets the drawer compare with ==.
    Matrix44 base;
    base.m[0][0] = 1.5f;
    base.m[1][1] = 2.0f;
    device->SetTransform(gfx::kTransformProjection, base);
    // Each tile is cleared to a colour that says which tile its projection draws: red is the
    // column, green the row, blue says whether the projection was zoomed fourfold.
    int draws = 0, frozen = 0;
    app.SetSceneDrawer([&] {
        ++draws;
        // The shaders' scrolling textures stand still while the shot is drawn.
        frozen += ShaderCommon::IsHighResolutionScreenshot();
        Matrix44 p;
        device->GetTransform(gfx::kTransformProjection, p);
        // The offsets step by 2 from one tile to the next. Columns 0 to 3 have m[2][0] = 3, 1, -1,
        // -3, so -1 gives (3 + 1) / 2 = 2. Rows run with the opposite sign: m[2][1] = -3 is row 0
        // and 3 is row 3.
        const int column = static_cast<int>((3.0f - p.m[2][0]) / 2.0f);
        const int row = static_cast<int>((3.0f + p.m[2][1]) / 2.0f);
        const bool zoomed = p.m[0][0] == 6.0f && p.m[1][1] == 8.0f;
        // Tile (2, 1) is cleared to red 90, green 50, blue 0xAA. The first, unzoomed frame gets
        // blue 0, so its pixels could not pass for a tile's.
        const uint32_t colour = 0xFF000000u | uint32_t(column * 40 + 10) << 16 |
                                uint32_t(row * 40 + 10) << 8 | (zoomed ? 0xAAu : 0x00u);
        device->Clear(0, nullptr, 1, colour, 1.0f, 0);
    });

    ASSERT_EQ(app.TakeHighResolutionScreenshot(), 0);
    // The first frame, then one per tile.
    EXPECT_EQ(draws, 17);
    EXPECT_EQ(frozen, 17);
    EXPECT_FALSE(ShaderCommon::IsHighResolutionScreenshot());
    EXPECT_FALSE(app.IsTiledShotInProgress());
    EXPECT_FALSE(app.IsDrawingTiles());
    // The projection is put back.
    Matrix44 after;
    device->GetTransform(gfx::kTransformProjection, after);
    EXPECT_EQ(after.m[0][0], 1.5f);
    EXPECT_EQ(after.m[2][0], 0.0f);

    const std::string name = plat::ResolvePath(app.GetScreenshotsFolder().GetFullPath() +
                                               "ovs_hires_2560x1920_000.png");
    // Binary mode matters: the PNG signature holds a CR LF pair that a text-mode read may
    // translate.
    std::ifstream raw(name, std::ios::binary);
    const std::string head(std::istreambuf_iterator<char>(raw), {});
    ASSERT_GE(head.size(), 8u);
    EXPECT_EQ(head.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    Picture picture;
    ASSERT_TRUE(ReadPng(name, picture));
    ASSERT_EQ(picture.width, 4 * kWidth);
    ASSERT_EQ(picture.height, 4 * kHeight);
    for (uint32_t i = 0; i < 4; ++i)
        for (uint32_t j = 0; j < 4; ++j)
            for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{kWidth - 1, kHeight - 1}}) {
                // The first and last pixel of each tile are read, so a tile shifted by even one
                // pixel shows a neighbour's colour at one of them.
                const uint8_t* px = picture.At(kWidth * i + x, kHeight * j + y);
                EXPECT_EQ(px[0], i * 40 + 10) << i << "," << j;
                EXPECT_EQ(px[1], j * 40 + 10) << i << "," << j;
                EXPECT_EQ(px[2], 0xAA) << i << "," << j;
            }
}

TEST_F(AppScreenshotTest, ShotsAreNumberedFromTheFirstFreeName) {
    RunApp app(log);
    app.Services().documents = Docs();
    app.SetUserFolders();
    const std::string folder = plat::ResolvePath(app.GetScreenshotsFolder().GetFullPath());
    const std::string prefix = app.GetScreenshotsFolder().GetFullPath() + "ovs_hires_4096x3072_";
    EXPECT_EQ(app.NextHighResolutionScreenshotName(1024, 768), prefix + "000.png");
    // The temporary stream closes at the end of the statement, so the file exists before the next
    // name is asked for. Its content is no picture: the name alone counts as taken.
    std::ofstream(folder + "/ovs_hires_4096x3072_000.png") << "x";
    EXPECT_EQ(app.NextHighResolutionScreenshotName(1024, 768), prefix + "001.png");
    // Fills 001 to 999, as 000 is already there. The number is padded to three digits but not
    // limited to them, hence 1000 next.
    for (int n = 1; n <= 999; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "/ovs_hires_4096x3072_%03d.png", n);
        std::ofstream(folder + name) << "x";
    }
    EXPECT_EQ(app.NextHighResolutionScreenshotName(1024, 768), prefix + "1000.png");

    // Two real shots at the display size take the next two names.
    EXPECT_EQ(app.TakeHighResolutionScreenshot(), 0);
    // Numbers run separately for each picture size: 2560x1920 starts at 000 although a thousand
    // 4096x3072 names are taken, and this second shot must find 000 in use.
    EXPECT_EQ(app.TakeHighResolutionScreenshot(), 0);
    EXPECT_TRUE(fs::exists(folder + "/ovs_hires_2560x1920_000.png"));
    EXPECT_TRUE(fs::exists(folder + "/ovs_hires_2560x1920_001.png"));
}

TEST_F(AppScreenshotTest, NoDeviceGivesTheFailureAndLeavesTheFlagsClear) {
    // SetUp has already made a device, so it has to be destroyed to reach the failure path.
    RenderDevice::DestroyInstance();
    RunApp app(log);
    EXPECT_NE(app.TakeHighResolutionScreenshot(), 0);
    EXPECT_FALSE(app.IsTiledShotInProgress());
}

TEST(CrashReportTest, WritesTheSignalAndABacktraceOrFailsQuietly) {
    TempFolder folder("crash");
    const std::string path = folder.Path() + "/crash.txt";
    ASSERT_TRUE(WriteCrashReport(path.c_str(), SIGSEGV));
    std::ifstream file(path);
    const std::string text(std::istreambuf_iterator<char>(file), {});
    EXPECT_NE(text.find("Signal: 11\n"), std::string::npos);
    EXPECT_NE(text.find("Backtrace:\n"), std::string::npos);
    // The fixed lines alone come to 35 characters; anything longer means that something was
    // written beyond them, such as the backtrace's frames.
    EXPECT_GT(text.size(), std::string("Crash report\nSignal: 11\nBacktrace:\n").size());
    // A folder that does not exist: no report, no crash.
    EXPECT_FALSE(WriteCrashReport((folder.Path() + "/missing/crash.txt").c_str(), SIGABRT));
    EXPECT_FALSE(WriteCrashReport(nullptr, SIGABRT));
}
