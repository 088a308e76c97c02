// The front end through the program, played by input scripts from an empty documents folder:
// the start screen, a new profile typed in, the main menu, a new campaign at normal difficulty,
// its intro and the first campaign level's loading and briefing; then a second run that leaves
// the main menu by its exit question.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/entry/GameProcess.h"
#include "tests/entry/InputScript.h"
#include "tests/entry/ScreenshotBitmap.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"
#include "ui/screens/UIScreenBriefing.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFirstCampaignLevel = "Level_CommandShip";

using FrontEndRunScript = InputScript;

// The five start-up movies, each skipped by Return.
FrontEndRunScript& SkipStartUpMovies(FrontEndRunScript& script) {
    for (int i = 1; i <= 5; ++i) script.Key(300 * i, 28);
    return script;
}

class FrontEndRunTest : public ::testing::Test {
protected:
    GameRun Run(const FrontEndRunScript& script) { return RunScriptedGame(m_Data.Path(), m_Home.Path(), script.Text(), {}); }
    std::string Documents() const { return m_Home.Path() + "/Documents"; }
    std::string UserFolder(const char* name) const { return Documents() + "/Tolvenar/OVS/" + name; }
    std::vector<std::string> Files(const char* folder) const {
        std::vector<std::string> names;
        if (fs::is_directory(UserFolder(folder)))
            for (const auto& entry : fs::directory_iterator(UserFolder(folder))) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder m_Home{"frontendrun"};
    SampleDataCopy m_Data{"frontenddata", SampleDataCopy::From::kCompiled};
};

// The places of the buttons the scripts choose, in interface units.
constexpr float kFrontEndRunMenuX = 512.0f;
constexpr float kFirstMenuRow = 250.0f, kSecondMenuRow = 285.0f;
// The profile list's buttons: centred under the list (170 to 459 across, bottom 448), the
// first two lines of the second font below it, each further one a line and a half lower (a
// line: 0.75 of the font's 32-unit cell).
constexpr float kListMiddle = 314.5f, kNewButtonY = 448.0f + 2 * 24.0f + 1.5f * 24.0f;
// A dialog of one line: its buttons 35 units under the line at 280.
constexpr float kDialogButtonY = 315.0f;

// From an empty documents folder to the first campaign level's briefing: the start screen, a
// new profile "KESTREL", its notice, single player, new campaign and normal by 14 s; then the
// intro plays out and the level loads, its briefing waiting for the player from about 25 s.
FrontEndRunScript& ToFirstBriefing(FrontEndRunScript& script) {
    SkipStartUpMovies(script)
        .Key(4000, 28)                                  // the start screen
        .ClickAt(5000, kListMiddle, kNewButtonY)        // new profile
        .ClickAt(6500, 300.0f, 230.0f);                 // the name field
    int at = 7000;
    for (int code : {37, 18, 31, 20, 19, 18, 38}) {     // K E S T R E L
        script.Key(at, code);
        at += 100;
    }
    script.Key(8000, 28)                                // the name typed
        .ClickAt(8300, 440.0f, 270.0f)                  // create
        .ClickAt(9500, kFrontEndRunMenuX, kDialogButtonY)          // the notice's continue
        .ClickAt(11000, kFrontEndRunMenuX, kFirstMenuRow)          // the main menu's single player
        .ClickAt(12500, kFrontEndRunMenuX, kFirstMenuRow)          // new campaign
        .ClickAt(14000, kFrontEndRunMenuX, kSecondMenuRow);        // normal
    return script;
}

}  // namespace

TEST_F(FrontEndRunTest, ANewProfileAndANewCampaignLeadToTheFirstLevelsBriefing) {
    FrontEndRunScript script;
    ToFirstBriefing(script)
        // The intro plays out, the level loads and its briefing waits for the player.
        .Line(26000, "keyboard 57 press")
        .Line(26050, "keyboard 57 release");
    const GameRun run = Run(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(std::string("Level ") + kFirstCampaignLevel + ": loaded"), std::string::npos)
        << run.output;
    EXPECT_EQ(Files("Profiles"), (std::vector<std::string>{"KESTREL"})) << run.output;
    // The campaign's first save: the level's name and the first free number.
    EXPECT_EQ(Files("Saves"), (std::vector<std::string>{"The Vessmere 001.SAV"})) << run.output;
}

TEST_F(FrontEndRunTest, TheMainMenuLeavesTheGameByExitAndYes) {
    FrontEndRunScript script;
    SkipStartUpMovies(script)
        .Key(4000, 28)                                   // the start screen
        .ClickAt(5000, kListMiddle, kNewButtonY)         // new profile
        .ClickAt(6500, 300.0f, 230.0f);
    int at = 7000;
    for (int code : {25, 18, 38, 38, 30}) {              // P E L L A
        script.Key(at, code);
        at += 100;
    }
    script.Key(8000, 28)
        .ClickAt(8300, 440.0f, 270.0f)                   // create
        .ClickAt(9500, kFrontEndRunMenuX, kDialogButtonY)           // continue
        .ClickAt(11000, kFrontEndRunMenuX, 425.0f)                  // exit
        .ClickAt(12500, kFrontEndRunMenuX - 25.0f, kDialogButtonY)  // yes
        // Long after the game has gone.
        .Line(60000, "keyboard 57 press");
    const GameRun run = Run(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Shut-down"), std::string::npos) << run.output;
    EXPECT_EQ(Files("Profiles"), (std::vector<std::string>{"PELLA"})) << run.output;
    // The run ended by the exit, not by its script: the menus' level played fewer frames than
    // the script's minute holds (60 a second), and no other level was started.
    std::smatch frames;
    ASSERT_TRUE(std::regex_search(run.output, frames, std::regex("Level Level_UserInterface: ([0-9]+) frames")))
        << run.output;
    EXPECT_LT(std::stoi(frames[1]), 20 * 60) << run.output;
    EXPECT_EQ(run.output.find(std::string("Level ") + kFirstCampaignLevel), std::string::npos) << run.output;
}

// The same way on EGL, the briefing pictured as it waits: its orders' text at the upper left, the
// objectives beside them, the level's name over the start button at the lower left.
TEST_F(FrontEndRunTest, OnEglTheFirstLevelsBriefingShowsItsOrdersObjectivesAndStartButton) {
    FrontEndRunScript script;
    // The picture once the briefing is shown, however long the level takes to load.
    ToFirstBriefing(script)
        .Line(25000, "wait screen " + std::to_string(UIScreenBriefing::kScreenId))
        .Key(25500, 88)
        .Line(26500, "keyboard 57 press")
        .Line(26550, "keyboard 57 release");
    const GameRun run = RunScriptedGame(m_Data.Path(), m_Home.Path(), script.Text(), {}, {{"TOLVENAR_GFX", "egl"}});
    const char* ci = std::getenv("CI");
    if (run.output.find("Graphics: ") != std::string::npos && !(ci && std::string(ci) == "true"))
        GTEST_SKIP() << "no OpenGL on EGL here: " << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const entrytest::Bitmap shot = entrytest::Bitmap::Read(UserFolder("Screenshots") + "/screenshot_00000.bmp");
    ASSERT_EQ(shot.width, 640u) << run.output;
    const auto white = [](uint8_t r, uint8_t g, uint8_t b) { return std::min({r, g, b}) > 150; };
    const auto lit = [&](float left, float top, float right, float bottom) {
        return shot.Count(left, top, right, bottom, white);
    };
    EXPECT_GT(lit(75, 120, 480, 185), 100) << "the orders";
    EXPECT_GT(lit(570, 120, 770, 145), 30) << "the objectives";
    EXPECT_GT(lit(230, 600, 360, 625), 30) << "the level's name";
    EXPECT_GT(lit(190, 632, 390, 658), 30) << "the start button";
}
