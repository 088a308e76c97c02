// The game's modes of play: a level of the campaign, a network game, or a level attack (a level
// played again for its score against a par time). The mode is one value for the whole program:
// the front end sets it when the player picks what to play, and every layer reads it here rather
// than asking the application through a host of its own.
#pragma once

#include <cstdint>

enum eGameMode : int32_t {
    GAMEMODE_CAMPAIGN = 0,
    GAMEMODE_MULTIPLAYER = 1,
    GAMEMODE_LEVELATTACK = 2,
};

// The current mode; the campaign until something sets another.
eGameMode GetGameMode();
void SetGameMode(eGameMode mode);
