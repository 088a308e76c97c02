// PlayerHooks: what the player's soldier needs of the layers above it (the session's player
// records, the application's settings), installed once by the application.
// Without a hook the soldier plays as in a plain campaign level: it joins no record, and the
// HUD, screen effects and gun are shown.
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
};

void SetPlayerHooks(const PlayerHooks& hooks);
const PlayerHooks& GetPlayerHooks();
