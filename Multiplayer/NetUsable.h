// A usable object of a network game, as the pick-up calls reach it: the host grants a player's
// use and every machine reports the object used (for the objective it serves). The object class
// lives above this layer and implements this.
#pragma once

class Abstract;

class MultiplayerNetUsable {
public:
    virtual ~MultiplayerNetUsable() = default;
    // The object was used by `user` (this machine's player, or null); `give` is set on the
    // machine of the player the host granted it to.
    virtual void OnNetUsed(Abstract* user, bool give) = 0;
};
