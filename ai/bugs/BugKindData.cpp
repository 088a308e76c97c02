/*
 * Loads, looks up and lets go of the resources that all bugs of a kind share. Request names the
 * models, FindAnims then fills anims from them slot by slot, and AnimSet serves those slots until
 * Release clears them.
 */
#include "ai/bugs/BugKindData.h"

#include <utility>

#include "core/ObjectRegistry.h"
#include "models/ResourceObjectAnimationSet.h"

namespace {


}  // namespace

// anims takes its size from the member animNames, which is declared and so initialised before it;
// the parameter has been moved from by then.
BugKindData::BugKindData(std::vector<const char*> animNames_, int firstDead_, std::vector<const char*> childNames_)
    : animNames(std::move(animNames_)), firstDead(firstDead_), childNames(std::move(childNames_)),
      anims(animNames.size(), nullptr) {}

void BugKindData::Request(const char* modelName, const char* deadName, const char* targetsName) {
    if (!model.Get()) model.SetByName(modelName);
    if (!deadModel.Get()) deadModel.SetByName(deadName);
    if (!rocketTargets.Get()) {
        rocketTargets.SetByName(targetsName);
        if (ResourceObjectRocketTargetInfo* targets = rocketTargets.Get(); targets && model.Get())
            targets->ResolveBones(*model.Get());
    }
}

void BugKindData::FindAnims() {
    const ResourceObjectModel* live = model.Get();
    const ResourceObjectModel* dead = deadModel.Get();
    for (size_t i = 0; i < animNames.size(); ++i) {
        // With firstDead at 3, indices 0 to 2 are looked up on the live model and 3 onwards on the
        // dead one.
        const ResourceObjectModel* owner = int(i) < firstDead ? live : dead;
        // An empty name is a place of the table that the kind leaves unfilled.
        anims[i] = owner && *animNames[i] ? owner->FindAnimationSet(InternedName(animNames[i])) : nullptr;
    }
}

ResourceObjectAnimationSet* BugKindData::AnimSet(int index) const {
    if (index < 0 || size_t(index) >= anims.size()) return nullptr;
    // The stored pointers do not keep the sets alive, so each is checked with the registry before
    // use.
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectAnimationSet>(anims[size_t(index)]);
}

const char* BugKindData::AnimName(int index) const {
    return index >= 0 && size_t(index) < animNames.size() ? animNames[size_t(index)] : "";
}

void BugKindData::Release() {
    model.Release();
    deadModel.Release();
    rocketTargets.Release();
    for (ResourceObjectAnimationSet*& set : anims) set = nullptr;
}
