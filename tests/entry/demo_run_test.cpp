// The demonstration build ("-d") through the program, played by an input script: its start
// screen, its main menu's play, the difficulty screen's easy, the demonstration's level behind
// its briefing, the pause menu's exit back to the demonstration's main menu, and its exit
// question. The run plays the installation's demonstration level as it is shipped.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/entry/GameProcess.h"
#include "tests/entry/InputScript.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr const char* kDemoLevel = "Level_Redoubt29_Demo";
constexpr int kReturn = 28, kEscape = 1;
constexpr float kMenuX = 512.0f, kDialogY = 315.0f, kYesX = 487.0f;

int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

}  // namespace

TEST(DemoRunTest, PlayTheDemonstrationPauseExitToItsMenuAndLeave) {
    SampleDataCopy data("demorundata", SampleDataCopy::From::kCompiled);
    TempFolder home("demorun");
    InputScript script;
    for (int i = 1; i <= 5; ++i) script.Key(300 * i, kReturn);  // the start-up movies
    script.Key(4000, kReturn)                   // the start screen, before its five seconds
        .ClickAt(5500, kMenuX, 250.0f)          // play the demonstration
        .ClickAt(7000, kMenuX, 250.0f)          // easy
        .ClickAt(13000, 293.0f, 645.0f)         // the briefing's start
        .Key(20000, kEscape)                    // the pause menu
        .ClickAt(21500, kMenuX, 355.0f)         // exit level
        .ClickAt(27000, kMenuX, 320.0f)         // the demonstration's main menu: exit
        .ClickAt(28500, kYesX, kDialogY)        // yes
        .Line(60000, "keyboard 57 press");      // long after the game has gone
    const GameRun run = RunScriptedGame(data.Path(), home.Path(), script.Text(), {"-d"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(std::string("Level ") + kDemoLevel + ": loaded"), std::string::npos) << run.output;
    // The menus' level before the demonstration's and again after it; then the exit, well
    // before the script's end.
    EXPECT_EQ(Count(run.output, "Level Level_UserInterface: loaded"), 2) << run.output;
    const size_t demo = run.output.find(std::string("Level ") + kDemoLevel + ": loaded");
    EXPECT_NE(run.output.find("Level Level_UserInterface: loaded", demo), std::string::npos) << run.output;
    std::smatch frames;
    const std::string after = demo == std::string::npos ? std::string() : run.output.substr(demo);
    ASSERT_TRUE(std::regex_search(after, frames, std::regex("Level Level_UserInterface: ([0-9]+) frames")))
        << run.output;
    EXPECT_LT(std::stoi(frames[1]), 20 * 60) << run.output;
    EXPECT_NE(run.output.find("Shut-down"), std::string::npos) << run.output;
}
