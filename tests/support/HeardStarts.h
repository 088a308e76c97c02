// Where a mono sound starts in a stereo recording of the mix (the headless device's capture):
// the frames from which each channel holds the sound's own samples at one gain, as the mixer
// adds a voice to whatever else sounds there (a placed sound is heard at a gain of its own on
// each side, faintly or not at all on one). The search is compiled apart (HeardStarts.cpp, in
// the optimised mix_search_support): a test build's own code is not optimised, and there the
// start-by-start checks through a capture of a minute were a few percent of a run test.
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
std::vector<size_t> SoundStarts(const std::vector<int16_t>& mix, const std::vector<int16_t>& mono, size_t skip,
                                size_t span, size_t from, size_t to, double tolerance = 2.0, double minGain = 0.02);

// The mix frame of a time in seconds, and back.
inline size_t MixFrame(double seconds) { return seconds <= 0 ? 0 : size_t(seconds * kMixRate); }
inline double MixSeconds(size_t frame) { return double(frame) / kMixRate; }

}  // namespace testsupport
