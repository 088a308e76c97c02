// NestedPlay: how deep the sounds made of other sounds (pitched, randomised, folio) are playing
// inside each other. A resource script may make one play itself: a pitched sound wrapping
// itself, a folio among its own elements' sounds, or a longer circle through several kinds.
// Each such play, and each such playable making its inner playable and asking it for its
// shape, holds a NestedPlay meanwhile; one nested deeper than any sound script needs plays (or
// makes) nothing, so the circle ends instead of the stack.
#pragma once

class NestedPlay {
public:
    static constexpr int kMaxDepth = 8;

    NestedPlay() { ++s_Depth; }
    ~NestedPlay() { --s_Depth; }
    NestedPlay(const NestedPlay&) = delete;
    NestedPlay& operator=(const NestedPlay&) = delete;

    bool IsTooDeep() const { return s_Depth > kMaxDepth; }

private:
    // Main thread only, as every play.
    static inline int s_Depth = 0;
};
