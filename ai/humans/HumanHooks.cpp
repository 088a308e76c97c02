#include "ai/humans/HumanHooks.h"

#include "core/HookRegistry.h"

namespace {

HumanHooks s_Hooks;

const HookTableDeclaration<HumanHooks> kHumanHooks(
    "ai/humans/HumanHooks.h:SetHumanHooks", []() -> const HumanHooks& { return s_Hooks; },
    {{"levelId", &HumanHooks::levelId}, {"isDemonstration", &HumanHooks::isDemonstration}});

}  // namespace

void SetHumanHooks(const HumanHooks& hooks) {
    s_Hooks = hooks;
}

const HumanHooks& GetHumanHooks() {
    return s_Hooks;
}
