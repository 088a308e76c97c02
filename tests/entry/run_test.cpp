// The game executable run from start to exit on the sample installation, headless: the input
// script plays some frames of the sample level, takes the tiled screenshot and quits; a
// damaged level file ends the run cleanly with its message.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/entry/GameProcess.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string kSampleData = std::string(ENGINE_SOURCE_DIR) + "/data";
constexpr char kSampleLevel[] = "Level_Cinderholt";

using RunResult = GameRun;

class GameRunTest : public ::testing::Test {
protected:
    // Runs the game in the data folder with the test's own user, runtime and home folders.
    RunResult Start(const std::string& data, const std::vector<std::string>& arguments,
                    const std::string& script) {
        return RunGameProcess(data, arguments,
                              {{"HOME", m_Home.Path() + "/home"},
                               {"TOLVENAR_DATA_ROOT", data},
                               {"TOLVENAR_DOCUMENTS", Docs()},
                               {"TOLVENAR_RUNTIME_DIR", m_Home.Path() + "/run"},
                               {"TOLVENAR_GFX_CONFIG", m_Home.Path() + "/gfx.cfg"},
                               {"TOLVENAR_INPUT_SCRIPT", script}});
    }

    void SetUp() override {
        fs::create_directories(m_Home.Path() + "/home");
        fs::create_directories(m_Home.Path() + "/run");
        // One adapter whose one mode is the low-resolution mode "-m lowres" asks for, so that
        // the tiled picture stays small.
        std::ofstream(m_Home.Path() + "/gfx.cfg") << "adapter 4318 65 2.0 Test Adapter\n"
                                                     "desktop 640 480 70 X8R8G8B8\n"
                                                     "mode 640 480 70 X8R8G8B8\n";
    }

    std::string Docs() const { return m_Home.Path() + "/Documents"; }
    std::string Screenshots() const { return Docs() + "/Tolvenar/OVS/Screenshots"; }

    TempFolder m_Home{"gamerun"};
};

}  // namespace

TEST_F(GameRunTest, PlaysTheSampleLevelTakesAScreenshotAndQuits) {
    // F12 takes the tiled shot, Escape then; the run ends once the script has played.
    const std::string script = m_Home.Path() + "/input.txt";
    std::ofstream(script) << "# a short visit\n"
                             "2000 keyboard 88 press\n"
                             "2200 keyboard 88 release\n"
                             "2600 keyboard 1 press\n"
                             "2700 keyboard 1 release\n";
    const auto before = SnapshotFolder(kSampleData);

    const RunResult run = Start(kSampleData, {"-m", "lowres", "-l", kSampleLevel}, script);

    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* line : {"Start-up: ", "Level Level_Cinderholt: global scripts in ",
                             "Level Level_Cinderholt: level scripts in ",
                             "Level Level_Cinderholt: loaded ", "Screenshot: ",
                             "Level Level_Cinderholt: ", " frames in ", "Shut-down: "})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;

    // The picture: a PNG of four times 640 by 480.
    const std::string shot = Screenshots() + "/ovs_hires_2560x1920_000.png";
    std::ifstream file(shot, std::ios::binary);
    ASSERT_TRUE(file.good()) << run.output;
    std::string head(33, '\0');
    file.read(head.data(), 33);
    EXPECT_EQ(head.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(head.substr(12, 4), "IHDR");
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(head[at])) << 24 | uint32_t(uint8_t(head[at + 1])) << 16 |
               uint32_t(uint8_t(head[at + 2])) << 8 | uint32_t(uint8_t(head[at + 3]));
    };
    EXPECT_EQ(be32(16), 2560u);
    EXPECT_EQ(be32(20), 1920u);

    // Nothing outside the test's own folders was touched: the installation is as it was and
    // the home folder stays empty.
    EXPECT_EQ(SnapshotFolder(kSampleData), before);
    EXPECT_TRUE(fs::is_empty(m_Home.Path() + "/home"));
}

TEST_F(GameRunTest, ADamagedLevelFileEndsTheRunNamingTheFile) {
    const std::string damage = "class_GameSession:\n{\n\t__GUID: { \"Broken\"\n";
    struct Case {
        const char* extension;
        std::string text;
        std::string line;  // after the path of the level's scripts folder
    };
    const std::string scripts = std::string("/OV/") + kSampleLevel + "/Scripts/" + kSampleLevel;
    const Case cases[] = {
        {".instances", damage, ".instances\" could not be read"},
        {".level", damage, ".level\" could not be read"},
        {".stats", damage, ".stats\" could not be read"},
        // Without its game info the level is not in the list, and says why.
        {".gameinfo", "", ".gameinfo holds no game info; the level is not offered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        // A copy of the installation whose sample level has one damaged file.
        TempFolder data("gamedata");
        fs::copy(kSampleData, data.Path(), fs::copy_options::recursive);
        std::ofstream(data.Path() + scripts + c.extension, std::ios::trunc) << c.text;

        const RunResult run = Start(data.Path(), {"-m", "lowres", "-l", kSampleLevel}, "");

        // The level was asked for by name: a run that cannot play it has failed.
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_EQ(CountInOutput(run.output, data.Path() + scripts + c.line), 1) << run.output;
        // The level never played a frame.
        EXPECT_EQ(run.output.find(" frames in "), std::string::npos) << run.output;
    }
}
