#include "audio/SpeechQueue.h"

#include <algorithm>

#include "audio/SpeechLine.h"
#include "core/Abstract.h"
#include "core/ObjectRegistry.h"

void SpeechQueue::SetSpeaker(Abstract* speaker) {
    if (speaker) m_Speaker = speaker;
}

Abstract* SpeechQueue::GetSpeaker() const {
    return ObjectRegistry::Instance().FindLive(m_Speaker);
}

Abstract* SpeechQueue::GetCurrentLine() const {
    return ObjectRegistry::Instance().FindLive(m_CurrentLine);
}

void SpeechQueue::Add(Abstract* line) {
    auto* speech = dynamic_cast<SpeechLine*>(ObjectRegistry::Instance().FindLive(line));
    if (!speech || !speech->GetLineSpeaker()) return;
    m_Finished = false;
    const int priority = speech->GetLinePriority();
    if (!m_Entries.empty() && !speech->IsScriptLine() && (GetCurrentLine() || priority == 0))
        return;
    auto place = std::find_if(m_Entries.begin(), m_Entries.end(),
                              [priority](const Entry& entry) { return entry.priority < priority; });
    m_Entries.insert(place, Entry{line, priority});
}
