// The mechanism actions, read from level text as a level names them: the mechanism decides what it
// accepts (doors, lifts, switches), counters step as plain numbers, a switched object hears every
// switch, the light actions make their light dynamic when read, and every action ignores a target
// of another kind.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "ai/AISwitchOnOffable.h"
#include "ai/actions/AIActionsMechanism.h"
#include "objectives/AICounter.h"
#include "objectives/AIDoor.h"
#include "objectives/AILift.h"
#include "objectives/AISwitch.h"
#include "tests/ai/actions/action_support.h"
#include "world/WorldObjectLight.h"
#include "world/WorldObjectPortal.h"

namespace {

using action_test::ActionTest;
using action_test::Fixture;
using action_test::Load;
using action_test::Make;
using action_test::Named;
using action_test::Object;
using action_test::Property;

// A switched object that counts what its hook heard.
class Lantern : public WorldObject, public AISwitchOnOffable {
    PQ_DECLARE_CLASS(Lantern)
public:
    void OnSwitchedChanged() override { ++heard; }
    int heard = 0;
};

class MechanismActionsTest : public ActionTest {
protected:
    // An action of the class read from level text, aimed at the named object.
    AIAction* Action(const std::string& className, const std::string& target, const std::string& more = "") {
        const std::string name = "Act_" + std::to_string(++m_Made);
        Load(Object(className, name, (target.empty() ? "" : Property("Target", target)) + more));
        return Named<AIAction>(name);
    }
    void Run(const std::string& className, const std::string& target, const std::string& more = "") {
        AIAction* action = Action(className, target, more);
        ASSERT_NE(action, nullptr) << className;
        action->Run(nullptr);
    }

    int m_Made = 0;
};

}  // namespace

TEST_F(MechanismActionsTest, DoorsTakeOnlyTheRequestsTheyAccept) {
    const struct {
        eDoorState from;
        bool locked;
        const char* action;
        eDoorState want;
        bool wantLocked;
    } cases[] = {
        {DOORSTATE_CLOSED, false, "AIA_Door_Open", DOORSTATE_OPENING, false},
        {DOORSTATE_OPENED, false, "AIA_Door_Open", DOORSTATE_OPENED, false},
        {DOORSTATE_CLOSED, true, "AIA_Door_Open", DOORSTATE_CLOSED, true},
        {DOORSTATE_OPENED, false, "AIA_Door_Close", DOORSTATE_CLOSING, false},
        {DOORSTATE_CLOSED, false, "AIA_Door_Close", DOORSTATE_CLOSED, false},
        {DOORSTATE_OPENED, true, "AIA_Door_Close", DOORSTATE_OPENED, true},
        {DOORSTATE_OPENED, false, "AIA_Door_LockClosed", DOORSTATE_CLOSING, true},
        {DOORSTATE_CLOSED, false, "AIA_Door_LockOpen", DOORSTATE_OPENING, true},
        {DOORSTATE_OPENED, true, "AIA_Door_LockOpen", DOORSTATE_OPENED, true},  // repeats the lock
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " from " + std::to_string(c.from) + (c.locked ? " locked" : ""));
        auto* door = Make<AIDoor>("Door_" + std::to_string(m_Made));
        door->SetState(c.from);
        if (c.locked) door->SetSwitchedOn(false);
        Run(c.action, door->GetName());
        EXPECT_EQ(door->GetState(), c.want);
        EXPECT_EQ(!door->IsSwitchedOn(), c.wantLocked);
    }
}

// Locked closing, the door refuses to open until a switch unlocks it.
TEST_F(MechanismActionsTest, ALockedDoorOpensOnlyOnceSwitchedOnAgain) {
    auto* door = Make<AIDoor>("Door_Kelvane");
    door->SetState(DOORSTATE_OPENED);
    Run("AIA_Door_LockClosed", "Door_Kelvane");
    door->SetState(DOORSTATE_CLOSED);  // the move finished
    AIAction* open = Action("AIA_Door_Open", "Door_Kelvane");
    open->Run(nullptr);
    EXPECT_EQ(door->GetState(), DOORSTATE_CLOSED);
    Run("AIA_SwitchOnOff", "Door_Kelvane", Property("Switch", "1"));
    EXPECT_TRUE(door->IsSwitchedOn());
    open->Run(nullptr);
    EXPECT_EQ(door->GetState(), DOORSTATE_OPENING);
}

TEST_F(MechanismActionsTest, LiftsAndSwitchesMoveOnlyFromTheirRestingEnd) {
    const struct {
        eLiftState from;
        bool locked;
        const char* action;
        eLiftState want;
    } lifts[] = {
        {LIFTSTATE_AT_BOTTOM, false, "AIA_Lift_Up", LIFTSTATE_GOING_UP},
        {LIFTSTATE_GOING_UP, false, "AIA_Lift_Up", LIFTSTATE_GOING_UP},
        {LIFTSTATE_AT_TOP, false, "AIA_Lift_Up", LIFTSTATE_AT_TOP},
        {LIFTSTATE_AT_BOTTOM, true, "AIA_Lift_Up", LIFTSTATE_AT_BOTTOM},
        {LIFTSTATE_AT_TOP, false, "AIA_Lift_Down", LIFTSTATE_GOING_DOWN},
        {LIFTSTATE_GOING_DOWN, false, "AIA_Lift_Down", LIFTSTATE_GOING_DOWN},
        {LIFTSTATE_AT_BOTTOM, false, "AIA_Lift_Down", LIFTSTATE_AT_BOTTOM},
    };
    for (const auto& c : lifts) {
        SCOPED_TRACE(std::string(c.action) + " from " + std::to_string(c.from));
        auto* lift = Make<AILift>("Lift_" + std::to_string(m_Made));
        lift->SetState(c.from);
        if (c.locked) lift->SetSwitchedOn(false);
        Run(c.action, lift->GetName());
        EXPECT_EQ(lift->GetState(), c.want);
    }
    const struct {
        eSwitchState from;
        const char* action;
        eSwitchState want;
    } switches[] = {
        {SWITCHSTATE_OFF, "AIA_Switch_SwitchOn", SWITCHSTATE_SWITCHINGON},
        {SWITCHSTATE_SWITCHINGOFF, "AIA_Switch_SwitchOn", SWITCHSTATE_SWITCHINGOFF},
        {SWITCHSTATE_ON, "AIA_Switch_SwitchOn", SWITCHSTATE_ON},
        {SWITCHSTATE_ON, "AIA_Switch_SwitchOff", SWITCHSTATE_SWITCHINGOFF},
        {SWITCHSTATE_SWITCHINGON, "AIA_Switch_SwitchOff", SWITCHSTATE_SWITCHINGON},
        {SWITCHSTATE_OFF, "AIA_Switch_SetStateOn", SWITCHSTATE_SWITCHINGON},  // the older key
        {SWITCHSTATE_ON, "AIA_Switch_SetStateOff", SWITCHSTATE_SWITCHINGOFF},
    };
    for (const auto& c : switches) {
        SCOPED_TRACE(std::string(c.action) + " from " + std::to_string(c.from));
        auto* lever = Make<AISwitch>("Lever_" + std::to_string(m_Made));
        lever->SetState(c.from);
        Run(c.action, lever->GetName());
        EXPECT_EQ(lever->GetState(), c.want);
    }
}

TEST_F(MechanismActionsTest, CountersStepAsPlainWholeNumbersAndWrapAtTheEnds) {
    auto* counter = Make<AICounter>("Counter_Brask");
    AIAction* increment = Action("AIA_Counter_IncrementValue", "Counter_Brask", Property("Value", "1"));
    for (int i = 0; i < 3; ++i) increment->Run(nullptr);
    EXPECT_EQ(counter->GetValue(), 3);
    const struct {
        int32_t from;
        const char* action;
        const char* value;
        int32_t want;
    } cases[] = {
        {3, "AIA_Counter_SetValue", "-2", -2},
        {5, "AIA_Counter_IncrementValue", "-7", -2},  // a negative step counts down
        {5, "AIA_Counter_DecrementValue", "-7", 12},
        {INT32_MAX, "AIA_Counter_IncrementValue", "1", INT32_MIN},
        {INT32_MIN, "AIA_Counter_DecrementValue", "1", INT32_MAX},
        {7, "AIA_Counter_IncrementValue", "", 7},  // no "Value": the step is 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.value);
        counter->SetValue(c.from);
        Run(c.action, "Counter_Brask", *c.value ? Property("Value", c.value) : "");
        EXPECT_EQ(counter->GetValue(), c.want);
    }
}

// The hook runs on every switch, also when the flag keeps its value.
TEST_F(MechanismActionsTest, ASwitchedObjectHearsEverySwitchAndAPortalOnlyAPortalAction) {
    auto* lantern = Make<Lantern>("Lantern_Orrin");
    AIAction* off = Action("AIA_SwitchOnOff", "Lantern_Orrin", Property("Switch", "0"));
    off->Run(nullptr);
    off->Run(nullptr);
    EXPECT_FALSE(lantern->IsSwitchedOn());
    EXPECT_EQ(lantern->heard, 2);
    Run("AIA_SwitchOnOff", "Lantern_Orrin");  // "Switch" true by default
    EXPECT_TRUE(lantern->IsSwitchedOn());
    EXPECT_EQ(lantern->heard, 3);

    auto* portal = Make<WorldObjectPortal>("Portal_Vesk");
    Run("AIA_PortalOnOff", "Portal_Vesk", Property("Switch", "0"));
    EXPECT_FALSE(portal->IsActive());
    Run("AIA_PortalOnOff", "Portal_Vesk");
    EXPECT_TRUE(portal->IsActive());
    // Aimed at the lantern, which is no portal: nothing at all.
    Run("AIA_PortalOnOff", "Lantern_Orrin", Property("Switch", "0"));
    EXPECT_TRUE(lantern->IsSwitchedOn());
    EXPECT_EQ(lantern->heard, 3);
}

// Whichever of the two the level reads first, the light ends dynamic, before any run.
TEST_F(MechanismActionsTest, ALightThatAScriptSwitchesIsDynamicFromTheLoad) {
    for (const bool lightFirst : {true, false}) {
        SCOPED_TRACE(lightFirst ? "light first" : "action first");
        const std::string name = "Lamp_" + std::string(lightFirst ? "A" : "B");
        const std::string text = Object("WorldObjectLight", name, Property("Dynamic", "0"));
        const std::string action = Object("AIA_Light_On", "LampOn_" + name, Property("Target", name));
        Load(lightFirst ? text + action : action + text);
        auto* lamp = Named<WorldObjectLight>(name);
        ASSERT_NE(lamp, nullptr);
        EXPECT_TRUE(lamp->GetDynamic());
        Named<AIAction>("LampOn_" + name)->Run(nullptr);
        EXPECT_TRUE(lamp->IsOn());
        Run("AIA_Light_Off", name);
        EXPECT_FALSE(lamp->IsOn());
    }
    // A light nobody switches keeps its setting.
    Load(Object("WorldObjectLight", "Lamp_C", Property("Dynamic", "0")));
    EXPECT_FALSE(Named<WorldObjectLight>("Lamp_C")->GetDynamic());
}

// Each action against a target it does not work on, a target that died, and none: nothing
// happens, and the action stays in quick saves whether it names a target or not.
TEST_F(MechanismActionsTest, WrongMissingAndDeadTargetsDoNothing) {
    auto* door = Make<AIDoor>("Door_Wrong");
    auto* lift = Make<AILift>("Lift_Wrong");
    auto* counter = Make<AICounter>("Counter_Wrong");
    Make<Fixture>("Crate_Wrong");
    counter->SetValue(4);
    const char* const classes[] = {"AIA_Door_Open", "AIA_Door_Close", "AIA_Door_LockOpen", "AIA_Door_LockClosed",
                                   "AIA_Lift_Up", "AIA_Lift_Down", "AIA_Switch_SwitchOn", "AIA_Switch_SwitchOff",
                                   "AIA_Light_On", "AIA_Light_Off", "AIA_SwitchOnOff", "AIA_Counter_SetValue",
                                   "AIA_Counter_IncrementValue", "AIA_Counter_DecrementValue", "AIA_PortalOnOff",
                                   "AIA_LightUpdateContexts"};
    lift->SetState(LIFTSTATE_AT_BOTTOM);
    for (const char* className : classes) {
        SCOPED_TRACE(className);
        // A counter action at the door, every other at the counter or the crate.
        const bool counterAction = std::string(className).find("Counter") != std::string::npos;
        for (const char* target : {counterAction ? "Door_Wrong" : "Counter_Wrong", "Crate_Wrong", ""}) {
            AIAction* action = Action(className, target, Property("Value", "9"));
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->GetStorageClass(), GameObject::STORAGE_STATIC_REREAD);
            action->Run(door);  // the triggerer is never taken in the target's place
        }
    }
    // A door action at the lift leaves it where it is, the lift's up at a dead lift nothing.
    Run("AIA_Door_Open", "Lift_Wrong");
    EXPECT_EQ(lift->GetState(), LIFTSTATE_AT_BOTTOM);
    AIAction* up = Action("AIA_Lift_Up", "Lift_Wrong");
    delete lift;
    up->Run(nullptr);
    EXPECT_EQ(door->GetState(), DOORSTATE_CLOSED);
    EXPECT_TRUE(door->IsSwitchedOn());
    EXPECT_EQ(counter->GetValue(), 4);
}
