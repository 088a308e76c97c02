#include "audio/APPooledStreamingManager.h"

void APPooledStreamingManager::Record(const std::string& call) {
    if (m_Calls) m_Calls->Add(call);
}

void APPooledStreamingManager::SetQuality(int quality) {
    m_Quality = quality;
    Record("SetQuality " + std::to_string(quality));
}

void APPooledStreamingManager::Update() {
    ++m_UpdateCount;
    Record("Update");
}

void APPooledStreamingManager::SetGroupMuted(int groupKind, bool mute) {
    if (groupKind >= 0 && groupKind < 32) {
        const uint32_t bit = 1u << groupKind;
        m_MutedGroups = mute ? m_MutedGroups | bit : m_MutedGroups & ~bit;
    }
    Record("SetGroupMuted " + std::to_string(groupKind) + (mute ? " 1" : " 0"));
}

bool APPooledStreamingManager::IsGroupMuted(int groupKind) const {
    return groupKind >= 0 && groupKind < 32 && (m_MutedGroups >> groupKind & 1u) != 0;
}

void APPooledStreamingManager::BeforeListenerCommit() {
    ++m_CommitCount;
    Record("BeforeListenerCommit");
}

void APPooledStreamingManager::StopAll() {
    Record("StopAll");
}
