#include "game/objects/EventQueue.h"

#include "game/objects/Event.h"
#include "game/objects/GameTime.h"

namespace {

EventQueue*& Singleton() {
    static EventQueue* queue = nullptr;
    return queue;
}

}  // namespace

bool EventQueue::EarlierFire::operator()(const Event* a, const Event* b) const {
    return a->GetFireTime() < b->GetFireTime();
}

EventQueue& EventQueue::Instance() {
    if (!Singleton()) Singleton() = new EventQueue;
    return *Singleton();
}

EventQueue* EventQueue::FindInstance() {
    return Singleton();
}

void EventQueue::DestroyInstance() {
    EventQueue* queue = Singleton();
    if (!queue) return;
    Singleton() = nullptr;
    queue->Clear();
    if (queue->m_Processing) {
        queue->m_DeleteWhenDone = true;  // Process is still walking it
    } else {
        delete queue;
    }
}

EventQueue::~EventQueue() {
    Clear();
    if (Singleton() == this) Singleton() = nullptr;
}

void EventQueue::Clear() {
    // Each event leaves the queue in its destructor.
    while (!m_Queue.empty()) delete *m_Queue.begin();
}

void EventQueue::Process() {
    if (GameTime* clock = GameTime::GetSessionClock()) ProcessUntil(clock->GetGameTime());
}

void EventQueue::ProcessUntil(double gameTime) {
    if (m_Processing) return;
    m_Processing = true;
    while (!m_DeleteWhenDone && !m_Queue.empty()) {
        Event* event = *m_Queue.begin();
        if (gameTime < event->GetFireTime()) break;

        // Out of the queue before it runs: rescheduling itself then only delays its deletion,
        // and the destructor of an event deleted by its own Execute clears m_Running.
        m_Queue.erase(m_Queue.begin());
        event->m_Queue = nullptr;
        event->m_RunningIn = this;
        m_Running = event;
        event->Execute();
        if (m_Running == event) {
            m_Running = nullptr;
            event->m_RunningIn = nullptr;
            delete event;
        }
    }
    m_Processing = false;
    if (m_DeleteWhenDone) delete this;
}
