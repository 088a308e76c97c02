// The objective actions that watch the fighting. Two fail the current objective when what must
// survive dies: ObjectiveActionKeepAliveSpecific for one named entity (an empty or vanished
// "Entity" counts as dead), ObjectiveActionKeepAliveTally for a number of deaths of one kind.
// Three hold their list until enough has died: ObjectiveActionKillSpecific for one named
// entity, ObjectiveActionKillTally for a count of kills (optionally of one group, or by one
// killer) and ObjectiveActionKillTallyDestructableObjects for a count of objects destroyed in
// the level.
//
// A keep-alive that fails its objective sends the current objective into its "FailState" phase
// and keeps running without being complete. The tallies count only while they are switched on,
// which every trigger of an incomplete tally does, so that a tally restored by a quick load
// counts again; both tallies keep their count in the quick save.
#pragma once

#include <cstdint>

#include "ai/KillTally.h"
#include "objectives/ObjectiveAction.h"
#include "objectives/ObjectiveStates.h"
#include "objectives/WatchedEntity.h"
#include "world/AITypeID.h"

class AIGroup;

// A time limit strictly between -1.1 and -0.9 means none.
constexpr bool IsNoTimeLimit(double seconds) { return seconds > -1.1 && seconds < -0.9; }

class ObjectiveActionKeepAliveSpecific : public ObjectiveAction {
    PQ_DECLARE_CLASS(ObjectiveActionKeepAliveSpecific)
public:
    ObjectiveActionKeepAliveSpecific() = default;
    ~ObjectiveActionKeepAliveSpecific() override = default;

    // "Entity", "FailState" (a total failure), "TimeToKeepAlive" (-1: no limit), saved "TimeLeft".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // First trigger: the time left is the time to keep alive.
    void Trigger() override;
    // A dead (or missing) entity fails the objective and keeps the action running; without a
    // time limit a living entity ends the action at once, incomplete; with one, the action is
    // complete once the time left has gone below 0.
    bool Process() override;

    void SetEntity(AIEntity* entity) { m_Entity.Set(entity); }
    AIEntity* GetEntity() const { return m_Entity.Get(); }

    eObjectiveState m_FailState = OBJECTIVESTATE_TOTALFAILURE;
    double m_TimeToKeepAlive = -1.0;
    double m_TimeLeft = 0.0;

private:
    WatchedEntity m_Entity;
};

class ObjectiveActionKeepAliveTally : public ObjectiveAction {
    PQ_DECLARE_CLASS(ObjectiveActionKeepAliveTally)
public:
    ObjectiveActionKeepAliveTally();
    ~ObjectiveActionKeepAliveTally() override = default;

    // "Type" (humans), "Num" (the number of deaths that is too many; 1), "FailState",
    // "TimeToKeepAlive" (10 s), saved "TimeLeft" and "CurrentCount".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // First trigger: the count from 0, the time left from the time to keep alive. Every trigger
    // of an incomplete action switches counting on.
    void Trigger() override;
    // Too many deaths send the objective into the phase of "FailState" ("No state": none) and
    // keep the action running; otherwise complete once the time left has gone below 0.
    bool Process() override;

    const KillTally& GetTally() const { return m_Tally; }
    KillTally& GetTally() { return m_Tally; }

    eAITypeID m_Type = AITYPEID_HUMAN;
    uint32_t m_Num = 1;
    eObjectiveState m_FailState = OBJECTIVESTATE_TOTALFAILURE;
    double m_TimeToKeepAlive = 10.0;
    double m_TimeLeft = 0.0;

private:
    KillTally m_Tally;
};

class ObjectiveActionKillSpecific : public ObjectiveAction {
    PQ_DECLARE_CLASS(ObjectiveActionKillSpecific)
public:
    ObjectiveActionKillSpecific() = default;
    ~ObjectiveActionKillSpecific() override = default;

    // "Entity".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Complete once the entity is dying or further gone, or has vanished.
    bool Process() override;

    void SetEntity(AIEntity* entity) { m_Entity.Set(entity); }
    AIEntity* GetEntity() const { return m_Entity.Get(); }

private:
    WatchedEntity m_Entity;
};

class ObjectiveActionKillTally : public ObjectiveAction {
    PQ_DECLARE_CLASS(ObjectiveActionKillTally)
public:
    ObjectiveActionKillTally();
    ~ObjectiveActionKillTally() override = default;

    // "Type" (warrior bugs), "Num" (1), "Group", "DesiredKiller", saved "CurrentCount".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // First trigger: the type and the filters go to the tally. Every trigger of an incomplete
    // action switches counting on.
    void Trigger() override;
    // Complete once the count has reached "Num".
    bool Process() override;

    const KillTally& GetTally() const { return m_Tally; }
    KillTally& GetTally() { return m_Tally; }
    // The filters while they live; none otherwise.
    AIGroup* GetGroup() const;
    AIEntity* GetDesiredKiller() const;

    eAITypeID m_Type = AITYPEID_BUGWARRIOR;
    uint32_t m_Num = 1;

private:
    KillTally m_Tally;
    AIGroup* m_Group = nullptr;         // checked alive before use
    AIEntity* m_DesiredKiller = nullptr;  // checked alive before use
};

class ObjectiveActionKillTallyDestructableObjects : public ObjectiveAction {
    PQ_DECLARE_CLASS(ObjectiveActionKillTallyDestructableObjects)
public:
    ObjectiveActionKillTallyDestructableObjects() = default;
    ~ObjectiveActionKillTallyDestructableObjects() override = default;

    // "CountFromTrigger" (true), "NumRequired" (1), saved "NumBeforeTriggered".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // First trigger: counting from the trigger, the level's destroyed objects so far are the base.
    void Trigger() override;
    // Complete once the level has destroyed "NumRequired" objects beyond the base.
    bool Process() override;

    bool m_CountFromTrigger = true;
    uint32_t m_NumRequired = 1;
    uint32_t m_NumBeforeTriggered = 0;
};
