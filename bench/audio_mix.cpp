// The sound layer's mix: the game's 70 voices (4 mono, 64 positional, 2 stereo, as the pooled
// voices are made at the highest quality) for 10 seconds.
//
//  - BM_HeadlessMix: the headless mixer's Advance over 10 s against a plain loop that sums the
//    same samples of the same rings into the same stereo frames and saturates them (the floor),
//    both timed in each iteration. Counters: "x_floor" (mixer time / floor time) and
//    "x_realtime" (10 s / mixer time). Argument 0: every voice at the mix's rate, gains applied
//    (volume, pan, distance and side); 1: every voice resampled (other rates, Doppler).
//  - BM_GameLoop: what a game does with the device each frame for 10 s at 30 frames a second:
//    mix a frame, read each voice's cursor and refill what it played, move the positional
//    voices and commit. Argument 0: headless mixer; 1: OpenAL Soft's loopback device beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "bench/SoundBenchDevices.h"

using namespace snd;

namespace {

constexpr uint32_t kSeconds = 10;
constexpr uint32_t kFrames = kSeconds * kMixRate;
constexpr uint32_t kRingBytes = 2 * kMixRate;  // one second of mono, half a second of stereo
constexpr int kMono = 4, kPositional = 64, kStereo = 2;

struct Voice {
    Ref<Buffer> buffer;
    Ref<Buffer3D> side;
    uint16_t channels = 1;
    uint32_t writeOffset = 0;
};

struct Scene {
    Ref<Buffer> primary;
    Ref<Listener> listener;
    std::vector<Voice> voices;
    std::vector<int16_t> source;  // what the refills copy from
};

std::vector<int16_t> Noise(size_t count, uint32_t seed) {
    std::vector<int16_t> out(count);
    for (auto& v : out) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<int16_t>(seed >> 16);
    }
    return out;
}

Ref<Buffer> Make(Device& device, uint32_t flags, uint16_t channels) {
    const WaveFormat format = PcmFormat(channels, kMixRate);
    BufferDesc desc;
    desc.flags = flags | kBufCtrlVolume | kBufCtrlFrequency;
    desc.bufferBytes = kRingBytes;
    desc.format = &format;
    Ref<Buffer> buffer;
    device.CreateSoundBuffer(desc, buffer);
    return buffer;
}

void Fill(Buffer& buffer, const std::vector<int16_t>& samples) {
    void* p1;
    void* p2;
    uint32_t b1, b2;
    if (buffer.Lock(0, 0, &p1, &b1, &p2, &b2, kLockEntireBuffer) != kOk) return;
    std::memcpy(p1, samples.data(), std::min<size_t>(b1, samples.size() * 2));
    buffer.Unlock(p1, b1, p2, b2);
}

// The 70 voices, playing. `resampled`: rates other than the mix's and moving sources.
Scene Build(Device& device, bool resampled) {
    Scene scene;
    scene.source = Noise(kRingBytes, 7);
    device.SetCooperativeLevel(nullptr, kCoopPriority);
    BufferDesc primary;
    primary.flags = kBufPrimary | kBufCtrl3D;
    device.CreateSoundBuffer(primary, scene.primary);
    scene.primary->GetListener(scene.listener);
    for (int i = 0; i < kMono + kPositional + kStereo; ++i) {
        Voice voice;
        if (i < kMono) {
            voice.buffer = Make(device, kBufCtrlPan, 1);
            voice.buffer->SetPan(-3000 + 2000 * i);
        } else if (i < kMono + kPositional) {
            voice.buffer = Make(device, kBufCtrl3D, 1);
            voice.buffer->Get3DBuffer(voice.side);
            const int k = i - kMono;
            voice.side->SetPosition({float(k % 8) * 3 - 12, 0, float(k / 8) * 4 + 1}, kApplyImmediate);
            if (resampled) voice.side->SetVelocity({0, 0, -float(k % 5) * 8}, kApplyImmediate);
        } else {
            voice.channels = 2;
            voice.buffer = Make(device, 0, 2);
        }
        Fill(*voice.buffer, Noise(kRingBytes / 2, 100 + i));
        voice.buffer->SetVolume(-100 * (i % 7));
        if (resampled) voice.buffer->SetFrequency(22050 + 977 * i);
        voice.buffer->Play(0, 0, kPlayLooping);
        scene.voices.push_back(std::move(voice));
    }
    return scene;
}

// The floor: the same samples of the same rings summed into stereo frames and saturated.
void SumPlain(const std::vector<std::vector<int16_t>>& rings, const std::vector<uint16_t>& channels,
              std::vector<int16_t>& out) {
    constexpr uint32_t kChunk = 1024;
    std::vector<int32_t> sums(2 * kChunk);
    std::vector<uint32_t> at(rings.size(), 0);
    for (uint32_t done = 0; done < kFrames; done += kChunk) {
        const uint32_t chunk = std::min(kChunk, kFrames - done);
        std::fill(sums.begin(), sums.begin() + 2 * chunk, 0);
        for (size_t v = 0; v < rings.size(); ++v) {
            const int16_t* s = rings[v].data();
            const uint32_t frames = static_cast<uint32_t>(rings[v].size() / channels[v]);
            uint32_t i = 0;
            while (i < chunk) {
                const uint32_t run = std::min(chunk - i, frames - at[v]);
                if (channels[v] == 2) {
                    for (uint32_t j = 0; j < run; ++j) {
                        sums[2 * (i + j)] += s[2 * (at[v] + j)];
                        sums[2 * (i + j) + 1] += s[2 * (at[v] + j) + 1];
                    }
                } else {
                    for (uint32_t j = 0; j < run; ++j) {
                        sums[2 * (i + j)] += s[at[v] + j];
                        sums[2 * (i + j) + 1] += s[at[v] + j];
                    }
                }
                i += run;
                at[v] = (at[v] + run) % frames;
            }
        }
        for (uint32_t i = 0; i < 2 * chunk; ++i)
            out[2 * done + i] = static_cast<int16_t>(std::clamp(sums[i], -32768, 32767));
    }
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_HeadlessMix(benchmark::State& state) {
    const bool resampled = state.range(0) != 0;
    Ref<HeadlessDevice> device = soundbench::MakeHeadless();
    Scene scene = Build(*device, resampled);
    std::vector<std::vector<int16_t>> rings;
    std::vector<uint16_t> channels;
    for (int i = 0; i < kMono + kPositional + kStereo; ++i) {
        rings.push_back(Noise(kRingBytes / 2, 100 + i));
        channels.push_back(i >= kMono + kPositional ? 2 : 1);
    }
    std::vector<int16_t> plain(2 * static_cast<size_t>(kFrames));
    double floorTime = 0, mixTime = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        SumPlain(rings, channels, plain);
        benchmark::DoNotOptimize(plain.data());
        floorTime += Seconds(start);
        start = std::chrono::steady_clock::now();
        device->Advance(kFrames);
        const double mixed = Seconds(start);
        mixTime += mixed;
        state.SetIterationTime(mixed);
    }
    state.counters["x_floor"] = mixTime / floorTime;
    state.counters["x_realtime"] = kSeconds * static_cast<double>(state.iterations()) / mixTime;
}
BENCHMARK(BM_HeadlessMix)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// One frame of the game: mix, then read each cursor and refill the played part, move the
// sources and commit.
template <class Mix>
void GameFrame(Scene& scene, uint32_t frame, Mix&& mix) {
    mix(kMixRate / 30);
    for (Voice& voice : scene.voices) {
        uint32_t play = 0;
        voice.buffer->GetCurrentPosition(&play, nullptr);
        if (play == voice.writeOffset) continue;
        const uint32_t bytes = play > voice.writeOffset ? play - voice.writeOffset : kRingBytes - voice.writeOffset + play;
        void* p1;
        void* p2;
        uint32_t b1, b2;
        if (voice.buffer->Lock(voice.writeOffset, bytes, &p1, &b1, &p2, &b2, 0) != kOk) continue;
        std::memcpy(p1, scene.source.data(), b1);
        if (b2) std::memcpy(p2, scene.source.data() + b1 / 2, b2);
        voice.buffer->Unlock(p1, b1, p2, b2);
        voice.writeOffset = play;
        if (voice.side) {
            const float t = frame / 30.0f;
            voice.side->SetPosition({std::sin(t) * 10, 0, std::cos(t) * 10 + 2}, kApplyDeferred);
        }
    }
    scene.listener->CommitDeferredSettings();
}

void BM_GameLoop(benchmark::State& state) {
    const bool openAl = state.range(0) != 0;
    Ref<Device> device;
    std::function<void(uint32_t)> mix;
    if (openAl) {
        Ref<OpenAlDevice> loopback;
        if (!soundbench::OpenLoopback(loopback)) {
            state.SkipWithError("no OpenAL Soft loopback device");
            return;
        }
        device = loopback;
        mix = [loopback](uint32_t frames) { loopback->Advance(frames); };
    } else {
        Ref<HeadlessDevice> headless = soundbench::MakeHeadless();
        device = headless;
        mix = [headless](uint32_t frames) { headless->Advance(frames); };
    }
    Scene scene = Build(*device, false);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t frame = 0; frame < kSeconds * 30; ++frame) GameFrame(scene, frame, mix);
        const double spent = Seconds(start);
        total += spent;
        state.SetIterationTime(spent);
    }
    state.counters["x_realtime"] = kSeconds * static_cast<double>(state.iterations()) / total;
}
BENCHMARK(BM_GameLoop)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
