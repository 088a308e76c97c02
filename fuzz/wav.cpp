// WAV files through the reader and the memory and disc sources. The input is the file.
//
// Promises, checked against a walk of the bytes written here: a file is taken only when its
// chunks all lie inside it after a "RIFF"/"WAVE" header (the last one may lack its padding
// byte), no format chunk is under 16 bytes and none is compressed; the format and the place of
// the data are those of the last such chunks; the memory source takes only mono 44100 Hz 16-bit
// PCM and then holds exactly the data chunk's bytes; the disc source takes any PCM of whole
// bytes and reads the same bytes, with loops wrapping; a refused file leaves the source empty.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "audio/StreamData.h"
#include "audio/WaveFileReader.h"
#include "fuzz/FuzzSupport.h"

namespace {

struct Model {
    bool parsed = false;
    uint16_t tag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    uint32_t dataSize = 0, dataOffset = 0;
};

uint32_t Little(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

Model Walk(const std::vector<uint8_t>& file) {
    Model m;
    const uint64_t n = file.size();
    uint64_t at = 0;
    bool inRiff = false;
    while (at < n) {
        if (at + 8 > n) return m;
        const uint8_t* header = file.data() + at;
        const uint64_t size = Little(header + 4, 4);
        const uint64_t body = at + 8;
        if (std::memcmp(header, "RIFF", 4) == 0) {
            if (body + 4 > n || std::memcmp(file.data() + body, "WAVE", 4) != 0) return m;
            inRiff = true;
            at = body + 4;
            continue;
        }
        if (!inRiff || body + size > n) return m;
        if (header[0] == 'f' && header[1] == 'm' && header[2] == 't') {
            if (size < 16) return m;
            const uint8_t* f = file.data() + body;
            m.tag = uint16_t(Little(f, 2));
            m.channels = uint16_t(Little(f + 2, 2));
            m.rate = Little(f + 4, 4);
            m.bits = uint16_t(Little(f + 14, 2));
            if (m.tag == 2) return m;
        } else if (std::memcmp(header, "data", 4) == 0) {
            m.dataSize = uint32_t(size);
            m.dataOffset = uint32_t(body);
        }
        at = std::min(n, body + size + size % 2);
    }
    m.parsed = true;
    return m;
}

// The bytes a stream of that data gives from the position for count bytes, looping or not.
std::vector<uint8_t> Expected(const uint8_t* data, int64_t length, int64_t position, uint32_t count, bool loop) {
    std::vector<uint8_t> out(count, 0);
    if (position < 0 || position >= length) return out;
    for (uint32_t i = 0; i < count; ++i) {
        const int64_t at = position + i;
        if (loop)
            out[i] = data[at % length];
        else if (at < length)
            out[i] = data[at];
    }
    return out;
}

void CheckReads(StreamData& stream, const uint8_t* data, FuzzedDataProvider& input) {
    const int64_t length = stream.GetLength();
    for (int i = 0; i < 4 && input.remaining_bytes() > 0; ++i) {
        const auto position = input.ConsumeIntegralInRange<int32_t>(-1, int32_t(length) + 2);
        const auto count = input.ConsumeIntegralInRange<uint32_t>(0, 3000);
        const bool loop = input.ConsumeBool();
        std::vector<uint8_t> out(count + 1, 0xA5);
        const int32_t next = stream.Read(out.data(), count, position, loop);
        FUZZ_CHECK(out[count] == 0xA5);
        out.pop_back();
        FUZZ_CHECK(out == Expected(data, length, position, count, loop));
        if (position < 0 || position >= length)
            FUZZ_CHECK(next == -1);
        else if (loop)
            FUZZ_CHECK(next == int32_t((position + int64_t(count)) % length));
        else
            FUZZ_CHECK(next == (position + int64_t(count) < length ? int32_t(position + count) : -1));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    const std::string path = fuzz::WriteScratchFile("sound.wav", data, size);
    const Model model = Walk(file);

    WaveFileReader reader(0);
    FUZZ_CHECK(reader.Parse(path) == model.parsed);
    if (model.parsed) {
        FUZZ_CHECK(reader.GetFormatTag() == model.tag && reader.GetChannels() == model.channels);
        FUZZ_CHECK(reader.GetSamplesPerSecond() == model.rate && reader.GetBitsPerSample() == model.bits);
        FUZZ_CHECK(reader.GetDataSize() == model.dataSize && reader.GetDataOffset() == model.dataOffset);
    }
    const uint8_t* samples = data + model.dataOffset;
    // Reads come from the input's bytes too, after the file's own use of them.
    FuzzedDataProvider reads(data, size);

    StreamDataMemoryWAV memory;
    const bool memoryTakes = model.parsed && model.tag == 1 && model.channels == 1 && model.rate == 44100 &&
                             model.bits == 16;
    FUZZ_CHECK(memory.Open(path) == memoryTakes);
    if (memoryTakes) {
        FUZZ_CHECK(memory.GetLength() == int32_t(model.dataSize));
        FUZZ_CHECK(memory.GetData() == std::vector<uint8_t>(samples, samples + model.dataSize));
        CheckReads(memory, samples, reads);
    } else {
        FUZZ_CHECK(memory.GetLength() == 0 && memory.GetFrequency() == 0);
    }

    StreamDataDisc disc;
    const bool discTakes = model.parsed && model.tag == 1 && model.channels > 0 && model.bits > 0 &&
                           model.bits % 8 == 0 && model.rate > 0 && model.rate <= 0x7FFFFFFFu &&
                           model.dataSize <= 0x7FFFFFFFu;
    FUZZ_CHECK(disc.Open(path) == discTakes);
    if (discTakes) {
        FUZZ_CHECK(disc.GetLength() == int32_t(model.dataSize) && disc.GetChannels() == model.channels);
        FUZZ_CHECK(disc.GetBytesPerSample() == model.bits / 8 && disc.GetFrequency() == int32_t(model.rate));
        CheckReads(disc, samples, reads);
    } else {
        FUZZ_CHECK(disc.GetLength() == 0 && !disc.IsOpen());
    }
    return 0;
}
