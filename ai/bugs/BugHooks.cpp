/*
 * Keeps the single program-wide copy of the bugs' hooks, which SetBugHooks replaces as a whole,
 * and declares registerKill in a hook table.
 */
#include "ai/bugs/BugHooks.h"

#include "core/HookRegistry.h"

namespace {

BugHooks s_Hooks;

const HookTableDeclaration<BugHooks> kBugHooks("ai/bugs/BugHooks.h:SetBugHooks",
                                               []() -> const BugHooks& { return s_Hooks; },
                                               {{"registerKill", &BugHooks::registerKill}});

}  // namespace

void SetBugHooks(const BugHooks& hooks) {
    s_Hooks = hooks;
}

const BugHooks& GetBugHooks() {
    return s_Hooks;
}
