// AnimationBlendSet: the usual animator of a model instance (the renderer runs it, as the
// instance's RenAnimator, once the frame's objects have moved), which blends the animations
// playing on it into the instance's matrices. Its owner keeps a list of entries (animation,
// time in seconds, weight) and rewrites their times and weights before each run; the set does
// not own the animations, which must outlive their entries. The weights are expected to sum to
// 1 (Normalize).
//
// The first entry's animation decides how the set blends; entries of another kind are left
// out:
// - stored frames sampled at the nearest frame: each matrix the frames hold is the weighted sum
//   of the entries' frames (the weight of entries whose clip has no frames goes to the first
//   entry that contributes), under the world matrix;
// - a skeletal clip: one entry poses the skeleton from that clip alone, whatever its weight;
//   several are blended, each entry of positive weight at its own time, normalised per bone
//   when the clips drive different numbers of bones. A crowd's cost is bounded by the
//   instance's detail level: level 2 blends at most the two heaviest entries (renormalised to
//   sum 1, the others set to weight 0), coarser levels, and every instance the renderer did not
//   draw in its latest frame, play the heaviest alone;
// - anything else (stored frames blended linearly among them) leaves the instance as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "render/models/RenModelServices.h"

class Animation;

class AnimationBlendSet : public RenAnimator {
public:
    struct Entry {
        Animation* animation = nullptr;
        float time = 0.0f;
        float weight = 0.0f;
    };

    AnimationBlendSet() = default;
    virtual ~AnimationBlendSet() = default;

    void Animate(RenModelInstance& instance) override;
    uint32_t GetRunCount() const { return m_Runs; }

    void AddEntry(Animation* animation, float time, float weight) { m_Entries.push_back({animation, time, weight}); }
    void ClearEntries() { m_Entries.clear(); }
    uint32_t GetEntryCount() const { return uint32_t(m_Entries.size()); }
    Entry& GetEntry(uint32_t index) { return m_Entries[index]; }
    // Scales the weights to sum to 1 (nothing when they sum to 0).
    void Normalize();

    // The most skeletal clips blended on an instance of that detail level; 0 for no limit.
    static uint32_t ClipLimit(uint32_t detailLevel);

private:
    void BlendMatrixFrames(RenModelInstance& instance);
    void BlendSkeletal(RenModelInstance& instance);

    std::vector<Entry> m_Entries;
    uint32_t m_Runs = 0;
};
