// Program entry: one instance at a time, the random table, then the application object runs.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/AppGame.h"
#include "app/AppGameServices.h"
#include "core/RandomR250.h"
#include "platform/input/HeadlessInput.h"
#include "platform/os/Backends.h"
#include "platform/os/Os.h"

namespace {

// Frames of each level a headless run without an input script plays.
constexpr int kUnattendedFramesPerLevel = 120;
// The save game a headless run writes as it leaves a level, and the one it starts from.
constexpr char kSaveGameVariable[] = "TOLVENAR_SAVE_GAME";
constexpr char kLoadGameVariable[] = "TOLVENAR_LOAD_GAME";

// The command line as one text without the program's name, as the application reads it.
std::string JoinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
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
    std::string problems;
    plat::SetProgramBackends(
        plat::ChooseBackends(plat::HasHeadlessOption(argc, argv), plat::ProcessEnvironment, &problems));
    if (!problems.empty()) std::fputs(problems.c_str(), stderr);

    // The application object lives until the process ends. It works over the real classes of
    // the layers below; their backends are the headless ones, on which a run ends by itself:
    // when the input script has played, or after a fixed number of frames of each level.
    AppGame* app = AppGame::Instance();
    InstallAppGameServices(*app);
    UnattendedRun unattended;
    if (const char* script = std::getenv(plat::headless_input::kScriptVariable); script && *script)
        unattended.untilInputScriptEnds = true;
    else
        unattended.framesPerLevel = kUnattendedFramesPerLevel;
    // Until the menus exist, a headless run saves and loads games as these name them.
    if (const char* name = std::getenv(kSaveGameVariable)) unattended.saveAs = name;
    if (const char* name = std::getenv(kLoadGameVariable)) unattended.loadFrom = name;
    app->SetUnattendedRun(unattended);
    app->SetReportStream(stdout);
    app->Run(JoinArguments(argc, argv));

    guard.Release();
    return 0;
}
