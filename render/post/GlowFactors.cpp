#include "render/post/GlowFactors.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// The values are read as a formatted scan reads them: white space skipped, then the longest number.
const char* SkipSpace(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')) ++p;
    return p;
}

bool ScanFloat(const char*& p, const char* end, float& out) {
    p = SkipSpace(p, end);
    if (p < end && *p == '+' && ++p < end && *p == '-') return false;
    float value = 0;
    const auto [next, error] = std::from_chars(p, end, value);
    if (error != std::errc() || !std::isfinite(value)) return false;
    p = next;
    out = value;
    return true;
}

bool ScanInt(const char*& p, const char* end, int& out) {
    p = SkipSpace(p, end);
    if (p < end && *p == '+' && ++p < end && *p == '-') return false;
    int value = 0;
    const auto [next, error] = std::from_chars(p, end, value);
    if (error != std::errc()) return false;
    p = next;
    out = value;
    return true;
}

}  // namespace

int GlowFactors::Read(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    int taken = 0;
    for (float& b : blur) {
        if (!ScanFloat(p, end, b)) return taken;
        ++taken;
    }
    for (float& l : level) {
        if (!ScanFloat(p, end, l)) return taken;
        ++taken;
    }
    int flag = 0;
    if (!ScanInt(p, end, flag)) return taken;
    normalise = flag > 0;
    ++taken;
    if (!ScanInt(p, end, flag)) return taken;
    alphaBlend = flag > 0;
    ++taken;
    float unused = 0;
    if (!ScanFloat(p, end, unused)) return taken;
    return taken + 1;
}

float GlowFactors::BlendWeight(uint32_t j) const {
    const float w = level[std::min<uint32_t>(j, kLevelWeights - 1)];
    if (!normalise || j == 0) return w;
    const float finer = level[std::min<uint32_t>(j - 1, kLevelWeights - 1)];
    // A finer weight of 0, or one that leaves the quotient beyond the floats, divides by nothing
    // useful: the level's own weight stands.
    const float normalised = w / finer;
    return finer != 0.0f && std::isfinite(normalised) ? normalised : w;
}
