// Program entry: one instance at a time, the random table, then the application object runs.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/AppGame.h"
#include "app/AppGameServices.h"
#include "core/RandomR250.h"
#include "platform/gfx/Gfx.h"
#include "platform/input/HeadlessInput.h"
#include "platform/os/Backends.h"
#include "platform/os/Os.h"
#include "platform/window/ScreenWindow.h"

namespace {

// Frames of each level a headless run without an input script plays.
constexpr int kUnattendedFramesPerLevel = 120;
// The save game a headless run writes as it leaves a level, and the one it starts from.
constexpr char kSaveGameVariable[] = "TOLVENAR_SAVE_GAME";
constexpr char kLoadGameVariable[] = "TOLVENAR_LOAD_GAME";

// The command line as one text without the program's name and the backend option, as the
// application reads it.
std::string JoinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == plat::kHeadlessOption) continue;
        if (!line.empty()) line += ' ';
        line += argv[i];
    }
    return line;
}

// Chooses the backends of every platform layer once and starts the ones that need starting.
// Graphics that cannot start on the real backend end the program: one line, status 1.
bool StartBackends(int argc, char** argv) {
    std::string problems;
    const plat::BackendChoice choice = plat::ChooseBackends(plat::HasHeadlessOption(argc, argv),
                                                            plat::ProcessEnvironment, &problems);
    if (!problems.empty()) std::fputs(problems.c_str(), stderr);
    plat::SetProgramBackends(choice);
    std::string error;
    if (choice.window == plat::WindowBackend::Sdl && !plat::StartScreenWindows(error)) {
        std::fprintf(stderr, "Graphics: the game window could not be opened: %s\n", error.c_str());
        return false;
    }
    if (choice.gfx != plat::GfxBackend::Recording && !gfx::CreateSystem(error)) {
        std::fprintf(stderr, "Graphics: OpenGL could not start: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    plat::InstanceLock guard;
    if (!guard.Acquire(AppGame::kInstanceLockName)) {
        // Another instance runs: leave at once, without a word.
        return 0;
    }
    // Before anything else draws a number, and before the application object seeds the C
    // generator: the table comes from that generator's initial state, so every run plays the
    // same sequence.
    SeedRandomR250();
    // Which backends the layers use: the real ones with a display, the headless ones without
    // one or under "--headless"; the layers' variables override.
    if (!StartBackends(argc, argv)) return 1;

    // The application object lives until the process ends. It works over the real classes of
    // the layers below. A run in a window ends when the player quits; on the headless window
    // and input a run ends by itself: when the input script has played, or after a fixed number
    // of frames of each level.
    AppGame* app = AppGame::Instance();
    InstallAppGameServices(*app);
    UnattendedRun unattended;
    const bool playerRun = plat::ProgramBackends().window == plat::WindowBackend::Sdl;
    const char* script = std::getenv(plat::headless_input::kScriptVariable);
    if (!playerRun && script && *script)
        unattended.untilInputScriptEnds = true;
    else if (!playerRun)
        unattended.framesPerLevel = kUnattendedFramesPerLevel;
    // Until the menus exist, a headless run saves and loads games as these name them.
    if (const char* name = std::getenv(kSaveGameVariable)) unattended.saveAs = name;
    if (const char* name = std::getenv(kLoadGameVariable)) unattended.loadFrom = name;
    app->SetUnattendedRun(unattended);
    app->SetReportStream(stdout);
    app->Run(JoinArguments(argc, argv));

    guard.Release();
    plat::StopScreenWindows();
    return 0;
}
