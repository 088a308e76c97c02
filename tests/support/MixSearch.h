// Where known sounds are heard in a stereo recording of the mix (the headless device's capture)
// while others sound with them: the mix's two channels summed are matched against the sound's
// own samples, start by start, by their normalised correlation over the sound's length. The
// mixer adds a voice to the others at one gain a side (AudioMath.h), reading it at the mix's
// rate by linear interpolation, so a sound heard alone matches at 1 and one heard among others
// at about the root of its share of the power there; a sound of the same kind that is not it
// (another noise, another tone) matches near 0.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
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

// The discrete Fourier transform in place (its size a power of two); the inverse unscaled.
inline void Fft(std::vector<std::complex<double>>& a, bool inverse) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const double angle = (inverse ? 2.0 : -2.0) * 3.14159265358979323846 / double(length);
        std::vector<std::complex<double>> turns(length / 2);
        for (size_t k = 0; k < length / 2; ++k) turns[k] = std::polar(1.0, angle * double(k));
        for (size_t start = 0; start < n; start += length)
            for (size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> u = a[start + k], v = a[start + k + length / 2] * turns[k];
                a[start + k] = u + v;
                a[start + k + length / 2] = u - v;
            }
    }
}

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
inline std::vector<Heard> MatchEach(const std::vector<int16_t>& mix, const std::vector<double>& sound, size_t from,
                                    size_t to) {
    std::vector<Heard> heard;
    const size_t frames = mix.size() / 2, length = sound.size();
    if (length == 0 || length > frames) return heard;
    to = std::min(to, frames - length + 1);
    if (from >= to) return heard;
    double power = 0.0;
    for (double s : sound) power += s * s;
    if (power <= 0.0) return heard;
    // In blocks of starts, so that a long stretch needs no more memory than a short one.
    size_t size = 1;
    while (size < 2 * length) size <<= 1;
    size = std::max<size_t>(size, size_t(1) << 18);
    const size_t block = size - length + 1;
    std::vector<std::complex<double>> pattern(size);
    for (size_t i = 0; i < length; ++i) pattern[i] = sound[i];
    Fft(pattern, false);
    std::vector<std::complex<double>> stretch(size);
    heard.reserve(to - from);
    for (size_t first = from; first < to; first += block) {
        const size_t starts = std::min(block, to - first);
        std::fill(stretch.begin(), stretch.end(), std::complex<double>());
        std::vector<double> energy(starts + length, 0.0);  // running sums of the squares
        double sum = 0.0;
        for (size_t i = 0; i < starts + length - 1; ++i) {
            const double value = double(mix[2 * (first + i)]) + double(mix[2 * (first + i) + 1]);
            stretch[i] = value;
            sum += value * value;
            energy[i + 1] = sum;
        }
        Fft(stretch, false);
        for (size_t i = 0; i < size; ++i) stretch[i] *= std::conj(pattern[i]);
        Fft(stretch, true);
        for (size_t s = 0; s < starts; ++s) {
            const double cross = stretch[s].real() / double(size);
            const double here = energy[s + length] - energy[s];
            Heard h;
            h.frame = first + s;
            h.gain = cross / power;
            h.match = here > 0.0 ? cross / std::sqrt(here * power) : 0.0;
            heard.push_back(h);
        }
    }
    return heard;
}

// The starts in [from, to) where the sound matches the mix at `least` or better, each the best
// match within `apart` frames either side of it (the best first: a lesser one near a better is
// another sound's likeness to it); in their order.
inline std::vector<Heard> HeardAt(const std::vector<int16_t>& mix, const std::vector<double>& sound, size_t from,
                                  size_t to, double least, size_t apart) {
    const std::vector<Heard> each = MatchEach(mix, sound, from, to);
    std::vector<Heard> candidates, peaks;
    for (const Heard& h : each)
        if (h.match >= least) candidates.push_back(h);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Heard& a, const Heard& b) { return a.match > b.match; });
    for (const Heard& h : candidates)
        if (std::none_of(peaks.begin(), peaks.end(), [&](const Heard& p) {
                return (h.frame > p.frame ? h.frame - p.frame : p.frame - h.frame) <= apart;
            }))
            peaks.push_back(h);
    std::sort(peaks.begin(), peaks.end(), [](const Heard& a, const Heard& b) { return a.frame < b.frame; });
    double power = 0.0;
    for (double s : sound) power += s * s;
    for (Heard& peak : peaks) {
        double left = 0.0, right = 0.0;
        for (size_t i = 0; i < sound.size(); ++i) {
            left += mix[2 * (peak.frame + i)] * sound[i];
            right += mix[2 * (peak.frame + i) + 1] * sound[i];
        }
        peak.left = left / power;
        peak.right = right / power;
    }
    return peaks;
}

}  // namespace testsupport
