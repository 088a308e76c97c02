// The playables a plain sound makes: each carries the sound's stream and, while it sounds,
// borrows a voice from the pool of streamed voices, which copies the stream into it.
//   AudioPlayablePooledStreaming         mono, not positioned (kind 1)
//   AudioPlayablePooledStreamingStereo   two channels (kind 2)
//   AudioPlayablePooledStreaming3D       positioned in the world, optionally following a world
//                                        object (kind 4)
// The stream is shared with the sound and its other playables, and lives as long as any of
// them: a sound that loads another file keeps the old one alive for the playables made before.
#pragma once

#include <cstdint>

#include "audio/AudioPlayable.h"
#include "audio/StreamData.h"
#include "audio/AudioSourceObject.h"

struct PooledVoiceSlot;

class AudioPlayablePooledStreaming : public AudioPlayable {
public:
    // Attaches the stream; none makes a playable that refuses to play.
    explicit AudioPlayablePooledStreaming(StreamDataPtr stream);
    ~AudioPlayablePooledStreaming() override;

    // Takes the stream and its length, rate and sample width.
    void AttachStream(StreamDataPtr stream);
    const StreamDataPtr& GetStream() const { return m_Stream; }

    int32_t GetChannels() override { return 1; }
    int32_t GetFrequency() override { return m_Frequency; }
    // While it holds a voice the voice takes the rate first; a rate it refuses is not kept.
    void SetFrequency(int32_t hertz) override;
    int32_t GetBytesPerSample() override { return m_BytesPerSample; }
    // The stream's bytes by the sample width: the samples of every channel.
    int32_t GetLengthSamples() override;
    // How far the voice has read the stream, in samples; 0 without a voice.
    int32_t GetPositionSamples() override;
    int32_t GetLengthBytes() override { return m_Length; }
    uint32_t GetStatus() override { return m_Playing; }
    bool IsPrioritySound() override { return m_PrioritySound; }
    int32_t GetKind() override { return 1; }
    // The volume model: the volume clamped and kept, then heard at group scale x group volume x
    // volume x second gain x attenuation (0.25 while a priority sound lowers the others, unless
    // this is one), as hundredths of a decibel.
    void SetVolume(float volume) override;
    // Without a voice: kept, 0. With one: set on the voice and kept when it takes it; the voice's
    // answer.
    int32_t SetBufferVolume(int32_t volume) override;
    int32_t GetBufferVolume() override { return m_BufferVolume; }

    // False without a stream; otherwise the pool is asked for a voice and the play is taken
    // (the pool may refuse it; a playable played with 0x800 is then gone).
    bool Play(uint32_t flags) override;
    // The voice goes back to the pool.
    bool Stop() override;

    // The voice kind it holds: 0 none, 1 positional, 2 mono, 3 stereo.
    int GetVoiceKind() const { return m_VoiceKind; }
    bool HoldsVoice() const { return m_HoldsVoice; }

    // The flags of the last play taken and how many were taken.
    uint32_t GetLastPlayFlags() const { return m_LastPlayFlags; }
    int32_t GetPlayCount() const { return m_PlayCount; }

protected:
    // The slot of the voice it holds; none without one.
    PooledVoiceSlot* GetSlot() const { return m_Slot; }

private:
    friend class APPooledStreamingManager;

    int32_t m_Frequency = 0;
    int32_t m_BytesPerSample = 0;
    int32_t m_Length = 0;  // bytes
    bool m_PrioritySound = false;
    uint32_t m_Playing = 0;  // 1 while it holds a voice
    int32_t m_BufferVolume = 0;
    StreamDataPtr m_Stream;
    bool m_HoldsVoice = false;
    PooledVoiceSlot* m_Slot = nullptr;
    int m_VoiceKind = 0;
    uint32_t m_LastPlayFlags = 0;
    int32_t m_PlayCount = 0;
};

class AudioPlayablePooledStreamingStereo : public AudioPlayablePooledStreaming {
public:
    using AudioPlayablePooledStreaming::AudioPlayablePooledStreaming;
    int32_t GetChannels() override { return 2; }
    int32_t GetKind() override { return 2; }
};

class AudioPlayablePooledStreaming3D : public AudioPlayablePooledStreaming,
                                       public AudioPlayable3DExtended {
public:
    using AudioPlayablePooledStreaming::AudioPlayablePooledStreaming;
    int32_t GetKind() override { return 4; }

    // The world object the voice follows: ignored for none, for the current one, and for one
    // that cannot be watched; otherwise watched until it goes.
    void SetSourceObject(WorldObject* object) override { m_Source.Set(object); }
    WorldObject* GetSourceObject() override { return m_Source.Get(); }
    // Forgets the source and stops watching it.
    void ForgetSourceObject() override { m_Source.Forget(); }
    // Moves with the source: its position and, for a directional sound, its forward axis.
    void UpdateSource() override;

    // Kept, and while a voice is held passed on to its 3-D side as deferred values, heard from
    // the listener's next commit.
    void SetPosition(const Vec3& position) override;
    void SetVelocity(const Vec3& velocity) override;
    void SetMaxDistance(float distance) override;
    void SetMinDistance(float distance) override;
    void SetConeOrientation(const Vec3& orientation) override;

private:
    AudioSourceObject m_Source;
};
