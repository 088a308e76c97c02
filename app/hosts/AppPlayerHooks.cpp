// What the player's soldier and its weapons ask of the session's records, the settings, the game
// mode and the other machines of a network game.

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIEntity.h"
#include "app/AppGame.h"
#include "app/Settings.h"
#include "app/hosts/AppHookList.h"
#include "game/GameSession.h"
#include "game/Player.h"
#include "player/AIPlayer.h"
#include "player/PlayerHooks.h"
#include "player/WeaponRegistrations.h"
#include "player/weapons/AIMissileRocket.h"
#include "player/weapons/AIWeapon.h"
#include "player/weapons/ProjectileNetCalls.h"

namespace {

// What the player's soldier asks of the session's records, the settings and the game mode.
PlayerHooks MakePlayerHooks() {
    PlayerHooks hooks;
    hooks.attachToSession = [](AIPlayer* player) {
        if (GameSession* session = GameSession::GetCurrent()) session->AttachPlayerEntity(player);
    };
    hooks.detachFromSession = [](AIPlayer* player) {
        if (GameSession* session = GameSession::GetCurrent()) session->DetachPlayerEntity(player);
    };
    hooks.hudSetting = [] { return int(Settings::Instance()->GetHUD()); };
    hooks.postProcessingSetting = [] { return int(Settings::Instance()->GetPostProcessing()); };
    hooks.gunVisibilitySetting = [] { return int(Settings::Instance()->GetGunVisibility()); };
    return hooks;
}

}  // namespace

std::span<const AppHook> apphooks::Weapons() {
    static const AppHook hooks[] = {
        // The weapons' start-up references (the grenades' staged blasts) wait for their resources
        // from the first script on.
        {[](AppGame&) { NameStartUpWeaponReferences(); }, [](AppGame&) {}},
        // Another machine's projectiles reach their copies here.
        {[](AppGame&) { SetProjectileCallHandler(&projectile_calls::Receive); },
         [](AppGame&) { SetProjectileCallHandler(nullptr); }},
        // The weapons read the player's "AutoReload" setting for their automatic reload.
        {[](AppGame&) {
             AIWeapon::SetAutoReloadSetting([] {
                 Settings* settings = Settings::FindInstance();
                 return settings && settings->GetAutoReload() != 0;
             });
         },
         [](AppGame&) { AIWeapon::SetAutoReloadSetting(nullptr); }},
        // A rocket another machine fired belongs to that machine's player, found by its number:
        // the player's record here (every machine's own player is on the first record, so the
        // host's player 1 is on a client's record of the client's own number).
        {[](AppGame&) {
             AIMissileRocket::SetPlayerEntityFinder([](int32_t number) -> AIEntity* {
                 AppGame* game = AppGame::FindInstance();
                 const MultiplayerGame* network = MultiplayerGame::GetRunning();
                 const int32_t recordNumber = network ? PlayerRecordOf(number, network->GetLocalPlayerNumber()) : number;
                 const ::Player* record = game ? game->FindPlayer(recordNumber) : nullptr;
                 return record ? record->GetEntity() : nullptr;
             });
         },
         [](AppGame&) { AIMissileRocket::SetPlayerEntityFinder(nullptr); }},
    };
    return hooks;
}

std::span<const AppHook> apphooks::Player() {
    static const AppHook hooks[] = {
        {[](AppGame&) { SetPlayerHooks(MakePlayerHooks()); }, [](AppGame&) { SetPlayerHooks({}); }},
    };
    return hooks;
}
