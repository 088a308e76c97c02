// The script conditional and the chance of another action: a script read from level text tests
// its condition when it takes effect and runs one of its two lists; the counter conditions
// compare their counter; a changed chance reaches a run already queued.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/actions/AIActionsControl.h"
#include "ai/actions/AIConditional.h"
#include "objectives/AICounter.h"
#include "tests/ai/actions/action_support.h"

namespace {

using action_test::ActionTest;
using action_test::g_Log;
using action_test::Load;
using action_test::Make;
using action_test::Named;
using action_test::Object;
using action_test::Property;

// A condition that counts its tests and answers as it is told.
class CountedCondition : public AIConditional {
public:
    bool Test(Abstract*) override {
        ++tests;
        return answer;
    }
    int tests = 0;
    bool answer = true;
};

class ScriptTest : public ActionTest {
protected:
    // A script named "Script" over the condition, whose lists run "Then" and "Else" (each a log
    // action), unless told to leave its ELSE list empty.
    static std::string Script(const std::string& condition, bool elseList = true) {
        return Object("LogAction", "Then") + Object("LogAction", "Else") +
               Object("AIA_Script", "Script",
                      Property("IF_Conditional", condition) + "\tTHEN_Actions: { [ \"Then\" ] }\n" +
                          "\tELSE_Actions: { [ " + (elseList ? "\"Else\"" : "") + " ] }\n");
    }
    static void DeleteNamed(const std::vector<std::string>& names) {
        for (const std::string& name : names) delete Named<Abstract>(name);
    }
};

}  // namespace

TEST_F(ScriptTest, AScriptRunsTheListItsCounterConditionChooses) {
    const struct {
        const char* condition;  // the class of "Condition"
        int32_t value;          // its "Value"
        int32_t counter;        // the counter's value when the script runs
        bool counterDeleted;
        bool elseList;
        const char* want;  // the list that ran, none when neither
    } cases[] = {
        {"AIC_Counter_LessThan", 3, 2, false, true, "Then"},
        {"AIC_Counter_LessThan", 3, -1, false, true, "Then"},
        {"AIC_Counter_LessThan", 3, 3, false, true, "Else"},
        {"AIC_Counter_MoreThan", 3, 3, false, true, "Else"},
        {"AIC_Counter_MoreThan", 3, 4, false, true, "Then"},
        {"AIC_Counter_Equals", 0, 0, false, true, "Then"},
        {"AIC_Counter_Equals", 0, 1, false, false, nullptr},  // false, and no ELSE list
        {"AIC_Counter_Equals", 0, 0, true, true, "Else"},     // a deleted counter answers false
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.condition) + " " + std::to_string(c.value) + " at " +
                     std::to_string(c.counter) + (c.counterDeleted ? " deleted" : ""));
        g_Log.clear();
        Load(Object("AICounter", "Counter_Alarm", Property("Value", std::to_string(c.counter))) +
             Object(c.condition, "Condition",
                    Property("Target", "Counter_Alarm") + Property("Value", std::to_string(c.value))) +
             Script("Condition", c.elseList));
        auto* script = Named<AIA_Script>("Script");
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(script->GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);
        ASSERT_NE(Named<AICounter>("Counter_Alarm"), nullptr);
        EXPECT_EQ(Named<AICounter>("Counter_Alarm")->GetValue(), c.counter);
        if (c.counterDeleted) delete Named<AICounter>("Counter_Alarm");
        script->Run(nullptr);
        EXPECT_EQ(g_Log, c.want ? std::vector<std::string>{c.want} : std::vector<std::string>{});
        DeleteNamed({"Counter_Alarm", "Condition", "Then", "Else", "Script"});
    }
}

// Without a "Target" the entity condition answers for the triggering soldier; a "Target" that is
// no entity (a door) gives way to the triggerer too.
TEST_F(ScriptTest, AScriptOnAnEntityConditionAsksAfterTheTriggerer) {
    const struct {
        const char* target;  // the condition's "Target", none when empty
        float health;        // the soldier's
        const char* want;
    } cases[] = {
        {"", 1.0f, "Then"},
        {"", 0.0f, "Else"},
        {"Door_Well", 0.25f, "Then"},
        {"Door_Well", -0.5f, "Else"},
        {"Soldier_Other", 0.0f, "Then"},  // a living target of its own, whatever the triggerer
    };
    auto* soldier = Make<action_test::TestEntity>("Soldier_Brannoc");
    auto* other = Make<action_test::TestEntity>("Soldier_Other");
    Make<action_test::Fixture>("Door_Well");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + std::to_string(c.health));
        g_Log.clear();
        Load(Object("AIC_Entity_IsAlive", "Condition", *c.target ? Property("Target", c.target) : "") +
             Script("Condition"));
        soldier->SetHealth(c.health);
        Named<AIA_Script>("Script")->Run(soldier);
        EXPECT_EQ(g_Log, std::vector<std::string>{std::string(c.want) + "<Soldier_Brannoc"});
        DeleteNamed({"Condition", "Then", "Else", "Script"});
    }
    // A target that died answers false: it does not give way to the triggerer.
    Load(Object("AIC_Entity_IsAlive", "Condition", Property("Target", "Soldier_Other")) + Script("Condition"));
    delete other;
    g_Log.clear();
    soldier->SetHealth(1.0f);
    Named<AIA_Script>("Script")->Run(soldier);
    EXPECT_EQ(g_Log, std::vector<std::string>{"Else<Soldier_Brannoc"});
}

TEST_F(ScriptTest, AScriptWithoutAUsableConditionRunsNeitherList) {
    // No condition, a condition that is an action, a condition deleted after the script read it.
    for (const char* condition : {"", "Then", "Gone"}) {
        SCOPED_TRACE(condition);
        g_Log.clear();
        Load(Object("AIC_Counter_Equals", "Gone") + Script(condition));
        delete Named<Abstract>("Gone");
        Named<AIA_Script>("Script")->Run(nullptr);
        EXPECT_TRUE(g_Log.empty());
        DeleteNamed({"Then", "Else", "Script"});
    }
}

// The script's own chance comes first: its condition is tested only on the runs that pass.
TEST_F(ScriptTest, AScriptWithAChanceTestsItsConditionOnlyOnThePassingRuns) {
    Load(Script(""));
    auto* script = Named<AIA_Script>("Script");
    auto* condition = Make<CountedCondition>("Counted");
    script->SetCondition(condition);
    script->SetPercentChance(50);
    // The same rolls, drawn beforehand from the same state of the generator.
    const RandomR250Generator before = GlobalRandomR250();
    int passes = 0;
    for (int run = 0; run < 40; ++run) passes += AIAction::RollChance() < 50;
    GlobalRandomR250() = before;
    for (int run = 0; run < 40; ++run) script->Run(nullptr);
    EXPECT_GT(passes, 0);
    EXPECT_LT(passes, 40);
    EXPECT_EQ(condition->tests, passes);
    EXPECT_EQ(g_Log.size(), size_t(passes));
    delete condition;
}

TEST_F(ScriptTest, ANewChanceReachesARunAlreadyQueuedAndIsClampedWhenRead) {
    Load(Object("LogAction", "Later", Property("Delay_Min", "1.0")) +
         Object("AIA_Action_SetChance", "Never", Property("Target", "Later") + Property("Percent", "0")) +
         Object("AIA_Action_SetChance", "Always", Property("Target", "Later") + Property("Percent", "250")) +
         Object("AIA_Action_SetChance", "Aimless", Property("Target", "Nobody")) +
         Object("AIA_Action_SetChance", "Misaimed", Property("Target", "Counter") + Property("Percent", "0")) +
         Object("AICounter", "Counter"));
    auto* later = Named<AIAction>("Later");
    EXPECT_EQ(Named<AIA_Action_SetChance>("Always")->GetPercent(), 100);
    EXPECT_EQ(Named<AIA_Action_SetChance>("Never")->GetStorageClass(), GameObject::STORAGE_STATIC_REREAD);
    EXPECT_EQ(Named<AIA_Action_SetChance>("Aimless")->GetStorageClass(), GameObject::STORAGE_STATIC_REREAD);

    later->Run(nullptr);  // queued for one second later
    Named<AIAction>("Never")->Run(nullptr);
    EXPECT_EQ(later->GetPercentChance(), 0);
    // Actions that aim at nothing, or at what is no action, change nothing.
    Named<AIAction>("Aimless")->Run(nullptr);
    Named<AIAction>("Misaimed")->Run(nullptr);
    EXPECT_EQ(later->GetPercentChance(), 0);
    Draws();
    for (int frame = 0; frame < 90; ++frame) Frame();
    EXPECT_EQ(Draws(), 1);  // the queued run fired, rolled, and did nothing
    EXPECT_TRUE(EventQueue::Instance().IsEmpty());
    EXPECT_TRUE(g_Log.empty());

    Named<AIAction>("Always")->Run(nullptr);
    later->Run(nullptr);
    for (int frame = 0; frame < 90; ++frame) Frame();
    EXPECT_EQ(g_Log, std::vector<std::string>{"Later"});
}
