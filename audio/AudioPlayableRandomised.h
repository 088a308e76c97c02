// AudioPlayableRandomised: the playable of a randomised sound. It holds the variant sounds and,
// each time it plays, picks one of them at random (any variant, the same one twice in a row
// included), makes a playable of it (the inner playable), passes on its position, velocity and
// source object and plays the inner playable through the playable manager. It holds no voice
// itself.
#pragma once

#include <cstdint>
#include <deque>

#include "audio/AudioPlayable.h"
#include "audio/AudioSourceObject.h"
#include "audio/WatchedPlayable.h"

class AudioPlayableRandomised : public AudioPlayable, public AudioPlayable3DExtended {
public:
    AudioPlayableRandomised();
    // Releases the variants and the source; the inner playable is left to its resource.
    ~AudioPlayableRandomised() override;

    // Keeps a variant that has sound data or has not read its properties yet; a sound made of
    // other sounds (read, without a stream of its own) or none is not kept.
    void AddVariant(ResourceSound* sound);
    size_t GetVariantCount() const { return m_Variants.size(); }

    // The format of the variant picked (one is picked when none is).
    int32_t GetChannels() override;
    int32_t GetFrequency() override;
    void SetFrequency(int32_t hertz) override;
    int32_t GetBytesPerSample() override;
    int32_t GetLengthSamples() override;
    int32_t GetLengthBytes() override;
    int32_t GetPositionSamples() override;
    uint32_t GetStatus() override;
    bool IsPrioritySound() override { return m_PrioritySound; }
    int32_t GetKind() override { return 4; }
    int32_t SetBufferVolume(int32_t volume) override;
    int32_t GetBufferVolume() override { return m_BufferVolume; }

    // Gives back the inner playable and picks the next variant now; the next play uses it.
    void Reselect() override;
    void SetSourceObject(WorldObject* object) override { m_Source.Set(object); }
    WorldObject* GetSourceObject() override { return m_Source.Get(); }
    void ForgetSourceObject() override { m_Source.Forget(); }
    // Plays a fresh pick (or the one Reselect made). With 0x800 it answers false once the inner
    // playable is started, so that the manager hands this one back at once.
    bool Play(uint32_t flags) override;
    bool Stop() override;

    AudioPlayable* GetInner() const { return m_Inner.Get(); }
    AudioPlayable* TakeInner() { return m_Inner.Take(); }

protected:
    AudioPlayable3DExtended* GetPassOn() const override;
    // A cone is passed on only to an inner sound that is directional itself.
    AudioPlayable3DExtended* GetConePassOn() const override;

private:
    // Picks a variant and makes its playable, when there is no inner playable.
    void Pick();
    void ReleaseInner();

    int32_t m_Frequency = 0;
    int32_t m_BytesPerSample = 0;
    int32_t m_LengthSamples = 0;
    int32_t m_LengthBytes = 0;
    int32_t m_Channels = 0;
    int32_t m_BufferVolume = 0;
    bool m_PrioritySound = false;
    bool m_PickedInAdvance = false;
    std::deque<ResourcePtr<ResourceSound>> m_Variants;
    WatchedPlayable m_Inner;  // forgotten when its group or resource deletes it
    AudioSourceObject m_Source;
};
