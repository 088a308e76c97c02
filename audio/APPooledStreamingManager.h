// APPooledStreamingManager: the fixed pool of streamed voices that every sound borrows one from
// while it sounds, made on first use and deleted by the audio manager's shut-down. This first
// slice takes the calls of the audio manager and of the 3-D listener (the quality, the group
// mutes, the per-frame refill, the start of pending voices before the listener's commit, the
// flush) and keeps what they asked; the voices themselves come with the pool's own work.
#pragma once

#include <cstdint>
#include <string>

#include "core/ProgramSingleton.h"
#include "platform/os/CallLog.h"

class APPooledStreamingManager : public ProgramSingleton<APPooledStreamingManager> {
public:
    APPooledStreamingManager(const APPooledStreamingManager&) = delete;
    APPooledStreamingManager& operator=(const APPooledStreamingManager&) = delete;

    // 0 low, 1 medium, 2 high.
    void SetQuality(int quality);
    int GetQuality() const { return m_Quality; }
    // Once per frame, from the audio manager's update.
    void Update();
    // The group of that kind (0 effects, 1 music, 2 speech) is muted or unmuted.
    void SetGroupMuted(int groupKind, bool mute);
    bool IsGroupMuted(int groupKind) const;
    // From the listener's commit, just before the device hears its deferred settings.
    void BeforeListenerCommit();
    // Every busy voice stops and falls silent.
    void StopAll();

    // ---- For tests
    // Every call above adds a line to the log given ("SetQuality 2", "SetGroupMuted 0 1",
    // "Update", "BeforeListenerCommit", "StopAll"), which may be a sound device's, so that the
    // two orders read as one; none (the start) keeps nothing.
    void RecordCalls(plat::CallLog* log) { m_Calls = log; }
    uint64_t GetUpdateCount() const { return m_UpdateCount; }
    uint64_t GetCommitCount() const { return m_CommitCount; }

private:
    friend class ProgramSingleton<APPooledStreamingManager>;
    APPooledStreamingManager() = default;
    ~APPooledStreamingManager() = default;

    void Record(const std::string& call);

    int m_Quality = 0;
    uint32_t m_MutedGroups = 0;
    uint64_t m_UpdateCount = 0;
    uint64_t m_CommitCount = 0;
    plat::CallLog* m_Calls = nullptr;  // not owned
};
