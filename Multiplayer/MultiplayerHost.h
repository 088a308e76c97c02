// What the multiplayer games need from the layers above them (the player table, the profile),
// installed by the application. An entry left empty answers as "none".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class Abstract;

struct MultiplayerHost {
    // The entity of the player table's entry of that id, or null.
    std::function<Abstract*(int32_t playerId)> findPlayerEntity;
    // The world position of an entity; false when it has none.
    std::function<bool(const Abstract* entity, float out[3])> entityPosition;
    // The name of the last used player profile (the host's and a joiner's name).
    std::function<std::string()> lastUsedProfile;
    // The objective manager writes the co-operative objective state into bytes 20 to 31 of the
    // round clock sent to a joiner (the whole 32-byte message is given).
    std::function<void(uint8_t* message, size_t size)> writeCoopObjectives;
};

const MultiplayerHost& GetMultiplayerHost();
void SetMultiplayerHost(MultiplayerHost host);
