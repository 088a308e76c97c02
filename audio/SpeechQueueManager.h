// SpeechQueueManager: the speech queues of the speaking entities, made on first use, with the
// per-frame update of every queue and their clearing.
#pragma once

#include <cstddef>
#include <map>

#include "audio/SpeechQueue.h"
#include "core/ProgramSingleton.h"

class Abstract;

class SpeechQueueManager : public ProgramSingleton<SpeechQueueManager> {
public:
    SpeechQueueManager(const SpeechQueueManager&) = delete;
    SpeechQueueManager& operator=(const SpeechQueueManager&) = delete;

    // Every queue's update, in map order (once per frame while the game runs). A queue whose
    // waiting line's answer still holds is passed over: its update would change nothing. Only
    // an update that does work (a script's end actions among it) can move the clock.
    void UpdateAll() {
        ++m_UpdateCount;
        double now = SpeechQueue::GameNow();
        for (auto& [speaker, queue] : m_Queues) {
            if (queue.KeepsWaiting(now)) continue;
            queue.Update();
            now = SpeechQueue::GameNow();
        }
    }
    unsigned GetUpdateCount() const { return m_UpdateCount; }
    // The speaker's queue, made (and given its speaker) on first use; none for no speaker.
    SpeechQueue* GetQueue(Abstract* speaker) {
        if (!speaker) return nullptr;
        SpeechQueue& queue = m_Queues[speaker];
        queue.SetSpeaker(speaker);
        return &queue;
    }
    size_t GetQueueCount() const { return m_Queues.size(); }
    // Deletes every queue.
    void Clear() {
        m_Queues.clear();
        ++m_ClearCount;
    }
    unsigned GetClearCount() const { return m_ClearCount; }

private:
    friend class ProgramSingleton<SpeechQueueManager>;
    SpeechQueueManager() = default;
    ~SpeechQueueManager() = default;

    std::map<Abstract*, SpeechQueue> m_Queues;
    unsigned m_UpdateCount = 0;
    unsigned m_ClearCount = 0;
};
