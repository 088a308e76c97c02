// The queue of timed events: events ordered by fire time, ascending, and among equal times by
// the order of scheduling. The queue does not own the events while they wait, but it deletes
// each event it executes and every event still waiting when it is cleared.
#pragma once

#include <cstddef>
#include <set>

class Event;

class EventQueue {
public:
    struct EarlierFire {
        bool operator()(const Event* a, const Event* b) const;
    };
    // A multiset inserts behind the equal keys already there: that gives the scheduling order.
    using Queue = std::multiset<Event*, EarlierFire>;
    using Position = Queue::iterator;

    static EventQueue& Instance();      // made on first use
    static EventQueue* FindInstance();  // none when not made
    // Clears the queue and deletes it; the next Instance makes a new, empty one. Called from
    // within Process, the queue goes when that call ends.
    static void DestroyInstance();

    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // Runs the due events at the current session's game time; nothing without a session.
    void Process();
    // Executes and deletes, in queue order, every event whose fire time is at or before the
    // time, including those scheduled meanwhile for a time already reached. A call from
    // within an event's Execute does nothing.
    void ProcessUntil(double gameTime);
    // Deletes every waiting event without running it.
    void Clear();

    size_t GetCount() const { return m_Queue.size(); }
    bool IsEmpty() const { return m_Queue.empty(); }
    Event* GetFirst() const { return m_Queue.empty() ? nullptr : *m_Queue.begin(); }

private:
    friend class Event;
    EventQueue() = default;
    ~EventQueue();

    Position Insert(Event* event) { return m_Queue.insert(event); }
    void Remove(Position position) { m_Queue.erase(position); }

    Queue m_Queue;
    Event* m_Running = nullptr;  // the event being executed; cleared when it is deleted
    bool m_Processing = false;
    bool m_DeleteWhenDone = false;
};
