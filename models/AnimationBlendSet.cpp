/*
 * Turns the entry list into one pose per run, written into the instance's matrix array. Animate
 * picks the path from the first entry alone, and each path then skips entries of a kind it cannot
 * use. Both paths take matrix 0 as the world matrix: the stored-frames path writes the matrices
 * after it directly, while the skeletal path poses the skeleton and lets its Update fill the
 * array. The skeletal path may also overwrite the entries' weights when it limits the clips, so
 * weights must be set afresh before the next run.
 */
#include "models/AnimationBlendSet.h"

#include <algorithm>

#include "models/animation/Animation.h"
#include "models/animation/SkeletalAnimation.h"
#include "models/animation/Skeleton.h"
#include "platform/math/Math.h"
#include "render/models/RenModel.h"
#include "render/models/RenModelInstance.h"
#include "render/scene/RenderManager.h"

// The run is counted even when nothing is blended, as with an empty list or a null first
// animation.
void AnimationBlendSet::Animate(RenModelInstance& instance) {
    ++m_Runs;
    const Animation* lead = m_Entries.empty() ? nullptr : m_Entries[0].animation;
    if (!lead) return;
    if (lead->GetKind() == Animation::kStoredFrames && lead->GetInterpolation() == 0)
        BlendMatrixFrames(instance);
    else if (lead->GetKind() == Animation::kSkeletal)
        BlendSkeletal(instance);
}

void AnimationBlendSet::Normalize() {
    float sum = 0.0f;
    for (const Entry& entry : m_Entries) sum += entry.weight;
    // Guards the division; weights 1 and 3 sum to 4 and become 0.25 and 0.75.
    if (sum == 0.0f) return;
    const float scale = 1.0f / sum;
    for (Entry& entry : m_Entries) entry.weight *= scale;
}

uint32_t AnimationBlendSet::ClipLimit(uint32_t detailLevel) {
    if (detailLevel <= 1) return 0;
    return detailLevel == 2 ? 2 : 1;
}

void AnimationBlendSet::BlendMatrixFrames(RenModelInstance& instance) {
    std::vector<Matrix44>& matrices = instance.GetMatrices();
    if (matrices.empty()) return;
    struct Picked {
        const std::vector<Matrix43>* frame;
        float weight;
    };
    std::vector<Picked> picked;
    picked.reserve(m_Entries.size());
    float spare = 0.0f;
    for (const Entry& entry : m_Entries) {
        const Animation* animation = entry.animation;
        if (!animation || animation->GetKind() != Animation::kStoredFrames) continue;
        // Leaving here also keeps the count minus 1 below from wrapping around at zero.
        if (animation->GetFrameCount() == 0) {
            spare += entry.weight;
            continue;
        }
        const uint32_t index = std::min<uint32_t>(uint32_t(std::max(animation->GetNearestFrameIndex(entry.time), 0)),
                                                  animation->GetFrameCount() - 1);
        picked.push_back({&animation->GetFrame(index), entry.weight});
    }
    // Frames hold no world matrix, so their matrix k - 1 belongs to the instance's matrix k, and
    // matrix 0 is never written.
    const Matrix44 world = matrices[0];
    for (size_t k = 1; k < matrices.size(); ++k) {
        Matrix44 sum;
        for (auto& row : sum.m)
            for (float& value : row) value = 0.0f;
        bool first = true;
        for (const Picked& entry : picked) {
            // Skipped entries do not use up the spare weight. With 0.25 spare and one usable entry
            // of 0.75, that entry counts as 1.0. The choice is made anew for each matrix, because
            // frames may differ in length.
            if (entry.weight == 0.0f || k - 1 >= entry.frame->size()) continue;
            const float w = first ? entry.weight + spare : entry.weight;
            first = false;
            const Matrix43& stored = (*entry.frame)[k - 1];
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c) sum.m[r][c] += w * stored.m[r][c];
            // Stored matrices have no fourth column, so the corner gathers the weights itself and
            // reaches 1 when they sum to 1.
            sum.m[3][3] += w;
        }
        // Only the matrices the frames hold are blended.
        if (first) continue;
        matrices[k] = MatrixMultiply(sum, world);
    }
}

void AnimationBlendSet::BlendSkeletal(RenModelInstance& instance) {
    auto clipOf = [](const Entry& entry) -> SkeletalAnimation* {
        return entry.animation && entry.animation->GetKind() == Animation::kSkeletal ? entry.animation->GetSkeletal()
                                                                                    : nullptr;
    };
    if (m_Entries.size() == 1) {
        if (SkeletalAnimation* clip = clipOf(m_Entries[0])) clip->ApplySingle(&instance, m_Entries[0].time);
        return;
    }
    uint32_t limit = ClipLimit(instance.GetDetailLevel());
    // Overrides even a limit of 0, so an undrawn instance at the finest detail level also plays
    // one clip.
    if (instance.GetLastDrawnFrame() < RenderManager::Instance().GetFrameNumber()) limit = 1;
    if (limit != 0 && m_Entries.size() > limit) {
        if (limit == 1) {
            // The heaviest alone; a later entry wins only when strictly heavier.
            size_t best = 0;
            float most = 0.0f;
            for (size_t i = 0; i < m_Entries.size(); ++i)
                if (m_Entries[i].weight > most) {
                    most = m_Entries[i].weight;
                    best = i;
                }
            if (SkeletalAnimation* clip = clipOf(m_Entries[best])) clip->ApplySingle(&instance, m_Entries[best].time);
            return;
        }
        // Weights 0.2, 0.5, 0.3: 0.5 pushes 0.2 down to second, then 0.3 replaces it. The first
        // entry drops to 0 and the others, scaled by 1 / 0.8, become 0.625 and 0.375.
        size_t best = 0, second = 0;
        float b = 0.0f, c = 0.0f;
        for (size_t i = 0; i < m_Entries.size(); ++i) {
            const float w = m_Entries[i].weight;
            if (w > b) {
                c = b;
                second = best;
                b = w;
                best = i;
            } else if (w > c) {
                c = w;
                second = i;
            }
        }
        for (size_t i = 0; i < m_Entries.size(); ++i)
            if (i != best && i != second) m_Entries[i].weight = 0.0f;
        // Weights summing to 0 are left as they are.
        if (b + c != 0.0f) {
            const float scale = 1.0f / (b + c);
            // With one positive weight both slots may name the same entry: it keeps all of it.
            if (second != best) m_Entries[second].weight = c * scale;
            m_Entries[best].weight = second != best ? b * scale : 1.0f;
        }
    }
    auto* skeleton = dynamic_cast<Skeleton*>(instance.GetModel() ? instance.GetModel()->GetSkeleton() : nullptr);
    if (!skeleton) return;
    // Entries zeroed by the limit above yield null here, so the passes below leave them out.
    auto weighted = [&](const Entry& entry) { return entry.weight > 0.0f ? clipOf(entry) : nullptr; };
    bool mixed = false;
    const SkeletalAnimation* reference = nullptr;
    for (const Entry& entry : m_Entries) {
        const SkeletalAnimation* clip = clipOf(entry);
        if (!clip) continue;
        if (!reference)
            reference = clip;
        else if (clip->GetTrackCount() != reference->GetTrackCount())
            mixed = true;
    }
    // Binding, weighing and applying are separate passes: every contributing clip has added its
    // weight to the bones before the first ApplyNormalised runs.
    for (const Entry& entry : m_Entries)
        if (SkeletalAnimation* clip = weighted(entry)) clip->Bind(skeleton);
    if (mixed)
        for (const Entry& entry : m_Entries)
            if (SkeletalAnimation* clip = weighted(entry)) clip->AddWeightToBones(entry.weight);
    // Marks the first clip that really contributes, which need not be entry 0.
    bool first = true;
    for (const Entry& entry : m_Entries) {
        SkeletalAnimation* clip = weighted(entry);
        if (!clip) continue;
        if (mixed)
            clip->ApplyNormalised(instance, entry.time, entry.weight, first);
        else
            clip->Apply(instance, entry.time, entry.weight, first);
        first = false;
    }
    std::vector<Matrix44>& matrices = instance.GetMatrices();
    // A copy, so the pointer given to Update does not point into the array passed along with it.
    const Matrix44 world = matrices[0];
    skeleton->Update(&world, matrices);
}
