// The texture memory estimate the resource manager sums: bytes per pixel by format over every
// mip level, and mip counts that would run away.
#include <gtest/gtest.h>

#include <limits>

#include "render/device/TextureMemory.h"

namespace {

constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

TEST(TextureMemory, BytesOverEveryMipLevel) {
    struct Case {
        uint32_t width, height, mips, format;
        int64_t bytes;
    };
    const Case cases[] = {
        {256, 128, 3, 21, 131072 + 32768 + 8192},  // A8R8G8B8
        {256, 128, 1, 22, 131072},                 // X8R8G8B8, one level
        {64, 64, 2, 20, 64 * 64 * 3 + 32 * 32 * 3},
        {64, 64, 1, 23, 8192},  // the 16-bit formats
        {64, 64, 1, 24, 8192},
        {64, 64, 1, 25, 8192},
        {64, 64, 1, 26, 8192},
        {64, 64, 1, 30, 8192},
        {64, 64, 1, FourCC('D', 'X', 'T', '1'), 8192},  // compressed: counted as 2 per pixel
        {64, 64, 1, FourCC('D', 'X', 'T', '2'), 8192},
        {64, 64, 1, FourCC('D', 'X', 'T', '3'), 8192},
        {64, 64, 1, FourCC('D', 'X', 'T', '4'), 8192},
        {64, 64, 1, FourCC('D', 'X', 'T', '5'), 8192},
        {64, 64, 4, 28, 0},  // A8: not a format the estimate knows
        {64, 64, 4, 0, 0},
        {4, 1, 3, 21, 16},  // one side reaches 0 first: those levels count nothing
        // The whole chain for a count of 0, and no more for a count past it.
        {8, 4, 0, 21, (32 + 8 + 2 + 0) * 4},
        {8, 4, 40, 21, (32 + 8 + 2 + 0) * 4},
        {8, 4, 0xFFFFFFFFu, 21, (32 + 8 + 2 + 0) * 4},
        {0, 0, 0xFFFFFFFFu, 21, 0},
        {1, 1, 0, 21, 4},
        // The largest sides a file header can carry: the sum saturates.
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 21, std::numeric_limits<int64_t>::max()},
        {0x10000u, 0x10000u, 1, 21, int64_t(1) << 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mips " << c.mips
                                        << " format " << c.format);
        EXPECT_EQ(TextureMemorySize(c.width, c.height, c.mips, c.format), c.bytes);
    }
}

}  // namespace
