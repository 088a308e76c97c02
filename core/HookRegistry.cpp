#include "core/HookRegistry.h"

#include <map>
#include <string>
#include <utility>

namespace {

// Made on first use: declarations run from static initialisers in any order.
// Never destroyed: objects destroyed during exit may still count a use of a hook.
std::vector<DeclaredHook>& Hooks() {
    static auto* hooks = new std::vector<DeclaredHook>;
    return *hooks;
}

// Each use counter's slot, by its hook's name: counters declared under one name share it. Never
// destroyed, and a map's entries never move.
uint64_t** UseSlot(const std::string& name) {
    static auto* slots = new std::map<std::string, uint64_t*>;
    return &(*slots)[name];
}

}  // namespace

void DeclareHook(const std::string& name, std::function<bool()> isInstalled,
                 std::function<void(const HookCallCounter&)> countCalls) {
    for (const DeclaredHook& hook : Hooks())
        if (hook.name == name) return;
    Hooks().push_back({name, std::move(isInstalled), std::move(countCalls)});
}

HookUseCounter::HookUseCounter(const char* name, std::function<bool()> isInstalled) {
    uint64_t** slot = UseSlot(name);
    m_Uses = slot;
    // Asked to count, the hook points its slot at the registry's counter, and the keeper counts
    // from then on.
    DeclareHook(name, std::move(isInstalled), [slot](const HookCallCounter& calls) { *slot = calls.get(); });
}

void CountHookCalls() {
    for (const DeclaredHook& hook : Hooks())
        if (hook.countCalls && hook.isInstalled()) hook.countCalls(hook.calls);
}

const std::vector<DeclaredHook>& GetDeclaredHooks() {
    return Hooks();
}
