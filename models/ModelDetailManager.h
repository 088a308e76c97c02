// ModelDetailManager: the per-frame budget of the animated models' detail. It keeps three counts
// and one factor for the frame being drawn; the session's frame bracket starts every drawn frame
// from zero counts and a factor of 1. The animated models that spend the budget (the bugs, which
// ask whether to evaluate their blend set this frame) come with their own classes.
#pragma once

#include <array>
#include <cstdint>

class ModelDetailManager {
public:
    static constexpr int kFrameCountCount = 3;

    // Made on first use, kept to the end.
    static ModelDetailManager& Instance();

    // The three counts to 0 and the factor to 1.
    void ResetFrame();

    // 0 for an index outside 0 to 2.
    int32_t GetFrameCount(int index) const;
    // What the models that spend the budget add: one to a count (an index outside 0 to 2 changes
    // nothing), and the factor.
    void CountInFrame(int index);
    float GetFrameFactor() const { return m_FrameFactor; }
    void SetFrameFactor(float factor) { m_FrameFactor = factor; }

private:
    std::array<int32_t, kFrameCountCount> m_FrameCounts{};
    float m_FrameFactor = 1.0f;
};
