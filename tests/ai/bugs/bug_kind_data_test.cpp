// The kinds' shared class data: the last bug of a kind lets its names go without leaving a wait
// for a resource that never came, and the next first bug names them again and finds them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/ai/bugs/GroundBugRig.h"

namespace bug_rig {
namespace {

TEST_F(GroundBugTest, TheLastBugOfAKindLeavesNoNameWaitingAndTheNextFirstFindsItsModel) {
    const struct {
        const char* kind;
        const char* model;
        const char* dead;
        const char* targets;
        std::function<AIEntity*()> make;
        std::function<void()> models;
        std::function<int()> users;
    } cases[] = {
        {"blaster", AIBugBlaster::kModelName, AIBugBlaster::kDeadModelName, AIBugBlaster::kRocketTargetsName,
         [] { return new AIBugBlaster; }, [this] { BlasterModels(); },
         [] { return AIBugBlaster::GetClassUserCount(); }},
        {"chariot", AIBugChariot::kModelName, AIBugChariot::kDeadModelName, AIBugChariot::kRocketTargetsName,
         [] { return new AIBugChariot; }, [this] { ChariotModels(); },
         [] { return AIBugChariot::GetClassUserCount(); }},
        {"cliff mite", AIBugCliffMite::kModelName, AIBugCliffMite::kDeadModelName,
         AIBugCliffMite::kRocketTargetsName, [] { return new AIBugCliffMite; },
         [this] { MiteModels(); }, [] { return AIBugCliffMite::GetClassUserCount(); }},
    };
    ObjectRegistry& registry = ObjectRegistry::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // No model of the kind exists yet: the bug's names wait for them.
        AIEntity* early = c.make();
        EXPECT_EQ(early->GetModel(), nullptr);
        EXPECT_EQ(c.users(), 1);
        delete early;
        EXPECT_EQ(c.users(), 0);
        for (const char* name : {c.model, c.dead, c.targets}) EXPECT_EQ(registry.GetPendingCount(name), 0u) << name;

        c.models();
        AIEntity* later = c.make();
        ASSERT_NE(later->GetModel(), nullptr);
        EXPECT_EQ(later->GetModel()->GetName(), std::string(c.model));
        delete later;
    }
}

}  // namespace
}  // namespace bug_rig
