// A playable that plays nothing and answers every question with a fixed value: the stand-in
// tests and benchmarks give the audio code when what it plays does not matter, only that it is
// playing (its status) and what kind of sound it is.
#pragma once

#include <cstdint>

#include "audio/AudioPlayable.h"

class SilentPlayable : public AudioPlayable {
public:
    SilentPlayable(int32_t channels = 1, int32_t kind = 0, uint32_t status = 1)
        : status(status), m_Channels(channels), m_Kind(kind) {}
    int32_t GetChannels() override { return m_Channels; }
    int32_t GetFrequency() override { return frequency; }
    void SetFrequency(int32_t) override {}
    int32_t GetBytesPerSample() override { return 2; }
    int32_t GetLengthSamples() override { return lengthSamples; }
    int32_t GetPositionSamples() override { return 0; }
    int32_t GetLengthBytes() override { return 0; }
    uint32_t GetStatus() override { return status; }
    bool IsPrioritySound() override { return false; }
    int32_t GetKind() override { return m_Kind; }
    int32_t SetBufferVolume(int32_t) override { return 0; }
    int32_t GetBufferVolume() override { return 0; }
    bool Play(uint32_t) override { return true; }

    uint32_t status;
    int32_t frequency = 22050;
    int32_t lengthSamples = 0;

private:
    int32_t m_Channels;
    int32_t m_Kind;
};

// The same with a 3-D side, so that code placing sounds can place it.
class SilentPlayable3D : public SilentPlayable, public AudioPlayable3DExtended {
public:
    explicit SilentPlayable3D(int32_t kind = 0, uint32_t status = 1) : SilentPlayable(1, kind, status) {
        SetInterface3D(this);
    }
};
