// Program entry. The application object and its start-up come later; for now the entry takes
// the single-instance guard and finds the installation, then stops, saying so.
#include "platform/os/Os.h"

#include <cstdio>
#include <string>

int main(int, char**) {
    plat::InstanceLock guard;
    if (!guard.Acquire("Orvanta_Pellucor_Tolvenar")) {
        // Another instance runs: leave at once, as the original entry does.
        return 0;
    }
    std::string root = plat::DataRootOverride();
    if (root.empty()) root = plat::CurrentFolder();
    std::printf("Tolvenar: installation at %s\n", root.c_str());
    std::printf("Tolvenar: the application start-up is not built yet; stopping.\n");
    return 0;
}
