// Reading a HUD meter off a picture of play. The HUD is drawn additively (source alpha, one), so
// a meter's pixel is what lies beneath it (the scene and the HUD's panel) plus the meter's colour
// at the strength its shading gives, each channel clipped at 255. Its absolute colour says little
// over a bright scene; what it adds over the panel just left and right of its band says which
// meter it is and whether it is there at all.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace testsupport {

struct MeterColour {
    float r, g, b;
};

// A meter's band in the interface's 1024 x 768 units, and the strips of panel beside it (left
// and right, as x ranges) that show what lies beneath; a row's beneath is taken as running
// evenly from the left strip's mean to the right one's.
struct MeterBand {
    float left, top, right, bottom;
    float beneathLeft[2], beneathRight[2];
};

struct MeterReading {
    // The share of the band's pixels whose colour is the beneath plus the meter's colour.
    double adds = 0;
    // The share of the band's width, from its left, up to the last column that does, and the
    // share of the columns before it that do not (a meter fills from the left).
    double filled = 0;
    double gaps = 0;
};

// `at(x, y)` gives a pixel's red, green and blue.
inline MeterReading ReadMeter(uint32_t width, uint32_t height,
                              const std::function<const uint8_t*(uint32_t, uint32_t)>& at, const MeterBand& band,
                              MeterColour colour) {
    // How far a channel may stray from the beneath plus the colour: the beneath is only
    // estimated from beside the band.
    constexpr float kTolerance = 30.0f;
    // The meter's shading runs from about half its colour to all of it.
    constexpr float kWeakest = 0.4f, kStrongest = 1.1f;
    const float col[3] = {colour.r, colour.g, colour.b};
    const float sx = float(width) / 1024.0f, sy = float(height) / 768.0f;
    const auto x0 = uint32_t(band.left * sx), x1 = std::min(width, uint32_t(band.right * sx));
    const auto y0 = uint32_t(band.top * sy), y1 = std::min(height, uint32_t(band.bottom * sy));
    if (x1 <= x0 || y1 <= y0) return {};
    std::vector<int> columnPassed(x1 - x0, 0);
    long passed = 0;
    for (uint32_t y = y0; y < y1; ++y) {
        auto mean = [&](const float (&strip)[2], float (&out)[3]) {
            out[0] = out[1] = out[2] = 0;
            int n = 0;
            for (auto x = uint32_t(strip[0] * sx); x < uint32_t(strip[1] * sx) && x < width; ++x, ++n)
                for (int c = 0; c < 3; ++c) out[c] += at(x, y)[c];
            for (float& v : out) v /= float(std::max(n, 1));
        };
        float left[3], right[3];
        mean(band.beneathLeft, left);
        mean(band.beneathRight, right);
        for (uint32_t x = x0; x < x1; ++x) {
            const float f = float(x - x0) / float(x1 - x0);
            const uint8_t* p = at(x, y);
            float beneath[3], added[3];
            float dot = 0, norm = 0;
            bool anyUnclipped = false;
            for (int c = 0; c < 3; ++c) {
                beneath[c] = left[c] + (right[c] - left[c]) * f;
                added[c] = float(p[c]) - beneath[c];
                if (p[c] < 255) dot += added[c] * col[c], norm += col[c] * col[c], anyUnclipped = true;
            }
            // The strength the unclipped channels show; a pixel clipped in every channel is
            // taken at the strongest, and passes only if that clips all three.
            const float k = anyUnclipped ? dot / std::max(norm, 1.0f) : kStrongest;
            bool ok = k >= kWeakest;
            for (int c = 0; c < 3 && ok; ++c)
                ok = p[c] < 255 ? std::fabs(added[c] - k * col[c]) <= kTolerance
                                : beneath[c] + std::min(k, kStrongest) * col[c] >= 255.0f - kTolerance;
            passed += ok;
            columnPassed[x - x0] += ok;
        }
    }
    MeterReading reading;
    reading.adds = double(passed) / double(uint64_t{x1 - x0} * (y1 - y0));
    const int rows = int(y1 - y0);
    size_t last = 0, failedBefore = 0;
    for (size_t i = 0; i < columnPassed.size(); ++i)
        if (2 * columnPassed[i] > rows) last = i + 1;
    for (size_t i = 0; i < last; ++i) failedBefore += 2 * columnPassed[i] <= rows;
    reading.filled = double(last) / double(columnPassed.size());
    reading.gaps = last ? double(failedBefore) / double(last) : 0.0;
    return reading;
}

// The player's meters as the HUD lays them out: the shield's 120 by 14 from (23, 23), the
// health's 123 by 11 from (21, 49.5), looked at inside a margin of a few units, with the panel's
// strips just beside each, and the colours the HUD's atlas gives them.
inline constexpr MeterBand kShieldBand{27, 26, 139, 34, {15, 19}, {147, 151}};
inline constexpr MeterBand kHealthBand{25, 52, 140, 58, {14, 18}, {148, 152}};
inline constexpr MeterColour kShieldColour{90, 160, 255};
inline constexpr MeterColour kHealthColour{230, 80, 70};

}  // namespace testsupport
