// The sample level's shaft cage in the running program: in a headless run of a copy of the level
// whose player starts on the cage's floor (or climbs onto it from the shaft's ladder), the
// player's arrival sends the cage down the shaft (the floor's trigger answers the player alone)
// with him on it, and once it rests on the shaft's floor its trip is counted. The save taken as
// the program leaves holds what it did.
#include <gtest/gtest.h>

#include <string>

#include "tests/entry/SavedLevelRun.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"

namespace {

bool Holds(const std::string& object, const std::string& text) { return object.find(text) != std::string::npos; }

struct MechanismsRunVec3 {
    float x = 0, y = 0, z = 0;
};

// Where the saved object stands (its "Position"); the origin when it has none.
MechanismsRunVec3 SavedPosition(const std::string& state, const std::string& name) {
    const std::string object = SavedObject(state, name);
    const size_t at = object.find("Position:");
    MechanismsRunVec3 p;
    if (at == std::string::npos) return p;
    float* const axes[] = {&p.x, &p.y, &p.z};
    const char* const keys[] = {"x: { \"", "y: { \"", "z: { \""};
    size_t from = at;
    for (int i = 0; i < 3; ++i) {
        from = object.find(keys[i], from);
        if (from == std::string::npos) return p;
        from += 6;
        *axes[i] = std::stof(object.substr(from));
    }
    return p;
}

}  // namespace

TEST(MechanismsPlayTest, ThePlayerOnTheCagesFloorSendsItDownAndTheTripIsCounted) {
    SampleDataCopy data("mechanismsplay", SampleDataCopy::From::kCompiled);
    TempFolder homeFolder("mechanismsplayhome");
    data.SilenceWardensChatter();
    // The player starts on foot on the cage's floor, the cage at the top of its run.
    StartPlayerOnFootAt(data, "70", "-9.7", "73");
    // The briefing left by Return; the cage takes six seconds down.
    const SavedLevelRun played = PlayLevelAndSave(data, homeFolder.Path(), LeaveBriefingThenEndAt(12000));
    ASSERT_EQ(played.run.exitCode, 0) << played.run.output;
    ASSERT_FALSE(played.state.empty()) << played.run.output;
    const std::string& state = played.state;
    const std::string cage = SavedObject(state, "Cinderholt_ShaftCage");
    const std::string trips = SavedObject(state, "Cinderholt_CageTrips");
    ASSERT_FALSE(cage.empty()) << state.size();
    ASSERT_FALSE(trips.empty());
    EXPECT_TRUE(Holds(cage, "LiftState: { \"LIFTSTATE_AT_BOTTOM\" }")) << cage;
    EXPECT_TRUE(Holds(trips, "Value: { \"1\" }")) << trips;
    // The floor's trigger is spent: it sends the cage once.
    EXPECT_TRUE(Holds(SavedObject(state, "Cinderholt_CageFloor_Trigger"), "TimesToTrigger: { \"0\" }"))
        << SavedObject(state, "Cinderholt_CageFloor_Trigger");
    // The player rode it down: he stands on its floor, which rests on the shaft's floor.
    const MechanismsRunVec3 player = SavedPosition(state, "AIPlayer_0001");
    EXPECT_NEAR(player.x, 70.0f, 0.3f);
    EXPECT_NEAR(player.z, 73.0f, 0.3f);
    EXPECT_NEAR(player.y, -29.8f, 0.3f);
}

// The cage ridden as a player comes to it: a copy whose player starts on foot on the shaft's
// floor before the ladder, facing it, holds forward until he has climbed it and stepped off its
// top onto the cage's floor, and lets go; the cage takes him down, and the save holds him on its
// floor at the bottom of the shaft, the cage at rest there.
TEST(MechanismsPlayTest, ThePlayerClimbsTheShaftLadderOntoTheCageAndRidesItDown) {
    SampleDataCopy data("cageride", SampleDataCopy::From::kCompiled);
    TempFolder homeFolder("cageridehome");
    data.SilenceWardensChatter();
    data.Replace(kSampleLevelInstances,
                 "\t__GUID: { \"AIPlayer_0001\" }\n\tPosition:\n\t{\n\t\tx: { \"16\" }\n\t\ty: { \"0\" }\n\t\tz: { \"30\" }\n"
                 "\t}\n\tAngle:\n\t{\n\t\tHeading: { \"90\" }",
                 "\t__GUID: { \"AIPlayer_0001\" }\n\tPosition:\n\t{\n\t\tx: { \"70\" }\n\t\ty: { \"-29.9\" }\n\t\tz: { \"69.9\" }\n"
                 "\t}\n\tAngle:\n\t{\n\t\tHeading: { \"0\" }");
    data.Replace(kSampleLevelInstances, "StartInDropPod: { \"1\" }", "StartInDropPod: { \"0\" }");
    // Forward held from the start of play until the player is past the ladder, on the cage.
    const std::string script =
        "0 wait level Level_Cinderholt\n100 wait screen 3\n300 keyboard 28 press\n350 keyboard 28 release\n"
        "400 wait playing\n500 keyboard 17 press\n600 wait past AIPlayer_0001 70 72.4 0 within 30000\n"
        "600 keyboard 17 release\n9000 keyboard 57 release\n";
    const SavedLevelRun played = PlayLevelAndSave(data, homeFolder.Path(), script);
    ASSERT_EQ(played.run.exitCode, 0) << played.run.output;
    ASSERT_FALSE(played.state.empty()) << played.run.output;
    const std::string& state = played.state;
    EXPECT_TRUE(Holds(SavedObject(state, "Cinderholt_ShaftCage"), "LiftState: { \"LIFTSTATE_AT_BOTTOM\" }"))
        << SavedObject(state, "Cinderholt_ShaftCage");
    EXPECT_FALSE(Holds(SavedObject(state, "AIPlayer_0001"), "m_pLadder: { \"Cinderholt_ShaftLadder\" }"));
    const MechanismsRunVec3 at = SavedPosition(state, "AIPlayer_0001");
    EXPECT_NEAR(at.x, 70.0f, 0.3f);
    EXPECT_GT(at.z, 72.0f);
    EXPECT_LT(at.z, 74.5f);
    EXPECT_NEAR(at.y, -29.8f, 0.3f) << played.run.output;
}

// The kneeling post by the well in the running program: a copy of the sample level gains a
// soldier of no squad beside the well, whom the opening list wakes and sends to the post by the
// level's own actions; once there he kneels, and the save taken as the program leaves holds him
// kneeling at the post he holds.
TEST(MechanismsPlayTest, ASoldierSentToTheWellsPostKneelsThere) {
    SampleDataCopy data("wellguardplay", SampleDataCopy::From::kCompiled);
    TempFolder homeFolder("wellguardplayhome");
    data.SilenceWardensChatter();
    const std::string statics = "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instancesstatic";
    const std::string opening = "\"Cinderholt_Sergeant_StandsSentry\" , ";
    data.Replace(statics, opening, opening + "\"Cinderholt_WellGuard_Alert\" , \"Cinderholt_WellGuard_ToPost\" , ");
    const std::string health = "// A health pack at the well's foot";
    data.Replace(kSampleLevelInstances, health,
                 "class_AIHuman:\n{\n\t__GUID: { \"Cinderholt_WellGuard_Soldier\" }\n"
                 "\tPosition:\n\t{\n\t\tx: { \"23.5\" }\n\t\ty: { \"0\" }\n\t\tz: { \"29.5\" }\n\t}\n"
                 "\tAngle:\n\t{\n\t\tHeading: { \"180\" }\n\t}\n\tAIEntity:\n\t{\n\t\tActive: { \"1\" }\n\t}\n"
                 "\tHuman_Type: { \"AIHUMAN_KELTAN_GRUNT\" }\n}\n\n"
                 "class_AIA_Entity_SetAlert:\n{\n\t__GUID: { \"Cinderholt_WellGuard_Alert\" }\n"
                 "\tTarget: { \"Cinderholt_WellGuard_Soldier\" }\n\tAlert: { \"AIALERT_ALERT\" }\n}\n\n"
                 "class_AIA_Human_GoToHotSpots:\n{\n\t__GUID: { \"Cinderholt_WellGuard_ToPost\" }\n"
                 "\tTarget: { \"Cinderholt_WellGuard_Soldier\" }\n\tHotSpotType: { \"AIHST_KELTANDEFEND\" }\n"
                 "\tRadius: { \"10\" }\n}\n\n" + health);
    const SavedLevelRun played = PlayLevelAndSave(data, homeFolder.Path(), LeaveBriefingThenEndAt(12000));
    ASSERT_EQ(played.run.exitCode, 0) << played.run.output;
    ASSERT_FALSE(played.state.empty()) << played.run.output;
    const std::string& state = played.state;
    const std::string guard = SavedObject(state, "Cinderholt_WellGuard_Soldier");
    ASSERT_FALSE(guard.empty()) << state.size();
    EXPECT_TRUE(Holds(guard, "m_pHotSpot: { \"Cinderholt_WellGuard\" }")) << guard;
    EXPECT_TRUE(Holds(guard, "m_bKneeling: { \"1\" }")) << guard;
}

// The ridge's fireflies in the running program: asleep on their waypoints until someone comes over
// the ridge's northern crest; a copy whose player starts on foot there wakes both and sends their
// flight on fast, and the save taken as the program leaves holds them awake, at that speed.
TEST(MechanismsPlayTest, ThePlayerOnTheRidgeCrestWakesItsFireflies) {
    SampleDataCopy data("crestplay", SampleDataCopy::From::kCompiled);
    TempFolder homeFolder("crestplayhome");
    data.SilenceWardensChatter();
    StartPlayerOnFootAt(data, "-40", "21", "76");
    const SavedLevelRun played = PlayLevelAndSave(data, homeFolder.Path(), LeaveBriefingThenEndAt(12000));
    ASSERT_EQ(played.run.exitCode, 0) << played.run.output;
    ASSERT_FALSE(played.state.empty()) << played.run.output;
    const std::string& state = played.state;
    EXPECT_TRUE(Holds(SavedObject(state, "Cinderholt_RidgeCrest_Trigger"), "TimesToTrigger: { \"0\" }"))
        << SavedObject(state, "Cinderholt_RidgeCrest_Trigger");
    for (const char* name : {"Cinderholt_RidgeFirefly_1", "Cinderholt_RidgeFirefly_2"}) {
        const std::string firefly = SavedObject(state, name);
        ASSERT_FALSE(firefly.empty()) << name;
        // A woken firefly flies within the wardens' reach, and one of them may shoot it down
        // before the save: then it lies dead with its shooter named, which only an awake one
        // can be here (the wardens do not fire at a firefly asleep on its waypoint).
        if (Holds(firefly, "MovementMode: { \"AIMODE_DEAD\" }")) {
            EXPECT_TRUE(Holds(firefly, "m_pAggressor: { \"Cinderholt_Warden_")) << firefly;
        } else {
            EXPECT_TRUE(Holds(firefly, "\tActive: { \"1\" }")) << firefly;
        }
        // The crest's trigger then hurries the flight on: each member at its fast speed.
        EXPECT_TRUE(Holds(firefly, "m_DesSpeed: { \"50\" }")) << firefly;
    }
    // Nobody came to the psi-ops soldier's post: he is still switched off and veiled.
    const std::string seer = SavedObject(state, "Cinderholt_PsiWarden");
    EXPECT_TRUE(Holds(seer, "\tActive: { \"0\" }")) << seer;
    EXPECT_TRUE(Holds(seer, "\tRender: { \"0\" }")) << seer;
}

// The psi-ops soldier in the running program: switched off and veiled in reserve east of the
// square until someone comes to his post; a copy whose player starts on foot beside him wakes and
// shows him, and the save taken as the program leaves holds him awake and drawn, and the slag
// cart he heaves thrown over and held aloft by his mind; a later save holds it fallen where he
// let it go.
TEST(MechanismsPlayTest, ThePlayerAtThePsiOpsPostWakesItsSoldier) {
    struct Case {
        const char* what;
        int endMs;
        bool held;
    };
    // He takes the cart from the physics a second and a half after the heave and lets it go
    // fifteen seconds after the heave.
    for (const Case& c : {Case{"while he holds the cart", 12000, true}, Case{"once he let it go", 25000, false}}) {
        SCOPED_TRACE(c.what);
        SampleDataCopy data("psipostplay", SampleDataCopy::From::kCompiled);
        TempFolder homeFolder("psipostplayhome");
        data.SilenceWardensChatter();
        StartPlayerOnFootAt(data, "37", "0.3", "10");
        const SavedLevelRun played = PlayLevelAndSave(data, homeFolder.Path(), LeaveBriefingThenEndAt(c.endMs));
        ASSERT_EQ(played.run.exitCode, 0) << played.run.output;
        ASSERT_FALSE(played.state.empty()) << played.run.output;
        const std::string& state = played.state;
        EXPECT_TRUE(Holds(SavedObject(state, "Cinderholt_PsiPost_Trigger"), "TimesToTrigger: { \"0\" }"))
            << SavedObject(state, "Cinderholt_PsiPost_Trigger");
        const std::string seer = SavedObject(state, "Cinderholt_PsiWarden");
        ASSERT_FALSE(seer.empty()) << state.size();
        EXPECT_TRUE(Holds(seer, "\tActive: { \"1\" }")) << seer;
        EXPECT_TRUE(Holds(seer, "\tRender: { \"1\" }")) << seer;
        // His mind heaves the slag cart in the square over to the west: it is paces from where
        // it was put (at x 10; left alone it settles there), held up in the air (where he took
        // it, 1.4 up) out of the physics' hands, then fallen back to the ground in them (lying
        // on a side it is 1 up, on its wheels 0.5).
        const std::string cart = SavedObject(state, "Cinderholt_SlagCart");
        ASSERT_FALSE(cart.empty()) << state.size();
        const MechanismsRunVec3 at = SavedPosition(state, "Cinderholt_SlagCart");
        EXPECT_LT(at.x, 7.0f) << cart;
        if (c.held) {
            EXPECT_GT(at.y, 1.3f) << cart;
            EXPECT_TRUE(Holds(cart, "\tBeingControlled: { \"0\" }")) << cart;
        } else {
            EXPECT_LT(at.y, 1.2f) << cart;
            EXPECT_TRUE(Holds(cart, "\tBeingControlled: { \"1\" }")) << cart;
        }
    }
}

// Once the psi-ops soldier is awake the ridge crest no longer hurries its flight: a copy whose
// player starts on foot inside his post and walks on east, into the crest's box moved to the
// open ground beyond it, wakes him first and the fireflies after; the save holds both watches
// spent and the fireflies awake at their usual speed, the hurry given no chance by then.
TEST(MechanismsPlayTest, AfterThePsiOpsPostTheRidgeCrestNoLongerHurriesItsFlight) {
    SampleDataCopy data("psithencrestplay", SampleDataCopy::From::kCompiled);
    TempFolder homeFolder("psithencrestplayhome");
    data.SilenceWardensChatter();
    StartPlayerOnFootAt(data, "30", "0.3", "4");
    data.Replace(kSampleLevelInstances,
                 "\t\t\tx: { \"-50\" }\n\t\t\ty: { \"10\" }\n\t\t\tz: { \"68\" }",
                 "\t\t\tx: { \"52\" }\n\t\t\ty: { \"-2\" }\n\t\t\tz: { \"0\" }");
    data.Replace(kSampleLevelInstances,
                 "\t\t\tx: { \"-30\" }\n\t\t\ty: { \"45\" }\n\t\t\tz: { \"85\" }",
                 "\t\t\tx: { \"60\" }\n\t\t\ty: { \"8\" }\n\t\t\tz: { \"8\" }");
    // The briefing left by Return, then the walk east (the way the player faces at the start).
    const std::string script =
        "0 wait level Level_Cinderholt\n100 wait screen 3\n300 keyboard 28 press\n350 keyboard 28 release\n"
        "400 wait playing\n500 keyboard 17 press\n6500 keyboard 17 release\n9500 keyboard 57 release\n";
    const SavedLevelRun played = PlayLevelAndSave(data, homeFolder.Path(), script);
    ASSERT_EQ(played.run.exitCode, 0) << played.run.output;
    ASSERT_FALSE(played.state.empty()) << played.run.output;
    const std::string& state = played.state;
    for (const char* watch : {"Cinderholt_PsiPost_Trigger", "Cinderholt_RidgeCrest_Trigger"})
        EXPECT_TRUE(Holds(SavedObject(state, watch), "TimesToTrigger: { \"0\" }")) << SavedObject(state, watch);
    for (const char* name : {"Cinderholt_RidgeFirefly_1", "Cinderholt_RidgeFirefly_2"}) {
        const std::string firefly = SavedObject(state, name);
        ASSERT_FALSE(firefly.empty()) << name;
        EXPECT_TRUE(Holds(firefly, "\tActive: { \"1\" }")) << firefly;
        EXPECT_TRUE(Holds(firefly, "m_DesSpeed: { \"25\" }")) << firefly;
    }
}

// The ash brood's rumble in the running program: as the muster begins (with play) the brood's
// start switches the stampede rumble on and asks the AI manager to muffle it to half over three
// seconds; the save taken as the program leaves holds that blend, three seconds long (a level
// that asks for none holds none: both times 0).
TEST(MechanismsPlayTest, TheAshBroodsStartMufflesTheStampedeRumbleOverThreeSeconds) {
    SampleDataCopy data("rumbleplay", SampleDataCopy::From::kCompiled);
    TempFolder homeFolder("rumbleplayhome");
    const SavedLevelRun played = PlayLevelAndSave(data, homeFolder.Path(), LeaveBriefingThenEndAt(22000));
    ASSERT_EQ(played.run.exitCode, 0) << played.run.output;
    ASSERT_FALSE(played.state.empty()) << played.run.output;
    const std::string& state = played.state;
    const auto member = [&state](const char* name) {
        const size_t at = state.find(std::string(name) + ": { \"");
        return at == std::string::npos ? -1.0 : std::stod(state.substr(at + std::string(name).size() + 5));
    };
    const double from = member("m_RumbleVolMultStTime"), to = member("m_RumbleVolMultEndTime");
    EXPECT_GT(to, 0.0);
    EXPECT_NEAR(to - from, 3.0, 0.01) << "from " << from << " to " << to;
}
