/*
 * Turns DXT blocks and a few packed formats into rows of B, G, R, A bytes. DecodeToBgra8 walks the
 * image and chooses the path by BytesPerBlock: block formats go through DecodeDxtBlock, which
 * unpacks 16 texels at a time, and the others through DecodeTexel, one texel at a time. In a block
 * the colours are decoded first and the alpha is then written over them. There is no shared state;
 * the caller owns both buffers and must size them for the pitches it passes.
 */
#include "platform/gfx/PixelDecode.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/GfxTypes.h"

namespace gfx {

namespace {

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A 5:6:5 colour as B, G, R, A with the bits repeated into the low ones.
void Expand565(uint16_t c, uint8_t out[4]) {
    const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    out[0] = static_cast<uint8_t>((b << 3) | (b >> 2));
    out[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
    out[2] = static_cast<uint8_t>((r << 3) | (r >> 2));
    out[3] = 255;
}

// The colour part of a block: two end colours and 2-bit indices. `fourColours` forces the
// four-colour mode (DXT3 and DXT5 blocks have no transparent entry).
void DecodeColourBlock(const uint8_t* block, bool fourColours, uint8_t out[16][4]) {
    const uint16_t c0 = Read16(block), c1 = Read16(block + 2);
    uint8_t palette[4][4];
    Expand565(c0, palette[0]);
    Expand565(c1, palette[1]);
    // The order of the end colours is itself the mode switch: c0 above c1 means four opaque
    // colours, otherwise there are three and a transparent black. The raw 16-bit values are
    // compared, not the expanded ones.
    if (fourColours || c0 > c1) {
        for (int i = 0; i < 3; ++i) {
            // The added 1 rounds to the nearest third: ends of 255 and 0 give (510 + 1) / 3 = 170
            // and (255 + 1) / 3 = 85.
            palette[2][i] = static_cast<uint8_t>((2 * palette[0][i] + palette[1][i] + 1) / 3);
            palette[3][i] = static_cast<uint8_t>((palette[0][i] + 2 * palette[1][i] + 1) / 3);
        }
        palette[2][3] = palette[3][3] = 255;
    } else {
        for (int i = 0; i < 3; ++i) palette[2][i] = static_cast<uint8_t>((palette[0][i] + palette[1][i]) / 2);
        palette[2][3] = 255;
        std::memset(palette[3], 0, 4);
    }
    // The last byte is widened before its shift because a set top bit would not fit a signed int.
    // Texel t then has its index at bits 2t and 2t+1, the first texel lowest.
    const uint32_t bits = block[4] | (block[5] << 8) | (block[6] << 16) | (static_cast<uint32_t>(block[7]) << 24);
    for (int t = 0; t < 16; ++t) std::memcpy(out[t], palette[(bits >> (2 * t)) & 3], 4);
}

// An interpolated alpha block: two end values and 3-bit indices.
void DecodeAlphaBlock(const uint8_t* block, uint8_t out[16][4]) {
    const uint32_t a0 = block[0], a1 = block[1];
    uint8_t values[8] = {static_cast<uint8_t>(a0), static_cast<uint8_t>(a1)};
    if (a0 > a1) {
        // With the larger value first, six steps lie between the ends: 255 and 0 give (6 * 255 +
        // 3) / 7 = 219 for the first. Otherwise there are four steps, and exact 0 and 255 fill the
        // last two entries.
        for (uint32_t i = 1; i < 7; ++i) values[i + 1] = static_cast<uint8_t>(((7 - i) * a0 + i * a1 + 3) / 7);
    } else {
        for (uint32_t i = 1; i < 5; ++i) values[i + 1] = static_cast<uint8_t>(((5 - i) * a0 + i * a1 + 2) / 5);
        values[6] = 0;
        values[7] = 255;
    }
    uint64_t bits = 0;
    // Sixteen 3-bit indices fill these six bytes exactly, and some straddle two bytes, so they are
    // gathered into one number first.
    for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int t = 0; t < 16; ++t) out[t][3] = values[(bits >> (3 * t)) & 7];
}

// One texel of a packed format as B, G, R, A.
bool DecodeTexel(uint32_t format, const uint8_t* p, uint8_t out[4]) {
    // Scales to 0..255 with rounding: a 3-bit 3 gives (765 + 3) / 7 = 109, and the highest value
    // always gives 255.
    auto scale = [](uint32_t v, uint32_t bits) {
        return static_cast<uint8_t>((v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
    };
    switch (format) {
        case kFmtR3G3B2:
        case kFmtA8R3G3B2: {
            const uint32_t v = p[0];
            out[0] = scale(v & 3, 2);
            out[1] = scale((v >> 2) & 7, 3);
            out[2] = scale((v >> 5) & 7, 3);
            out[3] = format == kFmtA8R3G3B2 ? p[1] : 255;
            return true;
        }
        case kFmtX4R4G4B4: {
            const uint32_t v = Read16(p);
            out[0] = scale(v & 15, 4);
            out[1] = scale((v >> 4) & 15, 4);
            out[2] = scale((v >> 8) & 15, 4);
            out[3] = 255;
            return true;
        }
        case kFmtA4L4: {
            const uint8_t l = scale(p[0] & 15, 4);
            out[0] = out[1] = out[2] = l;
            out[3] = scale(p[0] >> 4, 4);
            return true;
        }
        default: return false;
    }
}

}  // namespace

void DecodeDxtBlock(uint32_t format, const uint8_t* block, uint8_t out[16][4]) {
    switch (format) {
        case kFmtDxt1: DecodeColourBlock(block, false, out); return;
        case kFmtDxt2:
        case kFmtDxt3:
            // The alpha half comes first in the block and the colours start at byte 8. The colour
            // pass writes 255 into every alpha, so the real alpha must be written after it.
            DecodeColourBlock(block + 8, true, out);
            for (int t = 0; t < 16; ++t) {
                // Two texels share a byte, the even one in the low half: texel 5 is the high half
                // of byte 2. Multiplying by 17 takes 15 to 255.
                const uint32_t nibble = (block[t / 2] >> (4 * (t % 2))) & 15;
                out[t][3] = static_cast<uint8_t>(nibble * 17);
            }
            return;
        case kFmtDxt4:
        case kFmtDxt5:
            DecodeColourBlock(block + 8, true, out);
            DecodeAlphaBlock(block, out);
            return;
        default: std::memset(out, 0, 16 * 4);
    }
}

bool CanDecodeToBgra8(uint32_t format) {
    uint8_t texel[4];
    const uint8_t zero[4] = {};
    // Trying to decode a zero texel keeps DecodeTexel's switch the single list of packed formats.
    // Four bytes cover the two at most that it reads.
    return BytesPerBlock(format) != 0 || DecodeTexel(format, zero, texel);
}

bool DecodeToBgra8(uint32_t format, const uint8_t* src, uint32_t srcPitch, uint32_t width, uint32_t height,
                   uint8_t* dst, uint32_t dstPitch) {
    if (!CanDecodeToBgra8(format)) return false;
    if (const uint32_t blockBytes = BytesPerBlock(format)) {
        uint8_t texels[16][4];
        // Sizes round up to whole blocks: a width of 5 takes two blocks, the second giving one
        // column. The source must therefore hold whole blocks even for a 1x1 level.
        for (uint32_t by = 0; by < (height + 3) / 4; ++by)
            for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx) {
                DecodeDxtBlock(format, src + static_cast<size_t>(by) * srcPitch + bx * blockBytes, texels);
                // Blocks of levels smaller than 4 texels keep only their top-left part.
                for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y)
                    for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x)
                        std::memcpy(dst + static_cast<size_t>(by * 4 + y) * dstPitch + (bx * 4 + x) * 4,
                                    texels[y * 4 + x], 4);
            }
        return true;
    }
    const uint32_t bpp = BytesPerPixel(format);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            DecodeTexel(format, src + static_cast<size_t>(y) * srcPitch + x * bpp,
                        dst + static_cast<size_t>(y) * dstPitch + x * 4);
    return true;
}

}  // namespace gfx
