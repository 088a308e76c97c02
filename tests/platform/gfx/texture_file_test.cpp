// Picture files read and written: DDS headers checked field by field before anything is made,
// TGA pictures in their packings and orders, texels of every format both ways, DXT blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>

#include "platform/gfx/PixelDecode.h"
#include "platform/gfx/TexelCodec.h"
#include "platform/gfx/TextureFile.h"

using namespace gfx;

namespace {

// Lowest byte first, whatever the machine's own order. Each byte is widened to 32 bits before the
// shift, since shifting a promoted int by 24 could reach its sign bit. The caller must leave four
// bytes from `at` on.
uint32_t Get32(const std::vector<uint8_t>& v, size_t at) {
    return uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 | uint32_t(v[at + 3]) << 24;
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t value) {
    // The reverse of Get32, overwriting four bytes in place; the vector is not grown. The tests
    // use it to change one header field of a finished file.
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Every level of every face, in file order, filled with a counting pattern.
std::vector<uint8_t> Levels(uint32_t format, uint32_t w, uint32_t h, uint32_t d, uint32_t mips, uint32_t faces) {
    // One face is summed and then multiplied by the number of faces. Each side halves per level
    // and stops at 1: an 8 x 4 picture with four levels has 32 + 8 + 2 + 1 = 43 texels, or 172
    // bytes at four bytes each.
    uint64_t size = 0;
    for (uint32_t l = 0; l < mips; ++l)
        size += LevelSize(format, std::max(1u, w >> l), std::max(1u, h >> l), std::max(1u, d >> l));
    std::vector<uint8_t> data(static_cast<size_t>(size * faces));
    // Since 7 is odd, the pattern runs through all 256 values before it repeats, so data read from
    // a slightly wrong offset doesn't look right by chance.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
    return data;
}

std::vector<uint8_t> Dds(uint32_t format, uint32_t w, uint32_t h, uint32_t d, uint32_t mips, uint32_t type) {
    // Of the three kinds only a cube has more than one face. The count must agree with what the
    // writer expects for `type`, because the writer refuses data of the wrong length.
    const auto data = Levels(format, w, h, d, mips, type == kRTypeCubeTexture ? 6 : 1);
    return dds::Write(format, w, h, d, mips, type, data.data(), data.size());
}

TEST(DdsFile, EveryFormatAndKindReadsBackAsWritten) {
    struct Case {
        uint32_t format, width, height, depth, mips, type;
    };
    // The sizes include odd and uneven ones, such as 5 x 3 and 7 x 1, and chains in which one side
    // reaches 1 before the other, since rounding mistakes show there.
    const Case cases[] = {
        {kFmtA8R8G8B8, 8, 4, 1, 4, kRTypeTexture},       {kFmtX8R8G8B8, 5, 3, 1, 1, kRTypeTexture},
        {kFmtR8G8B8, 3, 3, 1, 2, kRTypeTexture},         {kFmtR5G6B5, 16, 16, 1, 5, kRTypeTexture},
        {kFmtX1R5G5B5, 2, 2, 1, 1, kRTypeTexture},       {kFmtA1R5G5B5, 4, 2, 1, 3, kRTypeTexture},
        {kFmtA4R4G4B4, 4, 4, 1, 3, kRTypeTexture},       {kFmtX4R4G4B4, 4, 4, 1, 1, kRTypeTexture},
        {kFmtL8, 7, 1, 1, 3, kRTypeTexture},             {kFmtA8L8, 2, 2, 1, 2, kRTypeTexture},
        {kFmtA8, 2, 2, 1, 1, kRTypeTexture},             {kFmtV8U8, 2, 2, 1, 1, kRTypeTexture},
        {kFmtA16B16G16R16F, 4, 4, 1, 3, kRTypeTexture},  {kFmtR32F, 2, 2, 1, 2, kRTypeTexture},
        {kFmtDxt1, 8, 8, 1, 4, kRTypeTexture},           {kFmtDxt3, 4, 4, 1, 1, kRTypeTexture},
        {kFmtDxt5, 16, 8, 1, 5, kRTypeTexture},          {kFmtA8R8G8B8, 4, 4, 1, 3, kRTypeCubeTexture},
        {kFmtDxt1, 8, 8, 1, 1, kRTypeCubeTexture},       {kFmtA8R8G8B8, 4, 4, 4, 3, kRTypeVolumeTexture},
        {kFmtL8, 8, 4, 2, 4, kRTypeVolumeTexture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(FormatName(c.format)) + " type " + std::to_string(c.type));
        const uint32_t faces = c.type == kRTypeCubeTexture ? 6 : 1;
        const auto data = Levels(c.format, c.width, c.height, c.depth, c.mips, faces);
        const auto file = dds::Write(c.format, c.width, c.height, c.depth, c.mips, c.type, data.data(), data.size());
        // The levels follow the header directly, with no padding between or after them.
        ASSERT_EQ(file.size(), dds::kHeaderSize + data.size());
        ImageFile image;
        std::string error;
        ASSERT_TRUE(ReadImageFile(file.data(), file.size(), image, error)) << error;
        // A depth counts only for a volume; for the other kinds it must read as 1.
        EXPECT_EQ(image.info, (ImageInfo{c.width, c.height, c.type == kRTypeVolumeTexture ? c.depth : 1, c.mips, c.format,
                                         c.type, kIffDds}));
        ASSERT_EQ(image.levels.size(), size_t{faces} * c.mips);
        size_t offset = 0;
        for (uint32_t f = 0; f < faces; ++f)
            for (uint32_t l = 0; l < c.mips; ++l) {
                const ImageLevel& level = image.Level(f, l);
                EXPECT_EQ(level.width, std::max(1u, c.width >> l));
                EXPECT_EQ(level.height, std::max(1u, c.height >> l));
                // Each level points into the file's own bytes and is not a copy, so the file has
                // to outlive the image. The running offset also fixes the order: all levels of one
                // face, largest first, and then the next face.
                ASSERT_EQ(level.data, file.data() + dds::kHeaderSize + offset);
                offset += level.size;
            }
        EXPECT_EQ(offset, data.size());
    }
}

// The thumbnails' header: one level, a pitch, the masks of the 8-8-8 formats.
TEST(DdsFile, AThirtyTwoBitLevelHasTheThumbnailHeader) {
    const auto file = Dds(kFmtX8R8G8B8, 512, 256, 1, 1, kRTypeTexture);
    // Pairs of byte offset and expected value. Height comes before width: offset 12 holds 256 and
    // offset 16 holds 512. The pitch at offset 20 is 512 * 4 = 2048.
    const std::pair<size_t, uint32_t> fields[] = {{0, dds::kMagic}, {4, 124},   {8, 0x100F},       {12, 256},
                                                  {16, 512},        {20, 2048}, {28, 0},           {76, 32},
                                                  {80, 0x40},       {88, 32},   {92, 0xFF0000},    {96, 0xFF00},
                                                  {100, 0xFF},      {104, 0},   {108, 0x1000},     {112, 0}};
    for (auto [offset, value] : fields) EXPECT_EQ(Get32(file, offset), value) << offset;
    // A block format gives its linear size and four-character code; mips and a cube their caps.
    const auto dxt = Dds(kFmtDxt5, 8, 8, 1, 4, kRTypeCubeTexture);
    // Compared with the plain picture's 0x100F, the bit for the pitch is gone and the one for the
    // linear size has taken its place; 0x20000 says that the level count is given.
    EXPECT_EQ(Get32(dxt, 8), 0x1007u | 0x20000u | 0x80000u);
    EXPECT_EQ(Get32(dxt, 20), 64u);  // 2 x 2 blocks of 16 bytes
    EXPECT_EQ(Get32(dxt, 28), 4u);
    EXPECT_EQ(Get32(dxt, 80), 0x4u);
    EXPECT_EQ(Get32(dxt, 84), uint32_t(kFmtDxt5));
    EXPECT_EQ(Get32(dxt, 108), 0x401008u);
    EXPECT_EQ(Get32(dxt, 112), 0xFE00u);
}

TEST(DdsFile, DamagedFilesAreRefusedBeforeAnythingIsMade) {
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    // Each entry spoils one thing in a good file of 8 x 8 with four levels, so each refusal has
    // one cause. The chain 8, 4, 2, 1 ends at four levels, which makes 5 too many, and doubling
    // the height asks for more bytes than the file has.
    const Damage damages[] = {
        {"magic", [](auto& f) { f[3] = 'X'; }},
        {"description size", [](auto& f) { Put32(f, 4, 120); }},
        {"pixel-format size", [](auto& f) { Put32(f, 76, 24); }},
        {"no width flag", [](auto& f) { Put32(f, 8, Get32(f, 8) & ~4u); }},
        {"no pixel-format flag", [](auto& f) { Put32(f, 8, Get32(f, 8) & ~0x1000u); }},
        {"zero width", [](auto& f) { Put32(f, 16, 0); }},
        {"too wide", [](auto& f) { Put32(f, 16, 1u << 20); }},
        {"too many levels", [](auto& f) { Put32(f, 28, 5); }},
        {"huge level count", [](auto& f) { Put32(f, 28, 0xFFFFFFFF); }},
        {"unknown masks", [](auto& f) { Put32(f, 92, 0x00FF00FF); }},
        {"unknown four-character code", [](auto& f) { Put32(f, 80, 0x4); Put32(f, 84, 0x30315844); }},
        {"one byte short", [](auto& f) { f.pop_back(); }},
        {"header only", [](auto& f) { f.resize(dds::kHeaderSize); }},
        {"cut header", [](auto& f) { f.resize(100); }},
        {"cube lacking a face", [](auto& f) { Put32(f, 112, 0x200 | (0xFC00 & ~0x2000u)); }},
        {"cube and volume", [](auto& f) { Put32(f, 112, 0x200 | 0xFC00 | 0x200000); }},
        {"volume without its depth flag", [](auto& f) { Put32(f, 112, 0x200000); Put32(f, 24, 2); }},
        {"bigger than its data", [](auto& f) { Put32(f, 12, 16); }},
    };
    const auto good = Dds(kFmtA8R8G8B8, 8, 8, 1, 4, kRTypeTexture);
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // Each damage works on a fresh copy, so the changes don't add up.
        auto file = good;
        d.apply(file);
        ImageFile image;
        // A wrong value is put in first, to show that a failed read clears what the caller's image
        // held before and doesn't leave it half old.
        image.faces = 9;
        std::string error;
        EXPECT_FALSE(ReadImageFile(file.data(), file.size(), image, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(image.levels.empty());
        EXPECT_EQ(image.faces, 1u);
    }
    // A cube whose sides differ, and a volume deeper than its data.
    auto cube = Dds(kFmtA8R8G8B8, 4, 4, 1, 1, kRTypeCubeTexture);
    // Offset 12 is the height, so the faces become 4 x 2. The data would be more than enough for
    // that; the refusal has to come from the unequal sides.
    Put32(cube, 12, 2);
    auto volume = Dds(kFmtL8, 4, 4, 2, 1, kRTypeVolumeTexture);
    // Offset 24 is the depth. The file holds two slices of 16 bytes and now claims three.
    Put32(volume, 24, 3);
    for (const auto* file : {&cube, &volume}) {
        ImageFile image;
        std::string error;
        EXPECT_FALSE(ReadImageFile(file->data(), file->size(), image, error));
    }
}

// 24-bit pixels stored red first (masks 0xFF, 0xFF00, 0xFF0000) are read as the device's 24-bit
// format, blue first, every level of every face swapped; the file's bytes stay as they are.
TEST(DdsFile, RedFirstTwentyFourBitPixelsReadAsTheDevicesTwentyFourBitFormat) {
    for (const uint32_t type : {kRTypeTexture, kRTypeCubeTexture}) {
        SCOPED_TRACE(type);
        auto file = Dds(kFmtR8G8B8, 3, 3, 1, 2, type);
        // Offsets 92 and 100 are the masks for red and blue. Exchanging them changes what the
        // pixel bytes mean while the bytes themselves stay put; the green mask between them is the
        // same in both orders.
        Put32(file, 92, 0xFF);
        Put32(file, 100, 0xFF0000);
        const std::vector<uint8_t> before = file;
        ImageFile image;
        std::string error;
        ASSERT_TRUE(ReadImageFile(file.data(), file.size(), image, error)) << error;
        EXPECT_EQ(image.info.format, uint32_t(kFmtR8G8B8));
        EXPECT_EQ(file, before);
        const uint32_t faces = type == kRTypeCubeTexture ? 6 : 1;
        ASSERT_EQ(image.levels.size(), size_t{faces} * 2);
        size_t offset = dds::kHeaderSize;
        for (const ImageLevel& level : image.levels) {
            // Rows are packed with no padding: 3 x 3 pixels take 27 bytes and the 1 x 1 level
            // takes 3. A reader that rounded rows up to four bytes would fail here.
            ASSERT_EQ(level.size, size_t{level.width} * level.height * 3);
            for (size_t i = 0; i < level.size; i += 3) {
                // The first and third bytes change places. The level can't point into the file as
                // other formats do, because the file must stay unchanged, so the swapped pixels
                // need storage of their own.
                ASSERT_EQ(level.data[i], file[offset + i + 2]) << i;      // blue
                ASSERT_EQ(level.data[i + 1], file[offset + i + 1]) << i;  // green
                ASSERT_EQ(level.data[i + 2], file[offset + i]) << i;      // red
            }
            offset += level.size;
        }
        EXPECT_EQ(offset, file.size());
        // Cut short, it is refused like any other.
        file.pop_back();
        EXPECT_FALSE(ReadImageFile(file.data(), file.size(), image, error));
    }
}

TEST(DdsFile, AZeroLevelCountIsOneLevel) {
    auto file = Dds(kFmtA8R8G8B8, 4, 4, 1, 3, kRTypeTexture);
    // Offset 28 is the level count. The data of all three levels is still in the file, so this
    // also shows that bytes left over after the last level read are accepted.
    Put32(file, 28, 0);
    ImageFile image;
    std::string error;
    ASSERT_TRUE(ReadImageFile(file.data(), file.size(), image, error)) << error;
    EXPECT_EQ(image.info.mipLevels, 1u);
    // Without the level-count flag the count is not read at all.
    Put32(file, 28, 3);
    Put32(file, 8, Get32(file, 8) & ~0x20000u);
    ASSERT_TRUE(ReadImageFile(file.data(), file.size(), image, error)) << error;
    EXPECT_EQ(image.info.mipLevels, 1u);
}

TEST(DdsFile, TheWriterRefusesWhatItCannotName) {
    const uint8_t data[64] = {};
    // The writer reports a refusal by returning an empty vector. This format is refused although
    // the 64 bytes are the right amount for 4 x 4 texels of four bytes.
    EXPECT_TRUE(dds::Write(kFmtD24S8, 4, 4, 1, 1, kRTypeTexture, data, 64).empty());
    EXPECT_TRUE(dds::Write(kFmtA8R8G8B8, 4, 4, 1, 1, kRTypeTexture, data, 63).empty());
    EXPECT_TRUE(dds::Write(kFmtA8R8G8B8, 0, 4, 1, 1, kRTypeTexture, data, 0).empty());
    EXPECT_TRUE(dds::Write(kFmtL8, 8, 8, 1, 5, kRTypeTexture, data, 64).empty());  // more levels than 8 x 8 has
    // The counterpart to the refusals: 8 x 8 texels of one byte need exactly the 64 bytes given.
    EXPECT_FALSE(dds::Write(kFmtL8, 8, 8, 1, 1, kRTypeTexture, data, 64).empty());
}

// ---- TGA --------------------------------------------------------------------------------------

std::vector<uint8_t> TgaHeader(uint8_t type, uint16_t w, uint16_t h, uint8_t bits, uint8_t descriptor,
                               uint8_t idLength = 0, uint16_t mapLength = 0, uint8_t mapBits = 0) {
    // The id bytes after the 18-byte header are filled with a letter, so a reader that forgot to
    // skip them would take them for pixels and give the wrong picture. The result ends after the
    // id; the caller appends the colour map, if there is one, and the pixels.
    std::vector<uint8_t> f(18 + idLength, 'i');
    std::fill(f.begin(), f.begin() + 18, uint8_t(0));
    f[0] = idLength;
    // The map flag follows from the map's length, so the two can't disagree. Two-byte fields are
    // stored low byte first, and the fields not set here stay 0.
    f[1] = mapLength ? 1 : 0;
    f[2] = type;
    f[5] = static_cast<uint8_t>(mapLength);
    f[6] = static_cast<uint8_t>(mapLength >> 8);
    f[7] = mapBits;
    f[12] = static_cast<uint8_t>(w);
    f[13] = static_cast<uint8_t>(w >> 8);
    f[14] = static_cast<uint8_t>(h);
    f[15] = static_cast<uint8_t>(h >> 8);
    f[16] = bits;
    f[17] = descriptor;
    return f;
}

TEST(TgaFile, PackingsAndRowOrdersGiveTheSamePicture) {
    // A 2 x 2 picture, top row red and green, bottom row blue and white, 24-bit.
    const uint8_t red[3] = {0, 0, 255}, green[3] = {0, 255, 0}, blue[3] = {255, 0, 0}, white[3] = {255, 255, 255};
    auto append = [](std::vector<uint8_t>& f, std::initializer_list<const uint8_t*> pixels) {
        for (const uint8_t* p : pixels) f.insert(f.end(), p, p + 3);
    };
    // Without 0x20 in the descriptor the bottom row comes first, so blue and white are written
    // before red and green. The three id bytes check that the reader skips them.
    auto bottomFirst = TgaHeader(2, 2, 2, 24, 0, 3);
    append(bottomFirst, {blue, white, red, green});
    auto topFirst = TgaHeader(2, 2, 2, 24, 0x20);
    append(topFirst, {red, green, blue, white});
    // Packed: one raw packet of two, then a run of one and a raw packet of one.
    auto packed = TgaHeader(10, 2, 2, 24, 0x20);
    // The top bit of a packet byte tells a run from raw pixels, and the low seven bits hold the
    // count less one. So 0x01 is two raw pixels, 0x80 a run of one and 0x00 one raw pixel.
    packed.push_back(0x01);
    append(packed, {red, green});
    packed.push_back(0x80);
    append(packed, {blue});
    packed.push_back(0x00);
    append(packed, {white});
    for (const auto* file : {&bottomFirst, &topFirst, &packed}) {
        ImageFile image;
        std::string error;
        ASSERT_TRUE(ReadImageFile(file->data(), file->size(), image, error)) << error;
        EXPECT_EQ(image.info, (ImageInfo{2, 2, 1, 1, kFmtR8G8B8, kRTypeTexture, kIffTga}));
        // All three files must give the top row first, which means the bottom-first one has been
        // turned over.
        const std::vector<uint8_t> expected = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
        ASSERT_EQ(image.levels.size(), 1u);
        EXPECT_EQ(std::vector<uint8_t>(image.levels[0].data, image.levels[0].data + image.levels[0].size), expected);
    }
}

TEST(TgaFile, DepthsAndMapsChooseTheirFormats) {
    auto grey = TgaHeader(3, 2, 1, 8, 0x20);
    grey.insert(grey.end(), {10, 200});
    auto sixteen = TgaHeader(2, 1, 1, 16, 0x21);
    // Low byte first this is 0x801F: the lowest five bits are blue and the top bit is the alpha.
    sixteen.insert(sixteen.end(), {0x1F, 0x80});  // blue, alpha set
    auto thirtyTwo = TgaHeader(2, 1, 1, 32, 0x28);
    thirtyTwo.insert(thirtyTwo.end(), {1, 2, 3, 4});
    // Two map entries of 24 bits, pixels 1 and 0.
    auto mapped = TgaHeader(1, 2, 1, 8, 0x20, 0, 2, 24);
    // The map comes first, entry 0 being 10, 20, 30 and entry 1 being 40, 50, 60, followed by the
    // indices 1 and 0. The reader looks the colours up and adds a fourth byte of 255, so entry 1
    // comes out first.
    mapped.insert(mapped.end(), {10, 20, 30, 40, 50, 60, 1, 0});
    struct Case {
        // A pointer to one of the vectors above, which therefore must not be moved or changed once
        // the table is built.
        const std::vector<uint8_t>* file;
        uint32_t format;
        std::vector<uint8_t> texels;
    };
    const Case cases[] = {
        {&grey, kFmtL8, {10, 200}},
        {&sixteen, kFmtA1R5G5B5, {0x1F, 0x80}},
        {&thirtyTwo, kFmtA8R8G8B8, {1, 2, 3, 4}},
        {&mapped, kFmtX8R8G8B8, {40, 50, 60, 255, 10, 20, 30, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatName(c.format));
        ImageFile image;
        std::string error;
        ASSERT_TRUE(ReadImageFile(c.file->data(), c.file->size(), image, error)) << error;
        EXPECT_EQ(image.info.format, c.format);
        EXPECT_EQ(std::vector<uint8_t>(image.levels[0].data, image.levels[0].data + image.levels[0].size), c.texels);
    }
}

TEST(TgaFile, DamagedPicturesAreRefused) {
    auto shortPlain = TgaHeader(2, 4, 4, 32, 0);
    // 4 x 4 pixels of four bytes need 64 bytes, so this is one short.
    shortPlain.resize(shortPlain.size() + 63);
    // A run that would write past the picture's last pixel.
    auto overRun = TgaHeader(10, 2, 1, 24, 0);
    // 0x82 is a run of three pixels in a picture that has two.
    overRun.insert(overRun.end(), {0x82, 1, 2, 3});
    // A packed header that claims far more pixels than any packet could hold.
    auto huge = TgaHeader(10, 16000, 16000, 32, 0);
    // The header asks for 16000 x 16000 x 4 bytes, about a gigabyte, while the file holds one
    // packet of 128 pixels. The claim has to be held against the file's length, and nothing may be
    // left in `decoded` afterwards.
    huge.insert(huge.end(), {0xFF, 1, 2, 3, 4});
    auto badIndex = TgaHeader(1, 1, 1, 8, 0, 0, 1, 24);
    // The map has a single entry, of 1, 2, 3, and the pixel asks for entry 5.
    badIndex.insert(badIndex.end(), {1, 2, 3, 5});
    auto badDepth = TgaHeader(2, 1, 1, 12, 0);
    // The padding gives more bytes than the picture could need, so the refusal comes from the
    // depth and not from missing data. The two pictures after this one are padded for the same
    // reason.
    badDepth.resize(40);
    auto unknownType = TgaHeader(32, 1, 1, 8, 0);
    unknownType.resize(40);
    auto zeroSize = TgaHeader(2, 0, 1, 24, 0);
    zeroSize.resize(40);
    for (const auto* file : {&shortPlain, &overRun, &huge, &badIndex, &badDepth, &unknownType, &zeroSize}) {
        ImageFile image;
        std::string error;
        EXPECT_FALSE(ReadImageFile(file->data(), file->size(), image, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(image.decoded.empty());
    }
}

// ---- Texels ---------------------------------------------------------------------------------

TEST(TexelCodec, EveryFormatKeepsItsOwnValues) {
    for (uint32_t format : {kFmtR8G8B8, kFmtA8R8G8B8, kFmtX8R8G8B8, kFmtR5G6B5, kFmtX1R5G5B5, kFmtA1R5G5B5, kFmtA4R4G4B4,
                            kFmtX4R4G4B4, kFmtR3G3B2, kFmtA8R3G3B2, kFmtA8, kFmtA2B10G10R10, kFmtA8B8G8R8, kFmtX8B8G8R8,
                            kFmtG16R16, kFmtA2R10G10B10, kFmtA16B16G16R16, kFmtL8, kFmtA8L8, kFmtA4L4, kFmtL16,
                            kFmtV8U8, kFmtQ8W8V8U8, kFmtV16U16, kFmtR16F, kFmtG16R16F, kFmtA16B16G16R16F, kFmtR32F,
                            kFmtG32R32F, kFmtA32B32G32R32F}) {
        SCOPED_TRACE(FormatName(format));
        const uint32_t bytes = BytesPerPixel(format);
        // Texels of a pattern the format stores exactly (floats: values halves keep).
        std::vector<uint8_t> row(size_t{bytes} * 5);
        std::vector<Colour4> colours(5);
        // This relies on the float formats having numbers in one unbroken range. Another kind of
        // format numbered inside it would be treated as float too.
        const bool isFloat = format >= kFmtR16F && format <= kFmtA32B32G32R32F;
        if (isFloat) {
            // These values are exact in a 16-bit float, so encoding loses nothing. Arbitrary bytes
            // would not do for floats, since they could form a NaN, whose bits need not survive
            // the trip.
            for (int i = 0; i < 5; ++i) colours[i] = {0.25f * i, -0.5f * i, 2.0f + i, 0.125f};
            ASSERT_TRUE(EncodeRow(format, colours.data(), 5, row.data()));
        } else {
            for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 37 + 11);
        }
        // Bytes go to colours and back to bytes, and the two byte rows are compared. That demands
        // that each stored value returns to itself, which is stricter than colours that are merely
        // close.
        std::vector<Colour4> decoded(5);
        ASSERT_TRUE(DecodeRow(format, row.data(), 5, decoded.data()));
        std::vector<uint8_t> again(row.size());
        ASSERT_TRUE(EncodeRow(format, decoded.data(), 5, again.data()));
        // The pattern puts bits where these formats have no channel, and they are lost on the way,
        // so the expected row is cleared there: the fourth byte of each texel, the top bit of
        // 1-5-5-5, or the top four bits of 4-4-4-4. In the 16-bit formats these sit in the odd
        // byte.
        if (format == kFmtX8R8G8B8 || format == kFmtX8B8G8R8 || format == kFmtX1R5G5B5 || format == kFmtX4R4G4B4) {
            // The unused bits are written as zero.
            for (size_t i = 0; i < row.size(); ++i)
                if ((format == kFmtX8R8G8B8 || format == kFmtX8B8G8R8) && i % 4 == 3) row[i] = 0;
            if (format == kFmtX1R5G5B5)
                for (size_t i = 1; i < row.size(); i += 2) row[i] &= 0x7F;
            if (format == kFmtX4R4G4B4)
                for (size_t i = 1; i < row.size(); i += 2) row[i] &= 0x0F;
        }
        if (format == kFmtV8U8 || format == kFmtQ8W8V8U8 || format == kFmtV16U16) {
            // The one value below -1 (0x80, 0x8000) reads as -1 and is written as its neighbour.
            for (size_t i = 0; i < row.size(); ++i) {
                const size_t width = format == kFmtV16U16 ? 2 : 1;
                // `i` stands on the high byte of a value. For 16-bit channels the low byte must be
                // 0 as well, since 0x8000 alone is affected; it becomes 0x8001 by setting that low
                // byte to 1.
                if (i % width == width - 1 && row[i] == 0x80 && (width == 1 || row[i - 1] == 0)) {
                    if (width == 1)
                        row[i] = 0x81;
                    else
                        row[i - 1] = 0x01;
                }
            }
        }
        EXPECT_EQ(again, row);
    }
}

TEST(TexelCodec, MissingChannelsReadAsOneAndLuminanceFillsTheColour) {
    // 51 / 255 is 0.2 and 102 / 255 is 0.4. A missing alpha reads as 1, but the colour missing
    // from an alpha-only format reads as 0.
    const uint8_t l8 = 51, a8 = 102;
    Colour4 c;
    DecodeRow(kFmtL8, &l8, 1, &c);
    EXPECT_FLOAT_EQ(c.r, 0.2f);
    EXPECT_FLOAT_EQ(c.g, 0.2f);
    EXPECT_FLOAT_EQ(c.b, 0.2f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    DecodeRow(kFmtA8, &a8, 1, &c);
    EXPECT_FLOAT_EQ(c.r, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 0.4f);
    const uint8_t r5g6b5[2] = {0x1F, 0xF8};  // red and blue full, green 0
    DecodeRow(kFmtR5G6B5, r5g6b5, 1, &c);
    EXPECT_EQ(PackArgb(c), 0xFFFF00FFu);
}

TEST(TexelCodec, HalvesKeepTheirValues) {
    // Besides ordinary numbers the list has the largest finite half, 65504, the smallest normal
    // one and the smallest one above zero, where the exponent handling changes. Each fits a half
    // exactly, so plain equality is right.
    for (float v : {0.0f, 1.0f, -2.5f, 65504.0f, 0.000061035156f, 5.9604644775390625e-08f, 0.333251953125f})
        EXPECT_EQ(HalfToFloat(FloatToHalf(v)), v) << v;
    EXPECT_EQ(FloatToHalf(1e6f), 0x7C00);  // too large: infinity
    // A NaN is unequal even to itself, so it can't go in the list above.
    EXPECT_TRUE(std::isnan(HalfToFloat(FloatToHalf(NAN))));
}

// A block's 16 texels as 0xAARRGGBB.
std::array<uint32_t, 16> DecodeBlock(uint32_t format, const uint8_t* block) {
    uint8_t bgra[16][4];
    DecodeDxtBlock(format, block, bgra);
    std::array<uint32_t, 16> out;
    // The decoder gives blue, green, red, alpha. Only the alpha needs the cast, because a byte of
    // 128 or more shifted by 24 would not fit a signed int.
    for (int i = 0; i < 16; ++i) out[i] = uint32_t(bgra[i][3]) << 24 | bgra[i][2] << 16 | bgra[i][1] << 8 | bgra[i][0];
    return out;
}

// Blocks whose texels a hand computation gives.
TEST(TexelCodec, DxtBlocksDecodeToTheirPalettes) {
    // DXT1, c0 = pure red > c1 = pure blue: four colours; rows use indices 0, 1, 2, 3.
    const uint8_t fourColour[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    auto texels = DecodeBlock(kFmtDxt1, fourColour);
    EXPECT_EQ(texels[0], 0xFFFF0000u);
    EXPECT_EQ(texels[1], 0xFF0000FFu);
    EXPECT_EQ(texels[2], 0xFFAA0055u);  // (2 red + blue) / 3
    EXPECT_EQ(texels[3], 0xFF5500AAu);
    // c0 < c1: three colours and transparent black.
    const uint8_t threeColour[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
    // The order of the two colours selects the mode, so swapping them is all it takes. Index 2 is
    // now the plain mean, 255 / 2 cut down to 127, or 0x7F.
    texels = DecodeBlock(kFmtDxt1, threeColour);
    EXPECT_EQ(texels[2], 0xFF7F007Fu);
    EXPECT_EQ(texels[3], 0x00000000u);
    // DXT3: explicit alpha nibbles 0 to 15; DXT5: a0 = 255 > a1 = 0 interpolated in sevenths.
    uint8_t dxt3[16];
    // Byte i holds the alphas of texels 2i and 2i + 1, the first in the low four bits. Texel i
    // therefore has alpha i, and multiplying by 17 spreads 0 to 15 evenly over 0 to 255.
    for (int i = 0; i < 8; ++i) dxt3[i] = static_cast<uint8_t>((2 * i) | (2 * i + 1) << 4);
    std::memcpy(dxt3 + 8, fourColour, 8);
    texels = DecodeBlock(kFmtDxt3, dxt3);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(texels[i] >> 24, uint32_t(i) * 17);
    uint8_t dxt5[16] = {255, 0};
    // Indices 0..7 for the first eight texels: 3 bits each.
    uint64_t indices = 0;
    // Texel 0 takes the lowest three bits. The eight indices use 24 of the 48 bits, so the other
    // eight texels have index 0, and the loop below stores the bits low byte first.
    for (int i = 0; i < 8; ++i) indices |= uint64_t(i) << (3 * i);
    for (int i = 0; i < 6; ++i) dxt5[2 + i] = static_cast<uint8_t>(indices >> (8 * i));
    std::memcpy(dxt5 + 8, fourColour, 8);
    texels = DecodeBlock(kFmtDxt5, dxt5);
    // Rounded to the nearest seventh.
    const uint32_t alphas[8] = {255, 0, 219, 182, 146, 109, 73, 36};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(texels[i] >> 24, alphas[i]) << i;
    // a0 <= a1: six values, then 0 and 255.
    dxt5[0] = 0;
    dxt5[1] = 255;
    texels = DecodeBlock(kFmtDxt5, dxt5);
    EXPECT_EQ(texels[6] >> 24, 0u);
    EXPECT_EQ(texels[7] >> 24, 255u);
    // Here the steps are fifths, so index 2 is one fifth of the way from 0 to 255, which is 51.
    EXPECT_EQ(texels[2] >> 24, 51u);
}

TEST(TexelCodec, EncodedBlocksComeBackClose) {
    // A gradient block with alpha, through each block format.
    Colour4 in[16];
    // Red rises while blue falls, so the colours lie on one line, as a block's palette does. Green
    // stays constant, and the alpha is 0 for the first four texels and then climbs.
    for (int i = 0; i < 16; ++i) in[i] = {i / 15.0f, 0.5f, 1.0f - i / 15.0f, i < 4 ? 0.0f : i / 15.0f};
    for (uint32_t format : {kFmtDxt1, kFmtDxt3, kFmtDxt5}) {
        SCOPED_TRACE(FormatName(format));
        uint8_t block[16];
        EncodeDxtBlock(format, in, block);
        const auto out = DecodeBlock(format, block);
        for (int i = 0; i < 16; ++i) {
            const Colour4 c = UnpackArgb(out[i]);
            // DXT1 keeps one bit of alpha. Texels 0 to 7 lie below one half (7 / 15 is 0.47) and
            // come back as transparent black with their colour gone, so there is no colour left to
            // compare.
            if (format == kFmtDxt1 && in[i].a < 0.5f) {
                EXPECT_EQ(out[i], 0u) << i;
                continue;
            }
            // Red and blue run over the whole range but must share a handful of palette colours,
            // hence the wide margin. Green is constant and loses only the rounding to six bits, so
            // it is held tighter.
            EXPECT_NEAR(c.r, in[i].r, 0.2f) << i;
            EXPECT_NEAR(c.g, in[i].g, 0.05f) << i;
            EXPECT_NEAR(c.b, in[i].b, 0.2f) << i;
            if (format != kFmtDxt1) {
                EXPECT_NEAR(c.a, in[i].a, 0.07f) << i;
            }
        }
    }
    // A flat block comes back exactly (as 5-6-5 keeps it).
    Colour4 flat[16];
    // Each channel is a value that survives the trip through fewer bits. Red 0x08 is 1 in five
    // bits, blue 0x10 is 2, and green 0xC3 is 48 in six bits, which widens again to 192 + 3 = 195.
    // Another colour could come back slightly changed.
    for (auto& c : flat) c = UnpackArgb(0xFF08C310);
    uint8_t block[8];
    EncodeDxtBlock(kFmtDxt1, flat, block);
    for (uint32_t t : DecodeBlock(kFmtDxt1, block)) EXPECT_EQ(t, 0xFF08C310u);
}

}  // namespace
