/*
 * Packs one picture level into tight rows, lets the graphics layer lay out the DDS file, and
 * writes the bytes atomically.
 */
#include "render/post/DdsImage.h"

#include <cstring>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/TexelCodec.h"
#include "platform/os/AtomicFile.h"

namespace dds {

std::vector<uint8_t> Encode(uint32_t width, uint32_t height, uint32_t format, const uint8_t* pixels, size_t pitch) {
    const size_t rowBytes = gfx::RowPitch(format, width);
    const uint32_t rows = gfx::RowCount(format, height);
    if (!gfx::IsTexelFormat(format) || width == 0 || height == 0 || !pixels || pitch < rowBytes) return {};
    // Drops the padding between rows: 3 texels of 4 bytes at a pitch of 16 give 12 bytes a row,
    // and 4 are skipped.
    std::vector<uint8_t> packed(rowBytes * rows);
    for (uint32_t y = 0; y < rows; ++y) std::memcpy(packed.data() + rowBytes * y, pixels + pitch * y, rowBytes);
    return gfx::dds::Write(format, width, height, 1, 1, gfx::kRTypeTexture, packed.data(), packed.size());
}

bool Write(const std::string& linuxPath, uint32_t width, uint32_t height, uint32_t format, const uint8_t* pixels,
           size_t pitch) {
    const std::vector<uint8_t> file = Encode(width, height, format, pixels, pitch);
    // Encode refused the input, so a file already at the path stays as it was.
    if (file.empty()) return false;
    return plat::WriteFileAtomically(linuxPath, std::string(file.begin(), file.end()));
}

}  // namespace dds
