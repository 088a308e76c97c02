// SpeechQueueManager: the speech queues of the speaking entities, made on first use. This first
// slice keeps the per-frame update of every queue and their clearing.
#pragma once

class SpeechQueueManager {
public:
    static SpeechQueueManager& Instance();
    static SpeechQueueManager* FindInstance();  // none when not made
    static void DestroyInstance();

    SpeechQueueManager(const SpeechQueueManager&) = delete;
    SpeechQueueManager& operator=(const SpeechQueueManager&) = delete;

    void UpdateAll() { ++m_UpdateCount; }
    unsigned GetUpdateCount() const { return m_UpdateCount; }
    // Deletes every queue.
    void Clear() { ++m_ClearCount; }
    unsigned GetClearCount() const { return m_ClearCount; }

private:
    SpeechQueueManager() = default;
    ~SpeechQueueManager() = default;

    unsigned m_UpdateCount = 0;
    unsigned m_ClearCount = 0;
};
