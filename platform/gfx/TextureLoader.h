// Textures made from picture files and from functions: the device-side half of the texture
// files. A picture is made at its own size or a smaller one, with its mip chain; levels the file
// holds at the right size are taken as they are, the others are made with a box filter (each
// texel the average of the area of the larger level it covers). The file's format is kept
// when the device takes it, else the texels become 32-bit colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/gfx/Gfx.h"
#include "platform/gfx/TexelCodec.h"
#include "platform/gfx/TextureFile.h"
#include "platform/math/MathTypes.h"

namespace gfx {

// How a texture is made from a picture.
struct TextureLoad {
    // 0 takes the picture's own size. A cube map takes the width for its edge; a volume keeps
    // its depth.
    uint32_t width = 0;
    uint32_t height = 0;
    // 0 makes the whole chain down to 1 x 1.
    uint32_t mipLevels = 0;
    uint32_t usage = 0;
    // kFmtUnknown keeps the picture's format.
    uint32_t format = kFmtUnknown;
    uint32_t pool = kPoolDefault;
};

// Makes a texture of the kind the picture holds (2-D, cube or volume) and fills every level of
// every face. A picture larger than the device allows (after the size of `load`) is refused.
// On failure `out` is null and `error` (when given) says why; `info` (when given) receives the
// picture's information whenever the file could be read.
Result CreateTextureFromFileInMemory(Device& device, const uint8_t* data, size_t size, const TextureLoad& load,
                                     Ref<BaseTexture>& out, ImageInfo* info = nullptr, std::string* error = nullptr);
// The same from a picture already read.
Result CreateTextureFromImage(Device& device, const ImageFile& image, const TextureLoad& load, Ref<BaseTexture>& out,
                              std::string* error = nullptr);

// The levels of a picture of one face as a texture of `width` x `height` x `depth` and `levels`
// levels in `format` would hold them, each tightly packed: what CreateTextureFromImage writes.
// Empty when the format is not a texel format.
std::vector<std::vector<uint8_t>> MakeLevels(const ImageFile& image, uint32_t face, uint32_t format, uint32_t width,
                                             uint32_t height, uint32_t depth, uint32_t levels);

// A level of colours reduced (or enlarged) to another size with the box filter: each texel of
// the result is the average of the source area it covers, weighted by how much of each source
// texel lies inside it.
std::vector<Colour4> BoxResample(const Colour4* source, uint32_t width, uint32_t height, uint32_t depth,
                                 uint32_t newWidth, uint32_t newHeight, uint32_t newDepth);

// Fill functions: every texel of every level takes the colour the function gives for the
// texel's centre. For a 2-D texture the coordinate runs from 0 to 1 across the level ((x + 0.5)
// / width, (y + 0.5) / height) and the size is that of one texel; for a volume the same in three
// dimensions; for a cube map the coordinate is the direction from the centre through the texel
// on its face (each component -1 to 1, the face's own axis 1 or -1) and the size is that of one
// texel on the face (2 / edge, 2 / edge, 0).
using TexelFunction2D = std::function<Colour4(const Vec2& coord, const Vec2& texelSize)>;
using TexelFunction3D = std::function<Colour4(const Vec3& coord, const Vec3& texelSize)>;
Result FillTexture(Texture& texture, const TexelFunction2D& function);
Result FillCubeTexture(CubeTexture& texture, const TexelFunction3D& function);
Result FillVolumeTexture(VolumeTexture& texture, const TexelFunction3D& function);

// The direction through texel centre (u, v) of a cube face, u and v from 0 to 1 across it.
Vec3 CubeFaceDirection(uint32_t face, float u, float v);

}  // namespace gfx
