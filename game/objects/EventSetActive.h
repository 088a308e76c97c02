// EventSetActive: sets a processable's active state at a game time. The processable queues one
// at time -1.0 when it is deactivated from inside its own per-frame call, so that the change
// happens at the next pass of the event queue, before the process lists of the next running
// frame. Pending ones are kept in saved states ("m_pProcessable", "m_bSetActive").
#pragma once

#include "game/objects/Event.h"

class Processable;

class EventSetActive : public Event {
    PQ_DECLARE_CLASS(EventSetActive)
public:
    // For loading: not scheduled, no target; ReadVariables fills it.
    EventSetActive() = default;
    // Scheduled at once at that time.
    EventSetActive(Processable* target, bool active, double fireTime);
    ~EventSetActive() override;

    void DeclareVariables() override;
    // Event's (which schedules it), then the referenced object seen as a Processable (none
    // when it names nothing or something else) and the state.
    void ReadVariables() override;
    void WriteVariables() override;

    // SetActive on the target, when it still lives.
    void Execute() override;

    Processable* GetTarget() const;  // none when gone
    bool GetState() const { return m_SetActive; }

private:
    friend class Processable;
    void SetTarget(Processable* target);

    Processable* m_Target = nullptr;
    // The target seen as a live object, when it is one; its liveness is checked before use.
    Abstract* m_TargetObject = nullptr;
    bool m_SetActive = false;
};
