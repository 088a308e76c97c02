// MusicManager: the music player: the current track and its playback. This first slice keeps the
// per-frame update, the current track with its loop flag, and starting and stopping it.
#pragma once

#include "core/ObjectRegistry.h"
#include "core/ProgramSingleton.h"

class Abstract;

class MusicManager : public ProgramSingleton<MusicManager> {
public:
    MusicManager(const MusicManager&) = delete;
    MusicManager& operator=(const MusicManager&) = delete;

    void Update() { ++m_UpdateCount; }
    unsigned GetUpdateCount() const { return m_UpdateCount; }

    // The current track, none when there is none or it was destroyed.
    Abstract* GetTrack() const { return ObjectRegistry::Instance().FindLive(m_Track); }
    bool IsLooped() const { return m_Looped; }
    void SetLooped(bool looped) { m_Looped = looped; }
    // Makes the track current without changing the playback.
    void SetTrack(Abstract* track) { m_Track = track; }
    // Plays the track from its beginning; it becomes current.
    void PlayTrack(Abstract* track, bool loop) {
        m_Track = track;
        m_Looped = loop;
        m_Playing = track != nullptr;
        ++m_PlayCount;
    }
    void Stop() { m_Playing = false; }
    bool IsPlaying() const { return m_Playing && GetTrack(); }
    unsigned GetPlayCount() const { return m_PlayCount; }

private:
    friend class ProgramSingleton<MusicManager>;
    MusicManager() = default;
    ~MusicManager() = default;

    unsigned m_UpdateCount = 0;
    Abstract* m_Track = nullptr;  // checked live before use
    bool m_Looped = false;
    bool m_Playing = false;
    unsigned m_PlayCount = 0;
};
