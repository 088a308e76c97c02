// What the player reads and sets of the layers above it, through one record the application
// installs: the session's player records, the game mode, the "PostProcessing" setting and the
// register's end-of-level flags.
// Every member may be left empty; the player then takes the answer noted beside it (nothing is
// set).
#pragma once

#include <functional>

class AIPlayer;

struct PlayerHooks {
    // The soldier as the level reads it: the running session's player records take it
    // (GameSession::AttachPlayerEntity); as it goes, its record lets it go. Nothing joins.
    std::function<void(AIPlayer*)> attachToSession;
    std::function<void(AIPlayer*)> detachFromSession;
    std::function<int()> gameMode;               // 0 campaign, 1 multiplayer, 2 level attack; 0
    std::function<int()> postProcessingSetting;  // "PostProcessing"; 1
    // The register's flags: a won campaign level, a won game of the other modes, a failed mission.
    std::function<void(bool)> setCampaignWon;
    std::function<void(bool)> setModeWon;
    std::function<void(bool)> setFailed;
};

void SetPlayerHooks(PlayerHooks hooks);
const PlayerHooks& GetPlayerHooks();

// Through the record, with the answers above.
namespace playerhooks {
void AttachToSession(AIPlayer* player);
void DetachFromSession(AIPlayer* player);
int GameMode();
int PostProcessingSetting();
void SetCampaignWon(bool won);
void SetModeWon(bool won);
void SetFailed(bool failed);
}  // namespace playerhooks
