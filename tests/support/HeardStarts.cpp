/*
 * Slides the chosen span of the mono sound along the stereo mix and keeps the frames where both
 * channels hold it at a steady gain. Each start passes three tests, cheapest first: the loudest
 * sample alone, a trial gain from that sample, then a least-squares gain over the whole span.
 */
#include "tests/support/HeardStarts.h"

#include <algorithm>
#include <cmath>

namespace testsupport {

std::vector<size_t> SoundStarts(const std::vector<int16_t>& mix, const std::vector<int16_t>& mono, size_t skip,
                                size_t span, size_t from, size_t to, double tolerance, double minGain) {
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
        // With a loudest sample of 10000 and the default limits, a start is dropped here when both
        // channels are below 0.02 * 10000 - 2 = 198.
        const double heard = std::max(std::abs(double(mix[2 * (at + probe)])), std::abs(double(mix[2 * (at + probe) + 1])));
        if (heard < minGain * loudest - tolerance) continue;
        bool fits = true;
        double gain = 0;
        for (int c = 0; c < 2 && fits; ++c) {
            const double trial = double(mix[2 * (at + probe) + size_t(c)]) / mono[probe];
            // The trial gain may itself be off by the tolerance at the loudest sample, so twice
            // the tolerance is allowed; a stricter bound could drop starts the fitted gain would
            // accept.
            for (size_t i = skip; i < skip + span && fits; ++i)
                fits = std::abs(mix[2 * (at + i) + size_t(c)] - trial * mono[i]) <= 2.0 * tolerance + 1.0;
            if (!fits) break;
            double cross = 0;
            for (size_t i = skip; i < skip + span; ++i) cross += double(mix[2 * (at + i) + size_t(c)]) * mono[i];
            const double g = cross / power;
            for (size_t i = skip; i < skip + span && fits; ++i)
                fits = std::abs(mix[2 * (at + i) + size_t(c)] - g * mono[i]) <= tolerance;
            // A negative gain would be the sound upside down, not a voice added to the mix.
            fits = fits && g >= 0;
            gain = std::max(gain, g);
        }
        if (!fits || gain < minGain) continue;
        if (!found.empty() && at < found.back() + span) continue;
        found.push_back(at);
    }
    return found;
}

}  // namespace testsupport
