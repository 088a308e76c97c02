// Where a mono sound starts in a stereo recording of the mix (the headless device's capture):
// the frames from which each channel holds the sound's own samples at one gain, as the mixer
// adds a voice to whatever else sounds there (a placed sound is heard at a gain of its own on
// each side, faintly or not at all on one).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

constexpr double kMixRate = 44100.0;

// The frames in [from, to) where the sound's samples [skip, skip + span) lie in both channels at
// one gain each, to within `tolerance` of a sample value (the mix rounds to whole samples), some
// channel hearing it at `minGain` or more: each the frame of the sound's first sample. `skip`
// passes over the sound's start where another sound begins with it or an earlier start of the
// same sound still sounds. A start found within `span` of the one before is that one.
inline std::vector<size_t> SoundStarts(const std::vector<int16_t>& mix, const std::vector<int16_t>& mono, size_t skip,
                                       size_t span, size_t from, size_t to, double tolerance = 2.0,
                                       double minGain = 0.02) {
    std::vector<size_t> found;
    const size_t frames = mix.size() / 2;
    if (span == 0 || skip + span > mono.size()) return found;
    // The loudest sample of the span fixes a trial gain, against which the others are checked
    // first: most frames are turned away after a sample or two.
    size_t probe = skip;
    double power = 0;
    for (size_t i = skip; i < skip + span; ++i) {
        if (std::abs(mono[i]) > std::abs(mono[probe])) probe = i;
        power += double(mono[i]) * mono[i];
    }
    const double loudest = std::abs(double(mono[probe]));
    if (loudest == 0) return found;
    for (size_t at = from; at < to && at + skip + span <= frames; ++at) {
        const double heard = std::max(std::abs(double(mix[2 * (at + probe)])), std::abs(double(mix[2 * (at + probe) + 1])));
        if (heard < minGain * loudest - tolerance) continue;
        bool fits = true;
        double gain = 0;
        for (int c = 0; c < 2 && fits; ++c) {
            const double trial = double(mix[2 * (at + probe) + size_t(c)]) / mono[probe];
            for (size_t i = skip; i < skip + span && fits; ++i)
                fits = std::abs(mix[2 * (at + i) + size_t(c)] - trial * mono[i]) <= 2.0 * tolerance + 1.0;
            if (!fits) break;
            double cross = 0;
            for (size_t i = skip; i < skip + span; ++i) cross += double(mix[2 * (at + i) + size_t(c)]) * mono[i];
            const double g = cross / power;
            for (size_t i = skip; i < skip + span && fits; ++i)
                fits = std::abs(mix[2 * (at + i) + size_t(c)] - g * mono[i]) <= tolerance;
            fits = fits && g >= 0;
            gain = std::max(gain, g);
        }
        if (!fits || gain < minGain) continue;
        if (!found.empty() && at < found.back() + span) continue;
        found.push_back(at);
    }
    return found;
}

// The mix frame of a time in seconds, and back.
inline size_t MixFrame(double seconds) { return seconds <= 0 ? 0 : size_t(seconds * kMixRate); }
inline double MixSeconds(size_t frame) { return double(frame) / kMixRate; }

}  // namespace testsupport
