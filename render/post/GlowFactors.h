// The glow's weights and the text of "glow_factors.txt" in the shader folder: the two blur weights,
// the ten level weights, then two integers (the normalise and alpha-blend flags, true above 0) and
// one number that is read and not used, separated by white space. A value that does not read, or
// is not finite, keeps its default, and so does every value after it.
#pragma once

#include <cstdint>
#include <string_view>

struct GlowFactors {
    static constexpr int kLevelWeights = 10;
    float blur[2] = {0.42f, 0.63f};
    float level[kLevelWeights] = {0.93f, 0.75f, 0.69f, 0.65f, 0.57f, 0.43f, 0.35f, 0.29f, 0.15f, 0.03f};
    bool normalise = true;
    bool alphaBlend = false;

    // Reads the text over the values held; answers how many values it took (0 to 15).
    int Read(std::string_view text);
    // The weight of chain level j as BlendUp adds it: L[min(j, 9)], divided with the normalise flag
    // by the weight of the finer level j - 1. Blending up multiplies the weights of every level on
    // the way to the screen, so each level then reaches it with its own L[j]; dividing by the
    // product of all the finer levels' weights instead made the coarse levels thousands of times
    // stronger and washed the whole frame in glow.
    // A finer weight of 0, or a quotient beyond the floats, leaves the level's own weight.
    float BlendWeight(uint32_t level) const;
};
