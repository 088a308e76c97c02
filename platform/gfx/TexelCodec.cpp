/*
 * Converts texels between their stored bytes and float colours, one row, one DXT block or one
 * whole level at a time. Uncompressed formats are described by a constant table of channel
 * positions, which the row functions look up once per call before they walk the texels, byte by
 * byte where the channels allow it and bit by bit otherwise. Level functions send block formats to
 * the DXT path and the rest to the row functions. Unknown formats make these calls answer false or
 * 0. The one lasting state is a lookup table of byte values, built on first use, so calls need no
 * set order.
 */
#include "platform/gfx/TexelCodec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/PixelDecode.h"

namespace gfx {

namespace {

enum class Kind : uint8_t { UNorm, SNorm, Float };

// Where a channel sits in a texel: its first bit (little-endian over the texel's bytes) and its
// width; 0 bits when the format does not store it.
struct Bits {
    uint8_t offset = 0;
    uint8_t count = 0;
};

struct Layout {
    uint32_t format;
    Kind kind;
    Bits r, g, b, a;
    bool luminance;  // r holds the luminance, read into red, green and blue
};

// The uncompressed texel formats, as their channels lie in memory.
constexpr Layout kLayouts[] = {
    {kFmtR8G8B8, Kind::UNorm, {16, 8}, {8, 8}, {0, 8}, {}, false},
    {kFmtA8R8G8B8, Kind::UNorm, {16, 8}, {8, 8}, {0, 8}, {24, 8}, false},
    {kFmtX8R8G8B8, Kind::UNorm, {16, 8}, {8, 8}, {0, 8}, {}, false},
    {kFmtR5G6B5, Kind::UNorm, {11, 5}, {5, 6}, {0, 5}, {}, false},
    {kFmtX1R5G5B5, Kind::UNorm, {10, 5}, {5, 5}, {0, 5}, {}, false},
    {kFmtA1R5G5B5, Kind::UNorm, {10, 5}, {5, 5}, {0, 5}, {15, 1}, false},
    {kFmtA4R4G4B4, Kind::UNorm, {8, 4}, {4, 4}, {0, 4}, {12, 4}, false},
    {kFmtX4R4G4B4, Kind::UNorm, {8, 4}, {4, 4}, {0, 4}, {}, false},
    {kFmtR3G3B2, Kind::UNorm, {5, 3}, {2, 3}, {0, 2}, {}, false},
    {kFmtA8R3G3B2, Kind::UNorm, {5, 3}, {2, 3}, {0, 2}, {8, 8}, false},
    {kFmtA8, Kind::UNorm, {}, {}, {}, {0, 8}, false},
    {kFmtA2B10G10R10, Kind::UNorm, {0, 10}, {10, 10}, {20, 10}, {30, 2}, false},
    {kFmtA8B8G8R8, Kind::UNorm, {0, 8}, {8, 8}, {16, 8}, {24, 8}, false},
    {kFmtX8B8G8R8, Kind::UNorm, {0, 8}, {8, 8}, {16, 8}, {}, false},
    {kFmtG16R16, Kind::UNorm, {0, 16}, {16, 16}, {}, {}, false},
    {kFmtA2R10G10B10, Kind::UNorm, {20, 10}, {10, 10}, {0, 10}, {30, 2}, false},
    {kFmtA16B16G16R16, Kind::UNorm, {0, 16}, {16, 16}, {32, 16}, {48, 16}, false},
    {kFmtL8, Kind::UNorm, {0, 8}, {}, {}, {}, true},
    {kFmtA8L8, Kind::UNorm, {0, 8}, {}, {}, {8, 8}, true},
    {kFmtA4L4, Kind::UNorm, {0, 4}, {}, {}, {4, 4}, true},
    {kFmtL16, Kind::UNorm, {0, 16}, {}, {}, {}, true},
    {kFmtV8U8, Kind::SNorm, {0, 8}, {8, 8}, {}, {}, false},
    {kFmtQ8W8V8U8, Kind::SNorm, {0, 8}, {8, 8}, {16, 8}, {24, 8}, false},
    {kFmtV16U16, Kind::SNorm, {0, 16}, {16, 16}, {}, {}, false},
    {kFmtR16F, Kind::Float, {0, 16}, {}, {}, {}, false},
    {kFmtG16R16F, Kind::Float, {0, 16}, {16, 16}, {}, {}, false},
    {kFmtA16B16G16R16F, Kind::Float, {0, 16}, {16, 16}, {32, 16}, {48, 16}, false},
    {kFmtR32F, Kind::Float, {0, 32}, {}, {}, {}, false},
    {kFmtG32R32F, Kind::Float, {0, 32}, {32, 32}, {}, {}, false},
    {kFmtA32B32G32R32F, Kind::Float, {0, 32}, {32, 32}, {64, 32}, {96, 32}, false},
};

// A linear search; the pointer leads into the constant table, so it stays valid. Null comes back
// for DXT formats too, as they have no row in the table, so callers that accept both must test for
// blocks separately.
const Layout* FindLayout(uint32_t format) {
    for (const Layout& layout : kLayouts)
        if (layout.format == format) return &layout;
    return nullptr;
}

bool IsDxt(uint32_t format) { return BytesPerBlock(format) != 0; }

// Up to 32 bits from a texel; channels never straddle more than five bytes.
uint32_t GetBits(const uint8_t* texel, Bits bits) {
    // Only the bytes the channel touches are read, so the last channel of a texel does not reach
    // into memory past it. Green of A2R10G10B10 starts at bit 10: reading begins at byte 1 with a
    // shift of 2, and (2 + 10 + 7) / 8 = 2 bytes are enough.
    const uint8_t* p = texel + bits.offset / 8;
    const unsigned shift = bits.offset % 8;
    const unsigned bytes = (shift + bits.count + 7) / 8;
    uint64_t window = 0;
    for (unsigned i = 0; i < bytes; ++i) window |= uint64_t(p[i]) << (8 * i);
    window >>= shift;
    return static_cast<uint32_t>(bits.count == 32 ? window : window & ((uint64_t(1) << bits.count) - 1));
}

// Changes the channel's own bits and keeps its neighbours, which may share a byte with it. Green
// of A1R5G5B5 has the mask 0x3E0 across bytes 0 and 1, and blue's five bits in byte 0 survive.
// Bits of the value beyond the channel's width are masked off.
void PutBits(uint8_t* texel, Bits bits, uint32_t value) {
    uint8_t* p = texel + bits.offset / 8;
    const unsigned shift = bits.offset % 8;
    const unsigned bytes = (shift + bits.count + 7) / 8;
    const uint64_t mask = ((bits.count == 32 ? uint64_t(0xFFFFFFFFu) : (uint64_t(1) << bits.count) - 1)) << shift;
    uint64_t window = 0;
    for (unsigned i = 0; i < bytes; ++i) window |= uint64_t(p[i]) << (8 * i);
    window = (window & ~mask) | ((uint64_t(value) << shift) & mask);
    for (unsigned i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(window >> (8 * i));
}

// The channel must be stored in the format: with a count of 0 the UNorm case would divide zero by
// zero, so DecodeRow tests the count before it calls.
float ReadChannel(const uint8_t* texel, Bits bits, Kind kind) {
    const uint32_t raw = GetBits(texel, bits);
    switch (kind) {
        case Kind::UNorm: return static_cast<float>(raw) / static_cast<float>((uint64_t(1) << bits.count) - 1);
        case Kind::SNorm: {
            const int32_t max = (1 << (bits.count - 1)) - 1;
            int32_t value = static_cast<int32_t>(raw);
            // Extends the sign by hand. An 8-bit 0x81 is 129, less 256 gives -127, which reads as
            // -1. The code 0x80 gives -128 / 127, a little below -1, and the clamp brings it to -1
            // as well, so two codes share that value.
            if (raw & (1u << (bits.count - 1))) value -= (1 << bits.count);
            return std::max(-1.0f, static_cast<float>(value) / static_cast<float>(max));
        }
        case Kind::Float:
            if (bits.count == 16) return HalfToFloat(static_cast<uint16_t>(raw));
            float f;
            // Copies the bit pattern rather than converting the number; a 32-bit channel already
            // holds a float.
            std::memcpy(&f, &raw, 4);
            return f;
    }
    return 0;
}

// The inverse of ReadChannel, answering the raw bits in the low end of the word, ready for
// PutBits. Normalised kinds clamp to their range and turn NaN into 0 first, because rounding a NaN
// to an integer has no defined result. Float channels are not clamped.
uint32_t WriteChannel(float value, Bits bits, Kind kind) {
    switch (kind) {
        case Kind::UNorm: {
            const double max = static_cast<double>((uint64_t(1) << bits.count) - 1);
            const double v = std::isnan(value) ? 0.0 : std::clamp<double>(value, 0.0, 1.0);
            // Rounds to the nearest code, halves upwards: 0.5 in a 5-bit channel is 15.5 and is
            // stored as 16.
            return static_cast<uint32_t>(std::lround(v * max));
        }
        case Kind::SNorm: {
            const int32_t max = (1 << (bits.count - 1)) - 1;
            const double v = std::isnan(value) ? 0.0 : std::clamp<double>(value, -1.0, 1.0);
            const auto q = static_cast<int32_t>(std::lround(v * max));
            // The mask drops the extended sign bits: -1 in 8 bits is -127, or 0xFFFFFF81, and is
            // stored as 0x81. The most negative code, 0x80, is not produced.
            return static_cast<uint32_t>(q) & ((1u << bits.count) - 1);
        }
        case Kind::Float:
            if (bits.count == 16) return FloatToHalf(value);
            uint32_t raw;
            std::memcpy(&raw, &value, 4);
            return raw;
    }
    return 0;
}

// The weights of a luminance made from red, green and blue; they sum to one, so a grey colour
// keeps its value.
float Luminance(const Colour4& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

uint8_t ToByte(float v) {
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0 and does
    // not reach the cast.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// Formats whose channels are whole unsigned bytes: read and written a byte at a time.
bool WholeBytes(const Layout& layout) {
    if (layout.kind != Kind::UNorm) return false;
    for (const Bits& bits : {layout.r, layout.g, layout.b, layout.a})
        if (bits.count != 0 && (bits.count != 8 || bits.offset % 8 != 0)) return false;
    return true;
}

// The byte of a channel, or -1 when the format does not store it.
int ByteOf(Bits bits) { return bits.count ? bits.offset / 8 : -1; }

// Entry i is i / 255, the same value ReadChannel gives for an 8-bit UNorm channel, so the quick
// path and the general path agree. ToByte turns each entry back into its index.
const std::array<float, 256>& ByteValues() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) t[i] = static_cast<float>(i) / 255.0f;
        return t;
    }();
    return table;
}

// ---- DXT ----------------------------------------------------------------------------------
// Blocks are decoded by the one block decoder of the graphics layer (PixelDecode.h); the packer
// asks it for the palettes it chooses from, so that what it packs decodes as it meant.

// The four colours of a colour block with these end points, as B, G, R, A bytes. `dxt1` allows
// the three-colour mode with transparent black.
void ColourPalette(uint16_t c0, uint16_t c1, bool dxt1, uint8_t palette[4][4]) {
    uint8_t block[16] = {};
    // A DXT3 block keeps its alpha in the first eight bytes and its colours in the last eight; a
    // DXT1 block is the colour part alone.
    uint8_t* colour = dxt1 ? block : block + 8;
    colour[0] = static_cast<uint8_t>(c0);
    colour[1] = static_cast<uint8_t>(c0 >> 8);
    colour[2] = static_cast<uint8_t>(c1);
    colour[3] = static_cast<uint8_t>(c1 >> 8);
    colour[4] = 0xE4;  // texels 0 to 3 take entries 0 to 3
    uint8_t texels[16][4];
    DecodeDxtBlock(dxt1 ? kFmtDxt1 : kFmtDxt3, block, texels);
    // The first four decoded texels are the palette in order. The other twelve have index 0 and
    // are ignored.
    std::memcpy(palette, texels, 16);
}

// The eight values of an interpolated alpha block with these end values.
void AlphaPalette(uint8_t a0, uint8_t a1, uint8_t values[8]) {
    uint8_t block[16] = {a0, a1};
    uint64_t indices = 0;
    // Texels 0 to 7 take entries 0 to 7, three bits each, so the first eight decoded alphas are
    // the palette in index order.
    for (int i = 0; i < 8; ++i) indices |= uint64_t(i) << (3 * i);
    for (int i = 0; i < 6; ++i) block[2 + i] = static_cast<uint8_t>(indices >> (8 * i));
    uint8_t texels[16][4];
    DecodeDxtBlock(kFmtDxt5, block, texels);
    for (int i = 0; i < 8; ++i) values[i] = texels[i][3];
}

struct Rgb {
    float r, g, b;
};

// Red and blue get 5 bits and green 6, each rounded to nearest: a grey of 0.5 gives 16, 32 and 16,
// packed as 0x8410.
uint16_t To565(const Rgb& c) {
    auto q = [](float v, int max) { return static_cast<uint16_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * max)); };
    return static_cast<uint16_t>(q(c.r, 31) << 11 | q(c.g, 63) << 5 | q(c.b, 31));
}

// Squared distance over red, green and blue with equal weights. The entry is in B, G, R order,
// hence the crossed indices, and its alpha plays no part.
float Distance(const uint8_t bgra[4], const Colour4& c) {
    const float dr = static_cast<float>(bgra[2]) / 255.0f - c.r;
    const float dg = static_cast<float>(bgra[1]) / 255.0f - c.g;
    const float db = static_cast<float>(bgra[0]) / 255.0f - c.b;
    return dr * dr + dg * dg + db * db;
}

// Endpoints at the two ends of the colours along the box's longest diagonal direction, then
// each texel takes the nearest palette entry.
void EncodeColourBlock(const Colour4 in[16], bool allowTransparent, uint8_t* block) {
    bool transparent[16] = {};
    bool anyTransparent = false;
    for (int i = 0; i < 16; ++i) {
        // Only DXT1 callers allow this. Texels below half alpha lose their colour, so they are
        // kept out of the bounds and covariances below and do not pull the end points away from
        // the visible texels.
        transparent[i] = allowTransparent && in[i].a < 0.5f;
        anyTransparent = anyTransparent || transparent[i];
    }
    // The bounds start inside out, so the first opaque texel pulls both towards itself.
    Rgb lo{1, 1, 1}, hi{0, 0, 0};
    bool any = false;
    for (int i = 0; i < 16; ++i) {
        if (transparent[i]) continue;
        any = true;
        lo = {std::min(lo.r, in[i].r), std::min(lo.g, in[i].g), std::min(lo.b, in[i].b)};
        hi = {std::max(hi.r, in[i].r), std::max(hi.g, in[i].g), std::max(hi.b, in[i].b)};
    }
    // With every texel transparent the inverted starting bounds would remain; black ends replace
    // them, and each texel takes entry 3 anyway.
    if (!any) lo = hi = {0, 0, 0};
    // The diagonal of the box that the colours follow: flip an axis whose values fall while
    // the others rise.
    const Rgb centre{(lo.r + hi.r) / 2, (lo.g + hi.g) / 2, (lo.b + hi.b) / 2};
    float covRG = 0, covRB = 0;
    for (int i = 0; i < 16; ++i) {
        if (transparent[i]) continue;
        covRG += (in[i].r - centre.r) * (in[i].g - centre.g);
        covRB += (in[i].r - centre.r) * (in[i].b - centre.b);
    }
    Rgb e0 = hi, e1 = lo;
    // Take a block of pure red and pure green texels. The box runs from (0, 0, 0) to (1, 1, 0), a
    // line from black to yellow that misses both colours. Red and green vary in opposite
    // directions, so covRG is negative, and swapping the green ends gives (1, 0, 0) and (0, 1, 0),
    // the colours themselves.
    if (covRG < 0) std::swap(e0.g, e1.g);
    if (covRB < 0) std::swap(e0.b, e1.b);
    uint16_t c0 = To565(e0), c1 = To565(e1);
    // In DXT1 the order of the packed ends selects the mode: c0 > c1 means four colours, anything
    // else three colours and transparent black. Equal ends therefore suit a block with transparent
    // texels as they are. Swapping the ends only reverses the line between them, and indices are
    // chosen afterwards.
    if (anyTransparent) {
        if (c0 > c1) std::swap(c0, c1);  // the three-colour mode with transparent black
    } else {
        if (c0 < c1) std::swap(c0, c1);
        if (c0 == c1) {
            // Four-colour mode needs c0 > c1: nudge one endpoint, all texels still match c0.
            if (c1 > 0)
                --c1;
            else
                ++c0;
        }
    }
    block[0] = static_cast<uint8_t>(c0);
    block[1] = static_cast<uint8_t>(c0 >> 8);
    block[2] = static_cast<uint8_t>(c1);
    block[3] = static_cast<uint8_t>(c1 >> 8);
    uint8_t palette[4][4];
    // Must follow the swaps and the nudge: the palette comes from the final packed ends, so each
    // texel is compared with the colours the decoder will really produce, rounding to 5 and 6 bits
    // included.
    ColourPalette(c0, c1, allowTransparent, palette);
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        uint32_t best = 0;
        if (transparent[i]) {
            best = 3;
        } else {
            // In the three-colour mode entry 3 is transparent black, so an opaque texel, even a
            // black one, must not choose it.
            const int candidates = anyTransparent ? 3 : 4;
            float bestDistance = std::numeric_limits<float>::max();
            for (int p = 0; p < candidates; ++p) {
                const float d = Distance(palette[p], in[i]);
                // The strict comparison keeps the lowest index when two entries are equally near.
                if (d < bestDistance) {
                    bestDistance = d;
                    best = static_cast<uint32_t>(p);
                }
            }
        }
        // Two bits a texel, texel 0 in the lowest bits, the order in which ColourPalette lays out
        // its own indices.
        indices |= best << (2 * i);
    }
    for (int i = 0; i < 4; ++i) block[4 + i] = static_cast<uint8_t>(indices >> (8 * i));
}

// Writes the eight bytes of interpolated alpha: two end values, then sixteen 3-bit indices in 48
// bits. The ends are the block's exact extremes, so its highest and lowest alphas are kept without
// loss; values between them take the nearest of the eight palette entries.
void EncodeAlphaBlock(const Colour4 in[16], uint8_t* block) {
    uint8_t values[16];
    uint8_t lo = 255, hi = 0;
    for (int i = 0; i < 16; ++i) {
        values[i] = ToByte(in[i].a);
        lo = std::min(lo, values[i]);
        hi = std::max(hi, values[i]);
    }
    // Eight-value mode: a0 > a1. A flat block stores a0 == a1 and index 0 everywhere.
    block[0] = hi;
    block[1] = lo;
    uint8_t palette[8];
    AlphaPalette(hi, lo, palette);
    uint64_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0;
        // One more than the largest possible difference of two bytes, so the first entry is always
        // accepted. In a flat block that entry matches exactly and the strict comparison below
        // keeps index 0.
        int bestDistance = 256;
        for (int p = 0; p < 8; ++p) {
            const int d = std::abs(int(palette[p]) - int(values[i]));
            if (d < bestDistance) {
                bestDistance = d;
                best = p;
            }
        }
        indices |= uint64_t(best) << (3 * i);
    }
    for (int i = 0; i < 6; ++i) block[2 + i] = static_cast<uint8_t>(indices >> (8 * i));
}

}  // namespace

// ---- Formats ----------------------------------------------------------------------------------

bool IsTexelFormat(uint32_t format) { return FindLayout(format) != nullptr || IsDxt(format); }

// True for the formats DecodeRow reads through the byte table, luminance formats such as L8
// included. DXT and unknown formats answer false.
bool IsByteTexelFormat(uint32_t format) {
    const Layout* layout = FindLayout(format);
    return layout && WholeBytes(*layout);
}

bool FormatHasAlpha(uint32_t format) {
    if (IsDxt(format)) return true;  // DXT1 too: it may carry one bit of alpha
    const Layout* layout = FindLayout(format);
    // Formats with unused bits in place of alpha, such as X8R8G8B8, answer false, as do unknown
    // ones.
    return layout && layout->a.count != 0;
}

uint64_t LevelSize(uint32_t format, uint32_t width, uint32_t height, uint32_t depth) {
    if (!IsTexelFormat(format)) return 0;
    // Widening the first factor makes the whole product 64-bit, so a large level does not wrap at
    // 4 GB.
    return uint64_t(RowPitch(format, width)) * RowCount(format, height) * depth;
}

// ---- Rows -------------------------------------------------------------------------------------

bool DecodeRow(uint32_t format, const uint8_t* row, uint32_t count, Colour4* out) {
    const Layout* layout = FindLayout(format);
    // DXT formats end here as well, since single rows of texels cannot be taken from blocks; `out`
    // is left untouched.
    if (!layout) return false;
    const uint32_t bytes = BytesPerPixel(format);
    // What a colour channel reads as when the format lacks it: 1, so R16F gives (r, 1, 1), except
    // that the alpha-only A8 reads as black. Missing alpha is 1 for every format.
    const float missingColour = format == kFmtA8 ? 0.0f : 1.0f;
    if (WholeBytes(*layout)) {
        const auto& table = ByteValues();
        const int r = ByteOf(layout->r), g = ByteOf(layout->g), b = ByteOf(layout->b), a = ByteOf(layout->a);
        for (uint32_t i = 0; i < count; ++i, row += bytes) {
            Colour4& c = out[i];
            c.r = r >= 0 ? table[row[r]] : missingColour;
            c.g = layout->luminance ? c.r : (g >= 0 ? table[row[g]] : missingColour);
            c.b = layout->luminance ? c.r : (b >= 0 ? table[row[b]] : missingColour);
            c.a = a >= 0 ? table[row[a]] : 1.0f;
        }
        return true;
    }
    for (uint32_t i = 0; i < count; ++i, row += bytes) {
        Colour4& c = out[i];
        c.r = layout->r.count ? ReadChannel(row, layout->r, layout->kind) : missingColour;
        if (layout->luminance) {
            c.g = c.b = c.r;
        } else {
            c.g = layout->g.count ? ReadChannel(row, layout->g, layout->kind) : missingColour;
            c.b = layout->b.count ? ReadChannel(row, layout->b, layout->kind) : missingColour;
        }
        c.a = layout->a.count ? ReadChannel(row, layout->a, layout->kind) : 1.0f;
    }
    return true;
}

bool EncodeRow(uint32_t format, const Colour4* in, uint32_t count, uint8_t* row) {
    const Layout* layout = FindLayout(format);
    if (!layout) return false;
    const uint32_t bytes = BytesPerPixel(format);
    // Clears the bits no channel covers, such as the X of X8R8G8B8, and gives PutBits defined
    // bytes to merge into. Only the texels are cleared; padding up to the row's pitch is not
    // touched.
    std::memset(row, 0, size_t{count} * bytes);
    // Luminance formats take the general path even when byte-sized, because their one value is
    // mixed from three channels and not copied from red.
    if (WholeBytes(*layout) && !layout->luminance) {
        const int r = ByteOf(layout->r), g = ByteOf(layout->g), b = ByteOf(layout->b), a = ByteOf(layout->a);
        for (uint32_t i = 0; i < count; ++i, row += bytes) {
            if (r >= 0) row[r] = ToByte(in[i].r);
            if (g >= 0) row[g] = ToByte(in[i].g);
            if (b >= 0) row[b] = ToByte(in[i].b);
            if (a >= 0) row[a] = ToByte(in[i].a);
        }
        return true;
    }
    for (uint32_t i = 0; i < count; ++i, row += bytes) {
        const Colour4& c = in[i];
        if (layout->luminance) {
            // Colours are reduced to one weighted value, so decoding the texel gives a grey: pure
            // green in L8 becomes 0.7152 * 255, stored as 182.
            PutBits(row, layout->r, WriteChannel(Luminance(c), layout->r, layout->kind));
        } else {
            if (layout->r.count) PutBits(row, layout->r, WriteChannel(c.r, layout->r, layout->kind));
            if (layout->g.count) PutBits(row, layout->g, WriteChannel(c.g, layout->g, layout->kind));
            if (layout->b.count) PutBits(row, layout->b, WriteChannel(c.b, layout->b, layout->kind));
        }
        if (layout->a.count) PutBits(row, layout->a, WriteChannel(c.a, layout->a, layout->kind));
    }
    return true;
}

// ---- Blocks -----------------------------------------------------------------------------------

void EncodeDxtBlock(uint32_t format, const Colour4 in[16], uint8_t* block) {
    if (format == kFmtDxt1) {
        EncodeColourBlock(in, true, block);
        return;
    }
    // The other DXT formats put alpha first and colour second. Their alpha has bytes of its own,
    // so the colour half is packed without the transparent mode, and nearly clear texels still
    // count towards its end points.
    EncodeColourBlock(in, false, block + 8);
    if (format == kFmtDxt2 || format == kFmtDxt3) {
        // The nibbles are merged in with OR, so the bytes must start at zero. Even texels take the
        // low half of a byte and odd ones the high half; an alpha of 0.5 is 7.5 and is stored as
        // 8.
        std::memset(block, 0, 8);
        for (int i = 0; i < 16; ++i) {
            const uint32_t nibble = static_cast<uint32_t>(std::lround(std::clamp(in[i].a, 0.0f, 1.0f) * 15.0f));
            block[i / 2] = static_cast<uint8_t>(block[i / 2] | nibble << ((i % 2) * 4));
        }
        return;
    }
    EncodeAlphaBlock(in, block);
}

// ---- Levels -----------------------------------------------------------------------------------

bool DecodeLevel(uint32_t format, const uint8_t* data, size_t pitch, uint32_t width, uint32_t height,
                 Colour4* out) {
    // For block formats the pitch is the distance between rows of blocks, not of texels. `out` has
    // no padding: its rows are exactly `width` colours apart.
    if (const uint32_t blockBytes = BytesPerBlock(format)) {
        const auto& table = ByteValues();
        uint8_t texels[16][4];
        for (uint32_t by = 0; by < (height + 3) / 4; ++by) {
            const uint8_t* block = data + by * pitch;
            for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx, block += blockBytes) {
                DecodeDxtBlock(format, block, texels);
                // Texels beyond the level's edge are decoded but dropped. A level 5 wide has (5 +
                // 3) / 4 = 2 blocks across, and the second supplies only its first column.
                for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y)
                    for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x) {
                        const uint8_t* t = texels[y * 4 + x];
                        // The block decoder gives B, G, R, A bytes, so red comes from byte 2 and
                        // blue from byte 0.
                        out[size_t{by * 4 + y} * width + bx * 4 + x] = {table[t[2]], table[t[1]], table[t[0]], table[t[3]]};
                    }
            }
        }
        return true;
    }
    // Checked once for the whole level, since the results of the DecodeRow calls below are not
    // looked at. An unknown format thus fails even when the height is 0.
    if (!FindLayout(format)) return false;
    for (uint32_t y = 0; y < height; ++y) DecodeRow(format, data + y * pitch, width, out + size_t{y} * width);
    return true;
}

bool EncodeLevel(uint32_t format, const Colour4* in, uint32_t width, uint32_t height, uint8_t* data, size_t pitch) {
    if (const uint32_t blockBytes = BytesPerBlock(format)) {
        Colour4 texels[16];
        for (uint32_t by = 0; by < (height + 3) / 4; ++by) {
            uint8_t* block = data + by * pitch;
            for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx, block += blockBytes) {
                // A block past the level's edge repeats the last row and column.
                for (uint32_t y = 0; y < 4; ++y)
                    for (uint32_t x = 0; x < 4; ++x) {
                        // For a level 2 wide the columns are 0, 1, 1, 1. The padding repeats
                        // colours already there, so it adds no new extremes to the block's end
                        // points. A width or height of 0 does not reach the subtraction, because
                        // its loop has no blocks to visit.
                        const uint32_t sx = std::min(bx * 4 + x, width - 1), sy = std::min(by * 4 + y, height - 1);
                        texels[y * 4 + x] = in[size_t{sy} * width + sx];
                    }
                EncodeDxtBlock(format, texels, block);
            }
        }
        return true;
    }
    if (!FindLayout(format)) return false;
    for (uint32_t y = 0; y < height; ++y) EncodeRow(format, in + size_t{y} * width, width, data + y * pitch);
    return true;
}

// ---- Helpers ----------------------------------------------------------------------------------

uint32_t PackArgb(const Colour4& c) {
    return uint32_t(ToByte(c.a)) << 24 | uint32_t(ToByte(c.r)) << 16 | uint32_t(ToByte(c.g)) << 8 | ToByte(c.b);
}

Colour4 UnpackArgb(uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

// Exact for every finite half, as a float has more bits in both exponent and mantissa. The
// exponent's bias moves from 15 to 127: 0x3C00 has exponent 15, which becomes 127, and reads as
// 1.0.
float HalfToFloat(uint16_t half) {
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    const uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FF;
    uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            // A subnormal half: normalise it.
            int e = -1;
            // Shifts until the leading one reaches the implicit bit, counting the shifts beyond
            // the first in `e`. The smallest half, mantissa 1, takes ten shifts, so `e` is 9 and
            // the exponent 127 - 15 - 9 = 103, which is 2^-24. A zero mantissa would loop forever,
            // hence the branch above.
            do {
                ++e;
                mantissa <<= 1;
            } while ((mantissa & 0x400) == 0);
            bits = sign | uint32_t(127 - 15 - e) << 23 | (mantissa & 0x3FF) << 13;
        }
    } else if (exponent == 31) {
        // Infinity keeps its zero mantissa, and a NaN keeps a nonzero one and so stays a NaN.
        bits = sign | 0x7F800000u | mantissa << 13;
    } else {
        bits = sign | (exponent + 127 - 15) << 23 | mantissa << 13;
    }
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Rounds to the nearest half, ties to the even one, and keeps the sign in every case, zeros
// included.
uint16_t FloatToHalf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127 + 15;
    uint32_t mantissa = bits & 0x7FFFFF;
    // Any NaN becomes one quiet NaN with the same sign; its payload is dropped. This test must
    // precede the range test, which would turn NaN into infinity.
    if (((bits >> 23) & 0xFF) == 0xFF) return static_cast<uint16_t>(sign | 0x7C00 | (mantissa ? 0x200 : 0));
    if (exponent >= 31) return static_cast<uint16_t>(sign | 0x7C00);
    if (exponent <= 0) {
        // Magnitudes below 2^-25, half the smallest subnormal, round to a signed zero. The cut
        // also limits the shift below to 24.
        if (exponent < -10) return sign;
        // A subnormal half has no implicit leading one, so the float's is made explicit and
        // shifted into place. For 2^-15 the exponent is 0 and the shift 14: 0x800000 becomes
        // 0x200, which is 512 steps of 2^-24.
        mantissa |= 0x800000;
        const uint32_t shift = static_cast<uint32_t>(14 - exponent);
        uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1), halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1))) ++half;
        return static_cast<uint16_t>(sign | half);
    }
    uint32_t half = uint32_t(exponent) << 10 | mantissa >> 13;
    const uint32_t rest = mantissa & 0x1FFF;
    // For 65520 `half` is 0x7BFF, the largest finite value, and `rest` is exactly 0x1000. The odd
    // value rounds up to 0x7C00, which is infinity.
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1))) ++half;  // may carry into the exponent: right
    return static_cast<uint16_t>(sign | half);
}

}  // namespace gfx
