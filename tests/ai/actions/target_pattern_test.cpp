// The target reference every action with one target follows, one class of each kind of target:
// the storage class follows the target, the level's name is kept through a quick save even when
// the target has died, and the pending marker of a save counts as no object.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "tests/ai/actions/action_support.h"

namespace {

using action_test::ActionTest;
using action_test::Fixture;
using action_test::g_Log;
using action_test::LogAction;
using action_test::Make;
using action_test::TestEntity;
using action_test::TestGroup;

class TargetPatternTest : public ActionTest {
protected:
    void TearDown() override {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        ActionTest::TearDown();
    }
};

struct PatternCase {
    const char* key;       // the class's builder key
    const char* property;  // its target reference
    std::function<Abstract*(const std::string& name)> makeTarget;
    std::function<bool()> acted;  // whether a run had its effect
    std::function<void(PQVariableSet&)> prepare = [](PQVariableSet&) {};  // the other properties
};

}  // namespace

TEST_F(TargetPatternTest, EachKindOfTargetKeepsTheLevelsNameAndItsStorageClass) {
    const PatternCase cases[] = {
        {"class_AIA_SetAsViewpoint", "Entity",
         [](const std::string& name) { return Make<TestEntity>(name); },
         [] { return Session().GetMasterViewportOwner() != nullptr; }},
        {"class_AIA_Delete", "Target", [](const std::string& name) { return Make<Fixture>(name); },
         [] { return !EventQueue::Instance().IsEmpty(); }},
        {"class_AIA_Group_ApplyActions", "Target_Group",
         [](const std::string& name) {
             auto* group = Make<TestGroup>(name);
             group->Add(Make<TestEntity>(name + "_Member"), 0);
             return group;
         },
         [] { return !g_Log.empty(); },
         [](PQVariableSet& set) {
             set.Find("All_Members")->FromString("1", true);
             set.FindAs<PQVariableList>("Actions")->Append("Mark", true);
         }},
    };
    Make<LogAction>("Mark");
    ObjectRegistry& registry = ObjectRegistry::Instance();
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.key);
        auto* action = dynamic_cast<AIAction*>(BuilderRegistry::Instance().CreateByName(InternedName(c.key)));
        ASSERT_NE(action, nullptr);
        auto* reference = action->GetVariableSet()->FindAs<PQVariableAbstractRef>(c.property);
        ASSERT_NE(reference, nullptr);
        c.prepare(*action->GetVariableSet());

        // Without a target: storage class 0, out of quick saves.
        action->ReadVariables();
        EXPECT_EQ(action->GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);

        // Named before the target exists, read once it does: storage class 1.
        reference->FromString("Target_Level", true);
        Abstract* target = c.makeTarget("Target_Level");
        action->ReadVariables();
        EXPECT_EQ(action->GetStorageClass(), GameObject::STORAGE_STATIC_REREAD);

        // The target dies; a quick save still names it as the level did.
        delete target;
        registry.SetPhase(PHASE_QUICKSAVE_WRITE);
        action->WriteVariables();
        EXPECT_EQ(reference->ToString(), "Target_Level");

        // Reading the save, the reference names an object not there yet: the pending marker. It
        // counts as a target for the storage class, as no object for a run, and the name the
        // level gave stays kept.
        registry.SetPhase(PHASE_QUICKSAVE_READ);
        reference->FromString("Target_Saved", true);
        action->ReadVariables();
        EXPECT_EQ(action->GetStorageClass(), GameObject::STORAGE_STATIC_REREAD);
        action->Run(nullptr);
        EXPECT_FALSE(c.acted());
        registry.SetPhase(PHASE_QUICKSAVE_WRITE);
        action->WriteVariables();
        EXPECT_EQ(reference->ToString(), "Target_Level");
        action->Run(nullptr);
        EXPECT_FALSE(c.acted());

        // Outside a save, a new level name replaces the kept one.
        registry.SetPhase(PHASE_RUNNING);
        reference->FromString("Target_Next", true);
        Abstract* next = c.makeTarget("Target_Next");
        action->ReadVariables();
        action->Run(nullptr);
        EXPECT_TRUE(c.acted());
        registry.SetPhase(PHASE_QUICKSAVE_WRITE);
        action->WriteVariables();
        registry.SetPhase(PHASE_RUNNING);
        EXPECT_EQ(reference->ToString(), "Target_Next");
        delete ObjectRegistry::Instance().FindLive(next);
        delete action;
    }
}
