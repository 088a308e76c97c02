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
    // A client applies that state from the round clock it received (the whole message).
    std::function<void(const uint8_t* message, size_t size)> readCoopObjectives;
    // Runs the visitor on every object of the current session, in the session's order.
    std::function<void(const std::function<void(Abstract*)>& visit)> forEachSessionObject;
    // Moves the entity (a world object) to the point.
    std::function<void(Abstract* entity, const float at[3])> setEntityPosition;
    // The localised text of a key of the UI's string table.
    std::function<std::string(const std::string& key)> uiText;
    // The multiplayer message line (5 seconds), highlighted or not.
    std::function<void(const std::string& text, bool highlight)> showCenterMessage;
    // The networked kind of an entity (eNetEntityKind 1 to 5 by its class, 6 for any other).
    std::function<uint8_t(const Abstract* entity)> classifyNetEntity;
    // Opens a menu screen by its id.
    std::function<void(int screenId)> showScreen;
    // Runs the step of every effect on the HUD's effect list (the end of a round).
    std::function<void()> updateHudEffects;
    // The pickup index of the objective the entity carries (-1 for none); the carry is cleared.
    std::function<int32_t(Abstract* entity)> dropCarriedObjective;
    // The entity becomes the one the session's local controller drives, switched on.
    std::function<void(Abstract* entity)> bindLocalController;
    // A client's copy of an entity the server's spawner made after the level was loaded: the
    // spawner clones its template of that index under the name; null when it cannot.
    std::function<Abstract*(Abstract* spawner, int32_t templateIndex, const std::string& name)> cloneFromSpawner;
    // The session's AI manager fades the entity out and deletes it (a warrior's ghost went).
    std::function<void(Abstract* entity)> fadeOutAndDelete;
    // A player's entity dies (the end of a round).
    std::function<void(Abstract* entity)> killPlayerEntity;
    // Shows a taken weapon or pickup of a respawn list again (it came back).
    std::function<void(Abstract* item)> showRespawnedItem;
    // Where a weapon, pickup or usable object can be taken or used from: the point and the
    // greatest distance from it (the item's own reach and the taker's size); false when the
    // item has none.
    std::function<bool(const Abstract* item, float at[3], float* reach)> itemReach;
};

const MultiplayerHost& GetMultiplayerHost();
void SetMultiplayerHost(MultiplayerHost host);
