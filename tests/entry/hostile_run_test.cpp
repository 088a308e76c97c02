// The game executable on hostile input: input scripts that take the devices away and give them
// back, damaged saves chosen from the load screen and with the quick-load key, and damaged
// level data. Every run must end by itself, said and, where the game can go on, with status 0.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/entry/GameProcess.h"
#include "tests/entry/InputScript.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A run that does not end by itself within this many seconds is killed and fails its test
// (exit code -1), instead of hanging the test program.
constexpr unsigned kRunLimitSeconds = 240;

// The game as RunScriptedGame starts it, with an alarm armed in the child that survives the
// program's start: a hung run ends with the alarm's signal.
GameRun RunBounded(const std::string& data, const std::string& home, const std::string& script,
                   std::vector<std::string> arguments,
                   const std::vector<std::pair<std::string, std::string>>& variables = {}) {
    fs::create_directories(home + "/home");
    std::ofstream(home + "/gfx.cfg") << "adapter 4318 65 2.0 Test Adapter\n"
                                        "desktop 640 480 70 X8R8G8B8\n"
                                        "mode 640 480 70 X8R8G8B8\n";
    std::ofstream(home + "/input.txt") << script;
    arguments.insert(arguments.begin(), {"-m", "lowres"});
    std::vector<std::pair<std::string, std::string>> environment = {
        {"HOME", home + "/home"},
        {"TOLVENAR_DATA_ROOT", data},
        {"TOLVENAR_DOCUMENTS", home + "/Documents"},
        {"TOLVENAR_RUNTIME_DIR", home},
        {"TOLVENAR_GFX", "recording"},
        {"TOLVENAR_AUDIO", "headless"},
        {"TOLVENAR_GFX_CONFIG", home + "/gfx.cfg"},
        {"TOLVENAR_INPUT_SCRIPT", home + "/input.txt"}};
    environment.insert(environment.end(), variables.begin(), variables.end());
    GameRun run;
    int out[2];
    if (pipe(out) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[1]);
        if (chdir(data.c_str()) != 0) _exit(126);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        alarm(kRunLimitSeconds);
        std::vector<char*> argv{const_cast<char*>(GAME_EXECUTABLE)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(GAME_EXECUTABLE, argv.data());
        _exit(127);
    }
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return run;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

class HostileRunTest : public ::testing::Test {
protected:
    GameRun Run(const std::string& script, std::vector<std::string> arguments = {},
                const std::vector<std::pair<std::string, std::string>>& variables = {}) {
        return RunBounded(m_Data.Path(), m_Home.Path(), script, std::move(arguments), variables);
    }
    std::string Saves() const { return m_Home.Path() + "/Documents/Tolvenar/OVS/Saves"; }

    TempFolder m_Home{"hostilerun"};
    SampleDataCopy m_Data{"hostilerundata"};
};

}  // namespace

// A device taken away and given back by the script: the run plays the rest of its script and
// ends by itself, whether or not the program reads the device while it is gone.
TEST_F(HostileRunTest, AScriptThatLosesAndRestoresADeviceEndsByItself) {
    for (const char* device : {"keyboard", "mouse"}) {
        const std::string name = device;
        const GameRun run = Run("1000 " + name + " lost\n1500 " + name + " restored\n2500 keyboard 1 press\n2550 keyboard 1 release\n",
                                {"-l", "Level_Cinderholt"});
        EXPECT_EQ(run.exitCode, 0) << device << ": " << run.output;
        EXPECT_EQ(run.output.find("Input script: stopped"), std::string::npos) << run.output;
    }
}
