// The queue of timed events: events ordered by fire time, ascending, and among equal times by
// the order of scheduling. The queue does not own the events while they wait, but it deletes
// each event it executes and every event still waiting when it is cleared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

class Event;

class EventQueue {
public:
    // An entry's place: its fire time, then the count of schedulings before it, so equal
    // times keep the order of scheduling. The key lives in the entry itself: ordering the
    // queue never reads the events.
    struct Key {
        double fireTime;
        uint64_t sequence;
        bool operator<(const Key& other) const {
            return fireTime < other.fireTime || (fireTime == other.fireTime && sequence < other.sequence);
        }
    };
    using Queue = std::map<Key, Event*>;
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
    Event* GetFirst() const { return m_Queue.empty() ? nullptr : m_Queue.begin()->second; }

private:
    friend class Event;
    EventQueue() = default;
    ~EventQueue();

    // Behind every entry already there at that time: the sequence only grows.
    Position Insert(Event* event, double fireTime) {
        return m_Queue.emplace_hint(m_Queue.end(), Key{fireTime, m_NextSequence++}, event);
    }
    void Remove(Position position) {
        ForgetAhead(position);
        m_Queue.erase(position);
    }
    // The due events up to kAhead places behind the front get their deletions' lines asked for.
    void PrefetchAhead(Position first, double gameTime);
    // The entry is leaving: the mark must not stay on it.
    void ForgetAhead(Position position) {
        if (m_AheadCount == 0) return;
        if (position == m_Ahead)
            m_AheadCount = 0;
        else if (position == m_Queue.begin())
            --m_AheadCount;
    }

    Queue m_Queue;
    uint64_t m_NextSequence = 0;
    // Once thousands of objects live, deleting each event that ran waits on the lines of hashed
    // tables far larger than the caches; they are asked for this many events ahead. The mark
    // is the last entry asked for, m_AheadCount the entries from the front up to it (0: none).
    // Entries that come or go between the front and the mark only make the count a little off.
    static constexpr int kAhead = 12;
    Position m_Ahead{};
    int m_AheadCount = 0;
    Event* m_Running = nullptr;  // the event being executed; cleared when it is deleted
    bool m_Processing = false;
    bool m_DeleteWhenDone = false;
};
