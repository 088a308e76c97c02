#include "models/AnimationBlendSet.h"

#include <algorithm>

#include "platform/math/Math.h"
#include "render/models/RenModel.h"
#include "render/models/RenModelInstance.h"

void AnimationBlendSet::Animate(RenModelInstance& instance) {
    ++m_Runs;
    RenModel* model = instance.GetModel();
    if (!model) return;
    std::vector<Matrix44>& matrices = instance.GetMatrices();
    const std::vector<Matrix44>& parts = model->GetPartTransforms();
    const size_t count = std::min(parts.size(), matrices.size() - 1);
    for (size_t k = 0; k < count; ++k) matrices[k + 1] = MatrixMultiply(parts[k], matrices[0]);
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
