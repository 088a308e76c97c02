// The baby plasma bug's class data: the last bug lets its names go with its references, so that
// a level whose data lacks the models leaves no name waiting in the registry.
#include <gtest/gtest.h>

#include "core/ObjectRegistry.h"
#include "tests/ai/bugs/BabyPlasmaRig.h"

namespace bug_rig {
namespace {

TEST_F(BabyPlasmaTest, TheLastBugLeavesNoNameWaitingForAModelThatNeverCame) {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    const char* const names[] = {AIBugBabyPlasma::kModelName, AIBugBabyPlasma::kDeadModelName,
                                 AIBugBabyPlasma::kRocketTargetsName};
    auto* bug = new AIBugBabyPlasma;
    EXPECT_EQ(bug->GetModel(), nullptr);
    for (const char* name : names) EXPECT_GE(registry.GetPendingCount(name), 1u) << name << " while a bug lives";
    delete bug;
    for (const char* name : names) EXPECT_EQ(registry.GetPendingCount(name), 0u) << name;
}

}  // namespace
}  // namespace bug_rig
