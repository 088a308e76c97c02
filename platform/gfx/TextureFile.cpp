#include "platform/gfx/TextureFile.h"

#include <algorithm>

namespace gfx {

uint32_t FullMipChain(uint32_t width, uint32_t height, uint32_t depth) {
    uint32_t side = std::max({width, height, depth, 1u});
    uint32_t levels = 1;
    while (side > 1) {
        side >>= 1;
        ++levels;
    }
    return levels;
}

bool ReadImageFile(const uint8_t* data, size_t size, ImageFile& out, std::string& error) {
    // A DDS file says what it is; a TGA file has no mark of its own and is tried last.
    if (data && size >= 4 && data[0] == 'D' && data[1] == 'D' && data[2] == 'S' && data[3] == ' ')
        return dds::Read(data, size, out, error);
    if (tga::Read(data, size, out, error)) return true;
    error = "not a DDS or TGA picture (" + error + ")";
    return false;
}

bool GetImageInfoFromFileInMemory(const uint8_t* data, size_t size, ImageInfo& out, std::string& error) {
    ImageFile file;
    if (!ReadImageFile(data, size, file, error)) {
        out = ImageInfo{};
        return false;
    }
    out = file.info;
    return true;
}

}  // namespace gfx
