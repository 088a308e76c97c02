// An 8-bit RGB picture read from a PNG file, for tests that look at the pictures the game writes.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testsupport {

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(uint32_t x, uint32_t y) const { return &rgb[(uint64_t{y} * width + x) * 3]; }
};

// False for a missing file, a damaged one or one that is not 8-bit RGB.
inline bool ReadPng(const std::string& path, Picture& out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        out.width = png_get_image_width(png, info);
        out.height = png_get_image_height(png, info);
        if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB &&
            png_get_bit_depth(png, info) == 8) {
            out.rgb.resize(uint64_t{out.width} * out.height * 3);
            for (uint32_t y = 0; y < out.height; ++y)
                png_read_row(png, &out.rgb[uint64_t{y} * out.width * 3], nullptr);
            ok = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ok;
}

}  // namespace testsupport
