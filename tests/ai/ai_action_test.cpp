// Script actions: the run rule (chance, delay, the queued run and its late roll) and the
// properties as a level names them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIAction.h"
#include "ai/AIActionList.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameTime.h"
#include "tests/ai/action_text.h"

namespace {

// Counts its effects.
class CountingAction : public AIAction {
public:
    void Execute(Abstract* triggerer) override {
        ++executed;
        lastTriggerer = triggerer;
    }
    int executed = 0;
    Abstract* lastTriggerer = nullptr;
};

class AIActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        SeedRandomR250();
        Draws = {};
        m_Clock.Reset(10.0);
        GameTime::SetSessionClock(&m_Clock);
    }
    void TearDown() override {
        EventQueue::DestroyInstance();
        GameTime::SetSessionClock(nullptr);
    }
    void AdvanceTo(double time) {
        m_Clock.Reset(time);
        EventQueue::Instance().Process();
    }

    GameTime m_Clock;
    action_text::DrawCounter Draws;
};

}  // namespace

TEST_F(AIActionTest, TheRunRuleRollsAndDelaysAsTheActionSays) {
    const struct {
        int32_t chance;
        double delayMin, delayMax;
        int drawsAtRun;      // draws made by Run itself
        bool queued;         // an event waits
        double fireAtLeast;  // the event's time lies in [at least, below]
        double fireBelow;
    } cases[] = {
        {100, 0.0, 0.0, 0, false, 0, 0},       // at once, nothing drawn
        {0, 0.0, 0.0, 1, false, 0, 0},         // one roll, never takes effect
        {50, 1.0, 0.0, 0, true, 11.0, 11.0},   // queued; no roll now
        {100, 2.0, 1.0, 0, true, 12.0, 12.0},  // a maximum not above the minimum: exactly 2
        {100, 0.0, 2.0, 1, true, 10.0, 12.0},  // one draw for the delay
        {100, -1.0, 0.0, 0, false, 0, 0},      // neither above 0: immediate
    };
    for (const auto& c : cases) {
        CountingAction action;
        action.SetPercentChance(c.chance);
        action.SetDelays(c.delayMin, c.delayMax);
        Draws();
        action.Run(nullptr);
        EXPECT_EQ(Draws(), c.drawsAtRun) << c.chance << " " << c.delayMin << " " << c.delayMax;
        const Event* waiting = EventQueue::Instance().GetFirst();
        ASSERT_EQ(waiting != nullptr, c.queued) << c.delayMin << " " << c.delayMax;
        if (c.queued) {
            EXPECT_EQ(action.executed, 0);
            EXPECT_GE(waiting->GetFireTime(), c.fireAtLeast);
            if (c.fireBelow > c.fireAtLeast)
                EXPECT_LT(waiting->GetFireTime(), c.fireBelow);
            else
                EXPECT_EQ(waiting->GetFireTime(), c.fireAtLeast);
            EventQueue::DestroyInstance();
        } else {
            EXPECT_EQ(action.executed, c.chance == 100 ? 1 : 0);
        }
    }
}

TEST_F(AIActionTest, AQueuedRunRollsWhenItFiresAgainstTheChanceAsItIsThen) {
    auto* action = new CountingAction;
    action->SetDelays(1.0, 0.0);
    auto* triggerer = new CountingAction;
    action->Run(triggerer);
    action->Run(nullptr);
    AdvanceTo(10.5);
    EXPECT_EQ(action->executed, 0);
    Draws();
    action->SetPercentChance(0);  // lowered while the runs wait
    AdvanceTo(11.0);
    EXPECT_EQ(Draws(), 2);  // one roll each, fired in the order run
    EXPECT_EQ(action->executed, 0);

    // At 100 the fired event still draws once.
    action->SetPercentChance(100);
    action->Run(triggerer);
    delete triggerer;  // a triggerer that went is passed as none
    Draws();
    AdvanceTo(12.0);
    EXPECT_EQ(Draws(), 1);
    EXPECT_EQ(action->executed, 1);
    EXPECT_EQ(action->lastTriggerer, nullptr);

    // An action gone before its run fires: nothing happens.
    action->Run(nullptr);
    delete action;
    AdvanceTo(13.0);
    EXPECT_EQ(EventQueue::Instance().GetFirst(), nullptr);
}

TEST_F(AIActionTest, PropertiesTheTextLeavesOutKeepTheirDefaultsAndTheChanceIsClamped) {
    const struct {
        const char* text;  // "Percent_Chance" as a level writes it; none: not named
        int32_t want;
    } cases[] = {{nullptr, 100}, {"150", 100}, {"-5", 0}, {"40", 40}};
    for (const auto& c : cases) {
        AIActionList action;
        PQVariableSet* set = action.GetVariableSet();
        if (c.text) set->Find("Percent_Chance")->FromString(c.text, true);
        set->Find("Delay_Max")->FromString("2.5", true);
        action.ReadVariables();
        EXPECT_EQ(action.GetPercentChance(), c.want) << (c.text ? c.text : "none");
        EXPECT_EQ(action.GetDelayMin(), 0.0);
        EXPECT_EQ(action.GetDelayMax(), 2.5);
        action.SetPercentChance(70);
        action.WriteVariables();
        EXPECT_EQ(set->Find("Percent_Chance")->ToString(), "70");
        EXPECT_EQ(set->Find("Delay_Max")->ToString(), "2.5");
    }
}
