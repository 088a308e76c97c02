// Pictures saved as PNG files (8-bit RGB), through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes rows of width × 3 bytes (red, green, blue), top row first, to the file at a Linux
// path, whole or not at all (an existing file stays as it was). False, with the reason in
// error and said in one line, when it cannot be written.
bool WritePngRgb(const std::string& path, uint32_t width, uint32_t height,
                 const std::vector<uint8_t>& rgb, std::string& error);
