// The one running multiplayer game, reached through a program-wide pointer that is null while
// no game runs. This first slice keeps the game's map of networked entities and the two
// removals the object framework asks for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

class Abstract;
class MultiplayerNetObject;

class MultiplayerGame {
public:
    MultiplayerGame();           // becomes the running game
    virtual ~MultiplayerGame();  // the pointer goes back to null
    MultiplayerGame(const MultiplayerGame&) = delete;
    MultiplayerGame& operator=(const MultiplayerGame&) = delete;

    // The running game, or null outside multiplayer.
    static MultiplayerGame* GetRunning();

    void AddNetEntity(Abstract* object);
    bool HasNetEntity(const Abstract* object) const;
    // Erases the object from the map of networked entities; nothing when it is not there.
    void RemoveNetEntity(Abstract* object);
    // The entity that the network object belongs to loses its net ghost and net object.
    void RemovePlayerEntity(MultiplayerNetObject* netObject);

    size_t GetNetEntityCount() const { return m_NetEntities.size(); }

private:
    std::map<uint32_t, Abstract*> m_NetEntities;  // by the entity's serial number
};
