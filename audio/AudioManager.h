// AudioManager: the single owner of the sound device, made on first use. Its constructor opens
// the device, the primary buffer (which keeps the output running while nothing sounds) and a
// small 3-D probe buffer; from then on it is the hub through which the rest of the audio reaches
// the device. It keeps the playable managers and every live playable, holds the 3-D listener the
// session installs, keeps the mute switches of the three sound groups, runs the per-frame update
// and commits the listener once per frame with the factors of the audio tweaks.
//
// Nothing here reports a failure: a device that cannot be made leaves the manager without one
// (IsEnabled false, and every call that needs it does nothing); a device whose buffers fail still
// counts as up, with what was reached.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "platform/os/RefCounted.h"

namespace snd {
class Device;
class Buffer;
class Buffer3D;
}  // namespace snd

class AudioListener;
class AudioPlayable;
class AudioPlayableManager;
class OverlayText;

// A linear volume as the device's hundredths of a decibel: at or below 0 (and not a number) the
// silent -10000, at or above 1 the full 0, else -2000 log10(1 / v) truncated toward zero, never
// below -10000 (the device refuses a volume below its silence).
int32_t VolumeToMillibels(double volume);

class AudioManager {
public:
    // Made on first use, which opens the device.
    static AudioManager& Instance();
    // None when not made; never makes it.
    static AudioManager* FindInstance();
    // Shuts the manager down; the instance stays findable until its shut-down has ended, so
    // that the playables it deletes can unlink themselves. The next Instance starts afresh.
    static void DestroyInstance();

    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // The group kinds, as the bits of the mute vector.
    static constexpr int kGroupEffects = 0;
    static constexpr int kGroupMusic = 1;
    static constexpr int kGroupSpeech = 2;
    static constexpr int kGroupCount = 3;

    static constexpr int32_t kSampleRate = 44100;

    // EAX levels: 0 none, 1 after the device's start-up, 3 environmental effects, which need a
    // support no device here offers, so a request for 3 is refused.
    static constexpr int kEaxNone = 0;
    static constexpr int kEaxDefault = 1;
    static constexpr int kEaxFull = 3;

    // The sound-enabled setting is on and the device was made.
    bool IsEnabled() const;
    bool IsDeviceUp() const { return m_DeviceUp; }

    // Once per frame: every playable manager in registration order, then the pooled voices;
    // only while IsEnabled.
    void Update();
    // Once per frame with a listener installed and the device up: the distance, Doppler and
    // rolloff factors of the audio tweaks in force, then the listener's commit.
    void ApplyListenerTweaks();
    // The music stops; with the device up, every playable manager stops its groups.
    void StopAllSounds();
    void PauseAll();
    // Refuses 3 (answering the level in force); otherwise takes the level, resumes every
    // playable manager and writes the status text ("SFX: No" for 0, "SFX: EAX" for 3).
    int SetEaxLevel(int level);
    int GetEaxLevel() const { return m_EaxLevel; }

    // Effects and speech together: effects first, then speech.
    void SetEffectsMuted(bool mute);
    void SetMusicMuted(bool mute);
    // Bits 0 effects, 1 music, 2 speech, each set in that order whatever it was.
    void ApplyGroupMutes(uint32_t mutes);
    uint32_t GetGroupMutes() const { return m_GroupMuted; }
    bool IsGroupMuted(int kind) const;

    // Every pooled voice stops and falls silent.
    void FlushStreams();
    // Passes the audio quality on to the pooled voices while IsEnabled.
    void PooledStreamingCall(int audioQuality);
    // Hands a playable that cannot be played back to its sound resource, which deletes it.
    void ReturnPooledPlayable(AudioPlayable* playable);

    // Every playable lists itself while it lives (its constructor and destructor call these).
    // Unregistering stops the playable in every playable manager first.
    void RegisterPlayable(AudioPlayable* playable);
    void UnregisterPlayable(AudioPlayable* playable);
    const std::list<AudioPlayable*>& GetPlayables() const { return m_Playables; }

    // Playable managers register for the update, the pauses and the stops.
    using ManagerPosition = std::list<AudioPlayableManager*>::iterator;
    ManagerPosition RegisterManager(AudioPlayableManager* manager);
    void UnregisterManager(ManagerPosition position);
    const std::list<AudioPlayableManager*>& GetManagers() const { return m_Managers; }

    // The listener the session installs; not owned. A listener clears it when it goes.
    AudioListener* GetListener() const { return m_Listener; }
    void SetListener(AudioListener* listener) { m_Listener = listener; }
    // Set by every deferred listener change; nothing reads it back but tests.
    bool IsListenerDirty() const { return m_ListenerDirty; }
    void SetListenerDirty(bool dirty) { m_ListenerDirty = dirty; }

    snd::Device* GetDevice() const { return m_Device.Get(); }
    snd::Buffer* GetPrimaryBuffer() const { return m_PrimaryBuffer.Get(); }
    snd::Buffer* GetProbeBuffer() const { return m_ProbeBuffer.Get(); }
    snd::Buffer3D* GetProbe3DBuffer() const { return m_Probe3DBuffer.Get(); }
    int32_t GetSampleRate() const { return m_SampleRate; }
    float GetSampleRateF() const { return m_SampleRateF; }

    // The hidden debug line that says whether environmental effects are on.
    const OverlayText& GetStatusText() const { return *m_StatusText; }

private:
    AudioManager();
    ~AudioManager();

    // Device start-up; false where a failure ended it.
    bool OpenDevice();
    void SetUpProbe();
    void WriteStatusText();
    void SetGroupMuted(int kind, bool mute);

    plat::Ref<snd::Device> m_Device;
    plat::Ref<snd::Buffer> m_PrimaryBuffer;
    plat::Ref<snd::Buffer> m_ProbeBuffer;
    plat::Ref<snd::Buffer> m_ProbeBuffer8;  // the same buffer, as its own holder
    plat::Ref<snd::Buffer3D> m_Probe3DBuffer;
    bool m_DeviceUp = false;
    bool m_ListenerDirty = false;
    std::list<AudioPlayableManager*> m_Managers;  // not owned
    AudioListener* m_Listener = nullptr;          // not owned
    int32_t m_SampleRate = kSampleRate;
    float m_SampleRateF = static_cast<float>(kSampleRate);
    std::list<AudioPlayable*> m_Playables;  // not owned; each keeps its position
    int m_EaxLevel = kEaxNone;
    std::unique_ptr<OverlayText> m_StatusText;
    uint32_t m_GroupMuted = 0;
};
