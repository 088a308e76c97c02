#include "game/objects/EventQueue.h"

#include <iterator>

#include "core/ObjectRegistry.h"
#include "game/objects/Event.h"
#include "game/objects/GameTime.h"
#include "game/objects/Package.h"

namespace {

EventQueue*& Singleton() {
    static EventQueue* queue = nullptr;
    return queue;
}

// Asks for the lines that deleting the event will touch outside it: its places in the
// live-object registry and in its package.
void PrefetchDeletion(const Event* event) {
    static const ObjectRegistry& registry = ObjectRegistry::Instance();
    registry.PrefetchLive(event);
    if (const Package* package = event->GetPackage()) package->PrefetchMember(event);
}

}  // namespace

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
    while (!m_Queue.empty()) delete m_Queue.begin()->second;
}

void EventQueue::Process() {
    if (GameTime* clock = GameTime::GetSessionClock()) ProcessUntil(clock->GetGameTime());
}

void EventQueue::PrefetchAhead(Position first, double gameTime) {
    if (m_AheadCount == 0) {
        m_Ahead = first;
        m_AheadCount = 1;
    }
    while (m_AheadCount < kAhead) {
        const Position next = std::next(m_Ahead);
        if (next == m_Queue.end() || gameTime < next->first.fireTime) break;
        m_Ahead = next;
        ++m_AheadCount;
        PrefetchDeletion(next->second);
    }
}

void EventQueue::ProcessUntil(double gameTime) {
    if (m_Processing) return;
    m_Processing = true;
    while (!m_DeleteWhenDone && !m_Queue.empty()) {
        const Position first = m_Queue.begin();
        if (gameTime < first->first.fireTime) break;
        Event* event = first->second;
        PrefetchAhead(first, gameTime);

        // Out of the queue before it runs: rescheduling itself then only delays its deletion,
        // and the destructor of an event deleted by its own Execute clears m_Running.
        Remove(first);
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
