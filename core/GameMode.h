// The game's modes of play: a level of the campaign, a network game, or a level attack (a level
// played again for its score against a par time). The application keeps the current mode; the
// layers below read it through their hosts as one of these.
#pragma once

#include <cstdint>

enum eGameMode : int32_t {
    GAMEMODE_CAMPAIGN = 0,
    GAMEMODE_MULTIPLAYER = 1,
    GAMEMODE_LEVELATTACK = 2,
};
