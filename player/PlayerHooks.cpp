#include "player/PlayerHooks.h"

#include "core/HookRegistry.h"

namespace {

PlayerHooks s_Hooks;

const HookTableDeclaration<PlayerHooks> kPlayerHooks(
    "player/PlayerHooks.h:SetPlayerHooks", []() -> const PlayerHooks& { return s_Hooks; },
    {{"attachToSession", &PlayerHooks::attachToSession},
     {"detachFromSession", &PlayerHooks::detachFromSession},
     {"hudSetting", &PlayerHooks::hudSetting},
     {"postProcessingSetting", &PlayerHooks::postProcessingSetting},
     {"gunVisibilitySetting", &PlayerHooks::gunVisibilitySetting}});

}  // namespace

void SetPlayerHooks(const PlayerHooks& hooks) {
    s_Hooks = hooks;
}

const PlayerHooks& GetPlayerHooks() {
    return s_Hooks;
}
