#include "core/HookRegistry.h"

namespace {

// Made on first use: declarations run from static initialisers in any order.
std::vector<DeclaredHook>& Hooks() {
    static std::vector<DeclaredHook> hooks;
    return hooks;
}

}  // namespace

void DeclareHook(const std::string& name, bool (*isInstalled)()) {
    for (const DeclaredHook& hook : Hooks())
        if (hook.name == name) return;
    Hooks().push_back({name, isInstalled});
}

const std::vector<DeclaredHook>& GetDeclaredHooks() {
    return Hooks();
}
