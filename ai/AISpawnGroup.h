// AISpawnGroup: a group that owns the spawning rules of a set of AISpawners. It switches
// spawning on and off, lets its spawners create entities in waves ("Number_in_Wave") or up to a
// number of live members ("Max_Number_Active", lowered towards "Max_Number_Active_LowFPS" as the
// renderer's adaptive load rises), starts a new wave or tops the group up after deaths (at once
// or after a random respawn delay), and runs its group-death actions when the whole group is
// dead and its spawners are used up. Entities its spawners create join it with member ids
// counted from 0 in joining order, never reused.
//
// Started by a script (AIA_SpawnGroup_StartSpawning) or by a member that spots an enemy; a
// script's stop also refuses any later start by spotting. A queued respawn is an
// EventAIStartSpawn.
//
// A member leaves inside its own destruction, when its kind's parts are already gone: the refill
// and the group-death actions that a departure sets off are therefore queued at the current
// game time (an EventAIStartSpawn, an EventAIGroupDeath), and the actions get the member as
// their triggerer only if it still lives when they run.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/AIActionList.h"
#include "ai/AIGroup.h"
#include "core/LivePointer.h"
#include "game/objects/Event.h"

class AISpawner;

class AISpawnGroup : public AIGroup {
    PQ_DECLARE_CLASS(AISpawnGroup)
public:
    AISpawnGroup() = default;
    // In play, the listed spawners forget the group.
    ~AISpawnGroup() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Switches the group on; spawns at once unless a wave is alive or the limit is reached. A
    // start by spotting is refused once the group was started by spotting or stopped.
    void StartSpawning(bool bySpot);
    // Switches off; queued spawns and respawns stay queued and find spawning off.
    void StopSpawning();
    // Allows spawning and makes every listed spawner spawn, when the group is on.
    void SpawnFromAllSpawners();
    // A spawner's new entity joins, with the next member id; it may close the wave or reach
    // the limit.
    void AddMember(AIEntity* entity);
    // A member has left: refill when the wave is dead or the count fell below the limit, and
    // the group-death actions when nobody is left and the spawners are used up.
    void RemoveMember(AIEntity* entity) override;
    void AddSpawner(AISpawner* spawner);
    // Removes the first listed spawner of the same name.
    void RemoveSpawner(AISpawner* spawner);

    // The live limit now: "Max_Number_Active", lowered by the adaptive load when a low-rate
    // limit is set; 0 or less is no limit.
    int32_t GetEffectiveLimit() const;
    static int32_t EffectiveLimit(int32_t maxActive, int32_t maxActiveLowFps, float adaptiveFactor);

    bool IsSpawning() const { return m_Spawning; }
    bool IsSpawnAllowed() const { return m_SpawnAllowed; }
    bool WasSpawnedBySpot() const { return m_SpawnedBySpot; }
    int32_t GetNextMemberId() const { return m_MemberNum; }
    int32_t GetNumberInCurrentWave() const { return m_NumInCurrWave; }
    std::vector<AISpawner*> GetSpawners() const;
    void SetLimits(int32_t maxActive, int32_t numberInWave, int32_t maxActiveLowFps) {
        m_MaxActive = maxActive;
        m_NumberInWave = numberInWave;
        m_MaxActiveLowFps = maxActiveLowFps;
    }
    void SetRespawnDelays(float minimum, float maximum) {
        m_RespawnDelayMin = minimum;
        m_RespawnDelayMax = maximum;
    }
    AIActionRefList& GetGroupDeathActions() { return m_DeathActions; }
    // Whether the group is empty and every spawner's count is spent.
    bool IsUsedUp() const;
    // The group-death actions, with the triggerer when it still lives.
    void RunGroupDeathActions(Abstract* triggerer);

private:
    std::vector<SerialPointer<AISpawner>> m_Spawners;
    int32_t m_MaxActive = -1;
    int32_t m_NumberInWave = -1;
    float m_RespawnDelayMin = 1.0f;
    float m_RespawnDelayMax = 1.0f;
    int32_t m_MaxActiveLowFps = -1;
    AIActionRefList m_DeathActions;
    int32_t m_MemberNum = 0;
    int32_t m_NumInCurrWave = 0;
    bool m_Spawning = false;
    bool m_SpawnAllowed = false;
    bool m_SpawnedBySpot = false;
};

// A queued respawn: makes the group spawn from all its spawners when it fires, if it still
// lives.
class EventAIStartSpawn : public Event {
    PQ_DECLARE_CLASS(EventAIStartSpawn)
public:
    EventAIStartSpawn() = default;
    EventAIStartSpawn(AISpawnGroup* group, double fireTime);

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute() override;
    AISpawnGroup* GetGroup() const { return m_Group.Get(); }

private:
    SerialPointer<AISpawnGroup> m_Group;
};

// The group-death actions of a group, queued by the departure of its last member, run at the
// current game time outside the member's destruction.
class EventAIGroupDeath : public Event {
    PQ_DECLARE_CLASS(EventAIGroupDeath)
public:
    EventAIGroupDeath() = default;
    EventAIGroupDeath(AISpawnGroup* group, Abstract* triggerer, double fireTime);

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute() override;

private:
    SerialPointer<AISpawnGroup> m_Group;
    SerialPointer<Abstract> m_Triggerer;
};
