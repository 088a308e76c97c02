// The campaign played in a window: the game executable on SDL's X11 driver with OpenGL, on a
// virtual X server (Xvfb) of the test's own, plays the campaign's script from a new profile
// through the command ship and Cinderholt's first fight (the muster, then the brood in the
// square) and out by the pause screen. Skipped, saying why, where no X server can start.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/playthrough/Playthrough.h"

using namespace playthrough;

namespace {

// The first Xvfb on the PATH, or empty.
std::string FindXvfb() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / "Xvfb";
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// A virtual X server for one test: it picks a free display itself and says which once it
// accepts clients (-displayfd), and is ended with the test.
class VirtualDisplay {
public:
    // Empty `Problem()` once the server is up.
    explicit VirtualDisplay(const std::string& xvfb) {
        int ready[2];
        if (pipe(ready) != 0) {
            m_Problem = "no pipe for the X server's display number";
            return;
        }
        m_Pid = fork();
        if (m_Pid == 0) {
            close(ready[0]);
            const int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            const std::string fd = std::to_string(ready[1]);
            execl(xvfb.c_str(), xvfb.c_str(), "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                  "1024x768x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        if (m_Pid < 0) {
            close(ready[0]);
            m_Problem = "the X server could not be started";
            return;
        }
        // The server writes its display number once it is ready, or exits without one.
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos) {
            const int polled = poll(&wait, 1, 60000);
            if (polled < 0 && errno == EINTR) continue;
            char buffer[32];
            const ssize_t n = polled > 0 ? read(ready[0], buffer, sizeof buffer) : 0;
            if (n <= 0) break;
            number.append(buffer, size_t(n));
        }
        close(ready[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
            m_Problem = "the X server (" + xvfb + ") did not say it was ready";
            return;
        }
        m_Display = ":" + number;
    }
    ~VirtualDisplay() {
        if (m_Pid <= 0) return;
        kill(m_Pid, SIGTERM);
        int status = 0;
        waitpid(m_Pid, &status, 0);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& Problem() const { return m_Problem; }
    const std::string& Display() const { return m_Display; }

private:
    pid_t m_Pid = -1;
    std::string m_Problem;
    std::string m_Display;
};

}  // namespace

TEST(WindowRunTest, InAWindowOnAnXServerTheCampaignPlaysThroughCinderholtsFirstFight) {
    const std::string xvfb = FindXvfb();
    if (xvfb.empty()) GTEST_SKIP() << "no X server to start here: Xvfb is not installed (scripts/deps.sh installs it)";
    VirtualDisplay display(xvfb);
    if (!display.Problem().empty()) GTEST_SKIP() << "no X server could start here: " << display.Problem();

    Script script;
    QuitFromPlay(TheBroodInTheSquare(ToTheMusterWon(script)));
    PlayRun run("windowrun");
    const GameRun game = run.Play(script, {{"DISPLAY", display.Display()},
                                           {"WAYLAND_DISPLAY", ""},
                                           {"SDL_VIDEODRIVER", "x11"},
                                           {"TOLVENAR_GFX", "gl"},
                                           {"TOLVENAR_WINDOWED", "1"}});
    if (game.output.find("Graphics: ") != std::string::npos && !InCi())
        GTEST_SKIP() << "OpenGL does not start in a window on " << display.Display() << " here: " << game.output;
    ASSERT_EQ(game.exitCode, 0) << game.output;
    EXPECT_NE(game.output.find(" (graphics OpenGL in an SDL window, sound headless)\n"), std::string::npos)
        << game.output;
    std::vector<std::string> stages = CommandShipStages();
    for (const char* stage : {"Level Level_Cinderholt: loaded", "Input script: screen 3 at", "Input script: playing at",
                              "Input script: objective Cinderholt_Objective_Muster success at",
                              "Input script: objective Cinderholt_Objective_Brood main at", "Input script: hits 5 at",
                              "Input script: kills BabyPlasma 1 at", "Input script: blown at",
                              "Input script: objective Cinderholt_Objective_Brood success at",
                              "Input script: level Level_UserInterface at"})
        stages.push_back(stage);
    ExpectStagesInOrder(game.output, stages);
    EXPECT_NE(game.output.find("Shut-down: "), std::string::npos) << game.output;
}
