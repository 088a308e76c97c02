// AIPlayer: the player's entity. This first slice holds the application-wide torch switch of
// the player, which a saved state keeps and restores.
#pragma once

class AIPlayer {
public:
    static inline bool ms_bTorchEnabled = false;
};
