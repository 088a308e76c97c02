// Textures made from pictures and functions on the recording device: levels the file holds are
// taken as they are, the others are the box filter's averages, computed here on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/gfx/RecordingGfx.h"
#include "platform/gfx/TextureLoader.h"

using namespace gfx;

namespace {

// Fixture that gives each test a fresh recording system and a 640x480 device made from it. The
// tests write a picture in memory, load it through the device, and read the texture back with
// LevelBytes.
class TextureLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        PresentParameters p;
        p.backBufferWidth = 640;
        p.backBufferHeight = 480;
        p.backBufferFormat = kFmtA8R8G8B8;
        p.swapEffect = kSwapDiscard;
        p.deviceWindow = reinterpret_cast<WindowHandle>(0x100);
        // A fatal failure here keeps the test body from running, so the tests can use device
        // without checking it.
        ASSERT_EQ(system->CreateDevice(0, kDevTypeHal, p.deviceWindow, kCreateHardwareVertexProcessing, p, device), kOk);
    }

    // The bytes of one level of a 2-D texture, packed.
    static std::vector<uint8_t> LevelBytes(Texture& texture, uint32_t level) {
        SurfaceDesc desc;
        EXPECT_EQ(texture.GetLevelDesc(level, desc), kOk);
        LockedRect locked;
        EXPECT_EQ(texture.LockRect(level, locked, nullptr, kLockReadOnly), kOk);
        // The locked pitch may be wider than the texels need, so only the packed row is copied and
        // the pitch is used just to step. For block formats a row is a row of blocks: a 4x4 DXT1
        // level gives one row of 8 bytes.
        const size_t row = RowPitch(desc.format, desc.width);
        std::vector<uint8_t> out;
        for (uint32_t y = 0; y < RowCount(desc.format, desc.height); ++y) {
            const auto* bits = static_cast<const uint8_t*>(locked.bits) + size_t{y} * locked.pitch;
            out.insert(out.end(), bits, bits + row);
        }
        texture.UnlockRect(level);
        return out;
    }

    // Declared before device, because members are destroyed in reverse order: the device's
    // reference goes first, then the system's.
    Ref<RecordingSystem> system{new RecordingSystem()};
    Ref<Device> device;
};

// A 32-bit picture of w x h texels, each channel a pattern of its own.
std::vector<uint8_t> Pattern(uint32_t w, uint32_t h) {
    std::vector<uint8_t> texels(size_t{w} * h * 4);
    // The same channel of the next texel differs by 4 * 53 + 11 = 223 modulo 256, so swapped
    // channels or shifted texels change the bytes.
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>((i * 53 + (i / 4) * 11) & 0xFF);
    return texels;
}

// The test's own reduction: each texel the rounded mean of the block of f x f it covers.
std::vector<uint8_t> Average(const std::vector<uint8_t>& texels, uint32_t w, uint32_t h, uint32_t f) {
    std::vector<uint8_t> out(size_t{w / f} * (h / f) * 4);
    for (uint32_t y = 0; y < h / f; ++y)
        for (uint32_t x = 0; x < w / f; ++x)
            for (uint32_t c = 0; c < 4; ++c) {
                uint32_t sum = 0;
                for (uint32_t dy = 0; dy < f; ++dy)
                    for (uint32_t dx = 0; dx < f; ++dx) sum += texels[((y * f + dy) * w + x * f + dx) * 4 + c];
                // Adding half the divisor before an integer division rounds halves up: with f = 2
                // and a sum of 10, (20 + 4) / 8 gives 3 for a mean of 2.5.
                out[(y * (w / f) + x) * 4 + c] = static_cast<uint8_t>((sum * 2 + f * f) / (2 * f * f));
            }
    return out;
}

void ExpectNear(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, int tolerance) {
    // Stops the helper before the loop could index past the shorter vector. It returns only from
    // here; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "byte " << i;
}

TEST_F(TextureLoaderTest, AOneLevelPictureGetsABoxFilteredChain) {
    const auto texels = Pattern(8, 4);
    const auto file = dds::Write(kFmtA8R8G8B8, 8, 4, 1, 1, kRTypeTexture, texels.data(), texels.size());
    Ref<BaseTexture> made;
    ImageInfo info;
    ASSERT_EQ(CreateTextureFromFileInMemory(*device, file.data(), file.size(), {}, made, &info), kOk);
    EXPECT_EQ(info, (ImageInfo{8, 4, 1, 1, kFmtA8R8G8B8, kRTypeTexture, kIffDds}));
    auto& texture = static_cast<Texture&>(*made);
    ASSERT_EQ(texture.GetLevelCount(), 4u);  // 8x4, 4x2, 2x1, 1x1
    EXPECT_EQ(LevelBytes(texture, 0), texels);
    const auto level1 = Average(texels, 8, 4, 2);
    ExpectNear(LevelBytes(texture, 1), level1, 1);
    // The expected bytes come from level1, which is already rounded, so they are rounded twice.
    // The tolerance of 1 leaves room for a loader that rounds at other points.
    ExpectNear(LevelBytes(texture, 2), Average(level1, 4, 2, 2), 1);
}

TEST_F(TextureLoaderTest, AReducedPictureIsTheBoxAverageAndItsInformationTheFilesSize) {
    const auto texels = Pattern(16, 8);
    const auto file = dds::Write(kFmtA8R8G8B8, 16, 8, 1, 1, kRTypeTexture, texels.data(), texels.size());
    // The sizes asked for are 8x4, 4x2 and 2x1. The file holds one level, so none of them can be
    // taken from it and each must be filtered.
    for (uint32_t divisor : {2u, 4u, 8u}) {
        SCOPED_TRACE(divisor);
        TextureLoad load;
        load.width = 16 / divisor;
        load.height = 8 / divisor;
        Ref<BaseTexture> made;
        ImageInfo info;
        ASSERT_EQ(CreateTextureFromFileInMemory(*device, file.data(), file.size(), load, made, &info), kOk);
        // The information describes the file, so it stays 16 wide for every divisor while the
        // texture's own description shrinks.
        EXPECT_EQ(info.width, 16u);
        SurfaceDesc desc;
        static_cast<Texture&>(*made).GetLevelDesc(0, desc);
        EXPECT_EQ(desc.width, 16 / divisor);
        EXPECT_EQ(desc.height, 8 / divisor);
        ExpectNear(LevelBytes(static_cast<Texture&>(*made), 0), Average(texels, 16, 8, divisor), 1);
    }
}

// Three source texels over two: each result texel covers one and a half of them.
TEST(BoxFilter, UnevenSpansWeighByTheirShare) {
    const Colour4 row[3] = {{0, 0, 0, 0}, {0.3f, 0, 0, 0}, {0.9f, 0, 0, 0}};
    const auto out = BoxResample(row, 3, 1, 1, 2, 1, 1);
    ASSERT_EQ(out.size(), 2u);
    // The first result takes texel 0 whole and half of texel 1: 0.15 / 1.5 = 0.1. The second takes
    // the other half and texel 2 whole: 1.05 / 1.5 = 0.7.
    EXPECT_NEAR(out[0].r, (0 * 1.0f + 0.3f * 0.5f) / 1.5f, 1e-6);
    EXPECT_NEAR(out[1].r, (0.3f * 0.5f + 0.9f * 1.0f) / 1.5f, 1e-6);
    // Down to one texel: the mean of all, in every dimension.
    Colour4 cube[8];
    for (int i = 0; i < 8; ++i) cube[i] = {float(i), 1, 2, 3};
    const auto one = BoxResample(cube, 2, 2, 2, 1, 1, 1);
    // The red values 0 to 7 sum to 28, and 28 / 8 = 3.5. Alpha is 3 in all eight texels, so its
    // mean must not move.
    EXPECT_FLOAT_EQ(one[0].r, 3.5f);
    EXPECT_FLOAT_EQ(one[0].a, 3.0f);
    // A source with a zero dimension gives an empty result rather than a division by nothing.
    EXPECT_TRUE(BoxResample(cube, 0, 2, 2, 1, 1, 1).empty());
}

TEST_F(TextureLoaderTest, LevelsTheFileHoldsAreTakenAsTheyAre) {
    // Three levels of DXT1 with unrelated contents: a reduction by two starts at the file's
    // second level and takes its third; the last two levels are made.
    std::vector<uint8_t> data(32 + 8 + 8);  // 8x8 (4 blocks), 4x4, 2x2
    // 31 is odd, so the 48 bytes all differ modulo 256, and a level taken from the wrong offset
    // cannot match by chance.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
    const auto file = dds::Write(kFmtDxt1, 8, 8, 1, 3, kRTypeTexture, data.data(), data.size());
    TextureLoad load;
    load.width = load.height = 4;
    Ref<BaseTexture> made;
    ASSERT_EQ(CreateTextureFromFileInMemory(*device, file.data(), file.size(), load, made), kOk);
    auto& texture = static_cast<Texture&>(*made);
    ASSERT_EQ(texture.GetLevelCount(), 3u);  // 4x4, 2x2, 1x1
    // Compared without tolerance: the blocks have to arrive byte for byte, which decoding and
    // packing them again would not ensure.
    EXPECT_EQ(LevelBytes(texture, 0), std::vector<uint8_t>(data.begin() + 32, data.begin() + 40));
    EXPECT_EQ(LevelBytes(texture, 1), std::vector<uint8_t>(data.begin() + 40, data.end()));
    // The 1x1 level is the mean of the 2x2 level's texels, packed again.
    std::vector<Colour4> level1(4), last(1);
    // A 2x2 or 1x1 level still fills one whole 8-byte block, of which only the texels inside the
    // level are decoded.
    DecodeLevel(kFmtDxt1, data.data() + 40, 8, 2, 2, level1.data());
    DecodeLevel(kFmtDxt1, LevelBytes(texture, 2).data(), 8, 1, 1, last.data());
    const Colour4 mean = BoxResample(level1.data(), 2, 2, 1, 1, 1, 1)[0];
    // DXT1 has one bit of alpha, so the mean is either opaque or fully transparent once packed.
    // Here the block's colour words are 0xFEDF and 0x3C1D; the first being larger makes it opaque,
    // so this branch runs.
    if (mean.a >= 0.5f) {
        const Colour4 got = last[0];
        // Red and blue have five bits, a step of 1/31 or about 0.032, so 0.07 allows a little over
        // two steps for packing.
        EXPECT_NEAR(got.r, mean.r, 0.07f);
        EXPECT_NEAR(got.g, mean.g, 0.07f);
        EXPECT_NEAR(got.b, mean.b, 0.07f);
    } else {
        EXPECT_EQ(PackArgb(last[0]), 0u);
    }
}

TEST_F(TextureLoaderTest, PicturesLargerThanTheDeviceAllowsAreRefused) {
    const std::vector<uint8_t> texels(4096 * 2 * 4, 0x40);
    const auto file = dds::Write(kFmtA8R8G8B8, 4096, 2, 1, 1, kRTypeTexture, texels.data(), texels.size());
    Ref<BaseTexture> made;
    std::string error;
    ImageInfo info;
    // With no size asked for, the texture would be as wide as the file, 4096, and creation fails
    // leaving made empty and a message in error.
    EXPECT_EQ(CreateTextureFromFileInMemory(*device, file.data(), file.size(), {}, made, &info, &error), kErrInvalidCall);
    EXPECT_FALSE(made);
    EXPECT_NE(error.find("larger than the device allows"), std::string::npos) << error;
    EXPECT_EQ(info.width, 4096u);  // the information is read all the same
    // At half the size it fits the recording adapter's 2048.
    TextureLoad load;
    load.width = 2048;
    load.height = 1;
    EXPECT_EQ(CreateTextureFromFileInMemory(*device, file.data(), file.size(), load, made), kOk);
    // A file that is no picture gives no information.
    const uint8_t junk[40] = {1, 2, 3};
    EXPECT_EQ(CreateTextureFromFileInMemory(*device, junk, sizeof junk, {}, made, &info, &error), kErrInvalidCall);
    // info still held the 4096-wide picture from the first call, so this also shows that a failed
    // read clears it.
    EXPECT_EQ(info, ImageInfo{});
}

TEST_F(TextureLoaderTest, ATgaPictureKeepsItsFormat) {
    // 2 x 2 grey, bottom row first.
    const std::vector<uint8_t> file = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 8, 0, 10, 20, 30, 40};
    Ref<BaseTexture> made;
    ASSERT_EQ(CreateTextureFromFileInMemory(*device, file.data(), file.size(), {}, made), kOk);
    auto& texture = static_cast<Texture&>(*made);
    SurfaceDesc desc;
    texture.GetLevelDesc(0, desc);
    EXPECT_EQ(desc.format, kFmtL8);
    // The file stores 10, 20 for the bottom row and then 30, 40 for the top one; textures start at
    // the top, so the rows change places.
    EXPECT_EQ(LevelBytes(texture, 0), (std::vector<uint8_t>{30, 40, 10, 20}));
    // The next level is the mean of all four texels: (10 + 20 + 30 + 40) / 4 = 25.
    EXPECT_EQ(LevelBytes(texture, 1), (std::vector<uint8_t>{25}));
}

TEST_F(TextureLoaderTest, FillFunctionsSeeEachTexelsCentre) {
    Ref<Texture> texture;
    // Zero levels asks for the whole chain: 4x2, 2x1 and 1x1.
    ASSERT_EQ(device->CreateTexture(4, 2, 0, 0, kFmtA8R8G8B8, kPoolManaged, texture), kOk);
    std::vector<std::pair<Vec2, Vec2>> seen;
    ASSERT_EQ(FillTexture(*texture,
                          [&](const Vec2& coord, const Vec2& size) {
                              seen.push_back({coord, size});
                              return Colour4{coord.x, coord.y, size.x, 1};
                          }),
              kOk);
    // One call for each texel of every level, largest level first and row by row, which the
    // indices below depend on.
    ASSERT_EQ(seen.size(), 8u + 2u + 1u);
    // Index 5 is 1 * 4 + 1. Centres lie half a texel in, so x is 1.5 / 4 = 0.375 and y is 1.5 / 2
    // = 0.75.
    EXPECT_FLOAT_EQ(seen[5].first.x, 0.375f);  // texel (1, 1) of 4 x 2
    EXPECT_FLOAT_EQ(seen[5].first.y, 0.75f);
    EXPECT_FLOAT_EQ(seen[5].second.x, 0.25f);
    // The first 8 calls belong to level 0, so index 9 is the second texel of level 1: 1.5 / 2 =
    // 0.75.
    EXPECT_FLOAT_EQ(seen[9].first.x, 0.75f);  // texel (1, 0) of 2 x 1
    const auto level0 = LevelBytes(*texture, 0);
    uint32_t texel;
    // Copied rather than cast, since a byte vector may not be read through a uint32_t pointer.
    std::memcpy(&texel, level0.data() + 5 * 4, 4);
    EXPECT_EQ(texel, PackArgb({0.375f, 0.75f, 0.25f, 1}));
}

// The middle of a face gives its axis, and (0, 0) its top left corner. Directions are not
// normalised: the corner of positive X is (1, 1, 1), and the values are exact enough for
// EXPECT_EQ.
TEST(CubeFaces, DirectionsPointThroughTheirFace) {
    struct Case {
        uint32_t face;
        Vec3 centre, topLeft;
    };
    const Case cases[] = {
        {kCubeFacePositiveX, {1, 0, 0}, {1, 1, 1}},   {kCubeFaceNegativeX, {-1, 0, 0}, {-1, 1, -1}},
        {kCubeFacePositiveY, {0, 1, 0}, {-1, 1, -1}}, {kCubeFaceNegativeY, {0, -1, 0}, {-1, -1, 1}},
        {kCubeFacePositiveZ, {0, 0, 1}, {-1, 1, 1}},  {kCubeFaceNegativeZ, {0, 0, -1}, {1, 1, -1}},
    };
    for (const Case& c : cases) {
        const Vec3 centre = CubeFaceDirection(c.face, 0.5f, 0.5f), corner = CubeFaceDirection(c.face, 0, 0);
        EXPECT_EQ(centre.x, c.centre.x);
        EXPECT_EQ(centre.y, c.centre.y);
        EXPECT_EQ(centre.z, c.centre.z);
        EXPECT_EQ(corner.x, c.topLeft.x) << c.face;
        EXPECT_EQ(corner.y, c.topLeft.y) << c.face;
        EXPECT_EQ(corner.z, c.topLeft.z) << c.face;
    }
}

// A cube map of 4 x 4 grey faces, each face one value: 16 times its number.
std::vector<uint8_t> Levels6() {
    std::vector<uint8_t> faces;
    // Sixteen one-byte texels fill a 4x4 face. The values run from 0 to 80, so a face loaded into
    // the wrong place shows.
    for (uint8_t face = 0; face < 6; ++face) faces.insert(faces.end(), 16, static_cast<uint8_t>(face * 16));
    return dds::Write(kFmtL8, 4, 4, 1, 1, kRTypeCubeTexture, faces.data(), faces.size());
}

// Cube maps and volumes, where the device makes them.
TEST_F(TextureLoaderTest, CubeAndVolumePicturesMakeTheirKinds) {
    const auto cube = Levels6();
    Ref<BaseTexture> made;
    const Result r = CreateTextureFromFileInMemory(*device, cube.data(), cube.size(), {}, made);
    // Skipping ends the whole test, so the volume half below is not run either.
    if (r == kErrNotAvailable) GTEST_SKIP() << "the recording device makes no cube maps yet";
    ASSERT_EQ(r, kOk);
    // Checked before the static_cast below, which is valid only if the object really is a cube
    // texture.
    ASSERT_EQ(made->GetType(), uint32_t(kRTypeCubeTexture));
    auto& texture = static_cast<CubeTexture&>(*made);
    for (uint32_t face = 0; face < 6; ++face) {
        LockedRect locked;
        ASSERT_EQ(texture.LockRect(face, 0, locked, nullptr, kLockReadOnly), kOk);
        EXPECT_EQ(static_cast<const uint8_t*>(locked.bits)[0], face * 16) << face;
        texture.UnlockRect(face, 0);
    }
    const std::vector<uint8_t> slices = {0, 0, 0, 0, 100, 100, 100, 100};  // 2x2x2 L8
    const auto volume = dds::Write(kFmtL8, 2, 2, 2, 1, kRTypeVolumeTexture, slices.data(), slices.size());
    // made is used again for the volume, so texture, which refers to the cube it held, is not
    // touched past this point.
    ASSERT_EQ(CreateTextureFromFileInMemory(*device, volume.data(), volume.size(), {}, made), kOk);
    auto& vol = static_cast<VolumeTexture&>(*made);
    ASSERT_EQ(vol.GetLevelCount(), 2u);
    LockedBox box;
    ASSERT_EQ(vol.LockBox(1, box, nullptr, kLockReadOnly), kOk);
    // Averaging must run across depth too: (4 * 0 + 4 * 100) / 8 = 50, whereas filtering within
    // one slice would give 0 or 100.
    EXPECT_EQ(static_cast<const uint8_t*>(box.bits)[0], 50);
    vol.UnlockBox(1);
}

}  // namespace
