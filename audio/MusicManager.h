// MusicManager: the level's music. One track plays at a time; its level fades over real time and
// it can cross-fade into the next track. Tracks are sound resources whose playables sound in the
// music group; the fade level is the playable's second gain factor, so the group's volume, the
// playable's own volume and the fade level multiply.
//
// Fades run on the manager's own stopwatch, not on the game clock: they go on while the game is
// paused or a menu is open. The session updates the manager once per frame (paused or not), and
// the UI manager while a movie plays.
//
// The playables are watched: a level's end deletes the music group's members, and the manager
// never touches a deleted playable afterwards.
#pragma once

#include "audio/ResourceSound.h"
#include "audio/WatchedPlayable.h"
#include "core/ProgramSingleton.h"
#include "core/Timer.h"
#include "resources/ResourcePtr.h"

class AudioPlayable;

// A track to play and whether it loops.
struct MusicTrack {
    MusicTrack() = default;
    MusicTrack(ResourceSound* sound, bool looping) : track(sound), loop(looping) {}

    ResourcePtr<ResourceSound> track;
    bool loop = false;
};

class MusicManager : public ProgramSingleton<MusicManager> {
public:
    MusicManager(const MusicManager&) = delete;
    MusicManager& operator=(const MusicManager&) = delete;

    // Starts the track at once at level 1.0, replacing whatever plays; an empty track stops the
    // music.
    void PlayTrack(const MusicTrack& track);
    // Cross-fades to the track: the playing one falls to silence while the new one rises to
    // targetVolume, both over fadeSeconds, after which the old one is given back. With nothing
    // playing the track starts silent and rises. A cross-fade started during another gives back
    // the earlier target; a time of 0 or less sets the levels at once (and completes at once).
    void PlayTrackEx(const MusicTrack& track, float fadeSeconds, float targetVolume);
    // Stops and gives back both playables; cancels any fade.
    void Stop();
    // Sets the current level at once and cancels any fade; a cross-fade's target stays at its
    // level and is never promoted.
    void SetVolume(float volume);
    // Fades the current level to target over that time (0 or less: at once).
    void FadeTo(float target, float seconds);
    // Once per frame.
    void Update();

    // The track last asked for and its loop flag (what a quick save records).
    ResourceSound* GetTrack() const { return m_Requested.track.Get(); }
    bool IsTrackLooping() const { return m_Requested.loop; }
    // A track set aside to be started again later; none clears it. The quick-save restore writes
    // its loop flag directly.
    void SetStoredTrack(ResourceSound* track) { m_Stored.track.Set(track); }
    MusicTrack& GetStoredTrack() { return m_Stored; }

    // ---- State, for the HUD's debug lines and tests ----------------------------------------------
    AudioPlayable* GetCurrentPlayable() const { return m_CurrentPlayable.Get(); }
    AudioPlayable* GetNextPlayable() const { return m_NextPlayable.Get(); }
    float GetCurrentVolume() const { return m_CurrentVolume; }
    float GetNextVolume() const { return m_NextVolume; }
    double GetFadeTimeLeft() const { return m_FadeTimeLeft; }
    bool IsLooping() const { return m_Loop; }
    unsigned GetUpdateCount() const { return m_UpdateCount; }

private:
    friend class ProgramSingleton<MusicManager>;
    MusicManager() = default;
    ~MusicManager();

    // Stops the playable (if it still lives) and gives it back to the resource that made it.
    static void Release(WatchedPlayable& playable);
    // The playable's fade level, clamped to 0..1, applied through its volume.
    static void SetFadeLevel(AudioPlayable* playable, float level);
    // A playable of the track at that fade level, played with the music flags; none when the
    // track gives none.
    AudioPlayable* Start(ResourceSound* sound, float level) const;
    // The next playable becomes the current one at the next level.
    void Promote();

    ResourcePtr<ResourceSound> m_CurrentTrack;
    ResourcePtr<ResourceSound> m_NextTrack;
    WatchedPlayable m_CurrentPlayable;
    WatchedPlayable m_NextPlayable;
    float m_CurrentVolume = 1.0f;
    float m_NextVolume = 0.0f;
    float m_CurrentRate = 0.0f;
    float m_NextRate = 0.0f;
    double m_FadeTimeLeft = 0.0;  // seconds
    bool m_Loop = false;
    MusicTrack m_Stored;
    Timer m_Clock;
    double m_LastReading = 0.0;
    MusicTrack m_Requested;
    unsigned m_UpdateCount = 0;
};
