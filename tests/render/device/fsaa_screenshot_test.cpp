// Anti-aliasing detection, screenshots and movie stills of the render device.
#include <filesystem>
#include <fstream>

#include "render/device/RenderDevice.h"
#include "tests/render/DeviceFixture.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Works with forcedFSAA, where 2 means on, 1 means off and 0 leaves the answer to a detection on
// the device. The tests count how often that detection really runs.
class FSAATest : public DeviceFixture {
protected:
    // A detection creates one offscreen surface to read its drawing back, so counting these
    // creations counts the detections.
    size_t Detections() const { return system->Log().Only({"CreateOffscreenPlainSurface"}).size(); }
};

TEST_F(FSAATest, TheSettingDecidesAndZeroDetectsOncePerRun) {
    forcedFSAA = 2;
    Start();
    RenderDevice& device = RenderDevice::Instance();
    EXPECT_TRUE(device.IsFSAAActive());
    forcedFSAA = 1;
    EXPECT_FALSE(device.IsFSAAActive());
    // Both forced values were answered without touching the device.
    EXPECT_EQ(Detections(), 0u);
    forcedFSAA = 0;
    // The recording device draws nothing into its targets: no blended edges.
    EXPECT_FALSE(device.IsFSAAActive());
    // The second question gets the remembered answer, so the count stays at 1.
    EXPECT_FALSE(device.IsFSAAActive());
    EXPECT_EQ(Detections(), 1u);
    // Forced, then back to 0: the detection runs again.
    forcedFSAA = 2;
    // Asking while a value is forced drops the remembered answer, so the 0 that follows detects
    // anew and the total becomes 2.
    EXPECT_TRUE(device.IsFSAAActive());
    forcedFSAA = 0;
    EXPECT_FALSE(device.IsFSAAActive());
    EXPECT_EQ(Detections(), 2u);
}

TEST_F(FSAATest, EveryDeviceChangeAsksAndTheFirstDetects) {
    forcedFSAA = 0;
    system->Config().adapters[0].modes = {{800, 600, 60, gfx::kFmtX8R8G8B8}, {1024, 768, 60, gfx::kFmtX8R8G8B8}};
    Start();
    // The test has not asked yet: starting the device did, and that ran the detection.
    EXPECT_EQ(Detections(), 1u);
    // The drawing of the test, on the fresh device, as the frame's own would be.
    const Strings calls =
        system->Log().Only({"BeginScene", "Clear", "SetTransform", "EndScene", "GetRenderTarget", "GetRenderTargetData"});
    // Only the six names asked for are kept, in call order. The target is read back after
    // EndScene, when the drawing is complete.
    EXPECT_EQ(calls, (Strings{"Clear 0 7 0x00000000 1 0", "BeginScene", "Clear 0 7 0xFFFFFFFF 1 0", "SetTransform 2",
                              "SetTransform 3", "EndScene", "GetRenderTarget 0", "GetRenderTargetData"}));
    ASSERT_TRUE(RenderDevice::Instance().ChangeDevice(-1, 0, nullptr));
    EXPECT_EQ(Detections(), 1u);  // determined once per run
}

// The verdict on the block read back: only values between the two extremes mean blending.
TEST(FSAAVerdict, OnlyInBetweenBlueValuesCountInsideTheBlock) {
    // An x of -1 picks the case that changes a green byte in place of a blue one.
    struct Case {
        const char* what;
        int x, y;
        uint8_t blue;
        bool blended;
    };
    const Case cases[] = {
        {"all white and black", 0, 0, 255, false},
        {"black", 47, 15, 0, false},
        {"one grey texel at the corner", 47, 15, 128, true},
        {"one grey texel at the start", 0, 0, 1, true},
        {"grey in green only", -1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> block(48 * 16 * 4, 255);
        // A step of 8 bytes is two texels, so this zeroes the blue byte of texels 0, 2, 4 and so
        // on. Only blue is looked at, so that is enough to make them count as black.
        for (size_t i = 0; i < block.size(); i += 8) block[i] = 0;  // every other texel black
        // The offset is in whole texels: (47, 15) gives (15 x 48 + 47) x 4 = 3068, the blue byte
        // of the last texel in the block.
        if (c.x >= 0)
            block[(c.y * 48 + c.x) * 4] = c.blue;
        else
            block[1] = 128;
        EXPECT_EQ(RenderDevice::BlockShowsBlendedEdges(block.data(), 48 * 4, 48, 16), c.blended);
    }
    // A grey texel just outside the block is not looked at: the block is 48 x 16.
    std::vector<uint8_t> wider(50 * 16 * 4, 255);
    // Texel 48 of the first row, in a picture 50 texels wide. It would be counted if the row
    // length in memory were taken for the width of the block.
    wider[48 * 4] = 128;
    EXPECT_FALSE(RenderDevice::BlockShowsBlendedEdges(wider.data(), 50 * 4, 48, 16));
}

TEST(FSAAVerdict, TheBlockStaysInsideSmallFrames) {
    struct Case {
        uint32_t width, height;
        gfx::Rect block;
    };
    // The 48 x 16 block sits in the middle: for 1024 x 768 it starts at (1024 - 48) / 2 = 488 and
    // (768 - 16) / 2 = 376. A 40 x 10 frame is smaller than the block both ways, so the whole
    // frame is used.
    const Case cases[] = {
        {1024, 768, {488, 376, 536, 392}},
        {640, 480, {296, 232, 344, 248}},
        {40, 10, {0, 0, 40, 10}},
        {1, 1, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const gfx::Rect r = RenderDevice::FSAATestBlock(c.width, c.height);
        EXPECT_EQ(r.left, c.block.left) << c.width;
        EXPECT_EQ(r.top, c.block.top) << c.width;
        EXPECT_EQ(r.right, c.block.right) << c.width;
        EXPECT_EQ(r.bottom, c.block.bottom) << c.width;
    }
}

// ---- Screenshots ------------------------------------------------------------------------------

class ScreenshotTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        // The render device asks this function for a folder, with the flag choosing between movie
        // stills and screenshots. It holds a pointer to the fixture, so it must be taken away
        // again before the fixture is gone.
        RenderDevice::SetCaptureFolderSource([this](bool still) { return m_Folder.Path() + (still ? "/stills" : "/shots"); });
        fs::create_directories(m_Folder.Path() + "/shots");
        fs::create_directories(m_Folder.Path() + "/stills");
    }
    void TearDown() override {
        // Done before the base class tears down, while the folder it refers to still exists.
        RenderDevice::SetCaptureFolderSource(nullptr);
        DeviceFixture::TearDown();
    }
    std::string Shot(int n) const { return RenderDevice::ScreenshotFileName(m_Folder.Path() + "/shots", "screenshot", n); }
    // A file that cannot be opened comes back as an empty vector, not as an error.
    static std::vector<uint8_t> ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A request of 1 is used up by one picture and returns to 0; the movie test uses a value that
    // stays set.
    void Take(int request) {
        RenderDevice::Instance().SetScreenshotRequest(request);
        RenderDevice::Instance().SaveScreenshot();
    }
    TempFolder m_Folder{"shots"};
};

TEST(ScreenshotNames, FiveDigitsThenSix) {
    // Numbers are padded with zeros to at least five digits, and a separator is added only when
    // the folder lacks one. 100000 no longer fits five digits and is written in full, not cut.
    EXPECT_EQ(RenderDevice::ScreenshotFileName("/s", "screenshot", 7), "/s/screenshot_00007.bmp");
    EXPECT_EQ(RenderDevice::ScreenshotFileName("/s/", "moviestill", 99999), "/s/moviestill_99999.bmp");
    EXPECT_EQ(RenderDevice::ScreenshotFileName("/s", "screenshot", 100000), "/s/screenshot_100000.bmp");
}

TEST_F(ScreenshotTest, TheBitmapIsTheFrameBottomRowFirst) {
    Start();
    gfx::Device& device = *RenderDevice::Instance().GetDevice();
    // The body, the top row and one bottom corner get different colours, so a picture written
    // upside down or mirrored would not match.
    device.Clear(0, nullptr, gfx::kClearTarget, 0xFF102030, 1.0f, 0);
    const gfx::Rect top{0, 0, 1024, 1};
    device.Clear(1, &top, gfx::kClearTarget, 0xFFAABBCC, 1.0f, 0);
    const gfx::Rect corner{1023, 767, 1024, 768};
    device.Clear(1, &corner, gfx::kClearTarget, 0x80445566, 1.0f, 0);
    Take(1);
    EXPECT_EQ(RenderDevice::Instance().GetScreenshotRequest(), 0);

    // The header as the file format has it, built here.
    std::vector<uint8_t> expected(54, 0);
    // Writes a number with its lowest byte first, as the bitmap header stores it, whatever the
    // byte order of the machine.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) expected[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    expected[0] = 'B';
    expected[1] = 'M';
    // The whole file: 54 bytes of header and 1024 x 768 x 4 = 3145728 bytes of pixels, 3145782
    // together.
    put32(2, 54 + 1024 * 768 * 4);
    put32(10, 54);
    put32(14, 40);
    put32(18, 1024);
    // A positive height tells readers of the format that the bottom row comes first.
    put32(22, 768);
    expected[26] = 1;
    expected[28] = 32;
    put32(34, 1024 * 768 * 4);
    // The pixels: the frame read back, its last row first.
    gfx::Ref<gfx::Surface> target, copy;
    device.GetRenderTarget(0, target);
    // The copy takes its size and format from the target because GetRenderTargetData() needs both
    // surfaces to match.
    device.CreateOffscreenPlainSurface(1024, 768, target->GetDesc().format, gfx::kPoolSystemMem, copy);
    ASSERT_EQ(device.GetRenderTargetData(target.Get(), copy.Get()), gfx::kOk);
    gfx::LockedRect locked;
    ASSERT_EQ(copy->LockRect(locked, nullptr, gfx::kLockReadOnly), gfx::kOk);
    // Rows are stepped by the pitch but only 1024 x 4 bytes of each are kept, so padding at the
    // end of a row never enters the expected file.
    for (int row = 767; row >= 0; --row) {
        const auto* bits = static_cast<const uint8_t*>(locked.bits) + row * locked.pitch;
        expected.insert(expected.end(), bits, bits + 1024 * 4);
    }
    copy->UnlockRect();
    const std::vector<uint8_t> file = ReadFile(Shot(0));
    ASSERT_EQ(file.size(), expected.size());
    // Compared as one truth value, so a mismatch does not print millions of bytes.
    EXPECT_TRUE(file == expected);
    // Texel 1023 of the first stored row starts at 54 + 4092 = 4146, and its first byte is the
    // blue of 0x80445566.
    EXPECT_EQ(file[54 + 1023 * 4], 0x66);  // the bottom-right texel comes in the first row
}

TEST_F(ScreenshotTest, TheFreeNumberSearchSkipsExistingFilesBelow1024) {
    Start();
    // Leaves a gap at 3, which the first screenshot must fill.
    for (int n : {0, 1, 2, 4}) std::ofstream(Shot(n)) << "kept";
    Take(1);
    EXPECT_EQ(fs::file_size(Shot(3)), 54u + 1024 * 768 * 4);
    Take(1);  // 4 is taken: 5
    EXPECT_TRUE(fs::exists(Shot(5)));
    // Still the 4 bytes of "kept": an existing file was passed over, not written to.
    EXPECT_EQ(ReadFile(Shot(4)).size(), 4u);
}

TEST_F(ScreenshotTest, AfterTheSearchBoundFilesAreNumberedOnWithoutLooking) {
    Start();
    // Fills the numbers 0 to 1024, one more than the search looks at.
    for (int n = 0; n < 1025; ++n) std::ofstream(Shot(n)) << "kept";
    Take(1);
    // 1024 exists too, but the search stopped below it.
    EXPECT_EQ(fs::file_size(Shot(1024)), 54u + 1024 * 768 * 4);
    Take(1);
    // The number simply goes on from 1024, which was just written over.
    EXPECT_EQ(fs::file_size(Shot(1025)), 54u + 1024 * 768 * 4);
}

TEST_F(ScreenshotTest, MovieStillsTakeOneAFrameWithoutSearching) {
    Start();
    const std::string still0 = RenderDevice::ScreenshotFileName(m_Folder.Path() + "/stills", "moviestill", 0);
    std::ofstream(still0) << "old";
    RenderDevice::Instance().SetScreenshotRequest(7);
    // The request stays at 7, so each call writes one more still, numbered 0, 1 and 2.
    for (int i = 0; i < 3; ++i) RenderDevice::Instance().SaveScreenshot();
    EXPECT_EQ(RenderDevice::Instance().GetScreenshotRequest(), 7);
    EXPECT_EQ(fs::file_size(still0), 54u + 1024 * 768 * 4);  // replaced, not skipped
    EXPECT_TRUE(fs::exists(RenderDevice::ScreenshotFileName(m_Folder.Path() + "/stills", "moviestill", 2)));
}

TEST_F(ScreenshotTest, AFolderThatCannotBeWrittenAdvancesNoNumber) {
    Start();
    fs::remove_all(m_Folder.Path() + "/shots");
    // The missing folder is not made by the attempt, and the request is cleared all the same, so a
    // failing screenshot is not tried again every frame.
    Take(1);
    EXPECT_FALSE(fs::exists(m_Folder.Path() + "/shots"));
    EXPECT_EQ(RenderDevice::Instance().GetScreenshotRequest(), 0);
    fs::create_directories(m_Folder.Path() + "/shots");
    Take(1);
    // The next picture still gets number 0, because the failed one did not use it up.
    EXPECT_TRUE(fs::exists(Shot(0)));
    // Nothing but the file itself is left in the folder: no temporary from the failed write.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_Folder.Path() + "/shots"), fs::directory_iterator()), 1);
}

TEST_F(ScreenshotTest, ANewBaseNameStartsItsNumbersAgain) {
    Start();
    RenderDevice& device = RenderDevice::Instance();
    Take(1);
    Take(1);
    device.SetScreenshotBaseName("screenshot");  // the same name: the number goes on
    // The pictures so far are 0, 1 and 2. Had setting the same name restarted the numbers, the
    // first two would have to be searched past again.
    Take(1);
    EXPECT_TRUE(fs::exists(Shot(2)));
    device.SetScreenshotBaseName("frame");
    Take(1);
    EXPECT_TRUE(fs::exists(RenderDevice::ScreenshotFileName(m_Folder.Path() + "/shots", "frame", 0)));
    // Leaves the base name as Shot() expects it.
    device.SetScreenshotBaseName("screenshot");
}

TEST_F(ScreenshotTest, TheScreenshotTextureFollowsResets) {
    Start();
    RenderDevice& device = RenderDevice::Instance();
    EXPECT_EQ(device.GetScreenshotTexture(), nullptr);  // made on demand
    Take(1);
    ASSERT_NE(device.GetScreenshotTexture(), nullptr);
    gfx::SurfaceDesc desc;
    device.GetScreenshotTexture()->GetLevelDesc(0, desc);
    EXPECT_EQ(desc.pool, uint32_t(gfx::kPoolSystemMem));
    EXPECT_EQ(desc.usage, gfx::kUsageDynamic);
    EXPECT_EQ(desc.format, uint32_t(gfx::kFmtA8R8G8B8));
    // Forces a reset without a loss, after which the texture must exist again although no new
    // screenshot was asked for.
    ASSERT_TRUE(device.TryRecoverDevice());
    ASSERT_NE(device.GetScreenshotTexture(), nullptr);  // made again after the reset
}

}  // namespace
