#include "player/PlayerHooks.h"

#include "core/HookRegistry.h"

namespace {

PlayerHooks& Slot() {
    static PlayerHooks hooks;
    return hooks;
}

#define PLAYER_HOOK(member) \
    const HookDeclaration k_##member{"player/PlayerHooks.h:SetPlayerHooks." #member, [] { return bool(Slot().member); }}
PLAYER_HOOK(gameMode);
PLAYER_HOOK(postProcessingSetting);
PLAYER_HOOK(setCampaignWon);
PLAYER_HOOK(setModeWon);
PLAYER_HOOK(setFailed);
#undef PLAYER_HOOK

}  // namespace

void SetPlayerHooks(PlayerHooks hooks) { Slot() = std::move(hooks); }

const PlayerHooks& GetPlayerHooks() { return Slot(); }

namespace playerhooks {

int GameMode() { return Slot().gameMode ? Slot().gameMode() : 0; }

int PostProcessingSetting() { return Slot().postProcessingSetting ? Slot().postProcessingSetting() : 1; }

void SetCampaignWon(bool won) {
    if (Slot().setCampaignWon) Slot().setCampaignWon(won);
}

void SetModeWon(bool won) {
    if (Slot().setModeWon) Slot().setModeWon(won);
}

void SetFailed(bool failed) {
    if (Slot().setFailed) Slot().setFailed(failed);
}

}  // namespace playerhooks
