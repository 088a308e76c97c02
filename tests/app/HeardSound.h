// A sound file as a recording of the mix holds it, for the run tests that look for a sound in
// the mix: a mono 16-bit Ogg Vorbis file decoded, at the mix's rate, and where in the mix a sound
// starts.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "audio/StreamDataVorbisFile.h"
#include "tests/support/MixSearch.h"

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

// The mix frame where the sound's opening matches the left channel best, searched from `from`
// up to `to` over `span` samples of it, and the normalised match there.
inline std::pair<size_t, double> Onset(const std::vector<int16_t>& mix,
                                       const std::vector<double>& sound, size_t from, size_t to,
                                       size_t span) {
    std::pair<size_t, double> best{0, -1.0};
    // The sound's own power is the same at every place: summed once, in the same order.
    double soundPower = 0;
    for (size_t i = 0; i < span; i += 2) soundPower += sound[i] * sound[i];
    // The sums at each start are the support library's (optimised): a search of a second of mix
    // is millions of reads.
    for (size_t at = from; at < to && 2 * (at + span) < mix.size(); ++at) {
        const testsupport::LeftSums sums = testsupport::LeftSumsAt(mix, sound, at, span, 2);
        const double match = sums.power > 0 ? sums.cross / std::sqrt(sums.power * soundPower) : 0.0;
        if (match > best.second) best = {at, match};
    }
    return best;
}
