// The objective actions that wait: for a time (ObjectiveActionWait, on the objective manager's
// clock, optionally shown as the HUD's objective timer), for a level trigger to switch the action
// on (ObjectiveActionWaitForTrigger, with a time-out), for an entity to finish speaking
// (ObjectiveActionWaitForSpeechToEnd, with a time-out) and for the player to use a usable box
// (ObjectiveActionWaitForObjectUse, which makes the box usable while it waits).
#pragma once

#include "game/objects/Processable.h"
#include "objectives/ObjectiveAction.h"

class AIEntity;
class WorldObjectUsableAABB;

class ObjectiveActionWait : public ObjectiveAction {
    PQ_DECLARE_CLASS(ObjectiveActionWait)
public:
    ObjectiveActionWait() = default;
    ~ObjectiveActionWait() override = default;

    // "ShowCountdown" (false), "Time" (10 s), saved "StartTime".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // First trigger: the wait starts at the manager's clock. Every trigger of an incomplete
    // wait with a countdown shows the whole time.
    void Trigger() override;
    // Complete once the manager's clock is "Time" or more past the start.
    bool Process() override;

    bool m_ShowCountdown = false;
    double m_Time = 10.0;
    double m_StartTime = 0.0;
};

// An objective action's step under another name, for a kind that is a Processable too: both
// bases have a per-frame Process of their own.
class ObjectiveActionSteppedAs : public ObjectiveAction {
public:
    bool Process() final { return Step(); }

protected:
    virtual bool Step() = 0;
};

// Inactive from construction and after every read of its properties; a level trigger that
// switches it on (AIA_SetActive) ends the wait. Its per-frame work does nothing.
class ObjectiveActionWaitForTrigger : public ObjectiveActionSteppedAs, public Processable {
    PQ_DECLARE_CLASS(ObjectiveActionWaitForTrigger)
public:
    using ObjectiveActionSteppedAs::Process;

    ObjectiveActionWaitForTrigger();
    ~ObjectiveActionWaitForTrigger() override = default;

    // "TimeoutLength" (1200 s), saved "TimeLeft" and "GetIsActive".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // First trigger of an incomplete wait: the time left is the time-out.
    void Trigger() override;
    void ProcessFrame() override {}

    double m_TimeoutLength = 1200.0;
    double m_TimeLeft = 0.0;

protected:
    // Complete once switched on, or once the time left has gone below 0.
    bool Step() override;
};

// The speaker is not watched: it is looked up alive at every step, and one that went has
// nothing left to say.
class ObjectiveActionWaitForSpeechToEnd : public ObjectiveAction {
    PQ_DECLARE_CLASS(ObjectiveActionWaitForSpeechToEnd)
public:
    ObjectiveActionWaitForSpeechToEnd() = default;
    ~ObjectiveActionWaitForSpeechToEnd() override = default;

    // "Entity", "TimeoutPeriod" (300 s), saved "TimeLeft".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    void Trigger() override;
    // Complete once the time left has gone below 0, without a speaker, or once the speaker's
    // queue has finished.
    bool Process() override;

    AIEntity* GetEntity() const;
    void SetEntity(AIEntity* entity) { m_Entity = entity; }

    double m_TimeoutPeriod = 300.0;
    double m_TimeLeft = 300.0;

private:
    AIEntity* m_Entity = nullptr;  // checked alive before use
};

class ObjectiveActionWaitForObjectUse : public ObjectiveAction {
    PQ_DECLARE_CLASS(ObjectiveActionWaitForObjectUse)
public:
    ObjectiveActionWaitForObjectUse() = default;
    ~ObjectiveActionWaitForObjectUse() override = default;

    // "Target": a usable box.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Every trigger of an incomplete wait: the box becomes usable and the objective manager
    // awaits its use afresh, so a use before the trigger does not count.
    void Trigger() override;
    // Complete once the box has been used (it stops being usable; in a joined multiplayer game
    // its required item is recorded as used there and the use stays known), or without a box.
    bool Process() override;

    WorldObjectUsableAABB* GetTarget() const;
    void SetTarget(WorldObjectUsableAABB* target) { m_Target = target; }

private:
    WorldObjectUsableAABB* m_Target = nullptr;  // checked alive before use
};
