#include "player/PlayerHooks.h"

#include "core/HookRegistry.h"

namespace {

PlayerHooks& Slot() {
    static PlayerHooks hooks;
    return hooks;
}

#define PLAYER_HOOK(member) \
    const HookDeclaration k_##member{"player/PlayerHooks.h:SetPlayerHooks." #member, [] { return bool(Slot().member); }}
PLAYER_HOOK(attachToSession);
PLAYER_HOOK(detachFromSession);
PLAYER_HOOK(hudSetting);
PLAYER_HOOK(postProcessingSetting);
PLAYER_HOOK(gunVisibilitySetting);
PLAYER_HOOK(gameMode);
PLAYER_HOOK(setCampaignWon);
PLAYER_HOOK(setModeWon);
PLAYER_HOOK(setFailed);
#undef PLAYER_HOOK

int Ask(const std::function<int()>& hook, int otherwise) {
    return hook ? hook() : otherwise;
}

}  // namespace

void SetPlayerHooks(PlayerHooks hooks) { Slot() = std::move(hooks); }

const PlayerHooks& GetPlayerHooks() { return Slot(); }

namespace playerhooks {

int HUDSetting() { return Ask(Slot().hudSetting, 1); }

int PostProcessingSetting() { return Ask(Slot().postProcessingSetting, 1); }

int GunVisibilitySetting() { return Ask(Slot().gunVisibilitySetting, 1); }

int GameMode() { return Ask(Slot().gameMode, 0); }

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
