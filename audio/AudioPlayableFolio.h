// AudioPlayableFolio: the playable of a sound folio, a recurring emitter. Each time it plays it
// asks the folio which sound comes next, makes a playable of that sound (its voice), gives the
// voice its volume and placement and starts it through the playable manager. While the manager
// counts it as sounding (from a play until it is stopped) it plays again whenever the time of
// the folio's current group has passed, and lets the folio schedule that group anew.
#pragma once

#include <cstdint>

#include "audio/AudioPlayable.h"
#include "audio/WatchedPlayable.h"

class ResourceSoundFolio;

class AudioPlayableFolio : public AudioPlayable, public AudioPlayable3DExtended {
public:
    AudioPlayableFolio();
    // Leaves the voice to its resource (the folio's DestroyPlayable gives it back).
    ~AudioPlayableFolio() override;

    // The folio asked for the sounds; set by the folio that makes the playable.
    void SetFolio(ResourceSoundFolio* folio) { m_Folio = folio; }
    ResourceSoundFolio* GetFolio() const;

    // The voice's format, cached when a voice is made (one is made when there is none).
    int32_t GetChannels() override;
    int32_t GetFrequency() override;
    void SetFrequency(int32_t hertz) override;
    int32_t GetBytesPerSample() override;
    int32_t GetLengthSamples() override;
    int32_t GetLengthBytes() override;
    int32_t GetPositionSamples() override;
    // Bit 0 from a play until the playable is stopped.
    uint32_t GetStatus() override { return m_IsPlaying ? 1u : 0u; }
    bool IsPrioritySound() override { return m_IsPriority; }
    int32_t GetKind() override { return 4; }
    // Refuses (kAudioFail) a volume above 0 or below -10000.
    int32_t SetBufferVolume(int32_t volume) override;
    int32_t GetBufferVolume() override { return m_BufferVolume; }

    // Gives back the voice, makes one of the next sound and starts it; false without one.
    bool Play(uint32_t flags) override;
    bool Stop() override;
    // Plays again once the current group's time has passed, then reschedules that group.
    void UpdateSource() override;

    AudioPlayable* GetVoice() const { return m_Voice.Get(); }
    AudioPlayable* TakeVoice();

protected:
    AudioPlayable3DExtended* GetPassOn() const override;

private:
    // Makes a voice of the folio's next sound when there is none.
    void AcquireVoice();

    int32_t m_Frequency = 0;
    int32_t m_BytesPerSample = 0;
    int32_t m_LengthSamples = 0;
    int32_t m_LengthBytes = 0;
    int32_t m_Channels = 0;
    int32_t m_BufferVolume = 0;
    bool m_IsPriority = false;
    bool m_IsPlaying = false;
    ResourceSoundFolio* m_Folio = nullptr;  // checked live before use
    WatchedPlayable m_Voice;  // forgotten when its group or resource deletes it
    AudioPlayable3DExtended* m_Voice3D = nullptr;  // the voice's, used while the voice lives
    WorldObject* m_FollowObject = nullptr;  // none: the folio sounds where it is placed
};
