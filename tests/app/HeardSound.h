// A sound file as a recording of the mix holds it, for the run tests that look for a sound in
// the mix: a mono 16-bit Ogg Vorbis file decoded, at the mix's rate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/StreamDataVorbisFile.h"

// A sound is heard at its own pitch, so one stored at a lower rate than the mix's is stretched
// to it (the mixer interpolates between its samples). Empty when the file is not a mono 16-bit
// Ogg Vorbis file.
inline std::vector<double> HeardOgg(const std::string& path, int mixRate = 44100) {
    StreamDataVorbisFile stream;
    if (!stream.Open(path) || stream.GetChannels() != 1 || stream.GetBytesPerSample() != 2 ||
        stream.GetFrequency() <= 0)
        return {};
    std::vector<uint8_t> bytes(size_t(stream.GetLength()));
    stream.Read(bytes.data(), uint32_t(bytes.size()), 0, false);
    std::vector<double> stored(bytes.size() / 2);
    for (size_t i = 0; i < stored.size(); ++i)
        stored[i] = int16_t(uint16_t(bytes[2 * i]) | uint16_t(bytes[2 * i + 1]) << 8);
    const double step = double(stream.GetFrequency()) / mixRate;
    std::vector<double> heard;
    for (double at = 0; at + 1 < double(stored.size()); at += step) {
        const size_t i = size_t(at);
        heard.push_back(stored[i] + (stored[i + 1] - stored[i]) * (at - double(i)));
    }
    return heard;
}
