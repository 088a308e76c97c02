// Program entry: one instance at a time, the random table, then the application object runs.
// The exit status is 0 after a normal quit and when another instance already runs; 1 after a
// failure that stopped the program, each one said in one line first.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AppGame.h"
#include "app/AppGameServices.h"
#include "app/AppReachReport.h"
#include "core/RandomR250.h"
#include "platform/gfx/Gfx.h"
#include "platform/input/HeadlessInput.h"
#include "platform/matchmaking/LobbyServer.h"
#include "platform/os/Backends.h"
#include "platform/os/Os.h"
#include "platform/window/ScreenWindow.h"

namespace {

// Frames of each level a headless run without an input script plays.
constexpr int kUnattendedFramesPerLevel = 120;
// The frames a second of a run without a player: its clock moves by one such step a frame.
constexpr int kUnattendedFramesPerSecond = 60;
// The save game a headless run writes as it leaves a level, and the one it starts from.
constexpr char kSaveGameVariable[] = "TOLVENAR_SAVE_GAME";
constexpr char kLoadGameVariable[] = "TOLVENAR_LOAD_GAME";

// The command line's words as the shell split them, without the program's name and the
// backend option, as the application reads them.
std::vector<std::string> ApplicationWords(int argc, char** argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == plat::kHeadlessOption) continue;
        words.emplace_back(argv[i]);
    }
    return words;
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

// "--lobby-service": this process is the lobby service that games on this machine (or the
// network) host and find sessions through; it runs beside game processes, so it takes no
// instance lock, and ends on an interrupt or a termination signal.
constexpr char kLobbyServiceOption[] = "--lobby-service";
volatile std::sig_atomic_t g_StopService = 0;
void StopService(int) { g_StopService = 1; }

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit makes a write fail (and be reported) rather than kill the game.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc > 1 && std::string(argv[1]) == kLobbyServiceOption) {
        std::signal(SIGTERM, StopService);
        std::signal(SIGINT, StopService);
        return mm::RunLobbyService(&g_StopService);
    }

    plat::InstanceLock guard;
    switch (guard.Acquire(AppGame::kInstanceLockName)) {
        case plat::LockOutcome::Taken:
            break;
        case plat::LockOutcome::HeldElsewhere:
            // Another instance runs: leave at once, without a word.
            return 0;
        case plat::LockOutcome::Failed:
            std::fprintf(stderr, "%s\n", guard.GetFailure().c_str());
            return 1;
    }
    // Before anything else draws a number, and before the application object seeds the C
    // generator: the table comes from that generator's initial state, so every run plays the
    // same sequence.
    SeedRandomR250();
    // Nothing to play without the game's data.
    if (!AppGame::FindInstallation()) return 1;
    // Which backends the layers use: the real ones with a display, the headless ones without
    // one or under "--headless"; the layers' variables override.
    if (!StartBackends(argc, argv)) return 1;

    // The application object lives until the process ends. It works over the real classes of
    // the layers below. A run in a window ends when the player quits, unless an input script
    // plays it; on the headless window and input a run ends by itself: when the input script
    // has played, or after a fixed number of frames of each level.
    AppGame* app = AppGame::Instance();
    InstallAppGameServices(*app);
    // A reach report counts the hooks' calls from here, the start-up's among them.
    appreach::StartFromEnvironment();
    UnattendedRun unattended;
    const char* script = std::getenv(plat::headless_input::kScriptVariable);
    const bool scripted = script && *script;
    // A window run given a script plays it as a headless run does (through SDL's input too),
    // so that the same script drives the real window, its frames and its devices.
    const bool playerRun = plat::ProgramBackends().window == plat::WindowBackend::Sdl && !scripted;
    // A run without a player follows its frames, not the wall clock: the game, its sound (the
    // headless mixer mixes what the clock has reached), its menus and its input script see the
    // same times on a busy machine as on an idle one, so the same input gives the same run.
    if (!playerRun) plat::StartFrameClock(plat::CounterFrequency() / kUnattendedFramesPerSecond);
    if (scripted) {
        unattended.untilInputScriptEnds = true;
        // The level loop moves the script's clock frame by frame (see AppGame::LevelLoop).
        plat::headless_input::SetManualClock(0);
    }
    else if (!playerRun)
        unattended.framesPerLevel = kUnattendedFramesPerLevel;
    // Until the menus exist, a headless run saves and loads games as these name them.
    if (const char* name = std::getenv(kSaveGameVariable)) unattended.saveAs = name;
    if (const char* name = std::getenv(kLoadGameVariable)) unattended.loadFrom = name;
    app->SetUnattendedRun(unattended);
    app->SetReportStream(stdout);
    app->Run(ApplicationWords(argc, argv));
    // Once more at the end: the shut-down's calls count too.
    appreach::Write();

    guard.Release();
    plat::StopScreenWindows();
    return app->GetExitStatus();
}
