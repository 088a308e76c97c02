// Projectiles a level's data makes by class name, in the running program: a copy of the sample
// level gains, on the open ground east of the square, a burning flare tossed from head height
// and a warhead hanging over the player's head. Played headless, the flare falls, bounces and
// comes to rest on the ground, still burning; the warhead falls onto the player, goes off and
// is gone, its blast taken by the player's shield. The save taken as the program leaves holds
// what each did.
#include <gtest/gtest.h>

#include <string>

#include "tests/entry/SavedLevelRun.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"

namespace {

// The number a property of the object's text holds; -1000 when it has none.
double ProjectilesRunSavedNumber(const std::string& object, const std::string& property) {
    const std::string key = property + ": { \"";
    const size_t at = object.find(key);
    return at == std::string::npos ? -1000.0 : std::stod(object.substr(at + key.size()));
}

}  // namespace

TEST(ProjectilesRunTest, AFlareAndAWarheadMadeFromTheLevelsDataFallAndTheWarheadGoesOffOnThePlayer) {
    SampleDataCopy data("projectilesplay", SampleDataCopy::From::kCompiled);
    TempFolder homeFolder("projectilesplayhome");
    data.SilenceWardensChatter();
    StartPlayerOnFootAt(data, "43", "0.3", "-30");
    const std::string health = "// A health pack at the well's foot";
    data.Replace(kSampleLevelInstances, health,
                 "class_AIMissileFlare:\n{\n\t__GUID: { \"Test_Flare\" }\n"
                 "\tPosX: { \"44\" }\n\tPosY: { \"1.8\" }\n\tPosZ: { \"-24\" }\n"
                 "\tVelX: { \"3\" }\n\tVelY: { \"2\" }\n\tVelZ: { \"0\" }\n}\n\n"
                 "class_AIMissileWarhead:\n{\n\t__GUID: { \"Test_Warhead\" }\n"
                 "\tPosition:\n\t{\n\t\tx: { \"43\" }\n\t\ty: { \"12\" }\n\t\tz: { \"-30\" }\n\t}\n}\n\n" +
                     health);
    // The flare burns five seconds of play: the run ends before it is out.
    const SavedLevelRun played = PlayLevelAndSave(data, homeFolder.Path(), LeaveBriefingThenEndAt(3500));
    ASSERT_EQ(played.run.exitCode, 0) << played.run.output;
    ASSERT_FALSE(played.state.empty()) << played.run.output;
    const std::string& state = played.state;

    // Thrown east and up, the flare lies on the ground a little way east, at rest.
    const std::string flare = SavedObject(state, "Test_Flare");
    ASSERT_FALSE(flare.empty()) << "the flare burnt out or was never made";
    EXPECT_GT(ProjectilesRunSavedNumber(flare, "PosX"), 44.5) << flare;
    EXPECT_NEAR(ProjectilesRunSavedNumber(flare, "PosY"), 0.0, 0.3) << flare;
    EXPECT_NEAR(ProjectilesRunSavedNumber(flare, "VelY"), 0.0, 0.5) << flare;

    // The warhead went off (gone from the level) and its blast struck the player's shield.
    EXPECT_TRUE(SavedObject(state, "Test_Warhead").empty()) << SavedObject(state, "Test_Warhead");
    const std::string player = SavedObject(state, "AIPlayer_0001");
    EXPECT_LT(ProjectilesRunSavedNumber(player, "m_ShieldVal"), 0.9) << player.size();
    EXPECT_GT(ProjectilesRunSavedNumber(player, "m_ShieldDamageTime"), 0.5) << player.size();
}
