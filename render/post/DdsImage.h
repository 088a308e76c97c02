// DDS picture files as the renderer saves them (the save-game thumbnails, textures drawn into a
// file): one level in any texel format a DDS file can name, behind the 128-byte header. The
// file layout itself is the graphics layer's (platform/gfx/TextureFile.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/TextureFile.h"

namespace dds {

using gfx::dds::kHeaderSize;
using gfx::dds::kMagic;

// The file of one width x height level in `format`, its rows (or rows of 4x4 blocks) read
// `pitch` bytes apart. Empty for a format DDS files cannot name, a zero size or a pitch shorter
// than a row.
std::vector<uint8_t> Encode(uint32_t width, uint32_t height, uint32_t format, const uint8_t* pixels, size_t pitch);

// Encode, then the file replaces the path in one step; false when it could not be written.
bool Write(const std::string& linuxPath, uint32_t width, uint32_t height, uint32_t format, const uint8_t* pixels,
           size_t pitch);

}  // namespace dds
