// MusicManager: the music player: the current track and its playback. This first slice keeps the
// per-frame update.
#pragma once

class MusicManager {
public:
    static MusicManager& Instance();
    static MusicManager* FindInstance();  // none when not made
    static void DestroyInstance();

    MusicManager(const MusicManager&) = delete;
    MusicManager& operator=(const MusicManager&) = delete;

    void Update() { ++m_UpdateCount; }
    unsigned GetUpdateCount() const { return m_UpdateCount; }

private:
    MusicManager() = default;
    ~MusicManager() = default;

    unsigned m_UpdateCount = 0;
};
