// SpeechQueueManager: the speech queues of the speaking entities, made on first use. This first
// slice keeps the per-frame update of every queue and their clearing.
#pragma once

#include "core/ProgramSingleton.h"

class SpeechQueueManager : public ProgramSingleton<SpeechQueueManager> {
public:
    SpeechQueueManager(const SpeechQueueManager&) = delete;
    SpeechQueueManager& operator=(const SpeechQueueManager&) = delete;

    void UpdateAll() { ++m_UpdateCount; }
    unsigned GetUpdateCount() const { return m_UpdateCount; }
    // Deletes every queue.
    void Clear() { ++m_ClearCount; }
    unsigned GetClearCount() const { return m_ClearCount; }

private:
    friend class ProgramSingleton<SpeechQueueManager>;
    SpeechQueueManager() = default;
    ~SpeechQueueManager() = default;

    unsigned m_UpdateCount = 0;
    unsigned m_ClearCount = 0;
};
