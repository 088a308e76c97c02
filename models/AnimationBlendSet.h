// AnimationBlendSet: the usual animator of a model instance, which blends the animations playing
// on it into the instance's matrices. This first form keeps the part transforms of the model as
// they are and counts its runs; the blending of sampled animations joins it with the animation
// data.
#pragma once

#include <cstdint>
#include <vector>

#include "render/models/RenModelServices.h"

class AnimationBlendSet : public RenAnimator {
public:
    AnimationBlendSet() = default;
    virtual ~AnimationBlendSet() = default;

    // Computes the instance's matrices: matrix k + 1 = part transform k x the world matrix.
    void Animate(RenModelInstance& instance) override;
    uint32_t GetRunCount() const { return m_Runs; }

private:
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
