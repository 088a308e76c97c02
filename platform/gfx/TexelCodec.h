// Texels of the texture formats as colours of four floats, both ways: reading any supported
// format for filtering and CPU reads (the block-compressed kinds included), and writing the
// filtered or computed colours back in the texture's own format.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gfx {

// A colour as red, green, blue, alpha; 0 to 1 for the normalised formats, -1 to 1 for the
// signed ones, any value for the floating-point ones.
struct Colour4 {
    float r = 0, g = 0, b = 0, a = 0;
};

// Whether the format's texels can be read and written here: the colour, luminance, alpha,
// signed, floating-point and block-compressed formats of GfxTypes.h (not depth, index or vertex
// data).
bool IsTexelFormat(uint32_t format);
// Whether every channel the format stores is one whole unsigned byte (the 8-8-8 formats, L8,
// A8, A8L8): such texels can be averaged byte by byte.
bool IsByteTexelFormat(uint32_t format);
// Whether texels of the format carry an alpha channel.
bool FormatHasAlpha(uint32_t format);

// Bytes of a level of width x height x depth texels, rows and slices packed: rows of pixels,
// or of 4x4 blocks for a compressed format. 0 for a format that is not a texel format.
uint64_t LevelSize(uint32_t format, uint32_t width, uint32_t height, uint32_t depth = 1);

// One row of an uncompressed format: `count` texels from `row` into `out`, or from `in` into
// `row`. Channels a format does not store read as 1 (alpha, and the colour channels of the
// one- and two-channel formats), as 0 for the colour of an alpha-only format. False for a
// compressed format or one that is not a texel format.
bool DecodeRow(uint32_t format, const uint8_t* row, uint32_t count, Colour4* out);
bool EncodeRow(uint32_t format, const Colour4* in, uint32_t count, uint8_t* row);

// Blocks of DXT1 to DXT5 decode through DecodeDxtBlock (PixelDecode.h).
// Packs 16 colours (rows top first) into one block. DXT1 keeps one bit of alpha: a texel below
// one half becomes transparent black.
void EncodeDxtBlock(uint32_t format, const Colour4 in[16], uint8_t* block);

// A whole level of any texel format (rows `pitch` bytes apart, rows of blocks for a compressed
// format) into width x height colours, row by row, or back. False for a format that is not a
// texel format.
bool DecodeLevel(uint32_t format, const uint8_t* data, size_t pitch, uint32_t width, uint32_t height, Colour4* out);
bool EncodeLevel(uint32_t format, const Colour4* in, uint32_t width, uint32_t height, uint8_t* data, size_t pitch);

// 0xAARRGGBB, each channel clamped to 0..1 and rounded.
uint32_t PackArgb(const Colour4& c);
Colour4 UnpackArgb(uint32_t argb);

float HalfToFloat(uint16_t half);
uint16_t FloatToHalf(float value);

}  // namespace gfx
