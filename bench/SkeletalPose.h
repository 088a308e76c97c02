// What the benchmarks that pose skeletons share: a model with a skeleton and nothing to draw, a
// skeleton of a spine with two limbs, and keyed clips that turn and move every bone.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Hash.h"
#include "models/animation/AnimationTrack.h"
#include "models/animation/SkeletalAnimation.h"
#include "models/animation/Skeleton.h"
#include "platform/math/Math.h"
#include "render/models/RenModelKinds.h"

namespace benchpose {

inline std::string BoneName(int b) {
    return "Bone_" + std::to_string(b);
}

// A model with a skeleton and nothing to draw.
class PoseModel : public RenModelRigid {
public:
    PoseModel(size_t parts, std::unique_ptr<Skeleton> skeleton) {
        m_PartTransforms.resize(parts);
        SetSkeleton(std::move(skeleton));
    }
};

// A spine of a third of the bones with two limbs of a third each, branching from the spine's
// last bone; every bone with a matrix entry.
inline std::unique_ptr<Skeleton> MakeSkeleton(int bones) {
    const int third = bones / 3;
    std::vector<Bone*> made;
    for (int b = 0; b < bones; ++b)
        made.push_back(new Bone(BoneName(b), MatrixTranslation(0, 0.1f, 0), b + 1));
    for (int b = 1; b < bones; ++b) {
        const int parent = b == third || b == 2 * third ? third - 1 : b - 1;
        made[size_t(parent)]->AddChild(made[size_t(b)]);
    }
    return std::make_unique<Skeleton>(made[0]);
}

// Every bone of the clip turning and moving through `keys` keys over its length in ticks.
inline void AddTracks(SkeletalAnimation& clip, int bones, int keys, uint32_t lengthTicks,
                      float phase) {
    for (int b = 0; b < bones; ++b) {
        auto* track = new AnimationTrack(BoneName(b), Hash(BoneName(b)));
        for (int k = 0; k < keys; ++k) {
            const uint32_t time = uint32_t(k) * lengthTicks / uint32_t(keys - 1);
            const float a = 0.3f * std::sin(phase + float(k) * 0.4f + float(b));
            track->AddRotateKey(QuatRotationAxis({0.3f, 1.0f, 0.2f}, a), time);
            track->AddPositionKey({0.0f, 0.1f, 0.02f * a}, time);
        }
        clip.AddTrack(track);
    }
}

}  // namespace benchpose
