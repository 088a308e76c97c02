// AudioPlayablePitched: the playable of a pitched sound. It names another sound (its resource
// reference) and plays it at a pitch of its own: on each play it makes sure it has an inner
// playable of that sound, gives it its volume, position and velocity and the rate its semitone
// shift gives (at random between minus and plus the shift when its random-pitch flag is set),
// and plays it through the playable manager. It holds no voice itself.
#pragma once

#include "audio/AudioPlayablePooledStreaming.h"
#include "audio/WatchedPlayable.h"

class AudioPlayablePitched : public AudioPlayablePooledStreaming, public AudioPlayable3DExtended {
public:
    AudioPlayablePitched();  // no stream of its own
    // Neither stops nor deletes the inner playable; its resource gives it back.
    ~AudioPlayablePitched() override;

    // It has no format of its own.
    int32_t GetChannels() override { return 0; }
    int32_t GetFrequency() override { return 0; }
    void SetFrequency(int32_t) override {}
    int32_t GetBytesPerSample() override { return 0; }
    int32_t GetLengthSamples() override { return 0; }
    int32_t GetLengthBytes() override { return 0; }
    int32_t GetPositionSamples() override;
    uint32_t GetStatus() override;
    bool IsPrioritySound() override { return m_PrioritySound; }
    int32_t GetKind() override { return 4; }

    // Makes the inner playable on the first play and plays it; false without a sound to play.
    bool Play(uint32_t flags) override;
    bool Stop() override;
    void UpdateSource() override {}

    // The inner playable's interface once there is one; this playable's own before the first
    // play and after the inner playable went (its settings reach the next one).
    AudioPlayable3DExtended* GetInterface3D() const override;

    // The inner playable while it lives.
    AudioPlayable* GetInner() const { return m_Inner.Get(); }
    // The inner playable, forgotten here (to be given back).
    AudioPlayable* TakeInner() { return m_Inner.Take(); }

protected:
    AudioPlayable3DExtended* GetPassOn() const override;

private:
    bool m_PrioritySound = false;
    WatchedPlayable m_Inner;  // forgotten when its group or resource deletes it
};
