// What the player reads and sets of the layers above it, through one record the application
// installs: the game mode, the "PostProcessing" setting and the register's end-of-level flags.
// Every member may be left empty; the player then takes the answer noted beside it (nothing is
// set).
#pragma once

#include <functional>

struct PlayerHooks {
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
int GameMode();
int PostProcessingSetting();
void SetCampaignWon(bool won);
void SetModeWon(bool won);
void SetFailed(bool failed);
}  // namespace playerhooks
