// Where known sounds are heard in a stereo recording of the mix (the headless device's capture)
// while others sound with them: the mix's two channels summed are matched against the sound's
// own samples, start by start, by their normalised correlation over the sound's length. The
// mixer adds a voice to the others at one gain a side (AudioMath.h), reading it at the mix's
// rate by linear interpolation, so a sound heard alone matches at 1 and one heard among others
// at about the root of its share of the power there; a sound of the same kind that is not it
// (another noise, another tone) matches near 0. The search is compiled apart (MixSearch.cpp),
// optimised as the engine's libraries are: a test build is not, and there a run's searches
// through its capture took longer than the rest of the test's checks together.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace testsupport {

// A mono sound of `rate` samples a second as the mixer reads it at 44,100 Hz: by linear
// interpolation from its first sample on.
inline std::vector<double> AtMixRate(const std::vector<int16_t>& mono, double rate) {
    std::vector<double> out;
    if (mono.empty() || rate <= 0) return out;
    const double step = rate / 44100.0;
    for (double at = 0; at <= double(mono.size() - 1); at += step) {
        const auto i = size_t(at);
        const double f = at - double(i);
        out.push_back(i + 1 < mono.size() ? mono[i] * (1.0 - f) + mono[i + 1] * f : double(mono[i]));
    }
    return out;
}

// The discrete Fourier transform in place (its size a power of two, below 2^32); the inverse
// unscaled.
void Fft(std::vector<std::complex<double>>& a, bool inverse);

// The sums a normalised match of a sound against the mix's left channel at one start frame is
// made of: over every `stride`-th sample i of the sound's first `span`, with m the left
// channel's sample at frame at + i, cross the sum of m times the sound's, power that of m
// squared, in that order. The searches that try start after start (the run tests that find
// where a sound begins) keep their own rules and call this for each start.
struct LeftSums {
    double cross = 0.0;
    double power = 0.0;
};
LeftSums LeftSumsAt(const std::vector<int16_t>& mix, const std::vector<double>& sound, size_t at, size_t span,
                    size_t stride);

// How a sound started at a frame of the mix matches it: the normalised correlation over the
// sound's length (0 where the mix is silent), and the sound's least-squares gain in the two
// channels summed (a sound played at full volume in the middle: about 1); for the starts
// HeardAt picks, also in each channel.
struct Heard {
    size_t frame = 0;
    double match = 0.0;
    double gain = 0.0;
    double left = 0.0, right = 0.0;
};

// The match of the sound at every start frame in [from, to) (a start whose sound would run past
// the mix's end is left out).
std::vector<Heard> MatchEach(const std::vector<int16_t>& mix, const std::vector<double>& sound, size_t from,
                             size_t to);

// The starts in [from, to) where the sound matches the mix at `least` or better, each the best
// match within `apart` frames either side of it (the best first: a lesser one near a better is
// another sound's likeness to it); in their order.
std::vector<Heard> HeardAt(const std::vector<int16_t>& mix, const std::vector<double>& sound, size_t from,
                           size_t to, double least, size_t apart);

// What a sound read from its sample `from` at `pitch` samples a frame (by linear interpolation:
// a sound heard from a moving listener is shifted in pitch) has in common with one channel of
// the mix from frame `at` on, over `span` frames or until the mix or the sound ends: cross the
// sum of the mix's sample times the sound's, power that of the sound's squared, heard that of
// the mix's squared, each in frame order. The run tests that measure a sound's gain or what it
// leaves unexplained, start by start and pitch by pitch, call this for each.
struct PitchedSums {
    double cross = 0.0;
    double power = 0.0;
    double heard = 0.0;
};
PitchedSums PitchedSumsAt(const std::vector<int16_t>& mix, int channel, size_t at, const std::vector<int16_t>& sound,
                          double from, double pitch, size_t span);
PitchedSums PitchedSumsAt(const std::vector<int16_t>& mix, int channel, size_t at, const std::vector<double>& sound,
                          double from, double pitch, size_t span);

// One mono sound of a model fitted to the mix: its samples and the mix's frame it starts at; a
// looping one is heard again from its start at its end.
struct Voice {
    const std::vector<int16_t>* samples;
    size_t start;
    bool loops = false;
};

// The gains, channel by channel, of one or two voices that fit the stereo mix best over the
// frames [from, to) (least squares), and the largest difference they leave: at most a rounding
// step when the mix holds those voices alone there. With no voices or more than two, no frames,
// frames past the mix's end or two voices that cannot be told apart, the residual stays 1e300.
struct VoiceFit {
    double residual = 1e300;
    double gains[2][2] = {};
};
VoiceFit FitVoices(const std::vector<int16_t>& mix, const std::vector<Voice>& voices, size_t from, size_t to);

// Where, at most `back` frames before `at`, the voices (each starting there) fit best over the
// `length` frames from there on; that start and its fit (the nearest to `at` of equal fits).
std::pair<size_t, VoiceFit> BestStart(const std::vector<int16_t>& mix, const std::vector<Voice>& voices, size_t at,
                                      size_t back, size_t length);

}  // namespace testsupport
