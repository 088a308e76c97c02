// The estimate of a texture's memory that the resource manager sums per package and per kind:
// bytes per pixel by format times the pixels of every mip level. Compressed formats count two
// bytes per pixel, so the figure is an upper bound for them, not their true size.
#pragma once

#include <cstdint>

// 3 bytes for R8G8B8; 4 for A8R8G8B8 and X8R8G8B8; 2 for the 16-bit formats (R5G6B5,
// X1R5G5B5, A1R5G5B5, A4R4G4B4, X4R4G4B4) and for DXT1 to DXT5; 0 for every other format.
uint32_t TextureBytesPerPixel(uint32_t format);

// The sum over the mip levels, each half the size of the one before (integer halving). The
// levels counted stop at the asked-for count, and also where both sides have reached 0 (at most
// 32 levels), so that a count of 0 or one past the image's own chain cannot run away. A count of
// 0 takes the whole chain. The sum stops at the largest int64_t.
int64_t TextureMemorySize(uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t format);
