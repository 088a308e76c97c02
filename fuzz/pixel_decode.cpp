// Compressed and packed texels decoded on the CPU (when the driver cannot): every output texel
// lies within what its block allows, checked against the block's own fields; nothing is written
// past the image, whatever the size.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/PixelDecode.h"

namespace {

constexpr uint32_t kFormats[] = {gfx::kFmtDxt1, gfx::kFmtDxt2, gfx::kFmtDxt3, gfx::kFmtDxt4, gfx::kFmtDxt5,
                                 gfx::kFmtR3G3B2, gfx::kFmtA8R3G3B2, gfx::kFmtX4R4G4B4, gfx::kFmtA4L4};

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The colour part of a block: each channel of each texel lies between the end colours' channels
// (expanded from 5:6:5), or is the transparent black of a three-colour DXT1 block.
void CheckColours(const uint8_t* block, bool threeColourAllowed, const uint8_t texels[16][4]) {
    const uint16_t c0 = Read16(block), c1 = Read16(block + 2);
    const int bits[3] = {5, 6, 5}, shift[3] = {0, 5, 11};  // B, G, R
    for (int t = 0; t < 16; ++t) {
        const uint32_t index = (block[4 + t / 4] >> (2 * (t % 4))) & 3;
        if (threeColourAllowed && c0 <= c1 && index == 3) {
            FUZZ_CHECK(texels[t][0] == 0 && texels[t][1] == 0 && texels[t][2] == 0 && texels[t][3] == 0);
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            auto expand = [&](uint16_t colour) {
                const uint32_t v = (colour >> shift[c]) & ((1u << bits[c]) - 1);
                return bits[c] == 5 ? (v << 3) | (v >> 2) : (v << 2) | (v >> 4);
            };
            const uint32_t a = expand(c0), b = expand(c1);
            FUZZ_CHECK(texels[t][c] >= std::min(a, b) && texels[t][c] <= std::max(a, b));
        }
        if (threeColourAllowed) FUZZ_CHECK(texels[t][3] == 255);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const uint32_t format = input.PickValueInArray(kFormats);
    const uint32_t width = input.ConsumeIntegralInRange<uint32_t>(1, 64);
    const uint32_t height = input.ConsumeIntegralInRange<uint32_t>(1, 64);
    const uint32_t pitch = gfx::RowPitch(format, width);
    std::vector<uint8_t> source = input.ConsumeBytes<uint8_t>(static_cast<size_t>(pitch) * gfx::RowCount(format, height));
    source.resize(static_cast<size_t>(pitch) * gfx::RowCount(format, height), 0);

    // One guard texel past each row and past the image: none of them is written.
    const uint32_t dstPitch = width * 4 + 4;
    std::vector<uint8_t> out(static_cast<size_t>(dstPitch) * height + 4, 0xA5);
    FUZZ_CHECK(gfx::DecodeToBgra8(format, source.data(), pitch, width, height, out.data(), dstPitch));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t g = 0; g < 4; ++g) FUZZ_CHECK(out[static_cast<size_t>(y) * dstPitch + width * 4 + g] == 0xA5);
    for (uint32_t g = 0; g < 4; ++g) FUZZ_CHECK(out[static_cast<size_t>(dstPitch) * height + g] == 0xA5);

    // Every block against its own fields.
    if (const uint32_t blockBytes = gfx::BytesPerBlock(format)) {
        for (uint32_t by = 0; by < gfx::RowCount(format, height); ++by)
            for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx) {
                const uint8_t* block = source.data() + static_cast<size_t>(by) * pitch + bx * blockBytes;
                uint8_t texels[16][4];
                gfx::DecodeDxtBlock(format, block, texels);
                CheckColours(format == gfx::kFmtDxt1 ? block : block + 8, format == gfx::kFmtDxt1, texels);
                for (int t = 0; t < 16; ++t) {
                    if (format == gfx::kFmtDxt2 || format == gfx::kFmtDxt3)
                        FUZZ_CHECK(texels[t][3] == ((block[t / 2] >> (4 * (t % 2))) & 15) * 17);
                    if (format == gfx::kFmtDxt4 || format == gfx::kFmtDxt5) {
                        const uint8_t a0 = block[0], a1 = block[1];
                        const bool inRange = texels[t][3] >= std::min(a0, a1) && texels[t][3] <= std::max(a0, a1);
                        FUZZ_CHECK(inRange || (a0 <= a1 && (texels[t][3] == 0 || texels[t][3] == 255)));
                    }
                }
                // The texels inside the image are the block's.
                for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y)
                    for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x)
                        FUZZ_CHECK(std::memcmp(&out[static_cast<size_t>(by * 4 + y) * dstPitch + (bx * 4 + x) * 4],
                                               texels[y * 4 + x], 4) == 0);
            }
    } else if (format == gfx::kFmtX4R4G4B4 || format == gfx::kFmtR3G3B2) {
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) FUZZ_CHECK(out[static_cast<size_t>(y) * dstPitch + x * 4 + 3] == 255);
    } else if (format == gfx::kFmtA8R3G3B2) {
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                FUZZ_CHECK(out[static_cast<size_t>(y) * dstPitch + x * 4 + 3] == source[static_cast<size_t>(y) * pitch + x * 2 + 1]);
    }
    return 0;
}
