// The glow's weights file: whatever the text, every weight stays finite; the values from the first
// one refused on are the defaults; reading the text again gives the same; the weights BlendUp uses
// stay finite.
#include <cmath>
#include <cstring>
#include <string_view>

#include "render/post/GlowFactors.h"

namespace {

// The weights and flags in the order the file gives them.
void Flatten(const GlowFactors& f, float (&out)[14]) {
    out[0] = f.blur[0];
    out[1] = f.blur[1];
    for (int i = 0; i < GlowFactors::kLevelWeights; ++i) out[2 + i] = f.level[i];
    out[12] = f.normalise ? 1.0f : 0.0f;
    out[13] = f.alphaBlend ? 1.0f : 0.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    GlowFactors factors;
    const int taken = factors.Read(text);
    if (taken < 0 || taken > 15) __builtin_trap();
    float got[14], defaults[14];
    Flatten(factors, got);
    Flatten(GlowFactors{}, defaults);
    for (int i = 0; i < 14; ++i) {
        if (!std::isfinite(got[i])) __builtin_trap();
        if (i >= taken && std::memcmp(&got[i], &defaults[i], sizeof(float)) != 0) __builtin_trap();
    }
    GlowFactors again;
    if (again.Read(text) != taken) __builtin_trap();
    float second[14];
    Flatten(again, second);
    if (std::memcmp(got, second, sizeof got) != 0) __builtin_trap();
    // The normalised weights stay finite, whatever the levels' products come to.
    for (uint32_t level = 0; level < 12; ++level)
        if (!std::isfinite(factors.BlendWeight(level))) __builtin_trap();
    return 0;
}
