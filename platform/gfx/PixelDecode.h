// Decoding of texel formats a driver may not take as they are: the compressed DXT formats and
// the few packed formats OpenGL has no layout for. Everything decodes to 8-bit B, G, R, A bytes
// (the memory order of kFmtA8R8G8B8).
#pragma once

#include <cstdint>

namespace gfx {

// The 16 texels of one 4x4 block of kFmtDxt1 to kFmtDxt5, row by row, as B, G, R, A.
// DXT2 and DXT4 decode as DXT3 and DXT5 (their colours stay premultiplied).
void DecodeDxtBlock(uint32_t format, const uint8_t* block, uint8_t out[16][4]);

// Whether DecodeToBgra8 takes the format.
bool CanDecodeToBgra8(uint32_t format);
// Decodes a width x height image whose rows (of texels, or of blocks for DXT) are `srcPitch`
// bytes apart into rows `dstPitch` bytes apart. False for a format it does not take.
bool DecodeToBgra8(uint32_t format, const uint8_t* src, uint32_t srcPitch, uint32_t width, uint32_t height,
                   uint8_t* dst, uint32_t dstPitch);

}  // namespace gfx
