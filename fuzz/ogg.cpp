// Ogg Vorbis files through the decoding stream. The input is the file.
//
// Promises, checked against libvorbisfile reading the same bytes on its own: a file is taken
// only when the decoder opens it, every chained part has one or two channels and the first
// part's rate, and the whole stream's 16-bit frames fit a 32-bit length; the stream then has
// the file's channels and rate and that length; read from the start it gives the bytes the
// decoder gives from the stream's start on, with zeros after what the decoder yields; reads never
// write past their count, and looping reads give back the position a lap further on.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "audio/StreamDataVorbisFile.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Reads of a whole stream stop here: a file can claim far more frames than it holds.
constexpr int64_t kLongestCompare = 1 << 20;

struct Memory {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

size_t ReadMemory(void* dest, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    if (size == 0) return 0;
    const size_t n = std::min(size * count, m->size - m->at) / size;
    std::memcpy(dest, m->data + m->at, n * size);
    m->at += n * size;
    return n;
}
int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(source);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(m->at) : int64_t(m->size);
    const int64_t to = base + offset;
    if (to < 0 || to > int64_t(m->size)) return -1;
    m->at = size_t(to);
    return 0;
}
long TellMemory(void* source) {
    return long(static_cast<Memory*>(source)->at);
}

struct Reference {
    bool opens = false;
    int channels = 0;
    long rate = 0;
    bool oneShape = true;
    int64_t frames = -1;
    std::vector<uint8_t> bytes;  // decoded straight through, up to the compare limit
};

Reference Decode(const uint8_t* data, size_t size) {
    Reference r;
    Memory memory{data, size};
    OggVorbis_File file;
    const ov_callbacks callbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) return r;
    r.opens = true;
    const vorbis_info* first = ov_info(&file, 0);
    r.channels = first ? first->channels : 0;
    r.rate = first ? first->rate : 0;
    for (long link = 1; link < ov_streams(&file); ++link) {
        const vorbis_info* info = ov_info(&file, int(link));
        if (!info || info->channels != r.channels || info->rate != r.rate) r.oneShape = false;
    }
    r.frames = ov_pcm_total(&file, -1);
    // The stream's start, where the decoder does not stand there already (after opening a
    // chained file it stands at the last part).
    const bool atStart = ov_pcm_tell(&file) == 0 || ov_pcm_seek(&file, 0) == 0;
    if (r.channels >= 1 && r.channels <= 2 && r.oneShape && r.frames >= 0) {
        const int64_t wanted = std::min<int64_t>(r.frames * 2 * r.channels, kLongestCompare);
        r.bytes.resize(size_t(wanted));
        int64_t done = 0;
        int errors = 0;
        int section = 0;
        const int64_t frameBytes = 2 * r.channels;
        while (atStart && done + frameBytes <= wanted) {
            const long n = ov_read(&file, reinterpret_cast<char*>(r.bytes.data() + done),
                                   int(wanted - done - (wanted - done) % frameBytes), 0, 2, 1, &section);
            if (n > 0)
                done += n;
            else if (n == 0 || ++errors >= StreamDataVorbisFile::kMaxDecodeErrors)
                break;
        }
        if (wanted > done) std::memset(r.bytes.data() + done, 0, size_t(wanted - done));
    }
    ov_clear(&file);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteScratchFile("sound.ogg", data, size);
    const Reference reference = Decode(data, size);

    StreamDataVorbisFile stream;
    const bool takes = reference.opens && reference.channels >= 1 && reference.channels <= 2 &&
                       reference.oneShape && reference.rate > 0 && reference.rate <= INT32_MAX &&
                       reference.frames >= 0 && reference.frames <= INT32_MAX / (2 * reference.channels);
    FUZZ_CHECK(stream.Open(path) == takes);
    if (!takes) {
        FUZZ_CHECK(!stream.IsOpen() && stream.GetLength() == 0 && stream.GetChannels() == 0);
        return 0;
    }
    FUZZ_CHECK(stream.GetChannels() == reference.channels && stream.GetFrequency() == reference.rate);
    FUZZ_CHECK(stream.GetBytesPerSample() == 2);
    FUZZ_CHECK(stream.GetLength() == reference.frames * 2 * reference.channels);

    // From the start in one read: the decoder's own bytes.
    const auto first = uint32_t(reference.bytes.size());
    std::vector<uint8_t> out(first + 1, 0xA5);
    stream.Read(out.data(), first, 0, false);
    FUZZ_CHECK(out[first] == 0xA5);
    out.pop_back();
    FUZZ_CHECK(out == reference.bytes);

    // Reads anywhere, looping or not, fill their count and nothing more.
    FuzzedDataProvider reads(data, size);
    const int64_t length = stream.GetLength();
    for (int i = 0; i < 3 && reads.remaining_bytes() > 0; ++i) {
        const auto position = reads.ConsumeIntegralInRange<int32_t>(-1, int32_t(std::min<int64_t>(length, INT32_MAX - 1)));
        const auto count = reads.ConsumeIntegralInRange<uint32_t>(0, 20000);
        const bool loop = reads.ConsumeBool();
        std::vector<uint8_t> piece(count + 1, 0xA5);
        const int32_t next = stream.Read(piece.data(), count, position, loop);
        FUZZ_CHECK(piece[count] == 0xA5);
        if (position < 0 || position >= length)
            FUZZ_CHECK(next == -1);
        else if (loop)
            FUZZ_CHECK(next == int32_t((position + int64_t(count)) % length));
    }
    return 0;
}
