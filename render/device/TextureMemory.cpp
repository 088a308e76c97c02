#include "render/device/TextureMemory.h"

#include <limits>

#include "platform/gfx/GfxTypes.h"

uint32_t TextureBytesPerPixel(uint32_t format) {
    switch (format) {
        case gfx::kFmtR8G8B8:
            return 3;
        case gfx::kFmtA8R8G8B8:
        case gfx::kFmtX8R8G8B8:
            return 4;
        case gfx::kFmtR5G6B5:
        case gfx::kFmtX1R5G5B5:
        case gfx::kFmtA1R5G5B5:
        case gfx::kFmtA4R4G4B4:
        case gfx::kFmtX4R4G4B4:
        case gfx::kFmtDxt1:
        case gfx::kFmtDxt2:
        case gfx::kFmtDxt3:
        case gfx::kFmtDxt4:
        case gfx::kFmtDxt5:
            return 2;
        default:
            return 0;
    }
}

int64_t TextureMemorySize(uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t format) {
    constexpr uint64_t kLimit = uint64_t(std::numeric_limits<int64_t>::max());
    const uint64_t bytes = TextureBytesPerPixel(format);
    uint64_t w = width;
    uint64_t h = height;
    uint64_t size = 0;
    // A count of 0 asks for the whole chain; the levels stop when both sides reach 0.
    for (uint32_t level = 0; (mipLevels == 0 || level < mipLevels) && level < 32; ++level) {
        if (level > 0) {
            w /= 2;
            h /= 2;
            if (w == 0 && h == 0) break;
        }
        // Sides from a file header can be large enough to pass 64 bits: the sum saturates.
        const uint64_t pixels = w * h;  // below 2^64 for 32-bit sides
        if (bytes != 0 && pixels > (kLimit - size) / bytes) return int64_t(kLimit);
        size += pixels * bytes;
    }
    return int64_t(size);
}
