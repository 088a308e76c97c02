// AIManager: the session's keeper of AI-wide state. This first slice holds the list of player
// entities (index 0 is the local player), the list of usable objects that the player's update
// walks each frame, the rumble volume of charging warrior bugs and the rumble they add up to,
// which the stampede rumble's loudness follows.
//
// The running session makes its manager the current one: usable objects enter the current
// manager's list as they are made.
#pragma once

#include <list>
#include <vector>

class Abstract;
class AIUsable;

class AIManager {
public:
    AIManager() = default;
    // Every usable object still listed forgets it; no manager is current when this one was.
    ~AIManager();
    AIManager(const AIManager&) = delete;
    AIManager& operator=(const AIManager&) = delete;

    // Appends the entity unless it is listed already; null is ignored.
    void AddPlayer(Abstract* entity);
    void RemovePlayer(Abstract* entity);
    // The player entity at that index when it is in range and still alive, else none.
    Abstract* GetPlayer(int index) const;
    int GetPlayerCount() const { return static_cast<int>(m_Players.size()); }

    // The manager of the running session, or none.
    static AIManager* GetCurrent();
    static void SetCurrent(AIManager* manager);

    // ---- Usable objects: newest first; the handle removes its own entry in constant time.
    using UsableList = std::list<AIUsable*>;
    using UsablePosition = UsableList::iterator;
    UsablePosition RegisterUsable(AIUsable* usable);
    void UnregisterUsable(UsablePosition position);
    const UsableList& GetUsables() const { return m_Usables; }

    // The warrior bugs' rumble volume, the tuning value "WarriorRumbleVolumeFactor" once
    // fetched; negative while it is not. The audio tweakers read and write it.
    float GetRumbleVolume() const { return m_RumbleVolume; }
    void SetRumbleVolume(float volume) { m_RumbleVolume = volume; }

    // The charging warrior bugs report the change of their own contribution: how much louder
    // (or quieter) they make the rumble and whether they started or stopped contributing.
    void AddRumble(float volumeChange, int countChange);
    float GetRumbleSum() const { return m_RumbleSum; }
    int GetRumbleCount() const { return m_RumbleCount; }
    // The stampede rumble's level: the mean contribution times the tuning factor, eased in by
    // the number of contributors (saturating at 100) and capped at 1; the sum itself when it is
    // 0 or below; either times the ramp multiplier. Fetches the tuning factor on first use.
    float GetRumbleVolumeFactor();
    // A script's ramp of the rumble: from the multiplier in force now to the target over the
    // duration in game seconds; the target holds afterwards until the next ramp. A duration of
    // 0 (or less) acts at once.
    void SetRumbleRamp(float targetVolume, float duration);
    float GetRumbleRampMultiplier() const;

private:
    std::vector<Abstract*> m_Players;
    UsableList m_Usables;
    float m_RumbleVolume = -1.0f;
    float m_RumbleSum = 0.0f;
    int m_RumbleCount = 0;
    float m_RampStartTime = 0.0f;
    float m_RampEndTime = 0.0f;
    float m_RampStartVolume = 0.0f;
    float m_RampEndVolume = 1.0f;
};
