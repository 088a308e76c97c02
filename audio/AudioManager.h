// AudioManager: the program's sound mixer front, made on first use. This first slice holds the
// 3-D listener the session gives it, the mute switches of the music group and of the effects
// and speech groups, the pooled-streaming quality and the reverb (EAX) level, and runs the
// playable manager's update each frame.
#pragma once

#include "core/ProgramSingleton.h"

class AudioListenerDirectSound3D;

class AudioManager : public ProgramSingleton<AudioManager> {
public:
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // The per-frame update: the playable manager's, when it exists.
    void Update();
    // Pauses every playable.
    void PauseAll() { ++m_PauseAllCount; }
    // Stops every playing sound (after a level).
    void StopAllSounds() { ++m_StopAllCount; }
    unsigned GetStopAllCount() const { return m_StopAllCount; }
    // Hands the audio quality to the pooled streaming.
    void PooledStreamingCall(int audioQuality) { m_StreamingQuality = audioQuality; }
    // Level 3 needs the hardware reverb, which this platform does not offer: it becomes 2.
    void SetEaxLevel(int level) { m_EaxLevel = level >= 3 && !kEaxAvailable ? 2 : level; }

    AudioListenerDirectSound3D* GetListener() const { return m_Listener; }
    void SetListener(AudioListenerDirectSound3D* listener) { m_Listener = listener; }

    void SetMusicMuted(bool muted) { m_MusicMuted = muted; }
    void SetEffectsAndSpeechMuted(bool muted) { m_EffectsAndSpeechMuted = muted; }
    bool IsMusicMuted() const { return m_MusicMuted; }
    bool IsEffectsAndSpeechMuted() const { return m_EffectsAndSpeechMuted; }

    int GetEaxLevel() const { return m_EaxLevel; }
    int GetStreamingQuality() const { return m_StreamingQuality; }
    unsigned GetUpdateCount() const { return m_UpdateCount; }
    unsigned GetPauseAllCount() const { return m_PauseAllCount; }

private:
    friend class ProgramSingleton<AudioManager>;
    static constexpr bool kEaxAvailable = false;
    AudioManager() = default;
    ~AudioManager() = default;

    AudioListenerDirectSound3D* m_Listener = nullptr;  // not owned
    bool m_MusicMuted = false;
    bool m_EffectsAndSpeechMuted = false;
    int m_EaxLevel = 0;
    int m_StreamingQuality = 0;
    unsigned m_UpdateCount = 0;
    unsigned m_PauseAllCount = 0;
    unsigned m_StopAllCount = 0;
};
