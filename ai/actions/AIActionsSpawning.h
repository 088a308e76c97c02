// Script actions that switch the making of new creatures on and off.
//
// AIA_Spawner_StartSpawning, AIA_Spawner_StopSpawning ("Target"): switch one spawner. Only the
// squad and vehicle spawners have a switch of their own (a start spawns once, not once per
// run); a plain spawner follows its spawn group and ignores both. They never act on the
// triggerer. The target is the object bound when the action is read (a name nobody bears reads
// as none) and is written back as it is now, so a spawner that died is written "_NULL_".
// AIA_SpawnGroup_StartSpawning, AIA_SpawnGroup_StopSpawning ("Target"): switch a spawn group;
// without a target, the spawn group of the triggering entity. A start is a script's start
// (allowed after a stop); a stop only clears the group's switch and refuses later starts by
// spotting: members, counts, the spawners' own switches and queued respawns stay as they are
// (a queued respawn finds the group off when it fires).
//
// All four are always kept in a level's state (storage class 1): a level's spawning switches
// are part of its script whether or not a target is named.
#pragma once

#include "ai/AIActionTarget.h"

class AISpawnGroup;
class AISpawnerBase;

// The spawner actions' shape: the reference read as bound, never pending, and written with Set.
class AIActionOnSpawner : public AIAction {
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    void SetTarget(Abstract* target) { m_Target = target; }

protected:
    // The live spawner named, or none.
    AISpawnerBase* GetSpawner() const;

private:
    Abstract* m_Target = nullptr;  // checked live and of its class at each use
};

class AIA_Spawner_StartSpawning : public AIActionOnSpawner {
    PQ_DECLARE_CLASS(AIA_Spawner_StartSpawning)
public:
    void Execute(Abstract* triggerer) override;
};

class AIA_Spawner_StopSpawning : public AIActionOnSpawner {
    PQ_DECLARE_CLASS(AIA_Spawner_StopSpawning)
public:
    void Execute(Abstract* triggerer) override;
};

// The group actions' shape: the target pattern, but kept in every state.
class AIActionOnSpawnGroup : public AIActionOnTarget {
public:
    void ReadVariables() override;

protected:
    // The live spawn group named, or without a target the triggering entity's, or none.
    AISpawnGroup* ResolveGroup(Abstract* triggerer) const;
};

class AIA_SpawnGroup_StartSpawning : public AIActionOnSpawnGroup {
    PQ_DECLARE_CLASS(AIA_SpawnGroup_StartSpawning)
public:
    void Execute(Abstract* triggerer) override;
};

class AIA_SpawnGroup_StopSpawning : public AIActionOnSpawnGroup {
    PQ_DECLARE_CLASS(AIA_SpawnGroup_StopSpawning)
public:
    void Execute(Abstract* triggerer) override;
};
