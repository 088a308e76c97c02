// The builders of the script-action family: every key of the level tools' table (the older
// switch keys and the class names as the tools spell them included) makes an object of its class
// with flag 0; an object made through an older key is written back under its class's own key;
// a key spelt any other way makes nothing; a queued event made by its key waits for its
// variables; and the level seed of every action reads and runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ai/AIAction.h"
#include "ai/actions/AIActionsMechanism.h"
#include "ai/actions/AIActionsView.h"
#include "core/Builder.h"
#include "game/objects/EventQueue.h"
#include "tests/ai/actions/action_support.h"

namespace {

// The 137 keys, in the order the builders are made.
const char* const kTable[] = {
    "class_AIActionList", "class_AIA_Script", "class_AIA_Delete", "class_AIA_SetActive",
    "class_AIA_SetInactive", "class_AIA_SpawnGroup_StartSpawning", "class_AIA_SpawnGroup_StopSpawning",
    "class_AIA_Entity_SetMode", "class_AIA_Entity_SetAlert", "class_AIA_Entity_SetWaypoint",
    "class_AIA_Entity_SetVunerability", "class_AIA_Entity_SetAvoidance", "class_AIA_Entity_SetCheckGradient",
    "class_AIA_Entity_Jump", "class_AIA_Entity_ForcePos", "class_AIA_Entity_ForceAngle",
    "class_AIA_Entity_SetTarget", "class_AIA_Entity_RemoveHealthBar", "class_AIA_Entity_SetStickToWaypoints",
    "class_AIA_Entity_Kill", "class_AIA_Entity_SetHealth", "class_AIA_Entity_SetTargettable",
    "class_AIA_Warrior_SetZigzag", "class_AIA_Warrior_SetWPNarrow", "class_AIA_Warrior_SetMaxSpeed",
    "class_AIA_Warrior_SetIgnoreRadius", "class_AIA_Warrior_SwitchOverrideAnimSet",
    "class_AIA_WarriorRoyal_SonicRoar", "class_AIA_WarriorRoyal_SonicRoarAttack",
    "class_AIA_PlasmaBug_SetSpecialMode", "class_AIA_PlayAnim", "class_AIA_CameraShake",
    "class_AIA_SetAsViewpoint", "class_AIA_SetViewFade", "class_AIA_ChatScriptStart", "class_AIA_PlaySound",
    "class_AIA_QueueSpeech", "class_AIA_LaunchMenu", "class_AIA_Hopper_SetFlightSpeed",
    "class_AIA_Dropship_SetFlightSpeed", "class_AIA_Dropship_Takeoff", "class_AIA_Dropship_Landing",
    "class_AIA_Dropship_HoverMoveWP", "class_AIA_Model_SetRender", "class_AIA_SetPhysicsControlled",
    "class_AIA_PhysicsKicker", "class_AIA_Bomber_DropBomb", "class_AIA_Action_SetChance",
    "class_AIA_Player_AddVelocity", "class_AIA_Player_SetVelFactor", "class_AIA_Player_SetLadder",
    "class_AIA_Human_SwitchWeapon", "class_AIA_Human_PlayAnimLoop", "class_AIA_Human_SetNextPointAccurate",
    "class_AIA_Human_SetKneeling", "class_AIA_Human_Gib", "class_AIA_Human_GoToHotSpots",
    "class_AIA_Human_StopGoToHotSpots", "class_AIA_Human_SetMaxSpeed", "class_AIA_Human_SetCanBreakIgnore",
    "class_AIA_Human_SetGunState", "class_AIA_Human_SetPersonalGrenadeChance",
    "class_AIA_Human_SetPersonalAttractTurnChance", "class_AIA_Human_SetPersonalKneelChance",
    "class_AIA_Human_SetSentryMode", "class_AIA_Human_TurnToFaceAngle", "class_AIA_Human_TurnToFaceObject",
    "class_AIA_Human_DoSalute", "class_AIA_SwitchOnOff", "class_AIA_ClearUpDeadBodies",
    "class_AIA_MusicStart", "class_AIA_MusicStop", "class_AIA_MusicVolume", "class_AIA_MusicFadeTo",
    "class_AIA_MusicCrossfade", "class_AIA_StampedeRumble", "class_AIA_StampedeRumbleReqVolModifier",
    "class_AIA_Switch_SwitchOn", "class_AIA_Switch_SetStateOn", "class_AIA_Switch_SwitchOff",
    "class_AIA_Switch_SetStateOff", "class_AIA_Group_ApplyActions", "class_AIA_ObjectiveMarker_SetPos",
    "class_AIA_Player_EnableWeapon", "class_AIA_Player_DisableWeapon", "class_AIA_Player_SwitchTorch",
    "class_AIA_Player_EnableTorch", "class_AIA_StaticGun_SetDestroyed", "class_AIA_DustStorm",
    "class_AIA_HUDDisplay", "class_AIA_SetPosFromObject", "class_AIA_AmbientSoundObject_Start",
    "class_AIA_AmbientSoundObject_Stop", "class_AIA_BabyPlasma_UseMultiLinkWaypoints",
    "class_AIA_BabyTanker_UseMultiLinkWaypoints", "class_AIA_Counter_SetValue",
    "class_AIA_Counter_IncrementValue", "class_AIA_Counter_DecrementValue", "class_AIA_DeleteGroup",
    "class_AIA_Dropship_Descend", "class_AIA_Dropship_Ascend", "class_AIA_Dropship_Disembark",
    "class_AIA_Entity_AddHealthBar", "class_AIA_Lift_Up", "class_AIA_Lift_Down", "class_AIA_Light_On",
    "class_AIA_Light_Off", "class_AIA_Spawner_StartSpawning", "class_AIA_Spawner_StopSpawning",
    "class_AIA_Squad_AddMember", "class_AIA_Squad_RemoveMember", "class_AIA_Squad_AttatchOnPath",
    "class_AIA_Squad_Detatch", "class_AIA_Squad_GoToHotSpots", "class_AIA_Squad_SetFormation",
    "class_AIA_Squad_SetFormationSpacing", "class_AIA_Squad_SetWayPoint", "class_AIA_Squad_SetMode",
    "class_AIA_Squad_SaySpeechBank", "class_AIA_Door_Open", "class_AIA_Door_Close",
    "class_AIA_Door_LockOpen", "class_AIA_Door_LockClosed", "class_AIA_Conversation_Start",
    "class_AIA_Conversation_Stop", "class_AIA_StaticNukeLauncher_Fire", "class_AIA_Camera_SetSpeed",
    "class_AIA_EnableSpeechBank", "class_AIA_PortalOnOff", "class_AIA_LightUpdateContexts",
    "class_EventAIAction", "class_EventDeleteAbstract", "class_EventAIStartSpawn",
    "class_AIC_Entity_IsAlive", "class_AIC_Counter_Equals", "class_AIC_Counter_LessThan",
    "class_AIC_Counter_MoreThan",
};

// The keys whose builder makes an object of a class with another key, so the object does not
// report the key it was made by. A further alias in the table has to be added here too.
bool IsOlderKey(const std::string& key) {
    return key == "class_AIA_Switch_SetStateOn" || key == "class_AIA_Switch_SetStateOff";
}

// Adds nothing to the shared fixture; the name only groups the tests.
class RegistrationTableTest : public action_test::ActionTest {};

}  // namespace

TEST_F(RegistrationTableTest, EveryKeyOfTheTableMakesItsClassWithFlagZero) {
    // The length alone would not show a key entered twice in place of another, so the distinct
    // keys are counted as well.
    ASSERT_EQ(std::size(kTable), 137u);
    EXPECT_EQ(std::set<std::string>(std::begin(kTable), std::end(kTable)).size(), 137u);
    const BuilderRegistry& registry = BuilderRegistry::Instance();
    // Missing keys are collected instead of stopping at the first, so one run names them all.
    std::vector<std::string> missing;
    for (const char* key : kTable) {
        SCOPED_TRACE(key);
        Builder* builder = registry.Find(InternedName(key));
        if (!builder) {
            missing.push_back(key);
            continue;
        }
        EXPECT_EQ(builder->GetFlag(), 0);
        // Made straight from the builder, with no variables read and no name given. The object
        // belongs to this loop, which deletes it at the end of the round.
        Abstract* object = builder->Create();
        ASSERT_NE(object, nullptr);
        // An object made through an older key reports SwitchOn's or SwitchOff's key; the test of
        // the older keys below checks that.
        if (!IsOlderKey(key)) {
            EXPECT_EQ(object->GetClassKey().GetText(), key);
        }
        // rfind with position 0 can match only at the start of the text, so this is a prefix test.
        // Three keys are events and four are conditions; the other 130, the action list among
        // them, must make an AIAction.
        const bool event = std::string(key).rfind("class_Event", 0) == 0;
        const bool condition = std::string(key).rfind("class_AIC_", 0) == 0;
        EXPECT_TRUE(event || condition || dynamic_cast<AIAction*>(object)) << "an action";
        delete object;
    }
    // The list is printed on failure, since the loop itself passes over a missing key without
    // failing.
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
    // The bug the same tools list beside the family, by its builder beside its class.
    Builder* bug = registry.Find(InternedName("class_AIBugBabyPlasma"));
    ASSERT_NE(bug, nullptr);
    EXPECT_EQ(bug->GetFlag(), 0);
}

// Start-up order is the order of the one table file (builders spread over several files would
// be made in whatever order the linker chose): every key of this folder is entered there, in the
// tools' order; the action list and the three events are made beside their classes in ai/.
TEST_F(RegistrationTableTest, TheOneTableFileMakesEveryBuilderOfTheFolderInTheListedOrder) {
    // The test reads the source text itself, so it needs the source tree in place at the path
    // given by the build.
    const std::string folder = std::string(ENGINE_SOURCE_DIR) + "/ai/actions/";
    std::ifstream in(folder + "AIActionRegistrations.cpp");
    ASSERT_TRUE(in.good());
    std::vector<std::string> made;
    // Only lines that begin with one of the macros count, so an indented or commented-out
    // registration is not seen. Each registration has to stand on one line, because the key is cut
    // out of that line alone.
    for (std::string line; std::getline(in, line);) {
        // The opening bracket is part of both prefixes, so the plain one cannot match an alias
        // line and the order of the two tests does not matter.
        const std::string plain = "PQ_REGISTER_BUILDER(", alias = "PQ_REGISTER_BUILDER_ALIAS(";
        if (line.rfind(alias, 0) == 0) {
            const size_t quote = line.find('"');
            // An alias gives its key in full as the first quoted text of the line; the class
            // before it is not looked at.
            made.push_back(line.substr(quote + 1, line.find('"', quote + 1) - quote - 1));
        } else if (line.rfind(plain, 0) == 0) {
            // The key is "class_" plus the text between the brackets. For
            // PQ_REGISTER_BUILDER(AIA_Door_Open) the prefix is 20 characters and the closing
            // bracket is at 33, so 13 characters are taken and the key is class_AIA_Door_Open.
            made.push_back("class_" + line.substr(plain.size(), line.find(')') - plain.size()));
        }
    }
    std::vector<std::string> expected;
    for (const char* key : kTable) {
        const std::string k = key;
        // Four keys are left out, the action list and the three events, so 133 are expected from
        // the table file.
        if (k == "class_AIActionList" || k.rfind("class_Event", 0) == 0) continue;
        expected.push_back(k);
    }
    // Compared element by element: a key in the wrong place fails just as a missing or an extra
    // one does. A new builder has to go into both lists at the same place.
    EXPECT_EQ(made, expected);
    // No other file of the folder registers a builder of its own.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        // Headers are passed over, and so is the table file, which is the one place where the
        // macros belong. Subfolders are not entered.
        if (entry.path().extension() != ".cpp" || file == "AIActionRegistrations.cpp") continue;
        std::ifstream source(folder + file);
        const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
        // A file that could not be read would give an empty text and pass the next check without
        // having been looked at.
        EXPECT_FALSE(text.empty()) << file;
        // The text searched for begins both macros, so it finds the alias form too. It is a plain
        // search: even a mention in a comment would fail.
        EXPECT_EQ(text.find("PQ_REGISTER_BUILDER"), std::string::npos) << file;
    }
}

TEST_F(RegistrationTableTest, OlderSwitchKeysMakeTheSwitchActionsWrittenUnderTheirOwnKeys) {
    const struct {
        const char* older;
        const char* own;
    } cases[] = {{"class_AIA_Switch_SetStateOn", "class_AIA_Switch_SwitchOn"},
                 {"class_AIA_Switch_SetStateOff", "class_AIA_Switch_SwitchOff"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.older);
        // Skipping 10 characters drops "class_AIA_", so class_AIA_Switch_SetStateOn gives
        // Lever_Switch_SetStateOn, the name looked up again at the end of the test.
        const std::string name = std::string("Lever_") + (c.older + 10);
        // The target is not loaded in this test; the action has to be made and written all the
        // same.
        action_test::Load(std::string(c.older) + ":\n{\n\t__GUID: { \"" + name + "\" }\n\tTarget: { \"Lever_Ardith\" }\n}\n");
        Abstract* object = action_test::Named<Abstract>(name);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetClassKey().GetText(), c.own);
        std::ostringstream text;
        object->WriteText(text, 0);
        // The line break before the key and the colon after it tie the match to a whole heading
        // line, so a longer key that merely contains this one does not count.
        EXPECT_NE(text.str().find("\n" + std::string(c.own) + ":\n"), std::string::npos) << text.str();
        // The object's name holds only the end of the older key, without "class_AIA_", so the name
        // in the text cannot trip this check.
        EXPECT_EQ(text.str().find(c.older), std::string::npos) << text.str();
    }
    // The key is only text; the cast shows that the object really is of the switch action's class.
    EXPECT_NE(dynamic_cast<AIA_Switch_SwitchOn*>(
                  action_test::Named<Abstract>("Lever_Switch_SetStateOn")), nullptr);
}

TEST_F(RegistrationTableTest, KeysSpeltOtherwiseMakeNothingAndAnEventWaitsForItsVariables) {
    const BuilderRegistry& registry = BuilderRegistry::Instance();
    // Lookup is by the exact text. The first three are the usual English spellings of keys that
    // the table holds as SetVunerability, AttatchOnPath and Detatch; correcting those in the table
    // would stop levels that use them from loading their actions. The others lack the On or Off,
    // lack the prefix, or differ in case.
    for (const char* key : {"class_AIA_Entity_SetVulnerability", "class_AIA_Squad_AttachOnPath", "class_AIA_Squad_Detach",
                            "class_AIA_Switch_SetState", "AIA_Door_Open", "class_aia_door_open"})
        EXPECT_EQ(registry.CreateByName(InternedName(key)), nullptr) << key;
    // Compared with the count before, so the test does not depend on the queue being empty.
    const size_t queued = EventQueue::Instance().GetCount();
    Abstract* event = registry.CreateByName(InternedName("class_EventAIAction"));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(EventQueue::Instance().GetCount(), queued);
    // The event never entered the queue, so it is still the test's to delete.
    delete event;
}

// The level fuzz seed of every action: read, every action run twice (by nobody and by one of
// them) and the queue processed, nothing that is not of an action's kind is touched and every
// fade's duration reads back finite.
TEST_F(RegistrationTableTest, TheSeedOfEveryActionReadsAndRunsWithoutHarm) {
    // Opened as binary so that the bytes arrive unchanged on every platform.
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/fuzz/corpus/level/instancesstatic-every-action", std::ios::binary);
    const std::string seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stops on a missing or empty file, where substr(1) would throw. The level text begins at the
    // second byte.
    ASSERT_GT(seed.size(), 1u);
    action_test::Load(seed.substr(1));
    // Collected before the first run, because actions can delete objects and so change the
    // session's list while it is being walked.
    std::vector<AIAction*> actions;
    for (GameObject* object : Session().GetObjectList())
        if (auto* action = dynamic_cast<AIAction*>(object)) actions.push_back(action);
    // A lower bound that keeps the test from passing on a seed that read only in part: with few
    // actions found, the loops below would prove little.
    EXPECT_GT(actions.size(), 110u);
    Abstract* triggerer = action_test::Named<Abstract>("Zoo_AIA_Door_Open");
    // The cast gives both entries of the list the same type; a bare nullptr beside an Abstract*
    // would not compile. The second round hands the actions a triggerer that is itself an action,
    // so neither an entity nor a player.
    for (Abstract* by : {static_cast<Abstract*>(nullptr), triggerer}) {
        // An action run earlier may have deleted this one, the second round above all. The
        // registry is therefore asked whether the pointer is still live before it is used.
        for (AIAction* action : actions)
            if (AIAction* live = ObjectRegistry::Instance().FindLiveAs<AIAction>(action)) live->Run(by);
        // A few frames let the queue carry out the events that have come due, deletions among
        // them, before the next round begins.
        for (int frame = 0; frame < 5; ++frame) Frame();
    }
    for (const char* name : {"Zoo_FadeDeltaZero", "Zoo_FadeDeltaNegative", "Zoo_FadeNoLength"}) {
        auto* fade = action_test::Named<AIA_SetViewFade>(name);
        ASSERT_NE(fade, nullptr) << name;
        // Brings the variables up to date with the fade's own fields, so the duration checked
        // below is the one the action holds and not the text of the seed.
        fade->WriteVariables();
        auto* duration = fade->FindVariableSet()->FindAs<PQVariableTemplate<float>>("Duration");
        ASSERT_NE(duration, nullptr);
        EXPECT_TRUE(std::isfinite(duration->Get())) << name;
        // Delta must not be among the written variables, so a fade that is saved and read again
        // goes by its Duration alone.
        EXPECT_EQ(fade->FindVariableSet()->Find("Delta"), nullptr) << name;
    }
}
