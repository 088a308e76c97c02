// The ten vehicle and mounted-weapon actions as a level script meets them: each key makes its
// class with its properties in order and at their defaults; the flight commands set the pending
// manoeuvre of the craft named or, without a name, of the craft they run for, and only of a craft
// of their kind; a troop dropship lets its squad off once; the bomber drops for its own trigger
// and drops untargeted when its target is gone.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ai/actions/AIActionsMounted.h"
#include "ai/actions/AIActionsVehicles.h"
#include "ai/humans/AIHuman.h"
#include "ai/humans/AISquad.h"
#include "ai/vehicles/AIBomber.h"
#include "ai/vehicles/AIDropship.h"
#include "ai/vehicles/AIMissileBomberBomb.h"
#include "core/Builder.h"
#include "tests/ai/actions/action_support.h"
#include "tests/ai/vehicles/VehicleRig.h"

namespace {

using models_test::ScriptObject;

// The tests share one pattern: Cruising puts a named craft in the air, Action loads an action from
// level text whose Ref lines name that craft, and the test calls Run itself and reads the craft's
// state straight afterwards. No frame passes between Run and the checks, so what they see is the
// work of Run alone.
class VehicleActionsTest : public vehicle_rig::VehicleRigTest {
protected:
    void SetUp() override {
        VehicleRigTest::SetUp();
        SeedRandomR250();
        ModelWithSets("AIModel_Dropship", {"Landing", "FlyToHover", "Descend", "Hover"}, 2.0f);
        MakeModel("AIModel_DropshipCargo");
        MakeModel("AIModel_Bomber");
        MakeModel("AIModel_Bomb");
    }
    // An action read from level text, named after its class and a count.
    template <class T = AIAction>
    T* Action(const std::string& className, const std::string& body = "") {
        // The count goes up before it is used, so the first name ends in _1. It keeps two actions
        // of one class apart within a test, which matters because the loaded object is fetched
        // back by this name.
        const std::string name = "Skarl_" + className + "_" + std::to_string(++m_Made);
        Load(ScriptObject(className, name, body));
        return Find<T>(name);
    }
    // Gives one line of level text, such as Target: { "Skarl_Dropship" } behind a tab. Numbers are
    // written in the same quoted form, so this also serves for plain values like Napalm "1", and
    // several results can be joined into one body.
    static std::string Ref(const std::string& property, const std::string& name) {
        return "\t" + property + ": { \"" + name + "\" }\n";
    }
    // A craft of the kind cruising at height 40 along +z, a frame into its run.
    template <class Vehicle>
    Vehicle* Cruising(const std::string& name) {
        // The craft starts at z -190, 40 short of the first waypoint, and is sent to that one. The
        // vector holds pointers, so the waypoints stay where they are when m_Routes grows with the
        // next craft.
        m_Routes.push_back(Route({{0, 40, -150}, {0, 40, -50}, {0, 40, 50}, {0, 40, 150}, {0, 40, 190}}));
        Vehicle* craft = Craft<Vehicle>({0, 40, -190}, m_Routes.back()[0]);
        // The name has to be set before an action that refers to the craft is loaded and run, as
        // it is the only link between the two.
        craft->SetName(name);
        for (int i = 0; i < 5; ++i) Frame(*craft);
        return craft;
    }
    // Collects the bombs alive at this moment, as plain pointers. A test deletes the bomb it has
    // examined, so that the next call counts the result of the next run alone.
    static std::vector<AIMissileBomberBomb*> Bombs() {
        std::vector<AIMissileBomberBomb*> bombs;
        for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
            if (auto* bomb = dynamic_cast<AIMissileBomberBomb*>(object)) bombs.push_back(bomb);
        return bombs;
    }

    int m_Made = 0;
    std::vector<std::vector<AIWaypoint*>> m_Routes;
};

}  // namespace

TEST_F(VehicleActionsTest, EachKeyMakesItsClassWithItsPropertiesInOrderAtTheirDefaults) {
    const struct {
        const char* className;
        // A lambda without captures converts to this plain function pointer. The cast inside
        // accepts the named class or one derived from it.
        bool (*isClass)(Abstract*);
        std::vector<std::string> properties;  // after the action's own three, in order
        // The class expected when the references are empty: 0 for the flight commands and the
        // drop, but 1 for the two static weapon actions, which are kept even without a target.
        int32_t storageWithoutReferences;
    } cases[] = {
        {"AIA_Dropship_SetFlightSpeed", [](Abstract* a) { return dynamic_cast<AIA_Dropship_SetFlightSpeed*>(a) != nullptr; },
         {"Target: { \"\" }", "Speed__1_Slow__2_Medium__3_Fast: { \"2\" }"}, 0},
        {"AIA_Dropship_Takeoff", [](Abstract* a) { return dynamic_cast<AIA_Dropship_Takeoff*>(a) != nullptr; },
         {"Target: { \"\" }"}, 0},
        {"AIA_Dropship_Landing", [](Abstract* a) { return dynamic_cast<AIA_Dropship_Landing*>(a) != nullptr; },
         {"Target: { \"\" }", "FlyToHover: { \"0\" }", "HoverToLand: { \"0\" }"}, 0},
        {"AIA_Dropship_HoverMoveWP", [](Abstract* a) { return dynamic_cast<AIA_Dropship_HoverMoveWP*>(a) != nullptr; },
         {"Target: { \"\" }"}, 0},
        {"AIA_Dropship_Descend", [](Abstract* a) { return dynamic_cast<AIA_Dropship_Descend*>(a) != nullptr; },
         {"Target: { \"\" }"}, 0},
        {"AIA_Dropship_Ascend", [](Abstract* a) { return dynamic_cast<AIA_Dropship_Ascend*>(a) != nullptr; },
         {"Target: { \"\" }"}, 0},
        {"AIA_Dropship_Disembark", [](Abstract* a) { return dynamic_cast<AIA_Dropship_Disembark*>(a) != nullptr; },
         {"Target: { \"\" }"}, 0},
        {"AIA_Bomber_DropBomb", [](Abstract* a) { return dynamic_cast<AIA_Bomber_DropBomb*>(a) != nullptr; },
         {"Bomber: { \"\" }", "Target: { \"\" }", "Napalm: { \"0\" }"}, 0},
        {"AIA_StaticGun_SetDestroyed", [](Abstract* a) { return dynamic_cast<AIA_StaticGun_SetDestroyed*>(a) != nullptr; },
         {"Target: { \"\" }", "Destroyed: { \"1\" }"}, 1},
        {"AIA_StaticNukeLauncher_Fire", [](Abstract* a) { return dynamic_cast<AIA_StaticNukeLauncher_Fire*>(a) != nullptr; },
         {"StaticNukeLauncher: { \"\" }"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        // The builder is registered under the class name with class_ in front, while the level
        // text uses the bare class name.
        Builder* builder = BuilderRegistry::Instance().Find(InternedName(std::string("class_") + c.className));
        ASSERT_NE(builder, nullptr);
        EXPECT_EQ(builder->GetFlag(), 0);
        auto* action = Action(c.className);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(c.isClass(action));
        EXPECT_EQ(action->GetStorageClass(), c.storageWithoutReferences);
        std::ostringstream text;
        action->WriteText(text, 0);
        const std::string written = text.str();
        // Delay_Max serves as the anchor: the search for the class's own properties starts there,
        // so text written earlier cannot satisfy it.
        size_t at = written.find("Delay_Max");
        ASSERT_NE(at, std::string::npos) << written;
        for (const std::string& property : c.properties) {
            // Each search starts where the last property was found, which is what checks the
            // order. For the landing, FlyToHover must come after Target, and HoverToLand after
            // FlyToHover. A missing property leaves the position as it was, so the ones after it
            // are still looked for.
            const size_t next = written.find(property, at);
            EXPECT_NE(next, std::string::npos) << property << " after the one before it\n" << written;
            if (next != std::string::npos) at = next;
        }
    }
}

TEST_F(VehicleActionsTest, AReferenceKeepsAFlightCommandOrTheDropInTheLevelsStateAndIsWrittenBack) {
    // Only the name is needed, so that the references below find a live object; the cast to void
    // keeps the compiler from warning about an unused variable.
    auto* grunt = Cruising<AIDropshipGrunt>("Skarl_Dropship");
    (void)grunt;
    for (const char* className : {"AIA_Dropship_SetFlightSpeed", "AIA_Dropship_Takeoff", "AIA_Dropship_Landing",
                                  "AIA_Dropship_HoverMoveWP", "AIA_Dropship_Descend", "AIA_Dropship_Ascend",
                                  "AIA_Dropship_Disembark"}) {
        auto* action = Action(className, Ref("Target", "Skarl_Dropship"));
        ASSERT_NE(action, nullptr) << className;
        // The same classes have storage class 0 with an empty Target, so the 1 here comes from the
        // reference.
        EXPECT_EQ(action->GetStorageClass(), 1) << className;
        std::ostringstream text;
        action->WriteText(text, 0);
        EXPECT_NE(text.str().find("Target: { \"Skarl_Dropship\" }"), std::string::npos) << text.str();
    }
    // Either of the drop's references keeps it.
    for (const char* reference : {"Bomber", "Target"}) {
        // The object named is a dropship, not a bomber, and the class is still 1: storage depends
        // on the reference having an object, not on that object being of use to a run.
        auto* drop = Action("AIA_Bomber_DropBomb", Ref(reference, "Skarl_Dropship"));
        ASSERT_NE(drop, nullptr) << reference;
        EXPECT_EQ(drop->GetStorageClass(), 1) << reference;
    }
}

// What each flight command does to a cruising craft of each kind, named or run for by it.
TEST_F(VehicleActionsTest, FlightCommandsSetThePendingManoeuvreOnlyOfACraftOfTheirKind) {
    enum Kind { GRUNT, CARGO, BOMBER, PLAIN };
    // NAMED fills Target and runs the action for nobody; RUN_FOR leaves Target empty and passes
    // the craft; RUN_BY_SOLDIER leaves it empty and passes the soldier, so the craft is reachable
    // by neither way and must stay as it was.
    enum By { NAMED, RUN_FOR, RUN_BY_SOLDIER };
    const struct {
        const char* what;
        std::string className, body;
        Kind kind;
        By by;
        // Both are read right after Run. A straight landing shows as pending with no current mode,
        // a take-off as current with nothing pending, and the sink from a hover sets both: the
        // sink now, landed next.
        eAIFlyingVehicleSpecialMode pending, current;
        float speed;  // 0: the cruise's own speed, unchanged
    } cases[] = {
        {"a straight landing waits for the segment's end", "AIA_Dropship_Landing", "", GRUNT, NAMED,
         AIFVSM_OLDLANDING, AIFVSM_NONE, 0},
        {"the sink from a hover is current at once", "AIA_Dropship_Landing", Ref("HoverToLand", "1"), GRUNT, NAMED,
         AIFVSM_OLDLANDED, AIFVSM_OLDHOVERTOLAND, 0},
        {"the flight to the hover wins over the sink", "AIA_Dropship_Landing",
         Ref("FlyToHover", "1") + Ref("HoverToLand", "1"), CARGO, NAMED, AIFVSM_OLDFLYTOHOVER, AIFVSM_NONE, 0},
        {"without a name, the craft run for", "AIA_Dropship_Landing", "", CARGO, RUN_FOR, AIFVSM_OLDLANDING,
         AIFVSM_NONE, 0},
        {"a soldier running it is no craft", "AIA_Dropship_Landing", "", GRUNT, RUN_BY_SOLDIER, AIFVSM_NONE,
         AIFVSM_NONE, 0},
        {"a bomber is no dropship: no landing", "AIA_Dropship_Landing", "", BOMBER, NAMED, AIFVSM_NONE, AIFVSM_NONE, 0},
        {"a bomber is no dropship: no take-off", "AIA_Dropship_Takeoff", "", BOMBER, NAMED, AIFVSM_NONE, AIFVSM_NONE,
         0},
        {"a take-off is current at once", "AIA_Dropship_Takeoff", "", CARGO, NAMED, AIFVSM_NONE, AIFVSM_OLDTAKEOFF,
         0},
        {"a bomber descends", "AIA_Dropship_Descend", "", BOMBER, NAMED, AIFVSM_DECEL, AIFVSM_NONE, 0},
        {"a plain flying vehicle climbs", "AIA_Dropship_Ascend", "", PLAIN, RUN_FOR, AIFVSM_ASCEND, AIFVSM_NONE, 0},
        {"a hover move in cruise changes nothing", "AIA_Dropship_HoverMoveWP", "", GRUNT, NAMED, AIFVSM_NONE,
         AIFVSM_NONE, 0},
        {"fast on a troop dropship is its tuning", "AIA_Dropship_SetFlightSpeed",
         Ref("Speed__1_Slow__2_Medium__3_Fast", "3"), GRUNT, NAMED, AIFVSM_NONE, AIFVSM_NONE, 100.0f},
        {"fast on the bomber is its tuning", "AIA_Dropship_SetFlightSpeed",
         Ref("Speed__1_Slow__2_Medium__3_Fast", "3"), BOMBER, RUN_FOR, AIFVSM_NONE, AIFVSM_NONE, 200.0f},
        {"three on a plain flying vehicle is fifty a number", "AIA_Dropship_SetFlightSpeed",
         Ref("Speed__1_Slow__2_Medium__3_Fast", "3"), PLAIN, NAMED, AIFVSM_NONE, AIFVSM_NONE, 150.0f},
        {"four on a troop dropship changes nothing", "AIA_Dropship_SetFlightSpeed",
         Ref("Speed__1_Slow__2_Medium__3_Fast", "4"), GRUNT, NAMED, AIFVSM_NONE, AIFVSM_NONE, 0},
        {"a speed run by a soldier changes nothing", "AIA_Dropship_SetFlightSpeed",
         Ref("Speed__1_Slow__2_Medium__3_Fast", "3"), GRUNT, RUN_BY_SOLDIER, AIFVSM_NONE, AIFVSM_NONE, 0},
    };
    auto* soldier = new AIHuman;
    soldier->SetName("Skarl_Orvel");
    soldier->SetActive(true);
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh name for each case ties the Target reference to this case's craft and to no
        // earlier one.
        const std::string name = "Skarl_Craft_" + std::to_string(++made);
        AIFlyingVehicle* craft = nullptr;
        switch (c.kind) {
            case GRUNT: craft = Cruising<AIDropshipGrunt>(name); break;
            case CARGO: craft = Cruising<AIDropshipCargo>(name); break;
            case BOMBER: craft = Cruising<AIBomber>(name); break;
            case PLAIN: craft = Cruising<AIFlyingVehicle>(name); break;
        }
        // Many cases expect no mode at all afterwards, which proves something only if the craft
        // had none to begin with.
        ASSERT_EQ(craft->GetSpecialMode(), AIFVSM_NONE);
        ASSERT_EQ(craft->GetNextSpecialMode(), AIFVSM_NONE);
        // Must be read before Run, since a speed command overwrites it; cases with speed 0 are
        // compared with this value.
        const float cruise = craft->GetDesiredSpeed();
        auto* action = Action(c.className, (c.by == NAMED ? Ref("Target", name) : "") + c.body);
        ASSERT_NE(action, nullptr);
        // A named craft gets a null trigger, so an effect can only have come through the
        // reference. The casts give the branches one common pointer type.
        action->Run(c.by == RUN_FOR ? static_cast<Abstract*>(craft)
                                    : c.by == RUN_BY_SOLDIER ? static_cast<Abstract*>(soldier) : nullptr);
        EXPECT_EQ(craft->GetNextSpecialMode(), c.pending);
        EXPECT_EQ(craft->GetSpecialMode(), c.current);
        EXPECT_FLOAT_EQ(craft->GetDesiredSpeed(), c.speed > 0 ? c.speed : cruise);
        delete craft;
    }
}

TEST_F(VehicleActionsTest, ATroopDropshipLetsItsSquadOffOnceAndACargoDropshipHasNoneToLetOff) {
    auto* squad = new AISquad;
    for (int i = 0; i < 2; ++i) {
        auto* soldier = new AIHuman;
        soldier->SetHumanType(AIHUMAN_KELTAN_MEDIC);
        soldier->SetPosition({float(i), 0, 0});
        squad->AddMember(soldier);
    }
    auto* grunt = Cruising<AIDropshipGrunt>("Skarl_Troops");
    grunt->SetSquad(squad);
    auto* cargo = Cruising<AIDropshipCargo>("Skarl_Freight");
    auto* out = Action("AIA_Dropship_Disembark", Ref("Target", "Skarl_Troops"));
    out->Run(nullptr);
    // The dropship gives up its squad on the first run, and this is what makes the second run find
    // nobody.
    EXPECT_EQ(grunt->GetSquad(), nullptr);
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_DISEMBARK);
    // Put back to still on purpose: left at disembark, the mode would look the same whether or not
    // the second run commanded the squad again.
    squad->SetMode(AISQUADMODE_STILL);
    out->Run(nullptr);
    EXPECT_EQ(squad->GetMode(), AISQUADMODE_STILL) << "a second run finds no squad";
    // Run for the cargo dropship without a name: nothing to let off, nothing changes.
    Action("AIA_Dropship_Disembark")->Run(cargo);
    EXPECT_EQ(cargo->GetSpecialMode(), AIFVSM_NONE);
    EXPECT_EQ(cargo->GetNextSpecialMode(), AIFVSM_NONE);
}

TEST_F(VehicleActionsTest, TheBomberDropsForItsOwnTriggerAndUntargetedWhenItsTargetIsGone) {
    // The last check needs a ground at height 0 for the untargeted bomb to end on.
    Ground(0.0f);
    auto* bomber = Cruising<AIBomber>("Skarl_Bomber");
    auto* cairn = new action_test::TestEntity;
    cairn->SetName("Skarl_Cairn");
    // Placed 30 to the side of the bomber's line at x 0, so an end point at x 30 shows that the
    // target was used and not just the ground ahead.
    cairn->SetPosition({30, 0, 20});
    // No "Bomber": the bomber running the action is the one that drops; napalm as asked.
    auto* own = Action("AIA_Bomber_DropBomb", Ref("Target", "Skarl_Cairn") + Ref("Napalm", "1"));
    own->Run(bomber);
    std::vector<AIMissileBomberBomb*> bombs = Bombs();
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_TRUE(bombs[0]->IsNapalm());
    // Row 3 of the key's matrix holds the position: column 0 is x, 1 is height and 2 is z.
    EXPECT_NEAR(bombs[0]->GetEndKey().m[3][0], 30.0f, 1e-3f);
    EXPECT_NEAR(bombs[0]->GetEndKey().m[3][2], 20.0f, 1e-3f);
    // Has to go before the next runs, as the check after them expects no bomb at all.
    delete bombs[0];

    // Run by nobody, or by something that is no bomber: no drop.
    auto* soldier = new AIHuman;
    soldier->SetActive(true);
    own->Run(nullptr);
    own->Run(soldier);
    EXPECT_TRUE(Bombs().empty());

    // The target gone since the level was read: the bomb still falls, to the ground ahead.
    auto* named = Action("AIA_Bomber_DropBomb", Ref("Bomber", "Skarl_Bomber") + Ref("Target", "Skarl_Cairn"));
    // Deleted after the action was loaded and before it runs, so the reference once had its object
    // and has now lost it. Deleting it earlier would test a name that was never found.
    delete cairn;
    // The soldier could not drop anything himself in the runs above; here the bomber named in the
    // action does it, whoever the trigger is.
    named->Run(soldier);
    bombs = Bombs();
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_FALSE(bombs[0]->IsNapalm());
    // No frame has passed since the drop, so the bomber is still where it let go, and a larger z
    // means ahead of it on its way along +z.
    EXPECT_GT(bombs[0]->GetEndKey().m[3][2], bomber->GetPosition().z) << "along the bomber's run";
    EXPECT_NEAR(bombs[0]->GetEndKey().m[3][1], 0.0f, 0.5f) << "on the ground";
}
