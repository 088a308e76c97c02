// Event: a game object that does one thing at a given game time. Events wait in the
// EventQueue ordered by fire time (equal times in the order they were scheduled); the session
// asks the queue once per unpaused frame to execute every event whose time has come, and the
// queue deletes each event it executed. Pending events are ordinary level objects with an
// "EventTime" property, so quick saves keep them, and reading one schedules it again.
#pragma once

#include "core/PQVariableTemplate.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObject.h"

class Event : public GameObject {
public:
    // Not queued; storage class 2.
    Event();
    // Scheduled at once at that time.
    explicit Event(double fireTime);
    // A queued event leaves the queue without running.
    ~Event() override;

    // Enters the event at that time, moving it when it is already queued (behind any event
    // already waiting at the new time). A NaN time counts as never.
    void Schedule(double fireTime);

    // The event's work; called once by the queue, which deletes the event when it returns.
    // Rescheduling the event from here has no effect.
    virtual void Execute() = 0;

    void DeclareVariables() override;
    // Reads "EventTime" and schedules the event at it.
    void ReadVariables() override;
    void WriteVariables() override;

    double GetFireTime() const { return m_FireTime; }
    bool IsQueued() const { return m_Queued; }             // scheduled at least once
    bool IsWaiting() const { return m_Queue != nullptr; }  // in a queue now

private:
    friend class EventQueue;

    double m_FireTime = 0.0;
    bool m_Queued = false;
    EventQueue* m_Queue = nullptr;  // the queue holding m_Position, none when not in one
    EventQueue::Position m_Position{};
    EventQueue* m_RunningIn = nullptr;  // the queue executing this event, while it does
};
