// AIFF files through their reader and the memory source. The input is the file.
//
// Promises, checked against a walk of the bytes written here: a file is taken only when its
// chunks all lie inside it after a "FORM"/"AIFF" header (the last one may lack its padding
// byte), every "COMM" chunk holds its 18 bytes with a rate that is a whole positive number below
// 2^31 after rounding, and every "SSND" chunk holds its 8 header bytes and an offset inside
// itself; the rate is the 80-bit number rounded half up; the sample bytes are those after the
// offset; the memory source takes only mono 44100 Hz 16-bit files that have both chunks and then
// holds their samples with each pair of bytes swapped; a refused file leaves the source empty.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "audio/AIFF.h"
#include "audio/StreamData.h"
#include "fuzz/FuzzSupport.h"

namespace {

uint32_t Big(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

// The rate of an 80-bit number from its sign, exponent and the upper half of its mantissa, as a
// long double; 0 for one that is not positive or does not round below 2^32.
uint32_t Rate(const uint8_t* p) {
    if (p[0] & 0x80) return 0;
    const int exponent = int(Big(p, 2) & 0x7FFF);
    const long double value = std::ldexp((long double)Big(p + 2, 4), exponent - 16383 - 31);
    const long double rounded = std::floor(value + 0.5L);
    return rounded >= 4294967296.0L ? 0 : uint32_t(rounded);
}

struct Model {
    bool loaded = false;
    bool hasComm = false, hasSsnd = false;
    int32_t channels = 0, bits = 0, rate = 0;
    size_t soundAt = 0, soundSize = 0;
};

Model Walk(const std::vector<uint8_t>& file) {
    Model m;
    const uint64_t n = file.size();
    uint64_t at = 0;
    bool inForm = false;
    while (at < n) {
        if (at + 8 > n) return Model();
        const uint8_t* header = file.data() + at;
        const uint64_t size = Big(header + 4, 4);
        const uint64_t body = at + 8;
        if (std::memcmp(header, "FORM", 4) == 0) {
            if (body + 4 > n || std::memcmp(file.data() + body, "AIFF", 4) != 0) return Model();
            inForm = true;
            at = body + 4;
            continue;
        }
        if (!inForm || body + size > n) return Model();
        const uint8_t* chunk = file.data() + body;
        if (std::memcmp(header, "COMM", 4) == 0) {
            if (size < 18) return Model();
            const uint32_t rate = Rate(chunk + 8);
            if (rate == 0 || rate > 0x7FFFFFFFu) return Model();
            if (!m.hasComm) {
                m.hasComm = true;
                m.channels = int16_t(Big(chunk, 2));
                m.bits = int16_t(Big(chunk + 6, 2));
                m.rate = int32_t(rate);
            }
        } else if (std::memcmp(header, "SSND", 4) == 0) {
            if (size < 8 || Big(chunk, 4) > size - 8) return Model();
            if (!m.hasSsnd) {
                m.hasSsnd = true;
                m.soundAt = size_t(body + 8 + Big(chunk, 4));
                m.soundSize = size_t(size - 8 - Big(chunk, 4));
            }
        }
        at = std::min(n, body + size + size % 2);
    }
    m.loaded = true;
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    const std::string path = fuzz::WriteScratchFile("sound.aiff", data, size);
    const Model model = Walk(file);

    AIFF aiff;
    FUZZ_CHECK(aiff.Load(path) == model.loaded);
    if (!model.loaded) {
        FUZZ_CHECK(aiff.GetBlocks().empty() && aiff.GetSoundDataSize() == -1 && aiff.GetSampleRate() == -1);
    } else {
        FUZZ_CHECK(aiff.GetSampleRate() == (model.hasComm ? model.rate : -1));
        FUZZ_CHECK(aiff.GetSoundDataSize() == (model.hasSsnd ? int32_t(model.soundSize) : -1));
        if (model.hasSsnd && model.soundSize > 0)
            FUZZ_CHECK(std::memcmp(aiff.GetSoundData(), data + model.soundAt, model.soundSize) == 0);
    }
    // The same rule, on the first rate field there is, for any bytes.
    if (size >= 10) FUZZ_CHECK(AIFF::ExtendedToRate(data) == Rate(data));

    StreamDataMemoryWAV memory;
    const bool takes = model.loaded && model.hasComm && model.hasSsnd && model.channels == 1 &&
                       model.rate == 44100 && model.bits == 16;
    FUZZ_CHECK(memory.Open(path) == takes);
    if (!takes) {
        FUZZ_CHECK(memory.GetLength() == 0 && memory.GetData().empty());
        return 0;
    }
    FUZZ_CHECK(memory.GetLength() == int32_t(model.soundSize) && memory.GetFrequency() == 44100);
    const std::vector<uint8_t>& held = memory.GetData();
    for (size_t i = 0; i < model.soundSize; ++i) {
        const size_t from = (i % 2 == 0 && i + 1 < model.soundSize) ? i + 1 : (i % 2 == 1 ? i - 1 : i);
        FUZZ_CHECK(held[i] == data[model.soundAt + from]);
    }
    return 0;
}
