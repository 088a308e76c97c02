/*
 * Holds the one set of player hooks, which SetPlayerHooks replaces and GetPlayerHooks hands out by
 * reference, and declares its members by name to the hook registry.
 */
#include "player/PlayerHooks.h"

#include "core/HookRegistry.h"

namespace {

PlayerHooks s_Hooks;

const HookTableDeclaration<PlayerHooks> kPlayerHooks(
    "player/PlayerHooks.h:SetPlayerHooks", []() -> const PlayerHooks& { return s_Hooks; },
    {{"attachToSession", &PlayerHooks::attachToSession, &CountPointerHook<[]() -> auto& { return s_Hooks.attachToSession; }>},
     {"detachFromSession", &PlayerHooks::detachFromSession, &CountPointerHook<[]() -> auto& { return s_Hooks.detachFromSession; }>},
     {"hudSetting", &PlayerHooks::hudSetting, &CountPointerHook<[]() -> auto& { return s_Hooks.hudSetting; }>},
     {"postProcessingSetting", &PlayerHooks::postProcessingSetting, &CountPointerHook<[]() -> auto& { return s_Hooks.postProcessingSetting; }>},
     {"gunVisibilitySetting", &PlayerHooks::gunVisibilitySetting, &CountPointerHook<[]() -> auto& { return s_Hooks.gunVisibilitySetting; }>}});

}  // namespace

void SetPlayerHooks(const PlayerHooks& hooks) {
    // Copies the whole struct: a pointer left null in the argument removes the hook installed
    // before, and the caller's struct need not live on.
    s_Hooks = hooks;
}

const PlayerHooks& GetPlayerHooks() {
    return s_Hooks;
}
