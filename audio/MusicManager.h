// MusicManager: the music player: the current track and its playback. This first slice keeps the
// per-frame update.
#pragma once

#include "core/ProgramSingleton.h"

class MusicManager : public ProgramSingleton<MusicManager> {
public:
    MusicManager(const MusicManager&) = delete;
    MusicManager& operator=(const MusicManager&) = delete;

    void Update() { ++m_UpdateCount; }
    unsigned GetUpdateCount() const { return m_UpdateCount; }

private:
    friend class ProgramSingleton<MusicManager>;
    MusicManager() = default;
    ~MusicManager() = default;

    unsigned m_UpdateCount = 0;
};
