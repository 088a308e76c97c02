#include "render/post/DdsImage.h"

#include <cstring>

#include "core/ByteOrder.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/os/AtomicFile.h"

namespace dds {

std::vector<uint8_t> Encode32(uint32_t width, uint32_t height, uint32_t format,
                              const uint8_t* pixels, size_t pitch) {
    const bool alpha = format == gfx::kFmtA8R8G8B8;
    if ((format != gfx::kFmtX8R8G8B8 && !alpha) || width == 0 || height == 0 || !pixels ||
        pitch < size_t{width} * 4)
        return {};
    const size_t rowBytes = size_t{width} * 4;
    std::vector<uint8_t> file(kHeaderSize + rowBytes * height, 0);
    uint8_t* h = file.data();
    PutLE32(h + 0, kMagic);
    PutLE32(h + 4, kDescriptionSize);
    PutLE32(h + 8, kFlagCaps | kFlagHeight | kFlagWidth | kFlagPitch | kFlagPixelFormat);
    PutLE32(h + 12, height);
    PutLE32(h + 16, width);
    PutLE32(h + 20, static_cast<uint32_t>(rowBytes));
    // 24 depth, 28 mip levels and 32..75 reserved stay zero.
    uint8_t* pf = h + 76;
    PutLE32(pf + 0, kPixelFormatSize);
    PutLE32(pf + 4, kPixelRgb | (alpha ? kPixelAlpha : 0));
    PutLE32(pf + 12, 32);           // bits per pixel
    PutLE32(pf + 16, 0x00FF0000u);  // red
    PutLE32(pf + 20, 0x0000FF00u);  // green
    PutLE32(pf + 24, 0x000000FFu);  // blue
    PutLE32(pf + 28, alpha ? 0xFF000000u : 0u);
    PutLE32(h + 108, kCapsTexture);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(file.data() + kHeaderSize + rowBytes * y, pixels + pitch * y, rowBytes);
    return file;
}

bool Write32(const std::string& linuxPath, uint32_t width, uint32_t height, uint32_t format,
             const uint8_t* pixels, size_t pitch) {
    const std::vector<uint8_t> file = Encode32(width, height, format, pixels, pitch);
    if (file.empty()) return false;
    return plat::WriteFileAtomically(linuxPath, std::string(file.begin(), file.end()));
}

}  // namespace dds
