// BugKindData: what every instance of a bug kind shares: the live and dead models, the rocket
// targets, the child points named on the live model, the animation sets found by name, a user
// count and the kills counted. A kind keeps one (or one derived from it, with its own tables) for
// the life of the program and hands it to AIBug through GetKindData; AIBug loads it with the
// first user and frees it with the last.
#pragma once

#include <cstdint>
#include <vector>

#include "models/ResourceObjectModel.h"
#include "models/ResourceObjectRocketTarget.h"
#include "resources/ResourcePtr.h"

class ResourceObjectAnimationSet;

struct BugKindData {
    // The set names of the kind, in its own order; those from `firstDead` on are the dead
    // model's, the others the live model's.
    BugKindData(std::vector<const char*> animNames, int firstDead, std::vector<const char*> childNames);
    virtual ~BugKindData() = default;

    int users = 0;
    ResourcePtr<ResourceObjectModel> model;
    ResourcePtr<ResourceObjectModel> deadModel;
    ResourcePtr<ResourceObjectRocketTargetInfo> rocketTargets;
    std::vector<const char*> animNames;
    int firstDead = 0;
    std::vector<const char*> childNames;
    std::vector<ResourceObjectAnimationSet*> anims;
    uint64_t kills = 0;

    // Names the three references that are not held yet; rocket targets found now resolve their
    // bones on the live model.
    void Request(const char* modelName, const char* deadName, const char* targetsName);
    // The sets found by name on both models; a model not loaded leaves its sets empty.
    void FindAnims();
    // The set at the kind's index while it still lives; none for an index out of range.
    ResourceObjectAnimationSet* AnimSet(int index) const;
    const char* AnimName(int index) const;
    // The references let go and the sets forgotten. The references are named by the null
    // resource: dropping a reference whose name still waits for its resource would leave the
    // wait behind in the registry after the level.
    virtual void Release();
};
