// AIManager: the session's keeper of AI-wide state. This first slice holds the list of player
// entities (index 0 is the local player) and the rumble volume of charging warrior bugs.
#pragma once

#include <vector>

class Abstract;

class AIManager {
public:
    AIManager() = default;
    AIManager(const AIManager&) = delete;
    AIManager& operator=(const AIManager&) = delete;

    // Appends the entity unless it is listed already; null is ignored.
    void AddPlayer(Abstract* entity);
    void RemovePlayer(Abstract* entity);
    // The player entity at that index when it is in range and still alive, else none.
    Abstract* GetPlayer(int index) const;
    int GetPlayerCount() const { return static_cast<int>(m_Players.size()); }

    // The warrior bugs' rumble volume, the tuning value "WarriorRumbleVolumeFactor" once
    // fetched; negative while it is not. The audio tweakers read and write it.
    float GetRumbleVolume() const { return m_RumbleVolume; }
    void SetRumbleVolume(float volume) { m_RumbleVolume = volume; }

private:
    std::vector<Abstract*> m_Players;
    float m_RumbleVolume = -1.0f;
};
