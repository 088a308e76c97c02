#include "tests/support/MixSearch.h"

#include <map>
#include <mutex>

namespace testsupport {

namespace {

// The tables a transform of one size needs, made once for each size asked for (a search asks
// for the same few sizes again and again): the pairs of places the bit-reversed order swaps, and
// the turns of the unit circle (the twiddle factors) of the last stage, of which each earlier
// stage takes every (n / length)th.
struct FftPlan {
    std::vector<uint32_t> swaps;         // pairs of places, one after the other
    std::vector<double> cosines, sines;  // of -2 pi k / n, for k < n / 2
};

const FftPlan& FftPlanFor(size_t n) {
    static std::mutex guard;
    static std::map<size_t, FftPlan> plans;  // a map's entries never move
    const std::lock_guard<std::mutex> lock(guard);
    const auto [entry, fresh] = plans.try_emplace(n);
    FftPlan& plan = entry->second;
    if (!fresh) return plan;
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            plan.swaps.push_back(uint32_t(i));
            plan.swaps.push_back(uint32_t(j));
        }
    }
    plan.cosines.resize(n / 2);
    plan.sines.resize(n / 2);
    for (size_t k = 0; k < n / 2; ++k) {
        const double angle = -2.0 * 3.14159265358979323846 * double(k) / double(n);
        plan.cosines[k] = std::cos(angle);
        plan.sines[k] = std::sin(angle);
    }
    return plan;
}

}  // namespace

// The butterflies work on the numbers' parts through plain pointers: where this is not
// optimised (a test build of GCC's), a complex product is a library call.
void Fft(std::vector<std::complex<double>>& a, bool inverse) {
    const size_t n = a.size();
    if (n < 2) return;
    const FftPlan& plan = FftPlanFor(n);
    // (A complex number's parts may be read as an array of two: the standard says so.)
    double* const d = reinterpret_cast<double*>(a.data());
    const uint32_t* const swaps = plan.swaps.data();
    for (size_t p = 0, pairs = plan.swaps.size(); p < pairs; p += 2) {
        double* const x = d + 2 * size_t(swaps[p]);
        double* const y = d + 2 * size_t(swaps[p + 1]);
        const double re = x[0], im = x[1];
        x[0] = y[0], x[1] = y[1];
        y[0] = re, y[1] = im;
    }
    const double* const cosines = plan.cosines.data();
    const double* const sines = plan.sines.data();
    const double turn = inverse ? -1.0 : 1.0;
    for (size_t length = 2; length <= n; length <<= 1) {
        const size_t half = length / 2, stride = n / length;
        for (size_t start = 0; start < n; start += length) {
            double* const low = d + 2 * start;
            double* const high = low + 2 * half;
            for (size_t k = 0; k < half; ++k) {
                const double wr = cosines[k * stride], wi = turn * sines[k * stride];
                const double hr = high[2 * k], hi = high[2 * k + 1];
                const double vr = hr * wr - hi * wi, vi = hr * wi + hi * wr;
                const double ur = low[2 * k], ui = low[2 * k + 1];
                low[2 * k] = ur + vr;
                low[2 * k + 1] = ui + vi;
                high[2 * k] = ur - vr;
                high[2 * k + 1] = ui - vi;
            }
        }
    }
}

LeftSums LeftSumsAt(const std::vector<int16_t>& mix, const std::vector<double>& sound, size_t at, size_t span,
                    size_t stride) {
    LeftSums sums;
    const int16_t* const left = mix.data() + 2 * at;
    const double* const heard = sound.data();
    for (size_t i = 0; i < span; i += stride) {
        const double m = left[2 * i];
        sums.cross += m * heard[i];
        sums.power += m * m;
    }
    return sums;
}

std::vector<Heard> MatchEach(const std::vector<int16_t>& mix, const std::vector<double>& sound, size_t from,
                             size_t to) {
    std::vector<Heard> heard;
    const size_t frames = mix.size() / 2, length = sound.size();
    if (length == 0 || length > frames) return heard;
    to = std::min(to, frames - length + 1);
    if (from >= to) return heard;
    double power = 0.0;
    for (double s : sound) power += s * s;
    if (power <= 0.0) return heard;
    // In blocks of starts, so that a long stretch needs no more memory than a short one, and a
    // short one no bigger a transform than it needs. Both are real, so two blocks go through one
    // transform: one as the real parts, the other as the imaginary; the pattern's spectrum is
    // that of a real sound, so the correlations come back apart in the two parts.
    size_t size = 1;
    while (size < 2 * length) size <<= 1;
    const size_t span = (to - from) + length - 1;  // the samples the starts read
    size_t enough = 1;
    while (enough < span && enough < (size_t(1) << 18)) enough <<= 1;
    size = std::max(size, enough);
    const size_t block = size - length + 1;
    std::vector<std::complex<double>> pattern(size);
    for (size_t i = 0; i < length; ++i) pattern[i] = sound[i];
    Fft(pattern, false);
    std::vector<std::complex<double>> stretch(size);
    std::vector<double> energy[2];  // running sums of the squares, one for each part
    heard.reserve(to - from);
    for (size_t first = from; first < to; first += 2 * block) {
        size_t starts[2];
        starts[0] = std::min(block, to - first);
        starts[1] = first + block < to ? std::min(block, to - first - block) : 0;
        std::fill(stretch.begin(), stretch.end(), std::complex<double>());
        double* const parts = reinterpret_cast<double*>(stretch.data());
        for (size_t part = 0; part < 2; ++part) {
            energy[part].assign(starts[part] + length, 0.0);
            if (starts[part] == 0) continue;
            const int16_t* const samples = mix.data() + 2 * (first + part * block);
            double sum = 0.0;
            for (size_t i = 0; i < starts[part] + length - 1; ++i) {
                const double value = double(samples[2 * i]) + double(samples[2 * i + 1]);
                parts[2 * i + part] = value;
                sum += value * value;
                energy[part][i + 1] = sum;
            }
        }
        Fft(stretch, false);
        const double* const spectrum = reinterpret_cast<const double*>(pattern.data());
        for (size_t i = 0; i < size; ++i) {  // times the pattern's spectrum's conjugate
            const double re = parts[2 * i], im = parts[2 * i + 1];
            const double pr = spectrum[2 * i], pi = spectrum[2 * i + 1];
            parts[2 * i] = re * pr + im * pi;
            parts[2 * i + 1] = im * pr - re * pi;
        }
        Fft(stretch, true);
        for (size_t part = 0; part < 2; ++part)
            for (size_t s = 0; s < starts[part]; ++s) {
                const double cross = parts[2 * s + part] / double(size);
                const double here = energy[part][s + length] - energy[part][s];
                Heard h;
                h.frame = first + part * block + s;
                h.gain = cross / power;
                h.match = here > 0.0 ? cross / std::sqrt(here * power) : 0.0;
                heard.push_back(h);
            }
    }
    return heard;
}

std::vector<Heard> HeardAt(const std::vector<int16_t>& mix, const std::vector<double>& sound, size_t from,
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

namespace {

// The same sums for a sound of whole samples and one read at the mix's rate already: the
// difference of two neighbours is exact either way, so both give what the tests computed inline.
template <class Sample>
PitchedSums PitchedSumsOf(const std::vector<int16_t>& mix, int channel, size_t at, const std::vector<Sample>& sound,
                          double from, double pitch, size_t span) {
    PitchedSums sums;
    for (size_t i = 0; i < span && 2 * (at + i) + 1 < mix.size(); ++i) {
        const double x = from + pitch * double(i);
        const size_t j = size_t(x);
        if (j + 1 >= sound.size()) break;
        const double value = sound[j] + (sound[j + 1] - sound[j]) * (x - double(j));
        const double m = mix[2 * (at + i) + size_t(channel)];
        sums.cross += m * value;
        sums.power += value * value;
        sums.heard += m * m;
    }
    return sums;
}

}  // namespace

PitchedSums PitchedSumsAt(const std::vector<int16_t>& mix, int channel, size_t at, const std::vector<int16_t>& sound,
                          double from, double pitch, size_t span) {
    return PitchedSumsOf(mix, channel, at, sound, from, pitch, span);
}

PitchedSums PitchedSumsAt(const std::vector<int16_t>& mix, int channel, size_t at, const std::vector<double>& sound,
                          double from, double pitch, size_t span) {
    return PitchedSumsOf(mix, channel, at, sound, from, pitch, span);
}

VoiceFit FitVoices(const std::vector<int16_t>& mix, const std::vector<Voice>& voices, size_t from, size_t to) {
    auto value = [](const Voice& voice, size_t frame) -> double {
        if (frame < voice.start || voice.samples->empty()) return 0.0;
        size_t i = frame - voice.start;
        if (voice.loops) i %= voice.samples->size();
        return i < voice.samples->size() ? double((*voice.samples)[i]) : 0.0;
    };
    VoiceFit fit;
    if (voices.empty() || voices.size() > 2 || 2 * to > mix.size() || from >= to) return fit;
    const size_t k = voices.size();
    double worst = 0.0;
    for (size_t channel = 0; channel < 2; ++channel) {
        double xx[2][2] = {}, xy[2] = {};
        for (size_t f = from; f < to; ++f) {
            const double y = mix[2 * f + channel];
            for (size_t p = 0; p < k; ++p) {
                const double xp = value(voices[p], f);
                xy[p] += xp * y;
                for (size_t q = 0; q < k; ++q) xx[p][q] += xp * value(voices[q], f);
            }
        }
        double* g = fit.gains[channel];
        if (k == 1) {
            g[0] = xx[0][0] > 0 ? xy[0] / xx[0][0] : 0.0;
        } else {
            const double det = xx[0][0] * xx[1][1] - xx[0][1] * xx[1][0];
            if (det == 0.0) return fit;
            g[0] = (xy[0] * xx[1][1] - xx[0][1] * xy[1]) / det;
            g[1] = (xx[0][0] * xy[1] - xx[1][0] * xy[0]) / det;
        }
        for (size_t f = from; f < to; ++f) {
            double model = 0.0;
            for (size_t p = 0; p < k; ++p) model += g[p] * value(voices[p], f);
            worst = std::max(worst, std::abs(double(mix[2 * f + channel]) - model));
        }
    }
    fit.residual = worst;
    return fit;
}

std::pair<size_t, VoiceFit> BestStart(const std::vector<int16_t>& mix, const std::vector<Voice>& voices, size_t at,
                                      size_t back, size_t length) {
    std::pair<size_t, VoiceFit> best{at, {}};
    std::vector<Voice> placed = voices;
    for (size_t b = 0; b <= std::min(back, at); ++b) {
        for (Voice& voice : placed) voice.start = at - b;
        const VoiceFit fit = FitVoices(mix, placed, at - b, at - b + length);
        if (fit.residual < best.second.residual) best = {at - b, fit};
    }
    return best;
}

}  // namespace testsupport
