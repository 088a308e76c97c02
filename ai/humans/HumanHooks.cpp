/*
 * Keeps one shared set of hook pointers, which SetHumanHooks replaces as a whole: a pointer left
 * null in the new set also clears the one installed before.
 */
#include "ai/humans/HumanHooks.h"

#include "core/HookRegistry.h"

namespace {

HumanHooks s_Hooks;

const HookTableDeclaration<HumanHooks> kHumanHooks(
    "ai/humans/HumanHooks.h:SetHumanHooks", []() -> const HumanHooks& { return s_Hooks; },
    {{"levelId", &HumanHooks::levelId, &CountPointerHook<[]() -> auto& { return s_Hooks.levelId; }>}, {"isDemonstration", &HumanHooks::isDemonstration, &CountPointerHook<[]() -> auto& { return s_Hooks.isDemonstration; }>}});

}  // namespace

void SetHumanHooks(const HumanHooks& hooks) {
    s_Hooks = hooks;
}

const HumanHooks& GetHumanHooks() {
    return s_Hooks;
}
