// AIManager: the session's keeper of AI-wide state that belongs to no single entity: the list of
// player entities (index 0 is the local player), the list of usable objects that the player's
// update walks each frame, the dead bodies of the bugs (faded out and deleted so that only so
// many lie about), the rumble of charging warrior bugs with a script's ramp of its loudness, and
// the remark a nearby soldier makes when the player kills a warrior bug.
//
// The running session makes its manager the current one: usable objects enter the current
// manager's list as they are made.
#pragma once

#include <list>
#include <vector>

#include "core/Watcher.h"

class Abstract;
class AIEntity;
class AIUsable;
class PQVariableSet;

// What a soldier who can praise the player's shot offers the manager; the soldiers implement it.
class AIGreatShotSpeaker {
public:
    virtual ~AIGreatShotSpeaker() = default;
    // False for a soldier who has no speech bank to say it with.
    virtual bool CanSayGreatShot() const = 0;
    // The game time of this soldier's own last remark.
    virtual double GetLastGreatShotTime() const = 0;
    virtual void SetLastGreatShotTime(double time) = 0;
    // Says the line "GRUNT_GREATSHOT" with itself as the speaker.
    virtual void SayGreatShot() = 0;
};

class AIManager : public Watcher {
public:
    AIManager() = default;
    // Every usable object still listed forgets it, every body is unwatched; no manager is
    // current when this one was. Nothing listed is deleted.
    ~AIManager() override;
    AIManager(const AIManager&) = delete;
    AIManager& operator=(const AIManager&) = delete;

    // Appends the entity unless it is listed already; null is ignored.
    void AddPlayer(Abstract* entity);
    void RemovePlayer(Abstract* entity);
    // The player entity at that index when it is in range and still alive, else none.
    Abstract* GetPlayer(int index) const;
    int GetPlayerCount() const { return static_cast<int>(m_Players.size()); }
    // The entry at that index as it was added, live or not (none out of range): for a caller
    // that already knows the entity lived when it last looked and that nothing died since.
    Abstract* GetPlayerEntry(int index) const {
        return index >= 0 && index < GetPlayerCount() ? m_Players[static_cast<std::vector<Abstract*>::size_type>(index)] : nullptr;
    }

    // The manager of the running session, or none.
    static AIManager* GetCurrent();
    // The running manager's player 0 while it lives and is an entity, else none.
    static AIEntity* GetCurrentPlayer();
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

    // ---- Dead bodies: oldest first, each watched while listed.
    using BodyList = std::list<AIEntity*>;
    // Called once for each entity that died: the bodies of the big bugs fade out and go, those
    // of the warrior kinds are listed in single player, the oldest, farthest, unseen and unburnt
    // faded out once more than "MaxDeadBodies" lie about. Nothing on a multiplayer client.
    void ClearUpDeadBodies(AIEntity* entity);
    void AddDeadBody(AIEntity* entity);
    void RemoveDeadBody(BodyList::iterator entry);
    // Fades the entity's model out over "BodyFadeOutTime" and deletes it then.
    void FadeOutAndDelete(AIEntity* entity);
    // Every listed body is deleted 5 s from now, unfaded, and the list is emptied.
    void ClearAllDeadBodies();
    const BodyList& GetDeadBodies() const { return m_DeadBodies; }
    void OnWatchableDestroyed(Watchable* watchable) override;

    // After the player killed a warrior bug: the nearest soldier within "GreatShotRadius" of the
    // player who may speak again says so, at most once per "GreatShotMinInterval".
    void GreatShotRemark();
    // The game time of the last remark of any soldier (process-wide, not saved).
    static double GetLastGreatShotTime();
    static void SetLastGreatShotTime(double time);

    // ---- Quick save: the group "AIManager" with the dead bodies and the ramp's start.
    void DeclareQuickSave(PQVariableSet& set);
    void WriteQuickSave(PQVariableSet& set);
    // Bodies named by the save that are no living AIEntity are skipped.
    void ReadQuickSave(PQVariableSet& set);

private:
    // Fades the entity's model over the time and queues its deletion then.
    static void RemoveBody(AIEntity* entity, float fadeTime);
    // The listed body to fade next, or the list's end when none can be scored.
    BodyList::iterator ChooseBodyToRemove();

    std::vector<Abstract*> m_Players;
    BodyList m_DeadBodies;
    UsableList m_Usables;
    float m_RumbleVolume = -1.0f;
    float m_RumbleSum = 0.0f;
    int m_RumbleCount = 0;
    float m_RampStartTime = 0.0f;
    float m_RampEndTime = 0.0f;
    float m_RampStartVolume = 0.0f;
    float m_RampEndVolume = 1.0f;
};
