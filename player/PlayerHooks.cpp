#include "player/PlayerHooks.h"

#include "core/HookRegistry.h"

namespace {

PlayerHooks s_Hooks;

const HookTableDeclaration<PlayerHooks> kPlayerHooks(
    "player/PlayerHooks.h:SetPlayerHooks", []() -> const PlayerHooks& { return s_Hooks; },
    {{"postProcessingSetting", &PlayerHooks::postProcessingSetting},
     {"gameMode", &PlayerHooks::gameMode},
     {"clearResultOnDeath", &PlayerHooks::clearResultOnDeath}});

}  // namespace

void SetPlayerHooks(const PlayerHooks& hooks) {
    s_Hooks = hooks;
}

const PlayerHooks& GetPlayerHooks() {
    return s_Hooks;
}
