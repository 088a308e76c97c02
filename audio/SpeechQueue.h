// SpeechQueue: the lines one entity is waiting to say, highest priority first. This slice
// queues the lines as they come (Add); saying them, one after the other, comes with the rest
// of the queue.
#pragma once

#include <vector>

class Abstract;

class SpeechQueue {
public:
    struct Entry {
        Abstract* line = nullptr;  // a SpeechLine; not owned, checked live before use
        int priority = 0;
    };

    // Null is ignored.
    void SetSpeaker(Abstract* speaker);
    Abstract* GetSpeaker() const;  // none once it went

    // Queues a line (a SpeechLine): one without a speaker is ignored. Into a queue that holds
    // lines already, a line outside a chat script is dropped while a line is being said or
    // when its priority is low; otherwise it goes before the first line of lower priority.
    void Add(Abstract* line);
    const std::vector<Entry>& GetEntries() const { return m_Entries; }
    // The line being said; none until the queue plays its lines.
    Abstract* GetCurrentLine() const;
    // Nothing is left to say; a new queue is not finished until its first update.
    bool IsFinished() const { return m_Finished; }

private:
    std::vector<Entry> m_Entries;
    Abstract* m_Speaker = nullptr;      // checked live before use
    Abstract* m_CurrentLine = nullptr;  // checked live before use
    bool m_Finished = false;
};
