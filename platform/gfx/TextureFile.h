// Picture files as the texture loader reads them: what a file holds (its image information) and
// where each of its levels lies. DDS files (2-D, cube and volume, with their mip chains) and TGA
// files are read; a file of another kind, or one that does not hold what its header promises,
// is refused with a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/GfxTypes.h"

namespace gfx {

// Picture file kinds, numbered as the picture tools number them.
enum ImageFileFormat : uint32_t {
    kIffBmp = 0,
    kIffJpg = 1,
    kIffTga = 2,
    kIffPng = 3,
    kIffDds = 4,
    kIffPpm = 5,
    kIffDib = 6,
    kIffHdr = 7,
    kIffPfm = 8,
};

// What a picture file holds, as stored: its size before any reduction, its level count, the
// texel format of its data, the kind of texture it makes (kRTypeTexture, kRTypeCubeTexture or
// kRTypeVolumeTexture) and the kind of file.
struct ImageInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t mipLevels = 0;
    uint32_t format = kFmtUnknown;
    uint32_t resourceType = 0;
    uint32_t imageFileFormat = 0;
    bool operator==(const ImageInfo&) const = default;
};

// The most levels any picture has: a chain from 2^31 down to 1.
inline constexpr uint32_t kMaxMipLevels = 32;
// The longest side a picture file may have; larger ones are refused before anything is made.
inline constexpr uint32_t kMaxImageSide = 16384;

// The levels of a full chain from a picture of that size down to 1 x 1 (x 1).
uint32_t FullMipChain(uint32_t width, uint32_t height, uint32_t depth = 1);

// One level of one face, tightly packed (rows of RowPitch bytes, slices of RowCount rows).
struct ImageLevel {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// A picture file read: its information and its levels, face by face (faces in CubeFace order,
// one face for the other kinds), each face from its largest level down. The levels point into
// the file's bytes, or into `decoded` for a file whose pixels had to be unpacked.
struct ImageFile {
    ImageInfo info;
    uint32_t faces = 1;
    std::vector<ImageLevel> levels;
    std::vector<uint8_t> decoded;

    const ImageLevel& Level(uint32_t face, uint32_t level) const { return levels[size_t{face} * info.mipLevels + level]; }
};

// Reads a DDS or TGA file from memory. False, with a message in `error` and `out` cleared, for
// any other file or one that does not hold every level its header promises. The file's bytes
// must outlive `out`.
bool ReadImageFile(const uint8_t* data, size_t size, ImageFile& out, std::string& error);
// The information alone; false as above.
bool GetImageInfoFromFileInMemory(const uint8_t* data, size_t size, ImageInfo& out, std::string& error);

// ---- DDS -------------------------------------------------------------------------------------
namespace dds {

constexpr size_t kHeaderSize = 128;
constexpr uint32_t kMagic = 0x20534444;  // "DDS "
constexpr uint32_t kDescriptionSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
// Description flags.
constexpr uint32_t kFlagCaps = 0x1;
constexpr uint32_t kFlagHeight = 0x2;
constexpr uint32_t kFlagWidth = 0x4;
constexpr uint32_t kFlagPitch = 0x8;
constexpr uint32_t kFlagPixelFormat = 0x1000;
constexpr uint32_t kFlagMipMapCount = 0x20000;
constexpr uint32_t kFlagLinearSize = 0x80000;
constexpr uint32_t kFlagDepth = 0x800000;
// Pixel-format flags.
constexpr uint32_t kPixelAlpha = 0x1;  // the alpha mask is used
constexpr uint32_t kPixelAlphaOnly = 0x2;
constexpr uint32_t kPixelFourCC = 0x4;
constexpr uint32_t kPixelRgb = 0x40;
constexpr uint32_t kPixelLuminance = 0x20000;
constexpr uint32_t kPixelBumpDuDv = 0x80000;
// Caps.
constexpr uint32_t kCapsComplex = 0x8;
constexpr uint32_t kCapsTexture = 0x1000;
constexpr uint32_t kCapsMipMap = 0x400000;
constexpr uint32_t kCaps2CubeMap = 0x200;
constexpr uint32_t kCaps2AllFaces = 0xFC00;
constexpr uint32_t kCaps2Volume = 0x200000;

// Reads a DDS file; see ReadImageFile. 24-bit pixels stored red first, a order the device has
// no format for, are copied into `decoded` as R8G8B8 (blue first).
bool Read(const uint8_t* data, size_t size, ImageFile& out, std::string& error);

// A DDS file of the texel format: the header, then `data`, which holds every level of every face
// in file order, tightly packed (as ImageFile keeps them). `resourceType` chooses a 2-D texture,
// a cube (six faces) or a volume of `depth` slices. Empty for a format DDS files cannot name, a
// zero size, or data of the wrong length.
std::vector<uint8_t> Write(uint32_t format, uint32_t width, uint32_t height, uint32_t depth, uint32_t mipLevels,
                           uint32_t resourceType, const uint8_t* data, size_t size);

}  // namespace dds

// ---- TGA -------------------------------------------------------------------------------------
namespace tga {

constexpr size_t kHeaderSize = 18;

// The 18-byte header.
struct Header {
    uint8_t idLength = 0;
    uint8_t colourMapType = 0;
    uint8_t imageType = 0;  // 1 colour-mapped, 2 true colour, 3 grey; 9, 10, 11 the same run-length packed
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    uint8_t mapEntryBits = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelBits = 0;
    uint8_t descriptor = 0;  // bits 0-3 alpha bits, bit 5 rows top first
};

// Splits the first 18 bytes; no check beyond their presence.
bool ReadHeader(const uint8_t* data, size_t size, Header& out);

// Reads a TGA file; see ReadImageFile. Its one level is unpacked into `out.decoded`, rows top
// first: 8-bit grey as L8, 15- and 16-bit as X1R5G5B5 or A1R5G5B5, 24-bit as R8G8B8, 32-bit as
// A8R8G8B8, colour-mapped pictures as X8R8G8B8 or A8R8G8B8 by their map's depth.
bool Read(const uint8_t* data, size_t size, ImageFile& out, std::string& error);

}  // namespace tga

}  // namespace gfx
