#include "core/HookRegistry.h"

#include <utility>

namespace {

// Made on first use: declarations run from static initialisers in any order.
std::vector<DeclaredHook>& Hooks() {
    static std::vector<DeclaredHook> hooks;
    return hooks;
}

}  // namespace

void DeclareHook(const std::string& name, std::function<bool()> isInstalled) {
    for (const DeclaredHook& hook : Hooks())
        if (hook.name == name) return;
    Hooks().push_back({name, std::move(isInstalled)});
}

const std::vector<DeclaredHook>& GetDeclaredHooks() {
    return Hooks();
}
