/*
 * Keeps an event and its queue entry in step: scheduling stores the entry's position, and
 * rescheduling or destruction erases that entry through it, so no entry outlives its event.
 */
#include "game/objects/Event.h"

#include <cmath>
#include <limits>

namespace {

const char* const kEventTimeVariable = "EventTime";

}  // namespace

Event::Event() {
    SetStorageClass(STORAGE_INSTANCE);
}

Event::Event(double fireTime) : Event() {
    Schedule(fireTime);
}

Event::~Event() {
    // ProcessUntil nulls m_Queue after removing the entry, so an executed event is not erased
    // twice.
    if (m_Queue) m_Queue->Remove(m_Position);
    m_Queue = nullptr;
    // Tells ProcessUntil that the event died during its own Execute, so it skips its delete.
    if (m_RunningIn && m_RunningIn->m_Running == this) m_RunningIn->m_Running = nullptr;
}

void Event::Schedule(double fireTime) {
    // The old entry must go before m_Position is overwritten.
    if (m_Queue) m_Queue->Remove(m_Position);
    // A NaN would break the queue's ordering.
    m_FireTime = std::isnan(fireTime) ? std::numeric_limits<double>::infinity() : fireTime;
    m_Queued = true;
    m_Queue = &EventQueue::Instance();
    m_Position = m_Queue->Insert(this, m_FireTime);
}

void Event::DeclareVariables() {
    GameObject::DeclareVariables();
    GetVariableSet()->Add(new PQVariableFloat(kEventTimeVariable));
}

void Event::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* time = set->FindAs<PQVariableFloat>(kEventTimeVariable))
        Schedule(static_cast<double>(time->Get()));
}

void Event::WriteVariables() {
    GameObject::WriteVariables();
    if (auto* time = GetVariableSet()->FindAs<PQVariableFloat>(kEventTimeVariable))
        time->SetValue(static_cast<float>(m_FireTime));
}
