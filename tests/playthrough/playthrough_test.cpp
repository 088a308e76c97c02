// The campaign played through the game executable, headless on the recording device (and again
// on EGL for its pictures), from an empty documents folder: the start screen, a new profile
// whose typed name holds characters a file name cannot, the main menu, a new campaign, its first
// level (the command ship) walked to its drop pod, the mission's end and score, the next level
// (Cinderholt) played through: the muster, the brood in the square fought with the carbine, the
// shaft's mouth (its key, its winch, the gate's lever), the run to the dropship, the mission's end
// and the campaign's score, and out of the game from the main menu. Every step waits for the
// screen or the state it needs, so the run is the same on a busy machine as on an idle one (the
// frames' clock and the fixed random seed do the rest).
#include "tests/playthrough/Playthrough.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/entry/ScreenshotBitmap.h"
#include "tests/support/PngPicture.h"
#include "tests/support/WavSamples.h"

using namespace playthrough;

TEST(PlaythroughTest, TheCampaignFromANewProfileThroughTheCommandShipAndCinderholtBackToTheMainMenu) {
    PlayRun run("playcampaign");
    const GameRun game = run.Play(WholeCampaignScript());
    ASSERT_EQ(game.exitCode, 0) << game.output;
    // Each screen reached and each objective's phase, in order, between the levels' stages.
    std::vector<std::string> stages = CommandShipStages();
    stages.insert(stages.end(), {
        "Input script: screen 6 at",
        "Level Level_CommandShip: ",  // its frames
        "Level Level_Cinderholt: loaded",
        "Input script: level Level_Cinderholt at",
        "Input script: screen 3 at",
        "Input script: objective Cinderholt_Objective_Muster main at",
        "Input script: away AIPlayer_0001 16 30 1.2 at",
        "Input script: near AIPlayer_0001 22 28 1.5 at",
        "Input script: objective Cinderholt_Objective_Muster success at",
        "Input script: objective Cinderholt_Objective_Brood main at",
        "Input script: hits 5 at",
        "Input script: kills BabyPlasma 1 at",
        "Input script: objective Cinderholt_Objective_Brood success at",
        "Input script: objective Cinderholt_Objective_ShaftMouth main at",
        "Input script: switch Cinderholt_GateLever on at",
        "Input script: objective Cinderholt_Objective_ShaftMouth success at",
        "Input script: objective Cinderholt_Objective_Dropship main at",
        "Input script: objective Cinderholt_Objective_Dropship success at",
        "Input script: kills BabyPlasma 0 at",
        "Input script: screen 29 at",
        "Input script: screen 6 at",
        "Level Level_Cinderholt: ",
        "Input script: level Level_UserInterface at",
        "Input script: screen 7 at",
        "Shut-down",
    });
    const std::vector<size_t> at = InOrder(game.output, stages);
    for (size_t i = 0; i < stages.size(); ++i)
        EXPECT_NE(at[i], std::string::npos) << stages[i] << "\n" << game.output;
    EXPECT_EQ(game.output.find("Input script: stopped"), std::string::npos) << game.output;
    // The fight: the rounds fired and those that struck, as the wait for the fifth hit said them.
    std::smatch rounds;
    ASSERT_TRUE(std::regex_search(game.output, rounds,
                                  std::regex("hits 5 at [0-9]+ ms \\(([0-9]+) rounds fired, ([0-9]+) hits\\)")))
        << game.output;
    EXPECT_GE(std::stoi(rounds[2]), 5);
    EXPECT_GT(std::stoi(rounds[1]), std::stoi(rounds[2]));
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
    // The campaign's score and its bugs: Cinderholt's score booked (the command ship books none),
    // and as many bugs as the player's kills the register said kind by kind.
    std::smatch said, total, bugs;
    ASSERT_TRUE(std::regex_search(game.output, said, std::regex("kills BabyPlasma 0 at [0-9]+ ms \\(kills:([^)]*)\\)")))
        << game.output;
    int kills = 0;
    const std::string counted = said[1];
    const std::regex kindAndCount("[A-Za-z]+ ([0-9]+)");
    for (std::sregex_iterator it(counted.begin(), counted.end(), kindAndCount), end; it != end; ++it)
        kills += std::stoi((*it)[1]);
    ASSERT_TRUE(std::regex_search(profile, total, std::regex("TotalCampaignScore: \\{ \"([0-9]+)\" \\}"))) << profile;
    EXPECT_GT(std::stoi(total[1]), 0) << profile;
    ASSERT_TRUE(std::regex_search(profile, bugs, std::regex("TotalCampaignBugsKilled: \\{ \"([0-9]+)\" \\}"))) << profile;
    EXPECT_EQ(std::stoi(bugs[1]), kills) << profile;
    // Each level the campaign entered wrote its level-start save.
    EXPECT_EQ(run.Files("Saves"),
              (std::vector<std::string>{"Cinderholt 001.SAV", "The Vessmere 001.SAV"}))
        << game.output;

    // The capture, placed by the waits' times (the mix starts a little before the script's
    // clock: the start-up before the script is read). The deck makes no sound but the carbine's
    // shot, heard as it is fired and gone a second later; the menus' music plays at the main
    // menu; Cinderholt sounds from its first moments of play.
    const std::vector<int16_t> mix = testsupport::WavSamples(run.Capture());
    ASSERT_GT(mix.size(), 2u * kMixRate * 30) << game.output;
    const double shot =
        WaitTime(game.output, "objective CommandShip_Objective_DropPod main") + 0.1 + kMixLead;
    // The capture's lead over the script's clock is not the same in every run (it takes the
    // start-up's frames before the script is read): the quiet before the shot is looked for
    // half a second off, so that a lead a few frames longer still finds it quiet.
    EXPECT_LT(Loudness(mix, shot - 1.0, 0.5), 50.0);
    EXPECT_GT(Loudness(mix, shot, 0.5), 1000.0);
    EXPECT_LT(Loudness(mix, shot + 1.5, 1.5), 50.0);
    const double menu = WaitTime(game.output, "screen 7") + kMixLead;
    EXPECT_GT(ToneAmplitude(mix, menu, 0.5, kMenuMusicHertz), 150.0);
    const size_t square = game.output.find("Input script: level Level_Cinderholt at");
    ASSERT_NE(square, std::string::npos);
    const double play = WaitTime(game.output.substr(square), "playing") + kMixLead;
    EXPECT_GT(Loudness(mix, play + 0.5, 2.0), 1000.0);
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
    const auto stand_in = [](uint8_t r, uint8_t g, uint8_t b) {
        return r > 200 && b > 200 && g < 60;
    };
    // The main menu: its column of buttons' texts lit on the dark panel, nothing either side. The
    // backdrop movie's slow cycle of dark colours reaches 78 in its blue at its brightest, at
    // whatever frame the decoder is when the picture is taken: text is told from it by being
    // brighter than that.
    const auto text = [](uint8_t r, uint8_t g, uint8_t b) { return std::max({r, g, b}) > 110; };
    const Bitmap menu = Bitmap::Read(run.UserFolder("Screenshots/screenshot_00000.bmp"));
    ASSERT_EQ(menu.width, 640u) << game.output;
    EXPECT_GT(menu.Count(400, 240, 624, 440, text), 1000);
    EXPECT_EQ(menu.Count(100, 240, 300, 440, text), 0);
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
    ASSERT_TRUE(
        testsupport::ReadPng(run.UserFolder("Screenshots/ovs_hires_2560x1920_000.png"), square));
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
        {"switch Vessmere_Nobody on", "(wait switch Vessmere_Nobody on): there is no switch Vessmere_Nobody"},
        {"kills Quarrelwing 1", "(wait kills Quarrelwing 1): \"kills\" takes a kind of bug and a number"},
        {"past Vessmere_Nobody 0 0 90",
         "(wait past Vessmere_Nobody 0 0 90): there is no placed object Vessmere_Nobody"},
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
