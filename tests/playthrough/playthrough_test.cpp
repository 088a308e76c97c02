// The campaign played through the game executable, headless on the recording device (and again
// on EGL for its pictures), from an empty documents folder: the start screen, a new profile
// whose typed name holds characters a file name cannot, the main menu, a new campaign, its first
// level (the command ship) walked to its drop pod, the mission's end and score, the next level
// (Cinderholt) to its muster, and back out. Every step waits for the screen or the state it
// needs, so the run is the same on a busy machine as on an idle one (the frames' clock and the
// fixed random seed do the rest).
#include "tests/playthrough/Playthrough.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/entry/ScreenshotBitmap.h"
#include "tests/support/PngPicture.h"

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

bool InCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

// The campaign's script: a new profile typed with characters a file name cannot hold, a new
// campaign, the command ship's briefing and its walk aft into the drop pod bay, the mission's end
// and the campaign score, then Cinderholt: its briefing, the opening over the square, the muster
// at the well (the walk held until the player stands beside it), and out through the pause
// screen and the main menu. F12 takes a picture at the main menu, the command ship's briefing,
// the command ship's mission end and the square as the muster is won.
Script CampaignScript() {
    Script script;
    NewProfileToMainMenu(script, TypeUnsafeName).Pause(300).Key(kScreenshot);
    NewCampaign(script)
        .Wait("level Level_CommandShip")
        .WaitScreen(kBriefing)
        .Pause(300)
        .Key(kScreenshot);
    script.Click(kBriefingStartX, kBriefingStartY).Wait("playing");
    script.Wait("objective CommandShip_Objective_DropPod main");
    script.Line("keyboard 17 press")
        .Pause(50)
        .Wait("objective CommandShip_Objective_DropPod success");
    script.Line("keyboard 17 release").Pause(50);
    script.WaitScreen(kMissionEnd)
        .Pause(300)
        .Key(kScreenshot)
        .Click(kMissionEndContinueX, kMissionEndContinueY);
    script.WaitScreen(kCampaignScore).Pause(1500).Click(kNextMissionX, kNextMissionY);
    script.Wait("level Level_Cinderholt")
        .WaitScreen(kBriefing)
        .Click(kBriefingStartX, kBriefingStartY);
    script.Wait("playing").Wait("objective Cinderholt_Objective_Muster main");
    // The supply crate stands between the player and the well: a step aside (the player's right,
    // towards -z), then on to beside the well.
    script.Line("keyboard 32 press")
        .Pause(50)
        .Wait("away AIPlayer_0001 16 30 1.2")
        .Line("keyboard 32 release");
    script.Line("keyboard 17 press")
        .Pause(50)
        .Wait("near AIPlayer_0001 22 28 1.5")
        .Line("keyboard 17 release");
    script.Pause(50).Wait("objective Cinderholt_Objective_Muster success").Key(kScreenshot).Pause(500);
    return QuitFromPlay(script);
}

}  // namespace

TEST(PlaythroughTest, TheCampaignFromANewProfileThroughTheCommandShipToTheMusterAtCinderholt) {
    PlayRun run("playcampaign");
    const GameRun game = run.Play(CampaignScript());
    ASSERT_EQ(game.exitCode, 0) << game.output;
    // Each screen reached and each objective's phase, in order, between the levels' stages.
    const std::vector<std::string> stages = {
        "Input script: screen 2 at",
        "Input script: screen 24 at",
        "Input script: screen 25 at",
        "Input script: screen 7 at",
        "Input script: screen 4 at",
        "Level Level_CommandShip: loaded",
        "Input script: level Level_CommandShip at",
        "Input script: screen 3 at",
        "Input script: playing at",
        "Input script: objective CommandShip_Objective_DropPod main at",
        "Input script: objective CommandShip_Objective_DropPod success at",
        "Input script: screen 29 at",
        "Input script: screen 6 at",
        "Level Level_CommandShip: ",  // its frames
        "Level Level_Cinderholt: loaded",
        "Input script: level Level_Cinderholt at",
        "Input script: screen 3 at",
        "Input script: objective Cinderholt_Objective_Muster main at",
        "Input script: away AIPlayer_0001 16 30 1.2 at",
        "Input script: near AIPlayer_0001 22 28 1.5 at",
        "Input script: objective Cinderholt_Objective_Muster success at",
        "Input script: screen 26 at",
        "Level Level_Cinderholt: ",
        "Input script: level Level_UserInterface at",
        "Input script: screen 7 at",
        "Shut-down",
    };
    const std::vector<size_t> at = InOrder(game.output, stages);
    for (size_t i = 0; i < stages.size(); ++i)
        EXPECT_NE(at[i], std::string::npos) << stages[i] << "\n" << game.output;
    EXPECT_EQ(game.output.find("Input script: stopped"), std::string::npos) << game.output;
    // The name as stored: one plain file of the profiles' folder, holding that name, and a
    // record of each campaign level.
    EXPECT_EQ(run.Files("Profiles"), std::vector<std::string>{kStoredName}) << game.output;
    const std::string profile = run.ReadUserFile(std::string("Profiles/") + kStoredName);
    EXPECT_NE(profile.find(std::string("Name: { \"") + kStoredName + "\" }"), std::string::npos)
        << profile;
    EXPECT_NE(profile.find("LevelRecords: { [ \"LevelRecord_Level_CommandShip_0001\" , "
                           "\"LevelRecord_Level_Cinderholt_0001\" ] }"),
              std::string::npos)
        << profile;
    // Each level the campaign entered wrote its level-start save.
    EXPECT_EQ(run.Files("Saves"),
              (std::vector<std::string>{"Cinderholt 001.SAV", "The Vessmere 001.SAV"}))
        << game.output;
}

// The same script on EGL: each picture is checked for what its moment shows, not against a
// stored picture. The menus' pictures are the frames as shown (bitmaps at the display's size);
// the one in play is the scene at four times the display's size.
TEST(PlaythroughTest, OnEglThePicturesShowTheMainMenuTheBriefingTheMissionEndAndTheSquare) {
    PlayRun run("playpictures");
    const GameRun game = run.Play(CampaignScript(), {{"TOLVENAR_GFX", "egl"}});
    if (game.output.find("Graphics: ") != std::string::npos && !InCi())
        GTEST_SKIP() << "no OpenGL on EGL here: " << game.output;
    ASSERT_EQ(game.exitCode, 0) << game.output;
    EXPECT_EQ(run.Files("Screenshots"),
              (std::vector<std::string>{"ovs_hires_2560x1920_000.png", "screenshot_00000.bmp",
                                        "screenshot_00001.bmp", "screenshot_00002.bmp"}))
        << game.output;
    using entrytest::Bitmap;
    const auto lit = [](uint8_t r, uint8_t g, uint8_t b) { return std::max({r, g, b}) > 60; };
    const auto white = [](uint8_t r, uint8_t g, uint8_t b) { return std::min({r, g, b}) > 150; };
    const auto stand_in = [](uint8_t r, uint8_t g, uint8_t b) { return r > 200 && b > 200 && g < 60; };
    // The main menu: its column of buttons' texts lit on the dark panel, nothing either side.
    const Bitmap menu = Bitmap::Read(run.UserFolder("Screenshots/screenshot_00000.bmp"));
    ASSERT_EQ(menu.width, 640u) << game.output;
    EXPECT_GT(menu.Count(400, 240, 624, 440, lit), 1000);
    EXPECT_EQ(menu.Count(100, 240, 300, 440, lit), 0);
    // The briefing: its own picture behind it (no stand-in texture anywhere), the orders' text
    // at the top left, the objectives' at the top right.
    const Bitmap briefing = Bitmap::Read(run.UserFolder("Screenshots/screenshot_00001.bmp"));
    ASSERT_EQ(briefing.width, 640u) << game.output;
    EXPECT_EQ(briefing.Count(0, 0, 1024, 768, stand_in), 0);
    EXPECT_GT(briefing.Count(70, 120, 470, 170, white), 100);
    EXPECT_GT(briefing.Count(570, 120, 970, 170, white), 100);
    // The mission end: the outcome's title in the header, its text, the continue button.
    const Bitmap end = Bitmap::Read(run.UserFolder("Screenshots/screenshot_00002.bmp"));
    ASSERT_EQ(end.width, 640u) << game.output;
    EXPECT_GT(end.Count(600, 25, 940, 65, white), 200);
    EXPECT_GT(end.Count(510, 110, 910, 150, white), 100);
    EXPECT_GT(end.Count(640, 530, 800, 570, lit), 100);
    // The square through the player's eyes as the muster is won: lit ground and walls, far from
    // the clear colour.
    testsupport::Picture square;
    ASSERT_TRUE(testsupport::ReadPng(run.UserFolder("Screenshots/ovs_hires_2560x1920_000.png"), square));
    ASSERT_EQ(square.width, 2560u);
    size_t shown = 0;
    for (uint32_t y = 0; y < square.height; y += 8)
        for (uint32_t x = 0; x < square.width; x += 8) {
            const uint8_t* p = square.At(x, y);
            if (std::max({p[0], p[1], p[2]}) > 24) ++shown;
        }
    EXPECT_GT(shown, size_t(square.width / 8) * (square.height / 8) / 10);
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
