// The campaign played through the game executable, headless on the recording device, from an
// empty documents folder: the start screen, a new profile whose typed name holds characters a
// file name cannot, the main menu, a new campaign, its first level (the command ship) and back
// out. Every step waits for the screen or the state it needs, so the run is the same on a busy
// machine as on an idle one (the frames' clock and the fixed random seed do the rest).
#include "tests/playthrough/Playthrough.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using namespace playthrough;

// "VENN/ODA *K:7" as a player types it: the field takes letters, digits and blanks, so the
// slash, the star (the keypad's) and the colon (a shifted semicolon) never reach the name.
void TypeUnsafeName(Script& script) {
    script.Type("VENN")
        .Key(kSlash)
        .Type("ODA ")
        .Key(kPadStar)
        .Type("K")
        .Chord(kLeftShift, kSemicolon)
        .Type("7");
}
constexpr const char* kStoredName = "VENNODA K7";

}  // namespace

TEST(PlaythroughTest, ANewProfileStartsTheCampaignOnTheCommandShipAndTheMenusLeaveTheGame) {
    Script script;
    NewProfileToMainMenu(script, TypeUnsafeName);
    NewCampaign(script)
        .Wait("level Level_CommandShip")
        .WaitScreen(kBriefing)
        .Click(kBriefingStartX, kBriefingStartY);
    script.Wait("playing").Wait("objective CommandShip_Objective_DropPod main").Pause(500);
    QuitFromPlay(script);
    PlayRun run("playstart");
    const GameRun game = run.Play(script);
    ASSERT_EQ(game.exitCode, 0) << game.output;
    const std::vector<std::string> stages = {
        "Input script: screen 2",
        "Input script: screen 24",
        "Input script: screen 25",
        "Input script: screen 7",
        "Input script: screen 4",
        "Level Level_CommandShip: loaded",
        "Input script: screen 3",
        "Input script: playing",
        "Input script: objective CommandShip_Objective_DropPod main",
        "Input script: screen 26",
        "Level Level_CommandShip: ",
        "Input script: level Level_UserInterface",
        "Input script: screen 7",
        "Shut-down",
    };
    const std::vector<size_t> at = InOrder(game.output, stages);
    for (size_t i = 0; i < stages.size(); ++i)
        EXPECT_NE(at[i], std::string::npos) << stages[i] << "\n" << game.output;
    EXPECT_EQ(game.output.find("Input script: stopped"), std::string::npos) << game.output;
    // The name as stored: one plain file of the profiles' folder, and the profile's own name.
    EXPECT_EQ(run.Files("Profiles"), std::vector<std::string>{kStoredName}) << game.output;
    EXPECT_TRUE(std::regex_search(run.ReadUserFile(std::string("Profiles/") + kStoredName),
                                  std::regex(std::string("Name: \\{ \"") + kStoredName + "\" \\}")))
        << run.ReadUserFile(std::string("Profiles/") + kStoredName);
}

// A script that waits for a screen, widget, level or objective there is not, or for what never
// comes, stops there with a line that names it, and the run fails at once instead of playing on
// to the script's end (or for ever).
TEST(PlaythroughTest, AWaitForWhatIsNotThereStopsTheRunWithALineNamingIt) {
    struct Case {
        const char* wait;
        const char* line;
    } cases[] = {
        {"screen 99", "(wait screen 99): there is no screen 99"},
        {"widget 2 4321", "(wait widget 2 4321): screen 2 has no widget 4321"},
        {"level Level_Nowhere", "(wait level Level_Nowhere): there is no level Level_Nowhere"},
        {"objective Vessmere_Nobody main",
         "(wait objective Vessmere_Nobody main): there is no objective Vessmere_Nobody"},
        {"screen 24 within 2000", "(wait screen 24): not met within 2000 ms"},
        {"hover", "(wait hover): no such condition: hover"},
    };
    for (const Case& c : cases) {
        Script script;
        for (int movie = 0; movie < 5; ++movie) script.Wait("movie").Key(kReturn);
        // On the start screen, which nothing leaves: then a key a whole minute later.
        script.WaitScreen(kStartScreen).Wait(c.wait).Pause(60000).Key(kSpace);
        PlayRun run("playstop");
        const GameRun game = run.Play(script);
        EXPECT_EQ(game.exitCode, 1) << c.wait << "\n" << game.output;
        EXPECT_NE(game.output.find(std::string("Input script: stopped at line ")),
                  std::string::npos)
            << game.output;
        EXPECT_NE(game.output.find(c.line), std::string::npos) << game.output;
        // Ended by the stop: the menus' level played far fewer frames than the minute holds.
        std::smatch frames;
        ASSERT_TRUE(std::regex_search(game.output, frames,
                                      std::regex("Level Level_UserInterface: ([0-9]+) frames")))
            << game.output;
        EXPECT_LT(std::stoi(frames[1]), 30 * 60) << c.wait;
    }
}
