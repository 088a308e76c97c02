// The newest frames of a mix, kept in memory for tests to read. Bounded: once more than the
// limit is kept, the oldest frames go, so that at least the newest half of the limit stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace snd {

class CaptureBuffer {
public:
    CaptureBuffer(uint16_t channels, size_t limitFrames) : m_Channels(channels), m_Limit(limitFrames) {}

    void Append(const int16_t* samples, size_t frames);
    // Interleaved samples, Channels() per frame.
    const std::vector<int16_t>& Samples() const { return m_Samples; }
    // The number (counted from the first frame ever appended) of the first frame kept.
    uint64_t StartFrame() const { return m_Appended - m_Samples.size() / m_Channels; }
    uint16_t Channels() const { return m_Channels; }
    void Clear() { m_Samples.clear(); }

private:
    uint16_t m_Channels;
    size_t m_Limit;
    uint64_t m_Appended = 0;
    std::vector<int16_t> m_Samples;
};

}  // namespace snd
