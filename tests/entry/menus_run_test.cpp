// The save, load, extras and credits screens through the program on EGL, played by input
// scripts from the sample level: Escape, a save typed as "CHECKPOINT", out to the main menu, the
// campaign continued from the load screen (the save listed with the paused game's picture) and
// the level restored from it; with "-devuser" the extras' code opening every extra and the
// picture shown full screen until Return; and the credits' pictures cross-fading half-way, then
// the main menu again. Each picture is the game's own F12 screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/entry/GameProcess.h"
#include "tests/entry/InputScript.h"
#include "tests/entry/ScreenshotBitmap.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMenusRunEscape = 1, kMenusRunReturn = 28, kScreenshotKey = 88;

using entrytest::Bitmap;

// Pixels of a rectangle brighter than the panels' dark, and nearly white (the texts).
int Lit(const Bitmap& shot, float left, float top, float right, float bottom) {
    return shot.Count(left, top, right, bottom, [](uint8_t r, uint8_t g, uint8_t b) { return std::max({r, g, b}) > 30; });
}
int White(const Bitmap& shot, float left, float top, float right, float bottom) {
    return shot.Count(left, top, right, bottom, [](uint8_t r, uint8_t g, uint8_t b) { return std::min({r, g, b}) > 150; });
}
// The colour at the point, as numbers.
void Colour(const Bitmap& shot, float x, float y, int& r, int& g, int& b) {
    uint8_t r8, g8, b8;
    shot.At(x, y, r8, g8, b8);
    r = r8, g = g8, b = b8;
}

bool InCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

// Scan codes of the letters typed.
std::vector<int> Letters(const std::string& word) {
    static const std::string kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int kFirst[] = {16, 30, 44};
    std::vector<int> codes;
    for (char c : word)
        for (int row = 0; row < 3; ++row)
            if (const size_t at = kRows[row].find(c); at != std::string::npos) codes.push_back(kFirst[row] + int(at));
    return codes;
}

// The places the scripts choose, in interface units. The menus' columns stand at x 512, 35
// apart from 250; a dialog of one line has its buttons 35 under the line at 280, yes 25 left of
// the middle. The save and load lists are centred on 314.5 across (150 to 479) with their
// bottoms at 448 (12 rows) and 528 (16 rows); under them the lines of the second font (24
// units: 0.75 of its 32-unit cell).
constexpr float kMenusRunMenuX = 512.0f, kMenusRunDialogY = 315.0f, kMenusRunYesX = 487.0f;
constexpr float kMenusRunListX = 314.5f;
constexpr float kNameFieldY = 448.0f + 24.0f + 36.0f, kSaveY = kNameFieldY + 48.0f;
constexpr float kMenusRunLoadY = 528.0f + 24.0f;

class MenusRunTest : public ::testing::Test {
protected:
    GameRun Run(const InputScript& script, std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), {"-l", "Level_Cinderholt"});
        return RunScriptedGame(m_Data.Path(), m_Home.Path(), script.Text(), arguments, {{"TOLVENAR_GFX", "egl"}});
    }
    std::string Screenshot(int number) const {
        char name[32];
        std::snprintf(name, sizeof name, "screenshot_%05d.bmp", number);
        return m_Home.Path() + "/Documents/Tolvenar/OVS/Screenshots/" + name;
    }
    // From the sample level's briefing to the main menu: start, Escape, the pause screen's exit
    // and yes; the menus' level is loaded and its main menu shown by 9 s.
    static InputScript& ToMainMenu(InputScript& script) {
        return script.ClickAt(1500, 293.0f, 645.0f)
            .Key(3000, kMenusRunEscape)
            .ClickAt(4000, kMenusRunMenuX, 425.0f)
            .ClickAt(5000, kMenusRunYesX, kMenusRunDialogY);
    }
    static void Type(InputScript& script, int at, const std::string& word) {
        for (int code : Letters(word)) {
            script.Key(at, code);
            at += 100;
        }
    }
    // The sample level's opening ends the mission, won, five seconds into play (in a campaign
    // the mission end follows, in level attack the run's results).
    void WinFiveSecondsIn() {
        m_Data.AppendToOpeningList("Cinderholt_TestEnd");
        const fs::path objects = fs::path(m_Data.Path()) / "OV/Level_Cinderholt/Scripts/Level_Cinderholt.instancesstatic";
        std::ofstream(objects, std::ios::binary | std::ios::app)
            << "\nclass_AIA_LaunchMenu:\n{\n\t__GUID: { \"Cinderholt_TestEnd\" }\n\tDelay_Min: { \"5.0\" }\n"
               "\tMenuName: { \"GameOverSuccess Menu\" }\n}\n";
    }
    std::string Profile() const {
        const fs::path folder = m_Home.Path() + "/Documents/Tolvenar/OVS/Profiles";
        if (fs::is_directory(folder))
            for (const auto& entry : fs::directory_iterator(folder)) {
                std::ifstream in(entry.path(), std::ios::binary);
                return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            }
        return std::string();
    }
    bool Skip(const GameRun& run) const { return run.output.find("Graphics: ") != std::string::npos && !InCi(); }

    TempFolder m_Home{"menusrun"};
    SampleDataCopy m_Data{"menusrundata", SampleDataCopy::From::kCompiled};
};

}  // namespace

TEST_F(MenusRunTest, ASaveMadeFromThePauseScreenIsListedWithItsPictureAndLoadsTheLevelFromIt) {
    InputScript script;
    // The level's opening camera holds the view for its first seconds, when nothing can be
    // saved: the pause screen is opened once the player's own view shows.
    script.ClickAt(1500, 293.0f, 645.0f)    // the briefing's start
        .Key(12000, kMenusRunEscape)                // the pause screen
        .ClickAt(13000, kMenusRunMenuX, 285.0f)     // save game
        .ClickAt(14500, kMenusRunListX, kNameFieldY);
    Type(script, 15000, "CHECKPOINT");
    script.Key(16200, kMenusRunReturn)
        .ClickAt(16600, kMenusRunListX, kSaveY)     // save
        .ClickAt(17600, kMenusRunMenuX, kMenusRunDialogY)   // the notice's continue: back to the pause screen
        .ClickAt(19000, kMenusRunMenuX, 425.0f)     // exit
        .ClickAt(20000, kMenusRunYesX, kMenusRunDialogY)    // yes: the menus' level and the main menu
        .ClickAt(24000, kMenusRunMenuX, 250.0f)     // single player
        .ClickAt(25500, kMenusRunMenuX, 285.0f)     // continue campaign: the load screen
        .Key(27000, kScreenshotKey)
        .ClickAt(27500, kMenusRunListX, kMenusRunLoadY)     // load
        // The restore is said as the level loads: once it runs, nothing more is looked at.
        .Line(27800, "wait level Level_Cinderholt")
        .Key(28000, kMenusRunEscape);
    const GameRun run = Run(script);
    if (Skip(run)) GTEST_SKIP() << "no OpenGL on EGL here: " << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const fs::path saves = m_Home.Path() + "/Documents/Tolvenar/OVS/Saves";
    EXPECT_TRUE(fs::exists(saves / "CHECKPOINT.SAV")) << run.output;
    EXPECT_TRUE(fs::exists(saves / "CHECKPOINT.DDS")) << run.output;
    // The menus' level came between, then the sample level again from the save.
    const size_t menus = run.output.find("Level Level_UserInterface: loaded");
    const size_t restored = run.output.find("Level Level_Cinderholt: restored from the saved game \"CHECKPOINT\"");
    ASSERT_NE(menus, std::string::npos) << run.output;
    ASSERT_NE(restored, std::string::npos) << run.output;
    EXPECT_LT(menus, restored);
    // The load screen: the save's own picture (the paused level, lit in places) where the
    // panel beside it is dark.
    const Bitmap load = Bitmap::Read(Screenshot(0));
    ASSERT_EQ(load.width, 640u) << run.output;
    EXPECT_GT(Lit(load, 575, 232, 815, 408), 600) << run.output;
    EXPECT_LT(Lit(load, 830, 232, 872, 408), 150) << run.output;
    // Its row, the save's name, in the list.
    EXPECT_GT(Lit(load, 150, 205, 400, 222), 30) << run.output;
}

TEST_F(MenusRunTest, WithTheDeveloperOptionTheCodeOpensEveryExtraAndAPictureFillsTheScreenUntilReturn) {
    InputScript script;
    ToMainMenu(script).ClickAt(9000, kMenusRunMenuX, 355.0f)   // extras
        .ClickAt(10500, 716.8f, 230.2f);               // the code field
    Type(script, 11000, "FROSTWILDY");
    script.Key(12200, kMenusRunReturn)
        .ClickAt(12800, 284.4f, 583.2f)                // view the first row's picture
        .Key(14000, kScreenshotKey)
        .Key(14500, kMenusRunReturn)
        .Key(15500, kScreenshotKey);
    const GameRun run = Run(script, {"-devuser"});
    if (Skip(run)) GTEST_SKIP() << "no OpenGL on EGL here: " << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Bitmap picture = Bitmap::Read(Screenshot(0)), list = Bitmap::Read(Screenshot(1));
    ASSERT_EQ(picture.width, 640u) << run.output;
    ASSERT_EQ(list.width, 640u) << run.output;
    // The sketch over the whole screen: its blue sky at the top, light everywhere.
    int r, g, b;
    Colour(picture, 512, 40, r, g, b);
    EXPECT_GT(b, r + 30) << run.output;
    EXPECT_GT(Lit(picture, 0, 0, 1024, 768), 640 * 480 * 9 / 10) << run.output;
    // Back to the list: its three rows' texts in the list's panel.
    EXPECT_GT(Lit(list, 150, 220, 380, 280), 1000) << run.output;
}

TEST_F(MenusRunTest, TheCreditsCrossFadeTheirPicturesAndTheMainMenuFollows) {
    InputScript script;
    // Entered at 9 s: the first card fades in over 4 s and shows for 10, then fades into the
    // second over 4 (half-way 2 s in), which then shows for 10.
    ToMainMenu(script)
        .ClickAt(9000, kMenusRunMenuX, 390.0f)
        .Key(20000, kScreenshotKey)
        .Key(25250, kScreenshotKey)
        .Key(30000, kScreenshotKey)
        .Key(30500, kMenusRunReturn)
        .Key(32500, kScreenshotKey);
    const GameRun run = Run(script);
    if (Skip(run)) GTEST_SKIP() << "no OpenGL on EGL here: " << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Bitmap first = Bitmap::Read(Screenshot(0)), half = Bitmap::Read(Screenshot(1)),
                 second = Bitmap::Read(Screenshot(2)), menu = Bitmap::Read(Screenshot(3));
    for (const Bitmap* shot : {&first, &half, &second, &menu}) ASSERT_EQ(shot->width, 640u) << run.output;
    // The top of the sky: the dawn card's, the noon card's, and half-way something of both (a
    // quarter of the first under half of the second), unlike either.
    int r1, g1, b1, r, g, b, r2, g2, b2;
    Colour(first, 512, 2, r1, g1, b1);
    Colour(half, 512, 2, r, g, b);
    Colour(second, 512, 2, r2, g2, b2);
    EXPECT_GT(b2, b1 + 40) << run.output;
    EXPECT_NEAR(b, b1 / 4 + b2 / 2, 12) << run.output;
    EXPECT_NEAR(g, g1 / 4 + g2 / 2, 12) << run.output;
    EXPECT_GT(std::abs(b - b1) + std::abs(g - g1), 12) << run.output;
    EXPECT_GT(std::abs(b - b2) + std::abs(g - g2), 40) << run.output;
    // The main menu's column of buttons again.
    EXPECT_GT(Lit(menu, 440, 240, 584, 260), 300) << run.output;
}

TEST_F(MenusRunTest, ALevelAttackRunOfTheWonLevelRevealsItsResultsBooksTheBestAndReturnsToTheList) {
    WinFiveSecondsIn();
    InputScript script;
    script.ClickAt(1500, 293.0f, 645.0f)      // the briefing's start; won five seconds in
        .ClickAt(15000, 722.5f, 550.0f)       // the mission end's continue
        .ClickAt(17500, 840.0f, 614.4f)       // the campaign score's next mission: the main menu
        .ClickAt(22000, kMenusRunMenuX, 250.0f)       // single player
        .ClickAt(23500, kMenusRunMenuX, 355.0f)       // level attack (under the extra levels): Cinderholt, opened by the win
        .ClickAt(25000, 315.0f, 570.0f)       // load level
        .ClickAt(26500, kMenusRunMenuX, 320.0f)       // hard
        .ClickAt(30000, 293.0f, 645.0f);      // the briefing's start; won five seconds in
    // The results open; each Return reveals a line.
    for (int at = 38000; at < 41000; at += 300) script.Key(at, kMenusRunReturn);
    script.Key(41500, kScreenshotKey)
        .ClickAt(42000, 880.0f, 622.0f)       // continue
        .Key(47000, kScreenshotKey);
    const GameRun run = Run(script);
    if (Skip(run)) GTEST_SKIP() << "no OpenGL on EGL here: " << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string profile = Profile();
    std::smatch best;
    // Cinderholt's record (the command ship's comes first).
    const size_t record = profile.find("LevelName: { \"Level_Cinderholt\" }");
    ASSERT_NE(record, std::string::npos) << profile;
    const std::string cinderholt = profile.substr(record);
    ASSERT_TRUE(std::regex_search(cinderholt, best, std::regex("LevelAttackBestScore: \\{ \"(-?[0-9]+)\" \\}")))
        << profile;
    EXPECT_GT(std::stoi(best[1]), 0) << profile << run.output;
    // The extra of Cinderholt's level attack on hard.
    EXPECT_TRUE(std::regex_search(profile, std::regex("UnlockedItemIDs: \\{ \\[ [^\\]]*\"103\""))) << profile;
    const Bitmap results = Bitmap::Read(Screenshot(0)), list = Bitmap::Read(Screenshot(1));
    ASSERT_EQ(results.width, 640u) << run.output;
    ASSERT_EQ(list.width, 640u) << run.output;
    // The total score's line, the last revealed, under its label.
    EXPECT_GT(White(results, 532, 460, 620, 480), 20) << run.output;
    EXPECT_EQ(White(results, 650, 460, 740, 480), 0) << run.output;
    // The level-attack list again, its row and the level's new best score under the picture.
    EXPECT_GT(Lit(list, 170, 205, 420, 222), 30) << run.output;
    EXPECT_GT(White(list, 640, 450, 750, 475), 10) << run.output;
}
