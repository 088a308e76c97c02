// Helpers of the sound layer's tests: buffers made and written through the interface, tones and
// ramps, and reading a capture.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio/Audio.h"

namespace sndtest {

using namespace snd;

inline constexpr uint32_t kControls = kBufCtrlVolume | kBufCtrlFrequency;

// A secondary buffer of `frames` frames; fails the test when the device refuses it.
inline Ref<Buffer> MakeBuffer(Device& device, uint32_t flags, uint16_t channels, uint32_t rate, uint32_t frames) {
    const snd::WaveFormat format = PcmFormat(channels, rate);
    BufferDesc desc;
    desc.flags = flags;
    desc.bufferBytes = frames * format.blockAlign;
    desc.format = &format;
    Ref<Buffer> buffer;
    EXPECT_EQ(device.CreateSoundBuffer(desc, buffer), kOk);
    return buffer;
}

// Writes the samples from `offsetBytes` through a lock (wrapping when it passes the end).
inline void Write(Buffer& buffer, const std::vector<int16_t>& samples, uint32_t offsetBytes = 0) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t b1 = 0, b2 = 0;
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    ASSERT_EQ(buffer.Lock(offsetBytes, bytes, &p1, &b1, &p2, &b2, 0), kOk);
    std::memcpy(p1, samples.data(), b1);
    if (b2) std::memcpy(p2, reinterpret_cast<const uint8_t*>(samples.data()) + b1, b2);
    ASSERT_EQ(buffer.Unlock(p1, b1, p2, b2), kOk);
}

// The primary buffer (3-D, for the listener) at the priority level, and its listener.
struct Primary {
    Ref<Buffer> buffer;
    Ref<Listener> listener;
};
inline Primary MakePrimary(Device& device) {
    Primary p;
    EXPECT_EQ(device.SetCooperativeLevel(nullptr, kCoopPriority), kOk);
    BufferDesc desc;
    desc.flags = kBufPrimary | kBufCtrl3D;
    EXPECT_EQ(device.CreateSoundBuffer(desc, p.buffer), kOk);
    if (p.buffer) {
        EXPECT_EQ(p.buffer->GetListener(p.listener), kOk);
    }
    return p;
}

// A sine of `hz` at `rate`, amplitude `amplitude`, `frames` long.
inline std::vector<int16_t> Tone(double hz, uint32_t rate, size_t frames, double amplitude = 16000.0) {
    std::vector<int16_t> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate)));
    return out;
}

// A constant value, `frames` long.
inline std::vector<int16_t> Constant(int16_t value, size_t frames) { return std::vector<int16_t>(frames, value); }

// One channel (0 left, 1 right) of interleaved samples with `channels` per frame.
inline std::vector<int16_t> Channel(const std::vector<int16_t>& interleaved, int channel, int channels = 2) {
    std::vector<int16_t> out;
    for (size_t i = static_cast<size_t>(channel); i < interleaved.size(); i += static_cast<size_t>(channels))
        out.push_back(interleaved[i]);
    return out;
}

// Frequency of a tone from its rising zero crossings between `from` and the end.
inline double MeasuredHz(const std::vector<int16_t>& samples, size_t from, uint32_t rate = kMixRate) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = from + 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            // Where between the two frames the line crosses zero.
            const double at = static_cast<double>(i - 1) + samples[i - 1] / double(samples[i - 1] - samples[i]);
            if (first < 0) first = at;
            else ++crossings;
            last = at;
        }
    }
    return crossings > 0 ? crossings * rate / (last - first) : 0.0;
}

// Root mean square of samples in [from, to).
inline double Rms(const std::vector<int16_t>& samples, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

}  // namespace sndtest
