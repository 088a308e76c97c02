// WatchedPlayable: a playable kept by an object that does not own its life. A group deletes its
// members at every level's end (StopGroups), a resource deletes the playables it made, the
// manager hands back a playable played with 0x800: the holder is told and forgets it, so that it
// never plays, queries or gives back a deleted one (nor one made later at the same address).
#pragma once

#include "audio/AudioPlayable.h"
#include "core/Watcher.h"

class WatchedPlayable : public Watcher {
public:
    WatchedPlayable() = default;
    ~WatchedPlayable() override = default;

    // The playable while it lives; none once it went or was never set.
    AudioPlayable* Get() const { return m_Playable; }
    // Watches the playable instead of the one kept before; none forgets.
    void Set(AudioPlayable* playable) {
        if (playable == m_Playable) return;
        if (m_Watched) Unwatch(m_Watched);
        m_Playable = playable;
        m_Watched = playable;
        if (m_Watched) Watch(m_Watched);
    }
    // The playable, forgotten here (to be given back by the caller).
    AudioPlayable* Take() {
        AudioPlayable* playable = m_Playable;
        Set(nullptr);
        return playable;
    }
    void OnWatchableDestroyed(Watchable* watchable) override {
        Unwatch(watchable);
        if (watchable != m_Watched) return;
        m_Playable = nullptr;
        m_Watched = nullptr;
    }

private:
    AudioPlayable* m_Playable = nullptr;
    Watchable* m_Watched = nullptr;  // the same playable, as it is watched
};
