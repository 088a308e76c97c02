// SpeechQueue: the lines one entity is waiting to say, highest priority first. This first
// slice keeps the order of the lines; playing them comes with the audio issue.
#pragma once

#include <vector>

class Abstract;

class SpeechQueue {
public:
    struct Entry {
        Abstract* line = nullptr;  // not owned; checked live before use
        int priority = 0;
    };

    // Inserts after every line of the same or a higher priority; null is ignored.
    void Add(Abstract* line, int priority);
    const std::vector<Entry>& GetEntries() const { return m_Entries; }

private:
    std::vector<Entry> m_Entries;
};
