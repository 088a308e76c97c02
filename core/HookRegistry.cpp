#include "core/HookRegistry.h"

#include <utility>

namespace {

// Made on first use: declarations run from static initialisers in any order.
std::vector<DeclaredHook>& Hooks() {
    static std::vector<DeclaredHook> hooks;
    return hooks;
}

}  // namespace

void DeclareHook(const std::string& name, std::function<bool()> isInstalled,
                 std::function<void(const HookCallCounter&)> countCalls) {
    for (const DeclaredHook& hook : Hooks())
        if (hook.name == name) return;
    Hooks().push_back({name, std::move(isInstalled), std::move(countCalls)});
}

void CountHookCalls() {
    for (const DeclaredHook& hook : Hooks())
        if (hook.countCalls && hook.isInstalled()) hook.countCalls(hook.calls);
}

const std::vector<DeclaredHook>& GetDeclaredHooks() {
    return Hooks();
}
