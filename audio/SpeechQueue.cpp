#include "audio/SpeechQueue.h"

#include <algorithm>

void SpeechQueue::Add(Abstract* line, int priority) {
    if (!line) return;
    auto place = std::find_if(m_Entries.begin(), m_Entries.end(),
                              [priority](const Entry& entry) { return entry.priority < priority; });
    m_Entries.insert(place, Entry{line, priority});
}
