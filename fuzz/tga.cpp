// TGA images read to fit: a refused image leaves the caller's block alone; an accepted one is
// the header with the new size followed by exactly the new size's pixels, each one a source
// pixel at the sampling step.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "packages/CompiledAsset.h"

namespace {

uint16_t LE16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // The limits come off the end of the input, the file is the rest.
    const uint16_t widthLimit = input.ConsumeIntegral<uint16_t>();
    const uint16_t heightLimit = input.ConsumeIntegral<uint16_t>();
    const std::vector<uint8_t> file = input.ConsumeRemainingBytes<uint8_t>();
    const std::string path = fuzz::WriteScratchFile("image.tga", file.data(), file.size());

    uint8_t sentinel = 0;
    uint8_t* block = &sentinel;
    const uint32_t length = ReadTgaToFit(path, widthLimit, heightLimit, block);
    if (length == 0) {
        FUZZ_CHECK(block == &sentinel);
        return 0;
    }
    std::unique_ptr<uint8_t[]> owned(block);
    FUZZ_CHECK(block != &sentinel && file.size() >= 18);
    const uint16_t width = LE16(&file[12]);
    const uint16_t height = LE16(&file[14]);
    const uint8_t depth = file[16];
    const size_t b = depth / 8;
    FUZZ_CHECK(file[0] == 0 && file[1] == 0 && (file[2] == 2 || file[2] == 3));
    FUZZ_CHECK(width > 0 && height > 0 && b > 0);
    FUZZ_CHECK(uint64_t(width) * height * b <= file.size() - 18);

    const uint16_t newWidth = LE16(block + 12);
    const uint16_t newHeight = LE16(block + 14);
    FUZZ_CHECK(length == 18 + uint64_t(newWidth) * newHeight * b);
    // The header is the file's, but for the size.
    FUZZ_CHECK(std::memcmp(block, file.data(), 12) == 0);
    FUZZ_CHECK(std::memcmp(block + 16, file.data() + 16, 2) == 0);
    // Reduced only when both sides exceed their limits, by halving both, and only at 24 and 32 bits.
    if (depth != 24 && depth != 32) {
        FUZZ_CHECK(newWidth == width && newHeight == height);
    } else {
        uint16_t w = width, h = height;
        while (w > widthLimit && h > heightLimit) {
            w /= 2;
            h /= 2;
        }
        FUZZ_CHECK(newWidth == w && newHeight == h);
    }
    FUZZ_CHECK(newWidth > 0 && newHeight > 0 && width % newWidth == 0 && height % newHeight == 0);

    const size_t f = height / newHeight;
    if (size_t(width) == size_t(newWidth) * f) {
        const uint8_t* pixels = file.data() + 18;
        for (size_t y = 0; y < newHeight; ++y)
            for (size_t x = 0; x < newWidth; ++x)
                FUZZ_CHECK(std::memcmp(block + 18 + (y * newWidth + x) * b,
                                       pixels + ((y * f) * width + x * f) * b, b) == 0);
    }
    return 0;
}
