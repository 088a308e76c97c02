#include "models/AnimationBlendSet.h"

#include <algorithm>

#include "models/animation/Animation.h"
#include "models/animation/SkeletalAnimation.h"
#include "models/animation/Skeleton.h"
#include "platform/math/Math.h"
#include "render/models/RenModel.h"
#include "render/models/RenModelInstance.h"

void AnimationBlendSet::Animate(RenModelInstance& instance) {
    ++m_Runs;
    RenModel* model = instance.GetModel();
    if (!model) return;
    const Animation* lead = m_Entries.empty() ? nullptr : m_Entries[0].animation;
    if (lead && lead->GetKind() == Animation::kSkeletal) {
        BlendSkeletal(instance);
        return;
    }
    std::vector<Matrix44>& matrices = instance.GetMatrices();
    const std::vector<Matrix44>& parts = model->GetPartTransforms();
    const size_t count = std::min(parts.size(), matrices.size() - 1);
    for (size_t k = 0; k < count; ++k) matrices[k + 1] = MatrixMultiply(parts[k], matrices[0]);
}

void AnimationBlendSet::Normalize() {
    float sum = 0.0f;
    for (const Entry& entry : m_Entries) sum += entry.weight;
    if (sum == 0.0f) return;
    const float scale = 1.0f / sum;
    for (Entry& entry : m_Entries) entry.weight *= scale;
}

void AnimationBlendSet::BlendSkeletal(RenModelInstance& instance) {
    if (m_Entries.size() == 1) {
        if (SkeletalAnimation* clip = m_Entries[0].animation->GetSkeletal()) clip->ApplySingle(&instance, m_Entries[0].time);
        return;
    }
    auto* skeleton = dynamic_cast<Skeleton*>(instance.GetModel()->GetSkeleton());
    if (!skeleton) return;
    auto clipOf = [](const Entry& entry) -> SkeletalAnimation* {
        return entry.animation && entry.weight > 0.0f ? entry.animation->GetSkeletal() : nullptr;
    };
    bool mixed = false;
    const SkeletalAnimation* reference = nullptr;
    for (const Entry& entry : m_Entries) {
        const SkeletalAnimation* clip = entry.animation ? entry.animation->GetSkeletal() : nullptr;
        if (!clip) continue;
        if (!reference)
            reference = clip;
        else if (clip->GetTrackCount() != reference->GetTrackCount())
            mixed = true;
    }
    for (const Entry& entry : m_Entries)
        if (SkeletalAnimation* clip = clipOf(entry)) clip->Bind(skeleton);
    if (mixed)
        for (const Entry& entry : m_Entries)
            if (SkeletalAnimation* clip = clipOf(entry)) clip->AddWeightToBones(entry.weight);
    bool first = true;
    for (const Entry& entry : m_Entries) {
        SkeletalAnimation* clip = clipOf(entry);
        if (!clip) continue;
        if (mixed)
            clip->ApplyNormalised(instance, entry.time, entry.weight, first);
        else
            clip->Apply(instance, entry.time, entry.weight, first);
        first = false;
    }
    std::vector<Matrix44>& matrices = instance.GetMatrices();
    const Matrix44 world = matrices[0];
    skeleton->Update(&world, matrices);
}

namespace {

std::vector<PostAnimUpdater*>& Updaters() {
    static std::vector<PostAnimUpdater*> list;
    return list;
}

}  // namespace

PostAnimUpdater::PostAnimUpdater() { Updaters().push_back(this); }

PostAnimUpdater::~PostAnimUpdater() {
    auto& list = Updaters();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<PostAnimUpdater*>& PostAnimUpdater::GetAll() { return Updaters(); }

void PostAnimUpdater::UpdateAll() {
    const std::vector<PostAnimUpdater*> snapshot = Updaters();
    for (PostAnimUpdater* updater : snapshot)
        if (std::find(Updaters().begin(), Updaters().end(), updater) != Updaters().end()) updater->PostAnimUpdate();
}
