// Program entry. The application object and its start-up come later; for now the entry takes
// the single-instance guard, fills the random table and finds the installation, then stops,
// saying so.
#include <cstdio>
#include <string>

#include "core/RandomR250.h"
#include "platform/os/Os.h"

int main(int, char**) {
    plat::InstanceLock guard;
    if (!guard.Acquire("Orvanta_Pellucor_Tolvenar")) {
        // Another instance runs: leave at once, without a word.
        return 0;
    }
    // Before anything else draws a number: the table comes from the C generator's initial
    // state, so every run plays the same sequence.
    SeedRandomR250();

    std::string root = plat::DataRootOverride();
    if (root.empty()) root = plat::CurrentFolder();
    std::printf("Tolvenar: installation at %s\n", root.c_str());
    std::printf("Tolvenar: the application start-up is not built yet; stopping.\n");
    return 0;
}
