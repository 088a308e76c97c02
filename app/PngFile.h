// Pictures saved as PNG files (8-bit RGB), through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes rows of width × 3 bytes (red, green, blue), top row first, to the file at a Linux
// path. False, with the reason in error and no file left behind, when it cannot be written.
bool WritePngRgb(const std::string& path, uint32_t width, uint32_t height,
                 const std::vector<uint8_t>& rgb, std::string& error);
