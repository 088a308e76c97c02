// The menus through the program: on EGL, the pointer drawn where the input script's mouse moved
// it, the briefing's start button highlighted under it, the version line in the lower left
// corner, and a click that closes the interface so that the level plays; and the start-up
// movies before the menus' level, each skipped by Return.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/entry/GameProcess.h"
#include "tests/entry/InputScript.h"
#include "tests/entry/ScreenshotBitmap.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/SolidTga.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using entrytest::Bitmap;

bool UiRunWhite(uint8_t r, uint8_t g, uint8_t b) {
    return r > 245 && g > 245 && b > 245;
}
// The pointer's body, white scaled down with its black rim.
bool Bright(uint8_t r, uint8_t g, uint8_t b) {
    return r > 200 && g > 200 && b > 200;
}
bool UiRunLit(uint8_t r, uint8_t g, uint8_t b) {
    return std::max({r, g, b}) > 64;
}

bool UiRunInCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

class UIRunTest : public ::testing::Test {
protected:
    // The game at "-m lowres" with the arguments given, on that graphics device.
    GameRun Run(const std::vector<std::string>& arguments, const std::string& gfx, const std::string& script) {
        return RunScriptedGame(m_Data.Path(), m_Home.Path(), script, arguments, {{"TOLVENAR_GFX", gfx}});
    }
    std::string Screenshot(int number) const {
        char name[32];
        std::snprintf(name, sizeof name, "screenshot_%05d.bmp", number);
        return m_Home.Path() + "/Documents/Tolvenar/OVS/Screenshots/" + name;
    }

    TempFolder m_Home{"uirun"};
    SampleDataCopy m_Data{"uirundata", SampleDataCopy::From::kCompiled};
};

}  // namespace

TEST_F(UIRunTest, OnEglThePointerHighlightsTheStartButtonAndAClickPlaysTheLevel) {
    // At 640 x 480 and the default sensitivity a mouse count moves the pointer 0.625 units, from
    // the middle (512, 384): first to (700.125, 500.25) in an empty part of the briefing, then to
    // (293.25, 645.25) on the start button; F12 pictures each frame; a click on the button; F12
    // again once the level plays (its tiled picture). The briefing's picture and the level's are
    // black in this copy, so that the empty parts of the briefing are dark.
    for (const char* picture : {"levels/cinderholt_briefing.tga", "cinderholt_preview.tga"})
        std::ofstream(m_Data.Path() + "/ArtAssets/Globals/UserInterface/" + picture, std::ios::binary)
            << SolidTga(1024, 768, 0xFF000000);
    const std::string script =
        "600 mouse x 301\n600 mouse y 186\n"
        "1000 keyboard 88 press\n1050 keyboard 88 release\n"
        "1400 mouse x -651\n1400 mouse y 232\n"
        "1800 keyboard 88 press\n1850 keyboard 88 release\n"
        "2200 mouse 0 press\n2250 mouse 0 release\n"
        "4000 keyboard 88 press\n4050 keyboard 88 release\n";
    const GameRun run = Run({"-l", "Level_Cinderholt"}, "egl", script);
    if (run.output.find("Graphics: ") != std::string::npos && !UiRunInCi())
        GTEST_SKIP() << "no OpenGL on EGL here: " << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The level played after the click: its tiled picture, which only a running level takes.
    EXPECT_NE(run.output.find("Screenshot: "), std::string::npos) << run.output;

    const Bitmap aside = Bitmap::Read(Screenshot(0));
    const Bitmap onButton = Bitmap::Read(Screenshot(1));
    ASSERT_EQ(aside.width, 640u) << run.output;
    ASSERT_EQ(onButton.width, 640u) << run.output;
    // The pointer: white with a black rim below and right of its tip, nothing of it elsewhere.
    EXPECT_GT(aside.Count(700, 500, 716, 516, Bright), 15);
    EXPECT_EQ(aside.Count(740, 440, 840, 540, UiRunLit), 0);
    EXPECT_EQ(onButton.Count(700, 500, 716, 516, UiRunLit), 0);
    // The start button ("Start mission", centred on (293, 645)) in its normal colour aside, in
    // white under the pointer: its left part, where the pointer is not.
    const auto buttonWhite = [](const Bitmap& bitmap) { return bitmap.Count(190, 632, 280, 658, UiRunWhite); };
    EXPECT_GT(aside.Count(190, 632, 280, 658, UiRunLit), 20);
    EXPECT_EQ(buttonWhite(aside), 0);
    EXPECT_GT(buttonWhite(onButton), 20);
    // The version line, centred on (50, 680), in both.
    for (const Bitmap* bitmap : {&aside, &onButton}) {
        EXPECT_GT(bitmap->Count(10, 672, 50, 690, UiRunLit), 3);
        EXPECT_GT(bitmap->Count(50, 672, 90, 690, UiRunLit), 3);
    }
}

TEST_F(UIRunTest, TheStartUpMoviesComeFirstAndReturnSkipsEachOne) {
    // Five movies of three seconds each; Return every 300 ms of the script's clock.
    std::string script;
    for (int i = 1; i <= 5; ++i)
        script += std::to_string(300 * i) + " keyboard 28 press\n" + std::to_string(300 * i + 50) + " keyboard 28 release\n";
    const GameRun run = Run({}, "recording", script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const size_t movies = run.output.find("Start-up movies: 5 shown, 5 skipped");
    ASSERT_NE(movies, std::string::npos) << run.output;
    // Before the menus' level is loaded.
    const size_t level = run.output.find("Level Level_UserInterface: loaded");
    ASSERT_NE(level, std::string::npos) << run.output;
    EXPECT_LT(movies, level);
    // A skipped movie ends long before its three seconds.
    const double seconds = std::atof(run.output.c_str() + run.output.find(" in ", movies) + 4);
    EXPECT_LT(seconds, 15.0) << run.output;
}
