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
#include "core/RandomR250.h"
#include "platform/input/HeadlessInput.h"
#include "platform/os/Os.h"

namespace {

// Frames of each level a headless run without an input script plays.
constexpr int kUnattendedFramesPerLevel = 120;

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit makes a write fail (and be reported) rather than kill the game.
    std::signal(SIGXFSZ, SIG_IGN);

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
    app->SetUnattendedRun(unattended);
    app->SetReportStream(stdout);
    app->Run(std::vector<std::string>(argv + 1, argv + argc));

    guard.Release();
    return app->GetExitStatus();
}
