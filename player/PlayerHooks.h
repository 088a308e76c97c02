// PlayerHooks: what the player's soldier needs of the layers above it (the session's player
// records, the application's settings and game mode, the level's result register), installed
// once by the application. Without a hook the soldier plays as in a plain campaign level: it
// joins no record, the HUD, screen effects and gun are shown, and a death changes no result.
#pragma once

class AIPlayer;

struct PlayerHooks {
    // The soldier as the level reads it: the running session's player records take it
    // (GameSession::AttachPlayerEntity); and as it goes, its record lets it go.
    void (*attachToSession)(AIPlayer* player) = nullptr;
    void (*detachFromSession)(AIPlayer* player) = nullptr;
    // The settings "HUD", "PostProcessing" and "GunVisibility" (0 off).
    int (*hudSetting)() = nullptr;
    int (*postProcessingSetting)() = nullptr;
    int (*gunVisibilitySetting)() = nullptr;
    // 0 campaign, 1 multiplayer, 2 level attack.
    int (*gameMode)() = nullptr;
    // The player died: the campaign's won and failed-objective flags are cleared (in level
    // attack the mode's won flag instead of the campaign's), so the result screen tells a
    // death from an objective lost.
    void (*clearResultOnDeath)() = nullptr;
};

void SetPlayerHooks(const PlayerHooks& hooks);
const PlayerHooks& GetPlayerHooks();
