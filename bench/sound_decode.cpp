// Reading sounds the way a voice does, in blocks of 88200 bytes (half a second of stereo, one
// second of mono), against the floor of doing the same work without the stream:
//   - a 60-second stereo Ogg Vorbis file (encoded when the benchmark starts) through
//     StreamDataVorbisFile::Read, against libvorbisfile's own decode loop over the same file;
//   - a 60-second mono WAV held in memory through StreamDataMemoryWAV::Read, against memcpy of
//     the same blocks.
// Each pair is also timed side by side in the same iterations ("..._Paired"), whose "ratio"
// counter is the stream's time over the floor's.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/StreamData.h"
#include "audio/StreamDataVorbisFile.h"
#include "tests/support/VorbisEncoder.h"

namespace {

// A stereo frame of 16-bit samples takes 4 bytes, so a block holds 22050 whole frames; a size that
// is not a multiple of 4 would split a frame between two reads.
constexpr uint32_t kBlock = 88200;
constexpr double kSeconds = 60.0;
constexpr long kRate = 44100;

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    // Binary mode matters on Windows, where text mode would put a carriage return before any byte
    // of value 10 and corrupt the audio. A file left under the same name is overwritten.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// A minute of music-like sound: two tones and a slow beat.
std::vector<int16_t> Music(int channels) {
    // Both calls pass the same length, channel count and rate, because the loop below indexes the
    // second tone by the size of the first.
    std::vector<int16_t> samples = vorbis_encoder::Tone(220.0, kSeconds, channels, kRate, 0.3);
    const std::vector<int16_t> upper = vorbis_encoder::Tone(331.0, kSeconds, channels, kRate, 0.2);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Dividing by the channel count first gives the frame number, so left and right of one
        // frame get the same gain. The gain changes every 11025 frames, a quarter of a second:
        // stereo sample 22049 is in frame 11024 and gets 0.6, sample 22050 is in frame 11025 and
        // gets 1.0.
        const double beat = (i / size_t(channels) / size_t(kRate / 4)) % 2 ? 1.0 : 0.6;
        samples[i] = int16_t((samples[i] + upper[i]) * beat);
    }
    return samples;
}

// Owns the two temporary files: they are written on construction and removed on destruction, so
// the paths are good only while the object lives.
struct Files {
    std::string ogg;
    std::string wav;
    Files() {
        ogg = WriteFile("tolvenar_bench_music.ogg", vorbis_encoder::Encode(Music(2), 2, kRate, 0.4f));
        const std::vector<int16_t> mono = Music(1);
        std::vector<uint8_t> wave;
        // Appends the low bytes of the value, lowest first, as WAV requires, whatever the byte
        // order of the machine: put(44100, 4) appends 44 AC 00 00 in hex.
        auto put = [&wave](uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) wave.push_back(uint8_t(value >> (8 * i)));
        };
        const auto dataBytes = uint32_t(mono.size() * 2);
        wave.insert(wave.end(), {'R', 'I', 'F', 'F'});
        // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format
        // chunk and 8 for the data chunk's header make 36, plus the samples.
        put(36 + dataBytes, 4);
        wave.insert(wave.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        // The format chunk's 16 bytes: PCM, one channel, the rate, bytes per second, bytes per
        // frame and bits per sample. The last three must agree with the mono 16-bit samples
        // written below.
        put(16, 4);
        put(1, 2);
        put(1, 2);
        put(kRate, 4);
        put(kRate * 2, 4);
        put(2, 2);
        put(16, 2);
        wave.insert(wave.end(), {'d', 'a', 't', 'a'});
        put(dataBytes, 4);
        for (int16_t s : mono) put(uint16_t(s), 2);
        wav = WriteFile("tolvenar_bench_music.wav", wave);
    }
    ~Files() {
        std::filesystem::remove(ogg);
        std::filesystem::remove(wav);
    }
};

const Files& TheFiles() {
    // Built on the first call and kept until the program exits, so the encoding is paid for once
    // even though the library may run a benchmark function several times. The callers ask for it
    // before their timed loops.
    static Files files;
    return files;
}

// ---- Ogg Vorbis ----------------------------------------------------------------------------

// libvorbisfile's own loop: decode the whole file into one block after another.
int64_t DecodeFloor(OggVorbis_File& file, std::vector<uint8_t>& block) {
    // The handle stays open between passes; without the rewind a second pass would start at the
    // end of the file and decode nothing.
    ov_pcm_seek(&file, 0);
    int64_t total = 0;
    int section = 0;
    for (;;) {
        uint32_t filled = 0;
        long n = 1;
        // One ov_read usually yields far less than a block, so it is called until the block is
        // full. A full block ends the loop before another read, leaving n positive; n is zero or
        // negative only at the end of the file or on an error.
        while (filled < kBlock &&
               (n = ov_read(&file, reinterpret_cast<char*>(block.data() + filled), int(kBlock - filled), 0, 2, 1,
                            &section)) > 0)
            filled += uint32_t(n);
        total += filled;
        benchmark::DoNotOptimize(block.data());
        if (n <= 0) return total;
    }
}

// The stream, as a voice reads it.
int64_t DecodeStream(StreamDataVorbisFile& stream, std::vector<uint8_t>& block) {
    int64_t total = 0;
    // Read returns the position to pass to the next call, and -1 once there is no more. Starting
    // from 0 makes each pass begin the sound again on the same open stream.
    for (int32_t position = 0; position != -1;) {
        position = stream.Read(block.data(), kBlock, position, false);
        // Counts whole blocks, the last one included, whereas DecodeFloor counts the bytes it
        // decoded.
        total += kBlock;
        benchmark::DoNotOptimize(block.data());
    }
    return total;
}

void BM_VorbisDecoderFloor(benchmark::State& state) {
    OggVorbis_File file;
    if (ov_fopen(TheFiles().ogg.c_str(), &file) != 0) return state.SkipWithError("no Ogg file");
    std::vector<uint8_t> block(kBlock);
    int64_t bytes = 0;
    for (auto _ : state) bytes += DecodeFloor(file, block);
    // Also closes the file that ov_fopen opened.
    ov_clear(&file);
    state.SetBytesProcessed(bytes);
}

void BM_VorbisStreamRead(benchmark::State& state) {
    StreamDataVorbisFile stream;
    if (!stream.Open(TheFiles().ogg)) return state.SkipWithError("the stream refused the file");
    std::vector<uint8_t> block(kBlock);
    int64_t bytes = 0;
    for (auto _ : state) bytes += DecodeStream(stream, block);
    state.SetBytesProcessed(bytes);
}

// ---- WAV in memory -------------------------------------------------------------------------

void CopyFloor(const std::vector<uint8_t>& data, std::vector<uint8_t>& block) {
    for (size_t at = 0; at < data.size(); at += kBlock) {
        // With 200000 bytes the copies are 88200, 88200 and 23600, and the last block's remaining
        // 64600 bytes are zeroed.
        const size_t n = std::min<size_t>(kBlock, data.size() - at);
        std::memcpy(block.data(), data.data() + at, n);
        if (n < kBlock) std::memset(block.data() + n, 0, kBlock - n);
        benchmark::DoNotOptimize(block.data());
    }
}

void ReadMemory(StreamDataMemoryWAV& stream, std::vector<uint8_t>& block) {
    for (int32_t position = 0; position != -1;) {
        position = stream.Read(block.data(), kBlock, position, false);
        benchmark::DoNotOptimize(block.data());
    }
}

void BM_MemcpyFloor(benchmark::State& state) {
    StreamDataMemoryWAV stream;
    if (!stream.Open(TheFiles().wav)) return state.SkipWithError("no WAV file");
    std::vector<uint8_t> block(kBlock);
    // Copies out of the stream's own buffer, so the floor reads the same loaded data as the
    // stream's reads do.
    for (auto _ : state) CopyFloor(stream.GetData(), block);
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.GetLength());
}

void BM_MemoryWavRead(benchmark::State& state) {
    StreamDataMemoryWAV stream;
    if (!stream.Open(TheFiles().wav)) return state.SkipWithError("no WAV file");
    std::vector<uint8_t> block(kBlock);
    for (auto _ : state) ReadMemory(stream, block);
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.GetLength());
}

// ---- Side by side --------------------------------------------------------------------------

template <class Floor, class Subject>
void Paired(benchmark::State& state, Floor floor, Subject subject) {
    using Clock = std::chrono::steady_clock;
    double floorSeconds = 0.0, subjectSeconds = 0.0;
    // Times one whole pass by the wall clock; the alternation around it stays outside the
    // measurement.
    auto timed = [](auto&& work) {
        const auto start = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // Each goes first every other iteration, so that neither always finds the caches warm.
    bool floorFirst = true;
    for (auto _ : state) {
        if (floorFirst) {
            floorSeconds += timed(floor);
            subjectSeconds += timed(subject);
        } else {
            subjectSeconds += timed(subject);
            floorSeconds += timed(floor);
        }
        floorFirst = !floorFirst;
    }
    // Means per pass, in milliseconds even where the benchmark itself reports microseconds.
    state.counters["floor_ms"] = floorSeconds * 1e3 / double(state.iterations());
    state.counters["stream_ms"] = subjectSeconds * 1e3 / double(state.iterations());
    state.counters["ratio"] = floorSeconds > 0.0 ? subjectSeconds / floorSeconds : 0.0;
}

void BM_VorbisPaired(benchmark::State& state) {
    OggVorbis_File file;
    StreamDataVorbisFile stream;
    if (ov_fopen(TheFiles().ogg.c_str(), &file) != 0 || !stream.Open(TheFiles().ogg))
        return state.SkipWithError("no Ogg file");
    std::vector<uint8_t> block(kBlock);
    // The floor goes first in the argument list; swapping the two would invert the ratio. Each
    // side has its own handle on the file, so neither moves the other's decoding position, and
    // they share only the output block.
    Paired(state, [&] { DecodeFloor(file, block); }, [&] { DecodeStream(stream, block); });
    ov_clear(&file);
}

void BM_MemoryWavPaired(benchmark::State& state) {
    StreamDataMemoryWAV stream;
    if (!stream.Open(TheFiles().wav)) return state.SkipWithError("no WAV file");
    std::vector<uint8_t> block(kBlock);
    Paired(state, [&] { CopyFloor(stream.GetData(), block); }, [&] { ReadMemory(stream, block); });
}

}  // namespace

BENCHMARK(BM_VorbisDecoderFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VorbisStreamRead)->Unit(benchmark::kMillisecond);
// A fixed, even count lets each side go first equally often, here ten times each.
BENCHMARK(BM_VorbisPaired)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_MemcpyFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemoryWavRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemoryWavPaired)->Unit(benchmark::kMicrosecond)->Iterations(2000);
