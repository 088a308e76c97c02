#include "core/HookRegistry.h"

#include <utility>

namespace {

// Made on first use: declarations run from static initialisers in any order.
// Never destroyed: objects destroyed during exit may still count a use of a hook.
std::vector<DeclaredHook>& Hooks() {
    static auto* hooks = new std::vector<DeclaredHook>;
    return *hooks;
}

}  // namespace

void DeclareHook(const std::string& name, std::function<bool()> isInstalled,
                 std::function<void(const HookCallCounter&)> countCalls) {
    for (const DeclaredHook& hook : Hooks())
        if (hook.name == name) return;
    Hooks().push_back({name, std::move(isInstalled), std::move(countCalls)});
}

HookUseCounter::HookUseCounter(const char* name, std::function<bool()> isInstalled) {
    // Counting is the keeper's own and always on: the wrapper it is given does nothing.
    DeclareHook(name, std::move(isInstalled), [](const HookCallCounter&) {});
    for (const DeclaredHook& hook : Hooks())
        if (hook.name == name) m_Uses = hook.calls.get();
}

void CountHookCalls() {
    for (const DeclaredHook& hook : Hooks())
        if (hook.countCalls && hook.isInstalled()) hook.countCalls(hook.calls);
}

const std::vector<DeclaredHook>& GetDeclaredHooks() {
    return Hooks();
}
