// The ammunition pickups and the electric fence in the running program: headless runs of copies
// of the sample level whose save at the end shows what they did to the player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/entry/SavedLevelRun.h"
#include "tests/support/HeardStarts.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WavSamples.h"

namespace {

// The whole number a property of the object's text holds; -1 when it has none.
long SavedNumber(const std::string& object, const std::string& property) {
    const std::string key = property + ": { \"";
    const size_t at = object.find(key);
    return at == std::string::npos ? -1 : std::stol(object.substr(at + key.size()));
}

class PickupsRunTest : public ::testing::Test {
protected:
    // The level of the copy played by the program on its own (its 120 frames, no input); the
    // state it saved as it left.
    // With a script, the run is played by it as a player would (its briefing waits for Return).
    // With `capture`, the run's mix is recorded there.
    std::string PlayAndSave(const SampleDataCopy& data, const std::string& script = "", const std::string& capture = "") {
        std::vector<std::pair<std::string, std::string>> extra;
        if (!capture.empty()) extra.push_back({"TOLVENAR_AUDIO_CAPTURE", capture});
        const SavedLevelRun played = PlayLevelAndSave(data, m_Home.Path(), script, extra);
        EXPECT_EQ(played.run.exitCode, 0) << played.run.output;
        return played.state;
    }
    TempFolder m_Home{"pickupsrun"};
};

// The player leaves the briefing, waits for the opening to hand it the view, then walks the four
// paces from its start to the crate ahead of it and stands against it: every serving moves
// "PickupNumber" bullets from the crate's stock of 300 into the player's reserve of 300.
TEST_F(PickupsRunTest, ThePlayerWalksToTheSupplyCrateAndItsServingsAreInTheSave) {
    SampleDataCopy data("cratecopy", SampleDataCopy::From::kCompiled);
    data.SilenceWardensChatter();
    const std::string state = PlayAndSave(data, "600 keyboard 28 press\n650 keyboard 28 release\n"
                                                "31000 keyboard 17 press\n34000 keyboard 17 release\n"
                                                "36000 keyboard 17 release\n");
    const std::string crate = SavedObject(state, "Cinderholt_SupplyCrate");
    const std::string player = SavedObject(state, "AIPlayer_0001");
    ASSERT_FALSE(crate.empty()) << state.size();
    ASSERT_FALSE(player.empty());
    const long left = SavedNumber(crate, "TotalAmmo");
    const long bullets = SavedNumber(player, "Bullet");
    std::printf("[ crate   ] the crate kept %ld of 300 bullets, the player holds %ld\n", left, bullets);
    ASSERT_GE(left, 0);
    EXPECT_LT(left, 300) << "the crate served";
    EXPECT_EQ((300 - left) % 100, 0) << "whole servings of 100";
    EXPECT_EQ(bullets - 300, 300 - left) << "what the crate gave, the player holds";
}
// The shaft's fence in the level as it stands: both posts on at rest in their on pose, and the
// fence testing its gap all through the run, its next test due within a test's delay of the end.
TEST_F(PickupsRunTest, TheShaftFenceTestsItsGapThroughTheRun) {
    SampleDataCopy data("fencecopy", SampleDataCopy::From::kCompiled);
    const std::string state = PlayAndSave(data);
    const std::string fence = SavedObject(state, "Cinderholt_ShaftFence");
    ASSERT_FALSE(fence.empty()) << state.size();
    EXPECT_NE(fence.find("Active: { \"1\" }"), std::string::npos) << fence;
    const std::string key = "m_CheckTime: { \"";
    const size_t at = fence.find(key);
    ASSERT_NE(at, std::string::npos) << fence;
    const double checkTime = std::stod(fence.substr(at + key.size()));
    const size_t clock = state.find("GameTime: { \"");
    ASSERT_NE(clock, std::string::npos);
    const double end = std::stod(state.substr(clock + 13));
    std::printf("[ fence   ] the run ended at %.2f s, the fence's next test was due at %.2f s\n", end, checkTime);
    EXPECT_GT(end, 1.0);
    EXPECT_GE(checkTime, end - 0.01);
    EXPECT_LE(checkTime, end + 0.11);
    for (const char* post : {"Cinderholt_FencePostWest", "Cinderholt_FencePostEast"}) {
        const std::string saved = SavedObject(state, post);
        EXPECT_NE(saved.find("On: { \"1\" }"), std::string::npos) << saved;
        EXPECT_NE(saved.find("GetIsActive: { \"0\" }"), std::string::npos) << saved;
    }
}

// A copy whose shaft fence stands across the player's way to the crate, where the player comes to
// stand against it: the fence strikes the player there, each strike taking the shield down by its
// electricity over the shield's toughness (10 of 180 with the default tuning), so the save at the
// end holds the shield lowered by a whole number of strikes. Every sound of the copy but the
// fence's crack is silenced (the posts' hum and the player's own too): the recording holds the
// crack, and a strike while it still sounds does not start it again.
TEST_F(PickupsRunTest, AFenceAcrossThePathToTheCrateStrikesThePlayerStandingInIt) {
    SampleDataCopy data("fencepathcopy", SampleDataCopy::From::kCompiled);
    data.SilenceAllButThePlayer();
    data.SilencePlayer();
    data.Replace("OV/Globals/Scripts/global_aielectricfence.resources",
                 "SoundElectricFencePost: { \"SndElectricFencePostHum\" }", "SoundElectricFencePost: { \"\" }");
    const std::string file = kSampleLevelInstances;
    // The posts 3 either side of the crate's line, just short of the crate.
    data.Replace(file, "\t\tx: { \"58\" }\n\t\ty: { \"0\" }\n\t\tz: { \"50\" }", "\t\tx: { \"19.1\" }\n\t\ty: { \"0\" }\n\t\tz: { \"27\" }");
    data.Replace(file, "\t\tx: { \"68\" }\n\t\ty: { \"0\" }\n\t\tz: { \"50\" }", "\t\tx: { \"19.1\" }\n\t\ty: { \"0\" }\n\t\tz: { \"33\" }");
    const std::string state = PlayAndSave(data, "600 keyboard 28 press\n650 keyboard 28 release\n"
                                                "31000 keyboard 17 press\n34000 keyboard 17 release\n"
                                                "36000 keyboard 17 release\n",
                                            m_Home.Path() + "/run.wav");
    const std::string player = SavedObject(state, "AIPlayer_0001");
    ASSERT_FALSE(player.empty()) << state.size();
    const std::string key = "m_ShieldVal: { \"";
    const size_t at = player.find(key);
    ASSERT_NE(at, std::string::npos) << player;
    const double shield = std::stod(player.substr(at + key.size()));
    const double strikes = (1.0 - shield) * 18.0;
    std::printf("[ fence   ] the player's shield is %.4f at the end: %.2f strikes\n", shield, strikes);
    EXPECT_GE(strikes, 0.99) << "the fence strikes the player standing in it";
    EXPECT_NEAR(strikes, std::round(strikes), 0.01) << "whole strikes of 10 against a toughness of 180";

    // The crack where the player stands still against the fence (a listener walking by hears it
    // shifted in pitch): its starts at least its length apart, none more than the strikes.
    const std::vector<int16_t> mix = testsupport::WavSamples(m_Home.Path() + "/run.wav");
    const std::vector<int16_t> crack =
        testsupport::WavSamples(std::string(ENGINE_SOURCE_DIR) + "/data/OV/Globals/Sounds/FX/fence_crack.wav");
    ASSERT_GT(crack.size(), 441u);
    const std::vector<size_t> cracks = testsupport::SoundStarts(mix, crack, 0, 441, 0, mix.size() / 2);
    std::printf("[ fence   ] %zu cracks heard\n", cracks.size());
    ASSERT_GE(cracks.size(), 1u);
    EXPECT_LE(double(cracks.size()), std::round(strikes));
    for (size_t k = 1; k < cracks.size(); ++k)
        EXPECT_GE(cracks[k] - cracks[k - 1], crack.size()) << k;
}

// The blast by the smithy's ledge breaks the ore crate, which drops its four bundles of a hundred
// bullets round where it stood, made by the application's own hook as real objects of the level:
// the player, started on foot beside the crate, takes those that come to lie within reach. The
// save at the end holds every bundle not taken, and the player's reserve holds a hundred more for
// each one taken: four in all.
TEST_F(PickupsRunTest, TheBrokenOreCrateDropsFourBundlesAndThePlayerTakesThoseInReach) {
    SampleDataCopy data("orecratecopy", SampleDataCopy::From::kCompiled);
    data.SilenceWardensChatter();
    StartPlayerOnFootAt(data, "3.6", "0.3", "33.6");
    // The briefing left by Return; the blast comes four seconds into play.
    const std::string state = PlayAndSave(data, LeaveBriefingThenEndAt(12000));
    const std::string crate = SavedObject(state, "Cinderholt_OreCrate");
    const std::string player = SavedObject(state, "AIPlayer_0001");
    ASSERT_FALSE(crate.empty()) << state.size();
    ASSERT_FALSE(player.empty());
    EXPECT_LE(SavedNumber(crate, "Health"), 0) << "the blast breaks the crate";
    long lying = 0;
    for (size_t at = state.find("AmmoPickupType: { \"AmmoPickupResource_Bullet_100\" }"); at != std::string::npos;
         at = state.find("AmmoPickupType: { \"AmmoPickupResource_Bullet_100\" }", at + 1))
        ++lying;
    const long bullets = SavedNumber(player, "Bullet");
    std::printf("[ ore     ] %ld bundles left lying, the player holds %ld bullets\n", lying, bullets);
    EXPECT_LT(lying, 4) << "the player takes what lies within reach";
    EXPECT_EQ(bullets, 300 + 100 * (4 - lying)) << "four bundles in all";
}

}  // namespace
