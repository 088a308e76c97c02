// DDS picture files: an uncompressed 32-bit image behind the 128-byte header (the four bytes
// "DDS " and the 124-byte surface description), rows top first, as the save-game thumbnails
// and the picture tools use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dds {

constexpr size_t kHeaderSize = 128;
constexpr uint32_t kMagic = 0x20534444;  // "DDS "
constexpr uint32_t kDescriptionSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
// Description flags: caps, height, width, pitch, pixel format.
constexpr uint32_t kFlagCaps = 0x1;
constexpr uint32_t kFlagHeight = 0x2;
constexpr uint32_t kFlagWidth = 0x4;
constexpr uint32_t kFlagPitch = 0x8;
constexpr uint32_t kFlagPixelFormat = 0x1000;
// Pixel-format flags and the caps bit of a plain texture.
constexpr uint32_t kPixelAlpha = 0x1;
constexpr uint32_t kPixelRgb = 0x40;
constexpr uint32_t kCapsTexture = 0x1000;

// The header and pixels of a 32-bit image in one of the two 8-8-8 formats (with or without
// alpha); rows are copied from the source pitch. Empty for any other format or a zero size.
std::vector<uint8_t> Encode32(uint32_t width, uint32_t height, uint32_t format,
                              const uint8_t* pixels, size_t pitch);

// Encode32, then the file replaces the path in one step; false when it could not be written.
bool Write32(const std::string& linuxPath, uint32_t width, uint32_t height, uint32_t format,
             const uint8_t* pixels, size_t pitch);

}  // namespace dds
