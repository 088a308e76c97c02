// AnimationBlendSet: the usual animator of a model instance, which blends the animations playing
// on it into the instance's matrices. Its owner keeps a list of entries (animation, time in
// seconds, weight) and rewrites their times and weights before each run; the set does not own
// the animations, which must outlive their entries.
//
// A run whose first entry is a skeletal clip poses the instance's skeleton: one entry alone
// poses it from that clip (whatever its weight); several are blended, each entry of positive
// weight at its own time, the first replacing the bones' rotations and the others adding to
// them, normalised per bone when the clips drive different numbers of bones. Without entries
// (or with a first entry of stored frames, whose blending comes later) the model's part
// transforms are placed under the world matrix.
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

private:
    // The skeletal blend of the entries into the instance.
    void BlendSkeletal(RenModelInstance& instance);

    std::vector<Entry> m_Entries;
    uint32_t m_Runs = 0;
};

// An object told after the frame's animation. It joins the global list when made and leaves it
// when destroyed.
class PostAnimUpdater {
public:
    PostAnimUpdater();
    virtual ~PostAnimUpdater();
    PostAnimUpdater(const PostAnimUpdater&) = delete;
    PostAnimUpdater& operator=(const PostAnimUpdater&) = delete;

    virtual void PostAnimUpdate() {}

    // Every updater in the order they were made.
    static const std::vector<PostAnimUpdater*>& GetAll();
    // Tells every updater, in order (an updater may destroy another meanwhile).
    static void UpdateAll();
};
