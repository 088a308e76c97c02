// A 32-bit TGA picture of one colour, run-length packed so that a large atlas stays small: for
// the tests and benchmarks that need the interface's atlas ("ui01.tga") in a folder of their own.
#pragma once

#include <cstdint>
#include <string>

inline std::string SolidTga(uint16_t width, uint16_t height, uint32_t argb = 0xFFFFFFFFu) {
    std::string out(18, '\0');
    out[2] = 10;  // run-length true colour
    out[12] = static_cast<char>(width & 0xFF);
    out[13] = static_cast<char>(width >> 8);
    out[14] = static_cast<char>(height & 0xFF);
    out[15] = static_cast<char>(height >> 8);
    out[16] = 32;
    out[17] = 0x28;  // top row first, 8 alpha bits
    const char pixel[4] = {static_cast<char>(argb & 0xFF), static_cast<char>(argb >> 8 & 0xFF),
                           static_cast<char>(argb >> 16 & 0xFF), static_cast<char>(argb >> 24)};
    for (uint32_t left = uint32_t{width} * height; left > 0;) {
        const uint32_t run = left < 128 ? left : 128;
        out += static_cast<char>(0x80 | (run - 1));
        out.append(pixel, 4);
        left -= run;
    }
    return out;
}
