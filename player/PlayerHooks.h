// What the player's soldier reads and sets of the layers above it (the session's player records,
// the application's settings and game mode, the level's result register), through one record the
// application installs once. Every member may be left empty; the soldier then takes the answer
// noted beside it, and plays as in a plain campaign level: it joins no record, the HUD, screen
// effects and gun are shown, and a death changes no result.
#pragma once

#include <functional>

class AIPlayer;

struct PlayerHooks {
    // The soldier as the level reads it: the running session's player records take it
    // (GameSession::AttachPlayerEntity); and as it goes, its record lets it go.
    std::function<void(AIPlayer*)> attachToSession;
    std::function<void(AIPlayer*)> detachFromSession;
    std::function<int()> hudSetting;             // "HUD"; 1
    std::function<int()> postProcessingSetting;  // "PostProcessing"; 1
    std::function<int()> gunVisibilitySetting;   // "GunVisibility"; 1
    std::function<int()> gameMode;               // 0 campaign, 1 multiplayer, 2 level attack; 0
    // The register's flags: a won campaign level, a won game of the other modes, a failed mission.
    std::function<void(bool)> setCampaignWon;
    std::function<void(bool)> setModeWon;
    std::function<void(bool)> setFailed;
};

void SetPlayerHooks(PlayerHooks hooks);
const PlayerHooks& GetPlayerHooks();

// Through the record, with the answers above.
namespace playerhooks {
int HUDSetting();
int PostProcessingSetting();
int GunVisibilitySetting();
int GameMode();
void SetCampaignWon(bool won);
void SetModeWon(bool won);
void SetFailed(bool failed);
}  // namespace playerhooks
