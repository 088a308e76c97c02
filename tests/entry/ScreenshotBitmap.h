// The game's own screenshots (F12) as a test reads them back: a 32-bit bitmap, rows bottom
// first, BGRA, its pixels looked up at points of the interface's 1024 x 768 units.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace entrytest {

// A 32-bit bitmap as the game writes its screenshots: rows bottom first, BGRA.
struct Bitmap {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> texels;

    static Bitmap Read(const std::string& path) {
        Bitmap bitmap;
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return bitmap;
        const auto u32 = [&](size_t at) {
            return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
                   uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
        };
        const uint32_t offset = u32(10), w = u32(18), h = u32(22);
        if (bytes.size() < offset + size_t(w) * h * 4) return bitmap;
        bitmap.width = w;
        bitmap.height = h;
        bitmap.texels.assign(bytes.begin() + offset, bytes.begin() + offset + size_t(w) * h * 4);
        return bitmap;
    }
    // The red, green and blue of the pixel under the interface's point (1024 x 768 units).
    void At(float ux, float uy, uint8_t& r, uint8_t& g, uint8_t& b) const {
        const auto x = std::min(width - 1, uint32_t(ux * float(width) / 1024.0f));
        const auto y = std::min(height - 1, uint32_t(uy * float(height) / 768.0f));
        const uint8_t* t = &texels[(size_t(height - 1 - y) * width + x) * 4];
        b = t[0];
        g = t[1];
        r = t[2];
    }
    // Pixels of the interface's rectangle whose channels all pass `test`.
    template <class Test>
    int Count(float left, float top, float right, float bottom, Test test) const {
        int count = 0;
        for (float y = top; y < bottom; y += 1024.0f / float(width))
            for (float x = left; x < right; x += 1024.0f / float(width)) {
                uint8_t r, g, b;
                At(x, y, r, g, b);
                if (test(r, g, b)) ++count;
            }
        return count;
    }
};

}  // namespace entrytest
