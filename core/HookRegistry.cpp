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

// The tables' counting steps, in declaration order, each with the number of hooks declared
// before it (its members among them): it is taken there in the walk of the hooks, so hooks are
// wrapped in the order they were declared. Never destroyed, as the hooks.
std::vector<std::pair<size_t, std::function<void()>>>& TableCountings() {
    static auto* steps = new std::vector<std::pair<size_t, std::function<void()>>>;
    return *steps;
}

}  // namespace

HookCallCounter DeclareHook(const std::string& name, std::function<bool()> isInstalled,
                            std::function<void(const HookCallCounter&)> countCalls, DeclaredHook::Counting counting) {
    for (const DeclaredHook& hook : Hooks())
        if (hook.name == name) return nullptr;
    DeclaredHook hook{name, std::move(isInstalled), std::move(countCalls)};
    hook.counting = counting;
    Hooks().push_back(std::move(hook));
    return Hooks().back().calls;
}

void DeclareHookTableCounting(std::function<void()> countMembers) {
    TableCountings().emplace_back(Hooks().size(), std::move(countMembers));
}

HookUseCounter::HookUseCounter(const char* name, std::function<bool()> isInstalled) {
    uint64_t** slot = UseSlot(name);
    m_Uses = slot;
    // Asked to count, the hook points its slot at the registry's counter, and the keeper counts
    // from then on.
    DeclareHook(name, std::move(isInstalled), [slot](const HookCallCounter& calls) { *slot = calls.get(); });
}

void CountHookCalls() {
    using Counting = DeclaredHook::Counting;
    const std::vector<DeclaredHook>& hooks = Hooks();
    const auto& tables = TableCountings();
    size_t table = 0;
    for (size_t i = 0; i <= hooks.size(); ++i) {
        for (; table < tables.size() && tables[table].first == i; ++table) tables[table].second();
        if (i == hooks.size()) break;
        const DeclaredHook& hook = hooks[i];
        if (hook.counting != Counting::kWithItsTable && hook.countCalls &&
            (hook.counting == Counting::kWrapped || hook.isInstalled()))
            hook.countCalls(hook.calls);
    }
}

const std::vector<DeclaredHook>& GetDeclaredHooks() {
    return Hooks();
}
