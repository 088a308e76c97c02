// The pool of streamed voices.
//
//  - BM_PoolRefill: the pool's Update refilling 64 busy looping voices from memory streams, 60
//    frames (one second) per iteration, against the floor: memcpy of the same bytes into 64
//    rings of the same size, timed in the same iteration. The mixer advances a frame between
//    updates, untimed. Counters: "x_floor" (pool time / floor time; goal 1.5 plus under 1 us per
//    voice) and "us_per_voice_frame" (pool time per voice and frame), "extra_us_per_voice_frame"
//    (pool time minus 1.5 floors, per voice and frame).
//  - Ogg voices beside (second argument 1): the same 64 voices, each streaming from a decoder of
//    its own on one Ogg Vorbis file; the floor stays the memcpy of the bytes, so "x_floor" shows
//    the decoding's share.
//  - BM_PoolStart: StartVoice priming an 88,200-byte ring from a memory stream, per start, and
//    the voice given back, against memcpy of 88,200 bytes. Counter "x_floor".
// Argument 0: the headless mixer; 1: OpenAL Soft's loopback device.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "audio/APPooledStreamingManager.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayableManager.h"
#include "audio/AudioPlayablePooledStreaming.h"
#include "audio/AudioTweaks.h"
#include "audio/StreamDataVorbisFile.h"
#include "audio/TweakerManager.h"
#include "bench/SoundBenchDevices.h"
#include "tests/support/VorbisEncoder.h"

using namespace snd;

namespace {

constexpr int kVoices = 64;
constexpr uint32_t kRingBytes = 88200;
constexpr uint32_t kFramesPerSecond = 60;
constexpr uint32_t kMixPerFrame = kMixRate / kFramesPerSecond;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Ten seconds of mono 16-bit noise held in memory, as a memory sound holds its file.
class MemoryStream : public StreamData {
public:
    MemoryStream() : m_Data(10 * 2 * kMixRate) {
        uint32_t seed = 11;
        for (uint8_t& b : m_Data) {
            seed = seed * 1664525u + 1013904223u;
            b = uint8_t(seed >> 24);
        }
        SetFormat(int32_t(m_Data.size()), int32_t(kMixRate), 2, 1);
        SetName("bench noise");
    }
    bool Open(const std::string&) override { return true; }

protected:
    uint32_t ReadRaw(uint8_t* dest, uint32_t position, uint32_t count) override {
        if (position >= m_Data.size()) return 0;
        const uint32_t n = std::min<uint32_t>(count, uint32_t(m_Data.size()) - position);
        std::memcpy(dest, m_Data.data() + position, n);
        return n;
    }

private:
    std::vector<uint8_t> m_Data;
};

// Ten seconds of a mono tone as an Ogg Vorbis file in the temporary folder, for as long as it lives.
struct OggFile {
    std::string path;
    OggFile() {
        path = (std::filesystem::temp_directory_path() / "tolvenar_bench_pool.ogg").string();
        const std::vector<uint8_t> bytes =
            vorbis_encoder::Encode(vorbis_encoder::Tone(330.0, 10.0, 1, long(kMixRate), 0.3), 1, long(kMixRate), 0.4f);
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    ~OggFile() { std::filesystem::remove(path); }
};

struct Scene {
    std::function<void(uint32_t)> mix;
    std::vector<std::unique_ptr<AudioPlayablePooledStreaming>> playables;

    ~Scene() {
        playables.clear();
        AudioManager::DestroyInstance();
        TweakerManager::DestroyInstance();
        delete AudioTweaks::FindInstance();
        SetDeviceFactory({});
    }
};

bool Build(Scene& scene, bool openAl, int mono) {
    if (openAl) {
        Ref<OpenAlDevice> loopback;
        if (!soundbench::OpenLoopback(loopback)) return false;
        scene.mix = [loopback](uint32_t frames) { loopback->Advance(frames); };
        SetDeviceFactory([loopback](Ref<Device>& out) {
            out = loopback;
            return kOk;
        });
    } else {
        Ref<HeadlessDevice> headless = soundbench::MakeHeadless(1);
        scene.mix = [headless](uint32_t frames) { headless->Advance(frames); };
        SetDeviceFactory([headless](Ref<Device>& out) {
            out = headless;
            return kOk;
        });
    }
    AudioManager& audio = AudioManager::Instance();
    if (!audio.IsEnabled()) return false;
    return APPooledStreamingManager::Instance().Configure(mono, 0, 0, int(kRingBytes));
}

void BM_PoolRefill(benchmark::State& state) {
    Scene scene;
    if (!Build(scene, state.range(0) != 0, kVoices)) {
        state.SkipWithError("no sound device for the benchmark");
        return;
    }
    auto stream = std::make_shared<MemoryStream>();
    OggFile ogg;
    APPooledStreamingManager& pool = APPooledStreamingManager::Instance();
    for (int i = 0; i < kVoices; ++i) {
        StreamDataPtr source = stream;
        if (state.range(1) != 0) {
            auto decoder = std::make_shared<StreamDataVorbisFile>();
            if (!decoder->Open(ogg.path)) {
                state.SkipWithError("the Ogg Vorbis file did not open");
                return;
            }
            source = decoder;
        }
        scene.playables.push_back(std::make_unique<AudioPlayablePooledStreaming>(source));
        scene.playables.back()->Play(play_flags::kLoop);
    }
    pool.BeforeListenerCommit();
    if (pool.GetBusyCount(APPooledStreamingManager::kVoiceMono) != size_t(kVoices)) {
        state.SkipWithError("the pool did not take every voice");
        return;
    }
    // The floor: the same bytes copied into rings of the same size, from the same stream data.
    std::vector<std::vector<uint8_t>> rings(kVoices, std::vector<uint8_t>(kRingBytes));
    std::vector<uint8_t> source(10 * 2 * kMixRate, 1);
    uint32_t floorWrite = 0, floorRead = 0;
    double spentPool = 0, spentFloor = 0;
    for (auto _ : state) {
        double iteration = 0;
        for (uint32_t frame = 0; frame < kFramesPerSecond; ++frame) {
            scene.mix(kMixPerFrame);
            auto start = std::chrono::steady_clock::now();
            pool.Update();
            iteration += Seconds(start);
            start = std::chrono::steady_clock::now();
            const uint32_t bytes = kMixPerFrame * 2;
            for (auto& ring : rings) {
                const uint32_t first = std::min(bytes, kRingBytes - floorWrite);
                std::memcpy(ring.data() + floorWrite, source.data() + floorRead, first);
                std::memcpy(ring.data(), source.data() + floorRead + first, bytes - first);
            }
            benchmark::DoNotOptimize(rings.front().data());
            floorWrite = (floorWrite + bytes) % kRingBytes;
            floorRead = (floorRead + bytes) % (uint32_t(source.size()) - bytes);
            spentFloor += Seconds(start);
        }
        spentPool += iteration;
        state.SetIterationTime(iteration);
    }
    const double voiceFrames = double(state.iterations()) * kFramesPerSecond * kVoices;
    state.counters["x_floor"] = spentPool / spentFloor;
    state.counters["us_per_voice_frame"] = 1e6 * spentPool / voiceFrames;
    state.counters["extra_us_per_voice_frame"] = 1e6 * (spentPool - 1.5 * spentFloor) / voiceFrames;
}
BENCHMARK(BM_PoolRefill)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PoolStart(benchmark::State& state) {
    Scene scene;
    if (!Build(scene, state.range(0) != 0, 4)) {
        state.SkipWithError("no sound device for the benchmark");
        return;
    }
    auto stream = std::make_shared<MemoryStream>();
    APPooledStreamingManager& pool = APPooledStreamingManager::Instance();
    AudioPlayablePooledStreaming playable(stream);
    std::vector<uint8_t> ring(kRingBytes), source(kRingBytes, 3);
    double spentStart = 0, spentFloor = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        pool.StartVoice(&playable, 0);
        pool.StopPlayable(&playable);
        const double one = Seconds(start);
        spentStart += one;
        start = std::chrono::steady_clock::now();
        std::memcpy(ring.data(), source.data(), kRingBytes);
        benchmark::DoNotOptimize(ring.data());
        spentFloor += Seconds(start);
        state.SetIterationTime(one);
    }
    state.counters["x_floor"] = spentStart / spentFloor;
}
BENCHMARK(BM_PoolStart)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
