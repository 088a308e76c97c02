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

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <initializer_list>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/entry/ScreenshotBitmap.h"
#include "tests/support/PngPicture.h"
#include "tests/support/WavSamples.h"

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

// The mix: 44,100 Hz stereo. The capture runs ahead of the script's clock by about this much
// (seconds).
constexpr int kMixRate = 44100;
constexpr double kMixLead = 0.28;
// The menus' music's low voice.
constexpr double kMenuMusicHertz = 196.0;

// The script's clock when the wait for `condition` was met, in seconds (-1000 when never).
double WaitTime(const std::string& output, const std::string& condition) {
    std::smatch at;
    if (!std::regex_search(output, at,
                           std::regex("Input script: " + condition + " at ([0-9]+) ms")))
        return -1000.0;
    return std::stod(at[1]) / 1000.0;
}

// The left channel's loudness (root mean square) over a stretch of the mix, from `start` seconds.
double Loudness(const std::vector<int16_t>& mix, double start, double seconds) {
    const size_t first = size_t(std::max(0.0, start) * kMixRate),
                 frames = size_t(seconds * kMixRate);
    double power = 0.0;
    for (size_t i = first; i < first + frames && 2 * i < mix.size(); ++i)
        power += double(mix[2 * i]) * mix[2 * i];
    return std::sqrt(power / double(frames));
}

// The amplitude of one frequency in a stretch of the left channel.
double ToneAmplitude(const std::vector<int16_t>& mix, double start, double seconds, double hertz) {
    const size_t first = size_t(std::max(0.0, start) * kMixRate),
                 frames = size_t(seconds * kMixRate);
    std::complex<double> sum;
    for (size_t i = 0; i < frames && 2 * (first + i) < mix.size(); ++i)
        sum += double(mix[2 * (first + i)]) *
               std::polar(1.0, -2.0 * 3.14159265358979323846 * hertz * double(i) / kMixRate);
    return 2.0 * std::abs(sum) / double(frames);
}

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
Script& ToTheMusterWon(Script& script) {
    NewProfileToMainMenu(script, TypeUnsafeName).Pause(300).Key(kScreenshot);
    NewCampaign(script)
        .Wait("level Level_CommandShip")
        .WaitScreen(kBriefing)
        .Pause(300)
        .Key(kScreenshot);
    script.Click(kBriefingStartX, kBriefingStartY).Wait("playing");
    // One shot of the carbine on the silent deck, as the walk begins.
    script.Wait("objective CommandShip_Objective_DropPod main").Line("mouse 0 press").Pause(50);
    script.Line("mouse 0 release").Pause(50);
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
    return script.Pause(50)
        .Wait("objective Cinderholt_Objective_Muster success")
        .Key(kScreenshot)
        .Pause(500);
}

Script CampaignScript() {
    Script script;
    return QuitFromPlay(ToTheMusterWon(script));
}

// The player's turn and tilt for a mouse's movement: a count turns the view by a thousandth of a
// half turn (the default sensitivity), a positive one to the right (the heading grows) and down.
constexpr double kCountsPerDegree = 1000.0 / 180.0;
std::string TurnBy(double degrees) {
    return "mouse x " + std::to_string(int(std::lround(degrees * kCountsPerDegree)));
}
std::string TiltBy(double degrees) {
    return "mouse y " + std::to_string(int(std::lround(degrees * kCountsPerDegree)));
}

// The player walked across the ground by the script's own reckoning: it turns from the heading it
// faces towards the next point (as seen from the last point it was sent to), walks, and lets go of
// the key as it passes the line square to its way a stride's stopping distance short of the
// point, so that it comes to rest there however far to either side of its way it has drifted.
class Walk {
public:
    // Where the player stops after the key is let go: about a metre further on.
    static constexpr double kStoppingDistance = 1.05;

    Walk(Script& script, double x, double z, double heading)
        : m_Script(script), m_X(x), m_Z(z), m_Heading(heading) {}

    Walk& Face(double x, double z) {
        const double heading = std::atan2(x - m_X, z - m_Z) * 180.0 / kPi;
        const double turn = std::remainder(heading - m_Heading, 360.0);
        m_Script.Line(TurnBy(turn)).Pause(100);
        m_Heading = heading;
        return *this;
    }
    Walk& To(double x, double z) {
        Face(x, z);
        const double along = std::hypot(x - m_X, z - m_Z);
        const double k = along > kStoppingDistance ? (along - kStoppingDistance) / along : 0.0;
        const double lineX = m_X + (x - m_X) * k, lineZ = m_Z + (z - m_Z) * k;
        m_Script.Line("keyboard " + std::to_string(kForward) + " press").Pause(50);
        m_Script.Wait("past AIPlayer_0001 " + Number(lineX) + " " + Number(lineZ) + " " +
                      Number(m_Heading));
        m_Script.Line("keyboard " + std::to_string(kForward) + " release").Pause(400);
        m_X = x;
        m_Z = z;
        return *this;
    }
    Walk& Through(std::initializer_list<std::pair<double, double>> points) {
        for (const auto& [x, z] : points) To(x, z);
        return *this;
    }
    Script& Done() { return m_Script; }

private:
    static constexpr double kPi = 3.14159265358979323846;
    static std::string Number(double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", value);
        return text;
    }
    Script& m_Script;
    double m_X, m_Z, m_Heading;
};

constexpr int kUse = 18;

// The brood in the square, from where the muster left the player (beside the well, facing along
// +x, the view tilted 30 degrees down since the drop): the bugs climb from a crack north-west of
// the well; the player steps back west of the supply crate and walks up to eight paces short of it, faces it with the view tilted to its
// foot and fires until its rounds have struck five times and killed a bug, then turns to the
// bellows and fires until they are wrecked and the objective is won.
Script& TheBroodInTheSquare(Script& script) {
    script.Wait("objective Cinderholt_Objective_Brood main");
    Walk walk(script, 21.52, 27.82, 90.0);
    walk.Through({{18.5, 27.8}, {16, 36}}).Face(13.5, 43.5);
    script.Line(TiltBy(-21.6)).Pause(300);
    script.Line("mouse 0 press").Pause(100).Wait("hits 5").Wait("kills BabyPlasma 1");
    script.Line("mouse 0 release").Pause(500);
    walk.Face(12, 38);
    script.Pause(200).Line("mouse 0 press").Pause(100);
    return script.Wait("objective Cinderholt_Objective_Brood success within 150000")
        .Line("mouse 0 release")
        .Pause(500);
}

// The shaft's mouth, from the brood's end north-west of the well (facing the bellows): along the soldiers' lane to the cage key at its end, the winch beside it worked;
// back across the square and out to the gate, north of the gun beside it and round the gate's
// north post to the lever behind the leaf, faced square and thrown. The objective is won once the launcher's strike has been waited for.
Script& TheShaftMouth(Script& script) {
    script.Wait("objective Cinderholt_Objective_ShaftMouth main");
    Walk walk(script, 16, 36, std::atan2(12.0 - 16.0, 38.0 - 36.0) * 180.0 / 3.14159265358979323846);
    walk.Through({{18, 26}, {27, 25.5}, {44, 34}, {58, 35}, {61, 36.5}});
    script.Key(kUse).Pause(500).Key(kUse).Pause(1000);
    walk.Through({{44, 33}, {27, 24}, {14, 18}, {-24, 17.5}, {-33.5, 17.5}, {-33.5, 9.5}, {-31.2, 9.5}})
        .Face(0, 9.5);
    script.Pause(300).Key(kUse).Pause(100).Wait("switch Cinderholt_GateLever on within 3000");
    script.Wait("objective Cinderholt_Objective_ShaftMouth success within 200000");
    // The dropship: from the gate back across the square and the lane's end to the meeting point
    // east of the trench.
    script.Wait("objective Cinderholt_Objective_Dropship main within 60000");
    walk.Through({{-33.5, 17.5}, {-24, 17.5}, {14, 18}, {40, 24}, {84, 31}});
    script.Wait("objective Cinderholt_Objective_Dropship success within 120000");
    // The level's kills by the player, kind by kind, said as the mission is won.
    return script.Wait("kills BabyPlasma 0");
}

// The mission's end, its continue, the campaign's score (the last level of the campaign: its way
// back is the main menu's button) and out of the game from the main menu.
Script& FromTheMissionEndOut(Script& script) {
    script.WaitScreen(kMissionEnd).Pause(300).Click(kMissionEndContinueX, kMissionEndContinueY);
    script.WaitScreen(kCampaignScore).Pause(1500).Click(kScoreMainMenuX, kNextMissionY);
    script.Wait("level Level_UserInterface").WaitScreen(kMainMenu).Click(kMenuX, kExitRow);
    return script.Wait("dialog").Click(kYesX, kDialogY);
}

Script WholeCampaignScript() {
    Script script;
    return FromTheMissionEndOut(TheShaftMouth(TheBroodInTheSquare(ToTheMusterWon(script))));
}

}  // namespace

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
