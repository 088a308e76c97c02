// Cinderholt lost and retried, played through the game executable headless on the recording
// device, the level started as "-l" starts it (the default profile's campaign, from the level's
// briefing): the muster, the brood in the square and the shaft's mouth won as the campaign's
// script wins them, then, on the way to the dropship, a quick save (F5) at the trench's foot; the
// player walks down the trench and along the shaft's floor over the drop at its end and dies; the
// mission's end shows the failure, its "load game" opens the load screen, whose one save (the
// quick save) is loaded; the level starts again where the save was taken, the dropship is reached
// and the mission is won: its end, the campaign's score and out of the game.
#include "tests/playthrough/Playthrough.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

using namespace playthrough;

TEST(FailurePathTest, CinderholtLostByAFallIsRetriedFromTheQuickSaveAndWon) {
    PlayRun run("playfailure");
    const SharedReachReport shared("failure");
    const GameRun game = run.Play(FailurePathScript(), {shared.Variable()}, {"-l", "Level_Cinderholt"});
    ASSERT_EQ(game.exitCode, 0) << game.output;
    const std::vector<std::string> stages = {
        "Level Level_Cinderholt: loaded",
        "Input script: objective Cinderholt_Objective_Muster success at",
        "Input script: objective Cinderholt_Objective_Brood success at",
        "Input script: objective Cinderholt_Objective_ShaftMouth success at",
        "Input script: objective Cinderholt_Objective_Dropship main at",
        "Input script: saved 1 at",
        "Input script: outcome failure at",
        "Input script: screen 27 at",
        "Level Level_Cinderholt: restored from the saved game",
        "Level Level_Cinderholt: loaded",
        "Input script: screen 3 at",
        "Input script: playing at",
        "Input script: near AIPlayer_0001 75 36 1.5 at",
        "Input script: objective Cinderholt_Objective_Dropship success at",
        "Input script: outcome success at",
        "Input script: screen 6 at",
        "Input script: level Level_UserInterface at",
        "Input script: screen 7 at",
        "Shut-down",
    };
    ExpectStagesInOrder(game.output, stages);
    // The one save the run made is the quick save, whole (its record, state and picture), and it
    // is the one the level was restored from; the level was loaded twice.
    const std::vector<std::string> saves = run.Files("Saves");
    ASSERT_EQ(saves.size(), 3u) << game.output;
    ASSERT_TRUE(std::regex_match(saves[0], std::regex("Cinderholt [0-9]{2}_[0-9]{2}_[0-9]{2} [0-9]{2}_[0-9]{2}_[0-9]{4}")))
        << saves[0];
    EXPECT_EQ(saves[1], saves[0] + ".DDS");
    EXPECT_EQ(saves[2], saves[0] + ".SAV");
    EXPECT_NE(game.output.find("Level Level_Cinderholt: restored from the saved game \"" + saves[0] + "\""),
              std::string::npos)
        << game.output;
    EXPECT_EQ(CountInOutput(game.output, "Level Level_Cinderholt: loaded"), 2) << game.output;
    // The mission won after the retry is booked in the default profile: Cinderholt's record and
    // the campaign's score.
    ASSERT_EQ(run.Files("Profiles"), std::vector<std::string>{"Newcomer"}) << game.output;
    const std::string profile = run.ReadUserFile("Profiles/Newcomer");
    EXPECT_NE(profile.find("\"LevelRecord_Level_Cinderholt_0001\""), std::string::npos) << profile;
    std::smatch total;
    ASSERT_TRUE(std::regex_search(profile, total, std::regex("TotalCampaignScore: \\{ \"([0-9]+)\" \\}"))) << profile;
    EXPECT_GT(std::stoi(total[1]), 0) << profile;
    // The bugs killed before the quick save come back with it: the retried mission books them.
    std::smatch bugs;
    ASSERT_TRUE(std::regex_search(profile, bugs, std::regex("TotalCampaignBugsKilled: \\{ \"([0-9]+)\" \\}"))) << profile;
    EXPECT_GT(std::stoi(bugs[1]), 0) << profile;
}
