// Every objective action kind is built by its class name, its builder's flag clear, and starts
// with its storage class 2 and an Order of its own.
#include <gtest/gtest.h>

#include "core/Builder.h"
#include "objective_support.h"

namespace {

using namespace objective_test;

class ActionKindsTest : public ObjectiveTest {};

TEST_F(ActionKindsTest, EveryKindIsBuiltByItsNameWithTheFlagClear) {
    const char* const kinds[] = {
        "ObjectiveActionAIAction", "ObjectiveActionWaitTillChatScriptFinished", "ObjectiveActionCollectItems",
        "ObjectiveActionJumpToObjective", "ObjectiveActionKeepAliveSpecific", "ObjectiveActionKeepAliveTally",
        "ObjectiveActionKillSpecific", "ObjectiveActionKillTally", "ObjectiveActionKillTallyDestructableObjects",
        "ObjectiveActionStayInVicinity", "ObjectiveActionTimedStay", "ObjectiveActionWait",
        "ObjectiveActionWaitForTrigger", "ObjectiveActionTextMessage", "ObjectiveActionUpdateGlobalObjective",
        "ObjectiveActionUpdateObjectiveLocation", "ObjectiveActionWaitForObjectUse",
        "ObjectiveActionWaitForSpeechToEnd"};
    float lastOrder = 0.0f;
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        const InternedName key(std::string("class_") + kind);
        const Builder* builder = BuilderRegistry::Instance().Find(key);
        ASSERT_NE(builder, nullptr);
        EXPECT_EQ(builder->GetFlag(), 0);
        Abstract* made = builder->Create();
        auto* action = dynamic_cast<ObjectiveAction*>(made);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(made->GetClassKey(), key);
        EXPECT_EQ(action->GetStorageClass(), GameObject::STORAGE_INSTANCE);
        EXPECT_GT(action->GetOrder(), lastOrder);
        lastOrder = action->GetOrder();
        // The properties are declared without a fault, and a fresh action holds the defaults.
        EXPECT_NE(action->GetVariableSet(), nullptr);
        EXPECT_FALSE(action->IsComplete());
        delete made;
    }
}

}  // namespace
