/*
 * Drives the recording graphics system and its device through their public calls and checks the
 * answers: result codes, pixels read back, buffer bytes and the log of calls. Tests that need a
 * ready device use a fixture that builds a full-screen one afresh for each test; the others build
 * their own system, often from a changed configuration. Pixels leave a render target by one path,
 * a copy into a system-memory surface that is then locked. The later tests cover the configuration
 * text, the configuration file named by the environment, and the process-wide system factory,
 * which has to be put back after use.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <vector>

#include "platform/gfx/RecordingGfx.h"
#include "tests/support/TempFolder.h"

using namespace gfx;

namespace {

// Returns a fresh value at each call, which matters because CreateDevice and Reset take the
// parameters by reference and creation can fill fields in. The window is a made-up handle that
// only has to be non-null, since creating a full-screen device without any window is refused.
PresentParameters FullScreen(uint32_t width = 1024, uint32_t height = 768) {
    PresentParameters p;
    p.backBufferWidth = width;
    p.backBufferHeight = height;
    p.backBufferFormat = kFmtA8R8G8B8;
    p.swapEffect = kSwapDiscard;
    p.deviceWindow = reinterpret_cast<WindowHandle>(0x100);
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = kFmtD24S8;
    p.fullScreenRefreshRateInHz = 60;
    p.presentationInterval = kPresentIntervalImmediate;
    return p;
}

// The members are destroyed in reverse order, so the device reference goes before the system that
// made it. The rec pointer is a plain one to the same device and owns nothing; it is valid only
// while the device lives.
class RecordingDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests that compare log entries call Clear on the log first, so whatever is recorded
        // during this set-up does not count against them.
        system->Log().SetOn(true);
        PresentParameters p = FullScreen();
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use the
        // device and rec without checking them again.
        ASSERT_EQ(system->CreateDevice(0, kDevTypeHal, p.deviceWindow, kCreateHardwareVertexProcessing, p, device), kOk);
        rec = system->CurrentDevice();
        ASSERT_NE(rec, nullptr);
    }

    // Reads back one pixel of a 32-bit render target through a system-memory copy.
    uint32_t ReadPixel(Surface* target, uint32_t x, uint32_t y) {
        // The copy takes its size and format from the target because GetRenderTargetData refuses a
        // destination that differs in either. The checks are EXPECT ones, since gtest's ASSERT
        // macros cannot be used in a function that returns a value.
        const SurfaceDesc desc = target->GetDesc();
        Ref<Surface> copy;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, kPoolSystemMem, copy), kOk);
        EXPECT_EQ(device->GetRenderTargetData(target, copy.Get()), kOk);
        LockedRect locked;
        EXPECT_EQ(copy->LockRect(locked, nullptr, kLockReadOnly), kOk);
        uint32_t value = 0;
        // Rows are a pitch apart, not width times four. With a pitch of 4096, pixel (1023, 767)
        // starts at 767 * 4096 + 1023 * 4 = 3145724. The coordinates are not checked, so callers
        // must stay within the target, and the format must have four bytes per pixel.
        std::memcpy(&value, static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * 4, 4);
        copy->UnlockRect();
        return value;
    }

    Ref<RecordingSystem> system{new RecordingSystem()};
    Ref<Device> device;
    RecordingDevice* rec = nullptr;
};

// A surface taken from a texture level holds the whole texture, so dropping the last texture
// reference while a level is held must leave the level's memory usable.
TEST(RecordingGfx, LevelSurfacesShareTheirTexturesCount) {
    Ref<RecordingSystem> system(new RecordingSystem());
    PresentParameters p = FullScreen();
    Ref<Device> device;
    ASSERT_EQ(system->CreateDevice(0, kDevTypeHal, nullptr, kCreateSoftwareVertexProcessing, p, device), kOk);
    Ref<Texture> texture;
    // A level count of 0 asks for the full chain. The longer side decides its length: 64, 32, 16,
    // 8, 4, 2, 1 gives seven levels.
    ASSERT_EQ(device->CreateTexture(64, 32, 0, 0, kFmtA8R8G8B8, kPoolManaged, texture), kOk);
    EXPECT_EQ(texture->GetLevelCount(), 7u);  // 64x32 down to 1x1
    SurfaceDesc desc;
    // Level 6 is the last. Halving the height of 32 six times would reach 0, so each side has to
    // stop at 1.
    ASSERT_EQ(texture->GetLevelDesc(6, desc), kOk);
    EXPECT_EQ(desc.width, 1u);
    EXPECT_EQ(desc.height, 1u);
    Ref<Surface> level;
    ASSERT_EQ(texture->GetSurfaceLevel(1, level), kOk);
    texture = nullptr;  // the level keeps the texture alive
    LockedRect locked;
    ASSERT_EQ(level->LockRect(locked, nullptr, 0), kOk);
    EXPECT_EQ(locked.pitch, 32 * 4);
    // Level 1 is 32x16, so this fills 16 rows of 128 bytes, 2048 in all. It relies on the pitch
    // checked just above and touches the memory after the texture reference is gone.
    std::memset(locked.bits, 0xAB, 16 * 32 * 4);
    EXPECT_EQ(level->UnlockRect(), kOk);
}

// Modes are counted and indexed within one format, not by their place in the adapter's list.
TEST(RecordingGfx, AdaptersAnswerTheirConfiguredModesPerFormat) {
    RecordingConfig config = DefaultRecordingConfig();
    // The A8R8G8B8 mode sits between the two X8R8G8B8 ones on purpose: an index into the whole
    // list and an index into one format then give different modes.
    config.adapters[0].modes = {{800, 600, 60, kFmtX8R8G8B8}, {800, 600, 60, kFmtA8R8G8B8}, {640, 480, 60, kFmtX8R8G8B8}};
    Ref<RecordingSystem> system(new RecordingSystem(config));
    EXPECT_EQ(system->GetAdapterModeCount(0, kFmtX8R8G8B8), 2u);
    EXPECT_EQ(system->GetAdapterModeCount(0, kFmtA8R8G8B8), 1u);
    // An adapter that does not exist has no modes; the count is 0 and not an error code.
    EXPECT_EQ(system->GetAdapterModeCount(1, kFmtX8R8G8B8), 0u);
    DisplayMode mode;
    // Index 1 among the X8R8G8B8 modes skips the second list entry and reaches the third, 640x480.
    ASSERT_EQ(system->EnumAdapterModes(0, kFmtX8R8G8B8, 1, mode), kOk);
    // The extra parentheses are needed because the preprocessor splits macro arguments at commas
    // inside braces.
    EXPECT_EQ(mode, (DisplayMode{640, 480, 60, kFmtX8R8G8B8}));
    // Two modes of this format exist, so index 2 is the first one past the end. The next line
    // fails for another reason, the adapter number.
    EXPECT_EQ(system->EnumAdapterModes(0, kFmtX8R8G8B8, 2, mode), kErrInvalidCall);
    EXPECT_EQ(system->EnumAdapterModes(3, kFmtX8R8G8B8, 0, mode), kErrInvalidCall);
}

// Each row changes the adapter, the flags, the parameters or the windows and states the result
// creation must give. A refused creation must also leave the device reference empty.
TEST(RecordingGfx, DeviceCreationFollowsTheAdapter) {
    struct Case {
        const char* name;
        bool hardware;
        bool fails;
        uint32_t flags;
        PresentParameters params;
        WindowHandle focus;
        Result expected;
    };
    PresentParameters odd = FullScreen(1000, 700);
    PresentParameters noWindow = FullScreen();
    noWindow.deviceWindow = nullptr;
    // Copied from noWindow, so this case has neither a device window nor a focus window, which is
    // allowed when windowed. The zero size asks for the desktop's.
    PresentParameters windowed = noWindow;
    windowed.windowed = true;
    windowed.backBufferWidth = windowed.backBufferHeight = 0;
    WindowHandle w = reinterpret_cast<WindowHandle>(0x100);
    // The accepted flags carry 0x40 (in 0x52) or 0x20 (in 0x22), while 0x60 carries both, which is
    // refused. The second and third rows use the same software-only adapter, so only the flags and
    // the focus window tell them apart.
    const Case cases[] = {
        {"hardware", true, false, 0x52, FullScreen(), w, kOk},
        {"hardware on a software-only adapter", false, false, 0x52, FullScreen(), w, kErrNotAvailable},
        {"software on a software-only adapter", false, false, 0x22, FullScreen(), nullptr, kOk},
        {"creation refused", true, true, 0x22, FullScreen(), w, kErrNotAvailable},
        {"two kinds of vertex processing", true, false, 0x60, FullScreen(), w, kErrInvalidCall},
        {"full screen in a mode not listed", true, false, 0x52, odd, w, kErrInvalidCall},
        {"full screen without any window", true, false, 0x52, noWindow, nullptr, kErrInvalidCall},
        {"windowed takes the desktop's size", true, false, 0x52, windowed, nullptr, kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingConfig config = DefaultRecordingConfig();
        config.adapters[0].hardwareVertexProcessing = c.hardware;
        config.adapters[0].creationFails = c.fails;
        Ref<RecordingSystem> system(new RecordingSystem(config));
        // CreateDevice writes into the parameters it is given, so each round hands it a copy and
        // the table stays as it is.
        PresentParameters p = c.params;
        Ref<Device> device;
        EXPECT_EQ(system->CreateDevice(0, kDevTypeHal, c.focus, c.flags, p, device), c.expected);
        EXPECT_EQ(static_cast<bool>(device), c.expected == kOk);
        // The row asked for a width of 0, so 1024 can only have been filled in by the creation,
        // from the default configuration's desktop.
        if (device && c.params.windowed) {
            EXPECT_EQ(p.backBufferWidth, 1024u);
        }
    }
}

// Clears in turn the whole target with depth and stencil, one rectangle, and the viewport, and
// checks a pixel on each side of every edge that matters.
TEST_F(RecordingDeviceTest, ClearWritesTheTargetAndReadBackReturnsIt) {
    Ref<Surface> back;
    ASSERT_EQ(device->GetBackBuffer(0, back), kOk);
    ASSERT_EQ(device->Clear(0, nullptr, kClearTarget | kClearZBuffer | kClearStencil, 0xFF102030, 0.5f, 7), kOk);
    EXPECT_EQ(ReadPixel(back.Get(), 0, 0), 0xFF102030u);
    EXPECT_EQ(ReadPixel(back.Get(), 1023, 767), 0xFF102030u);
    EXPECT_FLOAT_EQ(rec->DepthAt(5, 5), 0.5f);
    EXPECT_EQ(rec->StencilAt(5, 5), 7);

    // Right and bottom lie outside the area: the rectangle covers 10 to 19 in both directions.
    // Pixel (19, 19) therefore changes and (20, 20) keeps the first clear's colour.
    const Rect area{10, 10, 20, 20};
    // The depth of 1.0 is passed but its flag is not set, so the 0.5 written earlier must survive.
    ASSERT_EQ(device->Clear(1, &area, kClearTarget, 0x80FF0000, 1.0f, 0), kOk);
    EXPECT_EQ(ReadPixel(back.Get(), 10, 10), 0x80FF0000u);
    EXPECT_EQ(ReadPixel(back.Get(), 19, 19), 0x80FF0000u);
    EXPECT_EQ(ReadPixel(back.Get(), 20, 20), 0xFF102030u);
    EXPECT_FLOAT_EQ(rec->DepthAt(15, 15), 0.5f);  // only the target was asked for

    // A viewport limits a clear without rectangles.
    ASSERT_EQ(device->SetViewport({100, 100, 10, 10, 0, 1}), kOk);
    // The viewport starts at 100 and is 10 wide and high, so the clear reaches pixel 109 and
    // leaves 110 alone.
    ASSERT_EQ(device->Clear(0, nullptr, kClearTarget, 0xFF00FF00, 1.0f, 0), kOk);
    EXPECT_EQ(ReadPixel(back.Get(), 100, 100), 0xFF00FF00u);
    EXPECT_EQ(ReadPixel(back.Get(), 110, 110), 0xFF102030u);
}

// A clear colour arrives with eight bits per channel and must be cut to the target's widths by
// keeping each channel's top bits.
TEST_F(RecordingDeviceTest, ClearPacksTheColourIntoSixteenBitTargets) {
    struct Case {
        uint32_t format;
        uint32_t colour;
        uint16_t expected;
    };
    // Green 0xFF in R5G6B5 becomes 63 << 5 = 0x07E0. In A1R5G5B5 the single alpha bit is the top
    // bit of the eight: 0x80 sets it and gives 0x801F, 0x7F does not and gives 0x001F. In A4R4G4B4
    // each 0xF0 keeps only its F.
    const Case cases[] = {
        {kFmtR5G6B5, 0xFFFFFFFF, 0xFFFF}, {kFmtR5G6B5, 0x00FF0000, 0xF800}, {kFmtR5G6B5, 0x0000FF00, 0x07E0},
        {kFmtA1R5G5B5, 0x800000FF, 0x801F}, {kFmtA1R5G5B5, 0x7F0000FF, 0x001F}, {kFmtA4R4G4B4, 0xF0F0F0F0, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatName(c.format));
        Ref<Texture> texture;
        ASSERT_EQ(device->CreateTexture(4, 4, 1, kUsageRenderTarget, c.format, kPoolDefault, texture), kOk);
        Ref<Surface> target, copy;
        texture->GetSurfaceLevel(0, target);
        ASSERT_EQ(device->SetRenderTarget(0, target.Get()), kOk);
        ASSERT_EQ(device->Clear(0, nullptr, kClearTarget, c.colour, 1.0f, 0), kOk);
        ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, c.format, kPoolSystemMem, copy), kOk);
        ASSERT_EQ(device->GetRenderTargetData(target.Get(), copy.Get()), kOk);
        LockedRect locked;
        ASSERT_EQ(copy->LockRect(locked, nullptr, 0), kOk);
        // The first two bytes are pixel (0, 0). The whole target was cleared to one colour, so one
        // pixel is enough.
        uint16_t value = 0;
        std::memcpy(&value, locked.bits, 2);
        EXPECT_EQ(value, c.expected);
        copy->UnlockRect();
        // Binds the back buffer again, so that the device does not keep this round's texture as
        // its target after the round ends.
        Ref<Surface> back;
        device->GetBackBuffer(0, back);
        device->SetRenderTarget(0, back.Get());
    }
}

// A read-back needs a render target as the source and a system-memory surface of the same size and
// format as the destination.
TEST_F(RecordingDeviceTest, ReadBackRefusesWhatTheHardwareRefuses) {
    // The back buffer is 1024x768 A8R8G8B8, as FullScreen asks. The other surfaces are made to
    // match it or to differ from it in a single respect.
    Ref<Surface> back, sys, small, sys16, plainDefault;
    device->GetBackBuffer(0, back);
    device->CreateOffscreenPlainSurface(1024, 768, kFmtA8R8G8B8, kPoolSystemMem, sys);
    device->CreateOffscreenPlainSurface(512, 384, kFmtA8R8G8B8, kPoolSystemMem, small);
    device->CreateOffscreenPlainSurface(1024, 768, kFmtR5G6B5, kPoolSystemMem, sys16);
    device->CreateOffscreenPlainSurface(1024, 768, kFmtA8R8G8B8, kPoolDefault, plainDefault);
    struct Case {
        const char* name;
        Surface* source;
        Surface* dest;
        Result expected;
    };
    // After the matching row, each row breaks just one condition, so a wrong answer points to the
    // condition that was not checked.
    const Case cases[] = {
        {"matching", back.Get(), sys.Get(), kOk},
        {"other size", back.Get(), small.Get(), kErrInvalidCall},
        {"other format", back.Get(), sys16.Get(), kErrInvalidCall},
        {"destination not in system memory", back.Get(), plainDefault.Get(), kErrInvalidCall},
        {"source not a render target", plainDefault.Get(), sys.Get(), kErrInvalidCall},
        {"no destination", back.Get(), nullptr, kErrInvalidCall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(device->GetRenderTargetData(c.source, c.dest), c.expected);
    }
    LockedRect locked;
    EXPECT_EQ(back->LockRect(locked, nullptr, 0), kErrInvalidCall);  // targets are read back, not locked
    // A refused lock must hand out no pointer that a caller could write through.
    EXPECT_EQ(locked.bits, nullptr);
}

// Shrinks 16x16 pixels to 2x2. The white corner is exactly a quarter of the source, so each target
// pixel stands for an 8x8 block of a single colour and the result does not depend on which pixel
// of the block is sampled.
TEST_F(RecordingDeviceTest, StretchRectCopiesAndScales) {
    Ref<Texture> texture;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, texture), kOk);
    Ref<Surface> small, back;
    texture->GetSurfaceLevel(0, small);
    device->GetBackBuffer(0, back);
    device->Clear(0, nullptr, kClearTarget, 0xFF000000, 1.0f, 0);
    const Rect corner{0, 0, 8, 8};
    device->Clear(1, &corner, kClearTarget, 0xFFFFFFFF, 1.0f, 0);
    const Rect source{0, 0, 16, 16};
    ASSERT_EQ(device->StretchRect(back.Get(), &source, small.Get(), nullptr), kOk);
    EXPECT_EQ(ReadPixel(small.Get(), 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(ReadPixel(small.Get(), 1, 1), 0xFF000000u);
    // The right edge of 1100 passes the back buffer's width of 1024. The stretch is refused, not
    // cut to what fits.
    const Rect outside{1000, 0, 1100, 10};
    EXPECT_EQ(device->StretchRect(back.Get(), &outside, small.Get(), nullptr), kErrInvalidCall);
}

// Clears, copies and stretches are kept undone until the pixels are read; whatever the order,
// every image must read back as if each had been carried out at once. A model does them at
// once, pixel by pixel, and every image is read after every step, in three pixel sizes.
TEST_F(RecordingDeviceTest, ImagesReadBackAsIfEveryClearAndCopyWereDoneAtOnce) {
    // The model holds the expected bytes row after row with no padding, so pixel (x, y) starts at
    // (y * width + x) * bytes per pixel. A surface's own rows are a pitch apart, and code that
    // moves bytes between the two has to convert.
    struct Image {
        Ref<Surface> surface;
        uint32_t width, height;
        std::vector<uint8_t> model;
    };
    // The two kinds with Then in their names change memory after the copy was asked for: the
    // locked source bits of a stretch, or the destination of a read-back. Both show whether a copy
    // keeps the pixels of its own moment.
    enum Kind { kClear, kWrite, kStretch, kStretchThenWriteSource, kReadBackThenWriteCopy };
    // An image a step does not use is given as -1. Such an index must not be looked up, so each
    // case of the switch reads only the fields its kind fills.
    struct Step {
        Kind kind;
        int source, dest;  // images: 0-3 render targets, 4 a lockable surface of the default pool
        Rect from, to;     // empty: the whole image
        uint32_t value;    // a clear's colour, or the seed of written pixels
    };
    const Rect whole{};
    // The steps build on one another: each starts from the images the earlier ones left. Adding,
    // removing or moving one changes what the later ones exercise, though the model follows along
    // and the expected bytes stay right.
    const Step steps[] = {
        {kStretch, 0, 1, whole, whole, 0},                        // images never written
        {kClear, -1, 0, whole, whole, 0xFF336699},
        {kStretch, 0, 1, whole, whole, 0},                        // a colour, scaled down
        {kClear, -1, 0, whole, {3, 2, 9, 7}, 0x80FF0000},
        {kStretch, 0, 2, whole, whole, 0},                        // a whole copy
        {kClear, -1, 0, whole, {0, 0, 4, 4}, 0x00000000},         // the copy keeps what it took
        {kStretch, 0, 1, whole, whole, 0},                        // pixels, scaled down
        {kStretch, 1, 3, whole, whole, 0},                        // a stretch of a stretch
        {kStretch, 3, 2, {1, 1, 5, 6}, whole, 0},                 // ... of a stretch, scaled up
        {kClear, -1, 1, whole, {0, 0, 2, 2}, 0xFFFFFFFF},         // a written source
        {kWrite, -1, 4, whole, whole, 7},
        {kStretch, 4, 0, whole, whole, 0},
        {kWrite, -1, 4, whole, whole, 8},                         // the source written after
        {kStretch, 0, 3, {2, 1, 15, 12}, {1, 2, 4, 6}, 0},        // part of an image
        {kStretch, 2, 0, {5, 3, 6, 4}, {8, 0, 16, 12}, 0},        // one pixel, spread
        {kStretch, 2, 1, whole, {1, 1, 7, 5}, 0},                 // a stretch taken in part
        {kStretchThenWriteSource, 4, 2, whole, whole, 9},         // locked bits written after
        {kStretchThenWriteSource, 4, 3, {0, 0, 8, 8}, {0, 0, 5, 7}, 10},
        {kReadBackThenWriteCopy, 2, -1, whole, whole, 11},
        {kClear, -1, 2, whole, whole, 0x12345678},
        {kStretch, 2, 3, whole, {1, 1, 4, 6}, 0},                 // a colour into part of one
        {kStretch, 4, 1, {0, 0, 13, 11}, whole, 0},               // a chain of stretches between
        {kStretch, 1, 3, whole, whole, 0},                        // two images, longer than the
        {kStretch, 3, 1, whole, whole, 0},                        // device keeps undone
        {kStretch, 1, 3, whole, whole, 0},
        {kStretch, 3, 1, {1, 0, 5, 7}, whole, 0},
        {kStretch, 1, 3, whole, whole, 0},
        {kStretch, 3, 1, whole, whole, 0},
        {kStretch, 1, 3, {0, 1, 8, 6}, whole, 0},
        {kStretch, 3, 1, whole, whole, 0},
        {kStretch, 1, 3, whole, whole, 0},
        {kStretch, 3, 1, whole, whole, 0},
        {kStretch, 1, 0, whole, whole, 0},
    };
    // The pack member is a plain function pointer, which works because the lambdas below capture
    // nothing.
    struct Format {
        uint32_t format, bytes;
        // The bytes a clear writes: the colours the steps clear with, packed.
        std::vector<uint8_t> (*pack)(uint32_t colour);
    };
    const Format formats[] = {
        {kFmtA8R8G8B8, 4,
         [](uint32_t c) {
             // Bytes are listed in memory order, lowest first: 0xFF336699 is stored as 99 66 33
             // FF.
             return std::vector<uint8_t>{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
         }},
        {kFmtR5G6B5, 2,
         [](uint32_t c) {
             const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
             // For 0xFF336699 the channels 51, 102 and 153 become 6, 25 and 19, and 6 * 2048 + 25
             // * 32 + 19 = 0x3333. For 0x80FF0000 the value is 0xF800, stored as 00 F8; alpha is
             // dropped.
             const uint32_t v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
             return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8)};
         }},
        // A clear of the float format packs each channel as a half: only the steps' clears
        // to black and to white are made there.
        {kFmtA16B16G16R16F, 8,
         [](uint32_t c) {
             // A half of 1.0 is 0x3C00, and its low byte comes first, so white is 00 3C four times
             // over.
             const uint8_t hi = c == 0xFFFFFFFF ? 0x3C : 0x00;
             return std::vector<uint8_t>{0, hi, 0, hi, 0, hi, 0, hi};
         }},
    };
    // The whole sequence runs once for each format on new images, so nothing is carried from one
    // pixel size to the next.
    for (const Format& f : formats) {
        SCOPED_TRACE(FormatName(f.format));
        // Images 0, 2 and 4 share a size and allow plain copies, image 1 is exactly half as large,
        // and the 5x7 of image 3 gives uneven scales in both directions.
        const uint32_t sizes[5][2] = {{16, 12}, {8, 6}, {16, 12}, {5, 7}, {16, 12}};
        std::vector<Image> images;
        std::vector<Ref<Texture>> textures;
        for (int i = 0; i < 5; ++i) {
            // Models start as zeros, and the first step reads images nothing was written to. A new
            // surface of either sort must therefore read back as zeros.
            Image image{nullptr, sizes[i][0], sizes[i][1], std::vector<uint8_t>(sizes[i][0] * sizes[i][1] * f.bytes, 0)};
            if (i < 4) {
                Ref<Texture> texture;
                ASSERT_EQ(device->CreateTexture(image.width, image.height, 1, kUsageRenderTarget, f.format,
                                                kPoolDefault, texture),
                          kOk);
                texture->GetSurfaceLevel(0, image.surface);
                textures.push_back(texture);
            } else {
                ASSERT_EQ(device->CreateOffscreenPlainSurface(image.width, image.height, f.format, kPoolDefault,
                                                              image.surface),
                          kOk);
            }
            images.push_back(image);
        }
        // Only the width decides whether a rectangle counts as empty. An empty one stands for the
        // whole image, so the model has real bounds to work with.
        auto area = [](const Rect& r, const Image& image) {
            return r.right > r.left ? r
                                    : Rect{0, 0, static_cast<int32_t>(image.width), static_cast<int32_t>(image.height)};
        };
        // The value depends on both the seed and the position, so bytes from a wrong place or an
        // earlier write are likely to show. Seed 7 gives 917, cut to 0x95, at byte 0, and (917 +
        // 232 + 1) ^ 1 = 1151, cut to 0x7F, at byte 8.
        auto pattern = [&](uint32_t seed, size_t i) { return static_cast<uint8_t>((seed * 131 + i * 29 + i / 7) ^ (i >> 3)); };
        // Writes the seed's pattern into the lockable image's bits and its model.
        auto write = [&](uint8_t* bits, int32_t pitch, uint32_t seed) {
            // The model updated is image 4's whatever surface the bits came from, so a step that
            // stretches and then writes its source must name image 4 as that source.
            Image& image = images[4];
            for (uint32_t y = 0; y < image.height; ++y)
                for (uint32_t x = 0; x < image.width * f.bytes; ++x) {
                    const size_t i = y * image.width * f.bytes + x;
                    // The same byte goes to both places: by pitch into the locked surface, and by
                    // the packed index into the model.
                    bits[y * static_cast<size_t>(pitch) + x] = image.model[i] = pattern(seed, i);
                }
        };
        auto stretchModel = [&](const Image& source, Image& dest, const Rect& from, const Rect& to) {
            // Taken as a copy, so that a step naming one image as both source and destination
            // would still read the pixels from before it.
            const std::vector<uint8_t> in = source.model;
            const int64_t sw = from.right - from.left, sh = from.bottom - from.top;
            const int64_t dw = to.right - to.left, dh = to.bottom - to.top;
            for (int64_t y = 0; y < dh; ++y)
                for (int64_t x = 0; x < dw; ++x) {
                    // Picks the nearest source pixel by rounding down. Stretching {1, 1, 5, 6}
                    // over 16x12 has sw 4, dw 16, sh 5 and dh 12: target pixel (5, 7) reads x = 1
                    // + 20 / 16 = 2 and y = 1 + 35 / 12 = 3.
                    const int64_t sx = from.left + x * sw / dw, sy = from.top + y * sh / dh;
                    std::memcpy(&dest.model[((to.top + y) * dest.width + to.left + x) * f.bytes],
                                &in[(sy * source.width + sx) * f.bytes], f.bytes);
                }
        };
        // Returns an image's pixels packed like its model, so the two vectors can be compared
        // directly.
        auto readBack = [&](const Image& image) {
            std::vector<uint8_t> bytes(image.model.size());
            Ref<Surface> copy = image.surface;
            // Render targets cannot be locked and go through a system-memory copy. Image 4 is not
            // a target, so it is locked itself.
            if (image.surface->GetDesc().usage & kUsageRenderTarget) {
                copy = nullptr;
                EXPECT_EQ(device->CreateOffscreenPlainSurface(image.width, image.height, f.format, kPoolSystemMem, copy),
                          kOk);
                EXPECT_EQ(device->GetRenderTargetData(image.surface.Get(), copy.Get()), kOk);
            }
            LockedRect locked;
            EXPECT_EQ(copy->LockRect(locked, nullptr, kLockReadOnly), kOk);
            // Copied one row at a time, because the pitch may be larger than the bytes of a row.
            for (uint32_t y = 0; y < image.height; ++y)
                std::memcpy(&bytes[y * image.width * f.bytes], static_cast<uint8_t*>(locked.bits) + y * locked.pitch,
                            image.width * f.bytes);
            copy->UnlockRect();
            return bytes;
        };
        int number = 0;
        for (const Step& step : steps) {
            // The number goes up before a step can be skipped, so a step has the same number in
            // the messages of every format.
            SCOPED_TRACE("step " + std::to_string(++number));
            // In the eight-byte format only black and white clears can be packed here. Other
            // clears are left out for the device and the model alike, so the two stay in step.
            const bool packed = f.bytes != 8 || step.kind != kClear || step.value == 0 || step.value == 0xFFFFFFFF;
            if (!packed) continue;
            switch (step.kind) {
                case kClear: {
                    Image& target = images[step.dest];
                    ASSERT_EQ(device->SetRenderTarget(0, target.surface.Get()), kOk);
                    const Rect r = area(step.to, target);
                    // The count decides whether the rectangle is used; with 0 the clear covers the
                    // whole target. The model fills r in both cases, since area has already turned
                    // an empty rectangle into the full one.
                    ASSERT_EQ(device->Clear(step.to.right > step.to.left ? 1 : 0, &r, kClearTarget, step.value, 1.0f, 0),
                              kOk);
                    const std::vector<uint8_t> pixel = f.pack(step.value);
                    for (int32_t y = r.top; y < r.bottom; ++y)
                        for (int32_t x = r.left; x < r.right; ++x)
                            std::memcpy(&target.model[(y * target.width + x) * f.bytes], pixel.data(), f.bytes);
                    break;
                }
                case kWrite: {
                    LockedRect locked;
                    ASSERT_EQ(images[4].surface->LockRect(locked, nullptr, 0), kOk);
                    write(static_cast<uint8_t*>(locked.bits), locked.pitch, step.value);
                    images[4].surface->UnlockRect();
                    break;
                }
                case kStretch:
                case kStretchThenWriteSource: {
                    Image& source = images[step.source];
                    Image& dest = images[step.dest];
                    const Rect from = area(step.from, source), to = area(step.to, dest);
                    LockedRect locked;
                    if (step.kind == kStretchThenWriteSource) {
                        // The lock is taken before the stretch and held across it, so the later
                        // write goes through a pointer the device gave out earlier and no call
                        // announces it.
                        ASSERT_EQ(source.surface->LockRect(locked, nullptr, 0), kOk);
                    }
                    // Whole images are passed as null and not as a full rectangle, so both ways of
                    // calling are exercised.
                    ASSERT_EQ(device->StretchRect(source.surface.Get(), step.from.right > step.from.left ? &from : nullptr,
                                                  dest.surface.Get(), step.to.right > step.to.left ? &to : nullptr),
                              kOk);
                    // The model is stretched before the write below, because that write also
                    // replaces the source's model. The destination must hold the pixels from
                    // before it.
                    stretchModel(source, dest, from, to);
                    if (step.kind == kStretchThenWriteSource) {
                        write(static_cast<uint8_t*>(locked.bits), locked.pitch, step.value);
                        source.surface->UnlockRect();
                    }
                    break;
                }
                case kReadBackThenWriteCopy: {
                    // Read into a copy locked beforehand: its bits show the pixels at once, and
                    // writing them leaves the target as it was.
                    const Image& source = images[step.source];
                    Ref<Surface> copy;
                    ASSERT_EQ(device->CreateOffscreenPlainSurface(source.width, source.height, f.format, kPoolSystemMem,
                                                                  copy),
                              kOk);
                    LockedRect locked;
                    ASSERT_EQ(copy->LockRect(locked, nullptr, 0), kOk);
                    ASSERT_EQ(device->GetRenderTargetData(source.surface.Get(), copy.Get()), kOk);
                    std::vector<uint8_t> bits(source.model.size());
                    for (uint32_t y = 0; y < source.height; ++y)
                        std::memcpy(&bits[y * source.width * f.bytes], static_cast<uint8_t*>(locked.bits) + y * locked.pitch,
                                    source.width * f.bytes);
                    // The bits are compared while the copy is still locked: the read-back must
                    // have put the pixels behind the pointer given out before it.
                    EXPECT_EQ(bits, source.model);
                    // Overwrites the copy, padding included. The source's model is left alone, so
                    // the read-back of all images after this step shows whether the target was
                    // touched.
                    std::memset(locked.bits, 0xEE, locked.pitch * source.height);
                    copy->UnlockRect();
                    break;
                }
            }
            // Images the step did not name are compared too, which catches a write that lands in
            // the wrong one.
            for (size_t i = 0; i < images.size(); ++i) {
                SCOPED_TRACE("image " + std::to_string(i));
                EXPECT_EQ(readBack(images[i]), images[i].model);
            }
        }
        Ref<Surface> back;
        device->GetBackBuffer(0, back);
        device->SetRenderTarget(0, back.Get());
    }
}

// Walks the device through a loss: lost for a while, then ready for a reset, then working once the
// reset succeeds. A refused reset must not move it forward.
TEST_F(RecordingDeviceTest, LossRunsLostThenNotResetAndResetWaitsForTheDefaultPool) {
    Ref<Texture> target, managed;
    Ref<VertexBuffer> dynamic;
    Ref<Surface> back;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, target), kOk);
    ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, kFmtA8R8G8B8, kPoolManaged, managed), kOk);
    ASSERT_EQ(device->CreateVertexBuffer(256, kUsageDynamic | kUsageWriteOnly, 0, kPoolDefault, dynamic), kOk);
    ASSERT_EQ(device->GetBackBuffer(0, back), kOk);
    // The render target, the dynamic buffer and the held back buffer count. The managed texture
    // does not.
    EXPECT_EQ(rec->LiveDefaultPoolObjects(), 3);

    // The 2 is the number of TestCooperativeLevel calls that still answer lost; the third answers
    // not reset. The Present and the Reset in between do not use any up.
    rec->InjectLoss(2);
    // Cleared only now, so the creations above stay out of the list compared at the end.
    system->Log().Clear();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr), kErrDeviceLost);
    EXPECT_EQ(device->TestCooperativeLevel(), kErrDeviceLost);
    PresentParameters p = FullScreen();
    EXPECT_EQ(device->Reset(p), kErrDeviceLost);  // still lost: no reset yet
    EXPECT_EQ(device->TestCooperativeLevel(), kErrDeviceLost);
    EXPECT_EQ(device->TestCooperativeLevel(), kErrDeviceNotReset);
    EXPECT_EQ(device->Reset(p), kErrInvalidCall);  // default-pool objects alive
    // Both objects go, yet the next reset is still refused: a reference to the back buffer counts
    // like any other object of the default pool.
    target = nullptr;
    dynamic = nullptr;
    EXPECT_EQ(device->Reset(p), kErrInvalidCall);  // the back buffer is still held
    back = nullptr;
    EXPECT_EQ(device->TestCooperativeLevel(), kErrDeviceNotReset);
    EXPECT_EQ(device->Reset(p), kOk);  // the managed texture does not hold it back
    EXPECT_EQ(device->TestCooperativeLevel(), kOk);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr), kOk);
    // One entry for each logged call, in order. A failure adds its result after the call, a
    // success adds nothing, and releasing objects leaves no entry.
    const std::vector<std::string> expected = {
        "Present = lost",      "TestCooperativeLevel = lost",     "Reset 1024x768 A8R8G8B8 = lost",
        "TestCooperativeLevel = lost", "TestCooperativeLevel = notreset", "Reset 1024x768 A8R8G8B8 = invalid",
        "Reset 1024x768 A8R8G8B8 = invalid", "TestCooperativeLevel = notreset", "Reset 1024x768 A8R8G8B8",
        "TestCooperativeLevel", "Present",
    };
    EXPECT_EQ(system->Log().Entries(), expected);
}

// State blocks and fonts hold a reset back although no pool is named when they are made. Managed
// buffers and shaders do not.
TEST_F(RecordingDeviceTest, EveryObjectTheResetDestroysHoldsItBack) {
    // Makes an object, resets while it is held, releases it and resets again; the pair holds both
    // results. If an object that should block was not created, the first reset would succeed and
    // the comparison would fail.
    auto resetWith = [&](auto make) {
        auto held = make();
        PresentParameters p = FullScreen();
        const Result whileHeld = device->Reset(p);
        // Drops the only reference the test has, so the second reset shows that the object alone
        // stood in the way.
        held = nullptr;
        const Result after = device->Reset(p);
        return std::make_pair(whileHeld, after);
    };
    EXPECT_EQ(resetWith([&] { Ref<StateBlock> b; device->CreateStateBlock(kStateBlockAll, b); return b; }),
              std::make_pair(kErrInvalidCall, kOk));
    EXPECT_EQ(resetWith([&] { Ref<Font> f; FontDesc d; d.height = 16; d.faceName = "Arial"; device->CreateFont(d, f); return f; }),
              std::make_pair(kErrInvalidCall, kOk));
    EXPECT_EQ(resetWith([&] { Ref<IndexBuffer> b; device->CreateIndexBuffer(64, 0, kFmtIndex16, kPoolDefault, b); return b; }),
              std::make_pair(kErrInvalidCall, kOk));
    EXPECT_EQ(resetWith([&] { Ref<Surface> s; device->CreateOffscreenPlainSurface(8, 8, kFmtA8R8G8B8, kPoolDefault, s); return s; }),
              std::make_pair(kErrInvalidCall, kOk));
    EXPECT_EQ(resetWith([&] { Ref<IndexBuffer> b; device->CreateIndexBuffer(64, 0, kFmtIndex16, kPoolManaged, b); return b; }),
              std::make_pair(kOk, kOk));
    const ProgramSource program{"void main() { oPos = aPosition0; }"};
    EXPECT_EQ(resetWith([&] { Ref<VertexShader> s; device->CreateVertexShader(program, s); return s; }),
              std::make_pair(kOk, kOk));
}

// A default-pool target that only the device still refers to must not block the reset, unlike one
// the caller holds.
TEST_F(RecordingDeviceTest, ResetRebuildsTheSwapChainAtTheNewSize) {
    Ref<Texture> texture;
    device->CreateTexture(8, 8, 1, kUsageRenderTarget, kFmtA8R8G8B8, kPoolDefault, texture);
    Ref<Surface> level;
    texture->GetSurfaceLevel(0, level);
    ASSERT_EQ(device->SetRenderTarget(0, level.Get()), kOk);
    // The level has to go as well as the texture, since a held level keeps its texture alive.
    level = nullptr;
    texture = nullptr;  // bound only by the device: the reset lets it go
    PresentParameters p = FullScreen(800, 600);
    ASSERT_EQ(device->Reset(p), kOk);
    Ref<Surface> back, current;
    device->GetBackBuffer(0, back);
    device->GetRenderTarget(0, current);
    // After the reset the new back buffer is the current target again in place of the texture, and
    // the viewport covers its whole size.
    EXPECT_EQ(back, current);
    EXPECT_EQ(back->GetDesc().width, 800u);
    Viewport vp;
    device->GetViewport(vp);
    EXPECT_EQ(vp.width, 800u);
    EXPECT_EQ(vp.height, 600u);
}

// Scenes cannot be nested or ended without a beginning, and a frame cannot be presented inside
// one.
TEST_F(RecordingDeviceTest, ScenesAndPresentsKeepTheirOrder) {
    system->Log().Clear();
    EXPECT_EQ(device->EndScene(), kErrInvalidCall);
    EXPECT_EQ(device->BeginScene(), kOk);
    // The refused second BeginScene leaves the open scene as it was, so a single EndScene closes
    // it further down.
    EXPECT_EQ(device->BeginScene(), kErrInvalidCall);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr), kErrInvalidCall);
    EXPECT_EQ(device->EndScene(), kOk);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr), kOk);
    // Only the successful Present raises the count, though the log keeps the refused one as well.
    EXPECT_EQ(rec->PresentCount(), 1);
    EXPECT_EQ(system->Log().Only({"Present"}), (std::vector<std::string>{"Present = invalid", "Present"}));
}

// The injected error persists over calls and also fails a reset. A loss takes its place, and from
// there the usual way back is open.
TEST_F(RecordingDeviceTest, DriverErrorAnswersUntilTheNextLoss) {
    rec->InjectDriverError();
    EXPECT_EQ(device->TestCooperativeLevel(), kErrDriverInternalError);
    PresentParameters p = FullScreen();
    EXPECT_EQ(device->Reset(p), kErrDriverInternalError);
    // Without an argument the loss answers lost once and not reset from then on.
    rec->InjectLoss();
    EXPECT_EQ(device->TestCooperativeLevel(), kErrDeviceLost);
    EXPECT_EQ(device->TestCooperativeLevel(), kErrDeviceNotReset);
    // Makes exactly one reset fail although no object stands in its way; the next one succeeds.
    rec->FailNextResets(1);
    EXPECT_EQ(device->Reset(p), kErrInvalidCall);
    EXPECT_EQ(device->Reset(p), kOk);
}

TEST_F(RecordingDeviceTest, LocksStayWithinTheirObjects) {
    Ref<VertexBuffer> vb;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, kPoolManaged, vb), kOk);
    void* data = nullptr;
    // The range ends at 60 + 8 = 68, past the 64 bytes.
    EXPECT_EQ(vb->Lock(60, 8, &data, 0), kErrInvalidCall);
    EXPECT_EQ(data, nullptr);
    // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, which is below 64. The bounds check must not
    // trust that sum.
    EXPECT_EQ(vb->Lock(0xFFFFFFF0u, 0x20, &data, 0), kErrInvalidCall);
    // Offset 0 with size 0 locks the whole buffer.
    ASSERT_EQ(vb->Lock(0, 0, &data, kLockDiscard), kOk);
    EXPECT_EQ(vb->Lock(0, 0, &data, 0), kErrInvalidCall);  // already locked
    EXPECT_EQ(vb->Unlock(), kOk);
    EXPECT_EQ(vb->Unlock(), kErrInvalidCall);

    Ref<Surface> plain;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, kFmtA8R8G8B8, kPoolSystemMem, plain), kOk);
    LockedRect locked;
    const Rect outside{4, 4, 9, 8};
    EXPECT_EQ(plain->LockRect(locked, &outside, 0), kErrInvalidCall);
    // An edge equal to the width of 8 is inside, because right and bottom are exclusive; the 9
    // above is one too far.
    const Rect inside{4, 4, 8, 8};
    ASSERT_EQ(plain->LockRect(locked, &inside, 0), kOk);
    plain->UnlockRect();

    Ref<VertexDeclaration> decl;
    // The closing element marks the end of the list, as the call is given no length.
    const VertexElement layout[] = {{0, 0, 2, 0, 0, 0}, kVertexElementEnd};
    EXPECT_EQ(device->CreateVertexDeclaration(layout, decl), kOk);
    EXPECT_EQ(device->CreateVertexDeclaration(nullptr, decl), kErrInvalidCall);
}

// A fresh buffer reads as zeros through whatever lock comes first, and keeps them outside what
// was written, in whatever order its ranges are locked; only a discarding lock over all of a
// buffer that is not dynamic hands its bytes to the writer as they are.
TEST_F(RecordingDeviceTest, FreshBuffersReadAsZerosUnlessTheFirstLockDiscardsAllOfThem) {
    // A size of 0 stands for the whole buffer, as in Lock itself.
    struct Case {
        const char* what;
        uint32_t offset, size, flags;
    };
    // The second row shows that a discard combined with read-only still reads as zeros. The last
    // two discard only half, so the other half must read as zeros afterwards.
    const Case cases[] = {
        {"read-only, all", 0, 0, kLockReadOnly},
        {"read-only discard, all", 0, 0, kLockReadOnly | kLockDiscard},
        {"write, all", 0, 0, 0},
        {"write, a middle range", 16, 8, 0},
        {"discard, the first half", 0, 32, kLockDiscard},
        {"discard, the second half", 32, 32, kLockDiscard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<IndexBuffer> ib;
        ASSERT_EQ(device->CreateIndexBuffer(64, 0, kFmtIndex16, kPoolSystemMem, ib), kOk);
        void* data = nullptr;
        ASSERT_EQ(ib->Lock(c.offset, c.size, &data, c.flags), kOk);
        const uint32_t size = c.size ? c.size : 64;
        // The bytes are copied before anything is written, so they are what the first lock handed
        // out.
        const std::vector<uint8_t> seen(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        EXPECT_EQ(seen, std::vector<uint8_t>(size, 0));
        const bool writes = !(c.flags & kLockReadOnly);
        if (writes) std::memset(data, 0xA5, size);
        ASSERT_EQ(ib->Unlock(), kOk);
        ASSERT_EQ(ib->Lock(0, 0, &data, kLockReadOnly), kOk);
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (uint32_t i = 0; i < 64; ++i) {
            // After a read-only lock no byte counts as written and all 64 must be zero. For the
            // range at 16 of size 8, only bytes 16 to 23 hold 0xA5.
            const bool written = writes && i >= c.offset && i < c.offset + size;
            ASSERT_EQ(bytes[i], written ? 0xA5 : 0) << "byte " << i;
        }
        ASSERT_EQ(ib->Unlock(), kOk);
    }
    // Ranges written beyond and then before what earlier locks reached: each keeps its bytes,
    // the gaps between and after them read as zeros.
    {
        Ref<VertexBuffer> vb;
        ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, kPoolSystemMem, vb), kOk);
        void* data = nullptr;
        // Offset 40 comes first and leaves a gap before it, 8 then falls inside that gap, and 56
        // lies beyond the end of the first range at 44.
        for (const auto& [offset, value] : {std::pair{40u, 0x11}, std::pair{8u, 0x22}, std::pair{56u, 0x33}}) {
            ASSERT_EQ(vb->Lock(offset, 4, &data, 0), kOk);
            EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + 4),
                      std::vector<uint8_t>(4, 0));
            std::memset(data, value, 4);
            ASSERT_EQ(vb->Unlock(), kOk);
        }
        ASSERT_EQ(vb->Lock(0, 0, &data, kLockReadOnly), kOk);
        for (uint32_t i = 0; i < 64; ++i) {
            const int expected = i >= 40 && i < 44 ? 0x11 : i >= 8 && i < 12 ? 0x22 : i >= 56 && i < 60 ? 0x33 : 0;
            ASSERT_EQ(static_cast<const uint8_t*>(data)[i], expected) << "byte " << i;
        }
        ASSERT_EQ(vb->Unlock(), kOk);
    }
    // A dynamic buffer's first discard of all of it reads as zeros too: what such a buffer gets
    // is written a little at a time, and its draws are checked past the end of that.
    {
        Ref<IndexBuffer> ib;
        ASSERT_EQ(device->CreateIndexBuffer(4096, kUsageDynamic | kUsageWriteOnly, kFmtIndex16, kPoolDefault, ib), kOk);
        void* data = nullptr;
        ASSERT_EQ(ib->Lock(0, 0, &data, kLockDiscard), kOk);
        EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + 4096),
                  std::vector<uint8_t>(4096, 0));
        ASSERT_EQ(ib->Unlock(), kOk);
    }
    // Written in full through a discard of all of it, then read back as written.
    Ref<VertexBuffer> vb;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, kPoolSystemMem, vb), kOk);
    void* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 64, &data, kLockDiscard), kOk);
    // What the discard handed out is not looked at; every byte is written before the buffer is
    // read. The values run from 1 to 190, so they are all different and a shifted byte would show.
    for (uint32_t i = 0; i < 64; ++i) static_cast<uint8_t*>(data)[i] = uint8_t(i * 3 + 1);
    ASSERT_EQ(vb->Unlock(), kOk);
    ASSERT_EQ(vb->Lock(0, 0, &data, kLockReadOnly), kOk);
    for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(static_cast<const uint8_t*>(data)[i], uint8_t(i * 3 + 1)) << i;
    ASSERT_EQ(vb->Unlock(), kOk);
}

// Statements apply to the adapter line above them. The text is read whole or refused: a bad line
// gives an error and leaves the caller's configuration alone.
TEST(RecordingGfx, ConfigurationText) {
    RecordingConfig config;
    std::string error;
    ASSERT_TRUE(ParseRecordingConfig("# two cards\n"
                                     "adapter 10DE 0110 1.4 First Test Card\n"
                                     "desktop 1280 1024 75 X8R8G8B8\n"
                                     "mode 1280 1024 75 X8R8G8B8\n"
                                     "mode 800 600 60 R5G6B5  # a 16-bit mode\n"
                                     "adapter 1002 4E44 0.0 Second Card\n"
                                     "device-type ref\n"
                                     "software-only\n",
                                     config, error))
        << error;
    ASSERT_EQ(config.adapters.size(), 2u);
    // The vendor is read as hexadecimal without a prefix; further down the same number is given as
    // 0x10de.
    EXPECT_EQ(config.adapters[0].identifier.vendorId, 0x10DEu);
    EXPECT_EQ(config.adapters[0].identifier.description, "First Test Card");
    EXPECT_EQ(config.adapters[0].caps.pixelShaderVersion, ShaderVersion(1, 4));
    EXPECT_EQ(config.adapters[0].desktop, (DisplayMode{1280, 1024, 75, kFmtX8R8G8B8}));
    // Two modes show that the desktop line adds none of its own, and that the words after the #
    // are dropped from the 16-bit mode's line.
    EXPECT_EQ(config.adapters[0].modes.size(), 2u);
    EXPECT_EQ(config.adapters[0].modes[1].format, kFmtR5G6B5);
    // A shader version of 0.0 is stored as plain 0, meaning no pixel shaders.
    EXPECT_EQ(config.adapters[1].caps.pixelShaderVersion, 0u);
    EXPECT_FALSE(config.adapters[1].hardwareVertexProcessing);
    EXPECT_EQ(config.adapters[1].caps.deviceType, uint32_t{kDevTypeRef});

    // A file written with CR LF line ends: the CR is no part of the name.
    ASSERT_TRUE(ParseRecordingConfig("adapter 0x10de 1 2.0  Third Card \r\nmode 800 600 0 X8R8G8B8\r\n", config, error))
        << error;
    // The same configuration object held two adapters before this parse, so a successful one
    // replaces its contents and does not add to them.
    ASSERT_EQ(config.adapters.size(), 1u);
    EXPECT_EQ(config.adapters[0].identifier.vendorId, 0x10DEu);
    // The doubled space before the name and the one after it are trimmed, while the space inside
    // stays.
    EXPECT_EQ(config.adapters[0].identifier.description, "Third Card");
    EXPECT_EQ(config.adapters[0].modes, (std::vector<DisplayMode>{{800, 600, 0, kFmtX8R8G8B8}}));

    const char* bad[] = {
        "mode 640 480 60 X8R8G8B8\n",                             // before any adapter
        "adapter 1 2 2.0 Card\nmode 640 480 X8R8G8B8\n",          // missing refresh
        "adapter 1 2 2.0 Card\nmode 640 480 60 P8\n",             // unknown format
        "adapter 1 2 2.0 Card\nmode -640 480 60 X8R8G8B8\n",      // negative size
        "adapter 1 2 2.0 Card\nmode 99999999 480 60 X8R8G8B8\n",  // absurd size
        "adapter 1 2 twenty Card\n",                              // bad shader version
        "adapter 1 2 2.0 Card\nspeed 9\n",                        // unknown statement
        "adapter 1 2 2.0 Card\ndevice-type fast\n",               // unknown device type
        // Every word must be understood: none is passed over or read in part.
        "adapter 1 2 2.0 Card\nmode 640 480 60X8R8G8B8\n",      // format run into the refresh
        "adapter 1 2 2.0 Card\nmode 640 480 60 X8R8G8B8 75\n",  // a word after the mode
        "adapter 1 2 2.0 Card\ndevice-type hal sw\n",           // a word after the type
        "adapter 1 2 2.0 Card\nsoftware-only please\n",         // a word after the switch
        "adapter -1 2 2.0 Card\n",                              // a signed vendor
        "adapter 1 2 2.0Card\n",                                // version run into the name
        "adapter 1 2 +2.0 Card\n",                              // a signed version
        "adapter 1 2 2.0 Card\nmode +640 480 60 X8R8G8B8\n",    // a signed width
        "adapter 1 2 1.4 Card\nvertex-shader\n",                // no vertex version
        "adapter 1 2 1.4 Card\nvertex-shader 2.0 3.0\n",        // two of them
        "adapter 1 2 1.4 Card\nvertex-shader 4.0\n",            // beyond 3.9
        "adapter 1 2 1.4 Card\nno-float-targets yes\n",         // a word after the switch
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        RecordingConfig untouched;
        EXPECT_FALSE(ParseRecordingConfig(text, untouched, error));
        // Most of these texts begin with a good adapter line. It must not reach the caller's
        // configuration when a later line fails.
        EXPECT_TRUE(untouched.adapters.empty());
        // Searching backwards from position 0 finds the text only at the very start, so this
        // checks that the message begins with its line number.
        EXPECT_EQ(error.rfind("line ", 0), 0u);
    }
}

// The frame pipelines choose by the two shader versions, the float targets and the vendor: each
// profile must answer them through the system as well as through its device.
TEST(RecordingGfx, ShaderProfilesAnswerThroughSystemAndDevice) {
    struct Case {
        RecordingShaderProfile profile;
        uint32_t vertex, pixel;
    };
    const Case cases[] = {
        {RecordingShaderProfile::kShaders11, ShaderVersion(1, 1), ShaderVersion(1, 1)},
        {RecordingShaderProfile::kVertex20Pixel14, ShaderVersion(2, 0), ShaderVersion(1, 4)},
        {RecordingShaderProfile::kShaders20, ShaderVersion(2, 0), ShaderVersion(2, 0)},
        {RecordingShaderProfile::kNoPixelPrograms, ShaderVersion(2, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.profile));
        // The vendor is passed explicitly here; the check after the loop leaves it out and must
        // get the default configuration's vendor.
        RecordingSystem system(RecordingProfileConfig(c.profile, 0x10DE));
        AdapterIdentifier id;
        ASSERT_EQ(system.GetAdapterIdentifier(0, 0, id), kOk);
        EXPECT_EQ(id.vendorId, 0x10DEu);
        Caps caps;
        ASSERT_EQ(system.GetDeviceCaps(0, kDevTypeHal, caps), kOk);
        EXPECT_EQ(caps.vertexShaderVersion, c.vertex);
        EXPECT_EQ(caps.pixelShaderVersion, c.pixel);
        PresentParameters params = FullScreen();
        Ref<Device> device;
        ASSERT_EQ(system.CreateDevice(0, kDevTypeHal, params.deviceWindow,
                                      kCreateHardwareVertexProcessing, params, device),
                  kOk);
        // Asked again through the device, since a caller may read the capabilities from either
        // place and must get the same versions.
        Caps deviceCaps;
        ASSERT_EQ(device->GetDeviceCaps(deviceCaps), kOk);
        EXPECT_EQ(deviceCaps.vertexShaderVersion, c.vertex);
        EXPECT_EQ(deviceCaps.pixelShaderVersion, c.pixel);
    }
    EXPECT_EQ(
        RecordingProfileConfig(RecordingShaderProfile::kShaders20).adapters[0].identifier.vendorId,
        DefaultRecordingConfig().adapters[0].identifier.vendorId);

    // The text form says the same: a vertex version of its own, and float targets refused.
    RecordingConfig config;
    std::string error;
    ASSERT_TRUE(
        ParseRecordingConfig("adapter 1002 1 1.4 Mid Card\nvertex-shader 2.0\nno-float-targets\n"
                             "adapter 1002 2 2.0 No Pixel Card\nvertex-shader 0.0\n",
                             config, error))
        << error;
    // The vertex-shader statement changes only the vertex version. The pixel version stays at the
    // 1.4 of the adapter line.
    EXPECT_EQ(config.adapters[0].caps.vertexShaderVersion, ShaderVersion(2, 0));
    EXPECT_EQ(config.adapters[0].caps.pixelShaderVersion, ShaderVersion(1, 4));
    // The switch belongs to one adapter: the second, which lacks the statement, keeps its float
    // targets.
    EXPECT_FALSE(config.adapters[0].floatTargets);
    EXPECT_TRUE(config.adapters[1].floatTargets);
    EXPECT_EQ(config.adapters[1].caps.vertexShaderVersion, 0u);
    // Without vertex shaders the number of their constants has to be 0 too.
    EXPECT_EQ(config.adapters[1].caps.maxVertexShaderConst, 0u);
    RecordingSystem system(config);
    // Only a refusal is required here, whichever error code it is.
    EXPECT_NE(system.CheckDeviceFormat(0, kDevTypeHal, kFmtX8R8G8B8, kUsageRenderTarget,
                                       kRTypeTexture, kFmtA16B16G16R16F),
              kOk);
    EXPECT_EQ(system.CheckDeviceFormat(1, kDevTypeHal, kFmtX8R8G8B8, kUsageRenderTarget,
                                       kRTypeTexture, kFmtA16B16G16R16F),
              kOk);
}

// A configuration file that is missing or cannot be parsed must still give a usable configuration,
// the default one.
TEST(RecordingGfx, HeadlessRunsReadTheirConfigurationFile) {
    TempFolder folder("gfxconfig");
    const std::string good = folder.Path() + "/good.cfg", bad = folder.Path() + "/bad.cfg";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(good) << "adapter 1 2 1.1 Small Card\nmode 800 600 60 X8R8G8B8\n";
    std::ofstream(bad) << "mode 800 600 60 X8R8G8B8\n";
    struct Case {
        std::string path;
        std::string description;
    };
    const Case cases[] = {{good, "Small Card"},
                          {bad, DefaultRecordingConfig().adapters[0].identifier.description},
                          {folder.Path() + "/missing.cfg", DefaultRecordingConfig().adapters[0].identifier.description}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The variable belongs to the whole process, so it is removed after the loop to keep it
        // from later tests. The 1 lets each round replace the previous path.
        setenv("TOLVENAR_GFX_CONFIG", c.path.c_str(), 1);
        const RecordingConfig config = RecordingConfigFromEnvironment();
        ASSERT_EQ(config.adapters.size(), 1u);
        EXPECT_EQ(config.adapters[0].identifier.description, c.description);
    }
    unsetenv("TOLVENAR_GFX_CONFIG");
}

// Set by the child of the test below. This static is made as the program loads, before the
// factory is first used, so it goes after the factory's own at exit; it then sets the factory
// once more, as a benchmark's installation does from its destructor.
bool g_ResetFactoryAtExit = false;
// In the test process the flag stays false and this destructor does nothing. A plain bool needs no
// destruction, so it can still be read this late.
struct FactoryResetAtExit {
    ~FactoryResetAtExit() {
        if (g_ResetFactoryAtExit) SetSystemFactory(nullptr);
    }
} g_FactoryResetAtExit;

TEST(RecordingGfx, AFactoryHoldingItsSystemCanBeResetByAStaticAtExit) {
    // The exit under test runs in a child process, so a crash there becomes a status the parent
    // can report and does not end the test run.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool made = false;
        {
            // The block ends the local reference before the exit, because std::exit does not
            // destroy local objects. From then on the factory's captured copy is what keeps the
            // system alive.
            Ref<System> held(new RecordingSystem());
            SetSystemFactory([held] { return held; });
            made = CreateSystem().Get() == held.Get();
        }
        g_ResetFactoryAtExit = true;
        // Must be std::exit and not _exit, which would skip the destructors of statics that this
        // test is about. Status 2 means the factory did not hand back its own system.
        std::exit(made ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status, so this has to hold before the status is read
    // below.
    ASSERT_TRUE(WIFEXITED(status)) << "the child died at its exit, signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(RecordingGfx, InstalledFactoryMakesTheSystem) {
    Ref<RecordingSystem> mine(new RecordingSystem());
    // The lambda captures the local reference by address, so the factory must be replaced before
    // this test returns.
    SetSystemFactory([&] { return Ref<System>(mine); });
    EXPECT_EQ(CreateSystem().Get(), mine.Get());
    // Null removes the installed factory, and CreateSystem goes back to making a system of its
    // own, here one with a single adapter.
    SetSystemFactory(nullptr);
    Ref<System> fallback = CreateSystem();
    ASSERT_TRUE(fallback);
    EXPECT_NE(fallback.Get(), mine.Get());
    EXPECT_EQ(fallback->GetAdapterCount(), 1u);
}

}  // namespace
