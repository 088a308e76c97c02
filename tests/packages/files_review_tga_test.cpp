#include <gtest/gtest.h>

#include <functional>

#include "PackTestUtil.h"
#include "packages/CompiledAsset.h"

using namespace packtest;

namespace {

// An uncompressed TGA whose pixel (x, y) holds the bytes x, y, x + y (and 0xFF for the fourth
// byte of a 32-bit pixel), so every sampled pixel shows where it came from.
Bytes MakeTga(uint16_t width, uint16_t height, uint8_t depth, uint8_t type = 2) {
    Bytes out(18, 0);
    out[2] = type;
    out[12] = uint8_t(width);
    out[13] = uint8_t(width >> 8);
    out[14] = uint8_t(height);
    out[15] = uint8_t(height >> 8);
    out[16] = depth;
    out[17] = 0x28;  // an image descriptor that must come back unchanged
    const int b = depth / 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int i = 0; i < b; ++i)
                out.push_back(i == 0   ? uint8_t(x)
                              : i == 1 ? uint8_t(y)
                              : i == 2 ? uint8_t(x + y)
                                       : uint8_t(0xFF));
    return out;
}

class TgaTest : public PackagesTest {
protected:
    // Reads the image through ReadTgaToFit; an empty result for a refused one.
    Bytes Fit(const Bytes& file, uint16_t widthLimit, uint16_t heightLimit) {
        dir.Write("image.tga", file);
        uint8_t* block = nullptr;
        const uint32_t size = ReadTgaToFit(dir.Name("image.tga"), widthLimit, heightLimit, block);
        EXPECT_EQ(size == 0, block == nullptr);
        Bytes out(block, block + size);
        delete[] block;
        return out;
    }
};

}  // namespace

TEST(FitTgaSizeTest, HalvesBothSidesWhileBothExceedTheirLimits) {
    struct Case {
        uint16_t widthLimit, heightLimit, width, height;
        uint8_t depth;
        uint16_t newWidth, newHeight;
        bool result;
    } cases[] = {
        {2, 2, 8, 8, 24, 2, 2, true}, {2, 2, 8, 4, 32, 4, 2, true},  // stops once the height is at
                                                                     // its limit
        {2, 2, 8, 2, 24, 8, 2, true},  // larger than only one limit: kept
        {1, 1, 3, 3, 24, 1, 1, true}, {2, 2, 8, 8, 16, 8, 8, false}, {2, 2, 8, 8, 8, 8, 8, false},
    };
    for (const Case& c : cases) {
        uint16_t w = c.width, h = c.height;
        EXPECT_EQ(FitTgaSize(c.widthLimit, c.heightLimit, w, h, c.depth), c.result);
        EXPECT_EQ(w, c.newWidth);
        EXPECT_EQ(h, c.newHeight);
    }
}

TEST_F(TgaTest, LargeImageIsSampledDownAndSmallOneComesBackWhole) {
    const Bytes image = MakeTga(4, 4, 24);
    const Bytes fitted = Fit(image, 2, 2);
    ASSERT_EQ(fitted.size(), 18u + 2 * 2 * 3);
    Bytes header(image.begin(), image.begin() + 18);
    header[12] = 2;
    header[14] = 2;
    EXPECT_EQ(Bytes(fitted.begin(), fitted.begin() + 18), header);
    // Pixels (0,0), (2,0), (0,2), (2,2) of the source, rows in stored order.
    EXPECT_EQ(Bytes(fitted.begin() + 18, fitted.end()),
              (Bytes{0, 0, 0, 2, 0, 2, 0, 2, 2, 2, 2, 4}));

    EXPECT_EQ(Fit(image, 4, 4), image);
    EXPECT_EQ(Fit(image, 8, 2), image);                              // only one limit exceeded
    EXPECT_EQ(Fit(MakeTga(4, 4, 8, 3), 1, 1), MakeTga(4, 4, 8, 3));  // grey: never reduced

    const Bytes wide = Fit(MakeTga(8, 4, 32), 1, 1);  // 8x4 -> 4x2 -> 2x1
    ASSERT_EQ(wide.size(), 18u + 2 * 1 * 4);
    EXPECT_EQ(Bytes(wide.begin() + 18, wide.end()), (Bytes{0, 0, 0, 0xFF, 4, 0, 4, 0xFF}));
}

TEST_F(TgaTest, RefusedImagesGiveNothing) {
    const Bytes good = MakeTga(4, 4, 24);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
    } cases[] = {
        {"short header", [](Bytes& b) { b.resize(17); }},
        {"image id", [](Bytes& b) { b[0] = 1; }},
        {"colour map", [](Bytes& b) { b[1] = 1; }},
        {"run-length coded", [](Bytes& b) { b[2] = 10; }},
        {"zero width", [](Bytes& b) { b[12] = 0; }},
        {"zero height", [](Bytes& b) { b[14] = 0; }},
        {"pixels cut short", [](Bytes& b) { b.pop_back(); }},
        {"depth under 8 bits", [](Bytes& b) { b[16] = 4; }},
        {"size far beyond the file", [](Bytes& b) { b[13] = b[15] = 0xFF; }},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.spoil(bytes);
        EXPECT_TRUE(Fit(bytes, 1, 1).empty()) << c.what;
    }
    // 5x4 halves to 2x2, and 5 is no multiple of 2.
    EXPECT_TRUE(Fit(MakeTga(5, 4, 24), 3, 3).empty());
    uint8_t* block = nullptr;
    EXPECT_EQ(ReadTgaToFit(dir.Name("missing.tga"), 1, 1, block), 0u);
    EXPECT_EQ(block, nullptr);
}
