// DDS files: a 128-byte header (the four bytes "DDS ", a 124-byte surface description holding a
// 32-byte pixel format), then every level of every face, largest first, rows packed.
#include <algorithm>
#include <cstring>

#include "platform/gfx/TexelCodec.h"
#include "platform/gfx/TextureFile.h"

namespace gfx::dds {

namespace {

// Builds the value byte by byte, so the result is little-endian on any host and p needs no
// alignment: 01 02 00 00 gives 0x0201. Four bytes must be readable at p.
uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Offsets in the file.
constexpr size_t kOffFlags = 8, kOffHeight = 12, kOffWidth = 16, kOffPitch = 20, kOffDepth = 24, kOffMips = 28,
                 kOffPixelFormat = 76, kOffCaps = 108, kOffCaps2 = 112;

// A format as a DDS pixel format names it by its masks; the others go by their format number
// in the four-character code.
struct MaskFormat {
    // Get and put use the same row, so a format written through its masks is recognised again when
    // read.
    uint32_t format;
    uint32_t flags;  // kPixelRgb, kPixelLuminance, kPixelAlphaOnly or kPixelBumpDuDv, with kPixelAlpha
    uint32_t bits;
    uint32_t r, g, b, a;
};

// Rows are matched on exact equality of class, bit count and masks, and no two rows share all of
// these, so their order does not matter. Each format also appears once, which Write relies on when
// it searches by format. A new row must keep both properties.
constexpr MaskFormat kMaskFormats[] = {
    {kFmtA8R8G8B8, kPixelRgb | kPixelAlpha, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {kFmtX8R8G8B8, kPixelRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {kFmtA8B8G8R8, kPixelRgb | kPixelAlpha, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {kFmtX8B8G8R8, kPixelRgb, 32, 0xFF, 0xFF00, 0xFF0000, 0},
    {kFmtA2B10G10R10, kPixelRgb | kPixelAlpha, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000},
    {kFmtA2R10G10B10, kPixelRgb | kPixelAlpha, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
    {kFmtG16R16, kPixelRgb, 32, 0xFFFF, 0xFFFF0000, 0, 0},
    {kFmtR8G8B8, kPixelRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {kFmtR5G6B5, kPixelRgb, 16, 0xF800, 0x7E0, 0x1F, 0},
    {kFmtX1R5G5B5, kPixelRgb, 16, 0x7C00, 0x3E0, 0x1F, 0},
    {kFmtA1R5G5B5, kPixelRgb | kPixelAlpha, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {kFmtA4R4G4B4, kPixelRgb | kPixelAlpha, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {kFmtX4R4G4B4, kPixelRgb, 16, 0xF00, 0xF0, 0xF, 0},
    {kFmtA8R3G3B2, kPixelRgb | kPixelAlpha, 16, 0xE0, 0x1C, 0x3, 0xFF00},
    {kFmtR3G3B2, kPixelRgb, 8, 0xE0, 0x1C, 0x3, 0},
    {kFmtL8, kPixelLuminance, 8, 0xFF, 0, 0, 0},
    {kFmtA8L8, kPixelLuminance | kPixelAlpha, 16, 0xFF, 0, 0, 0xFF00},
    {kFmtA4L4, kPixelLuminance | kPixelAlpha, 8, 0xF, 0, 0, 0xF0},
    {kFmtL16, kPixelLuminance, 16, 0xFFFF, 0, 0, 0},
    {kFmtA8, kPixelAlphaOnly, 8, 0, 0, 0, 0xFF},
    {kFmtV8U8, kPixelBumpDuDv, 16, 0xFF, 0xFF00, 0, 0},
    {kFmtQ8W8V8U8, kPixelBumpDuDv, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {kFmtV16U16, kPixelBumpDuDv, 32, 0xFFFF, 0xFFFF0000, 0, 0},
};

// kPixelAlpha is left out on purpose: alpha is compared through its mask instead, so a file that
// sets the alpha flag with a zero alpha mask still matches a row without alpha.
constexpr uint32_t kClassFlags = kPixelRgb | kPixelLuminance | kPixelAlphaOnly | kPixelBumpDuDv;

// 24-bit pixels stored red first. The device has no texel format of that order, so they are read
// as 24-bit sources are everywhere else (R8G8B8, blue first), with red and blue swapped.
bool IsRedFirst24(const uint8_t* pf) {
    // A pixel is taken as one little-endian number, so a red mask of 0xFF means red is the first
    // byte in memory. kMaskFormats has no such row, and FormatOf alone would answer kFmtUnknown.
    const uint32_t flags = Get32(pf + 4);
    return !(flags & kPixelFourCC) && (flags & kClassFlags) == kPixelRgb && Get32(pf + 12) == 24 &&
           Get32(pf + 16) == 0xFF && Get32(pf + 20) == 0xFF00 && Get32(pf + 24) == 0xFF0000;
}

// The texel format the pixel format names, or kFmtUnknown.
uint32_t FormatOf(const uint8_t* pf) {
    // Inside the pixel format, flags are at 4, the code at 8, the bit count at 12 and the red,
    // green, blue and alpha masks at 16, 20, 24 and 28.
    const uint32_t flags = Get32(pf + 4);
    if (flags & kPixelFourCC) {
        const uint32_t code = Get32(pf + 8);
        // The block formats by their letters, the rest (floating-point and 16-bit channels) by
        // their format number.
        return IsTexelFormat(code) ? code : kFmtUnknown;
    }
    const uint32_t bits = Get32(pf + 12);
    const uint32_t r = Get32(pf + 16), g = Get32(pf + 20), b = Get32(pf + 24);
    // The alpha mask counts only when a flag announces it. A 32-bit RGB file without the flag but
    // with 0xFF000000 left in that field is thus read as X8R8G8B8, not refused.
    const uint32_t a = (flags & (kPixelAlpha | kPixelAlphaOnly)) ? Get32(pf + 28) : 0;
    for (const MaskFormat& m : kMaskFormats) {
        if ((m.flags & kClassFlags) != (flags & kClassFlags) || m.bits != bits) continue;
        if (m.r == r && m.g == g && m.b == b && m.a == a) return m.format;
    }
    return kFmtUnknown;
}

// Returns false so that a caller can set the reason and leave in one statement.
bool Refuse(std::string& error, const char* why) {
    error = why;
    return false;
}

}  // namespace

// Except for red-first pictures, the levels in out point into data, so the caller must keep data
// alive as long as they are used. On refusal out stays empty, because it is filled only after the
// last check.
bool Read(const uint8_t* data, size_t size, ImageFile& out, std::string& error) {
    out = ImageFile{};
    // The size test has to come before the first Get32. Once it passes, all the header fields read
    // below lie inside the data.
    if (!data || size < kHeaderSize || Get32(data) != kMagic) return Refuse(error, "not a DDS file");
    if (Get32(data + 4) != kDescriptionSize) return Refuse(error, "the DDS description size is not 124");
    const uint8_t* pf = data + kOffPixelFormat;
    if (Get32(pf) != kPixelFormatSize) return Refuse(error, "the DDS pixel-format size is not 32");
    const uint32_t flags = Get32(data + kOffFlags);
    if ((flags & (kFlagWidth | kFlagHeight | kFlagPixelFormat)) != (kFlagWidth | kFlagHeight | kFlagPixelFormat))
        return Refuse(error, "the DDS header lacks its width, height or pixel-format flag");
    const uint32_t width = Get32(data + kOffWidth), height = Get32(data + kOffHeight);
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
        return Refuse(error, "the DDS picture's size is zero or too large");
    const bool redFirst = IsRedFirst24(pf);
    const uint32_t format = redFirst ? kFmtR8G8B8 : FormatOf(pf);
    if (format == kFmtUnknown) return Refuse(error, "the DDS pixel format is not one the engine reads");

    const uint32_t caps2 = Get32(data + kOffCaps2);
    const bool cube = (caps2 & kCaps2CubeMap) != 0;
    const bool volume = (caps2 & kCaps2Volume) != 0;
    if (cube && volume) return Refuse(error, "the DDS file claims both a cube map and a volume");
    // Stays 1 unless the file is a volume, whatever the header's depth field holds, so that the
    // level count and sizes below are right for flat pictures and cubes.
    uint32_t depth = 1;
    if (cube) {
        // The loop below reads six faces without exception, so a cube with only some of them would
        // have its levels assigned to the wrong faces.
        if ((caps2 & kCaps2AllFaces) != kCaps2AllFaces) return Refuse(error, "the DDS cube map lacks a face");
        if (width != height) return Refuse(error, "the DDS cube map's faces are not square");
    }
    if (volume) {
        if (!(flags & kFlagDepth)) return Refuse(error, "the DDS volume lacks its depth flag");
        depth = Get32(data + kOffDepth);
        if (depth == 0 || depth > kMaxImageSide) return Refuse(error, "the DDS volume's depth is zero or too large");
    }
    uint32_t mips = (flags & kFlagMipMapCount) ? Get32(data + kOffMips) : 1;
    if (mips == 0) mips = 1;  // writers that set the flag for a single level
    // This limit must precede the loop: it keeps a number from the header from deciding how much
    // is reserved and how far the sizes are shifted.
    if (mips > FullMipChain(width, height, depth)) return Refuse(error, "the DDS file has more levels than its size allows");

    // Every level must be in the file before anything is made for it.
    const uint32_t faces = cube ? 6 : 1;
    uint64_t offset = kHeaderSize;
    std::vector<ImageLevel> levels;
    levels.reserve(size_t{faces} * mips);
    for (uint32_t face = 0; face < faces; ++face) {
        for (uint32_t level = 0; level < mips; ++level) {
            ImageLevel l;
            // Each side halves on its own and stops at 1: an 8x2 picture has levels 8x2, 4x1, 2x1
            // and 1x1.
            l.width = std::max(1u, width >> level);
            l.height = std::max(1u, height >> level);
            l.depth = std::max(1u, depth >> level);
            const uint64_t bytes = LevelSize(format, l.width, l.height, l.depth);
            // The subtraction cannot wrap, since offset starts at kHeaderSize, which size has been
            // checked against, and grows only by amounts that passed this test. Bytes left over
            // after the last level are accepted.
            if (bytes > size - offset) return Refuse(error, "the DDS file ends before its last level");
            l.data = data + offset;
            l.size = static_cast<size_t>(bytes);
            offset += bytes;
            levels.push_back(l);
        }
    }

    if (redFirst) {
        // Every level checked above lies in the file: copy them, swapped, in file order.
        out.decoded.assign(data + kHeaderSize, data + offset);
        // Rows are packed, so three-byte steps stay on pixel boundaries across rows, levels and
        // faces, and one pass covers them all.
        for (size_t i = 0; i + 2 < out.decoded.size(); i += 3) std::swap(out.decoded[i], out.decoded[i + 2]);
        // Moves each pointer to the same distance into the copy. For a 4x4 picture, level 1 starts
        // at file offset 176 (128 + 48) and so at 48 in decoded. This must follow the assign,
        // which allocates the storage being pointed to.
        for (ImageLevel& l : levels) l.data = out.decoded.data() + (l.data - (data + kHeaderSize));
    }
    out.info = {width, height, depth, mips, format,
                cube ? kRTypeCubeTexture : (volume ? kRTypeVolumeTexture : kRTypeTexture), kIffDds};
    out.faces = faces;
    out.levels = std::move(levels);
    return true;
}

// Returns the whole file, or an empty vector when the arguments do not fit together. The data must
// already be in file order: all levels of one face, largest first, then the next face.
std::vector<uint8_t> Write(uint32_t format, uint32_t width, uint32_t height, uint32_t depth, uint32_t mipLevels,
                           uint32_t resourceType, const uint8_t* data, size_t size) {
    const bool cube = resourceType == kRTypeCubeTexture;
    const bool volume = resourceType == kRTypeVolumeTexture;
    if (!IsTexelFormat(format) || width == 0 || height == 0 || (cube && width != height) ||
        (!cube && !volume && resourceType != kRTypeTexture) || !data)
        return {};
    // Has to come before the depth test: a caller's depth is ignored for anything but a volume,
    // even when it is 0.
    if (!volume) depth = 1;
    if (depth == 0 || mipLevels == 0 || mipLevels > FullMipChain(width, height, depth)) return {};
    uint64_t expected = 0;
    for (uint32_t level = 0; level < mipLevels; ++level)
        expected += LevelSize(format, std::max(1u, width >> level), std::max(1u, height >> level),
                              std::max(1u, depth >> level));
    // A 4x4 cube of 32-bit texels with three levels needs 64 + 16 + 4 = 84 bytes a face, 504 in
    // all. The size must match exactly, so neither missing nor surplus bytes reach the file.
    expected *= cube ? 6 : 1;
    if (expected != size) return {};

    // Zero-filled, so header fields not set below, such as the masks of a format written by its
    // code, read as 0.
    std::vector<uint8_t> file(kHeaderSize + size, 0);
    uint8_t* h = file.data();
    const bool blocks = BytesPerBlock(format) != 0;
    // One header field serves two meanings, and this flag tells which: the byte size of the top
    // level for block formats, the bytes of a row for the others. It must agree with the value put
    // at kOffPitch.
    uint32_t flags = kFlagCaps | kFlagHeight | kFlagWidth | kFlagPixelFormat | (blocks ? kFlagLinearSize : kFlagPitch);
    if (mipLevels > 1) flags |= kFlagMipMapCount;
    if (volume) flags |= kFlagDepth;
    Put32(h + 0, kMagic);
    Put32(h + 4, kDescriptionSize);
    Put32(h + kOffFlags, flags);
    Put32(h + kOffHeight, height);
    Put32(h + kOffWidth, width);
    Put32(h + kOffPitch, blocks ? static_cast<uint32_t>(LevelSize(format, width, height)) : RowPitch(format, width));
    Put32(h + kOffDepth, volume ? depth : 0);
    // A single level is written as 0 with no flag, which Read takes as one level.
    Put32(h + kOffMips, mipLevels > 1 ? mipLevels : 0);
    uint8_t* pf = h + kOffPixelFormat;
    Put32(pf, kPixelFormatSize);
    const MaskFormat* masks = nullptr;
    for (const MaskFormat& m : kMaskFormats)
        if (m.format == format) masks = &m;
    // Formats without a row go out by number in the four-character code. FormatOf accepts that
    // number again because IsTexelFormat was already required of it above.
    if (masks) {
        Put32(pf + 4, masks->flags);
        Put32(pf + 12, masks->bits);
        Put32(pf + 16, masks->r);
        Put32(pf + 20, masks->g);
        Put32(pf + 24, masks->b);
        Put32(pf + 28, masks->a);
    } else {
        Put32(pf + 4, kPixelFourCC);
        Put32(pf + 8, format);
    }
    uint32_t caps = kCapsTexture;
    if (mipLevels > 1) caps |= kCapsComplex | kCapsMipMap;
    if (cube || volume) caps |= kCapsComplex;
    Put32(h + kOffCaps, caps);
    // All the face bits are set together, as Read refuses a cube map that lacks one.
    Put32(h + kOffCaps2, cube ? kCaps2CubeMap | kCaps2AllFaces : (volume ? kCaps2Volume : 0));
    std::memcpy(file.data() + kHeaderSize, data, size);
    return file;
}

}  // namespace gfx::dds
