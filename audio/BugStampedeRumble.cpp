#include "audio/BugStampedeRumble.h"

namespace {

BugStampedeRumble*& TheBugStampedeRumble() {
    static BugStampedeRumble* instance = nullptr;
    return instance;
}

}  // namespace

BugStampedeRumble& BugStampedeRumble::Instance() {
    if (!TheBugStampedeRumble()) TheBugStampedeRumble() = new BugStampedeRumble;
    return *TheBugStampedeRumble();
}

BugStampedeRumble* BugStampedeRumble::FindInstance() {
    return TheBugStampedeRumble();
}

void BugStampedeRumble::DestroyInstance() {
    delete TheBugStampedeRumble();
    TheBugStampedeRumble() = nullptr;
}
