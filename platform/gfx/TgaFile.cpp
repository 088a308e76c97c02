// TGA files: an 18-byte header, an identification field, an optional colour map, then the
// pixels, plain or run-length packed, rows bottom first unless the descriptor says otherwise.
#include <algorithm>
#include <cstring>

#include "platform/gfx/TextureFile.h"

namespace gfx::tga {

namespace {

// Turns a TGA file held in memory into an ImageFile of one face and one level, its rows top first
// and its pixels left to right. Read takes the header through ReadHeader, picks the format to
// keep, checks the file's length before allocating, then hands each plain or packed pixel to the
// lambda put, which finds its place. Colour-mapped pixels pass through ToArgb and become 32-bit
// colours; the other kinds keep their stored layout. The result is built aside and moved to out at
// the very end, so a refusal leaves out empty and the reason in error.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The result is always false, so a check can record its reason and leave Read in one statement.
bool Refuse(std::string& error, const char* why) {
    error = why;
    return false;
}

// One stored pixel (or colour-map entry) of `bits` bits as 0xAARRGGBB; `alpha` says whether a
// 16- or 32-bit value's top bits are alpha.
uint32_t ToArgb(const uint8_t* p, uint32_t bits, bool alpha) {
    switch (bits) {
        case 8: return 0xFF000000u | uint32_t(p[0]) * 0x010101u;
        case 15:
        case 16: {
            const uint32_t v = Get16(p);
            // Widens 5 bits to 8 by repeating the top bits at the bottom, so the ends of the range
            // stay exact: 0 gives 0, 16 gives 132 and 31 gives 255.
            auto five = [](uint32_t c) { return (c << 3) | (c >> 2); };
            const uint32_t a = (bits == 16 && alpha) ? ((v & 0x8000) ? 0xFF : 0) : 0xFF;
            return a << 24 | five((v >> 10) & 31) << 16 | five((v >> 5) & 31) << 8 | five(v & 31);
        }
        case 24: return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        case 32: return (alpha ? uint32_t(p[3]) << 24 : 0xFF000000u) | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        default: return 0;
    }
}

}  // namespace

bool ReadHeader(const uint8_t* data, size_t size, Header& out) {
    // Only the length is checked here; whether the field values make sense is for the caller to
    // decide.
    if (!data || size < kHeaderSize) return false;
    out.idLength = data[0];
    out.colourMapType = data[1];
    out.imageType = data[2];
    out.mapFirst = Get16(data + 3);
    out.mapLength = Get16(data + 5);
    out.mapEntryBits = data[7];
    out.width = Get16(data + 12);
    out.height = Get16(data + 14);
    out.pixelBits = data[16];
    out.descriptor = data[17];
    return true;
}

bool Read(const uint8_t* data, size_t size, ImageFile& out, std::string& error) {
    out = ImageFile{};
    Header h;
    if (!ReadHeader(data, size, h)) return Refuse(error, "not a TGA file");
    const uint8_t kind = h.imageType & 7;  // 1, 2 or 3; run-length packing adds 8
    const bool packed = (h.imageType & 8) != 0;
    // The kind alone would let type 18 (16 + 2) pass as kind 2; the mask 0x0B refuses every bit
    // outside the kind and the packing bit.
    if ((kind != 1 && kind != 2 && kind != 3) || (h.imageType & ~uint8_t(0x0B)) != 0 || h.colourMapType > 1)
        return Refuse(error, "not a TGA picture the engine reads");
    if (h.width == 0 || h.height == 0 || h.width > kMaxImageSide || h.height > kMaxImageSide)
        return Refuse(error, "the TGA picture's size is zero or too large");
    // This count only decides whether the top bit of 16-bit pixels and map entries is alpha;
    // 32-bit ones keep their alpha byte whatever it says.
    const uint32_t alphaBits = h.descriptor & 0xF;

    // What a pixel stores and what the level is kept as.
    uint32_t format = kFmtUnknown;
    if (kind == 1) {
        if (h.colourMapType != 1 || h.pixelBits != 8 || h.mapLength == 0 ||
            (h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24 && h.mapEntryBits != 32))
            return Refuse(error, "the TGA colour map is not one the engine reads");
        format = (h.mapEntryBits == 32 || (h.mapEntryBits == 16 && alphaBits)) ? kFmtA8R8G8B8 : kFmtX8R8G8B8;
    } else if (kind == 3) {
        if (h.pixelBits != 8) return Refuse(error, "a grey TGA picture must have 8 bits a pixel");
        format = kFmtL8;
    } else {
        switch (h.pixelBits) {
            case 15: format = kFmtX1R5G5B5; break;
            case 16: format = alphaBits ? kFmtA1R5G5B5 : kFmtX1R5G5B5; break;
            case 24: format = kFmtR8G8B8; break;
            case 32: format = kFmtA8R8G8B8; break;
            default: return Refuse(error, "a true-colour TGA picture must have 15, 16, 24 or 32 bits a pixel");
        }
    }
    // Rounded up to whole bytes, so a 15-bit pixel takes 2.
    const uint32_t stored = (h.pixelBits + 7) / 8;
    const uint32_t mapEntry = (h.mapEntryBits + 7) / 8;

    uint64_t offset = kHeaderSize + uint64_t(h.idLength);
    const uint8_t* map = nullptr;
    // A true-colour or grey picture may carry a map too; its bytes must still be stepped over to
    // reach the pixels.
    if (h.colourMapType == 1) {
        const uint64_t mapBytes = uint64_t(h.mapLength) * mapEntry;
        if (offset + mapBytes > size) return Refuse(error, "the TGA file ends inside its colour map");
        map = data + offset;
        offset += mapBytes;
    }
    const uint64_t pixels = uint64_t(h.width) * h.height;
    // The min stops the subtraction from wrapping when the identification field runs past the end.
    // Nothing is then available, and as there is at least one pixel the next test refuses the file
    // before a pointer is formed from offset.
    const uint64_t available = size - std::min<uint64_t>(size, offset);
    // Before anything is made: plain pixels must all be there; a packet of 1 + stored bytes
    // holds at most 128 pixels.
    if (!packed ? pixels * stored > available : pixels > (available / (1 + stored)) * 128)
        return Refuse(error, "the TGA file ends before its last pixel");

    const uint32_t outBytes = BytesPerPixel(format);
    ImageFile result;
    result.decoded.assign(static_cast<size_t>(pixels) * outBytes, 0);
    const uint8_t* p = data + offset;
    const uint8_t* end = data + size;
    const bool keepAlpha = format == kFmtA8R8G8B8 || format == kFmtA1R5G5B5;
    const bool topFirst = (h.descriptor & 0x20) != 0;
    const bool rightToLeft = (h.descriptor & 0x10) != 0;

    // Writes the n-th pixel of the file's order into its place in the level.
    auto put = [&](uint64_t n, const uint8_t* src) -> bool {
        uint32_t x = static_cast<uint32_t>(n % h.width), y = static_cast<uint32_t>(n / h.width);
        // With a height of 4, the file's row 0 goes to row 3 of the level.
        if (!topFirst) y = h.height - 1 - y;
        if (rightToLeft) x = h.width - 1 - x;
        uint8_t* dst = result.decoded.data() + (size_t{y} * h.width + x) * outBytes;
        if (kind == 1) {
            const uint32_t index = src[0];
            // The lower bound is tested first so that the unsigned subtraction cannot wrap. A map
            // with mapFirst 16 and mapLength 16 takes indices 16 to 31, and index 16 reads its
            // first entry.
            if (index < h.mapFirst || index - h.mapFirst >= h.mapLength) return false;
            const uint32_t argb = ToArgb(map + size_t{index - h.mapFirst} * mapEntry, h.mapEntryBits, keepAlpha);
            // Lowest byte first: blue, green, red, alpha, whatever the machine's byte order.
            for (int i = 0; i < 4; ++i) dst[i] = static_cast<uint8_t>(argb >> (8 * i));
        } else {
            std::memcpy(dst, src, outBytes);
            // The second byte holds the top bit; it is cleared when it is not alpha.
            if (format == kFmtA1R5G5B5 || format == kFmtX1R5G5B5) dst[1] &= keepAlpha ? 0xFF : 0x7F;
        }
        return true;
    };

    // Counts pixels over the whole picture, not per row. As put derives the row and column from
    // it, a packet may run over the end of a row.
    uint64_t n = 0;
    if (!packed) {
        for (; n < pixels; ++n, p += stored)
            if (!put(n, p)) return Refuse(error, "a TGA pixel names a colour outside the map");
    } else {
        while (n < pixels) {
            if (p >= end) return Refuse(error, "the TGA file ends before its last pixel");
            const uint8_t packet = *p++;
            // The low seven bits hold the count less one: 0x83 repeats the next pixel 4 times,
            // 0x03 is followed by 4 pixels of their own.
            const uint32_t count = (packet & 0x7F) + 1u;
            // Keeps put inside the level's memory, which was sized for exactly this many pixels.
            if (count > pixels - n) return Refuse(error, "a TGA packet runs past the picture's end");
            if (packet & 0x80) {
                if (uint64_t(end - p) < stored) return Refuse(error, "the TGA file ends before its last pixel");
                for (uint32_t i = 0; i < count; ++i)
                    if (!put(n++, p)) return Refuse(error, "a TGA pixel names a colour outside the map");
                p += stored;
            } else {
                if (uint64_t(end - p) < uint64_t(count) * stored) return Refuse(error, "the TGA file ends before its last pixel");
                for (uint32_t i = 0; i < count; ++i, p += stored)
                    if (!put(n++, p)) return Refuse(error, "a TGA pixel names a colour outside the map");
            }
        }
    }

    result.info = {h.width, h.height, 1, 1, format, kRTypeTexture, kIffTga};
    result.faces = 1;
    // The level points into the bytes result.decoded owns. Moving result hands that buffer over,
    // so the pointer still holds in out; a copy would leave it pointing at the old buffer.
    result.levels.push_back({h.width, h.height, 1, result.decoded.data(), result.decoded.size()});
    out = std::move(result);
    return true;
}

}  // namespace gfx::tga
