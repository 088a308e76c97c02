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

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string kSampleData = std::string(ENGINE_SOURCE_DIR) + "/data";
constexpr char kSampleLevel[] = "Level_Cinderholt";

// Every file below a folder with its size and time, to see that a run changed nothing there.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Snapshot(const std::string& root) {
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        files[entry.path().string()] = {entry.is_regular_file() ? entry.file_size() : 0,
                                         entry.last_write_time()};
    return files;
}

struct RunResult {
    int exitCode = -1;
    std::string output;
};

class GameRunTest : public ::testing::Test {
protected:
    // Runs the game in the data folder with the test's own user, runtime and home folders.
    RunResult Start(const std::string& data, const std::string& arguments, const std::string& script) {
        std::string command = "cd '" + data + "' && env HOME='" + m_Home.Path() + "/home'" +
                              " TOLVENAR_DATA_ROOT='" + data + "'" + " TOLVENAR_DOCUMENTS='" +
                              Docs() + "' TOLVENAR_RUNTIME_DIR='" + m_Home.Path() + "/run'" +
                              " TOLVENAR_GFX_CONFIG='" + m_Home.Path() + "/gfx.cfg'";
        if (!script.empty()) command += " TOLVENAR_INPUT_SCRIPT='" + script + "'";
        command += " '" + std::string(GAME_EXECUTABLE) + "' " + arguments + " 2>&1";
        RunResult run;
        std::FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return run;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
        const int status = pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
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
    const auto before = Snapshot(kSampleData);

    const RunResult run = Start(kSampleData, std::string("-m lowres -l ") + kSampleLevel, script);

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
    EXPECT_EQ(Snapshot(kSampleData), before);
    EXPECT_TRUE(fs::is_empty(m_Home.Path() + "/home"));
}

TEST_F(GameRunTest, DamagedLevelFileEndsTheRunWithItsMessage) {
    // A copy of the installation whose sample level has a damaged instances file.
    TempFolder data("gamedata");
    fs::copy(kSampleData, data.Path(), fs::copy_options::recursive);
    const std::string damaged = data.Path() + "/OV/" + kSampleLevel + "/Scripts/" + kSampleLevel +
                                ".instances";
    std::ofstream(damaged, std::ios::trunc) << "class_GameSession:\n{\n\t__GUID: { \"Broken\"\n";

    const RunResult run = Start(data.Path(), std::string("-m lowres -l ") + kSampleLevel, "");

    // The level was asked for by name: a run that cannot play it has failed.
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("[Failed to load level] The level file"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(std::string(kSampleLevel) + ".instances"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Shut-down: "), std::string::npos) << run.output;
    // The level never played a frame.
    EXPECT_EQ(run.output.find(" frames in "), std::string::npos) << run.output;
}
